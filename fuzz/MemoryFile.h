// SPDX-License-Identifier: MIT
// Fuzzing helpers: an input as a file without touching the disk, and a checksum made to match so
// that mutations past the header reach the directory reader.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/storage/CRC.h>

namespace Kestrova::Fuzz {

// A memory file reached through /proc.
class TMemoryFile {
public:
    TMemoryFile(const std::uint8_t* data, std::size_t size) : FFd(::memfd_create("skin", MFD_CLOEXEC)) {
        std::size_t done = 0;
        while (FFd >= 0 && done < size) {
            const ssize_t n = ::write(FFd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~TMemoryFile() {
        if (FFd >= 0) ::close(FFd);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(FFd); }

private:
    int FFd;
};

// The input, with its checksum made to match when its last byte is odd (mutations past the header
// almost always break the checksum, which would keep the directory reader out of reach).
inline std::vector<std::uint8_t> WithChecksum(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size >= 34 && (data[size - 1] & 1) != 0) {
        const std::uint32_t directory = static_cast<std::uint32_t>(bytes[18]) | (static_cast<std::uint32_t>(bytes[19]) << 8) |
                                        (static_cast<std::uint32_t>(bytes[20]) << 16) |
                                        (static_cast<std::uint32_t>(bytes[21]) << 24);
        std::uint32_t r = 0;
        if (directory < size) CrcUpdate(r, bytes.data() + directory, size - directory);
        for (int i = 0; i < 4; ++i) bytes[30 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
    }
    return bytes;
}

}  // namespace Kestrova::Fuzz
