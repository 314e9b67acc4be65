// SPDX-License-Identifier: MIT
#include <kestrova/controls/FocusCue.h>

#include <algorithm>

#include <kestrova/gfx/DIBSection.h>

namespace Kestrova {

using namespace Platform;

void DrawFocusCue(TDIBSection& surface, const TRect& rect, TColor color) {
    const TPixelView view = surface.View();
    if (view.Empty()) return;
    const TPixelGrid& grid = surface.Grid();
    const TRect device{0, 0, view.Width, view.Height};
    const TRect r = IntersectRect(rect, grid.LogicalCover(TSize{view.Width, view.Height}));
    if (r.Width() < 2 || r.Height() < 2) return;
    const std::uint32_t rgb = ColorToRGB(color);
    const std::uint8_t px[4] = {ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb), 255};
    // Dots sit where x + y is even, so that the corners of the frame line up with both its edges.
    // They are logical pixels: each covers its device pixels.
    const auto plot = [&view, &px, &grid, &device](std::int32_t x, std::int32_t y) {
        if (((x + y) & 1) != 0) return;
        const TRect dot = IntersectRect(grid.Rect(TRect{x, y, x + 1, y + 1}), device);
        for (std::int32_t row = dot.Top; row < dot.Bottom; ++row) {
            std::uint8_t* p = view.Row(row) + static_cast<std::ptrdiff_t>(dot.Left) * 4;
            for (std::int32_t col = dot.Left; col < dot.Right; ++col, p += 4) std::copy(px, px + 4, p);
        }
    };
    for (std::int32_t x = r.Left; x < r.Right; ++x) {
        plot(x, r.Top);
        plot(x, r.Bottom - 1);
    }
    for (std::int32_t y = r.Top + 1; y < r.Bottom - 1; ++y) {
        plot(r.Left, y);
        plot(r.Right - 1, y);
    }
}

}  // namespace Kestrova
