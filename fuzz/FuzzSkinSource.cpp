// SPDX-License-Identifier: MIT
// Fuzzes the skin.txt parser: any text either parses or raises ESkinSourceError with a short
// message; every entry it gives is written back as a line that parses to the same entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <kestrova/storage/SkinSource.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Kestrova::TSourceEntry> entries;
    try {
        entries = Kestrova::ParseSkinSource(text, "skin.txt");
    } catch (const Kestrova::ESkinSourceError& e) {
        // A message quotes a short piece of the file, never all of it.
        if (std::string(e.what()).size() > 1024) std::abort();
        return 0;
    }
    for (const Kestrova::TSourceEntry& entry : entries) {
        std::string line;
        try {
            line = Kestrova::FormatSourceEntry(entry);
        } catch (const Kestrova::ESkinSourceError&) {
            continue;  // an entry a line cannot hold is refused by unpack, with a message
        }
        const std::vector<Kestrova::TSourceEntry> again = Kestrova::ParseSkinSource(line + "\n", "again.txt");
        if (again.size() != 1) std::abort();
        const Kestrova::TSourceEntry& back = again[0];
        if (back.Name != entry.Name || back.Kind != entry.Kind || back.File != entry.File || back.Value != entry.Value ||
            back.Text != entry.Text || back.Size != entry.Size || back.Style != entry.Style)
            std::abort();
    }
    return 0;
}
