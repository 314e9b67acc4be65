// SPDX-License-Identifier: MIT
// TWaylandCursors: the pointer shapes of the platform's cursors, taken from the user's cursor theme
// (XCURSOR_THEME and XCURSOR_SIZE, else the default theme, else libwayland-cursor's built-in shapes)
// and shown on one cursor surface that the pointer carries over our windows.
#pragma once

#include <cstdint>
#include <map>

#include <kestrova/core/Types.h>
#include <kestrova/platform/wayland/WaylandHandle.h>

#include <kestrova/platform/wayland/WaylandCalls.h>

namespace Kestrova::Platform {

struct TDestroyWlCursorTheme {
    void operator()(wl_cursor_theme* p) const { wl_cursor_theme_destroy(p); }
};

class TWaylandCursors {
public:
    TWaylandCursors(wl_compositor* compositor, wl_shm* shm);

    // Shows cursor for pointer, whose focus came with serial.
    void Apply(wl_pointer* pointer, std::uint32_t serial, TCursor cursor);
    // The theme's name for the image shown for cursor (empty when the theme has none).
    const char* ShapeName(TCursor cursor);

private:
    wl_cursor* Find(TCursor cursor);

    TWaylandHandle<wl_cursor_theme, TDestroyWlCursorTheme> FTheme;
    TWaylandHandle<wl_surface, TDestroyWlSurface> FSurface;
    std::map<TCursor, wl_cursor*> FFound;
};

}  // namespace Kestrova::Platform
