// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kestrova/platform/OpaqueBands.h>

using namespace Kestrova::Platform;

namespace {

// Builds a picture from rows of '#' (alpha 255), '+' (alpha 1) and '.' (alpha 0).
struct TMask {
    std::vector<std::uint8_t> Pixels;
    // Points into Pixels, so it is good only while this mask lives, and a copied mask's View would
    // still refer to the source's buffer.
    TPixelView View;
    // Width comes from the first row, so no row may be shorter; an empty list gives a 0 x 0
    // picture.
    explicit TMask(const std::vector<std::string>& rows) {
        const auto w = static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size());
        const auto h = static_cast<std::int32_t>(rows.size());
        // Colour bytes keep 0x7F even where alpha becomes 0, so a clear pixel can be told only by
        // its alpha.
        Pixels.assign(static_cast<std::size_t>(w * h * 4), 0x7F);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                Pixels[static_cast<std::size_t>((y * w + x) * 4 + 3)] =
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#'   ? 255
                    : rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '+' ? 1
                                                                                            : 0;
        View = TPixelView{Pixels.data(), w, h, w * 4};
    }
};

}  // namespace

// Vector equality also fixes the order, top to bottom and then left to right. Right and bottom
// edges are exclusive: in the rounded corners, the equal rows 1 and 2 merge into Rect(0, 1, 4, 3).
TEST(OpaqueBands, CoverExactlyTheVisiblePixelsInBands) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Rows;
        std::vector<TRect> Bands;
    };
    const TCase cases[] = {
        {"all clear", {"...", "..."}, {}},
        {"all opaque merges into one band", {"###", "###", "###"}, {Rect(0, 0, 3, 3)}},
        {"rounded corners",
         {".##.", "####", "####", ".##."},
         {Rect(1, 0, 3, 1), Rect(0, 1, 4, 3), Rect(1, 3, 3, 4)}},
        {"two runs per row, alpha 1 counts", {"#.+", "#.+"}, {Rect(0, 0, 1, 2), Rect(2, 0, 3, 2)}},
        {"a clear row splits bands", {"##", "..", "##"}, {Rect(0, 0, 2, 1), Rect(0, 2, 2, 3)}},
    };
    for (const TCase& c : cases) {
        TMask mask(c.Rows);
        EXPECT_EQ(OpaqueBands(mask.View), c.Bands) << c.Name;
    }
}

TEST(OpaqueBands, FollowsTheViewsStride) {
    // A bottom-up block: row 0 is the last row in memory.
    TMask mask({"..", "##"});
    // Starts 8 bytes in, at "##", and steps back to ".."; in memory order the band would be
    // Rect(0, 1, 2, 2).
    TPixelView flipped{mask.Pixels.data() + 8, 2, 2, -8};
    EXPECT_EQ(OpaqueBands(flipped), (std::vector<TRect>{Rect(0, 0, 2, 1)}));
}
