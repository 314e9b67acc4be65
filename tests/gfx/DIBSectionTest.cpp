// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
// libpng encodes the pictures of a few tests; a build without it (Windows) leaves them out.
#if __has_include(<png.h>)
#include <png.h>
// The macro gets a value in both branches, so the checks further down must use #if on that value;
// an #ifdef would hold in either build.
#define KESTROVA_TEST_HAS_LIBPNG 1
#else
#define KESTROVA_TEST_HAS_LIBPNG 0
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <kestrova/gfx/BlendKernels.h>
#include <kestrova/gfx/DIBSection.h>
#if KESTROVA_TEST_HAS_LIBPNG
#include "tests/PngStream.h"
#endif
#include "tests/gfx/TilePieces.h"

using namespace Kestrova;
using Kestrova::Platform::TPNGObject;
using Kestrova::Platform::TRect;

namespace {

// Pixels are written as 0xAARRGGBB values, which is the BGRA byte order read as a little-endian word.
std::uint32_t Get(const TDIBSection& s, int x, int y) {
    // Goes through memcpy because a row is a plain byte pointer; reading it through a cast word
    // pointer would break the aliasing rules. There is no bounds check, so x and y must lie inside
    // the surface.
    std::uint32_t v;
    std::memcpy(&v, s.ScanLine(y) + 4 * x, 4);
    return v;
}

// Needs a surface that already has pixels: before a successful SetSize, ScanLine gives null and
// the copy would write through it.
void Set(TDIBSection& s, int x, int y, std::uint32_t v) { std::memcpy(s.ScanLine(y) + 4 * x, &v, 4); }

// Calls f once per pixel, left to right and from the top row down. Callers that pass a random
// generator rely on this fixed order for the same picture on every run.
void Fill(TDIBSection& s, const std::function<std::uint32_t(int, int)>& f) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) Set(s, x, y, f(x, y));
}

// Lists the pixels top row first, whatever order the rows have in memory. The list does not carry
// the width, so a 2x3 and a 3x2 surface of zeros compare equal; tests that care about the shape
// compare GetBounds as well.
std::vector<std::uint32_t> Pixels(const TDIBSection& s) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(Get(s, x, y));
    return out;
}

// Writes through ScanLineForWrite, which also makes the image forget that it is opaque. Pictures
// built here are therefore drawn by the blend even when all their alphas are 255; the opaque path
// needs a decoded picture.
void MakeImage(TPNGObject& image, int w, int h, const std::function<std::uint32_t(int, int)>& f) {
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = f(x, y);
            std::memcpy(image.ScanLineForWrite(y) + 4 * x, &v, 4);
        }
}

std::uint32_t ImagePixel(const TPNGObject& image, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, image.ScanLine(y) + 4 * x, 4);
    return v;
}

// A distinct opaque colour for every position, so that a pixel tells where it came from.
std::uint32_t Tag(int x, int y) { return 0xFF000000u | std::uint32_t(y) << 12 | std::uint32_t(x); }

// The selection written out directly from its definition, one pixel at a time with every test
// spelled out, as the oracle for the surface's clipped, table-driven loops.
long long Select(long long i, long long destSize, long long sourceSize) {
    // A zero size on either side gives the ratio 1, so the index is passed through unscaled and
    // nothing is divided by zero. A negative source size gives a negative ratio, and the selection
    // then walks backwards from the start edge.
    const double f = destSize == 0 || sourceSize == 0 ? 1.0 : double(destSize) / double(sourceSize);
    // The ratio is rounded to double but the division is done in long double and truncated, and
    // both steps matter. For 20 from 6 the ratio is stored slightly above 10/3, so index 10 gives
    // a little less than 3 and truncates to 2; a division in double would round to 3.
    return static_cast<long long>(static_cast<long double>(i) / static_cast<long double>(f));
}

// Models the copy without blending. Rows are walked over the full destination height, so callers
// must keep the height small; the width may be huge because the columns come from the surface.
void ModelStretchCopy(TDIBSection& d, TRect dr, const TDIBSection& s, TRect sr) {
    // Widened before subtracting, since the width of a rectangle such as -2147483647 to 2147483647
    // does not fit in 32 bits.
    const long long dw = (long long)dr.Right - dr.Left, dh = (long long)dr.Bottom - dr.Top;
    // Destination columns are visited through the surface's own columns, so that huge rectangles
    // stay cheap to model.
    for (long long i = 0; i < dh; ++i)
        for (long long x = 0; x < d.Width(); ++x) {
            const long long j = x - dr.Left, y = dr.Top + i;
            if (j < 0 || j >= dw) continue;
            const long long sx = sr.Left + Select(j, dw, (long long)sr.Right - sr.Left);
            const long long sy = sr.Top + Select(i, dh, (long long)sr.Bottom - sr.Top);
            if (x < 0 || y < 0 || x >= d.Width() || y >= d.Height()) continue;
            // A source pixel outside the surface skips just this pixel, on all four sides. The
            // image draw below treats rows past the bottom differently.
            if (sx < 0 || sy < 0 || sx >= s.Width() || sy >= s.Height()) continue;
            Set(d, int(x), int(y), Get(s, int(sx), int(sy)));
        }
}

// Models the image draw, which selects like the copy but blends, and which ends at the first row
// past the image instead of skipping it.
void ModelStretchDraw(TDIBSection& d, TRect dr, const TPNGObject& img, TRect sr, bool writeAlpha) {
    const long long dw = (long long)dr.Right - dr.Left, dh = (long long)dr.Bottom - dr.Top;
    for (long long i = 0; i < dh; ++i) {
        const long long sy = sr.Top + Select(i, dh, (long long)sr.Bottom - sr.Top);
        // This test comes before the destination row is clipped, so a row above the surface can
        // end the draw too. With a negative source height later rows would select image rows
        // again, yet they are not reached.
        if (sy >= img.Height()) return;
        for (long long x = 0; x < d.Width(); ++x) {
            const long long j = x - dr.Left, y = dr.Top + i;
            if (j < 0 || j >= dw) continue;
            const long long sx = sr.Left + Select(j, dw, (long long)sr.Right - sr.Left);
            if (x < 0 || y < 0 || x >= d.Width() || y >= d.Height()) continue;
            if (sx < 0 || sy < 0 || sx >= img.Width()) continue;
            // Blends a single pixel with the scalar kernel, so the model checks clipping and
            // selection but takes the blend arithmetic as given. BlendExamplesAndWriteAlpha pins
            // that arithmetic with fixed numbers.
            ScalarRowKernels().BlendRow(d.ScanLine(int(y)) + 4 * x, img.ScanLine(int(sy)) + 4 * sx, 1, writeAlpha);
        }
    }
}

}  // namespace

// Each size is refused twice: on a fresh surface, which must stay without pixels and canvas, and
// on a 4x3 surface, which must keep its block, bounds and contents.
TEST(DIBSection, RefusedSetSizeKeepsSizeAndPixels) {
    struct Case {
        std::int32_t w, h, bits;
    };
    // Covers zero and negative sides, depths other than 32, one side just over the limit, and an
    // area of 20000 x 20000 pixels, which would take 1,600,000,000 bytes.
    const Case cases[] = {{0, 10, 32},  {10, 10, 24}, {-3, 4, 32}, {4, 0, 32}, {4, -1, 32},
                          {10, 10, 0}, {TDIBSection::MaxSide + 1, 1, 32}, {20000, 20000, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        TDIBSection s;
        EXPECT_FALSE(s.SetSize(c.w, c.h, c.bits));
        EXPECT_EQ(s.Bits(), nullptr);
        EXPECT_EQ(s.Canvas(), nullptr);
        ASSERT_TRUE(s.SetSize(4, 3, 32));
        Set(s, 1, 2, 0x12345678);
        // Comparing the address shows that a refused call did not even swap the block for an equal
        // one, so row pointers taken earlier remain usable.
        std::uint8_t* bits = s.Bits();
        EXPECT_FALSE(s.SetSize(c.w, c.h, c.bits));
        EXPECT_EQ(s.Bits(), bits);
        EXPECT_EQ(s.GetBounds(), (TRect{0, 0, 4, 3}));
        EXPECT_EQ(s.BitCount(), 32);
        EXPECT_EQ(Get(s, 1, 2), 0x12345678u);
    }
}

TEST(DIBSection, RowsAreAddressedBottomUpAndStartZeroed) {
    TDIBSection s;
    EXPECT_EQ(s.ScanLine(0), nullptr);
    EXPECT_TRUE(s.View().Empty());
    ASSERT_TRUE(s.SetSize(3, 2, 32));
    EXPECT_EQ(s.ImageSize(), 24);
    EXPECT_EQ(s.GetBounds(), (TRect{0, 0, 3, 2}));
    // A row is 3 * 4 = 12 bytes and the bottom row comes first in memory, so the top row starts at
    // byte 12 of 24 and row 1 at byte 0.
    EXPECT_EQ(s.ScanLine(0), s.Bits() + 12);
    EXPECT_EQ(s.ScanLine(1), s.Bits());
    // The block starts on a 64-byte boundary. The rows need not: here the top row lies 12 bytes
    // into it.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.Bits()) % 64, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(s.Bits(), s.Bits() + 24), std::vector<std::uint8_t>(24, 0));
    // The canvas draws into the same block, top row first.
    ASSERT_NE(s.Canvas(), nullptr);
    EXPECT_EQ(s.Canvas()->Handle().Top, s.ScanLine(0));
    EXPECT_EQ(s.Canvas()->Handle().Row(1), s.ScanLine(1));

    // Nothing of the old picture survives a new SetSize, even of the same size.
    Set(s, 2, 1, 0xFFFFFFFF);
    ASSERT_TRUE(s.SetSize(3, 2, 32));
    EXPECT_EQ(Pixels(s), std::vector<std::uint32_t>(6, 0));

    s.FreeSurface();
    EXPECT_EQ(s.Bits(), nullptr);
    EXPECT_EQ(s.Canvas(), nullptr);
    EXPECT_EQ(s.GetBounds(), TRect{});
}

TEST(DIBSection, ResizingAgainAndAgainClearsOrCopiesEveryByte) {
    // A surface keeps its block when the new size fits; whether it does or not, a SetSize leaves
    // every byte of the new size zero and a CopyFrom every byte equal to the source.
    std::mt19937 rng(5);
    // The order matters: the list mixes growing and shrinking, and changes that raise one side
    // while lowering the other, so that both kept and replaced blocks come up.
    const int sizes[][2] = {{40, 30}, {41, 30}, {40, 30}, {20, 30}, {39, 31}, {5, 5}, {60, 60}, {1, 1}, {59, 61}};
    TDIBSection s;
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        // Setting the lowest bit makes every old pixel non-zero, so any pixel SetSize fails to
        // clear shows up in the comparison with zeros.
        if (s.Bits()) Fill(s, [&](int, int) { return std::uint32_t(rng()) | 1u; });
        ASSERT_TRUE(s.SetSize(size[0], size[1], 32));
        EXPECT_EQ(s.GetBounds(), (TRect{0, 0, size[0], size[1]}));
        EXPECT_EQ(Pixels(s), std::vector<std::uint32_t>(std::size_t(size[0]) * size[1], 0));
        ASSERT_NE(s.Canvas(), nullptr);
        EXPECT_EQ(s.Canvas()->Handle().Top, s.ScanLine(0));
        EXPECT_EQ(s.Canvas()->Handle().Width, size[0]);

        TDIBSection source;
        // Width and height are swapped: a 40x30 surface receives a 30x40 source. The byte count
        // stays equal while the row length changes, which a copy that kept the old bounds would
        // get wrong.
        ASSERT_TRUE(source.SetSize(size[1], size[0], 32));
        Fill(source, [&](int, int) { return std::uint32_t(rng()); });
        s.CopyFrom(source);
        EXPECT_EQ(s.GetBounds(), source.GetBounds());
        EXPECT_EQ(Pixels(s), Pixels(source));
        // The canvas has to follow the surface to its new rows after CopyFrom as well; a stale
        // canvas would draw into the old layout or block.
        EXPECT_EQ(s.Canvas()->Handle().Top, s.ScanLine(0));
    }
}

TEST(DIBSection, CopyFromCopiesEveryByteAndIgnoresEmptySources) {
    TDIBSection source;
    ASSERT_TRUE(source.SetSize(5, 3, 32));
    // The factors change all four bytes from pixel to pixel, alpha included, so a copy that
    // dropped or forced the alpha would be noticed.
    Fill(source, [](int x, int y) { return std::uint32_t(std::uint32_t(x) * 0x01020304u + std::uint32_t(y) * 0x40000007u); });
    TDIBSection copy;
    ASSERT_TRUE(copy.SetSize(2, 2, 32));
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetBounds(), source.GetBounds());
    EXPECT_EQ(Pixels(copy), Pixels(source));

    // An empty source leaves the target as it was rather than emptying it, and copying a surface
    // onto itself must not clear the pixels before they are read.
    TDIBSection empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(Pixels(copy), Pixels(source));
    copy.CopyFrom(copy);
    EXPECT_EQ(Pixels(copy), Pixels(source));
}

TEST(DIBSection, TwentyColumnsFromSixSelectTheExtendedPrecisionOffsets) {
    // The runs have lengths 4, 3, 4, 3, 3, 3. Exact arithmetic would give 4, 3, 3, 4, 3, 3, so
    // index 10 is the one entry that tells the two apart.
    const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5};
    TDIBSection source, dest;
    ASSERT_TRUE(source.SetSize(8, 8, 32));
    // Column and row can be read back separately: the value modulo 16 is the column and the value
    // divided by 16 is the row.
    Fill(source, [](int x, int y) { return std::uint32_t(x + 16 * y); });
    // Horizontally from columns 1..6, and vertically from rows 2..7.
    ASSERT_TRUE(dest.SetSize(20, 20, 32));
    dest.StretchCopy(TRect{0, 0, 20, 1}, source, TRect{1, 0, 7, 1});
    // Starts at row 1 to keep clear of the horizontal result in row 0. Its twentieth row would be
    // row 20, outside the surface, so just the first 19 selections are visible.
    dest.StretchCopy(TRect{0, 1, 1, 21}, source, TRect{0, 2, 1, 8});
    for (int j = 0; j < 20; ++j) {
        // The added 1 is the left edge of the source rectangle. Below, the added 2 is its top
        // edge, and j - 1 accounts for the vertical strip starting at row 1.
        EXPECT_EQ(Get(dest, j, 0), expected[j] + 1) << j;
        if (j > 0) {
            EXPECT_EQ(Get(dest, 0, j) / 16, expected[j - 1] + 2) << j;
        }
    }
    // The image draw uses the same selection.
    TPNGObject image;
    MakeImage(image, 6, 1, [](int x, int) { return 0xFF000000u | std::uint32_t(x); });
    // Overwrites row 5, including a pixel of the vertical strip, so it has to come after the loop
    // that checks the strip.
    dest.StretchDrawPNG(TRect{0, 5, 20, 6}, &image, TRect{0, 0, 6, 1}, true);
    for (int j = 0; j < 20; ++j) EXPECT_EQ(Get(dest, j, 5), 0xFF000000u | expected[j]) << j;
}

TEST(DIBSection, ZeroSizedSourceDrawsUnscaled) {
    TPNGObject image;
    MakeImage(image, 10, 4, Tag);
    TDIBSection s;
    ASSERT_TRUE(s.SetSize(8, 4, 32));
    // The source has neither width nor height, so the ratio is 1 both ways. Surface pixel (1, 1)
    // takes image pixel (3, 1) and (5, 2) takes (7, 2), which is x + 2 in the same row.
    s.StretchDrawPNG(TRect{1, 1, 6, 3}, &image, TRect{3, 1, 3, 1}, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 3;
            EXPECT_EQ(Get(s, x, y), inside ? Tag(x + 2, y) : 0u) << x << "," << y;
        }
}

TEST(DIBSection, DrawStopsAtTheFirstRowPastTheImage) {
    TPNGObject image;
    MakeImage(image, 3, 4, Tag);
    TDIBSection s;
    ASSERT_TRUE(s.SetSize(3, 6, 32));
    // Rows 0 to 3 select image rows 2, 2, 3, 3; rows 4 and 5 select row 4, past the image.
    s.StretchDrawPNG(TRect{0, 0, 3, 6}, &image, TRect{0, 2, 3, 5}, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(s, x, y), y < 4 ? Tag(x, 2 + y / 2) : 0u) << x << "," << y;
    // A source of negative height selects upward from its top row, which here lies past the image.
    s.StretchDrawPNG(TRect{0, 0, 3, 2}, &image, TRect{0, 4, 3, 2}, true);
    // The first selected row is 4 in an image of 4 rows, so the draw ends at once and the pixel
    // still holds what the previous draw put there.
    EXPECT_EQ(Get(s, 0, 0), Tag(0, 2));
}

TEST(DIBSection, BlendExamplesAndWriteAlpha) {
    struct Case {
        std::uint8_t a, d, s, expected;
    };
    // With alpha 128, 200 over 100 gives 100 + 100 * 128 / 255, about 150.2, stored as 150. White
    // over white must stay 255 and black over black 0, which catches a blend that loses or gains a
    // step; alpha 0 keeps the surface and 255 replaces it.
    const Case cases[] = {{128, 100, 200, 150}, {1, 255, 255, 255}, {254, 0, 0, 0},
                          {128, 0, 255, 128},   {0, 90, 10, 90},    {255, 90, 10, 10}};
    for (bool writeAlpha : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "a=" << int(c.a) << " writeAlpha=" << writeAlpha);
            TPNGObject image;
            // Multiplying by 0x010101 repeats the value in all three colour bytes: 200 is 0xC8 and
            // becomes 0xC8C8C8.
            MakeImage(image, 1, 1, [&](int, int) { return std::uint32_t(c.a) << 24 | c.s * 0x010101u; });
            TDIBSection s;
            ASSERT_TRUE(s.SetSize(1, 1, 32));
            // The surface starts with alpha 0x4D, which none of the cases use, so the result shows
            // whether the alpha was kept or replaced.
            Set(s, 0, 0, 0x4D000000u | c.d * 0x010101u);
            s.StretchDrawPNG(TRect{0, 0, 1, 1}, &image, TRect{0, 0, 1, 1}, writeAlpha);
            // With writeAlpha the image's alpha is stored as it is, not blended. For alpha 0 the
            // colour stays 90 while the surface's alpha drops from 0x4D to 0.
            EXPECT_EQ(Get(s, 0, 0), (writeAlpha ? std::uint32_t(c.a) : 0x4Du) << 24 | c.expected * 0x010101u);
        }
}

TEST(DIBSection, TilePiecesFollowTheDrawingOrder) {
    using Pieces = std::vector<std::pair<TRect, TRect>>;
    struct Case {
        TRect dest;
        Pieces pieces;
    };
    const TRect tile{0, 0, 10, 10};
    // Pieces come row by row, left to right. 25 x 15 with a 10 x 10 tile gives columns of 10, 10
    // and 5 and rows of 10 and 5; the cut pieces shorten their source by the same amount, so no
    // piece is scaled.
    const Case cases[] = {
        {TRect{0, 0, 25, 15},
         {{{0, 0, 10, 10}, {0, 0, 10, 10}},
          {{10, 0, 20, 10}, {0, 0, 10, 10}},
          {{20, 0, 25, 10}, {0, 0, 5, 10}},
          {{0, 10, 10, 15}, {0, 0, 10, 5}},
          {{10, 10, 20, 15}, {0, 0, 10, 5}},
          {{20, 10, 25, 15}, {0, 0, 5, 5}}}},
        {TRect{0, 0, 20, 10}, {{{0, 0, 10, 10}, {0, 0, 10, 10}}, {{10, 0, 20, 10}, {0, 0, 10, 10}}}},
    };
    for (const Case& c : cases) {
        Pieces seen;
        // The clip rectangle is far larger than the destinations, so that the partial pieces come
        // from the destination's edge and not from clipping.
        Testing::ForEachTilePiece(c.dest, tile, TRect{-1000, -1000, 1000, 1000},
                                      [&](const Testing::TTilePiece& p) { seen.emplace_back(p.Dest, p.Source); });
        EXPECT_EQ(seen, c.pieces);
    }
    // A tile of no width or height has no pieces.
    int count = 0;
    for (TRect empty : {TRect{0, 0, 0, 10}, TRect{0, 0, 10, 0}, TRect{5, 5, 2, 8}})
        Testing::ForEachTilePiece(TRect{0, 0, 20, 20}, empty, TRect{0, 0, 20, 20},
                                      [&](const Testing::TTilePiece&) { ++count; });
    EXPECT_EQ(count, 0);
}

TEST(DIBSection, TilingRepeatsTheTileAndClipsToSurfaceAndImage) {
    TPNGObject image;
    MakeImage(image, 8, 6, Tag);
    struct Case {
        TRect dest, source;
    };
    const Case cases[] = {
        {TRect{0, 0, 25, 15}, TRect{1, 1, 4, 5}},         // partial last column and row
        {TRect{-7, -5, 30, 40}, TRect{2, 0, 7, 3}},       // starts above-left, ends beyond
        {TRect{3, 2, 9, 7}, TRect{6, 4, 10, 8}},          // tile reaching past the image
        {TRect{-100000000, 0, 20, 9}, TRect{0, 0, 1, 2}}, // a long way outside, one-pixel-wide tile
        {TRect{-9, -3, 2, 4}, TRect{-2, -1, 3, 2}},       // tile starting left of and above the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest.Left << "," << c.dest.Top << " from " << c.source.Left);
        TDIBSection s;
        ASSERT_TRUE(s.SetSize(20, 16, 32));
        s.TileDrawPNG(c.dest, &image, c.source, true);
        const int tw = c.source.Width(), th = c.source.Height();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                // Stays zero for pixels outside the destination and for tile positions that fall
                // outside the image. The tile still repeats at its full size there, leaving gaps.
                std::uint32_t expected = 0;
                if (x >= c.dest.Left && x < c.dest.Right && y >= c.dest.Top && y < c.dest.Bottom) {
                    // The offset cannot be negative, because x was just checked against the left
                    // edge, so the remainder is a valid tile column. In the second case, left -7
                    // and a tile of 5 columns from 2, surface column 0 gives 7 % 5 = 2 and image
                    // column 4.
                    const int sx = c.source.Left + int((static_cast<long long>(x) - c.dest.Left) % tw);
                    const int sy = c.source.Top + int((static_cast<long long>(y) - c.dest.Top) % th);
                    if (sx >= 0 && sy >= 0 && sx < 8 && sy < 6) expected = ImagePixel(image, sx, sy);
                }
                ASSERT_EQ(Get(s, x, y), expected) << x << "," << y;
            }
    }
}

TEST(DIBSection, TilingDrawsWhatThePieceByPieceDrawDraws) {
    // The reference draws each piece of the tiled walk on its own, as an unscaled draw of the
    // piece's part of the tile; the one-pass draw must give the same bytes on a surface that
    // already holds random pixels, with random alpha in the image.
    std::mt19937 rng(20261215);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // sw and sh are the sides of the surface, iw and ih those of the image; the ranges for the
    // random rectangles are derived from them.
    struct Shape {
        int sw, sh, iw, ih, rounds;
    };
    // The last shape's tall tiles have more rows than the one-pass draw keeps built rows for.
    const Shape shapes[] = {{1, 1, 1, 1, 40}, {23, 17, 9, 7, 60}, {64, 40, 20, 30, 60}, {600, 480, 5, 500, 8}};
    for (const Shape& shape : shapes) {
        for (int round = 0; round < shape.rounds; ++round) {
            TPNGObject image;
            MakeImage(image, shape.iw, shape.ih, [&](int, int) { return std::uint32_t(rng()); });
            TRect source{pick(-3, shape.iw), pick(-3, shape.ih), 0, 0};
            // The first four rounds may give the tile a width or height of 0 or -1, for which both
            // ways must draw nothing. Later rounds keep it at least one pixel.
            source.Right = source.Left + pick(round < 4 ? -1 : 1, shape.iw + 3);
            source.Bottom = source.Top + pick(round < 4 ? -1 : 1, shape.ih + 3);
            TRect dest{pick(-2 * shape.sw, shape.sw), pick(-2 * shape.sh, shape.sh), 0, 0};
            dest.Right = dest.Left + pick(-1, 3 * shape.sw);
            dest.Bottom = dest.Top + pick(-1, 3 * shape.sh);
            // A destination 4,000,000,000 pixels wide, more than 32 bits can hold signed. For the
            // last shape the block below replaces it again.
            if (round == 5) dest = TRect{-2000000000, -2000000000, 2000000000, 2000000000};
            // From round 4 on, the tall shape gets tiles of 450 to 503 rows and a destination
            // covering all 480 surface rows, so many different tile rows are in use in one draw.
            if (shape.ih >= 500 && round >= 4) {
                source.Top = pick(-3, 2);
                source.Bottom = source.Top + pick(450, 503);
                dest = TRect{pick(-5, 5), pick(-300, 0), pick(300, 700), pick(480, 1000)};
            }
            const bool writeAlpha = round % 2 == 0;
            SCOPED_TRACE(testing::Message() << shape.sw << "x" << shape.sh << " round " << round);

            TDIBSection actual, expected;
            ASSERT_TRUE(actual.SetSize(shape.sw, shape.sh, 32));
            Fill(actual, [&](int, int) { return std::uint32_t(rng()); });
            // Both surfaces must start from identical random pixels; the blend reads them, so any
            // difference here would show up as a difference between the draws.
            expected.CopyFrom(actual);
            actual.TileDrawPNG(dest, &image, source, writeAlpha);
            // Clipping the walk to the surface keeps the reference affordable for the destination
            // of round 5, whose pieces would otherwise run into the billions.
            Testing::ForEachTilePiece(dest, source, expected.GetBounds(), [&](const Testing::TTilePiece& p) {
                expected.StretchDrawPNG(p.Dest, &image, p.Source, writeAlpha);
            });
            ASSERT_EQ(Pixels(actual), Pixels(expected));
        }
    }
}

// A picture of one density shown at another scale: each destination pixel takes the image pixel
// the middle picture holds at the pixel the selection picks, blended onto what is there. Tiled
// pieces with more slice rows than the draw keeps gathered, slices partly outside the image and
// fractional ratios both ways are among the random cases.
TEST(DIBSection, DrawThroughAMiddlePictureIsTheMiddlePixelThePickSelects) {
    std::mt19937 rng(20261216);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 120; ++round) {
        // The periods 2 and 3 combine, so six rounds meet each pairing of tiled and writeAlpha.
        // The 300-row images come in rounds ending in 4, which are even and therefore tiled.
        const bool tiled = round % 2 == 0, writeAlpha = round % 3 != 0;
        TPNGObject image;
        const int iw = pick(1, 24), ih = round % 10 == 4 ? 300 : pick(1, 24);
        MakeImage(image, iw, ih, [&](int, int) { return round % 5 == 0 ? std::uint32_t(rng()) | 0xFF000000u : std::uint32_t(rng()); });
        TRect source{pick(-2, iw - 1), pick(-2, ih - 1), 0, 0};
        source.Right = source.Left + pick(1, iw + 2);
        source.Bottom = source.Top + (ih == 300 ? 300 : pick(1, ih + 2));
        const int sw = pick(8, 70), sh = ih == 300 ? 40 : pick(8, 50);
        // The left edge is at most sw / 2 and the right edge at least one more, so the destination
        // is never empty; the same holds vertically. Up to 6 pixels may hang over each side.
        const TRect dest{pick(-6, sw / 2), pick(-6, sh / 2), pick(sw / 2 + 1, sw + 6), pick(sh / 2 + 1, sh + 6)};
        const long long dw = (long long)dest.Right - dest.Left, dh = (long long)dest.Bottom - dest.Top;
        // The middle picture is 3/6 to 12/6 of the destination, half to double. A destination one
        // pixel wide with factor 3 gives 3 / 6 = 0, which max raises to 1.
        const Platform::TSize middle{std::max(1, int(dw * pick(3, 12) / 6)), std::max(1, int(dh * pick(3, 12) / 6))};
        SCOPED_TRACE(testing::Message() << "round " << round);

        TDIBSection actual, expected;
        ASSERT_TRUE(actual.SetSize(sw, sh, 32));
        Fill(actual, [&](int, int) { return std::uint32_t(rng()); });
        expected.CopyFrom(actual);
        actual.DrawPNGThrough(dest, middle, &image, source, tiled, writeAlpha);
        const long long srcW = (long long)source.Right - source.Left, srcH = (long long)source.Bottom - source.Top;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const long long j = x - dest.Left, i = y - dest.Top;
                if (j < 0 || i < 0 || j >= dw || i >= dh) continue;
                const long long mx = std::min<long long>(Select(j, dw, middle.cx), middle.cx - 1);
                const long long my = std::min<long long>(Select(i, dh, middle.cy), middle.cy - 1);
                // Two selections follow each other. For 10 destination columns, a middle of 20 and
                // a source of 4, column 3 picks middle column 6; tiled, that is source column 6 %
                // 4 = 2, and scaled it is 6 / 5, truncated to 1. Using the direct ratio of
                // destination to source would pick other pixels.
                const long long ix = source.Left + (tiled ? mx % srcW : Select(mx, middle.cx, srcW));
                const long long iy = source.Top + (tiled ? my % srcH : Select(my, middle.cy, srcH));
                if (ix < 0 || iy < 0 || ix >= iw || iy >= ih) continue;
                ScalarRowKernels().BlendRow(expected.ScanLine(y) + 4 * x, image.ScanLine(int(iy)) + 4 * ix, 1, writeAlpha);
            }
        ASSERT_EQ(Pixels(actual), Pixels(expected));
    }
}

TEST(DIBSection, ClearingARectangleZeroesOnlyItsPixelsInsideTheSurface) {
    // In order: wholly inside, full width, over the top left corner, past the right edge, zero
    // width, and wholly to the right of the 7 columns.
    const TRect cases[] = {{2, 1, 5, 4}, {0, 2, 7, 4}, {-3, -3, 2, 9}, {5, 0, 20, 1}, {3, 3, 3, 6}, {8, 0, 9, 5}};
    for (const TRect& r : cases) {
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
        TDIBSection s;
        ASSERT_TRUE(s.SetSize(7, 5, 32));
        Fill(s, Tag);
        s.Clear(r);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                ASSERT_EQ(Get(s, x, y), inside ? 0u : Tag(x, y)) << x << "," << y;
            }
    }
}

TEST(DIBSection, NothingToDrawLeavesTheSurface) {
    TPNGObject image, blank;
    MakeImage(image, 4, 4, Tag);
    TDIBSection s, empty;
    ASSERT_TRUE(s.SetSize(6, 6, 32));
    Fill(s, [](int x, int y) { return std::uint32_t(x * 31 + y); });
    const std::vector<std::uint32_t> before = Pixels(s);
    s.StretchDrawPNG(TRect{0, 0, 6, 6}, nullptr, TRect{0, 0, 4, 4}, true);
    // blank was never given a size, so this is an image without pixels, as opposed to the null
    // pointer in the call before.
    s.StretchDrawPNG(TRect{0, 0, 6, 6}, &blank, TRect{0, 0, 4, 4}, true);
    s.TileDrawPNG(TRect{0, 0, 6, 6}, nullptr, TRect{0, 0, 4, 4}, true);
    s.TileDrawPNG(TRect{0, 0, 6, 6}, &blank, TRect{0, 0, 4, 4}, true);
    s.TileDrawPNG(TRect{0, 0, 6, 6}, &image, TRect{0, 0, 0, 4}, true);
    s.StretchCopy(TRect{0, 0, 6, 6}, empty, TRect{0, 0, 4, 4});
    // Zero width, zero height, and right and bottom edges before left and top. The copy uses the
    // surface as its own source, so even that route must leave it alone.
    for (TRect r : {TRect{0, 0, 0, 6}, TRect{0, 0, 6, 0}, TRect{5, 5, 1, 1}}) {
        s.StretchDrawPNG(r, &image, TRect{0, 0, 4, 4}, true);
        s.StretchCopy(r, s, TRect{0, 0, 4, 4});
    }
    EXPECT_EQ(Pixels(s), before);
    // A surface without pixels receives nothing.
    empty.StretchDrawPNG(TRect{0, 0, 6, 6}, &image, TRect{0, 0, 4, 4}, true);
    empty.TileDrawPNG(TRect{0, 0, 6, 6}, &image, TRect{0, 0, 4, 4}, true);
    empty.StretchCopy(TRect{0, 0, 6, 6}, s, TRect{0, 0, 4, 4});
    empty.MakeOpaque(TRect{0, 0, 6, 6});
    EXPECT_EQ(empty.Bits(), nullptr);
}

TEST(DIBSection, RectanglesOutsideTouchOnlyPixelsInside) {
    // Rectangles partly and wholly outside the destination and the source, negative ones, and
    // scales both ways; every result is compared with the pixel-by-pixel definition.
    struct Case {
        TRect dest, source;
    };
    // Among these are a mirrored source (7, 5 to 2, 1), a zero-sized one (3, 2 to 3, 2), and a
    // destination 4,294,967,294 pixels wide. That last one is just 3 rows high because the models
    // walk all rows.
    const Case cases[] = {
        {TRect{-3, -2, 5, 4}, TRect{0, 0, 8, 6}},      {TRect{4, 3, 14, 12}, TRect{2, 1, 5, 4}},
        {TRect{20, 20, 30, 30}, TRect{0, 0, 4, 4}},    {TRect{-10, -10, -1, -1}, TRect{0, 0, 4, 4}},
        {TRect{0, 0, 9, 7}, TRect{-4, -3, 6, 5}},      {TRect{1, 1, 8, 6}, TRect{5, 4, 30, 20}},
        {TRect{0, 0, 9, 7}, TRect{7, 5, 2, 1}},        {TRect{-2, 0, 11, 7}, TRect{3, 2, 3, 2}},
        {TRect{2, 2, 5, 5}, TRect{100, 100, 110, 110}}, {TRect{0, -5, 9, 20}, TRect{0, -3, 8, 9}},
        {TRect{-2147483647, 0, 2147483647, 3}, TRect{0, 0, 8, 6}},
    };
    std::mt19937 random(99);
    TPNGObject image;
    MakeImage(image, 8, 6, [&](int, int) {
        const std::uint32_t v = random();
        // About a quarter of the pixels become opaque and a quarter fully transparent, so that the
        // two ends of the blend occur often next to ordinary alphas.
        return (v & 0x3) == 0 ? v | 0xFF000000u : (v & 0x3) == 1 ? v & 0x00FFFFFFu : v;
    });
    TDIBSection source;
    ASSERT_TRUE(source.SetSize(8, 6, 32));
    Fill(source, Tag);
    for (const Case& c : cases)
        for (bool writeAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << "dest " << c.dest.Left << "," << c.dest.Top << "," << c.dest.Right
                                            << "," << c.dest.Bottom << " source " << c.source.Left << ","
                                            << c.source.Top << "," << c.source.Right << "," << c.source.Bottom);
            TDIBSection actual, expected;
            ASSERT_TRUE(actual.SetSize(9, 7, 32));
            Fill(actual, [](int x, int y) { return 0x80604020u + std::uint32_t(x * 3 + y * 5); });
            expected.CopyFrom(actual);
            actual.StretchDrawPNG(c.dest, &image, c.source, writeAlpha);
            ModelStretchDraw(expected, c.dest, image, c.source, writeAlpha);
            ASSERT_EQ(Pixels(actual), Pixels(expected));
            // Runs on top of the result of the draw. Both surfaces were just found equal, so the
            // second comparison still concerns the copy alone.
            actual.StretchCopy(c.dest, source, c.source);
            ModelStretchCopy(expected, c.dest, source, c.source);
            ASSERT_EQ(Pixels(actual), Pixels(expected));
        }
}

TEST(DIBSection, CopyWithinOneSurfaceReadsTheOriginalPixels) {
    TDIBSection s;
    ASSERT_TRUE(s.SetSize(6, 4, 32));
    Fill(s, Tag);
    // Source and destination overlap, shifted by one pixel each way. Copying in place from the top
    // would fill row 1 from row 0 and then row 2 from the changed row 1, spreading row 0
    // downwards.
    s.StretchCopy(TRect{1, 1, 6, 4}, s, TRect{0, 0, 5, 3});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(s, x, y), x && y ? Tag(x - 1, y - 1) : Tag(x, y)) << x << "," << y;
}

TEST(DIBSection, MakeOpaqueTurnsOnlyAlphaZeroOpaque) {
    TDIBSection s;
    ASSERT_TRUE(s.SetSize(13, 3, 32));
    Fill(s, [](int x, int y) { return std::uint32_t(x * 20 + y) << 24 | 0x00A0B0C0u; });
    // The rectangle runs past both sides but covers just row 1, so rows 0 and 2 must come back
    // unchanged, including the alpha-zero pixel at 0,0.
    s.MakeOpaque(TRect{-5, 1, 100, 2});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x) {
            const std::uint32_t a = std::uint32_t(x * 20 + y) & 0xFF;
            const std::uint32_t expected = (y == 1 && a == 0 ? 0xFFu : a) << 24 | 0x00A0B0C0u;
            EXPECT_EQ(Get(s, x, y), expected) << x << "," << y;
        }
}

#if KESTROVA_TEST_HAS_LIBPNG
TEST(DIBSection, ImagesOfEveryColourTypeDrawThroughTheirPixels) {
    // Two entries of red, green and blue. The palette case stores indexes 1 and 0, so the second
    // entry appears on the left.
    const std::uint8_t rgbPalette[] = {10, 20, 30, 200, 100, 50};
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<std::uint8_t> pixels;  // 2 x 1 pixels in the format's byte order
        const std::uint8_t* colormap;
        int entries;
        std::uint32_t left, right;  // resulting surface pixels over 0x40102030 with WriteAlpha off
    };
    // The surface's alpha 0x40 survives in all results. In the rgba case 200 with alpha 128 over
    // 0x10 gives 16 + 184 * 128 / 255, about 108 or 0x6C; the gray+alpha case has a transparent
    // left pixel, which shows the background 0x102030.
    const Case cases[] = {
        {"gray", PNG_FORMAT_GRAY, {0x80, 0x00}, nullptr, 0, 0x40808080u, 0x40000000u},
        {"gray+alpha", PNG_FORMAT_GA, {0xFF, 0x00, 0x00, 0xFF}, nullptr, 0, 0x40102030u, 0x40000000u},
        {"rgb", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, nullptr, 0, 0x40010203u, 0x40040506u},
        {"rgba", PNG_FORMAT_RGBA, {1, 2, 3, 255, 200, 200, 200, 128}, nullptr, 0, 0x40010203u, 0x406C747Cu},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {1, 0}, rgbPalette, 2, 0x40C86432u, 0x400A141Eu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPNGObject image;
        image.LoadFromStream(Kestrova::Testing::EncodePng(c.format, 2, 1, c.pixels.data(), c.colormap, c.entries));
        TDIBSection s;
        ASSERT_TRUE(s.SetSize(2, 1, 32));
        Fill(s, [](int, int) { return 0x40102030u; });
        s.StretchDrawPNG(TRect{0, 0, 2, 1}, &image, TRect{0, 0, 2, 1}, false);
        EXPECT_EQ(Get(s, 0, 0), c.left);
        EXPECT_EQ(Get(s, 1, 0), c.right);
    }
}
#endif

// Rectangles at the ends of the 32-bit range: the visible part is drawn as the selection rules say
// for it, with no wrapped negation and no walk over the invisible part.
TEST(DIBSection, RectanglesSpanningTheWholeRangeDrawTheirVisiblePart) {
    constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
    TPNGObject image;
    image.SetSize(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The last two hex digits are the column and the row, so 0x11 below means image pixel
            // (1, 1) and 0x22 means (2, 2).
            const std::uint32_t v = 0xFF000000u | std::uint32_t(x * 16 + y);
            std::memcpy(image.ScanLineForWrite(y) + 4 * x, &v, 4);
        }
    TDIBSection source;
    ASSERT_TRUE(source.SetSize(3, 3, 32));
    Fill(source, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 16 + y); });
    const TRect whole{Lowest, Lowest, Highest, Highest};
    // Scaled over 2^32 - 1 pixels from 2 source pixels: every visible index lies past the middle
    // and selects source pixel 1.
    TDIBSection s;
    ASSERT_TRUE(s.SetSize(5, 4, 32));
    // Surface column 0 is index 2^31 of the destination. Divided by the ratio (2^32 - 1) / 2 that
    // is just over 1, so it truncates to source column 1, and the few columns after it do too.
    s.StretchDrawPNG(whole, &image, TRect{0, 0, 2, 2}, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(s, x, y), 0xFF000011u) << x << "," << y;
    // Clearing first makes sure the next check sees pixels of the copy and not those left by the
    // draw before it.
    s.Clear();
    s.StretchCopy(whole, source, TRect{1, 1, 3, 3});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(s, x, y), 0xFF000022u) << x << "," << y;
    // Tiles repeat from the lowest corner: column 0 shows tile column 2^31 mod 3 = 2.
    s.Clear();
    s.TileDrawPNG(whole, &image, TRect{0, 0, 3, 3}, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(s, x, y), 0xFF000000u | std::uint32_t((x + 2) % 3 * 16 + (y + 2) % 3)) << x << "," << y;
    // Rectangles wholly outside or of negative size draw nothing.
    s.Clear();
    // Two slivers one pixel wide at the far ends of the range, then a rectangle whose width and
    // height are -(2^32 - 1), which would wrap to 1 in 32-bit arithmetic and look drawable.
    for (const TRect& r : {TRect{Highest - 1, 0, Highest, 4}, TRect{Lowest, 0, Lowest + 1, 4}, TRect{Highest, Highest, Lowest, Lowest}}) {
        s.StretchDrawPNG(r, &image, TRect{Lowest, Lowest, Highest, Highest}, true);
        s.StretchCopy(r, source, TRect{Highest, 0, Lowest, 3});
        s.TileDrawPNG(r, &image, TRect{0, 0, 3, 3}, true);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(s, x, y), 0u);
}

// A picture decoded without any alpha below 255 is known to be opaque and is copied rather than
// blended: every draw gives the bytes the blend gives. Writing to a picture, or one alpha below
// 255, takes the knowledge away.
#if KESTROVA_TEST_HAS_LIBPNG
TEST(DIBSection, OpaquePicturesDrawTheBytesOfTheBlend) {
    constexpr int W = 23, H = 7;
    std::mt19937 random(11);
    std::vector<std::uint8_t> rgba(W * H * 4);
    // Every fourth byte is the alpha and is set to 255; the others are random. The generator is
    // not called for alpha bytes.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    TPNGObject opaque;
    opaque.LoadFromStream(Kestrova::Testing::EncodePng(PNG_FORMAT_RGBA, W, H, rgba.data()));
    ASSERT_TRUE(opaque.Opaque());
    TPNGObject rgb;
    std::vector<std::uint8_t> rgbBytes;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3) rgbBytes.push_back(rgba[i]);
    rgb.LoadFromStream(Kestrova::Testing::EncodePng(PNG_FORMAT_RGB, W, H, rgbBytes.data()));
    EXPECT_TRUE(rgb.Opaque());
    // The same pixels, not known to be opaque: drawn by the blend.
    TPNGObject blended;
    blended.Assign(opaque);
    // Asking for a writable row is enough to drop the knowledge, even though no byte is changed,
    // so blended and opaque hold the same pixels but take different paths.
    blended.ScanLineForWrite(0);
    ASSERT_FALSE(blended.Opaque());
    // Changes the alpha of the first pixel alone. It must come after the opaque and RGB pictures
    // were built from the same bytes.
    rgba[3] = 254;
    TPNGObject translucent;
    translucent.LoadFromStream(Kestrova::Testing::EncodePng(PNG_FORMAT_RGBA, W, H, rgba.data()));
    EXPECT_FALSE(translucent.Opaque());

    struct TDraw {
        const char* Name;
        void (*Run)(TDIBSection&, const TPNGObject&, bool);
    };
    // The first draw has equal sizes of 23 x 7 and is cut at the left edge, the second scales 17 x
    // 5 up to 39 x 32, the third tiles 9 x 5 pixels, and the last has tile columns and rows
    // outside the image, where the surface must stay as it was.
    const TDraw draws[] = {
        {"one to one", [](TDIBSection& s, const TPNGObject& i, bool a) { s.StretchDrawPNG(TRect{-3, 2, 20, 9}, &i, TRect{0, 0, 23, 7}, a); }},
        {"scaled", [](TDIBSection& s, const TPNGObject& i, bool a) { s.StretchDrawPNG(TRect{1, -2, 40, 30}, &i, TRect{2, 1, 19, 6}, a); }},
        {"tiled", [](TDIBSection& s, const TPNGObject& i, bool a) { s.TileDrawPNG(TRect{-4, -1, 37, 29}, &i, TRect{3, 2, 12, 7}, a); }},
        {"tiled past the image", [](TDIBSection& s, const TPNGObject& i, bool a) { s.TileDrawPNG(TRect{0, 0, 37, 29}, &i, TRect{15, -2, 30, 5}, a); }},
    };
    for (const TDraw& draw : draws) {
        for (bool writeAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << draw.Name << " writeAlpha " << writeAlpha);
            TDIBSection copied, reference;
            ASSERT_TRUE(copied.SetSize(33, 25, 32));
            ASSERT_TRUE(reference.SetSize(33, 25, 32));
            // Both surfaces get the same pattern with varying alpha, so a copy that ignored
            // writeAlpha or touched pixels outside the image would differ from the blend.
            Fill(copied, [](int x, int y) { return std::uint32_t(x * 7 + y * 13) * 0x01030507u; });
            Fill(reference, [](int x, int y) { return std::uint32_t(x * 7 + y * 13) * 0x01030507u; });
            draw.Run(copied, opaque, writeAlpha);
            draw.Run(reference, blended, writeAlpha);
            for (int y = 0; y < 25; ++y)
                for (int x = 0; x < 33; ++x) ASSERT_EQ(Get(copied, x, y), Get(reference, x, y)) << x << "," << y;
        }
    }
}
#endif
