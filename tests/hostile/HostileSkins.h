// SPDX-License-Identifier: MIT
// Crafted hostile skins: each a small container (made here, never committed) that once cost a
// crash, unbounded memory or time, or a failure reported as success. Tests load them; the
// hostile-cases tool writes them to a folder for the timing script and as fuzzing seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/storage/CRC.h>
#include "tests/PngChunks.h"

namespace Kestrova::Testing {

// A container laid out as the writer does, except that entries may share one payload (or one name)
// and any kind code may be used.
class TSkinFile {
public:
    int Add(std::uint8_t kind, const std::string& name, std::vector<std::uint8_t> payload) {
        FEntries.push_back({kind, name, std::move(payload), -1, -1});
        return static_cast<int>(FEntries.size()) - 1;
    }
    // An entry whose payload is that of entry source.
    int AddSharing(std::uint8_t kind, const std::string& name, int source) {
        FEntries.push_back({kind, name, {}, source, -1});
        return static_cast<int>(FEntries.size()) - 1;
    }
    // An entry whose name and payload are those of entry source.
    int AddSameName(std::uint8_t kind, int source) {
        FEntries.push_back({kind, FEntries[static_cast<std::size_t>(source)].Name, {}, source, source});
        return static_cast<int>(FEntries.size()) - 1;
    }
    static std::vector<std::uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

    std::vector<std::uint8_t> Bytes() const {
        const std::size_t n = FEntries.size();
        std::uint64_t names = 34 + 16 * n;
        std::vector<std::uint64_t> nameAt(n), payloadAt(n), payloadSize(n);
        std::vector<std::uint8_t> nameBytes, payloadBytes;
        for (std::size_t i = 0; i < n; ++i) {
            const TEntry& e = FEntries[i];
            if (e.NameOf >= 0) {
                nameAt[i] = nameAt[static_cast<std::size_t>(e.NameOf)];
                continue;
            }
            nameAt[i] = names + nameBytes.size();
            for (char c : e.Name) {
                nameBytes.push_back(static_cast<std::uint8_t>(c));
                nameBytes.push_back(0);
            }
        }
        const std::uint64_t payloads = names + nameBytes.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TEntry& e = FEntries[i];
            if (e.PayloadOf >= 0) {
                payloadAt[i] = payloadAt[static_cast<std::size_t>(e.PayloadOf)];
                payloadSize[i] = payloadSize[static_cast<std::size_t>(e.PayloadOf)];
                continue;
            }
            payloadAt[i] = payloads + payloadBytes.size();
            payloadSize[i] = e.Payload.size();
            payloadBytes.insert(payloadBytes.end(), e.Payload.begin(), e.Payload.end());
        }
        std::vector<std::uint8_t> out = {'K', 'e', 's', 't', 'r', 'o', 'v', 'a', ' ', 'S', 'K', 'I', 'N', 0};
        Put32(out, static_cast<std::uint32_t>(payloads + payloadBytes.size()));
        Put32(out, 34);
        Put32(out, static_cast<std::uint32_t>(names));
        Put32(out, static_cast<std::uint32_t>(payloads));
        Put32(out, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const TEntry& e = FEntries[i];
            out.push_back(0xFF);
            out.push_back(e.Kind);
            out.push_back(static_cast<std::uint8_t>(e.Name.size()));
            out.push_back(static_cast<std::uint8_t>(e.Name.size() >> 8));
            Put32(out, static_cast<std::uint32_t>(nameAt[i]));
            Put32(out, static_cast<std::uint32_t>(payloadSize[i]));
            Put32(out, static_cast<std::uint32_t>(payloadAt[i]));
        }
        out.insert(out.end(), nameBytes.begin(), nameBytes.end());
        out.insert(out.end(), payloadBytes.begin(), payloadBytes.end());
        std::uint32_t r = 0;
        CrcUpdate(r, out.data() + 34, out.size() - 34);
        for (int i = 0; i < 4; ++i) out[30 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
        return out;
    }

private:
    struct TEntry {
        std::uint8_t Kind;
        std::string Name;
        std::vector<std::uint8_t> Payload;
        int PayloadOf;
        int NameOf;
    };
    static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    std::vector<TEntry> FEntries;
};

// A 1-bit grey PNG of the given size whose rows are all zero: tiny, yet it declares width x height.
// Without rows its image data holds one row only.
inline std::vector<std::uint8_t> BlankPng(std::uint32_t width, std::uint32_t height, bool withRows = true) {
    TPngChunks png;
    png.Ihdr(width, height, 1, 0);
    const std::size_t row = (width + 7) / 8 + 1;
    png.Idat(std::vector<std::uint8_t>(row * (withRows ? height : 1), 0));
    return png.Iend().Bytes();
}

// A small opaque RGBA picture, enough for a frame to be drawn from.
inline std::vector<std::uint8_t> SmallPicture() {
    TSampleImage image{48, 48, 8, 4, {}};
    for (std::uint32_t i = 0; i < 48 * 48; ++i) image.Samples.insert(image.Samples.end(), {i % 256, 90, 160, 255});
    return TPngChunks().Ihdr(48, 48, 8, 6).Idat(image.Filtered(false)).Iend().Bytes();
}

// A skin with a picture and frame metrics, one of which is given.
inline std::vector<std::uint8_t> SkinWithMetric(const std::string& name, const std::string& metric) {
    TSkinFile skin;
    skin.Add(1, "src_image", SmallPicture());
    skin.Add(3, "window_src_wnd_active_lefttop", TSkinFile::Text("0,0,8,8"));
    skin.Add(3, "window_src_wnd_active_top", TSkinFile::Text("8,0,8,8"));
    skin.Add(3, "window_src_wnd_active_bckg", TSkinFile::Text("8,8,8,8"));
    skin.Add(3, "window_src_button_close_normal", TSkinFile::Text("16,16,8,8"));
    skin.Add(3, name, TSkinFile::Text(metric));
    return skin.Bytes();
}

struct THostileCase {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
    std::uint64_t SparseSize = 0;  // when set, the file is extended to this size with zeros
};

// Files a reader once took for skins, or read in part without a word: each must be refused with a
// message naming the defect.
inline std::vector<THostileCase> MisreadContainers() {
    std::vector<THostileCase> cases;
    auto checksum = [](std::vector<std::uint8_t>& bytes) {
        std::uint32_t r = 0;
        CrcUpdate(r, bytes.data() + 34, bytes.size() - 34);
        for (int k = 0; k < 4; ++k) bytes[30 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(r >> (8 * k));
    };
    {
        // A GIF header over an otherwise valid container.
        TSkinFile skin;
        skin.Add(3, "a", TSkinFile::Text("1"));
        std::vector<std::uint8_t> bytes = skin.Bytes();
        const char gif[] = "GIF89a";
        std::copy(gif, gif + 6, bytes.begin());
        cases.push_back({"gif-magic", bytes});
    }
    {
        // The directory ends halfway through its second record: the names start 8 bytes into it.
        TSkinFile skin;
        skin.Add(3, "a", TSkinFile::Text("1"));
        skin.Add(3, "b", TSkinFile::Text("2"));
        std::vector<std::uint8_t> bytes = skin.Bytes();
        const std::uint32_t names = 34 + 16 + 8;
        for (int k = 0; k < 4; ++k) bytes[22 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(names >> (8 * k));
        checksum(bytes);
        cases.push_back({"half-directory-record", bytes});
    }
    {
        // The directory starts past its own end (after the names).
        TSkinFile skin;
        skin.Add(3, "a", TSkinFile::Text("1"));
        std::vector<std::uint8_t> bytes = skin.Bytes();
        const std::uint32_t directory = 34 + 16 + 2 + 1;
        for (int k = 0; k < 4; ++k) bytes[18 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(directory >> (8 * k));
        checksum(bytes);
        cases.push_back({"directory-past-its-end", bytes});
    }
    return cases;
}

// Containers of a few hundred KB declaring far more pixels than they hold, which a listing once
// decoded one after another.
inline std::vector<THostileCase> ListingBombs() {
    std::vector<THostileCase> cases;
    {
        TSkinFile skin;  // forty distinct 8192 x 8192 pictures in a few hundred KB
        const std::vector<std::uint8_t> blank = BlankPng(8192, 8192);
        for (int i = 0; i < 40; ++i) {
            std::vector<std::uint8_t> png = blank;
            png.push_back(static_cast<std::uint8_t>(i));  // distinct bytes, so no two share a payload
            skin.Add(1, "picture" + std::to_string(i), png);
        }
        cases.push_back({"forty-8192-pictures", skin.Bytes()});
    }
    {
        // Sixty-four entries over one 8 KB stream, each declaring a different size of it, so that no
        // two are the same payload to a reader that tells payloads by offset and size.
        TSkinFile skin;
        std::vector<std::uint8_t> png = BlankPng(4096, 4096);
        png.resize(png.size() + 64, 0);
        const int first = skin.Add(1, "p0", png);
        for (int i = 1; i < 64; ++i) skin.AddSharing(1, "p" + std::to_string(i), first);
        std::vector<std::uint8_t> bytes = skin.Bytes();
        // Entry i's size field (at 34 + 16 i + 8) is shortened by i bytes: the trailing zeros go.
        for (std::size_t i = 1; i < 64; ++i) {
            const std::size_t at = 34 + 16 * i + 8;
            const std::uint32_t size = static_cast<std::uint32_t>(png.size() - i);
            for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(size >> (8 * k));
        }
        std::uint32_t r = 0;
        CrcUpdate(r, bytes.data() + 34, bytes.size() - 34);
        for (int k = 0; k < 4; ++k) bytes[30 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(r >> (8 * k));
        cases.push_back({"sixty-four-sizes-of-one-stream", bytes});
    }
    return cases;
}

// Every crafted case, small enough to build in a test.
inline std::vector<THostileCase> HostileCases() {
    std::vector<THostileCase> cases;
    {
        TSkinFile skin;  // sixteen entries share one 8192 x 8192 picture
        const int first = skin.Add(1, "src_image", BlankPng(8192, 8192));
        for (int i = 1; i < 16; ++i) skin.AddSharing(1, "copy" + std::to_string(i), first);
        cases.push_back({"shared-8192-picture", skin.Bytes()});
    }
    {
        TSkinFile skin;  // two distinct pictures that together exceed the pixel budget
        skin.Add(1, "src_image", BlankPng(8192, 8192));
        skin.Add(1, "second", BlankPng(8192, 4096));
        cases.push_back({"two-pictures-over-budget", skin.Bytes()});
    }
    {
        TSkinFile skin;  // a header declaring 8192 x 8192 with no rows behind it
        skin.Add(1, "src_image", BlankPng(8192, 8192, false));
        cases.push_back({"declared-8192-no-rows", skin.Bytes()});
    }
    {
        TSkinFile skin;  // ten 1 x 1 pictures whose compressed data inflates far beyond their row
        std::vector<std::uint8_t> rows(std::size_t{32} << 20, 0);
        rows[1] = 7;
        const auto png = TPngChunks().Ihdr(1, 1, 8, 0).Idat(rows).Iend().Bytes();
        for (int i = 0; i < 10; ++i) skin.Add(1, "picture" + std::to_string(i), png);
        cases.push_back({"inflation-tail", skin.Bytes()});
    }
    {
        std::string metric;
        for (int i = 0; i < 400000; ++i) metric += "$form.width+";
        cases.push_back({"long-metric", SkinWithMetric("window_pos_button_close", metric)});
    }
    cases.push_back({"zero-divide-metric", SkinWithMetric("window_pos_button_close", "1/0,6")});
    {
        TSkinFile skin;  // thousands of entries sharing one 64K-unit name and one 500 KB text
        const int name = skin.Add(3, std::string(65535, 'n'), TSkinFile::Text("1"));
        for (int i = 0; i < 4000; ++i) skin.AddSameName(3, name);
        const int text = skin.Add(3, "t", std::vector<std::uint8_t>(500000, '7'));
        for (int i = 0; i < 4000; ++i) skin.AddSharing(3, "t" + std::to_string(i), text);
        cases.push_back({"shared-names-and-texts", skin.Bytes()});
    }
    {
        TSkinFile skin;  // a damaged picture and an entry of an unknown kind
        skin.Add(3, "before", TSkinFile::Text("1,2,3,4"));
        skin.Add(1, "src_image", TSkinFile::Text("not a PNG"));
        skin.Add(9, "unknown", TSkinFile::Text("x"));
        cases.push_back({"damaged-entries", skin.Bytes()});
    }
    {
        // A directory reaching 1 GiB into a sparse file: all of it zeros, whose checksum is 0.
        std::vector<std::uint8_t> header = {'K', 'e', 's', 't', 'r', 'o', 'v', 'a', ' ', 'S', 'K', 'I', 'N', 0};
        const std::uint32_t fields[5] = {0, 34, 0x40000000u, 0x40000000u, 0};
        for (std::uint32_t v : fields) {
            for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        cases.push_back({"sparse-1gib-directory", header, std::uint64_t{1} << 30});
    }
    for (const THostileCase& c : ListingBombs()) cases.push_back(c);
    for (const THostileCase& c : MisreadContainers()) cases.push_back(c);
    return cases;
}

// Crafted PNG streams, seeds for the PNG fuzz target: odd-but-readable and hostile ones.
inline std::vector<THostileCase> HostilePngs() {
    std::vector<THostileCase> pngs;
    pngs.push_back({"declared-8192-no-rows", BlankPng(8192, 8192, false)});
    pngs.push_back({"small-rgba", SmallPicture()});
    TSampleImage indices{4, 3, 2, 1, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3}};
    pngs.push_back({"palette-index-beyond", TPngChunks()
                                                 .Ihdr(4, 3, 2, 3, true)
                                                 .Chunk("PLTE", {10, 20, 30, 40, 50, 60})
                                                 .Chunk("tRNS", {7})
                                                 .Idat(indices.Filtered(true))
                                                 .Iend()
                                                 .Bytes()});
    TSampleImage deep{3, 2, 16, 3, {32768, 65535, 0, 1000, 2000, 3000, 1, 2, 3, 65534, 65533, 65532, 0, 0, 0, 9, 9, 9}};
    pngs.push_back({"sixteen-bit-gamma", TPngChunks()
                                              .Ihdr(3, 2, 16, 2, true)
                                              .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
                                              .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
                                              .Idat(deep.Filtered(true))
                                              .Iend()
                                              .Bytes()});
    TSampleImage grey{5, 5, 1, 1, std::vector<std::uint32_t>(25, 1)};
    pngs.push_back({"one-bit-grey-key", TPngChunks().Ihdr(5, 5, 1, 0).Chunk("tRNS", {0, 1}).Idat(grey.Filtered(false), 7).Iend().Bytes()});
    return pngs;
}

}  // namespace Kestrova::Testing
