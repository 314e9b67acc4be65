// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11Keyboard.h>

#include <string>
#include <vector>

#include <kestrova/platform/KeyCodes.h>
#include <kestrova/core/Utf8.h>
#include <kestrova/platform/XkbKeyTable.h>

// Xlib's macros come after our names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <kestrova/platform/x11/X11Calls.h>

namespace Kestrova::Platform {

namespace {

// UTF-8 of a code point; keysyms can name surrogates and values past Unicode, which give nothing.
void AppendCodePoint(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return;
    AppendUtf8(out, c);
}

}  // namespace

TX11Keyboard::TX11Keyboard(_XDisplay* display) : FDisplay(display) {
    // A held key sends presses only, so that a repeat is a press of a key already down.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(FDisplay, True, &supported);
    // The input method the user's locale settings name (XMODIFIERS), or Xlib's own, which reads the
    // locale's compose table. None where the locale is not one Xlib supports.
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        FInputMethod = XOpenIM(FDisplay, nullptr, nullptr, nullptr);
        if (FInputMethod == nullptr) {
            XSetLocaleModifiers("@im=none");
            FInputMethod = XOpenIM(FDisplay, nullptr, nullptr, nullptr);
        }
    }
}

TX11Keyboard::~TX11Keyboard() {
    for (const auto& entry : FContexts) XDestroyIC(entry.second);
    if (FInputMethod != nullptr) XCloseIM(FInputMethod);
}

XIC TX11Keyboard::Context(unsigned long native) {
    if (FInputMethod == nullptr) return nullptr;
    if (const auto it = FContexts.find(native); it != FContexts.end()) return it->second;
    XIC context = XCreateIC(FInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, native,
                            XNFocusWindow, native, nullptr);
    FContexts.emplace(native, context);
    return context;
}

void TX11Keyboard::Forget(unsigned long native) {
    if (const auto it = FContexts.find(native); it != FContexts.end()) {
        if (it->second != nullptr) XDestroyIC(it->second);
        FContexts.erase(it);
    }
}

bool TX11Keyboard::Filter(XEvent& e) { return FInputMethod != nullptr && XFilterEvent(&e, None) == True; }

std::uint8_t TX11Keyboard::ModifiersFromState(unsigned state) {
    std::uint8_t m = 0;
    if ((state & ShiftMask) != 0) m |= kmShift;
    if ((state & ControlMask) != 0) m |= kmCtrl;
    if ((state & Mod1Mask) != 0) m |= kmAlt;
    if ((state & Mod4Mask) != 0) m |= kmSuper;
    return m;
}

void TX11Keyboard::Translate(XEvent& e, TWindowHandle handle, const std::function<void(TWindowEvent)>& push) {
    if (e.type == FocusIn || e.type == FocusOut) {
        if (XIC context = Context(e.xfocus.window)) {
            if (e.type == FocusIn) {
                XSetICFocus(context);
            } else {
                XUnsetICFocus(context);
            }
        }
        // Keys held while the focus goes elsewhere are released there.
        if (e.type == FocusOut) FDown.clear();
        return;
    }
    if (e.type != KeyPress && e.type != KeyRelease) return;
    XKeyEvent& key = e.xkey;
    TWindowEvent out;
    out.Window = handle;
    out.Position = TPoint{key.x_root, key.y_root};
    out.Time = static_cast<std::uint64_t>(key.time);
    out.Modifiers = ModifiersFromState(key.state);
    // The key's own symbol, unshifted and in the first group, names it; a layout without Latin
    // letters names letter and digit keys by their place.
    out.Key = TXkbKeyTable::KeyFromKeysym(static_cast<std::uint32_t>(XLookupKeysym(&key, 0)));
    if (out.Key == 0) out.Key = TXkbKeyTable::KeyFromKeycode(key.keycode);

    if (e.type == KeyRelease) {
        FDown.erase(key.keycode);
        if (out.Key == 0) return;
        out.Kind = TEventKind::KeyUp;
        push(out);
        return;
    }
    out.Repeat = !FDown.insert(key.keycode).second;
    std::string text;
    KeySym keysym = NoSymbol;
    if (XIC context = Context(key.window)) {
        std::vector<char> buffer(64);
        Status status = 0;
        int length = Xutf8LookupString(context, &key, buffer.data(), static_cast<int>(buffer.size()), &keysym, &status);
        if (status == XBufferOverflow) {
            buffer.resize(static_cast<std::size_t>(length) + 1);
            length = Xutf8LookupString(context, &key, buffer.data(), static_cast<int>(buffer.size()), &keysym, &status);
        }
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            text.assign(buffer.data(), static_cast<std::size_t>(length));
    } else {
        char buffer[32];
        const int length = XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
        // Latin-1 keysyms are their code points, Unicode keysyms carry theirs; control characters
        // (Enter, Tab, Esc, Backspace, Ctrl+letter) come as XLookupString gives them.
        if (keysym >= 0x20 && keysym <= 0xFF && keysym != 0x7F) {
            AppendCodePoint(text, static_cast<char32_t>(keysym));
        } else if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
            AppendCodePoint(text, static_cast<char32_t>(keysym - 0x01000000));
        } else if (length == 1 && static_cast<unsigned char>(buffer[0]) < 0x20) {
            text.assign(buffer, 1);
        }
        if ((out.Modifiers & kmCtrl) != 0 && length == 1 && static_cast<unsigned char>(buffer[0]) < 0x20)
            text.assign(buffer, 1);
    }
    if (out.Key != 0) {
        out.Kind = TEventKind::KeyDown;
        push(out);
    }
    if (!text.empty()) {
        TWindowEvent typed = out;
        typed.Kind = TEventKind::TextInput;
        typed.Key = 0;
        typed.Repeat = false;
        typed.Text = std::move(text);
        push(typed);
    }
}

}  // namespace Kestrova::Platform
