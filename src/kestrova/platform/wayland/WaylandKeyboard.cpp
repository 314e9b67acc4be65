#include <kestrova/platform/wayland/WaylandKeyboard.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include <kestrova/platform/KeyCodes.h>

namespace Kestrova::Platform {

TWaylandKeyboard::TWaylandKeyboard() : FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    // The compose table of the user's locale, as the environment names it.
    const char* locale = std::getenv("LC_ALL");
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LC_CTYPE");
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
    if (locale == nullptr || *locale == '\0') locale = "C";
    if (FContext) {
        FComposeTable.Reset(xkb_compose_table_new_from_locale(FContext.Get(), locale, XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (FComposeTable) FCompose.Reset(xkb_compose_state_new(FComposeTable.Get(), XKB_COMPOSE_STATE_NO_FLAGS));
    }
}

void TWaylandKeyboard::SetKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format == XKB_KEYMAP_FORMAT_TEXT_V1 && FContext && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The text ends with a NUL within size.
            xkb_keymap* keymap = xkb_keymap_new_from_buffer(FContext.Get(), static_cast<const char*>(text),
                                                            size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap != nullptr) {
                FKeymap.Reset(keymap);
                FState.Reset(xkb_state_new(keymap));
            }
        }
    }
    close(fd);
}

void TWaylandKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                    std::uint32_t group) {
    if (FState) xkb_state_update_mask(FState.Get(), depressed, latched, locked, 0, 0, group);
}

std::uint16_t TWaylandKeyboard::KeyOf(std::uint32_t keycode) const {
    // The key's own symbol, unshifted, in the active group, names it whatever the modifiers; a layout
    // without Latin letters names letter and digit keys by their place.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(FState.Get(), keycode);
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(FKeymap.Get(), keycode, layout, 0, &syms);
    const std::uint16_t key = count > 0 ? KeyFromKeysym(syms[0]) : 0;
    return key != 0 ? key : KeyFromKeycode(keycode);
}

std::uint8_t TWaylandKeyboard::Modifiers() const {
    if (!FState) return 0;
    auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(FState.Get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    std::uint8_t m = 0;
    if (active(XKB_MOD_NAME_SHIFT)) m |= kmShift;
    if (active(XKB_MOD_NAME_CTRL)) m |= kmCtrl;
    if (active(XKB_MOD_NAME_ALT)) m |= kmAlt;
    if (active(XKB_MOD_NAME_LOGO)) m |= kmSuper;
    return m;
}

void TWaylandKeyboard::Key(TWindowHandle window, std::uint32_t key, bool down, std::uint64_t now,
                           const std::function<void(TWindowEvent)>& push) {
    if (!FState) return;
    const std::uint32_t keycode = key + 8;  // evdev numbers are XKB keycodes less 8
    if (!down) {
        if (keycode == FRepeatKey) FRepeatKey = 0;
        TWindowEvent out;
        out.Kind = TEventKind::KeyUp;
        out.Window = window;
        out.Modifiers = Modifiers();
        out.Key = KeyOf(keycode);
        if (out.Key != 0) push(out);
        return;
    }
    Press(window, keycode, false, push);
    if (FKeymap && xkb_keymap_key_repeats(FKeymap.Get(), keycode) && FRate > 0) {
        FRepeatWindow = window;
        FRepeatKey = keycode;
        FRepeatAt = now + static_cast<std::uint64_t>(FDelay);
    } else {
        FRepeatKey = 0;
    }
}

void TWaylandKeyboard::Repeat(std::uint64_t now, const std::function<void(TWindowEvent)>& push) {
    if (FRepeatKey == 0 || now < FRepeatAt || FRate <= 0) return;
    FRepeatAt = now + static_cast<std::uint64_t>(std::max(1, 1000 / FRate));
    Press(FRepeatWindow, FRepeatKey, true, push);
}

void TWaylandKeyboard::Press(TWindowHandle window, std::uint32_t keycode, bool repeat,
                             const std::function<void(TWindowEvent)>& push) {
    TWindowEvent out;
    out.Kind = TEventKind::KeyDown;
    out.Window = window;
    out.Modifiers = Modifiers();
    out.Repeat = repeat;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(FState.Get(), keycode);
    out.Key = KeyOf(keycode);
    if (out.Key != 0) push(out);

    std::string text;
    bool composing = false;
    if (FCompose && !repeat) {
        xkb_compose_state_feed(FCompose.Get(), sym);
        switch (xkb_compose_state_get_status(FCompose.Get())) {
            case XKB_COMPOSE_COMPOSING: composing = true; break;
            case XKB_COMPOSE_CANCELLED:
                composing = true;
                xkb_compose_state_reset(FCompose.Get());
                break;
            case XKB_COMPOSE_COMPOSED: {
                char buffer[64];
                const int length = xkb_compose_state_get_utf8(FCompose.Get(), buffer, sizeof buffer);
                if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) text.assign(buffer, length);
                xkb_compose_state_reset(FCompose.Get());
                composing = true;
                break;
            }
            default: break;
        }
    }
    if (!composing) {
        char buffer[64];
        const int length = xkb_state_key_get_utf8(FState.Get(), keycode, buffer, sizeof buffer);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer && buffer[0] != 0x7F)
            text.assign(buffer, length);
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

std::uint16_t TWaylandKeyboard::KeyFromKeysym(std::uint32_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<std::uint16_t>('A' + (keysym - XKB_KEY_a));
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<std::uint16_t>('A' + (keysym - XKB_KEY_A));
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<std::uint16_t>('0' + (keysym - XKB_KEY_0));
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return static_cast<std::uint16_t>(vkF1 + (keysym - XKB_KEY_F1));
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return static_cast<std::uint16_t>(vkNumpad0 + (keysym - XKB_KEY_KP_0));
    switch (keysym) {
        case XKB_KEY_BackSpace: return vkBack;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab: return vkTab;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter: return vkReturn;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: return vkShift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: return vkControl;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R: return vkMenu;
        case XKB_KEY_Pause: return vkPause;
        case XKB_KEY_Caps_Lock: return vkCapital;
        case XKB_KEY_Escape: return vkEscape;
        case XKB_KEY_space: return vkSpace;
        case XKB_KEY_Prior:
        case XKB_KEY_KP_Prior: return vkPrior;
        case XKB_KEY_Next:
        case XKB_KEY_KP_Next: return vkNext;
        case XKB_KEY_End:
        case XKB_KEY_KP_End: return vkEnd;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home: return vkHome;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left: return vkLeft;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up: return vkUp;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right: return vkRight;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down: return vkDown;
        case XKB_KEY_Insert:
        case XKB_KEY_KP_Insert: return vkInsert;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete: return vkDelete;
        case XKB_KEY_Super_L: return vkLWin;
        case XKB_KEY_Super_R: return vkRWin;
        case XKB_KEY_Menu: return vkApps;
        case XKB_KEY_KP_Multiply: return vkMultiply;
        case XKB_KEY_KP_Add: return vkAdd;
        case XKB_KEY_KP_Subtract: return vkSubtract;
        case XKB_KEY_KP_Decimal: return vkDecimal;
        case XKB_KEY_KP_Divide: return vkDivide;
        case XKB_KEY_Num_Lock: return vkNumLock;
        case XKB_KEY_Scroll_Lock: return vkScroll;
        case XKB_KEY_semicolon: return vkOem1;
        case XKB_KEY_equal: return vkOemPlus;
        case XKB_KEY_comma: return vkOemComma;
        case XKB_KEY_minus: return vkOemMinus;
        case XKB_KEY_period: return vkOemPeriod;
        case XKB_KEY_slash: return vkOem2;
        case XKB_KEY_grave: return vkOem3;
        case XKB_KEY_bracketleft: return vkOem4;
        case XKB_KEY_backslash: return vkOem5;
        case XKB_KEY_bracketright: return vkOem6;
        case XKB_KEY_apostrophe: return vkOem7;
        case XKB_KEY_less: return vkOem102;
        default: return 0;
    }
}

std::uint16_t TWaylandKeyboard::KeyFromKeycode(std::uint32_t keycode) {
    // The letters and digits of a US keyboard by their XKB keycode (the kernel's key number plus 8).
    static constexpr char Rows[][2] = {
        {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'},
        {19, '0'}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
        {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'},
        {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    };
    for (const auto& row : Rows)
        if (static_cast<std::uint32_t>(row[0]) == keycode) return static_cast<std::uint16_t>(row[1]);
    return 0;
}

}  // namespace Kestrova::Platform
