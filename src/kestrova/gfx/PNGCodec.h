// SPDX-License-Identifier: MIT
// The PNG codec under TPNGObject: decodes a stream into 8-bit BGRA rows of its stored sample values
// and encodes such rows as a stream. libpng does the work on Linux, the Windows Imaging Component on
// Windows; both follow the same rules (see PNGObject.h) and the same guards against hostile streams.
#pragma once

#include <kestrova/core/Config.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <kestrova/gfx/PNGObject.h>

namespace Kestrova::Platform {

// Where the decoded rows go: Allocate(Target, bytes) gives bytes of zero-filled storage, or nullptr
// when there is no memory for them. It is called once, after the picture's size has passed the
// limits and been taken from the budget.
struct TPNGRowsTarget {
    void* Target = nullptr;
    std::uint8_t* (*Allocate)(void* target, std::size_t bytes) = nullptr;
};

struct TPNGDecoded {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool HasAlpha = false;
};

// Decodes a complete stream into rows, top row first, Width * 4 bytes each. Raises EPNGError naming
// the defect; on failure whatever was taken from budget is returned to it.
TPNGDecoded DecodePNGStream(std::span<const std::uint8_t> stream, TPNGObject::TPixelBudget* budget,
                            const TPNGRowsTarget& rows);

// Appends a complete 8-bit RGBA stream of width x height BGRA pixels, top row first.
void EncodePNGStream(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                     std::vector<std::uint8_t>& stream);

}  // namespace Kestrova::Platform
