// SPDX-License-Identifier: MIT
#include <kestrova/platform/OpaqueBands.h>

#include <algorithm>
#include <cstddef>

namespace Kestrova::Platform {

// Each row is scanned into runs, which are compared with those the previous row left at bandStart.
// Opaque columns 2 to 4 in rows 0 and 1 first give {2, 0, 5, 1}, whose Bottom then grows to 2.
// Right and Bottom are exclusive.
std::vector<TRect> OpaqueBands(const TPixelView& picture) {
    std::vector<TRect> bands;
    if (picture.Empty()) return bands;
    std::vector<TRect> runs;      // the current row's runs
    std::size_t bandStart = 0;     // index in bands of the previous row's first run
    std::size_t bandCount = 0;     // how many runs the previous row had
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* alpha = picture.Row(y) + 3;
        runs.clear();
        std::int32_t x = 0;
        while (x < picture.Width) {
            while (x < picture.Width && alpha[4 * x] == 0) ++x;
            if (x == picture.Width) break;
            const std::int32_t start = x;
            while (x < picture.Width && alpha[4 * x] != 0) ++x;
            runs.push_back(TRect{start, y, x, y + 1});
        }
        // The bandCount test must come before bands[bandStart] is read: after a fully transparent
        // row, bandStart equals bands.size() and there is no such element.
        const bool sameAsAbove =
            bandCount == runs.size() && bandCount > 0 && bands[bandStart].Bottom == y &&
            std::equal(runs.begin(), runs.end(), bands.begin() + static_cast<std::ptrdiff_t>(bandStart),
                       [](const TRect& a, const TRect& b) { return a.Left == b.Left && a.Right == b.Right; });
        if (sameAsAbove) {
            for (std::size_t i = 0; i < bandCount; ++i) bands[bandStart + i].Bottom = y + 1;
        } else {
            // An empty row also comes here and sets bandCount to 0, so equal runs above and below
            // a gap stay separate bands.
            bandStart = bands.size();
            bandCount = runs.size();
            bands.insert(bands.end(), runs.begin(), runs.end());
        }
    }
    return bands;
}

}  // namespace Kestrova::Platform
