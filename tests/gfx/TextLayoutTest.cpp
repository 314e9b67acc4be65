// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/FontEngine.h>
#include <kestrova/gfx/TextLayout.h>

using namespace Kestrova::Platform;

namespace {

// A font where every character is 10 pixels wide and a dot 4, so "..." is 12.
std::int32_t FixedAdvance(char32_t c) { return c == U'.' ? 4 : 10; }

// Keeps only the low byte of each character, which is enough for the ASCII texts laid out here.
std::string Narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

// Lays text out with the fixed-width font and returns the lines as plain strings. On the way it
// checks that each line's stored width matches a fresh measurement, so a cut that forgot to update
// the width fails in each test case.
std::vector<std::string> Lines(const std::string& text, std::uint32_t flags, std::int32_t width) {
    std::vector<std::string> out;
    for (const TTextLine& line : LayoutText(DecodeUtf8(text), flags, width, FixedAdvance)) {
        EXPECT_EQ(line.Width, MeasureText(line.Text, FixedAdvance));
        out.push_back(Narrow(line.Text));
    }
    return out;
}

// Expected holds one string per line; an empty list means no line at all, unlike a list with one
// empty string.
struct TLayoutCase {
    const char* Name;
    std::string Text;
    std::uint32_t Flags;
    std::int32_t Width;
    std::vector<std::string> Expected;
};

// dtSingleLine prevails over dtWordBreak here: the cases using this set expect a single line cut
// with dots, not a wrapped text.
constexpr std::uint32_t Caption = dtWordEllipsis | dtSingleLine | dtWordBreak | dtVCenter;

}  // namespace

TEST(TextLayout, BreaksAndCutsLinesByFlags) {
    // Widths follow from 10 per character and 12 for the dots. "alpha beta..." takes 100 + 12 =
    // 112, so it fits at 112 but falls back to "alpha..." at 100. At 60, "abcd..." takes 52 and a
    // fifth letter would make 62. In "ab cd" at 42 the dots leave room for three characters, and
    // the blank among them is dropped.
    const TLayoutCase cases[] = {
        {"fits", "short", Caption, 100, {"short"}},
        {"word ellipsis keeps whole words", "alpha beta gamma", Caption, 100, {"alpha..."}},
        {"word ellipsis takes every word that fits", "alpha beta gamma", Caption, 112, {"alpha beta..."}},
        {"first word too long is cut by characters", "abcdefghijkl mn", Caption, 60, {"abcd..."}},
        {"end ellipsis cuts characters", "alpha beta gamma", dtSingleLine | dtEndEllipsis, 100, {"alpha be..."}},
        {"end ellipsis drops trailing blanks", "ab cd", dtSingleLine | dtEndEllipsis, 42, {"ab..."}},
        {"only dots fit", "abc", Caption, 8, {".."}},
        {"nothing fits", "abc", Caption, 0, {""}},
        {"no ellipsis flag overflows", "alpha beta", dtSingleLine, 30, {"alpha beta"}},
        {"single line shows breaks as blanks", "a\nb", dtSingleLine, 100, {"a b"}},
        {"line breaks", "a\nb\r\nc", dtLeft, 100, {"a", "b", "c"}},
        {"empty paragraph", "a\n\nb", dtLeft, 100, {"a", "", "b"}},
        {"word wrap", "one two three", dtWordBreak, 75, {"one two", "three"}},
        {"long word gets its own line", "a verylongword b", dtWordBreak, 50, {"a", "verylongword", "b"}},
        {"wrap with ellipsis cuts the long word", "a verylongword b", dtWordBreak | dtEndEllipsis, 50,
         {"a", "ver...", "b"}},
        {"wrap at zero width puts each word on a line", "ab cd", dtWordBreak, 0, {"ab", "cd"}},
        {"calcrect measures without cutting", "alpha beta", Caption | dtCalcRect, 30, {"alpha beta"}},
        {"prefix hides the ampersand", "&Open", dtSingleLine, 100, {"Open"}},
        {"double ampersand shows one", "a&&b", dtSingleLine, 100, {"a&b"}},
        {"trailing ampersand shows nothing", "end&", dtSingleLine, 100, {"end"}},
        {"no prefix keeps ampersands", "&Open", dtSingleLine | dtNoPrefix, 100, {"&Open"}},
        {"empty text has no line", "", Caption, 100, {}},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> lines = Lines(c.Text, c.Flags, c.Width);
        EXPECT_EQ(lines, c.Expected);
        // With dtCalcRect nothing is cut, so the width limit applies only without it.
        if ((c.Flags & (dtWordEllipsis | dtEndEllipsis)) != 0 && (c.Flags & dtCalcRect) == 0) {
            for (const std::string& line : lines) {
                // A line without the full three dots was not shortened to fit beside them, so it
                // is left to the exact comparison above.
                if (line.find("...") == std::string::npos) continue;
                EXPECT_LE(MeasureText(DecodeUtf8(line), FixedAdvance), c.Width) << line;
            }
        }
    }
}

TEST(TextLayout, PrefixUnderlinesFollowTheCharacters) {
    auto lines = LayoutText(U"Save &As", dtSingleLine, 1000, FixedAdvance);
    ASSERT_EQ(lines.size(), 1u);
    // The index counts characters of the shown text, after the ampersand is gone: in "Save As" the
    // A is at 5.
    EXPECT_EQ(lines[0].Underlined, std::vector<std::int32_t>{5});
    // A cut that removes the underlined character removes its underline.
    lines = LayoutText(U"Save &As", dtSingleLine | dtEndEllipsis, 42, FixedAdvance);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Narrow(lines[0].Text), "Sav...");
    EXPECT_TRUE(lines[0].Underlined.empty());
    // Here the ampersand is an ordinary character and marks nothing.
    lines = LayoutText(U"&Save", dtSingleLine | dtNoPrefix, 1000, FixedAdvance);
    EXPECT_TRUE(lines[0].Underlined.empty());
}

TEST(TextLayout, PlacesLinesInTheRectangle) {
    const TRect r{10, 20, 110, 60};  // 100 x 40
    // The text is 31 wide and 13 high, odd sizes that make the halving round down: centred it
    // starts at 10 + 34 = 44, and vertically at 20 + 13 = 33.
    struct {
        std::uint32_t Flags;
        std::int32_t Left;
        std::int32_t Top;
    } const cases[] = {
        {dtLeft, 10, 20},
        {dtCenter, 10 + (100 - 31) / 2, 20},
        {dtRight, 110 - 31, 20},
        {dtSingleLine | dtVCenter, 10, 20 + (40 - 13) / 2},
        {dtSingleLine | dtBottom, 10, 60 - 13},
        {dtVCenter, 10, 20},  // vertical placement applies to single lines only
        {dtBottom, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        EXPECT_EQ(LineLeft(r, 31, c.Flags), c.Left);
        EXPECT_EQ(TextTop(r, 13, 1, c.Flags), c.Top);
    }
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    // One character of each encoded length, from one byte to four.
    EXPECT_EQ(DecodeUtf8("A\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'A', 0x416, 0x20AC, 0x1F600}));
    // A stray continuation byte, a cut sequence, an overlong form and a surrogate each give U+FFFD.
    EXPECT_EQ(DecodeUtf8("\x80"), std::u32string(1, 0xFFFD));
    // A lead byte that promises a second byte the text does not have.
    EXPECT_EQ(DecodeUtf8("\xD0"), std::u32string(1, 0xFFFD));
    // Malformed sequences are replaced byte by byte, not as a whole: this overlong slash gives two
    // marks, and the three-byte surrogate below gives three.
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));
}
