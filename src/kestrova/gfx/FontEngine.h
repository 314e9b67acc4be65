// SPDX-License-Identifier: MIT
// TFontEngine: turns font descriptions into sized FreeType faces, found through fontconfig by face
// name and its substitutions, finds fallback faces for characters a face lacks, and keeps the faces,
// their rendered glyph coverage and their shaped lines cached. One instance serves the process; it
// is reached through FontEngine().
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <kestrova/gfx/Font.h>
#include <kestrova/gfx/TextLayout.h>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;
struct hb_font_t;

namespace Kestrova::Platform {

// One rendered glyph: its 8-bit coverage bitmap placed relative to the pen position on the baseline.
struct KESTROVA_API TGlyph {
    std::uint32_t Index = 0;  // glyph index in the face; 0 is the face's missing-glyph box
    std::int32_t Advance = 0;  // whole pixels the pen moves on
    std::int32_t Left = 0;     // bitmap's left column relative to the pen
    std::int32_t Top = 0;      // bitmap's top row above the baseline
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Coverage;  // Width x Height bytes, rows top to bottom
};

// What fontconfig chose for a face name and style, and what must be synthesised on top of it.
struct KESTROVA_API TFaceMatch {
    std::string File;
    int Index = 0;
    std::string Family;
    bool Embolden = false;  // bold asked for, the face found has none
    bool Oblique = false;   // italic asked for, the face found is upright
    bool WantBold = false;  // the style asked for, which fallback faces follow too
    bool WantItalic = false;
};

class TFontInstance;

// One glyph of a shaped line, placed in pixels relative to the line's start on the baseline.
struct TShapedGlyph {
    TFontInstance* Font = nullptr;  // the face that draws it: the line's own or a fallback
    std::uint32_t Index = 0;        // glyph index in that face
    std::int32_t X = 0;             // left edge of the glyph's origin from the line's start
    std::int32_t Y = 0;             // rise above the baseline (marks placed over their base)
    std::int32_t Advance = 0;       // how far this glyph moves the pen, in whole pixels
    std::int32_t Cluster = 0;       // the first character (logical index) the glyph stands for
};

// A line shaped for one face: glyphs in visual order, left to right, with what each character of the
// text (logical order) adds to the width, so that breaking and cutting see shaped widths.
struct TShapedLine {
    std::vector<TShapedGlyph> Glyphs;
    std::vector<std::int32_t> Advances;  // one per character; 0 for the later characters of a cluster
    std::int32_t Width = 0;
    bool RightToLeft = false;  // the paragraph's direction, from its first strong character
    // The fallback faces the glyphs use, kept alive with the line.
    std::vector<std::shared_ptr<TFontInstance>> Fonts;
};

// One face at one pixel size and style: line metrics and a cache of rendered glyphs.
class KESTROVA_API TFontInstance {
public:
    TFontInstance(FT_LibraryRec_* library, const TFaceMatch& match, int height);
    ~TFontInstance();
    TFontInstance(const TFontInstance&) = delete;
    TFontInstance& operator=(const TFontInstance&) = delete;

    const TFaceMatch& Match() const { return FMatch; }
    bool Valid() const { return FFace != nullptr; }
    // Em size in pixels the face is rendered at.
    int PixelSize() const { return FPixelSize; }
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    // Line (cell) height: ascent plus descent.
    int LineHeight() const { return FAscent + FDescent; }
    // Underline: rows below the baseline where it starts, and its thickness.
    int UnderlinePosition() const { return FUnderlinePosition; }
    int UnderlineThickness() const { return FUnderlineThickness; }
    // Strike-out: rows above the baseline where it starts (its top), and its thickness.
    int StrikeOutPosition() const { return FStrikeOutPosition; }
    int StrikeOutThickness() const { return FStrikeOutThickness; }

    // The glyph for a code point, rendered once and kept. The reference holds until the next call:
    // a full cache starts afresh.
    const TGlyph& Glyph(char32_t codePoint) { return GlyphAt(CharIndex(codePoint)); }
    std::int32_t Advance(char32_t codePoint) { return Glyph(codePoint).Advance; }
    // The same by glyph index, as shaping gives them.
    const TGlyph& GlyphAt(std::uint32_t index);
    // The face's glyph for a code point; 0 when the face has none.
    std::uint32_t CharIndex(char32_t codePoint) const;

    // The HarfBuzz font over this face, made on first use; null without a usable face.
    hb_font_t* ShapingFont();
    // Shaped lines kept for this face, bounded like the glyphs.
    std::shared_ptr<const TShapedLine> FindShaped(std::u32string_view text) const;
    void StoreShaped(std::u32string_view text, std::shared_ptr<const TShapedLine> line);
    // How many glyphs and shaped lines the caches hold now.
    std::size_t CachedGlyphs() const { return FGlyphs.size(); }
    std::size_t CachedLines() const { return FShaped.size(); }

    static constexpr std::size_t MaxCachedGlyphs = 4096;
    static constexpr std::size_t MaxCachedLines = 256;
    // Longer lines are shaped on every call instead of kept.
    static constexpr std::size_t MaxCachedLineLength = 1024;

private:
    TGlyph Render(std::uint32_t index);

    // Bound the memory a long run of distinct characters, or very large glyphs, can hold.
    static constexpr std::size_t MaxCachedBytes = std::size_t{4} << 20;

    TFaceMatch FMatch;
    FT_FaceRec_* FFace = nullptr;
    int FPixelSize = 0;
    int FAscent = 0;
    int FDescent = 0;
    int FUnderlinePosition = 1;
    int FUnderlineThickness = 1;
    int FStrikeOutPosition = 0;
    int FStrikeOutThickness = 1;
    hb_font_t* FShapingFont = nullptr;
    std::unordered_map<std::uint32_t, TGlyph> FGlyphs;
    std::size_t FCachedBytes = 0;
    std::unordered_map<std::u32string, std::shared_ptr<const TShapedLine>> FShaped;
};

class KESTROVA_API TFontEngine {
public:
    // Largest em size rendered; a larger request (a hostile skin, say) is drawn at this size.
    static constexpr int MaxPixelSize = 512;

    TFontEngine();
    ~TFontEngine();
    TFontEngine(const TFontEngine&) = delete;
    TFontEngine& operator=(const TFontEngine&) = delete;

    // The sized face that draws a font (name, height and style; colour is the caller's). Shared with
    // the cache, so that it stays valid for its holder when the cache lets it go.
    std::shared_ptr<TFontInstance> Instance(const TFont& font);
    // The face fontconfig picks for a name and style, with what needs synthesising.
    TFaceMatch Resolve(const std::string& name, bool bold, bool italic);
    // A face at primary's size and style that has codePoint, for a character of the given script
    // (a HarfBuzz script tag); null when no installed face has it. Chosen once per face and script,
    // and per character where that face lacks it.
    std::shared_ptr<TFontInstance> Fallback(const TFontInstance& primary, char32_t codePoint, std::uint32_t script);

private:
    static constexpr std::size_t MaxCachedInstances = 32;
    static constexpr std::size_t MaxCachedFallbacks = 1024;

    // The first face fontconfig sorts for primary's family, style and the script's language that
    // has codePoint; an empty File when none has.
    TFaceMatch FindFallback(const TFontInstance& primary, char32_t codePoint, std::uint32_t script);
    std::shared_ptr<TFontInstance> FallbackInstance(const TFaceMatch& match, int pixelSize);

    FT_LibraryRec_* FLibrary = nullptr;
    _FcConfig* FConfig = nullptr;
    std::map<std::tuple<std::string, bool, bool>, TFaceMatch> FMatches;
    std::map<std::tuple<std::string, int, bool, bool>, std::shared_ptr<TFontInstance>> FInstances;
    // Fallback choices: by (face file, face index, script), then by (face file, face index, code point).
    std::map<std::tuple<std::string, int, std::uint32_t>, TFaceMatch> FScriptFallbacks;
    std::map<std::tuple<std::string, int, char32_t>, TFaceMatch> FCharFallbacks;
    std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<TFontInstance>> FFallbackInstances;
};

// The process's font engine, created on first use.
KESTROVA_API TFontEngine& FontEngine();

}  // namespace Kestrova::Platform
