// SPDX-License-Identifier: MIT
// The text face on Linux: a FreeType face from the font engine, lines shaped with HarfBuzz.
#include <kestrova/gfx/TextFace.h>

#include <algorithm>

#include <kestrova/gfx/FontEngine.h>
#include <kestrova/gfx/TextPixels.h>
#include <kestrova/gfx/TextShaper.h>

namespace Kestrova::Platform {

namespace {

// Measuring and drawing all go through ShapeText with the one face held here, so the widths a
// caller breaks or aligns by agree with the glyphs DrawLine places.
class TFreeTypeTextFace final : public TTextFace {
public:
    explicit TFreeTypeTextFace(const TFont& font) : FInstance(FontEngine().Instance(font)) { FFont.Assign(font); }

    std::int32_t LineHeight() override { return FInstance->LineHeight(); }
    std::vector<std::int32_t> Advances(std::u32string_view text) override { return ShapeText(*FInstance, text)->Advances; }
    std::int32_t Width(std::u32string_view text) override { return ShapeText(*FInstance, text)->Width; }

    void DrawLine(const TPixelView& view, const TRect& clip, std::u32string_view text,
                  const std::vector<std::int32_t>& underlined, std::int64_t x, std::int64_t top) override {
        TFontInstance& font = *FInstance;
        // Holding the shared line keeps its glyphs and its fallback faces alive for the whole
        // loop, even if the face's cache lets the line go.
        const std::shared_ptr<const TShapedLine> shaped = ShapeText(font, text);
        const TShapedLine& line = *shaped;
        const TColorBytes color = ColorBytesOf(FFont.Color());
        const std::int64_t baseline = top + font.Ascent();
        const std::int64_t underTop = baseline + font.UnderlinePosition();
        const std::int64_t underBottom = underTop + font.UnderlineThickness();
        // Glyphs further right than this show nothing inside the clip, whatever their bearing.
        const std::int64_t farRight = static_cast<std::int64_t>(clip.Right) + 2 * TFontEngine::MaxPixelSize;
        for (const TShapedGlyph& sg : line.Glyphs) {
            const std::int64_t pen = x + sg.X;
            // With a clip ending at 800 the limit is 800 + 2 x 512 = 1824, so a glyph at 1900 is
            // passed over before it is rendered or cached.
            if (pen > farRight) continue;
            // The face may be a fallback, while the baseline and bars come from the line's own
            // face. The reference is used up within this turn, because the next GlyphAt may empty
            // the cache.
            const TGlyph& g = sg.Font->GlyphAt(sg.Index);
            if (!g.Coverage.empty())
                BlendTextCoverage(view, clip, g.Coverage.data(), g.Width, g.Width, g.Height, pen + g.Left,
                                  baseline - g.Top - sg.Y, color);
            // The binary search needs the indices in ascending order, and an index matches only if
            // it is the first character of a cluster.
            if (!underlined.empty() && std::binary_search(underlined.begin(), underlined.end(), sg.Cluster))
                FillTextBar(view, clip, pen, underTop, pen + sg.Advance, underBottom, color);
        }
        const std::int64_t end = x + line.Width;
        // One bar over the shaped width also covers spaces, which have no coverage to draw.
        if (FFont.Style().Contains(fsUnderline)) FillTextBar(view, clip, x, underTop, end, underBottom, color);
        if (FFont.Style().Contains(fsStrikeOut)) {
            const std::int64_t strikeTop = baseline - font.StrikeOutPosition();
            FillTextBar(view, clip, x, strikeTop, end, strikeTop + font.StrikeOutThickness(), color);
        }
    }

private:
    std::shared_ptr<TFontInstance> FInstance;
    TFont FFont;
};

}  // namespace

std::unique_ptr<TTextFace> OpenTextFace(const TFont& font) { return std::make_unique<TFreeTypeTextFace>(font); }

}  // namespace Kestrova::Platform
