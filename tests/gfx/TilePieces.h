// SPDX-License-Identifier: MIT
// A test oracle for tiled drawing: the pieces a tiled draw of a source rectangle into a destination
// rectangle is made of, each an unscaled copy, visited in drawing order. Tests compare TileDrawPNG
// with the StretchDrawPNG of every piece.
#pragma once

#include <algorithm>
#include <cstdint>

#include <kestrova/core/Types.h>

namespace Kestrova::Testing {

// One piece of a tiled draw: where it goes and which part of the tile it shows, same size.
struct TTilePiece {
    Platform::TRect Dest;
    Platform::TRect Source;
};

// Visits the pieces of a tiled draw of sourceRect into destRect in drawing order (rows from the
// top, left to right), leaving out pieces that do not meet clip. A tile of width or height 0 or
// less has no pieces.
template <class Visit>
void ForEachTilePiece(const Platform::TRect& destRect, const Platform::TRect& sourceRect,
                      const Platform::TRect& clip, Visit&& visit) {
    const std::int64_t tw = std::int64_t{sourceRect.Right} - sourceRect.Left;
    const std::int64_t th = std::int64_t{sourceRect.Bottom} - sourceRect.Top;
    if (tw <= 0 || th <= 0) return;
    const std::int64_t dl = destRect.Left, dt = destRect.Top, dr = destRect.Right, db = destRect.Bottom;
    // Whole tile columns and rows left of and above the clip draw nothing, so the walk starts at
    // the first one that can meet it; the pieces it visits are those of the full walk.
    const auto skip = [](std::int64_t start, std::int64_t end, std::int64_t size, std::int64_t clipStart) {
        const std::int64_t fullBefore = std::min((clipStart - start) / size, (end - start - 1) / size);
        return fullBefore > 0 ? start + fullBefore * size : start;
    };
    const auto piece = [&](std::int64_t x, std::int64_t y, std::int64_t right, std::int64_t bottom) {
        const Platform::TRect dest{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                   static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
        if (x >= clip.Right || y >= clip.Bottom || right <= clip.Left || bottom <= clip.Top || right <= x ||
            bottom <= y)
            return;
        const Platform::TRect source{sourceRect.Left, sourceRect.Top,
                                     static_cast<std::int32_t>(sourceRect.Left + (right - x)),
                                     static_cast<std::int32_t>(sourceRect.Top + (bottom - y))};
        visit(TTilePiece{dest, source});
    };
    const std::int64_t x0 = skip(dl, dr, tw, clip.Left);
    std::int64_t y = skip(dt, db, th, clip.Top);
    for (; y + th < db && y < clip.Bottom; y += th) {
        std::int64_t x = x0;
        for (; x + tw < dr && x < clip.Right; x += tw) piece(x, y, x + tw, y + th);
        piece(x, y, dr, y + th);
    }
    if (y >= clip.Bottom) return;
    std::int64_t x = x0;
    for (; x + tw < dr && x < clip.Right; x += tw) piece(x, y, x + tw, db);
    piece(x, y, dr, db);
}

}  // namespace Kestrova::Testing
