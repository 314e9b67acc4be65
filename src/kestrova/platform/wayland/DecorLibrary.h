// SPDX-License-Identifier: MIT
// TDecorLibrary: libdecor, opened at run time, and every function of it the Wayland backend calls
// to frame ordinary windows where the compositor draws no frames, resolved once when the first
// Wayland window system of the process starts; EWaylandError naming what is missing. Called
// through the macros of WaylandCalls.h, which includes this header only after the macros of the
// protocol's own calls (libdecor.h brings the core protocol's inline functions with it).
#pragma once

#include <libdecor.h>

#include <kestrova/platform/DynamicLibrary.h>
#include <kestrova/platform/SharedLoad.h>

// The functions of libdecor the backend calls.
#define KESTROVA_DECOR_FUNCTIONS(F) \
    F(libdecor_configuration_get_content_size) \
    F(libdecor_configuration_get_window_state) \
    F(libdecor_decorate) \
    F(libdecor_frame_commit) \
    F(libdecor_frame_map) \
    F(libdecor_frame_move) \
    F(libdecor_frame_resize) \
    F(libdecor_frame_set_app_id) \
    F(libdecor_frame_set_max_content_size) \
    F(libdecor_frame_set_maximized) \
    F(libdecor_frame_set_min_content_size) \
    F(libdecor_frame_set_minimized) \
    F(libdecor_frame_set_title) \
    F(libdecor_frame_show_window_menu) \
    F(libdecor_frame_unref) \
    F(libdecor_frame_unset_maximized) \
    F(libdecor_new) \
    F(libdecor_state_free) \
    F(libdecor_state_new) \
    F(libdecor_unref)

namespace Kestrova::Platform {

class TDecorLibrary : public TSharedLoad<TDecorLibrary> {
public:
    // Loads the library and resolves every function; EWaylandError naming what is missing.
    TDecorLibrary();

    // One pointer per function, named as the function is.
#define KESTROVA_DECOR_POINTER(name) decltype(&::name) name = nullptr;
    KESTROVA_DECOR_FUNCTIONS(KESTROVA_DECOR_POINTER)
#undef KESTROVA_DECOR_POINTER

private:
    TDynamicLibrary FDecor;
};

}  // namespace Kestrova::Platform
