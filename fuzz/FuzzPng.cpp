// SPDX-License-Identifier: MIT
// Fuzzes the PNG decoder: any bytes either decode within the pixel budget or are refused with
// EPNGError; a decoded picture, once modified, encodes and decodes back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include <kestrova/gfx/PNGObject.h>

using Kestrova::Platform::EPNGError;
using Kestrova::Platform::TPNGObject;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPNGObject::TPixelBudget budget{std::int64_t{1} << 22};
    TPNGObject png;
    try {
        png.LoadFromStream(std::span<const std::uint8_t>(data, size), &budget);
    } catch (const EPNGError&) {
        if (budget.Left != std::int64_t{1} << 22) std::abort();  // a refused stream keeps no budget
        return 0;
    }
    if (png.Empty() || budget.Left != (std::int64_t{1} << 22) - std::int64_t{png.Width()} * png.Height()) std::abort();
    TPNGObject copy;
    copy.Assign(png);
    copy.ScanLineForWrite(0);  // differs from the stream now: encoded anew
    std::vector<std::uint8_t> stream;
    copy.SaveToStream(stream);
    TPNGObject back;
    back.LoadFromStream(stream);
    if (back.Width() != png.Width() || back.Height() != png.Height()) std::abort();
    for (std::int32_t y = 0; y < png.Height(); ++y) {
        if (std::memcmp(back.ScanLine(y), png.ScanLine(y), static_cast<std::size_t>(png.Width()) * 4) != 0) std::abort();
    }
    return 0;
}
