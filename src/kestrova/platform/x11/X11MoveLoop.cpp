// The move loop of a caption drag: handed to the window manager when one takes it
// (_NET_WM_MOVERESIZE), else followed here under a pointer grab.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xlib.h>
#include <poll.h>

#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

constexpr long NetWmMoveResizeMove = 8;

}  // namespace

bool TX11WindowSystem::LeftButtonHeld() const {
    unsigned buttons = 0;
    QueryPointer(buttons);
    return (buttons & Button1Mask) != 0;
}

void TX11WindowSystem::DrainEvents(const std::function<void(const TWindowEvent&)>& dispatch) {
    TWindowEvent e;
    while (!FPending.empty() || XPending(FDisplay)) {
        if (!NextEvent(e, 0)) break;
        if (dispatch) dispatch(e);
    }
}

void TX11WindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    TX11Window* w = Find(window);
    if (!w || !w->Native) return;
    unsigned buttons = 0;
    const TPoint pointer = QueryPointer(buttons);
    // A move loop follows a held left button; with none held there is nothing to follow.
    if (!(buttons & Button1Mask)) return;
    DrainEvents(dispatch);
    if (FCapabilities.ManagerMoveSize) {
        ManagerMoveSizeLoop(*w, pointer, NetWmMoveResizeMove, dispatch);
    } else {
        GrabMoveLoop(window, pointer, dispatch);
    }
    FButtonsDown &= ~(1u << Button1);
    ReportErrors();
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
    XSync(FDisplay, False);
    DrainEvents(dispatch);
}

void TX11WindowSystem::GrabMoveLoop(TWindowHandle window, TPoint pointer,
                                    const std::function<void(const TWindowEvent&)>& dispatch) {
    TX11Window* w = Find(window);
    const TPoint offset{pointer.X - w->Bounds.Left, pointer.Y - w->Bounds.Top};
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
        while (!FPending.empty()) {
            const TWindowEvent event = FPending.front();
            FPending.pop_front();
            if (dispatch) dispatch(event);
        }
        return true;
    }
    // Only the latest position matters.
    while (XCheckTypedEvent(FDisplay, MotionNotify, &e)) {
    }
    TX11Window* w = Find(window);
    if (!w || w->Native != native) return false;  // destroyed or re-created meanwhile
    const TRect moved =
        Bounds(e.xmotion.x_root - offset.X, e.xmotion.y_root - offset.Y, w->Bounds.Width(), w->Bounds.Height());
    if (moved == w->Bounds) return true;
    MoveResizeNative(*w, moved, true);
    TWindowEvent configure;
    configure.Kind = TEventKind::Configure;
    configure.Window = window;
    configure.Bounds = moved;
    configure.Time = TickCount();
    if (dispatch) dispatch(configure);
    return true;
}

}  // namespace Kestrova::Platform
