// SPDX-License-Identifier: MIT
// Test helper: writes PNG streams chunk by chunk, so tests can state any colour type, bit depth,
// interlacing and ancillary chunk, and make damaged or hostile streams no encoder would produce.
// Samples are given unfiltered; every row is written with filter type 0.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrova::Testing {

class TPngChunks {
public:
    TPngChunks() { FBytes = {137, 80, 78, 71, 13, 10, 26, 10}; }

    // Appends a chunk with its length and CRC; a wrong CRC when told so.
    TPngChunks& Chunk(const std::string& type, const std::vector<std::uint8_t>& data, bool badCrc = false) {
        Put32(static_cast<std::uint32_t>(data.size()));
        const std::size_t start = FBytes.size();
        FBytes.insert(FBytes.end(), type.begin(), type.end());
        FBytes.insert(FBytes.end(), data.begin(), data.end());
        const uLong crc = crc32(0, FBytes.data() + start, static_cast<uInt>(FBytes.size() - start));
        Put32(static_cast<std::uint32_t>(crc) ^ (badCrc ? 1u : 0u));
        return *this;
    }
    TPngChunks& Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced = false) {
        std::vector<std::uint8_t> d;
        Be32(d, width);
        Be32(d, height);
        d.push_back(static_cast<std::uint8_t>(depth));
        d.push_back(static_cast<std::uint8_t>(colourType));
        d.push_back(0);
        d.push_back(0);
        d.push_back(interlaced ? 1 : 0);
        return Chunk("IHDR", d);
    }
    // The zlib stream of the given filtered bytes, split into IDAT chunks of at most split bytes.
    TPngChunks& Idat(const std::vector<std::uint8_t>& filtered, std::size_t split = 1 << 20) {
        return IdatRaw(Deflate(filtered), split);
    }
    TPngChunks& IdatRaw(const std::vector<std::uint8_t>& compressed, std::size_t split = 1 << 20) {
        for (std::size_t at = 0; at < compressed.size() || at == 0; at += split) {
            const std::size_t end = std::min(compressed.size(), at + split);
            Chunk("IDAT", std::vector<std::uint8_t>(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                                                    compressed.begin() + static_cast<std::ptrdiff_t>(end)));
            if (end == compressed.size()) break;
        }
        return *this;
    }
    TPngChunks& Iend() { return Chunk("IEND", {}); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

    static std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data, int level = 9) {
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::vector<std::uint8_t> out(size);
        compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
        out.resize(size);
        return out;
    }

    static void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    }

private:
    void Put32(std::uint32_t v) { Be32(FBytes, v); }
    std::vector<std::uint8_t> FBytes;
};

// An image as one sample list per pixel (channels values each, at most depth bits, 16-bit values
// for depth 16), turned into filtered scanlines, progressive or Adam7.
struct TSampleImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int Depth = 8;
    int Channels = 1;
    std::vector<std::uint32_t> Samples;  // Width * Height * Channels, row by row

    std::uint32_t At(std::uint32_t x, std::uint32_t y, int c) const {
        return Samples[(std::size_t{y} * Width + x) * static_cast<std::size_t>(Channels) + static_cast<std::size_t>(c)];
    }

    std::vector<std::uint8_t> Filtered(bool interlaced) const {
        std::vector<std::uint8_t> out;
        if (!interlaced) {
            AppendPass(out, 0, 0, 1, 1);
            return out;
        }
        const int xs[7] = {0, 4, 0, 2, 0, 1, 0}, ys[7] = {0, 0, 4, 0, 2, 0, 1};
        const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) AppendPass(out, xs[p], ys[p], dx[p], dy[p]);
        return out;
    }

private:
    void AppendPass(std::vector<std::uint8_t>& out, int x0, int y0, int dx, int dy) const {
        if (static_cast<std::uint32_t>(x0) >= Width || static_cast<std::uint32_t>(y0) >= Height) return;
        for (std::uint32_t y = static_cast<std::uint32_t>(y0); y < Height; y += static_cast<std::uint32_t>(dy)) {
            out.push_back(0);
            std::uint32_t acc = 0;
            int bits = 0;
            for (std::uint32_t x = static_cast<std::uint32_t>(x0); x < Width; x += static_cast<std::uint32_t>(dx)) {
                for (int c = 0; c < Channels; ++c) {
                    const std::uint32_t v = At(x, y, c);
                    if (Depth == 16) {
                        out.push_back(static_cast<std::uint8_t>(v >> 8));
                        out.push_back(static_cast<std::uint8_t>(v));
                    } else if (Depth == 8) {
                        out.push_back(static_cast<std::uint8_t>(v));
                    } else {
                        acc = (acc << Depth) | v;
                        bits += Depth;
                        if (bits == 8) {
                            out.push_back(static_cast<std::uint8_t>(acc));
                            acc = 0;
                            bits = 0;
                        }
                    }
                }
            }
            if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
        }
    }
};

}  // namespace Kestrova::Testing
