// SPDX-License-Identifier: MIT
// The window manager's window menu (move, size, close...) for a window of ours, and what the
// keyboard reports of the input method; members of TX11WindowSystem kept apart from its core.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <kestrova/platform/x11/X11Atoms.h>
#include <kestrova/platform/x11/X11Keyboard.h>
#include <kestrova/platform/x11/X11Property.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <kestrova/platform/x11/X11Calls.h>

namespace Kestrova::Platform {

bool TX11WindowSystem::ShowWindowMenu(TWindowHandle window, TPoint position) {
    const unsigned long native = NativeWindow(window);
    if (native == 0 || !WindowManagerPresent()) return false;
    // Managers that offer the menu to clients list the message in _NET_SUPPORTED (mutter, KWin);
    // others, openbox among them, have none to ask for.
    const Atom menu = XInternAtom(FDisplay, "_GTK_SHOW_WINDOW_MENU", False);
    const TX11Property supported(FDisplay, FRoot, FAtoms->NetSupported, XA_ATOM, 4096);
    if (!supported.Contains(menu)) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = native;
    e.xclient.message_type = menu;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // the core pointer's device
    const TPoint device = FScale.ToDevice(position);
    e.xclient.data.l[1] = device.X;
    e.xclient.data.l[2] = device.Y;
    XSendEvent(FDisplay, FRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(FDisplay);
    return true;
}

bool TX11WindowSystem::HasInputMethod() const { return FKeyboard->HasInputMethod(); }

}  // namespace Kestrova::Platform
