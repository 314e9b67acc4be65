// SPDX-License-Identifier: MIT
// TX11Library: libX11 and libXext, opened at run time, and every function of theirs the X11 backend
// calls, resolved once when the first X11 window system of the process starts. A library or
// function that is missing raises EX11Error naming it, so a program without them treats X11 as it
// treats a display that cannot be opened. The backend calls these through the macros of
// X11Calls.h; this header has none of them, so it declares the pointers with the system's own
// prototypes.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <optional>

#include <kestrova/platform/DynamicLibrary.h>
#include <kestrova/platform/SharedLoad.h>

// The functions of libX11 the backend calls.
#define KESTROVA_X11_FUNCTIONS(F) \
    F(XAllocClassHint) \
    F(XAllocSizeHints) \
    F(XAllocWMHints) \
    F(XChangeProperty) \
    F(XCheckTypedEvent) \
    F(XCloseDisplay) \
    F(XCloseIM) \
    F(XCreateColormap) \
    F(XCreateFontCursor) \
    F(XCreateGC) \
    F(XCreateIC) \
    F(XCreateImage) \
    F(XCreateWindow) \
    F(XDefineCursor) \
    F(XDeleteProperty) \
    F(XDestroyIC) \
    F(XDestroyWindow) \
    F(XFilterEvent) \
    F(XFlush) \
    F(XFree) \
    F(XFreeColormap) \
    F(XFreeCursor) \
    F(XFreeGC) \
    F(XGetErrorDatabaseText) \
    F(XGetErrorText) \
    F(XGetInputFocus) \
    F(XGetSelectionOwner) \
    F(XGetWindowAttributes) \
    F(XGetWindowProperty) \
    F(XGrabPointer) \
    F(XIconifyWindow) \
    F(XInternAtom) \
    F(XInternAtoms) \
    F(XLookupKeysym) \
    F(XLookupString) \
    F(XMapRaised) \
    F(XMatchVisualInfo) \
    F(XMoveResizeWindow) \
    F(XNextEvent) \
    F(XOpenDisplay) \
    F(XOpenIM) \
    F(XPending) \
    F(XPutImage) \
    F(XQueryPointer) \
    F(XRaiseWindow) \
    F(XSelectInput) \
    F(XSendEvent) \
    F(XSetClassHint) \
    F(XSetErrorHandler) \
    F(XSetICFocus) \
    F(XSetIOErrorExitHandler) \
    F(XSetIOErrorHandler) \
    F(XSetInputFocus) \
    F(XSetLocaleModifiers) \
    F(XSetWMClientMachine) \
    F(XSetWMHints) \
    F(XSetWMName) \
    F(XSetWMNormalHints) \
    F(XSetWMProtocols) \
    F(XStringListToTextProperty) \
    F(XSupportsLocale) \
    F(XSync) \
    F(XTranslateCoordinates) \
    F(XUndefineCursor) \
    F(XUngrabPointer) \
    F(XUnmapWindow) \
    F(XUnsetICFocus) \
    F(XWithdrawWindow) \
    F(XkbSetDetectableAutoRepeat) \
    F(Xutf8LookupString) \
    F(Xutf8TextListToTextProperty)

// The functions of libXext (MIT-SHM and Shape) the backend calls.
#define KESTROVA_XEXT_FUNCTIONS(F) \
    F(XShapeCombineMask) \
    F(XShapeCombineRectangles) \
    F(XShapeQueryExtension) \
    F(XShapeQueryVersion) \
    F(XShmAttach) \
    F(XShmCreateImage) \
    F(XShmDetach) \
    F(XShmPutImage) \
    F(XShmQueryVersion)

namespace Kestrova::Platform {

class TX11Library : public TSharedLoad<TX11Library> {
public:
    // Loads both libraries and resolves every function; EX11Error naming what is missing. Called
    // through Acquire, which shares one load among the window systems.
    TX11Library();

    // One pointer per function, named as the function is.
#define KESTROVA_X11_POINTER(name) decltype(&::name) name = nullptr;
    KESTROVA_X11_FUNCTIONS(KESTROVA_X11_POINTER)
    KESTROVA_XEXT_FUNCTIONS(KESTROVA_X11_POINTER)
#undef KESTROVA_X11_POINTER

private:
    TDynamicLibrary FX11;
    // Opened once libX11's functions are found: it needs libX11, so a libX11 that lacks them is
    // reported as such rather than as a libXext that cannot be loaded.
    std::optional<TDynamicLibrary> FXext;
};

}  // namespace Kestrova::Platform
