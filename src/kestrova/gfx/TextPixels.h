// SPDX-License-Identifier: MIT
// The pixel work shared by the canvas and the text faces: clipping 64-bit edges, filling with a
// colour, blending an 8-bit coverage mask in a colour and filling underline and strike-out bars,
// clipped once and run over row pointers. All leave alpha 0 on every pixel they touch, as drawing
// does on the host.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/SystemColors.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

// A colour as the bytes of a BGRA pixel.
struct TColorBytes {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
};

// color as pixel bytes, system colours standing for what colors gives them (the light theme when
// none is given).
TColorBytes ColorBytesOf(TColor color, const TSystemColors& colors = TSystemColors());

// The part of [left, right) x [top, bottom), given in 64-bit edges, that lies inside clip (empty
// when none does).
TRect ClipEdges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, const TRect& clip);

// Paints every pixel of r, which lies inside the view, with color and alpha 0.
void FillColor(const TPixelView& view, const TRect& r, TColorBytes color);

// Blends color into the pixels under a width x height mask (rows stride bytes apart) placed with its
// top-left at (x0, y0), within clip (which lies inside view).
void BlendTextCoverage(const TPixelView& view, const TRect& clip, const std::uint8_t* coverage, std::int32_t stride,
                       std::int32_t width, std::int32_t height, std::int64_t x0, std::int64_t y0, TColorBytes color);

// Paints the part of [left, right) x [top, bottom) inside clip with color and alpha 0.
void FillTextBar(const TPixelView& view, const TRect& clip, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, TColorBytes color);

}  // namespace Kestrova::Platform
