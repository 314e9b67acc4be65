// SPDX-License-Identifier: MIT
// The move loop of a caption drag: handed to the window manager when one takes it
// (_NET_WM_MOVERESIZE), else followed here under a pointer grab.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xlib.h>
#include <kestrova/platform/x11/X11Calls.h>
#include <poll.h>

#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

constexpr long NetWmMoveResizeMove = 8;
constexpr long NetWmMoveResizeCancel = 11;

// The _NET_WM_MOVERESIZE direction that sizes edge.
long SizeDirection(TSizeEdge edge) {
    switch (edge) {
        case TSizeEdge::TopLeft: return 0;
        case TSizeEdge::Top: return 1;
        case TSizeEdge::TopRight: return 2;
        case TSizeEdge::Right: return 3;
        case TSizeEdge::BottomRight: return 4;
        case TSizeEdge::Bottom: return 5;
        case TSizeEdge::BottomLeft: return 6;
        case TSizeEdge::Left: return 7;
    }
    return 4;
}

}  // namespace

bool TX11WindowSystem::LeftButtonHeld() const {
    unsigned buttons = 0;
    QueryPointer(buttons);
    return (buttons & Button1Mask) != 0;
}

void TX11WindowSystem::DrainEvents(const std::function<void(const TWindowEvent&)>& dispatch) {
    TWindowEvent e;
    while (EventsQueued() || XPending(FDisplay)) {
        if (!NextEvent(e, 0)) break;
        if (dispatch) dispatch(e);
    }
}

void TX11WindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    TX11Window* w = Find(window);
    if (!w || !w->Native) return;
    // A move loop follows the left button from its press; when that press's release has been
    // handled already there is nothing to follow.
    if (!(FButtonsDown & (1u << Button1))) return;
    // The drag is measured from the press: the pointer may have moved on before the loop starts.
    const TPoint anchor = FPressPosition;
    // Only a button still held can be handed to the manager; a drag already finished (its motion
    // and release still queued) is replayed here.
    if (FCapabilities.ManagerMoveSize && LeftButtonHeld()) {
        ManagerMoveSizeLoop(*w, anchor, NetWmMoveResizeMove, dispatch);
    } else {
        GrabMoveLoop(window, anchor, dispatch);
    }
    FButtonsDown &= ~(1u << Button1);
    ReportErrors();
}

bool TX11WindowSystem::RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                                   const std::function<void(const TWindowEvent&)>& dispatch) {
    TX11Window* w = Find(window);
    if (!w || !w->Native || !FCapabilities.ManagerMoveSize) return false;
    if (!(FButtonsDown & (1u << Button1)) || !LeftButtonHeld()) return false;
    // The manager reads the lifted size hints before the request, which comes after them.
    w->ManagerSizing = true;
    ApplySizeHints(*w, w->Device);
    ManagerMoveSizeLoop(*w, FPressPosition, SizeDirection(edge), dispatch);
    if (TX11Window* sized = Find(window)) {
        sized->ManagerSizing = false;
        if (sized->Native) ApplySizeHints(*sized, sized->Device);
    }
    FButtonsDown &= ~(1u << Button1);
    ReportErrors();
    return true;
}

void TX11WindowSystem::ManagerMoveSizeLoop(TX11Window& w, TPoint pointer, long direction,
                                           const std::function<void(const TWindowEvent&)>& dispatch) {
    // The window manager can only take the pointer once our grab is gone.
    XUngrabPointer(FDisplay, CurrentTime);
    FCapture = NoWindow;
    SendMoveResize(w, pointer, direction);
    // The window manager holds the pointer until the button goes up; follow it from here.
    while (LeftButtonHeld()) {
        TWindowEvent event;
        if (NextEvent(event, 15) && dispatch) dispatch(event);
    }
    // A manager that read the request only after the button went up (a quick click on the
    // caption, a busy manager) would start the operation then and hold the pointer, waiting for
    // a release that has already happened, and take the next click (the second of a double
    // click) for its own. The cancel comes after that release in the manager's queue, so an
    // operation the release has already ended stays as it ended.
    SendMoveResize(w, pointer, NetWmMoveResizeCancel);
    XSync(FDisplay, False);
    DrainEvents(dispatch);
}

void TX11WindowSystem::GrabMoveLoop(TWindowHandle window, TPoint pointer,
                                    const std::function<void(const TWindowEvent&)>& dispatch) {
    // In device pixels, as the pointer's travel: the window follows it pixel for pixel.
    TX11Window* w = Find(window);
    const TPoint offset{pointer.X - w->Device.Left, pointer.Y - w->Device.Top};
    const Window native = w->Native;
    const int status = XGrabPointer(FDisplay, native, False, X11GrabMask, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime);
    bool done = false;
    while (!done) {
        while (!done && XPending(FDisplay)) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            done = !FollowGrabbedMotion(window, native, offset, e, dispatch);
        }
        if (done) break;
        ReportErrors();
        // Ends the loop also when the release went elsewhere (the grab may have been refused).
        if (status != GrabSuccess && !LeftButtonHeld()) break;
        pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
        XFlush(FDisplay);
        if (poll(&fd, 1, 50) == 0 && !LeftButtonHeld()) break;
    }
    XUngrabPointer(FDisplay, CurrentTime);
    XFlush(FDisplay);
    FCapture = NoWindow;
}

bool TX11WindowSystem::FollowGrabbedMotion(TWindowHandle window, unsigned long native, TPoint offset, XEvent& e,
                                           const std::function<void(const TWindowEvent&)>& dispatch) {
    if (e.type == ButtonRelease && e.xbutton.button == Button1) {
        FButtonsDown &= ~(1u << Button1);
        return false;
    }
    if (e.type != MotionNotify) {
        Translate(e);
        DeliverQueued(dispatch);
        return true;
    }
    // Only the latest position matters.
    while (XCheckTypedEvent(FDisplay, MotionNotify, &e)) {
    }
    TX11Window* w = Find(window);
    if (!w || w->Native != native) return false;  // destroyed or re-created meanwhile
    const TRect device =
        Bounds(e.xmotion.x_root - offset.X, e.xmotion.y_root - offset.Y, w->Device.Width(), w->Device.Height());
    if (device == w->Device) return true;
    // The logical place is the device one's, the logical size stays.
    const TRect moved = FScale.FollowBack(device, w->Bounds, w->Device);
    MoveResizeDevice(*w, device, moved, true);
    TWindowEvent configure;
    configure.Kind = TEventKind::Configure;
    configure.Window = window;
    configure.Bounds = moved;
    configure.Time = TickCount();
    if (dispatch) dispatch(configure);
    return true;
}

}  // namespace Kestrova::Platform
