// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandKeyboard.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include <kestrova/platform/KeyCodes.h>
#include <kestrova/platform/XkbKeyTable.h>

namespace Kestrova::Platform {

// Turns the compositor's keymap, modifier masks and raw key numbers into KeyDown, KeyUp and
// TextInput events. SetKeymap builds the xkb state that the other methods read, so until one
// succeeds keys produce no events and modifiers are ignored. Key handles a press or release, and
// Press, shared with Repeat, sends the key event first and any text after it. Nothing here keeps a
// timer: the caller asks RepeatDue for the time and calls Repeat with the same clock it gives Key.
TWaylandKeyboard::TWaylandKeyboard() : FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    // The compose table of the user's locale, as the environment names it.
    const char* locale = std::getenv("LC_ALL");
    // An empty variable counts as unset: LC_ALL="" with LANG=de_DE.UTF-8 and no LC_CTYPE gives
    // de_DE.UTF-8.
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LC_CTYPE");
    if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
    if (locale == nullptr || *locale == '\0') locale = "C";
    // Without a context or a table FCompose stays empty, and Press falls back to each key's plain
    // text.
    if (FContext) {
        FComposeTable.Reset(xkb_compose_table_new_from_locale(FContext.Get(), locale, XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (FComposeTable) FCompose.Reset(xkb_compose_state_new(FComposeTable.Get(), XKB_COMPOSE_STATE_NO_FLAGS));
    }
}

void TWaylandKeyboard::SetKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    // A size of 0 is turned away here because size - 1 below would wrap around.
    if (format == XKB_KEYMAP_FORMAT_TEXT_V1 && FContext && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The text ends with a NUL within size.
            xkb_keymap* keymap = xkb_keymap_new_from_buffer(FContext.Get(), static_cast<const char*>(text),
                                                            size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap != nullptr) {
                // Replaced only after the new text compiles, so a bad keymap leaves the old one
                // working. The new state starts with no modifiers until SetModifiers runs.
                FKeymap.Reset(keymap);
                FState.Reset(xkb_state_new(keymap));
            }
        }
    }
    // Closed on every path, ignored formats included: this method takes ownership of fd.
    close(fd);
}

void TWaylandKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                    std::uint32_t group) {
    if (FState) xkb_state_update_mask(FState.Get(), depressed, latched, locked, 0, 0, group);
}

// Needs FState and FKeymap, which callers ensure by checking FState first.
std::uint16_t TWaylandKeyboard::KeyOf(std::uint32_t keycode) const {
    // The key's own symbol, unshifted, in the active group, names it whatever the modifiers; a layout
    // without Latin letters names letter and digit keys by their place.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(FState.Get(), keycode);
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(FKeymap.Get(), keycode, layout, 0, &syms);
    // A key without symbols gives count 0, so syms is not read and the keycode decides.
    const std::uint16_t key = count > 0 ? TXkbKeyTable::KeyFromKeysym(syms[0]) : 0;
    return key != 0 ? key : TXkbKeyTable::KeyFromKeycode(keycode);
}

std::uint8_t TWaylandKeyboard::Modifiers() const {
    if (!FState) return 0;
    auto active = [this](const char* name) {
        // The call returns -1 for a modifier the keymap does not know, which must count as
        // inactive.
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
        // Releasing another key leaves the repeat running.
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
    // The latest press takes over the repeat, and a key that does not repeat ends it.
    if (FKeymap && xkb_keymap_key_repeats(FKeymap.Get(), keycode) && FRate > 0) {
        FRepeatWindow = window;
        FRepeatKey = keycode;
        // With the default 600 ms delay, a press at 1000 first repeats at 1600.
        FRepeatAt = now + static_cast<std::uint64_t>(FDelay);
    } else {
        FRepeatKey = 0;
    }
}

void TWaylandKeyboard::Repeat(std::uint64_t now, const std::function<void(TWindowEvent)>& push) {
    // The rate is checked again because SetRepeat may set it to 0 while a key is held, and the
    // next line divides by it.
    if (FRepeatKey == 0 || now < FRepeatAt || FRate <= 0) return;
    // Counted from now, so a late call yields one repeat and no burst. Rate 25 gives 40 ms; above
    // 1000 the division gives 0, raised to 1.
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
    // Repeats stay out of the compose state, so holding a key cannot advance or break a sequence.
    if (FCompose && !repeat) {
        xkb_compose_state_feed(FCompose.Get(), sym);
        switch (xkb_compose_state_get_status(FCompose.Get())) {
            case XKB_COMPOSE_COMPOSING: composing = true; break;
            case XKB_COMPOSE_CANCELLED:
                // The key that breaks a sequence types nothing, though its KeyDown has gone out
                // already.
                composing = true;
                xkb_compose_state_reset(FCompose.Get());
                break;
            case XKB_COMPOSE_COMPOSED: {
                char buffer[64];
                const int length = xkb_compose_state_get_utf8(FCompose.Get(), buffer, sizeof buffer);
                // The length is that of the whole text, so 64 or more means it was cut short, and
                // it is dropped.
                if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) text.assign(buffer, length);
                xkb_compose_state_reset(FCompose.Get());
                // Suppresses the key's own text: dead acute, then e, types é alone.
                composing = true;
                break;
            }
            default: break;
        }
    }
    if (!composing) {
        char buffer[64];
        const int length = xkb_state_key_get_utf8(FState.Get(), keycode, buffer, sizeof buffer);
        // Delete yields the control character 0x7F, which is not text.
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer && buffer[0] != 0x7F)
            text.assign(buffer, length);
    }
    if (!text.empty()) {
        // The copy keeps window and modifiers; text goes out even when the key has no code.
        TWindowEvent typed = out;
        typed.Kind = TEventKind::TextInput;
        typed.Key = 0;
        typed.Repeat = false;
        typed.Text = std::move(text);
        push(typed);
    }
}

}  // namespace Kestrova::Platform
