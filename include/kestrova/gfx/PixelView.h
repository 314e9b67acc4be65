// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TPixelView
/// A non-owning view of a 32-bit BGRA pixel block, addressed by row pointers.
/// Surfaces own their memory; the canvas, the window system and the snapshot code only see views.
#pragma once

#include <kestrova/core/Config.h>

#include <cstddef>
#include <cstdint>

namespace Kestrova::Platform {

struct KESTROVA_API TPixelView {
    std::uint8_t* Top = nullptr;  ///< first byte of row 0, the top row of the picture
    /// Pixels per row.
    std::int32_t Width = 0;
    /// Number of rows.
    std::int32_t Height = 0;
    std::ptrdiff_t Stride = 0;    ///< bytes from one row to the next one down; negative for bottom-up blocks

    /// True when the view has no pixel to address.
    bool Empty() const { return Top == nullptr || Width <= 0 || Height <= 0; }
    /// The first byte of row y (0 = top). No range check: callers keep 0 <= y < Height.
    std::uint8_t* Row(std::int32_t y) const { return Top + Stride * y; }
};

}  // namespace Kestrova::Platform
