// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include "tests/PngStream.h"

using namespace Kestrova::Platform;

namespace {

// The bytes come back in blue, green, red, alpha order.
std::vector<std::uint8_t> Pixel(const TPNGObject& png, int x, int y) {
    const std::uint8_t* p = png.ScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

// Encodes a 3 x 2 image of one repeated pixel in each format and expects blue, green, red, alpha.
// Formats without alpha must give 255 and report no alpha.
TEST(PNGObject, EveryColourTypeDecodesToBgraRows) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<std::uint8_t> pixel;  // one pixel in the format's own byte order
        std::vector<std::uint8_t> bgra;   // what it must decode to
        bool alpha;
    };
    const Case cases[] = {
        {"gray", PNG_FORMAT_GRAY, {0x80}, {0x80, 0x80, 0x80, 255}, false},
        {"gray+alpha", PNG_FORMAT_GA, {0x40, 0x7F}, {0x40, 0x40, 0x40, 0x7F}, true},
        {"rgb", PNG_FORMAT_RGB, {10, 20, 30}, {30, 20, 10, 255}, false},
        {"rgba", PNG_FORMAT_RGBA, {10, 20, 30, 40}, {30, 20, 10, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels;
        // Six copies fill the 3 x 2 image, and the check below reads the last of them.
        for (int i = 0; i < 6; ++i) pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        TPNGObject png;
        png.LoadFromStream(Kestrova::Testing::EncodePng(c.format, 3, 2, pixels.data()));
        EXPECT_EQ(png.Width(), 3);
        EXPECT_EQ(png.Height(), 2);
        EXPECT_EQ(png.HasAlpha(), c.alpha);
        EXPECT_EQ(Pixel(png, 2, 1), c.bgra);
    }
}

TEST(PNGObject, PaletteAndSixteenBitImagesDecode) {
    const std::uint8_t colormap[] = {255, 0, 0, 255, 0, 0, 255, 128};  // RGBA entries
    const std::uint8_t indices[] = {0, 1, 1, 0};
    TPNGObject png;
    png.LoadFromStream(Kestrova::Testing::EncodePng(PNG_FORMAT_RGBA_COLORMAP, 2, 2, indices, colormap, 2));
    // Pixel 1, 0 has index 1, the blue entry with alpha 128; the palette's red, green, blue order
    // is reversed in the result.
    EXPECT_EQ(Pixel(png, 1, 0), (std::vector<std::uint8_t>{255, 0, 0, 128}));

    const std::uint16_t deep[] = {65535, 0, 0, 65535};  // linear 16-bit RGBA, opaque red
    png.LoadFromStream(Kestrova::Testing::EncodePng(PNG_FORMAT_LINEAR_RGB_ALPHA, 1, 1, deep));
    // Only the end values 0 and 65535 occur, and these become 0 and 255 whether or not a transfer
    // curve is applied.
    EXPECT_EQ(Pixel(png, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

// As long as no pixel is written, saving must return the bytes that were loaded, and Assign must
// hand them on to the copy. Encoding anew could give the same pixels in different bytes, which
// this would catch.
TEST(PNGObject, UnmodifiedImageIsWrittenBackByteForByte) {
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    const auto stream = Kestrova::Testing::EncodePng(PNG_FORMAT_RGB, 2, 1, rgb);
    TPNGObject png;
    png.LoadFromStream(stream);
    std::vector<std::uint8_t> out;
    png.SaveToStream(out);
    EXPECT_EQ(out, stream);

    TPNGObject copy;
    copy.Assign(png);
    // Emptied so that the second comparison sees only what the copy writes.
    out.clear();
    copy.SaveToStream(out);
    EXPECT_EQ(out, stream);
}

TEST(PNGObject, ModifiedImageIsReencodedWithItsNewPixels) {
    TPNGObject png;
    png.SetSize(2, 2);
    std::uint8_t* row = png.ScanLineForWrite(1);
    // Bytes 4 to 7 of row 1 are the pixel at 1, 1.
    row[4] = 9; row[5] = 8; row[6] = 7; row[7] = 200;
    std::vector<std::uint8_t> out;
    png.SaveToStream(out);
    TPNGObject back;
    back.LoadFromStream(out);
    EXPECT_EQ(Pixel(back, 1, 1), (std::vector<std::uint8_t>{9, 8, 7, 200}));
    // Pixels nobody wrote keep the zeros SetSize gave them, alpha included.
    EXPECT_EQ(Pixel(back, 0, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(PNGObject, DamagedStreamRaisesAndLeavesTheImageEmpty) {
    const std::uint8_t rgb[] = {1, 2, 3};
    auto stream = Kestrova::Testing::EncodePng(PNG_FORMAT_RGB, 1, 1, rgb);
    TPNGObject png;
    // A good picture is loaded first, so the check for an empty image proves that a failed load
    // drops the old picture.
    png.LoadFromStream(stream);
    const std::vector<std::uint8_t> garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
    try {
        png.LoadFromStream(garbage);
        FAIL() << "a damaged stream decoded";
    } catch (const EPNGError& e) {
        EXPECT_NE(std::string(e.what()).find("does not decode"), std::string::npos);
    }
    EXPECT_TRUE(png.Empty());
    EXPECT_THROW(png.LoadFromStream({}), EPNGError);
}

TEST(PNGObject, OversizedHeaderIsRefusedBeforeDecoding) {
    const std::uint8_t rgb[] = {1, 2, 3};
    auto stream = Kestrova::Testing::EncodePng(PNG_FORMAT_RGB, 1, 1, rgb);
    // IHDR data starts at byte 16: width, height (big-endian), then its CRC over type and data.
    const std::uint32_t side = 30000;
    // Overwrites the width at byte 16 and the height at byte 20. 30000 is 0x7530, so each becomes
    // 0, 0, 0x75, 0x30.
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = 16 + 4 * static_cast<std::size_t>(i);
        stream[at] = 0; stream[at + 1] = 0;
        stream[at + 2] = static_cast<std::uint8_t>(side >> 8);
        stream[at + 3] = static_cast<std::uint8_t>(side);
    }
    // Covers 17 bytes from byte 12, the 4 of the type and 13 of data, which puts the checksum at
    // byte 29. Left stale, it would give the decoder another reason to refuse the stream, and the
    // size would go untested.
    const uLong crc = crc32(0, stream.data() + 12, 17);
    for (int i = 0; i < 4; ++i) stream[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    TPNGObject png;
    EXPECT_THROW(png.LoadFromStream(stream), EPNGError);
    EXPECT_THROW(png.SetSize(0, 5), EPNGError);
    // One past the limit, the smallest width that must be refused for its size.
    EXPECT_THROW(png.SetSize(TPNGObject::MaxSide + 1, 1), EPNGError);
}
