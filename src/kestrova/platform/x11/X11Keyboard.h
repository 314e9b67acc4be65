// SPDX-License-Identifier: MIT
// TX11Keyboard: the X11 backend's keyboard. It turns KeyPress and KeyRelease events into the
// platform's key events: key codes from the key's keysym (and, for letters and digits of layouts
// without Latin keysyms, from the key's XKB keycode, so that shortcuts stay where they are), the
// modifiers held, auto-repeat marked (detectable auto-repeat: a held key sends presses only), and the
// text typed as UTF-8 through an input method with Xutf8LookupString where one can be opened (dead
// keys and compose sequences included), through XLookupString otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include <kestrova/platform/WindowSystem.h>

struct _XDisplay;
union _XEvent;
struct _XIM;
struct _XIC;

namespace Kestrova::Platform {

class TX11Keyboard {
public:
    explicit TX11Keyboard(_XDisplay* display);
    ~TX11Keyboard();
    TX11Keyboard(const TX11Keyboard&) = delete;
    TX11Keyboard& operator=(const TX11Keyboard&) = delete;

    // Lets the input method see every event first; true when it took the event (part of a compose
    // sequence), which then means nothing more.
    bool Filter(_XEvent& e);
    // Turns a key event, or a focus change, of native (the window of handle) into events for push.
    void Translate(_XEvent& e, TWindowHandle handle, const std::function<void(TWindowEvent)>& push);
    // The window is going: its input context goes with it.
    void Forget(unsigned long native);
    bool HasInputMethod() const { return FInputMethod != nullptr; }

    static std::uint8_t ModifiersFromState(unsigned state);

private:
    _XIC* Context(unsigned long native);

    _XDisplay* FDisplay = nullptr;
    _XIM* FInputMethod = nullptr;
    std::map<unsigned long, _XIC*> FContexts;
    std::set<unsigned> FDown;  // keycodes held, to tell a repeat from a new press
};

}  // namespace Kestrova::Platform
