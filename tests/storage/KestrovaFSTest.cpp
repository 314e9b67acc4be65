// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaFS.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/storage/SkinBytes.h"
#include "tests/storage/TempDir.h"

namespace Kestrova {
namespace {

using Platform::TFontStyles;
using Platform::TPNGObject;
using Testing::Le32At;
using Testing::ReadBytes;
using Testing::TSkinBytes;
using Testing::TTempDir;
using Testing::WriteBytes;

std::unique_ptr<TPNGObject> SmallImage(int w, int h) {
    auto image = std::make_unique<TPNGObject>();
    image->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image->ScanLineForWrite(y);
        for (int x = 0; x < w; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(x * 40);
            row[4 * x + 1] = static_cast<std::uint8_t>(y * 40);
            row[4 * x + 2] = 200;
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

class KestrovaFSTest : public ::testing::Test {
protected:
    TTempDir FDir;
    std::string FFile = FDir.File("skin.kvs");
};

TEST_F(KestrovaFSTest, EmptyContainerIsTheBareHeader) {
    { TKestrovaFS fs(FFile, false); }
    std::vector<std::uint8_t> expected = TSkinBytes(34).Bytes();
    expected[26] = 34;  // payload offset
    EXPECT_EQ(ReadBytes(FFile), expected);
    ASSERT_EQ(expected.size(), 34u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data())), "Kestrova SKIN");
    EXPECT_EQ(Le32At(expected, 14), 0u);  // content end
    EXPECT_EQ(Le32At(expected, 30), 0u);  // checksum of nothing
}

TEST_F(KestrovaFSTest, OneValueEntryLayoutIsByteExact) {
    {
        TKestrovaFS fs(FFile, false);
        fs.AddInteger("a", 7);
    }
    TSkinBytes expected(50);
    expected.Entry(2, 1, 50, 4, 52).Ascii16("a").Put32(7);
    std::vector<std::uint8_t> bytes = expected.Bytes();
    bytes[14] = 56;  // content end
    for (int i = 26; i < 30; ++i) bytes[i] = i == 26 ? 52 : 0;  // payload offset
    EXPECT_EQ(ReadBytes(FFile), bytes);
    EXPECT_EQ(bytes.size(), 56u);
}

TEST_F(KestrovaFSTest, EveryKindRoundTrips) {
    {
        TKestrovaFS fs(FFile, false);
        fs.AddImage("src_image", SmallImage(5, 3));
        fs.AddInteger("colour", static_cast<std::int32_t>(0xFF123456u));
        fs.AddString("empty", "");
        fs.AddString("rect", "0,0,$form.width,24");
        fs.AddFont("font_window_caption", "Tahoma", 8, 0x00ABCDEF, {Platform::fsBold, Platform::fsStrikeOut});
        fs.AddInteger("after_font", -5);
    }
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 6);
    TKestrovaFSItem image = fs.GetItem(0);
    EXPECT_EQ(image.DataType, kfImage);
    EXPECT_FALSE(image.Loaded);
    EXPECT_EQ(image.Image(), nullptr);

    fs.SetImageLoaded(0, true);
    TPNGObject* decoded = fs.GetItem(0).Image();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 5);
    EXPECT_EQ(decoded->Height(), 3);
    EXPECT_EQ(decoded->ScanLine(2)[4 * 4], 160);
    fs.SetImageLoaded(0, true);  // asking again keeps the same object
    EXPECT_EQ(fs.GetItem(0).Image(), decoded);
    fs.SetImageLoaded(0, false);
    EXPECT_FALSE(fs.GetItem(0).Loaded);
    EXPECT_EQ(fs.GetItem(0).Image(), nullptr);

    EXPECT_EQ(*fs.GetItem(1).Integer(), static_cast<std::int32_t>(0xFF123456u));
    EXPECT_EQ(*fs.GetItem(2).String(), "");
    EXPECT_EQ(fs.GetItem(2).Size, 0);
    EXPECT_EQ(*fs.GetItem(3).String(), "0,0,$form.width,24");
    const TKestrovaFSFont* font = fs.GetItem(4).Font();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name, "Tahoma");
    EXPECT_EQ(font->Size, 8);
    EXPECT_EQ(font->Color, 0x00ABCDEFu);
    EXPECT_EQ(font->Style, 0x9);
    // The font payload is exactly 12 + 2n bytes and the next payload follows it directly.
    EXPECT_EQ(fs.GetItem(4).Size, 12 + 2 * 6);
    EXPECT_EQ(fs.GetItem(5).Offset, fs.GetItem(4).Offset + 24u);
    EXPECT_EQ(*fs.GetItem(5).Integer(), -5);
}

// The directory, names and texts are read from the first block the checksum read; a container
// longer than that block has names and texts inside it, across its end and after it, and every
// one must come back whole.
TEST_F(KestrovaFSTest, EntriesAcrossTheEndOfTheFirstReadBlockRoundTrip) {
    constexpr int Count = 2500;
    const auto name = [](int i) { return "window_entry_" + std::to_string(i); };
    const auto text = [](int i) { return std::to_string(i) + "," + std::to_string(i * 7) + ",$form.width-" + std::to_string(i); };
    {
        TKestrovaFS fs(FFile, false);
        fs.AddImage("src_image", SmallImage(5, 3));
        for (int i = 0; i < Count; ++i) fs.AddString(name(i), text(i));
    }
    ASSERT_GT(ReadBytes(FFile).size(), 2u * 64 * 1024);
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), Count + 1);
    EXPECT_EQ(fs.SkippedCount(), 0u);
    int wrong = 0;
    for (int i = 0; i < Count; ++i) {
        const TKestrovaFSItem item = fs.GetItem(i + 1);
        wrong += item.Name != name(i) || item.String() == nullptr || *item.String() != text(i);
    }
    EXPECT_EQ(wrong, 0);
    fs.SetImageLoaded(0, true);
    ASSERT_NE(fs.GetItem(0).Image(), nullptr);
    EXPECT_EQ(fs.GetItem(0).Image()->Width(), 5);
}

TEST_F(KestrovaFSTest, NonAsciiNamesStoreTheirUtf16UnitCount) {
    const std::string name = "k\xC3\xA9y\xF0\x9F\x98\x80";  // k, e-acute, y, one astral character
    {
        TKestrovaFS fs(FFile, false);
        fs.AddFont(name, "\xD0\x90rial", 9, 0, {});
        fs.AddInteger("z", 1);
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(FFile);
    EXPECT_EQ(bytes[34 + 2], 5);                       // k, é, y and a surrogate pair
    EXPECT_EQ(Le32At(bytes, 26), 66u + 2 * (5 + 1));   // payload offset from unit counts
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 2);
    EXPECT_EQ(fs.GetItem(0).Name, name);
    EXPECT_EQ(fs.GetItem(0).Font()->Name, "\xD0\x90rial");
    EXPECT_EQ(*fs.GetItem(1).Integer(), 1);
}

TEST(KestrovaFSUtf, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");       // overlong
    // A lone surrogate in its three-byte form is kept both ways, so a name read from a file is
    // written back with the same units.
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), std::u16string(1, char16_t(0xD800)));
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");        // cut short
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xED\xA0\x80x");
}

TEST_F(KestrovaFSTest, AnyChangedByteOfTheMagicOrFromOffset34LoadsEmptyButHeaderFieldsDoNot) {
    {
        TKestrovaFS fs(FFile, false);
        fs.AddInteger("a", 7);
        fs.AddString("b", "xyz");
    }
    const std::vector<std::uint8_t> good = ReadBytes(FFile);
    struct Case { std::size_t offset; int expectedCount; };
    for (Case c : {Case{0, 0}, Case{5, 0}, Case{14, 2}, Case{34, 0}, Case{35, 0}, Case{66, 0},
                   Case{good.size() - 1, 0}}) {
        std::vector<std::uint8_t> bytes = good;
        bytes[c.offset] ^= 0x40;
        WriteBytes(FFile, bytes);
        TKestrovaFS fs(FFile, true);
        EXPECT_EQ(fs.Count(), c.expectedCount) << "offset " << c.offset;
    }
}

TEST(KestrovaFSStyle, FlagsAndStylesConvert) {
    struct Case { std::uint16_t flags; TFontStyles style; };
    const Case cases[] = {
        {0x0000, {}},
        {0x0005, {Platform::fsBold, Platform::fsUnderline}},
        {0xFFF2, {Platform::fsItalic}},
        {0x000F, {Platform::fsBold, Platform::fsItalic, Platform::fsUnderline, Platform::fsStrikeOut}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlagsToFontStyle(c.flags), c.style) << c.flags;
        EXPECT_EQ(FontStyleToFlags(c.style), c.flags & 0xF) << c.flags;
    }
}

// Hand-made files: each must load without reading outside the file or the payload, and say why
// it left each entry out.
TEST_F(KestrovaFSTest, HostileDirectoriesLoadSoundly) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> names;    // names loaded, in order
        std::vector<std::string> skipped;  // "entry: reason" of the entries left out, in order
    };
    const std::string beyond = "its payload lies beyond the end of the file";
    std::vector<Case> cases;
    {   // names offset one entry short of the two written: only one entry is read
        TSkinBytes s(50);
        s.Entry(2, 1, 66, 4, 70).Entry(2, 1, 68, 4, 74).Ascii16("a").Ascii16("b").Put32(1).Put32(2);
        cases.push_back({"names offset cuts the directory", s.Bytes(), {"a"}, {}});
    }
    {   // an unknown kind is skipped, the rest load
        TSkinBytes s(66);
        s.Entry(9, 1, 66, 4, 70).Entry(2, 1, 68, 4, 74).Ascii16("a").Ascii16("b").Put32(1).Put32(2);
        cases.push_back({"unknown kind", s.Bytes(), {"b"}, {"0: unknown kind 9"}});
    }
    {   // a name and a payload beyond the end of the file are skipped
        TSkinBytes s(82);
        s.Entry(2, 1, 5000, 4, 86).Entry(3, 1, 82, 100000, 84).Entry(4, 1, 84, 0, 0xFFFFFFF0u)
            .Ascii16("a").Ascii16("b").Put32(1);
        cases.push_back({"out of the file", s.Bytes(), {},
                         {"0: its name lies beyond the end of the file", "1: " + beyond, "2: " + beyond}});
    }
    {   // a value whose four bytes run past the end, and one whose shorter payload fits
        TSkinBytes s(66);
        s.Entry(2, 1, 66, 4, 72).Entry(2, 1, 68, 2, 70).Ascii16("v").Ascii16("w").Put16(5);
        cases.push_back({"value beyond the end", s.Bytes(), {"w"}, {"0: " + beyond}});
    }
    {   // directory entries running off the end of the file stop the scan
        TSkinBytes s(0xFFFFFFFFu);
        s.Entry(2, 1, 50, 4, 52).Ascii16("a").Put32(7);
        cases.push_back({"names offset far beyond the file", s.Bytes(), {"a"},
                         {"1: the directory runs past the end of the file"}});
    }
    {   // a directory offset past the end checksums nothing
        TSkinBytes s(0xFFFFFFFFu, 0xFFFFFFF0u);
        cases.push_back({"directory offset past the end", s.Bytes(), {},
                         {"0: the directory runs past the end of the file"}});
    }
    {   // a font whose face runs past the end is skipped, and so is one whose count does
        TSkinBytes s(66);
        s.Entry(4, 1, 66, 12, 70).Entry(4, 1, 68, 2, 84).Ascii16("f").Ascii16("g").Put16(40000).Put32(0);
        cases.push_back({"font face beyond the end", s.Bytes(), {}, {"0: " + beyond, "1: " + beyond}});
    }
    {   // a font whose face, size, colour and style all fit loads them in that order
        TSkinBytes s(50);
        s.Entry(4, 1, 50, 16, 52).Ascii16("f").Put16(2).Ascii16("ab").Put32(9).Put32(0x00112233u).Put16(0x0003);
        cases.push_back({"font that fits", s.Bytes(), {"f"}, {}});
    }
    cases.push_back({"file shorter than the header", std::vector<std::uint8_t>(20, 0), {}, {}});
    for (const Case& c : cases) {
        WriteBytes(FFile, c.bytes);
        TKestrovaFS fs(FFile, true);
        std::vector<std::string> names;
        for (int i = 0; i < fs.Count(); ++i) names.push_back(fs.GetItem(i).Name);
        EXPECT_EQ(names, c.names) << c.what;
        std::vector<std::string> skipped;
        for (const TKestrovaFSSkip& skip : fs.Skipped()) skipped.push_back(std::to_string(skip.Entry) + ": " + skip.Reason);
        EXPECT_EQ(skipped, c.skipped) << c.what;
        EXPECT_EQ(fs.SkippedCount(), c.skipped.size()) << c.what;
        if (c.what == std::string("font that fits")) {
            ASSERT_EQ(fs.Count(), 1);
            const TKestrovaFSFont* font = fs.GetItem(0).Font();
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->Name, "ab");
            EXPECT_EQ(font->Size, 9);
            EXPECT_EQ(font->Color, 0x00112233u);
            EXPECT_EQ(font->Style, 0x0003);
        }
    }
}

TEST_F(KestrovaFSTest, ValueEntriesReadAtMostFourBytes) {
    TSkinBytes s(66);
    s.Entry(2, 1, 66, 2, 70).Entry(2, 1, 68, 9, 72).Ascii16("s").Ascii16("l")
        .Put16(0x1234).Put32(0xAABBCCDDu).Put32(0x11111111u).Put8(0x22);
    WriteBytes(FFile, s.Bytes());
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 2);
    EXPECT_EQ(*fs.GetItem(0).Integer(), 0x1234);  // short payload: zero-extended
    EXPECT_EQ(static_cast<std::uint32_t>(*fs.GetItem(1).Integer()), 0xAABBCCDDu);
}

TEST_F(KestrovaFSTest, MissingFileLoadsEmpty) {
    TKestrovaFS fs(FDir.File("absent.kvs"), true);
    EXPECT_EQ(fs.Count(), 0);
}

TEST_F(KestrovaFSTest, UndecodableImageRaisesAndStaysLoadedWithoutPicture) {
    TSkinBytes s(50);
    s.Entry(1, 1, 50, 4, 52).Ascii16("i").Put32(0x474E5089u);
    WriteBytes(FFile, s.Bytes());
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 1);
    EXPECT_THROW(fs.SetImageLoaded(0, true), Platform::EPNGError);
    EXPECT_TRUE(fs.GetItem(0).Loaded);
    EXPECT_EQ(fs.GetItem(0).Image(), nullptr);
}

TEST_F(KestrovaFSTest, ImagePayloadBeyondTheFileRaisesWithoutAllocatingIt) {
    TSkinBytes s(50);
    s.Entry(1, 1, 50, 0x7FFFFFF0u, 52).Ascii16("i");
    WriteBytes(FFile, s.Bytes());
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 1);
    EXPECT_THROW(fs.SetImageLoaded(0, true), Platform::EPNGError);
}

TEST_F(KestrovaFSTest, RewritingALongerFileKeepsItsTailAndStillLoads) {
    {
        TKestrovaFS fs(FFile, false);
        fs.AddString("long", std::string(200, 'x'));
    }
    const std::size_t oldSize = ReadBytes(FFile).size();
    {
        TKestrovaFS fs(FFile, false);
        fs.AddInteger("a", 3);
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(FFile);
    EXPECT_EQ(bytes.size(), oldSize);
    EXPECT_EQ(Le32At(bytes, 14), 56u);
    TKestrovaFS fs(FFile, true);
    ASSERT_EQ(fs.Count(), 1);
    EXPECT_EQ(*fs.GetItem(0).Integer(), 3);
}

TEST_F(KestrovaFSTest, WriterRefusesWhatTheFileCannotHold) {
    TKestrovaFS fs(FFile, false);
    EXPECT_THROW(fs.AddImage("none", nullptr), EKestrovaFSError);
    EXPECT_THROW(fs.AddImage("blank", std::make_unique<TPNGObject>()), EKestrovaFSError);
    EXPECT_THROW(fs.AddInteger(std::string(65536, 'n'), 1), EKestrovaFSError);
    EXPECT_THROW(fs.AddFont("f", std::string(65536, 'n'), 1, 0, {}), EKestrovaFSError);
    EXPECT_EQ(fs.Count(), 0);
    fs.AddInteger(std::string(65535, 'n'), 1);
    EXPECT_EQ(fs.Count(), 1);
}

TEST(KestrovaFSCommit, ReportsAFailedWrite) {
    TKestrovaFS fs("/dev/full", false);
    fs.AddInteger("a", 1);
    EXPECT_THROW(fs.Commit(), EKestrovaFSError);
}

TEST(KestrovaFSCommit, OpeningAnUnwritablePathRaises) {
    EXPECT_THROW(TKestrovaFS("/nonexistent-dir/skin.kvs", false), EKestrovaFSError);
}

}  // namespace
}  // namespace Kestrova
