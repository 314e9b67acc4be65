// SPDX-License-Identifier: MIT
// TWaylandClientLibrary: libwayland-client and libwayland-cursor, opened at run time, and every
// function of theirs the Wayland backend calls (those the protocol's inline functions call too),
// resolved once when the first Wayland window system of the process starts. A library or function
// that is missing raises EWaylandError naming it, so a program without them passes over Wayland as
// it does when no compositor answers. The backend calls these through the macros of WaylandCalls.h;
// this header has none of them, so it declares the pointers with the system's own prototypes.
#pragma once

#include <wayland-client-core.h>
#include <wayland-cursor.h>

#include <optional>

#include <kestrova/platform/DynamicLibrary.h>
#include <kestrova/platform/SharedLoad.h>

// The functions of libwayland-client the backend and the protocol's inline functions call.
#define KESTROVA_WAYLAND_CLIENT_FUNCTIONS(F) \
    F(wl_display_cancel_read) \
    F(wl_display_connect) \
    F(wl_display_disconnect) \
    F(wl_display_dispatch_pending) \
    F(wl_display_flush) \
    F(wl_display_get_error) \
    F(wl_display_get_fd) \
    F(wl_display_prepare_read) \
    F(wl_display_read_events) \
    F(wl_display_roundtrip) \
    F(wl_proxy_add_listener) \
    F(wl_proxy_destroy) \
    F(wl_proxy_get_user_data) \
    F(wl_proxy_get_version) \
    F(wl_proxy_marshal_flags) \
    F(wl_proxy_set_user_data)

// The functions of libwayland-cursor the backend calls.
#define KESTROVA_WAYLAND_CURSOR_FUNCTIONS(F) \
    F(wl_cursor_image_get_buffer) \
    F(wl_cursor_theme_destroy) \
    F(wl_cursor_theme_get_cursor) \
    F(wl_cursor_theme_load)

namespace Kestrova::Platform {

class TWaylandClientLibrary : public TSharedLoad<TWaylandClientLibrary> {
public:
    // Loads both libraries and resolves every function; EWaylandError naming what is missing.
    // Called through Acquire, which shares one load among the window systems.
    TWaylandClientLibrary();

    // One pointer per function, named as the function is.
#define KESTROVA_WAYLAND_POINTER(name) decltype(&::name) name = nullptr;
    KESTROVA_WAYLAND_CLIENT_FUNCTIONS(KESTROVA_WAYLAND_POINTER)
    KESTROVA_WAYLAND_CURSOR_FUNCTIONS(KESTROVA_WAYLAND_POINTER)
#undef KESTROVA_WAYLAND_POINTER

private:
    TDynamicLibrary FClient;
    // Opened once libwayland-client's functions are found: it needs libwayland-client, so a client
    // library that lacks them is reported as such.
    std::optional<TDynamicLibrary> FCursor;
};

}  // namespace Kestrova::Platform
