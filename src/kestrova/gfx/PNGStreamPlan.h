// SPDX-License-Identifier: MIT
// The chunk plan both PNG codecs decode from: which byte ranges of a stream are handed to the
// decoder (header, palette, transparency, image data, end; colour-space, text and other ancillary
// chunks are read past unparsed, since the pictures are defined on the stored values), how much
// image data there is, and the size checks that refuse a hostile header before any row exists.
#pragma once

#include <kestrova/core/Config.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <kestrova/gfx/PNGObject.h>

namespace Kestrova::Platform {

// Deflate turns one byte into at most 1032 bytes: a stream too short to hold the rows its header
// declares is refused before any row is allocated.
inline constexpr std::uint64_t PNGMaxInflateRatio = 1032;
// Compressed data far beyond what the rows can need is refused rather than inflated.
inline constexpr std::uint64_t PNGCompressedSlack = 64 * 1024;

struct TPNGStreamPlan {
    std::vector<std::pair<std::size_t, std::size_t>> Ranges;
    std::uint64_t ImageDataBytes = 0;
};

EPNGError PNGDecodeError(const std::string& defect);

// The ranges to decode; refuses a stream without the signature, with an unknown critical chunk or
// with an oversized small chunk.
TPNGStreamPlan PlanPNGStream(std::span<const std::uint8_t> stream);

std::uint32_t PNGBe32(const std::uint8_t* p);

}  // namespace Kestrova::Platform
