// SPDX-License-Identifier: MIT
// Fuzzes the skin container reader and the skin library: any bytes loaded as a skin must neither
// crash nor read outside the file; decoding errors and metric errors are the only exceptions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/CRC.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/MetricExpression.h>
#include "fuzz/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes = Kestrova::Fuzz::WithChecksum(data, size);
    Kestrova::Fuzz::TMemoryFile file(bytes.data(), bytes.size());
    Kestrova::TKestrovaLib lib(nullptr);
    try {
        lib.LoadFromFile(file.Path());
    } catch (const Kestrova::Platform::EPNGError&) {
        // An image that does not decode is reported to the caller; the items before it remain.
    }
    Kestrova::TKestrovaLibItems& items = *lib.Items();
    for (int i = 0; i < items.Count(); ++i) {
        Kestrova::TKestrovaLibItem* item = items.GetItem(i);
        try {
            (void)item->GetRect();
        } catch (const Kestrova::EMetricError&) {
        }
        (void)items.Find(item->Name());
    }
    return 0;
}
