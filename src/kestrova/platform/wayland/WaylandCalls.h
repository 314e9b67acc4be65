// SPDX-License-Identifier: MIT
// The Wayland backend calls libwayland-client, libwayland-cursor, libxkbcommon and libdecor through
// the pointers of their loaders, which the first Wayland window system of the process fills: every
// backend source includes this header instead of the libraries' own headers, and each function
// name below then means the loaded library's function. Nothing is linked against those libraries,
// so a program that never talks to a compositor does not need them.
//
// The order matters. The protocol's requests are inline functions that call wl_proxy_* functions,
// so those names are macros before any protocol header is read. The core protocol's header and its
// interface descriptions are our own, generated from wayland.xml (wayland-core-protocol.c), so that
// the wl_*_interface objects the requests name are private copies in this library rather than
// libwayland-client's.
#pragma once

#include <kestrova/platform/wayland/WaylandClientLibrary.h>

// Redirects each listed function name to the pointer of that name in a loader object, so
// wl_display_flush(display) becomes (TWaylandClientLibrary::Current().wl_display_flush)(display).
// The inner name survives because a macro is not expanded again inside its own expansion. The
// loader must be in place before the first call through its names. Each loader header is read
// ahead of the macros for its names, since they would otherwise rewrite its pointer members. A new
// function needs both an entry in the loader's list, which gives it a pointer, and a macro here.
#define wl_display_cancel_read (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_cancel_read)
#define wl_display_connect (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_connect)
#define wl_display_disconnect (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_disconnect)
#define wl_display_dispatch_pending (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_dispatch_pending)
#define wl_display_flush (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_flush)
#define wl_display_get_error (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_get_error)
#define wl_display_get_fd (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_get_fd)
// Returns nonzero while events are still queued, so the caller dispatches those with
// wl_display_dispatch_pending and tries again. After a zero return the thread owes one
// wl_display_read_events or wl_display_cancel_read; leaving out both can block other threads that
// wait to read.
#define wl_display_prepare_read (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_prepare_read)
#define wl_display_read_events (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_read_events)
// Blocks until the compositor has handled the requests sent so far and dispatches events
// meanwhile, so listeners can run inside this call.
#define wl_display_roundtrip (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_display_roundtrip)
// Keeps the pointer to the listener table rather than a copy, so the table must outlive the proxy.
// It fails when the proxy already has a listener.
#define wl_proxy_add_listener (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_add_listener)
#define wl_proxy_destroy (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_destroy)
#define wl_proxy_get_user_data (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_get_user_data)
#define wl_proxy_get_version (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_get_version)
// Variadic in the library's prototype, which the pointer keeps because its type is taken with
// decltype. An inline request such as wl_surface_commit sends its message through this name, so it
// reaches the loaded library.
#define wl_proxy_marshal_flags (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_marshal_flags)
#define wl_proxy_set_user_data (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_proxy_set_user_data)

#include "wayland-core-client.h"
#include "fractional-scale-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-client.h"
#include "xdg-shell-client.h"

#include <kestrova/platform/wayland/DecorLibrary.h>
#include <kestrova/platform/wayland/XkbCommonLibrary.h>

// The cursor functions share Current() with the display calls, because one TWaylandClientLibrary
// opens both libraries. The buffer returned here belongs to the cursor theme: callers attach it
// and must not destroy it.
#define wl_cursor_image_get_buffer (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_cursor_image_get_buffer)
// This names a pointer filled at run time, not a constant, so it cannot be a template argument;
// TWaylandHandle is given the functor TDestroyWlCursorTheme instead.
#define wl_cursor_theme_destroy (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_cursor_theme_destroy)
#define wl_cursor_theme_get_cursor (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_cursor_theme_get_cursor)
#define wl_cursor_theme_load (::Kestrova::Platform::TWaylandClientLibrary::Current().wl_cursor_theme_load)
// Composing runs in steps: feed a keysym, read the status, and take the text once the status is
// composed.
#define xkb_compose_state_feed (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_feed)
#define xkb_compose_state_get_status (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_get_status)
// Returns the length the text needs, without the terminating zero, even when the buffer is
// smaller. A result equal to or above the buffer size means the text was cut: 3 bytes of text need
// a buffer of 4. xkb_state_key_get_utf8 counts the same way.
#define xkb_compose_state_get_utf8 (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_get_utf8)
#define xkb_compose_state_new (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_new)
#define xkb_compose_state_reset (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_reset)
#define xkb_compose_state_unref (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_state_unref)
#define xkb_compose_table_new_from_locale (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_table_new_from_locale)
#define xkb_compose_table_unref (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_compose_table_unref)
#define xkb_context_new (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_context_new)
#define xkb_context_unref (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_context_unref)
// The keysym array it hands out belongs to the keymap, so it must not be freed or used after the
// keymap is gone.
#define xkb_keymap_key_get_syms_by_level (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_keymap_key_get_syms_by_level)
#define xkb_keymap_key_repeats (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_keymap_key_repeats)
#define xkb_keymap_new_from_buffer (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_keymap_new_from_buffer)
#define xkb_keymap_unref (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_keymap_unref)
#define xkb_state_key_get_layout (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_key_get_layout)
// Keycodes here are XKB ones, which are the kernel's key codes plus 8: key 30 from the compositor
// is looked up as 38.
#define xkb_state_key_get_one_sym (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_key_get_one_sym)
#define xkb_state_key_get_utf8 (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_key_get_utf8)
#define xkb_state_mod_name_is_active (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_mod_name_is_active)
#define xkb_state_new (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_new)
#define xkb_state_unref (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_unref)
// Takes the modifier and layout masks as the compositor sends them. Later key lookups read the
// state it leaves, so it has to run before the next key is translated.
#define xkb_state_update_mask (::Kestrova::Platform::TXkbCommonLibrary::Current().xkb_state_update_mask)
// Returns false when the configuration carries no size, in which case the window chooses its own.
#define libdecor_configuration_get_content_size (::Kestrova::Platform::TDecorLibrary::Current().libdecor_configuration_get_content_size)
#define libdecor_configuration_get_window_state (::Kestrova::Platform::TDecorLibrary::Current().libdecor_configuration_get_window_state)
#define libdecor_decorate (::Kestrova::Platform::TDecorLibrary::Current().libdecor_decorate)
// Applies a state made by libdecor_state_new, with the configuration being answered or null when
// the window changes size by itself. The caller still owns the state and frees it with
// libdecor_state_free.
#define libdecor_frame_commit (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_commit)
#define libdecor_frame_map (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_map)
#define libdecor_frame_move (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_move)
#define libdecor_frame_resize (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_resize)
#define libdecor_frame_set_app_id (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_app_id)
#define libdecor_frame_set_max_content_size (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_max_content_size)
#define libdecor_frame_set_maximized (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_maximized)
#define libdecor_frame_set_min_content_size (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_min_content_size)
#define libdecor_frame_set_minimized (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_minimized)
#define libdecor_frame_set_title (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_set_title)
#define libdecor_frame_show_window_menu (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_show_window_menu)
#define libdecor_frame_unref (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_unref)
#define libdecor_frame_unset_maximized (::Kestrova::Platform::TDecorLibrary::Current().libdecor_frame_unset_maximized)
#define libdecor_new (::Kestrova::Platform::TDecorLibrary::Current().libdecor_new)
#define libdecor_state_free (::Kestrova::Platform::TDecorLibrary::Current().libdecor_state_free)
#define libdecor_state_new (::Kestrova::Platform::TDecorLibrary::Current().libdecor_state_new)
#define libdecor_unref (::Kestrova::Platform::TDecorLibrary::Current().libdecor_unref)
