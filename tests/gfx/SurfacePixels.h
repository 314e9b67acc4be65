// SPDX-License-Identifier: MIT
// A surface's pixels as the values tests compare with what a window system shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <kestrova/gfx/DIBSection.h>

namespace KestrovaTest {

// The surface as 0xAARRGGBB values, row-major.
inline std::vector<std::uint32_t> SurfacePixels(const Kestrova::TDIBSection& s) {
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(s.Width()) * static_cast<std::size_t>(s.Height()));
    for (int y = 0; y < s.Height(); ++y) {
        const std::uint8_t* row = s.ScanLine(y);
        for (int x = 0; x < s.Width(); ++x, row += 4)
            result.push_back(std::uint32_t{row[0]} | std::uint32_t{row[1]} << 8 | std::uint32_t{row[2]} << 16 |
                             std::uint32_t{row[3]} << 24);
    }
    return result;
}

}  // namespace KestrovaTest
