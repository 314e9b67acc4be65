// SPDX-License-Identifier: MIT
// Rectangle operations and the nine-slice layout: the geometry every draw of a skin piece is
// placed by, checked on its own, extreme values included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <kestrova/core/Types.h>
#include <kestrova/gfx/NineSlice.h>
#include <kestrova/gfx/PixelGrid.h>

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

namespace {

using Kestrova::Platform::TPixelGrid;

TEST(Geometry, PixelGridConvertsEdgesAndFindsTheLogicalPixelOfADeviceOne) {
    struct TCase {
        double Scale;
        TPoint Origin;
        std::vector<std::int32_t> Edges;  // X(0), X(1), ...
    };
    const TCase cases[] = {
        {1.0, TPoint{7, 0}, {0, 1, 2, 3, 4}},
        {2.0, TPoint{0, 0}, {0, 2, 4, 6, 8}},
        // Halves round up: 1.5 -> 2, 4.5 -> 5.
        {1.5, TPoint{0, 0}, {0, 2, 3, 5, 6}},
        // Edges are taken on the window's grid and measured from the origin's device pixel.
        {1.5, TPoint{1, 0}, {0, 1, 3, 4, 6}},
        {1.25, TPoint{0, 0}, {0, 1, 3, 4, 5, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scale);
        const TPixelGrid grid(c.Scale, c.Origin);
        for (std::size_t i = 0; i < c.Edges.size(); ++i) EXPECT_EQ(grid.X(std::int64_t(i)), c.Edges[i]) << i;
        // Every device pixel belongs to exactly one logical pixel: the one whose edges hold it.
        for (std::int64_t d = -20; d < 40; ++d) {
            const std::int64_t x = grid.FloorX(d);
            EXPECT_LE(grid.X(x), d);
            EXPECT_GT(grid.X(x + 1), d);
        }
    }
    // Scales outside what a grid takes are brought into range; one that is not a number reads as 1.
    EXPECT_EQ(TPixelGrid::Sanitize(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(TPixelGrid::Sanitize(100.0), TPixelGrid::MaxScale);
    EXPECT_EQ(TPixelGrid::Sanitize(0.0), TPixelGrid::MinScale);
    EXPECT_EQ(TPixelGrid(3.0).X(Highest), Highest);
    EXPECT_EQ(TPixelGrid::DeviceSize(TSize{301, 201}, 1.25), (TSize{376, 251}));
    // A device rectangle covers every logical pixel any of its pixels lies in (at 1.5 the logical
    // pixels start at device 0, 2, 3, 5, 6...); an empty one covers none.
    EXPECT_EQ(TPixelGrid(1.5).LogicalCover(TRect{2, 3, 5, 6}), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(TPixelGrid(1.5).LogicalCover(TRect{1, 0, 2, 1}), (TRect{0, 0, 1, 1}));
    EXPECT_EQ(TPixelGrid(2.0).LogicalCover(TRect{3, 0, 5, 4}), (TRect{1, 0, 3, 2}));
    EXPECT_EQ(TPixelGrid(1.0).LogicalCover(TRect{4, 5, 9, 7}), (TRect{4, 5, 9, 7}));
    EXPECT_TRUE(TPixelGrid(1.5).LogicalCover(TRect{5, 5, 5, 9}).IsEmpty());
    EXPECT_EQ(TPixelGrid(1.5).LogicalCover(TSize{6, 5}), (TRect{0, 0, 4, 3}));
}

// At every scale the nine pieces tile the device target: each device pixel lies in exactly one
// piece, and the corners are round(size x scale) whatever the target's size.
TEST(Geometry, NineSliceLayoutAtTilesTheDeviceTargetAtEveryScale) {
    // A frame whose columns (9 and 3 wide) and rows (11 and 13 high) differ, as a skin's do.
    TNineSlice::TSizes mixed;
    const std::int32_t widths[3] = {9, 4, 3};
    const std::int32_t heights[3] = {11, 6, 13};
    const TNinePiece grid[3][3] = {{npLeftTop, npTop, npRightTop}, {npLeft, npMiddle, npRight},
                                   {npLeftBottom, npBottom, npRightBottom}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) mixed[grid[row][col]] = TSize{widths[col], heights[row]};
    for (const TSize logical : {TSize{200, 100}, TSize{37, 29}, TSize{61, 43}}) {
        for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << logical.cx << "x" << logical.cy << " at " << scale);
            const TSize device = TPixelGrid::DeviceSize(logical, scale);
            const TNineSlice::TRects r = TNineSlice::LayoutAt(mixed, scale, device);
            if (scale == 1.0) {
                const TNineSlice::TRects plain = TNineSlice::Layout(mixed, logical);
                for (int k = 0; k < 9; ++k) EXPECT_EQ(r[k], plain[k]);
            }
            std::vector<int> count(static_cast<std::size_t>(device.cx) * static_cast<std::size_t>(device.cy), 0);
            for (const TRect& piece : r) {
                for (std::int32_t y = std::max(piece.Top, 0); y < std::min(piece.Bottom, device.cy); ++y)
                    for (std::int32_t x = std::max(piece.Left, 0); x < std::min(piece.Right, device.cx); ++x)
                        ++count[static_cast<std::size_t>(y) * static_cast<std::size_t>(device.cx) + static_cast<std::size_t>(x)];
            }
            EXPECT_EQ(std::count(count.begin(), count.end(), 1), std::ptrdiff_t(count.size())) << "a gap or an overlap";
            for (const TNinePiece corner : {npLeftTop, npRightTop, npLeftBottom, npRightBottom}) {
                EXPECT_EQ(r[corner].Width(), TPixelGrid::Scaled(mixed[corner].cx, scale)) << corner;
                EXPECT_EQ(r[corner].Height(), TPixelGrid::Scaled(mixed[corner].cy, scale)) << corner;
            }
            EXPECT_EQ(r[npRightBottom].Right, device.cx);
            EXPECT_EQ(r[npRightBottom].Bottom, device.cy);
        }
    }
}

}  // namespace
