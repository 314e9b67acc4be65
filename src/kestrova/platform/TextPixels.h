// The pixel work shared by the text faces: blending an 8-bit coverage mask in a colour and filling
// underline and strike-out bars, clipped once and run over row pointers. Both leave alpha 0 on every
// pixel they touch, as text drawing does on the host.
#pragma once

#include <kestrova/platform/Config.h>

#include <cstdint>

#include <kestrova/platform/PixelView.h>
#include <kestrova/platform/Types.h>

namespace Kestrova::Platform {

struct TTextColor {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
};

TTextColor TextColorOf(TColor color);

// Blends color into the pixels under a width x height mask (rows stride bytes apart) placed with its
// top-left at (x0, y0), within clip (which lies inside view).
void BlendTextCoverage(const TPixelView& view, const TRect& clip, const std::uint8_t* coverage, std::int32_t stride,
                       std::int32_t width, std::int32_t height, std::int64_t x0, std::int64_t y0, TTextColor color);

// Paints the part of [left, right) x [top, bottom) inside clip with color and alpha 0.
void FillTextBar(const TPixelView& view, const TRect& clip, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, TTextColor color);

}  // namespace Kestrova::Platform
