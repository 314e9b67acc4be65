// SPDX-License-Identifier: MIT
// TNineSlice: where the nine pieces of a picture cut into a three-by-three grid go when it is
// stretched over a target. Corners keep their size, the edges span the room between their two
// corners, and the middle spans the room between the four edges. Geometry only: no pixels are
// touched, so the frame, the button and the progress bar share one tested layout.
#pragma once

#include <kestrova/core/Config.h>

#include <array>
#include <cstdint>

#include <kestrova/core/Types.h>

namespace Kestrova {

// Pieces in reading order.
enum TNinePiece : std::uint8_t {
    npLeftTop,
    npTop,
    npRightTop,
    npLeft,
    npMiddle,
    npRight,
    npLeftBottom,
    npBottom,
    npRightBottom
};

class KESTROVA_API TNineSlice {
public:
    using TSizes = std::array<Platform::TSize, 9>;
    using TRects = std::array<Platform::TRect, 9>;

    // The destination rectangle of every piece, indexed by TNinePiece, for pieces of the given
    // sizes over a target of the given size with its top left corner at (0, 0). Each edge is
    // computed in 64 bits and saturated to 32: sizes beyond the target, negative or zero sizes give
    // rectangles that overlap, reach outside or are empty, exactly as the formulas say, and never
    // wrap around.
    static TRects Layout(const TSizes& pieces, Platform::TSize target);
    // The same layout on a device grid at a scale, over a target of device pixels (its device size,
    // which callers take from the window's grid). Every edge is
    // converted, never a size: an edge the layout measures from the left or top (a corner's width)
    // becomes round(c x scale), one it measures from the right or bottom (W - c) becomes
    // device - round(c x scale). Pieces that share an edge still share it, and every corner is
    // round(size x scale) device pixels wherever the target's edges fall. At scale 1 this is Layout.
    static TRects LayoutAt(const TSizes& pieces, double scale, Platform::TSize device);
};

}  // namespace Kestrova
