// SPDX-License-Identifier: MIT
// TXkbCommonLibrary: libxkbcommon, opened at run time, and every function of it the Wayland
// backend's keyboard calls, resolved once when the first Wayland window system of the process
// starts; EWaylandError naming what is missing. Called through the macros of WaylandCalls.h.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <kestrova/platform/DynamicLibrary.h>
#include <kestrova/platform/SharedLoad.h>

// The functions of libxkbcommon the backend calls.
#define KESTROVA_XKBCOMMON_FUNCTIONS(F) \
    F(xkb_compose_state_feed) \
    F(xkb_compose_state_get_status) \
    F(xkb_compose_state_get_utf8) \
    F(xkb_compose_state_new) \
    F(xkb_compose_state_reset) \
    F(xkb_compose_state_unref) \
    F(xkb_compose_table_new_from_locale) \
    F(xkb_compose_table_unref) \
    F(xkb_context_new) \
    F(xkb_context_unref) \
    F(xkb_keymap_key_get_syms_by_level) \
    F(xkb_keymap_key_repeats) \
    F(xkb_keymap_new_from_buffer) \
    F(xkb_keymap_unref) \
    F(xkb_state_key_get_layout) \
    F(xkb_state_key_get_one_sym) \
    F(xkb_state_key_get_utf8) \
    F(xkb_state_mod_name_is_active) \
    F(xkb_state_new) \
    F(xkb_state_unref) \
    F(xkb_state_update_mask)

namespace Kestrova::Platform {

class TXkbCommonLibrary : public TSharedLoad<TXkbCommonLibrary> {
public:
    // Loads the library and resolves every function; EWaylandError naming what is missing.
    TXkbCommonLibrary();

    // One pointer per function, named as the function is.
#define KESTROVA_XKBCOMMON_POINTER(name) decltype(&::name) name = nullptr;
    KESTROVA_XKBCOMMON_FUNCTIONS(KESTROVA_XKBCOMMON_POINTER)
#undef KESTROVA_XKBCOMMON_POINTER

private:
    TDynamicLibrary FXkbCommon;
};

}  // namespace Kestrova::Platform
