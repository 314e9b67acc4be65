// SPDX-License-Identifier: MIT
// The decoder gives the sample values a stream stores: every colour type and bit depth, interlaced
// or not, with transparency keys as alpha and colour-space chunks ignored; and it refuses hostile
// streams before they cost memory or time.
#include <gtest/gtest.h>
// libpng's simplified reader is the reference for the default skin's picture where it exists.
#if __has_include(<png.h>)
#include <png.h>
// Gates the test that compares against libpng. Without the header that one test is not compiled,
// and the others in this file still build and run.
#define KESTROVA_TEST_HAS_LIBPNG 1
#else
#define KESTROVA_TEST_HAS_LIBPNG 0
#endif

#include <cstring>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include "tests/PngChunks.h"

using namespace Kestrova::Platform;
using Kestrova::Testing::TPngChunks;
using Kestrova::Testing::TSampleImage;

namespace {

using TBgra = std::vector<std::uint8_t>;

// Copies the four bytes out in the blue, green, red, alpha order the rows hold, so callers compare
// whole pixels by value.
TBgra Pixel(const TPNGObject& png, int x, int y) {
    const std::uint8_t* p = png.ScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// The stated rule for every depth: sub-byte depths scale to 0..255, 16-bit samples round to the
// nearest of round(v * 255 / 65535).
std::uint8_t Scale(std::uint32_t v, int depth) {
    // The product needs no wider type: 65535 * 255 + 32767 is 16744192. Adding 32767 before the
    // division makes it round to nearest, so 32768 gives 8388607 / 65535 = 128.
    if (depth == 16) return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
    // The divisors 1, 3, 15 and 255 all divide 255, so nothing is lost: depth 2 maps 0, 1, 2, 3 to
    // 0, 85, 170, 255, and depth 8 leaves the value as it is.
    return static_cast<std::uint8_t>(v * 255u / ((1u << depth) - 1u));
}

// Samples stored per pixel, not colours shown: type 3 stores one palette index although its pixels
// come out as three colours. The default serves type 6.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        default: return 4;
    }
}

// PNG stores multi-byte numbers high byte first, so 0x1234 becomes 0x12, 0x34.
std::vector<std::uint8_t> Be16(std::uint32_t v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }

// The gAMA chunk holds the gamma times 100000 as one 32-bit number, so 45455 stands for 1/2.2.
std::vector<std::uint8_t> Gama(std::uint32_t scaled) {
    std::vector<std::uint8_t> d;
    TPngChunks::Be32(d, scaled);
    return d;
}

std::vector<std::uint8_t> Iccp() {
    // An iCCP chunk starts with the profile's name, a zero that ends it and a zero for the deflate
    // method. The compressed profile follows directly.
    std::vector<std::uint8_t> d = {'p', 'r', 'o', 'f', 0, 0};
    const std::vector<std::uint8_t> profile(200, 0x5A);
    const auto z = TPngChunks::Deflate(profile);
    d.insert(d.end(), z.begin(), z.end());
    return d;
}

}  // namespace

// Encodes one sample image per colour type and depth in all the variants below, 312 streams in
// total, and checks each decoded pixel against a value worked out from the stored samples. The
// expected value never looks at the extra chunk, so a decoder that applied gamma or a profile
// would fail here.
TEST(PNGDecode, EveryColourTypeAndDepthDecodesToItsStoredValues) {
    struct TKind {
        int ColourType;
        std::vector<int> Depths;
    };
    // These are the depths PNG permits for each colour type. Types 4 and 6 carry their own alpha.
    const TKind kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    struct TExtra {
        const char* Name;
        const char* Type;
        std::vector<std::uint8_t> Data;
    };
    // The entry with a null type adds no chunk and is the plain case the others must equal.
    const TExtra extras[] = {{"none", nullptr, {}},
                             {"gAMA 1.0", "gAMA", Gama(100000)},
                             {"gAMA 1/2.2", "gAMA", Gama(45455)},
                             {"sRGB", "sRGB", {0}},
                             {"iCCP", "iCCP", Iccp()},
                             {"cHRM", "cHRM", std::vector<std::uint8_t>(32, 1)}};
    // 9 x 7 covers partial Adam7 blocks in both directions.
    const std::uint32_t width = 9, height = 7;
    for (const TKind& kind : kinds) {
        for (int depth : kind.Depths) {
            const int channels = ChannelsOf(kind.ColourType);
            const std::uint32_t max = (1u << depth) - 1u;
            // At most six entries: depths 1 and 2 get a full palette of 2 and 4, depths 4 and 8
            // get 6. With p no higher than 5, the colour and alpha formulas below stay within a
            // byte.
            const std::uint32_t paletteSize = kind.ColourType == 3 ? std::min<std::uint32_t>(max + 1, 6) : 0;
            TSampleImage image{width, height, depth, channels, {}};
            // i counts samples, not pixels. They are appended row by row with the channels of a
            // pixel side by side, which lets Samples[0] to Samples[2] serve as the first RGB pixel
            // further down.
            for (std::uint32_t i = 0; i < width * height * static_cast<std::uint32_t>(channels); ++i) {
                // A spread over the whole range with both ends present.
                std::uint32_t v = (i * 2654435761u >> 7) % (max + 1);
                if (i % 11 == 0) v = max;
                // Runs after the rule for 11, so where both apply zero wins. Sample 0 is such a
                // case, which makes the grey transparency key below 0; the maximum first appears
                // at sample 11.
                if (i % 13 == 0) v = 0;
                // Keeps each index inside the palette, for example 15 % 6 = 3 at depth 4. Indices
                // past its end have a test of their own.
                if (kind.ColourType == 3) v %= paletteSize;
                image.Samples.push_back(v);
            }
            for (bool interlaced : {false, true}) {
                for (bool withKey : {false, true}) {
                    if (withKey && (kind.ColourType & 4) != 0) continue;  // tRNS only without alpha
                    for (const TExtra& extra : extras) {
                        SCOPED_TRACE("colour type " + std::to_string(kind.ColourType) + ", depth " + std::to_string(depth) +
                                     (interlaced ? ", interlaced" : "") + (withKey ? ", tRNS" : "") + ", " + extra.Name);
                        TPngChunks png;
                        png.Ihdr(width, height, depth, kind.ColourType, interlaced);
                        // The place between IHDR and PLTE matters, because PNG requires gAMA,
                        // cHRM, sRGB and iCCP to come before the palette.
                        if (extra.Type != nullptr) png.Chunk(extra.Type, extra.Data);
                        std::vector<std::uint8_t> palette, alphas;
                        // Entries are stored red, green, blue. Entry 2, for example, is 83, 195, 4
                        // with alpha 100.
                        for (std::uint32_t p = 0; p < paletteSize; ++p) {
                            palette.insert(palette.end(), {static_cast<std::uint8_t>(40 * p + 3), static_cast<std::uint8_t>(255 - 30 * p),
                                                           static_cast<std::uint8_t>(p * p)});
                            alphas.push_back(static_cast<std::uint8_t>(p * 50));
                        }
                        if (kind.ColourType == 3) png.Chunk("PLTE", palette);
                        // The key is the value of the first sample (so it occurs), at the stored depth.
                        const std::uint32_t key = image.Samples[0];
                        if (withKey) {
                            std::vector<std::uint8_t> trns;
                            // The key takes two bytes at each depth, even where a sample is a
                            // single bit.
                            if (kind.ColourType == 0) trns = Be16(key);
                            if (kind.ColourType == 2) {
                                // One 16-bit value per channel, taken from the first pixel, so at
                                // least that pixel must turn transparent.
                                for (int c = 0; c < 3; ++c) {
                                    const auto b = Be16(image.Samples[static_cast<std::size_t>(c)]);
                                    trns.insert(trns.end(), b.begin(), b.end());
                                }
                            }
                            // Leaves the last palette entry without an alpha, so the stream also
                            // exercises a tRNS shorter than the palette. At depth 1 that is one
                            // alpha for two colours.
                            if (kind.ColourType == 3) trns.assign(alphas.begin(), alphas.begin() + (paletteSize > 1 ? paletteSize - 1 : 1));
                            png.Chunk("tRNS", trns);
                        }
                        // Filtered must get the same flag as Ihdr, since interlaced data stores
                        // its rows pass by pass and not from top to bottom.
                        png.Idat(image.Filtered(interlaced), 40).Iend();

                        TPNGObject decoded;
                        decoded.LoadFromStream(png.Bytes());
                        // The size checks stop the test on failure, because the loops below read
                        // rows and columns by the expected size.
                        ASSERT_EQ(decoded.Width(), static_cast<int>(width));
                        ASSERT_EQ(decoded.Height(), static_cast<int>(height));
                        EXPECT_EQ(decoded.HasAlpha(), withKey || (kind.ColourType & 4) != 0);
                        // Counts wrong pixels per stream; only the first three are reported, so a
                        // broken variant does not flood the log with all 63.
                        int wrong = 0;
                        for (std::uint32_t y = 0; y < height; ++y) {
                            for (std::uint32_t x = 0; x < width; ++x) {
                                TBgra want(4, 255);
                                if (kind.ColourType == 3) {
                                    const std::uint32_t index = image.At(x, y, 0);
                                    // The palette is in red, green, blue order and the decoded
                                    // pixel in blue, green, red, hence the offsets 2, 1, 0.
                                    want = {palette[index * 3 + 2], palette[index * 3 + 1], palette[index * 3], 255};
                                    // An index with no entry in tRNS stays opaque. At depth 2 the
                                    // alphas are 0, 50 and 100, and index 3 keeps 255.
                                    if (withKey && index < (paletteSize > 1 ? paletteSize - 1 : 1)) want[3] = alphas[index];
                                } else if ((kind.ColourType & 2) == 0) {
                                    const std::uint8_t g = Scale(image.At(x, y, 0), depth);
                                    want = {g, g, g, 255};
                                    if (kind.ColourType == 4) want[3] = Scale(image.At(x, y, 1), depth);
                                    // The key is compared with the stored sample, not the scaled
                                    // one. At depth 16 a sample of 100 also scales to 0, yet it
                                    // differs from the key 0 and must stay opaque.
                                    if (withKey && image.At(x, y, 0) == key) want[3] = 0;
                                } else {
                                    want = {Scale(image.At(x, y, 2), depth), Scale(image.At(x, y, 1), depth), Scale(image.At(x, y, 0), depth), 255};
                                    if (kind.ColourType == 6) want[3] = Scale(image.At(x, y, 3), depth);
                                    // All three channels have to match; a pixel that shares only
                                    // one or two values with the key stays opaque.
                                    if (withKey && image.At(x, y, 0) == image.Samples[0] && image.At(x, y, 1) == image.Samples[1] &&
                                        image.At(x, y, 2) == image.Samples[2]) {
                                        want[3] = 0;
                                    }
                                }
                                if (Pixel(decoded, static_cast<int>(x), static_cast<int>(y)) != want && ++wrong <= 3) {
                                    ADD_FAILURE() << "pixel " << x << "," << y;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(PNGDecode, SixteenBitSamplesRoundToTheNearestEightBitValue) {
    // Every 16-bit value once, as a 256 x 256 grey image.
    TSampleImage every{256, 256, 16, 1, {}};
    // Value v lands in row v / 256, column v % 256, which is how the check below finds it again.
    for (std::uint32_t v = 0; v < 65536; ++v) every.Samples.push_back(v);
    TPNGObject png;
    png.LoadFromStream(TPngChunks().Ihdr(256, 256, 16, 0).Idat(every.Filtered(false)).Iend().Bytes());
    for (std::uint32_t v = 0; v < 65536; ++v) {
        // Reads only the blue byte, which equals the other two in a grey pixel. Value 255 shows
        // why rounding matters: it must give 1, while its high byte alone would give 0.
        const std::uint8_t got = png.ScanLine(static_cast<int>(v / 256))[4 * (v % 256)];
        ASSERT_EQ(got, (v * 255 + 32767) / 65535) << "value " << v;
    }

    // Colours an editor shows as (128, 255, 0) and (4, 8, 12), whatever the gamma chunk says.
    TSampleImage rgb{2, 1, 16, 3, {32768, 65535, 0, 1000, 2000, 3000}};
    // Loads into the object that still holds the 256 x 256 picture, so the new stream has to
    // replace both size and pixels.
    png.LoadFromStream(TPngChunks().Ihdr(2, 1, 16, 2).Chunk("gAMA", Gama(45455)).Idat(rgb.Filtered(false)).Iend().Bytes());
    EXPECT_EQ(Pixel(png, 0, 0), (TBgra{0, 255, 128, 255}));
    // 1000, 2000 and 3000 round to 4, 8 and 12, where their high bytes would be 3, 7 and 11.
    EXPECT_EQ(Pixel(png, 1, 0), (TBgra{12, 8, 4, 255}));
}

// Two bits can express indices the palette does not define. Such a pixel has no colour to look up
// and is given a fixed one; the stream is not refused.
TEST(PNGDecode, PaletteIndexBeyondThePaletteIsOpaqueBlack) {
    // Two palette entries, one transparency entry; indices 0 to 3 at depth 2.
    TSampleImage indices{4, 1, 2, 1, {0, 1, 2, 3}};
    TPNGObject png;
    png.LoadFromStream(TPngChunks()
                           .Ihdr(4, 1, 2, 3)
                           .Chunk("PLTE", {10, 20, 30, 40, 50, 60})
                           .Chunk("tRNS", {7})
                           .Idat(indices.Filtered(false))
                           .Iend()
                           .Bytes());
    EXPECT_EQ(Pixel(png, 0, 0), (TBgra{30, 20, 10, 7}));
    // The second entry has no tRNS value, so it is opaque.
    EXPECT_EQ(Pixel(png, 1, 0), (TBgra{60, 50, 40, 255}));
    EXPECT_EQ(Pixel(png, 2, 0), (TBgra{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(png, 3, 0), (TBgra{0, 0, 0, 255}));
}

#if KESTROVA_TEST_HAS_LIBPNG
TEST(PNGDecode, DefaultSkinPictureDecodesAsBefore) {
    // The simplified interface, which decoded skins until now, is the reference for an 8-bit
    // picture without colour-space chunks.
    const std::string file = std::string(KESTROVA_SOURCE_DIR) + "/skins/default/src_image.png";
    // libpng requires the structure zeroed and its version set before the read begins.
    png_image ref;
    std::memset(&ref, 0, sizeof ref);
    ref.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&ref, file.c_str()));
    // Set after the header is read and before the buffer is sized, since PNG_IMAGE_SIZE depends on
    // both the dimensions and this format.
    ref.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> expected(PNG_IMAGE_SIZE(ref));
    // A row stride of 0 asks for tightly packed rows. No background is needed because the format
    // keeps alpha.
    ASSERT_TRUE(png_image_finish_read(&ref, nullptr, expected.data(), 0, nullptr));
    TPNGObject png;
    png.LoadFromFile(file);
    ASSERT_EQ(png.Width(), static_cast<int>(ref.width));
    ASSERT_EQ(png.Height(), static_cast<int>(ref.height));
    // One comparison covers the whole picture, so it also requires the object's rows to lie top to
    // bottom in one block without padding.
    EXPECT_EQ(0, std::memcmp(png.ScanLine(0), expected.data(), expected.size()));
}
#endif

TEST(PNGDecode, EightBitImageWrittenBackReadsTheSamePixels) {
    // The pixels with alpha 0 or 1 matter most: 9, 9, 9, 0 must keep its colour, which
    // premultiplying or clearing transparent pixels would destroy.
    TSampleImage rgba{3, 2, 8, 4, {1, 2, 3, 4, 250, 0, 7, 255, 9, 9, 9, 0, 100, 110, 120, 130, 0, 0, 0, 1, 255, 255, 255, 255}};
    TPNGObject png;
    png.LoadFromStream(TPngChunks().Ihdr(3, 2, 8, 6, true).Idat(rgba.Filtered(true)).Iend().Bytes());
    TPNGObject copy;
    copy.Assign(png);
    copy.ScanLineForWrite(0);  // now differs from its stream, so it is encoded anew
    std::vector<std::uint8_t> stream;
    copy.SaveToStream(stream);
    TPNGObject back;
    back.LoadFromStream(stream);
    // Twelve bytes are one row of three pixels.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(0, std::memcmp(back.ScanLine(y), png.ScanLine(y), 12));
}

TEST(PNGDecode, CopiesSharePixelsUntilOneIsWritten) {
    TPNGObject png;
    // The check for 0 below relies on a newly sized image starting with all bytes zero.
    png.SetSize(2, 1);
    TPNGObject copy;
    copy.Assign(png);
    // Compares addresses, not contents: after Assign both objects point at the same row.
    EXPECT_EQ(copy.ScanLine(0), png.ScanLine(0));
    // Asking for a writable row gives the copy its own pixels first, so the write must not show in
    // png.
    copy.ScanLineForWrite(0)[0] = 99;
    EXPECT_EQ(png.ScanLine(0)[0], 0);
    EXPECT_EQ(copy.ScanLine(0)[0], 99);
}

// Hostile and damaged streams: each is refused with a message naming the defect, or decodes to
// a defined picture without reading what follows its rows.
TEST(PNGDecode, HostileStreamsAreRefusedOrStopAtTheLastRow) {
    // The leading 0 is the row's filter type, followed by red, green, blue and alpha.
    const std::vector<std::uint8_t> oneRow = {0, 10, 20, 30, 255};  // 1 x 1 RGBA
    // Rows complete in the first image data chunk; a damaged chunk after them is never read.
    const auto compressed = TPngChunks::Deflate(oneRow);
    const auto damagedAfterRows = TPngChunks()
                                      .Ihdr(1, 1, 8, 6)
                                      .Chunk("IDAT", compressed)
                                      .Chunk("IDAT", std::vector<std::uint8_t>(1000, 0xE7), true)
                                      .Iend()
                                      .Bytes();

    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Stream;
        const char* Defect;  // nullptr: decodes to the one pixel 30, 20, 10, 255
    };
    // Less than one row of the declared image, which would take 1 + 8192 * 4 = 32769 bytes.
    std::vector<std::uint8_t> rows8192(8193, 0);
    // Each fragment pins the reason for the refusal, so a stream turned down for some other defect
    // fails too. The 8192 x 8192 case also fixes an order: it exceeds the budget of 1000 pixels as
    // well, yet the message must be about the data.
    const TCase cases[] = {
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "signature"},
        {"8192 x 8192 declared, one small IDAT",
         TPngChunks().Ihdr(8192, 8192, 8, 6).Idat(rows8192).Iend().Bytes(), "cannot hold"},
        {"rows missing", TPngChunks().Ihdr(1, 3, 8, 6).Idat(oneRow).Iend().Bytes(), "before the last row"},
        {"no image data", TPngChunks().Ihdr(1, 1, 8, 6).Iend().Bytes(), "IEND"},
        {"far more compressed data than rows",
         TPngChunks().Ihdr(1, 1, 8, 6).IdatRaw(std::vector<std::uint8_t>(200000, 0)).Iend().Bytes(), "far more"},
        {"unknown critical chunk", TPngChunks().Ihdr(1, 1, 8, 6).Chunk("ABCD", {1}).Idat(oneRow).Iend().Bytes(), "ABCD"},
        {"damaged header checksum", TPngChunks().Chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}, true).Idat(oneRow).Iend().Bytes(), "CRC"},
        {"27-bit wide", TPngChunks().Ihdr(1u << 27, 1, 8, 6).Idat(oneRow).Iend().Bytes(), "IHDR"},
        {"damaged image data after the last row", damagedAfterRows, nullptr},
        {"no IEND", TPngChunks().Ihdr(1, 1, 8, 6).Idat(oneRow).Bytes(), nullptr},
        {"damaged ancillary chunk", TPngChunks().Ihdr(1, 1, 8, 6).Chunk("tEXt", {'a', 0, 'b'}, true).Idat(oneRow).Iend().Bytes(), nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPNGObject png;
        // A new budget for each case, so the amounts checked below do not depend on earlier cases.
        TPNGObject::TPixelBudget budget{1000};
        if (c.Defect == nullptr) {
            ASSERT_NO_THROW(png.LoadFromStream(c.Stream, &budget));
            EXPECT_EQ(Pixel(png, 0, 0), (TBgra{30, 20, 10, 255}));
            // One decoded pixel costs one unit.
            EXPECT_EQ(budget.Left, 999);
            continue;
        }
        // Caught by hand because the message has to be examined.
        try {
            png.LoadFromStream(c.Stream, &budget);
            ADD_FAILURE() << "decoded";
        } catch (const EPNGError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Defect), std::string::npos) << e.what();
        }
        EXPECT_TRUE(png.Empty());
        EXPECT_EQ(budget.Left, 1000) << "a refused stream keeps no budget";
    }
}

TEST(PNGDecode, PixelBudgetIsTakenBeforeAllocatingAndRefusesWhatExceedsIt) {
    // Each image is 8 x 8 = 64 pixels, so a budget of 100 covers one and leaves 36, too little for
    // a second.
    TSampleImage grey{8, 8, 8, 1, std::vector<std::uint32_t>(64, 5)};
    const auto stream = TPngChunks().Ihdr(8, 8, 8, 0).Idat(grey.Filtered(false)).Iend().Bytes();
    TPNGObject::TPixelBudget budget{100};
    TPNGObject first, second;
    first.LoadFromStream(stream, &budget);
    EXPECT_EQ(budget.Left, 36);
    try {
        second.LoadFromStream(stream, &budget);
        ADD_FAILURE() << "the budget was exceeded";
    } catch (const EPNGError& e) {
        EXPECT_NE(std::string(e.what()).find("pixel budget"), std::string::npos) << e.what();
    }
    // The failed load must leave the remainder as the first one left it.
    EXPECT_EQ(budget.Left, 36);
}

TEST(PNGDecode, FileThatIsNotRegularIsRefusedWithItsName) {
    try {
        TPNGObject png;
        png.LoadFromFile("/");
        ADD_FAILURE() << "a directory decoded";
    } catch (const EPNGError& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only there, so this tests that the message
        // begins with the file name and a colon.
        EXPECT_EQ(message.rfind("/: ", 0), 0u) << message;
        EXPECT_NE(message.find("is a folder"), std::string::npos) << message;
    }
}

TEST(PNGDecode, InterlacedImagesOfEverySmallSizeDecodeLikeProgressiveOnes) {
    // Sizes 1 to 9 cover less than one 8 x 8 Adam7 block up to just over one. Small sizes leave
    // some passes without pixels, and those store no bytes at all: an image up to 4 wide has
    // nothing in the second pass, which starts at column 4.
    for (std::uint32_t w = 1; w <= 9; ++w) {
        for (std::uint32_t h = 1; h <= 9; ++h) {
            TSampleImage image{w, h, 8, 4, {}};
            // The factor 37 is odd, so the values repeat only after 256 samples, or 64 pixels, and
            // a misplaced pixel shows up.
            for (std::uint32_t i = 0; i < w * h * 4; ++i) image.Samples.push_back((i * 37 + w * 11 + h) % 256);
            TPNGObject plain, interlaced;
            plain.LoadFromStream(TPngChunks().Ihdr(w, h, 8, 6).Idat(image.Filtered(false)).Iend().Bytes());
            ASSERT_NO_THROW(interlaced.LoadFromStream(TPngChunks().Ihdr(w, h, 8, 6, true).Idat(image.Filtered(true)).Iend().Bytes()))
                << w << "x" << h;
            for (std::uint32_t y = 0; y < h; ++y) {
                ASSERT_EQ(0, std::memcmp(plain.ScanLine(static_cast<int>(y)), interlaced.ScanLine(static_cast<int>(y)), w * 4))
                    << w << "x" << h << " row " << y;
            }
        }
    }
}
