// Rectangle operations and the nine-slice layout: the geometry every draw of a skin piece is
// placed by, checked on its own, extreme values included.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <kestrova/core/Types.h>
#include <kestrova/gfx/NineSlice.h>

using namespace Kestrova;
using Kestrova::Platform::Rect;
using Kestrova::Platform::TPoint;
using Kestrova::Platform::TRect;
using Kestrova::Platform::TSize;

namespace {

constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();

TEST(Geometry, RectangleOperationsNeverWrap) {
    // Width and height exact in 64 bits, saturated in 32.
    const TRect whole{Lowest, Lowest, Highest, Highest};
    EXPECT_EQ(whole.Width64(), std::int64_t{Highest} - Lowest);
    EXPECT_EQ(whole.Width(), Highest);
    EXPECT_EQ((TRect{Highest, 0, Lowest, 1}).Width(), Lowest);
    EXPECT_TRUE((TRect{Highest, 0, Lowest, 1}).IsEmpty());

    struct TCase {
        TRect A, B, Intersection;
    };
    const TCase cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 20, 20), Rect(5, 5, 10, 10)},
        {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), TRect{}},  // touching edges share no pixel
        {Rect(0, 0, 10, 10), Rect(3, 3, 3, 8), TRect{}},     // an empty one meets nothing
        {whole, Rect(-5, -5, 5, 5), Rect(-5, -5, 5, 5)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.A.Intersect(c.B), c.Intersection);
        EXPECT_EQ(c.B.Intersect(c.A), c.Intersection);
    }

    // Contains: left and top inside, right and bottom outside.
    const TRect r = Rect(2, 3, 5, 7);
    EXPECT_TRUE(r.Contains(TPoint{2, 3}));
    EXPECT_TRUE(r.Contains(TPoint{4, 6}));
    EXPECT_FALSE(r.Contains(TPoint{5, 6}));
    EXPECT_FALSE(r.Contains(TPoint{4, 7}));
    EXPECT_FALSE(Rect(0, 0, 0, 5).Contains(TPoint{0, 0}));

    // Offsets stop at the end of the range instead of wrapping to the other side.
    EXPECT_EQ(r.Offset(10, -3), Rect(12, 0, 15, 4));
    EXPECT_EQ(Rect(Highest - 1, 0, Highest, 1).Offset(10, 0), Rect(Highest, 0, Highest, 1));
    EXPECT_EQ(Rect(Lowest, 0, Lowest + 5, 1).Offset(Lowest, 0), Rect(Lowest, 0, Lowest, 1));
    EXPECT_EQ(Platform::Bounds(Highest, 0, Highest, 1), Rect(Highest, 0, Highest, 1));
}

// Every piece the same size s: the expected layout written out.
TNineSlice::TSizes Uniform(std::int32_t w, std::int32_t h) {
    TNineSlice::TSizes sizes;
    sizes.fill(TSize{w, h});
    return sizes;
}

TEST(Geometry, NineSliceLayout) {
    struct TCase {
        const char* Name;
        TNineSlice::TSizes Pieces;
        TSize Target;
        TNineSlice::TRects Expected;  // in TNinePiece order
    };
    TNineSlice::TSizes mixed = Uniform(4, 3);
    mixed[npLeftTop] = TSize{6, 5};
    mixed[npRight] = TSize{2, 9};
    mixed[npBottom] = TSize{7, 1};
    const TCase cases[] = {
        {"pieces of one size",
         Uniform(10, 10),
         TSize{100, 50},
         {Rect(0, 0, 10, 10), Rect(10, 0, 90, 10), Rect(90, 0, 100, 10), Rect(0, 10, 10, 40), Rect(10, 10, 90, 40),
          Rect(90, 10, 100, 40), Rect(0, 40, 10, 50), Rect(10, 40, 90, 50), Rect(90, 40, 100, 50)}},
        // Each edge is placed by its own neighbours' sizes; the middle by the four edges.
        {"pieces of different sizes",
         mixed,
         TSize{40, 30},
         {Rect(0, 0, 6, 5), Rect(6, 0, 36, 3), Rect(36, 0, 40, 3), Rect(0, 5, 4, 27), Rect(4, 3, 38, 29),
          Rect(38, 3, 40, 27), Rect(0, 27, 4, 30), Rect(4, 29, 36, 30), Rect(36, 27, 40, 30)}},
        // Corners wider than the target overlap and the edges between them turn empty.
        {"pieces wider than the target",
         Uniform(30, 30),
         TSize{40, 20},
         {Rect(0, 0, 30, 30), Rect(30, 0, 10, 30), Rect(10, 0, 40, 30), Rect(0, 30, 30, -10), Rect(30, 30, 10, -10),
          Rect(10, 30, 40, -10), Rect(0, -10, 30, 20), Rect(30, -10, 10, 20), Rect(10, -10, 40, 20)}},
        // Pieces of no size: only the middle covers the target.
        {"zero sizes",
         Uniform(0, 0),
         TSize{8, 6},
         {Rect(0, 0, 0, 0), Rect(0, 0, 8, 0), Rect(8, 0, 8, 0), Rect(0, 0, 0, 6), Rect(0, 0, 8, 6), Rect(8, 0, 8, 6),
          Rect(0, 6, 0, 6), Rect(0, 6, 8, 6), Rect(8, 6, 8, 6)}},
        {"a target of no size",
         Uniform(5, 5),
         TSize{0, 0},
         {Rect(0, 0, 5, 5), Rect(5, 0, -5, 5), Rect(-5, 0, 0, 5), Rect(0, 5, 5, -5), Rect(5, 5, -5, -5),
          Rect(-5, 5, 0, -5), Rect(0, -5, 5, 0), Rect(5, -5, -5, 0), Rect(-5, -5, 0, 0)}},
        // Sizes at the ends of the 32-bit range: edges saturate, nothing wraps into view.
        {"lowest sizes",
         Uniform(Lowest, Lowest),
         TSize{300, 200},
         {Rect(0, 0, Lowest, Lowest), Rect(Lowest, 0, Highest, Lowest), Rect(Highest, 0, 300, Lowest),
          Rect(0, Lowest, Lowest, Highest), Rect(Lowest, Lowest, Highest, Highest), Rect(Highest, Lowest, 300, Highest),
          Rect(0, Highest, Lowest, 200), Rect(Lowest, Highest, Highest, 200), Rect(Highest, Highest, 300, 200)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TNineSlice::TRects got = TNineSlice::Layout(c.Pieces, c.Target);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], c.Expected[k]) << "piece " << k;
    }
}

}  // namespace
