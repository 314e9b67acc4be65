// SPDX-License-Identifier: MIT
// The window-manager protocol of the X11 backend (ICCCM and EWMH): identity, titles, size and state
// hints, requests to the manager, and window states with a manager and without one.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <kestrova/platform/x11/X11Calls.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <kestrova/platform/x11/X11Atoms.h>
#include <kestrova/platform/x11/X11Property.h>
#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

constexpr long NetWmStateRemove = 0;
constexpr long NetWmStateAdd = 1;
constexpr long SourceApplication = 1;  // the source indication of requests a normal application makes

// Motif's hint block: only the decorations field is used, and 0 there asks for none.
struct TMotifHints {
    unsigned long Flags = 2;  // decorations field present
    unsigned long Functions = 0;
    unsigned long Decorations = 0;
    long InputMode = 0;
    unsigned long InputStatus = 0;
};

}  // namespace

void TX11WindowSystem::ApplyIdentity(TX11Window& w) {
    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("kestrova");
    classHint->res_class = const_cast<char*>("Kestrova");
    XSetClassHint(FDisplay, w.Native, classHint);
    XFree(classHint);

    // Who owns the window: the manager may offer to end a process that stops answering.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        char* hostList[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(FDisplay, w.Native, &machine);
            XFree(machine.value);
        }
        const long pid = static_cast<long>(getpid());
        XChangeProperty(FDisplay, w.Native, FAtoms->NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }

    Atom protocols[] = {FAtoms->WmDeleteWindow};
    XSetWMProtocols(FDisplay, w.Native, protocols, 1);
    if (!w.Decorated || w.Layered) {
        TMotifHints motif;
        XChangeProperty(FDisplay, w.Native, FAtoms->MotifWmHints, FAtoms->MotifWmHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&motif), 5);
    }
}

void TX11WindowSystem::WriteTitle(TX11Window& w) {
    // WM_NAME is read in the encoding its type names: STRING (Latin-1) where that holds the title,
    // else COMPOUND_TEXT, or UTF8_STRING where the locale's converters cannot express every
    // character in compound text. A title that is not valid UTF-8 keeps its ASCII characters only.
    std::string title = w.Title;
    char* list[] = {title.data()};
    XTextProperty text{};
    int status = Xutf8TextListToTextProperty(FDisplay, list, 1, XStdICCTextStyle, &text);
    if (status > Success) {
        XFree(text.value);
        text = XTextProperty{};
        status = Xutf8TextListToTextProperty(FDisplay, list, 1, XUTF8StringStyle, &text);
    }
    if (status < Success) {
        std::erase_if(title, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        list[0] = title.data();
        status = XStringListToTextProperty(list, 1, &text) ? Success : XNoMemory;
    }
    if (status >= Success) {
        XSetWMName(FDisplay, w.Native, &text);
        XFree(text.value);
    }
    XChangeProperty(FDisplay, w.Native, FAtoms->NetWmName, FAtoms->Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(w.Title.data()), static_cast<int>(w.Title.size()));
}

void TX11WindowSystem::ApplySizeHints(TX11Window& w, const TRect& b) {
    // b is in device pixels, as every length of the hints.
    // Static gravity keeps the client area where it was asked to be, outside any frame.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
    size->x = b.Left;
    size->y = b.Top;
    size->width = b.Width();
    size->height = b.Height();
    size->win_gravity = StaticGravity;
    // A window the user may not size through a frame is held at its size; the program still sizes
    // it, so the limits follow every size the program asks for, and a size drag the program hands
    // to the manager lifts them while it runs.
    if (!w.Sizeable && !w.ManagerSizing) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = b.Width();
        size->min_height = size->max_height = b.Height();
    } else if (w.MinimumSize.cx > 0 || w.MinimumSize.cy > 0) {
        // A manager that sizes the window stops at the form's own minimum.
        size->flags |= PMinSize;
        size->min_width = std::clamp(FScale.Length(w.MinimumSize.cx), 1, X11MaxSide);
        size->min_height = std::clamp(FScale.Length(w.MinimumSize.cy), 1, X11MaxSide);
    }
    XSetWMNormalHints(FDisplay, w.Native, size);
    XFree(size);
    w.HintedSize = TSize{b.Width(), b.Height()};
}

void TX11WindowSystem::ApplyMinimumSize(TWindowRecord& window) {
    auto& w = static_cast<TX11Window&>(window);
    ApplySizeHints(w, w.Device);
    XFlush(FDisplay);
}

void TX11WindowSystem::ApplyFrameExtents(TWindowRecord& window) {
    WriteFrameExtents(static_cast<TX11Window&>(window));
    XFlush(FDisplay);
}

void TX11WindowSystem::WriteFrameExtents(TX11Window& w) {
    // The margin around the visible frame, as client-side frames tell it: left, right, top, bottom,
    // in device pixels.
    const TRect& e = w.FrameExtents;
    if (e == TRect{}) {
        XDeleteProperty(FDisplay, w.Native, FAtoms->GtkFrameExtents);
        return;
    }
    const long extents[4] = {FScale.Length(e.Left), FScale.Length(e.Right), FScale.Length(e.Top),
                             FScale.Length(e.Bottom)};
    XChangeProperty(FDisplay, w.Native, FAtoms->GtkFrameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
}

bool TX11WindowSystem::ManagerKnowsFrame(const TX11Window& w) const {
    return w.FrameExtents == TRect{} || FManagerFrameExtents;
}

void TX11WindowSystem::ApplyWmHints(TX11Window& w, TWindowState state) {
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = state == wsMinimized ? IconicState : NormalState;
    XSetWMHints(FDisplay, w.Native, hints);
    XFree(hints);
}

void TX11WindowSystem::ApplyNetState(TX11Window& w, bool maximized) {
    // Before the window is mapped the window manager reads the property itself.
    if (maximized) {
        Atom states[] = {FAtoms->NetWmStateMaxVert, FAtoms->NetWmStateMaxHorz};
        XChangeProperty(FDisplay, w.Native, FAtoms->NetWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), 2);
    } else {
        XDeleteProperty(FDisplay, w.Native, FAtoms->NetWmState);
    }
}

namespace {

// A client message about window for the window manager, sent to the root as EWMH asks.
void SendToManager(Display* display, Window root, Window window, Atom type, const long (&data)[5]) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
}

}  // namespace

void TX11WindowSystem::SendNetState(TX11Window& w, bool add) {
    SendToManager(FDisplay, FRoot, w.Native, FAtoms->NetWmState,
                  {add ? NetWmStateAdd : NetWmStateRemove, static_cast<long>(FAtoms->NetWmStateMaxVert),
                   static_cast<long>(FAtoms->NetWmStateMaxHorz), SourceApplication, 0});
}

void TX11WindowSystem::SendActivate(TX11Window& w) {
    SendToManager(FDisplay, FRoot, w.Native, FAtoms->NetActiveWindow, {SourceApplication, CurrentTime, 0, 0, 0});
}

void TX11WindowSystem::SendMoveResize(TX11Window& w, TPoint pointer, long direction) {
    // pointer is in device pixels (root coordinates), as the manager reads it.
    SendToManager(FDisplay, FRoot, w.Native, FAtoms->NetWmMoveResize,
                  {pointer.X, pointer.Y, direction, Button1, SourceApplication});
}

TWindowState TX11WindowSystem::ReadState(const TX11Window& w) const {
    const TX11Property wmState(FDisplay, w.Native, FAtoms->WmState, FAtoms->WmState, 2);
    const long state = wmState.Count() >= 1 ? static_cast<long>(wmState[0]) : -1;
    if (state == IconicState) return wsMinimized;
    if (state != NormalState) return w.State;  // withdrawn: the state stays what it was
    const TX11Property netState(FDisplay, w.Native, FAtoms->NetWmState, XA_ATOM, 64);
    const bool maximized = netState.Contains(FAtoms->NetWmStateMaxVert) && netState.Contains(FAtoms->NetWmStateMaxHorz);
    // A window the program maximized itself is maximized whatever the manager's state says.
    return maximized || (w.OwnMaximize && w.State == wsMaximized) ? wsMaximized : wsNormal;
}

void TX11WindowSystem::SetWindowState(TWindowHandle window, TWindowState state) {
    TX11Window* w = Find(window);
    if (!w || w->State == state) return;
    const TWindowState old = w->State;
    w->State = state;
    w->StateSettles = X11NowMs() + X11ExpectedConfigureMs;
    if (FCapabilities.WindowManager) {
        ManagedSetState(*w, old, state);
    } else {
        UnmanagedSetState(*w, old, state);
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::ManagedSetState(TX11Window& w, TWindowState old, TWindowState state) {
    // A manager that does not know where the visible frame lies would fit the margin around it (a
    // shadow) to the work area: such a window is maximized by the size the platform gives it, and
    // the manager is not asked. So is a window the user may not size: its size hints fix its size,
    // and a manager refuses to maximize it (it writes the state back unmaximized, which read later
    // than the state settles would undo the maximize). One the manager maximized is restored by
    // the manager.
    const bool ownMaximize = state == wsMaximized ? !ManagerKnowsFrame(w) || !w.Sizeable : w.OwnMaximize;
    if (state != wsMinimized) w.OwnMaximize = state == wsMaximized && ownMaximize;
    if (!w.Visible) {
        // The window manager reads both hints when the window is shown.
        ApplyWmHints(w, state);
        if (state != wsMinimized) ApplyNetState(w, state == wsMaximized && !ownMaximize);
    } else if (state == wsMinimized) {
        XIconifyWindow(FDisplay, w.Native, FScreen);
    } else {
        if (old == wsMinimized) {
            // Mapping de-iconifies by the ICCCM; EWMH managers also de-iconify on activation.
            MapNative(w);
            SendActivate(w);
        }
        if ((state == wsMaximized || old == wsMaximized) && !ownMaximize) SendNetState(w, state == wsMaximized);
    }
}

void TX11WindowSystem::UnmanagedSetState(TX11Window& w, TWindowState old, TWindowState state) {
    // No one else manages the window: minimizing hides it, maximizing sizes it to the work area.
    if (old == wsNormal) w.RestoreBounds = w.Bounds;
    if (state == wsMinimized) {
        if (w.Visible) XUnmapWindow(FDisplay, w.Native);
        w.MapAsked = false;
        return;
    }
    if (old == wsMinimized && w.Visible && (!w.Layered || w.Shown.cx > 0)) MapNative(w);
    // Not marked as expected: the configure event reports the new bounds upwards, as it does when a
    // window manager maximizes or restores.
    if (state != wsMaximized) {
        if (w.RestoreBounds != w.Bounds) MoveResizeNative(w, w.RestoreBounds, false);
        return;
    }
    // The visible frame fills the work area; the margin around it lies outside. Measured on the
    // device, so that the window covers the work area's device pixels exactly at any scale.
    const TRect area = DeviceWorkArea();
    const TRect& e = w.FrameExtents;
    const TRect target = SaturatedRect(std::int64_t{area.Left} - FScale.Length(e.Left),
                                       std::int64_t{area.Top} - FScale.Length(e.Top),
                                       std::int64_t{area.Right} + FScale.Length(e.Right),
                                       std::int64_t{area.Bottom} + FScale.Length(e.Bottom));
    if (target != w.Device) MoveResizeDevice(w, target, FScale.ToLogical(target), false);
}

}  // namespace Kestrova::Platform
