#include <kestrova/platform/x11/X11Keyboard.h>

#include <string>
#include <vector>

#include <kestrova/platform/KeyCodes.h>
#include <kestrova/core/Utf8.h>

// Xlib's macros come after our names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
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

std::uint16_t TX11Keyboard::KeyFromKeysym(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::uint16_t>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::uint16_t>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::uint16_t>('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<std::uint16_t>(VK_F1 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<std::uint16_t>(VK_NUMPAD0 + (keysym - XK_KP_0));
    switch (keysym) {
        case XK_BackSpace: return VK_BACK;
        case XK_Tab:
        case XK_ISO_Left_Tab: return VK_TAB;
        case XK_Return:
        case XK_KP_Enter: return VK_RETURN;
        case XK_Shift_L:
        case XK_Shift_R: return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R: return VK_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R: return VK_MENU;
        case XK_Pause: return VK_PAUSE;
        case XK_Caps_Lock: return VK_CAPITAL;
        case XK_Escape: return VK_ESCAPE;
        case XK_space: return VK_SPACE;
        case XK_Prior:
        case XK_KP_Prior: return VK_PRIOR;
        case XK_Next:
        case XK_KP_Next: return VK_NEXT;
        case XK_End:
        case XK_KP_End: return VK_END;
        case XK_Home:
        case XK_KP_Home: return VK_HOME;
        case XK_Left:
        case XK_KP_Left: return VK_LEFT;
        case XK_Up:
        case XK_KP_Up: return VK_UP;
        case XK_Right:
        case XK_KP_Right: return VK_RIGHT;
        case XK_Down:
        case XK_KP_Down: return VK_DOWN;
        case XK_Insert:
        case XK_KP_Insert: return VK_INSERT;
        case XK_Delete:
        case XK_KP_Delete: return VK_DELETE;
        case XK_Super_L: return VK_LWIN;
        case XK_Super_R: return VK_RWIN;
        case XK_Menu: return VK_APPS;
        case XK_KP_Multiply: return VK_MULTIPLY;
        case XK_KP_Add: return VK_ADD;
        case XK_KP_Subtract: return VK_SUBTRACT;
        case XK_KP_Decimal: return VK_DECIMAL;
        case XK_KP_Divide: return VK_DIVIDE;
        case XK_Num_Lock: return VK_NUMLOCK;
        case XK_Scroll_Lock: return VK_SCROLL;
        case XK_semicolon: return VK_OEM_1;
        case XK_equal: return VK_OEM_PLUS;
        case XK_comma: return VK_OEM_COMMA;
        case XK_minus: return VK_OEM_MINUS;
        case XK_period: return VK_OEM_PERIOD;
        case XK_slash: return VK_OEM_2;
        case XK_grave: return VK_OEM_3;
        case XK_bracketleft: return VK_OEM_4;
        case XK_backslash: return VK_OEM_5;
        case XK_bracketright: return VK_OEM_6;
        case XK_apostrophe: return VK_OEM_7;
        case XK_less: return VK_OEM_102;
        default: return 0;
    }
}

std::uint16_t TX11Keyboard::KeyFromKeycode(unsigned keycode) {
    // XKB keycodes of the evdev rules are the kernel's key numbers plus 8; the letters and digits
    // of a US keyboard, by position.
    static constexpr char Rows[][2] = {
        {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'},
        {19, '0'}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
        {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'},
        {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    };
    for (const auto& row : Rows) {
        if (static_cast<unsigned>(row[0]) == keycode) return static_cast<std::uint16_t>(row[1]);
    }
    return 0;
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
    out.Key = KeyFromKeysym(XLookupKeysym(&key, 0));
    if (out.Key == 0) out.Key = KeyFromKeycode(key.keycode);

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
