// TFontEngine: turns font descriptions into sized FreeType faces, found through fontconfig by face
// name and its substitutions, and keeps the faces and their rendered glyph coverage cached. One
// instance serves the process; it is reached through FontEngine().
#pragma once

#include <kestrova/platform/Config.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <kestrova/platform/Font.h>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;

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
    const TGlyph& Glyph(char32_t codePoint);
    std::int32_t Advance(char32_t codePoint) { return Glyph(codePoint).Advance; }

private:
    TGlyph Render(char32_t codePoint);

    // Bound the memory a long run of distinct characters, or very large glyphs, can hold.
    static constexpr std::size_t MaxCachedGlyphs = 4096;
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
    std::unordered_map<char32_t, TGlyph> FGlyphs;
    std::size_t FCachedBytes = 0;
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

private:
    static constexpr std::size_t MaxCachedInstances = 32;

    FT_LibraryRec_* FLibrary = nullptr;
    _FcConfig* FConfig = nullptr;
    std::map<std::tuple<std::string, bool, bool>, TFaceMatch> FMatches;
    std::map<std::tuple<std::string, int, bool, bool>, std::shared_ptr<TFontInstance>> FInstances;
};

// The process's font engine, created on first use.
KESTROVA_API TFontEngine& FontEngine();

// Decodes UTF-8 into code points; a malformed or overlong sequence gives U+FFFD for its first byte.
KESTROVA_API std::u32string DecodeUtf8(const std::string& text);

}  // namespace Kestrova::Platform
