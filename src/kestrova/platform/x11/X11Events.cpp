// SPDX-License-Identifier: MIT
// Translation of X events into the platform's window events, one handler per X event type.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <kestrova/platform/x11/X11Calls.h>

#include <algorithm>
#include <utility>

#include <kestrova/platform/x11/X11Atoms.h>
#include <kestrova/platform/x11/X11Keyboard.h>
#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

bool ButtonOf(unsigned x, TMouseButton& result) {
    switch (x) {
        case Button1: result = mbLeft; return true;
        case Button2: result = mbMiddle; return true;
        case Button3: result = mbRight; return true;
        default: return false;
    }
}

TWindowEvent EventFor(const TX11Window& w, TEventKind kind) {
    TWindowEvent out;
    out.Kind = kind;
    out.Window = w.Handle;
    return out;
}

}  // namespace

void TX11WindowSystem::Translate(XEvent& e) {
    if (FKeyboard->Filter(e)) return;  // part of a compose sequence the input method took
    if (e.xany.window == FRoot) {
        OnRootProperty(e);
        return;
    }
    if (e.type == DestroyNotify && FManagerCheck != 0 && e.xdestroywindow.window == FManagerCheck) {
        RefreshCapabilities();  // the window manager went away
        return;
    }
    TX11Window* w = FindNative(e.xany.window);
    if (!w) return;  // a window we destroyed or re-created; its late events mean nothing now
    switch (e.type) {
        case Expose: OnExpose(*w, e); break;
        case MotionNotify: OnMotion(*w, e); break;
        case ButtonPress: OnButtonPress(*w, e); break;
        case ButtonRelease: OnButtonRelease(*w, e); break;
        case EnterNotify: OnEnter(*w, e); break;
        case LeaveNotify: OnLeave(*w, e); break;
        case KeyPress:
        case KeyRelease: FKeyboard->Translate(e, w->Handle, [this](TWindowEvent k) { Push(std::move(k)); }); break;
        case FocusIn:
        case FocusOut:
            FKeyboard->Translate(e, w->Handle, [this](TWindowEvent k) { Push(std::move(k)); });
            OnFocus(*w, e);
            break;
        case ConfigureNotify: OnConfigure(*w, e); break;
        case ReparentNotify: w->Parent = e.xreparent.parent; break;
        case MapNotify:
            w->Mapped = true;
            // Without a manager focus can only be given once the window is viewable.
            if (std::exchange(w->FocusWhenMapped, false) && !FCapabilities.WindowManager)
                XSetInputFocus(FDisplay, w->Native, RevertToPointerRoot, CurrentTime);
            break;
        case UnmapNotify: w->Mapped = false; break;
        case PropertyNotify: OnProperty(*w, e); break;
        case ClientMessage: OnClientMessage(*w, e); break;
        default: break;
    }
}

void TX11WindowSystem::OnRootProperty(const XEvent& e) {
    if (e.type != PropertyNotify) return;
    const Atom atom = e.xproperty.atom;
    if (atom == FAtoms->NetSupportingWmCheck || atom == FAtoms->NetSupported) RefreshCapabilities();
    // A new Xft.dpi (xrdb, a desktop's settings) gives every window the new scale.
    if (atom == XA_RESOURCE_MANAGER && !FScaleFixed) ChangeAllScales(ReadServerScale().value_or(1.0));
}

void TX11WindowSystem::OnExpose(TX11Window& w, const XEvent& e) {
    if (e.xexpose.count != 0) return;
    if (w.Layered) {
        Repaint(w);
    } else {
        Push(EventFor(w, TEventKind::PaintRequest));
    }
}

void TX11WindowSystem::OnMotion(TX11Window& w, const XEvent& e) {
    w.PointerInside = true;
    TWindowEvent out = EventFor(w, TEventKind::PointerMove);
    out.Position = FScale.ToLogical(TPoint{e.xmotion.x_root, e.xmotion.y_root});
    Push(out);
}

void TX11WindowSystem::OnButtonPress(TX11Window& w, const XEvent& e) {
    TWindowEvent out = EventFor(w, TEventKind::ButtonDown);
    if (!ButtonOf(e.xbutton.button, out.Button)) return;
    FButtonsDown |= 1u << e.xbutton.button;
    // Kept in device pixels: the move loops and the window manager measure the drag from it.
    if (e.xbutton.button == Button1) FPressPosition = TPoint{e.xbutton.x_root, e.xbutton.y_root};
    // Without a window manager nobody else gives a clicked window the focus.
    if (!w.Active && !FCapabilities.WindowManager)
        XSetInputFocus(FDisplay, w.Native, RevertToPointerRoot, e.xbutton.time);
    out.Position = FScale.ToLogical(TPoint{e.xbutton.x_root, e.xbutton.y_root});
    Push(out);
}

void TX11WindowSystem::OnButtonRelease(TX11Window& w, const XEvent& e) {
    TWindowEvent out = EventFor(w, TEventKind::ButtonUp);
    if (!ButtonOf(e.xbutton.button, out.Button)) return;
    FButtonsDown &= ~(1u << e.xbutton.button);
    out.Position = FScale.ToLogical(TPoint{e.xbutton.x_root, e.xbutton.y_root});
    Push(out);
    // A release outside the window ends the grab that kept its events coming: the pointer has left it.
    if (FButtonsDown == 0 && FCapture == NoWindow && w.PointerInside && !PtInRect(w.Bounds, out.Position)) {
        w.PointerInside = false;
        Push(EventFor(w, TEventKind::PointerLeave));
    }
}

void TX11WindowSystem::OnEnter(TX11Window& w, const XEvent& e) {
    if (e.xcrossing.detail == NotifyInferior) return;
    if (e.xcrossing.mode != NotifyNormal && e.xcrossing.mode != NotifyUngrab) return;
    w.PointerInside = true;
    TWindowEvent out = EventFor(w, TEventKind::PointerMove);
    out.Position = FScale.ToLogical(TPoint{e.xcrossing.x_root, e.xcrossing.y_root});
    Push(out);
}

void TX11WindowSystem::OnLeave(TX11Window& w, const XEvent& e) {
    if (e.xcrossing.detail == NotifyInferior || e.xcrossing.mode == NotifyGrab) return;
    if (FButtonsDown != 0 || FCapture != NoWindow || !w.PointerInside) return;
    w.PointerInside = false;
    Push(EventFor(w, TEventKind::PointerLeave));
}

void TX11WindowSystem::OnFocus(TX11Window& w, const XEvent& e) {
    if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) return;
    if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) return;
    const bool active = e.type == FocusIn;
    if (active == w.Active) return;
    w.Active = active;
    Push(EventFor(w, active ? TEventKind::Activate : TEventKind::Deactivate));
}

TRect TX11WindowSystem::ReadBounds(const TX11Window& w, const XEvent& configure) const {
    const XConfigureEvent& e = configure.xconfigure;
    // Synthetic events from a window manager and events of unparented windows carry root positions;
    // a reparented window's real event is relative to its frame.
    if (e.send_event || w.Parent == FRoot) return Bounds(e.x, e.y, e.width, e.height);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(FDisplay, w.Native, FRoot, 0, 0, &x, &y, &child);
    return Bounds(x, y, e.width, e.height);
}

void TX11WindowSystem::OnConfigure(TX11Window& w, const XEvent& e) {
    const TRect b = ReadBounds(w, e);  // device pixels
    // The answers to our own requests are not news; one that matches ends the wait for it and for
    // every earlier request the server has overtaken. But an event from outside may have come in
    // between (a window manager's late answer to an earlier maximize or restore) and been reported
    // upwards: the answer to the last request is then news again, as it is where the window is.
    const std::uint64_t now = X11NowMs();
    std::erase_if(w.Expected, [now](const auto& entry) { return entry.second < now; });
    const auto hit =
        std::find_if(w.Expected.begin(), w.Expected.end(), [&b](const auto& entry) { return entry.first == b; });
    if (hit != w.Expected.end()) {
        const bool last = hit + 1 == w.Expected.end();
        w.Expected.erase(w.Expected.begin(), hit + 1);
        if (!last || b == w.Device) return;
    }
    if (b == w.Device) return;
    // What stays on the device stays in logical pixels too.
    const TRect bounds = FScale.FollowBack(b, w.Bounds, w.Device);
    w.Device = b;
    if (bounds == w.Bounds) return;
    w.Bounds = bounds;
    TWindowEvent out = EventFor(w, TEventKind::Configure);
    out.Bounds = bounds;
    Push(out);
}

void TX11WindowSystem::OnProperty(TX11Window& w, const XEvent& e) {
    if (e.xproperty.atom != FAtoms->WmState && e.xproperty.atom != FAtoms->NetWmState) return;
    const TWindowState state = ReadState(w);
    if (state == w.State) {
        w.StateSettles = 0;
        return;
    }
    if (X11NowMs() < w.StateSettles) return;
    if (w.State == wsNormal && state != wsNormal) w.RestoreBounds = w.Bounds;
    w.State = state;
    TWindowEvent out = EventFor(w, TEventKind::StateChange);
    out.State = state;
    Push(out);
}

void TX11WindowSystem::OnClientMessage(TX11Window& w, const XEvent& e) {
    if (e.xclient.message_type == FAtoms->WmProtocols && e.xclient.format == 32 &&
        static_cast<Atom>(e.xclient.data.l[0]) == FAtoms->WmDeleteWindow)
        Push(EventFor(w, TEventKind::CloseRequest));
}

}  // namespace Kestrova::Platform
