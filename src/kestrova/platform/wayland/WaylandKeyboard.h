// SPDX-License-Identifier: MIT
// TWaylandKeyboard: the Wayland backend's keyboard. The compositor sends the keymap and raw key
// numbers; xkbcommon turns them into keysyms, modifiers and text, and this class into the platform's
// key events: key codes from the keysym (letters and digits of layouts without Latin keysyms by
// their place), text as UTF-8 with compose sequences and dead keys resolved through the locale's
// compose table, and the auto-repeat of a held key, which Wayland leaves to the client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <kestrova/platform/WindowSystem.h>
#include <kestrova/platform/wayland/WaylandHandle.h>

#include <kestrova/platform/wayland/WaylandCalls.h>

namespace Kestrova::Platform {

struct TDestroyXkbContext {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
};
struct TDestroyXkbKeymap {
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
};
struct TDestroyXkbState {
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};
struct TDestroyXkbComposeTable {
    void operator()(xkb_compose_table* p) const { xkb_compose_table_unref(p); }
};
struct TDestroyXkbComposeState {
    void operator()(xkb_compose_state* p) const { xkb_compose_state_unref(p); }
};

class TWaylandKeyboard {
public:
    TWaylandKeyboard();

    // A keymap in the text format (any other format is ignored), read from fd of size bytes.
    void SetKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    // rate: repeats per second (0: no repeat); delay: milliseconds before the first.
    void SetRepeat(std::int32_t rate, std::int32_t delay) {
        FRate = rate;
        FDelay = delay;
    }
    // A key (the kernel's number) went down or up in window at now (backend clock, ms).
    void Key(TWindowHandle window, std::uint32_t key, bool down, std::uint64_t now,
             const std::function<void(TWindowEvent)>& push);
    // The focus left: held keys repeat no more.
    void Leave() { FRepeatKey = 0; }
    // When the held key repeats next (0: none), and its repeat, due at now.
    std::uint64_t RepeatDue() const { return FRepeatKey != 0 ? FRepeatAt : 0; }
    void Repeat(std::uint64_t now, const std::function<void(TWindowEvent)>& push);

private:
    void Press(TWindowHandle window, std::uint32_t keycode, bool repeat, const std::function<void(TWindowEvent)>& push);
    std::uint8_t Modifiers() const;
    std::uint16_t KeyOf(std::uint32_t keycode) const;

    TWaylandHandle<xkb_context, TDestroyXkbContext> FContext;
    TWaylandHandle<xkb_keymap, TDestroyXkbKeymap> FKeymap;
    TWaylandHandle<xkb_state, TDestroyXkbState> FState;
    TWaylandHandle<xkb_compose_table, TDestroyXkbComposeTable> FComposeTable;
    TWaylandHandle<xkb_compose_state, TDestroyXkbComposeState> FCompose;
    std::int32_t FRate = 25;
    std::int32_t FDelay = 600;
    TWindowHandle FRepeatWindow = NoWindow;
    std::uint32_t FRepeatKey = 0;  // XKB keycode of the held key that repeats (0: none)
    std::uint64_t FRepeatAt = 0;
};

}  // namespace Kestrova::Platform
