// SPDX-License-Identifier: MIT
// Shaped text: Arabic joined and read right to left, Hebrew mixed with Latin, CJK through a fallback
// face, combining marks over their bases, kerning, shaped widths in measuring and alignment, and
// the caches staying bounded. The pictures are compared with goldens made with the set-up's fonts
// (DejaVu Sans, WenQuanYi Micro Hei).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/FontEngine.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/TextShaper.h>

using namespace Kestrova::Platform;

namespace {

void SetSans(TFont& font, int size = 12) {
    font.SetName("DejaVu Sans");
    font.SetSize(size);
    font.SetColor(clBlack);
}

std::shared_ptr<TFontInstance> SansInstance(int size = 12) {
    TFont font;
    SetSans(font, size);
    return FontEngine().Instance(font);
}

// A white picture that text is drawn on, made opaque again afterwards as callers do.
class TPicture {
public:
    TPicture(int width, int height) : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height * 4, 255) {}
    TPixelView View() { return TPixelView{Pixels.data(), Width, Height, Width * 4}; }
    // Columns holding a pixel that text painted (alpha 0), as [first, last + 1).
    std::pair<int, int> PaintedColumns() const {
        int first = Width;
        int last = -1;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Pixels[(static_cast<std::size_t>(y) * Width + x) * 4 + 3] == 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last + 1};
    }
    void Seal() {
        for (std::size_t i = 3; i < Pixels.size(); i += 4) Pixels[i] = 255;
    }
    void Save(const std::string& fileName) const {
        TPNGObject png;
        png.SetSize(Width, Height);
        for (int y = 0; y < Height; ++y)
            std::copy_n(Pixels.data() + static_cast<std::size_t>(y) * Width * 4, Width * 4, png.ScanLineForWrite(y));
        png.SaveToFile(fileName);
    }
    int Width;
    int Height;
    std::vector<std::uint8_t> Pixels;
};

// Draws text into a picture of the given size with flags, checks that only painted pixels got alpha
// 0, saves it under name and compares it with the golden of that name where the fonts are the ones
// it was made with.
void DrawAndCompare(const std::string& name, const std::string& text, int width, std::uint32_t flags,
                    const std::string& needFamily = {}) {
    TPicture picture(width, 24);
    TCanvas canvas;
    canvas.SetHandle(picture.View());
    SetSans(canvas.Font());
    canvas.Brush().SetStyle(bsClear);
    TRect r{2, 0, width - 2, 24};
    canvas.DrawTextRect(text, r, flags);
    canvas.SetHandle(TPixelView{});
    const auto [first, last] = picture.PaintedColumns();
    ASSERT_LT(first, last) << "nothing painted";
    picture.Seal();
    picture.Save(name + ".png");

    const std::string golden = std::string(KESTROVA_FIXTURES) + "/gfx/" + name + ".png";
    const std::shared_ptr<TFontInstance> font = SansInstance();
    // The goldens were made with DejaVu Sans; another face draws other pixels. A missing golden
    // file is a fault of the tree, not of the set-up, and fails when it is read below.
    if (font->Match().Family != "DejaVu Sans")
        GTEST_FAIL() << "the goldens were made with DejaVu Sans, but the sans face is " << font->Match().Family
                     << " (fonts-dejavu-core, installed by scripts/setup.sh)";
    if (!needFamily.empty()) {
        const std::shared_ptr<const TShapedLine> line = ShapeText(*font, DecodeUtf8(text));
        const bool found = std::any_of(line->Fonts.begin(), line->Fonts.end(),
                                       [&](const auto& f) { return f->Match().Family == needFamily; });
        if (!found) GTEST_FAIL() << "the fallback face is not " << needFamily << " (fonts-wqy-microhei, installed by scripts/setup.sh)";
    }
    TPNGObject expected;
    expected.LoadFromFile(golden);
    ASSERT_EQ(expected.Width(), width);
    int differing = 0;
    for (int y = 0; y < picture.Height; ++y)
        differing += !std::equal(expected.ScanLine(y), expected.ScanLine(y) + width * 4,
                                 picture.Pixels.data() + static_cast<std::size_t>(y) * width * 4);
    EXPECT_EQ(differing, 0) << "rows differ from the golden " << golden;
}

constexpr std::uint32_t Single = dtSingleLine | dtVCenter;

// The logical index of a glyph's character, for each glyph from left to right.
std::vector<std::int32_t> VisualClusters(const TShapedLine& line) {
    std::vector<std::int32_t> out;
    for (const TShapedGlyph& g : line.Glyphs) out.push_back(g.Cluster);
    return out;
}

TEST(TextShaping, ArabicJoinsAndReadsRightToLeft) {
    const std::shared_ptr<TFontInstance> font = SansInstance();
    const std::u32string salam = U"\u0633\u0644\u0627\u0645";  // salaam: seen, lam, alef, meem
    const std::shared_ptr<const TShapedLine> line = ShapeText(*font, salam);
    EXPECT_TRUE(line->RightToLeft);
    // Lam and alef join into one ligature; the rest are single glyphs, the first letter rightmost.
    const std::vector<std::int32_t> clusters = VisualClusters(*line);
    ASSERT_FALSE(clusters.empty());
    EXPECT_EQ(clusters.front(), 3);
    EXPECT_EQ(clusters.back(), 0);
    EXPECT_LT(line->Glyphs.size(), salam.size()) << "lam-alef ligature";
    // Seen at the start of a word takes its initial form, not the isolated one the cmap gives.
    EXPECT_NE(line->Glyphs.back().Index, font->CharIndex(U'\u0633'));
    DrawAndCompare("text-arabic", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85", 120, Single);
}

TEST(TextShaping, HebrewWithLatinKeepsEachRunInItsOwnDirection) {
    const std::shared_ptr<TFontInstance> font = SansInstance();
    // "shalom world": a right-to-left paragraph; the Latin word sits to the left of the Hebrew one
    // and reads left to right.
    const std::shared_ptr<const TShapedLine> line = ShapeText(*font, U"\u05E9\u05DC\u05D5\u05DD world");
    EXPECT_TRUE(line->RightToLeft);
    EXPECT_EQ(VisualClusters(*line), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 4, 3, 2, 1, 0}));
    // A left-to-right paragraph with a Hebrew word inside keeps the word's letters reversed in place.
    const std::shared_ptr<const TShapedLine> latin = ShapeText(*font, U"ab \u05D0\u05D1 cd");
    EXPECT_FALSE(latin->RightToLeft);
    EXPECT_EQ(VisualClusters(*latin), (std::vector<std::int32_t>{0, 1, 2, 4, 3, 5, 6, 7}));
    DrawAndCompare("text-hebrew-latin", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world 2024", 140, Single);
}

TEST(TextShaping, CharactersTheFaceLacksComeFromACachedFallback) {
    const std::shared_ptr<TFontInstance> font = SansInstance();
    ASSERT_EQ(font->CharIndex(U'\u4E2D'), 0u) << "the test needs a primary face without CJK";
    const std::shared_ptr<const TShapedLine> line = ShapeText(*font, U"Kestrova \u4E2D\u6587");
    ASSERT_EQ(line->Fonts.size(), 1u);
    TFontInstance* cjk = line->Fonts.front().get();
    for (const TShapedGlyph& g : line->Glyphs) {
        const bool han = g.Cluster >= 9;
        EXPECT_EQ(g.Font, han ? cjk : font.get()) << g.Cluster;
        EXPECT_NE(g.Index, 0u) << "no missing-glyph box at " << g.Cluster;
    }
    EXPECT_EQ(cjk->PixelSize(), font->PixelSize());
    // The same face serves the script again without a new search.
    EXPECT_EQ(FontEngine().Fallback(*font, U'\u5B57', 0x48616E69 /* Hani */).get(), cjk);
    DrawAndCompare("text-cjk-fallback", "\xE4\xB8\xAD\xE6\x96\x87 Kestrova \xE6\xB5\x8B\xE8\xAF\x95", 150, Single,
                   "WenQuanYi Micro Hei");
}

TEST(TextShaping, CombiningMarksSitOverTheirBases) {
    const std::shared_ptr<TFontInstance> font = SansInstance();
    // q with a tilde and x with a circumflex have no precomposed forms: base and mark stay two glyphs.
    const std::shared_ptr<const TShapedLine> line = ShapeText(*font, U"q\u0303x\u0302");
    ASSERT_EQ(line->Glyphs.size(), 4u);
    EXPECT_EQ(line->Advances[1], 0) << "a mark adds no width";
    EXPECT_EQ(line->Advances[3], 0);
    for (int mark : {1, 3}) {
        const TShapedGlyph& base = line->Glyphs[static_cast<std::size_t>(mark - 1)];
        const TShapedGlyph& g = line->Glyphs[static_cast<std::size_t>(mark)];
        const TGlyph& ink = font->GlyphAt(g.Index);
        const int left = g.X + ink.Left;
        EXPECT_GE(left + ink.Width, base.X) << mark;
        EXPECT_LE(left, base.X + base.Advance) << mark << ": the mark's ink lies over its base";
    }
    DrawAndCompare("text-combining", "q\xCC\x83 x\xCC\x82 Z\xCC\x86 a\xCC\x8A\xCC\x81", 110, Single);
}

TEST(TextShaping, KerningNarrowsPairsAndMeasuringAndAlignmentSeeShapedWidths) {
    TPicture picture(200, 24);
    TCanvas canvas;
    canvas.SetHandle(picture.View());
    SetSans(canvas.Font());
    EXPECT_LT(canvas.TextWidth("AV"), canvas.TextWidth("A") + canvas.TextWidth("V")) << "the face kerns AV";

    // A right-aligned and a centred Arabic caption end where their shaped width says.
    const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    const int width = canvas.TextWidth(arabic);
    canvas.Brush().SetStyle(bsClear);
    for (const std::uint32_t align : {dtRight, dtCenter}) {
        std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
        TRect r{10, 0, 190, 24};
        canvas.DrawTextRect(arabic, r, Single | align);
        const auto [first, last] = picture.PaintedColumns();
        if (align == dtRight) {
            EXPECT_LE(last, 190);
            EXPECT_GE(last, 190 - 2);
        } else {
            EXPECT_NEAR(first + last, 200, 3);
        }
        EXPECT_LE(last - first, width + 1);
    }
    // An ellipsis cut measures the shaped text: what is kept fits beside the dots.
    TRect r{0, 0, width + 5, 24};
    TRect calc = r;
    canvas.DrawTextRect(arabic + " " + arabic + " " + arabic, calc, Single | dtWordEllipsis | dtCalcRect);
    EXPECT_GT(calc.Right, r.Right);
    canvas.SetHandle(TPixelView{});
}

TEST(TextShaping, CachesStayBounded) {
    const std::shared_ptr<TFontInstance> font = SansInstance(10);
    for (char32_t c = 0x4E00; c < 0x4E00 + 600; ++c) {
        const std::u32string text = {c, U'a', static_cast<char32_t>(0x0400 + (c & 0xFF))};
        ShapeText(*font, text);
        EXPECT_LE(font->CachedLines(), TFontInstance::MaxCachedLines);
    }
    for (std::uint32_t index = 0; index < 5000; ++index) font->GlyphAt(index);
    EXPECT_LE(font->CachedGlyphs(), TFontInstance::MaxCachedGlyphs);
    // A line too long to keep is shaped all the same.
    const std::u32string longLine(TFontInstance::MaxCachedLineLength + 1, U'x');
    EXPECT_EQ(ShapeText(*font, longLine)->Glyphs.size(), longLine.size());
    EXPECT_EQ(font->FindShaped(longLine), nullptr);
}

}  // namespace
