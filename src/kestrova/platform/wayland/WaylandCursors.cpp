// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandCursors.h>

#include <cstdlib>

namespace Kestrova::Platform {

namespace {

// The names a theme may give each shape: the standard (CSS) name first, then the X cursor-font
// names that older themes and libwayland-cursor's built-in shapes use.
struct TCursorNames {
    TCursor Cursor;
    const char* Names[3];
};
// The arrow row must stay at index 4, where NamesOf looks for its fallback. Its repeated left_ptr
// fills the third slot, so the search in Find meets no null name.
constexpr TCursorNames CursorNames[] = {
    {crSizeNWSE, {"nwse-resize", "bottom_right_corner", "size_fdiag"}},
    {crSizeNESW, {"nesw-resize", "bottom_left_corner", "size_bdiag"}},
    {crSizeNS, {"ns-resize", "sb_v_double_arrow", "bottom_side"}},
    {crSizeWE, {"ew-resize", "sb_h_double_arrow", "right_side"}},
    {crArrow, {"default", "left_ptr", "left_ptr"}},
};

// Every other cursor shows the arrow.
const TCursorNames& NamesOf(TCursor cursor) {
    for (const TCursorNames& entry : CursorNames)
        if (entry.Cursor == cursor) return entry;
    return CursorNames[4];
}

}  // namespace

TWaylandCursors::TWaylandCursors(wl_compositor* compositor, wl_shm* shm) {
    const char* theme = std::getenv("XCURSOR_THEME");
    const char* sizeText = std::getenv("XCURSOR_SIZE");
    // An unset, non-numeric, zero or negative size gives 24: "abc" parses as 0 and becomes 24,
    // while "48" stays 48.
    const int size = sizeText != nullptr && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : 24;
    FTheme.Reset(wl_cursor_theme_load(theme, size, shm));
    FSurface.Reset(wl_compositor_create_surface(compositor));
}

wl_cursor* TWaylandCursors::Find(TCursor cursor) {
    if (!FTheme) return nullptr;
    if (const auto it = FFound.find(cursor); it != FFound.end()) return it->second;
    wl_cursor* found = nullptr;
    for (const char* name : NamesOf(cursor).Names) {
        found = wl_cursor_theme_get_cursor(FTheme.Get(), name);
        if (found != nullptr) break;
    }
    // A miss is stored as null too, so a loaded theme is searched once per cursor.
    FFound.emplace(cursor, found);
    return found;
}

// The text belongs to the theme and must not be used after the theme is destroyed.
const char* TWaylandCursors::ShapeName(TCursor cursor) {
    wl_cursor* found = Find(cursor);
    return found != nullptr ? found->name : "";
}

void TWaylandCursors::Apply(wl_pointer* pointer, std::uint32_t serial, TCursor cursor) {
    wl_cursor* shape = Find(cursor);
    if (shape == nullptr || shape->image_count == 0) {
        // A null surface hides the pointer image.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    // An animated cursor stays on its first frame.
    wl_cursor_image* image = shape->images[0];
    wl_surface_attach(FSurface.Get(), wl_cursor_image_get_buffer(image), 0, 0);
    // The surface is reused for every shape, so the whole new image is marked as changed; attach
    // and damage take effect together at the commit.
    wl_surface_damage_buffer(FSurface.Get(), 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    wl_surface_commit(FSurface.Get());
    // The hotspot is the image pixel placed at the pointer's position, such as the tip of an
    // arrow.
    wl_pointer_set_cursor(pointer, serial, FSurface.Get(), static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
}

}  // namespace Kestrova::Platform
