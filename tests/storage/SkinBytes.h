// SPDX-License-Identifier: MIT
// Builds container files byte by byte, so that tests can state exact layouts and make damaged or
// hostile files that the writer would never produce. The checksum is filled in unless told not to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/storage/CRC.h>

namespace Kestrova::Testing {

class TSkinBytes {
public:
    // A header with the given offsets; the body follows at offset 34.
    TSkinBytes(std::uint32_t namesOffset, std::uint32_t directoryOffset = 34) {
        FBytes = {'K', 'e', 's', 't', 'r', 'o', 'v', 'a', ' ', 'S', 'K', 'I', 'N', 0};
        Put32(0);
        Put32(directoryOffset);
        Put32(namesOffset);
        Put32(0);
        Put32(0);
    }

    TSkinBytes& Put8(std::uint8_t v) { FBytes.push_back(v); return *this; }
    TSkinBytes& Put16(std::uint16_t v) { Put8(static_cast<std::uint8_t>(v)); return Put8(static_cast<std::uint8_t>(v >> 8)); }
    TSkinBytes& Put32(std::uint32_t v) { Put16(static_cast<std::uint16_t>(v)); return Put16(static_cast<std::uint16_t>(v >> 16)); }
    TSkinBytes& Entry(std::uint8_t kind, std::uint16_t nameLength, std::uint32_t nameOffset, std::uint32_t size,
                      std::uint32_t payloadOffset) {
        Put8(0xFF).Put8(kind).Put16(nameLength).Put32(nameOffset).Put32(size);
        return Put32(payloadOffset);
    }
    TSkinBytes& Ascii16(const std::string& s) {
        for (char c : s) Put16(static_cast<std::uint8_t>(c));
        return *this;
    }
    std::uint32_t Position() const { return static_cast<std::uint32_t>(FBytes.size()); }

    std::vector<std::uint8_t> Bytes(bool withChecksum = true) const {
        std::vector<std::uint8_t> out = FBytes;
        if (withChecksum && out.size() >= 34) {
            std::uint32_t r = 0;
            CrcUpdate(r, out.data() + 34, out.size() - 34);
            for (int i = 0; i < 4; ++i) out[30 + i] = static_cast<std::uint8_t>(r >> (8 * i));
        }
        return out;
    }

private:
    std::vector<std::uint8_t> FBytes;
};

}  // namespace Kestrova::Testing
