// SPDX-License-Identifier: MIT
#include <kestrova/gfx/TextPixels.h>

#include <algorithm>
#include <cstddef>

namespace Kestrova::Platform {

// Paints coverage masks and solid bars into rows of four-byte pixels, stored blue, green, red,
// alpha. BlendTextCoverage and FillTextBar both cut their area down with ClipEdges first, so the
// pixel loops need no bounds test of their own. An area outside the clip comes back as an empty
// rectangle, on which both draw nothing.
TRect ClipEdges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, const TRect& clip) {
    TRect r{static_cast<std::int32_t>(std::max<std::int64_t>(left, clip.Left)),
            static_cast<std::int32_t>(std::max<std::int64_t>(top, clip.Top)),
            static_cast<std::int32_t>(std::min<std::int64_t>(right, clip.Right)),
            static_cast<std::int32_t>(std::min<std::int64_t>(bottom, clip.Bottom))};
    return r.IsEmpty() ? TRect{} : r;
}

TColorBytes ColorBytesOf(TColor color, const TSystemColors& colors) {
    const std::uint32_t rgb = colors.ToRGB(color);
    return TColorBytes{ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb)};
}

void BlendTextCoverage(const TPixelView& view, const TRect& clip, const std::uint8_t* coverage, std::int32_t stride,
                       std::int32_t width, std::int32_t height, std::int64_t x0, std::int64_t y0, TColorBytes c) {
    const TRect r = ClipEdges(x0, y0, x0 + width, y0 + height, clip);
    if (r.IsEmpty()) return;
    const std::ptrdiff_t columns = r.Right - r.Left;
    // Skips the mask columns cut off on the left: with x0 at -3 and the clipped area starting at
    // 0, reading begins at column 3.
    const std::uint8_t* first = coverage + (r.Left - x0);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        // y0 is 64-bit, so the row offset is multiplied out in 64 bits too.
        const std::uint8_t* a = first + (y - y0) * stride;
        std::uint8_t* p = view.Row(y) + static_cast<std::ptrdiff_t>(r.Left) * 4;
        for (std::ptrdiff_t i = 0; i < columns; ++i, p += 4) {
            const unsigned k = a[i];
            // Uncovered pixels keep all four bytes, alpha included.
            if (k == 0) continue;
            const unsigned rest = 255 - k;
            // A weighted mean, where adding 127 rounds to nearest: 100 under colour 200 at
            // coverage 128 is (12700 + 25600 + 127) / 255 = 150. Full coverage gives exactly the
            // colour.
            p[0] = static_cast<std::uint8_t>((p[0] * rest + c.B * k + 127) / 255);
            p[1] = static_cast<std::uint8_t>((p[1] * rest + c.G * k + 127) / 255);
            p[2] = static_cast<std::uint8_t>((p[2] * rest + c.R * k + 127) / 255);
            p[3] = 0;
        }
    }
}

void FillColor(const TPixelView& view, const TRect& r, TColorBytes c) {
    if (r.IsEmpty()) return;
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* p = view.Row(y) + static_cast<std::ptrdiff_t>(r.Left) * 4;
        for (std::int32_t x = r.Left; x < r.Right; ++x, p += 4) {
            p[0] = c.B;
            p[1] = c.G;
            p[2] = c.R;
            p[3] = 0;
        }
    }
}

void FillTextBar(const TPixelView& view, const TRect& clip, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, TColorBytes c) {
    FillColor(view, ClipEdges(left, top, right, bottom, clip), c);
}

}  // namespace Kestrova::Platform
