// SPDX-License-Identifier: MIT
#include <kestrova/gfx/PNGStreamPlan.h>

#include <algorithm>
#include <cstring>

namespace Kestrova::Platform {

namespace {

// PLTE holds at most 768 bytes and tRNS 256; IHDR and IEND are fixed.
constexpr std::uint32_t MaxSmallChunk = 4096;

const std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

std::uint32_t PNGBe32(const std::uint8_t* p) {
    // Each byte is widened to 32 bits before the shift; promoted to a signed int instead, a first
    // byte of 0x80 or more would be shifted into the sign bit.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

EPNGError PNGDecodeError(const std::string& defect) { return EPNGError("PNG stream does not decode: " + defect); }

// Walks the chunks by their declared lengths. Ranges holds half-open [begin, end) offsets in
// stream order, with the signature first.
TPNGStreamPlan PlanPNGStream(std::span<const std::uint8_t> stream) {
    if (stream.size() < sizeof Signature || std::memcmp(stream.data(), Signature, sizeof Signature) != 0) {
        throw PNGDecodeError("not a PNG stream (the signature is missing)");
    }
    TPNGStreamPlan plan;
    plan.Ranges.emplace_back(0, sizeof Signature);
    std::size_t at = sizeof Signature;
    while (at < stream.size()) {
        const std::size_t left = stream.size() - at;
        // A tail too short for a length and a type is still planned as it stands, not refused
        // here.
        if (left < 8) {
            plan.Ranges.emplace_back(at, stream.size());
            break;
        }
        const std::uint8_t* head = stream.data() + at;
        const std::uint32_t length = PNGBe32(head);
        const std::uint8_t* type = head + 4;
        if (length > 0x7FFFFFFFu) throw PNGDecodeError("a chunk declares an invalid length");
        // The 12 bytes are length, type and CRC, 4 each. The sum is 64-bit so it cannot wrap, and
        // it is capped at what is left: with 50 bytes left at offset 33, a chunk of length 100
        // ends at 83, not 145.
        const std::size_t end = at + std::min<std::uint64_t>(std::uint64_t{length} + 12, left);
        // Bit 5 of the first type letter is its lower-case bit: clear in 'I' (0x49), so critical;
        // set in 't' (0x74), so ancillary.
        const bool critical = (type[0] & 0x20) == 0;
        if (IsType(type, "IDAT")) {
            plan.ImageDataBytes += length;
            plan.Ranges.emplace_back(at, end);
        } else if (critical || IsType(type, "tRNS")) {
            if (!IsType(type, "IHDR") && !IsType(type, "PLTE") && !IsType(type, "IEND") && !IsType(type, "tRNS")) {
                std::string name(reinterpret_cast<const char*>(type), 4);
                // The type bytes come from the stream, so unprintable ones are masked to keep the
                // message readable.
                for (char& c : name) c = (c >= 32 && c < 127) ? c : '?';
                throw PNGDecodeError("unknown critical chunk '" + name + "'");
            }
            if (length > MaxSmallChunk) throw PNGDecodeError("chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' is too long");
            plan.Ranges.emplace_back(at, end);
            // Bytes after the end chunk get no range.
            if (IsType(type, "IEND")) break;
        }
        at = end;
    }
    return plan;
}


}  // namespace Kestrova::Platform
