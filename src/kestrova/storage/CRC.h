// SPDX-License-Identifier: MIT
// The checksum of skin containers: the reflected CRC-32 polynomial with a register that starts at 0
// and no final exclusive-or, so it differs from the common CRC-32 in its start and end steps.
#pragma once

#include <kestrova/core/Config.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kestrova {

// The table of the reflected polynomial 0xEDB88320, one entry per byte value.
extern KESTROVA_API const std::array<std::uint32_t, 256> CrcTable;

// Feeds one byte into the register and returns the new register.
inline std::uint32_t CrcUpdateByte(std::uint8_t b, std::uint32_t r) {
    return CrcTable[(r ^ b) & 0xFFu] ^ (r >> 8);
}

// Feeds length bytes of buffer, in order, into the register. Whole files pass through here, so it
// runs on zlib's tuned routine, which computes the same register sequence.
KESTROVA_API void CrcUpdate(std::uint32_t& r, const void* buffer, std::size_t length);

// Feeds count zero bytes into the register in time logarithmic in count, for the holes of sparse
// files, which then need not be read.
KESTROVA_API void CrcUpdateZeros(std::uint32_t& r, std::uint64_t count);

}  // namespace Kestrova
