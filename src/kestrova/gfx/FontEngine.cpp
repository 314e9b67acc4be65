// SPDX-License-Identifier: MIT
#include <kestrova/gfx/FontEngine.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Kestrova::Platform {

namespace {

// Font units scaled to pixels for an em of `pixels`, rounded to the nearest pixel.
int UnitsToPixels(long units, int pixels, int unitsPerEm) {
    // Guards the division: with no usable em the result is 0, which the thickness callers then
    // raise to one pixel through std::max.
    if (unitsPerEm <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(units) * pixels / unitsPerEm));
}

// FreeType sizes come in 64ths of a pixel. Adding 63 before the shift rounds any fraction up: 64
// stays 1 pixel, 65 becomes 2.
int Ceil26Dot6(long value) { return static_cast<int>((value + 63) >> 6); }

// The language whose fonts fontconfig should prefer for a script; null where the script alone says
// enough or none is known.
const char* ScriptLanguage(std::uint32_t script) {
    switch (static_cast<hb_script_t>(script)) {
        case HB_SCRIPT_ARABIC: return "ar";
        case HB_SCRIPT_HEBREW: return "he";
        // Han characters are shared by several languages, so this picks simplified Chinese faces
        // for them; only kana leads to Japanese faces.
        case HB_SCRIPT_HAN: return "zh-cn";
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return "ja";
        case HB_SCRIPT_HANGUL: return "ko";
        case HB_SCRIPT_THAI: return "th";
        case HB_SCRIPT_DEVANAGARI: return "hi";
        case HB_SCRIPT_BENGALI: return "bn";
        case HB_SCRIPT_TAMIL: return "ta";
        case HB_SCRIPT_GREEK: return "el";
        case HB_SCRIPT_CYRILLIC: return "ru";
        case HB_SCRIPT_ARMENIAN: return "hy";
        case HB_SCRIPT_GEORGIAN: return "ka";
        case HB_SCRIPT_ETHIOPIC: return "am";
        default: return nullptr;
    }
}

// Fills the face fields of `match` from a font pattern fontconfig found. A match prepared for
// rendering may already say what fontconfig would synthesise (its stock rules turn an upright face
// asked for in italic into "oblique" with a shear matrix, and a regular face asked for in bold into
// "bold" with FC_EMBOLDEN); FreeType draws neither by itself, so both count as a face to slant or
// embolden here.
bool ReadFace(FcPattern* font, TFaceMatch& match) {
    FcChar8* file = nullptr;
    // Without a file there is nothing to open, so this returns before `match` is touched. The
    // strings belong to the pattern and are copied into `match`, which therefore outlives
    // FcPatternDestroy.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    match.File = reinterpret_cast<char*>(file);
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) match.Family = reinterpret_cast<char*>(family);
    // These defaults stand when the pattern lacks a property, so a face that states no weight or
    // slant counts as regular and upright.
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    // The xy term is the horizontal shear. A matrix that merely scales leaves it at zero and does
    // not count as slanting.
    const bool sheared = FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr &&
                         matrix->xy != 0.0;
    match.Index = index;
    // A bold request answered by a regular face is emboldened here; one answered by a demibold or
    // heavier face is left alone unless fontconfig itself asked for emboldening.
    match.Embolden = match.WantBold && (weight < FC_WEIGHT_DEMIBOLD || embolden == FcTrue);
    match.Oblique = match.WantItalic && (slant == FC_SLANT_ROMAN || sheared);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TFontInstance::TFontInstance(FT_LibraryRec_* library, const TFaceMatch& match, int height)
    : FMatch(match) {
    // Without a usable face the instance still answers metrics, so that measuring never fails.
    int em = height < 0 ? -height : (height == 0 ? 11 : height);
    // Clamped before the metrics are derived, so even the estimate used without a face stays
    // between one pixel and the maximum.
    em = std::clamp(em, 1, TFontEngine::MaxPixelSize);
    FPixelSize = em;
    // Splits the em about four to one, and the two parts add up to it exactly: an em of 16 gives
    // (64 + 2) / 5 = 13 above the baseline and 3 below.
    FAscent = (em * 4 + 2) / 5;
    FDescent = em - FAscent;
    if (library == nullptr || match.File.empty()) return;

    FT_Face face = nullptr;
    // Returning here leaves FFace null. The other methods test for that: CharIndex gives 0,
    // ShapingFont gives null and Render gives an empty glyph.
    if (FT_New_Face(library, match.File.c_str(), match.Index, &face) != 0) return;
    if (FT_IS_SCALABLE(face) && height > 0) {
        // A positive height is the cell height: the em is scaled so that ascender plus descender fill it.
        const long cell = static_cast<long>(face->ascender) - face->descender;
        if (cell > 0) {
            // With 1000 units per em, ascender 900 and descender -300, the cell is 1200 units, so
            // a height of 20 gives 20 * 1000 / 1200 = 16.67, an em of 17.
            em = static_cast<int>(std::lround(static_cast<double>(height) * face->units_per_EM / cell));
            em = std::clamp(em, 1, TFontEngine::MaxPixelSize);
        }
    }
    // A face made up of bitmaps may not offer the requested size, in which case its first fixed
    // size is taken. FPixelSize still records the requested em, not the size of that strike.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0 &&
        (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0) != 0)) {
        // FFace is not set yet, so the destructor would not release this face; it has to be closed
        // here.
        FT_Done_Face(face);
        return;
    }
    FFace = face;
    FPixelSize = em;
    // Both distances round outward, so a fraction of a pixel still gets a whole row. FreeType's
    // descender is negative below the baseline, hence the sign change: -200 becomes 263 >> 6 = 4.
    FAscent = Ceil26Dot6(face->size->metrics.ascender);
    FDescent = Ceil26Dot6(-face->size->metrics.descender);
    // A face that reports no line height gets the same estimated split as an instance without a
    // face.
    if (FAscent + FDescent <= 0) {
        FAscent = (em * 4 + 2) / 5;
        FDescent = em - FAscent;
    }
    const int upem = face->units_per_EM;
    if (FT_IS_SCALABLE(face)) {
        // At an em of 40 with 1000 units, a thickness of 50 gives 2 pixels. An underline_position
        // of -100 puts the centre 4 pixels down, and taking off half the thickness moves that to
        // the upper edge, 3.
        FUnderlineThickness = std::max(1, UnitsToPixels(face->underline_thickness, em, upem));
        // underline_position is the centre of the line, negative below the baseline.
        FUnderlinePosition =
            std::max(1, UnitsToPixels(-face->underline_position, em, upem) - FUnderlineThickness / 2);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // FreeType marks an absent OS/2 table with version 0xFFFF, and the table pointer may also
        // be null. Either case, or a strike-out size that is not positive, falls back to the
        // underline's thickness.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            FStrikeOutThickness = std::max(1, UnitsToPixels(os2->yStrikeoutSize, em, upem));
            FStrikeOutPosition = UnitsToPixels(os2->yStrikeoutPosition, em, upem) + FStrikeOutThickness / 2;
        } else {
            FStrikeOutThickness = FUnderlineThickness;
            // Estimated from the ascent and counted upward from the baseline: an ascent of 16 and
            // a thickness of 1 give 48 / 10 + 1 = 5.
            FStrikeOutPosition = FAscent * 3 / 10 + FStrikeOutThickness;
        }
    } else {
        FStrikeOutPosition = FAscent * 3 / 10 + 1;
    }
    if (match.Embolden) {
        // The lines grow with the synthetic bold from an em of 24 pixels up; below that an extra
        // pixel is not added. The em tested is the final one, after any cell height was converted.
        FUnderlineThickness += em >= 24 ? 1 : 0;
        FStrikeOutThickness += em >= 24 ? 1 : 0;
    }
}

TFontInstance::~TFontInstance() {
    FShaped.clear();
    // The HarfBuzz font has its own reference to the face, so FreeType frees the face once both
    // this reference and ours are given up.
    if (FShapingFont != nullptr) hb_font_destroy(FShapingFont);
    if (FFace != nullptr) FT_Done_Face(FFace);
}

std::uint32_t TFontInstance::CharIndex(char32_t codePoint) const {
    // Index 0 is the missing-glyph slot, so 0 means the face cannot show the character.
    // TFontEngine::Fallback relies on this test.
    return FFace != nullptr ? FT_Get_Char_Index(FFace, codePoint) : 0;
}

hb_font_t* TFontInstance::ShapingFont() {
    // Created on first use, after the constructor has set the face's size. The instance keeps
    // ownership, and the result is null when there is no face.
    if (FShapingFont == nullptr && FFace != nullptr) {
        // The HarfBuzz font holds its own reference to the face and reads its size from it.
        FShapingFont = hb_ft_font_create_referenced(FFace);
    }
    return FShapingFont;
}

std::shared_ptr<const TShapedLine> TFontInstance::FindShaped(std::u32string_view text) const {
    // Uses the same limit as StoreShaped, so a line too long to be stored is not copied into a key
    // for a lookup that must miss. Null therefore means "shape it yourself", not an error.
    if (text.size() > MaxCachedLineLength) return nullptr;
    const auto it = FShaped.find(std::u32string(text));
    return it != FShaped.end() ? it->second : nullptr;
}

void TFontInstance::StoreShaped(std::u32string_view text, std::shared_ptr<const TShapedLine> line) {
    if (text.size() > MaxCachedLineLength) return;
    // The whole cache is dropped at the limit instead of tracking which lines are old. Callers
    // still holding a shaped line keep it alive through their shared_ptr.
    if (FShaped.size() >= MaxCachedLines) FShaped.clear();
    FShaped.insert_or_assign(std::u32string(text), std::move(line));
}

// The reference points into the cache, and a later call that misses may empty it. Use or copy the
// glyph before asking for another one.
const TGlyph& TFontInstance::GlyphAt(std::uint32_t index) {
    if (const auto it = FGlyphs.find(index); it != FGlyphs.end()) return it->second;
    // Rendered before the limits are checked because the check needs its byte count. A glyph
    // larger than the byte limit on its own is still stored, after the cache is emptied.
    TGlyph glyph = Render(index);
    if (FGlyphs.size() >= MaxCachedGlyphs || FCachedBytes + glyph.Coverage.size() > MaxCachedBytes) {
        FGlyphs.clear();
        FCachedBytes = 0;
    }
    // Must come before the move below, which takes the coverage buffer away from `glyph`.
    FCachedBytes += glyph.Coverage.size();
    return FGlyphs.emplace(index, std::move(glyph)).first->second;
}

TGlyph TFontInstance::Render(std::uint32_t index) {
    TGlyph glyph;
    // Failures in this method return a glyph without coverage instead of throwing. GlyphAt caches
    // that result as well, so a glyph that cannot be drawn is not tried again on each use.
    if (FFace == nullptr) return glyph;
    glyph.Index = index;
    // Outlines are preferred because they can be slanted. The second attempt accepts embedded
    // bitmaps, which is what a face without outlines needs.
    if (FT_Load_Glyph(FFace, glyph.Index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(FFace, glyph.Index, FT_LOAD_DEFAULT) != 0) {
        return glyph;
    }
    FT_GlyphSlot slot = FFace->glyph;
    // Slanting and emboldening have to happen before FT_Render_Glyph, which replaces the outline
    // in the slot with a bitmap.
    if (FMatch.Oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    // Emboldening widens the outline and the advance, as a bold face would.
    if (FMatch.Embolden) FT_GlyphSlot_Embolden(slot);
    // Adding 32 rounds 64ths to the nearest pixel: 600 gives 9 and 610 gives 10. It is read after
    // emboldening to include the extra width, and before rendering so that it survives a failed
    // render.
    glyph.Advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;

    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    // A space ends here: it has an advance but no pixels.
    if (width <= 0 || rows <= 0 || bitmap.buffer == nullptr) return glyph;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    // Left runs from the pen position to the bitmap's left edge; Top runs from the baseline up to
    // its first row.
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Width = width;
    glyph.Height = rows;
    // One byte per pixel with no padding between rows, whatever pitch FreeType used, so row y
    // starts at y * width.
    glyph.Coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    const int pitch = bitmap.pitch;
    // The highest grey value in the bitmap. With 16 greys it is 15, and a source value of 8
    // becomes 8 * 255 / 15 = 136.
    const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < rows; ++y) {
        // A negative pitch stores the bottom row first.
        const unsigned char* src =
            bitmap.buffer + static_cast<std::ptrdiff_t>(pitch >= 0 ? y : rows - 1 - y) * std::abs(pitch);
        std::uint8_t* dst = glyph.Coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels share a byte, leftmost in the highest bit: x = 10 reads byte 1 with
            // mask 0x20.
            for (int x = 0; x < width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        } else if (levels == 255) {
            std::memcpy(dst, src, static_cast<std::size_t>(width));
        } else {
            for (int x = 0; x < width; ++x) dst[x] = static_cast<std::uint8_t>(std::min(255, src[x] * 255 / levels));
        }
    }
    return glyph;
}

// ---------------------------------------------------------------------------------------------

TFontEngine::TFontEngine() {
    if (FT_Init_FreeType(&FLibrary) != 0) {
        FLibrary = nullptr;
        throw std::runtime_error("FreeType could not be initialised");
    }
    // Unlike FreeType, a missing fontconfig setup is tolerated: Resolve and FindFallback then
    // return a match without a file, and instances answer estimated metrics only.
    FConfig = FcInitLoadConfigAndFonts();
}

TFontEngine::~TFontEngine() {
    // The instances close faces that belong to FLibrary, so they must go before FT_Done_FreeType.
    // For the same reason, callers must let go of their own instances before the engine is
    // destroyed.
    FInstances.clear();
    FFallbackInstances.clear();
    if (FConfig != nullptr) FcConfigDestroy(FConfig);
    if (FLibrary != nullptr) FT_Done_FreeType(FLibrary);
}

TFaceMatch TFontEngine::Resolve(const std::string& name, bool bold, bool italic) {
    const auto key = std::make_tuple(name, bold, italic);
    if (const auto it = FMatches.find(key); it != FMatches.end()) return it->second;

    TFaceMatch match;
    match.WantBold = bold;
    match.WantItalic = italic;
    if (FConfig != nullptr) {
        FcPattern* pattern = FcPatternCreate();
        // An empty name adds no family, which leaves the choice to fontconfig's defaults.
        if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have been applied, the configuration's rules
        // first and then the defaults for whatever is still unset.
        FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(FConfig, pattern, &result);
        if (found != nullptr) {
            // If this fails, File stays empty and the instance works without a face. That outcome
            // is cached like a success, so an unresolvable name is not searched for each time.
            ReadFace(found, match);
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pattern);
    }
    // Names come from skins too: bound what a stream of distinct names can hold.
    if (FMatches.size() >= MaxCachedInstances * 4) FMatches.clear();
    FMatches.emplace(key, match);
    return match;
}

std::shared_ptr<TFontInstance> TFontEngine::Instance(const TFont& font) {
    const bool bold = font.Style().Contains(fsBold);
    const bool italic = font.Style().Contains(fsItalic);
    // The height keeps its sign in the key because 16 asks for a cell and -16 for an em. Of the
    // styles only bold and italic count, so fonts differing just in colour or underline share an
    // instance.
    const auto key = std::make_tuple(font.Name(), font.Height(), bold, italic);
    if (const auto it = FInstances.find(key); it != FInstances.end()) return it->second;
    // This drops only the engine's references. Instances in use live on with their holders, while
    // the next request for the same font builds a new one with empty caches.
    if (FInstances.size() >= MaxCachedInstances) FInstances.clear();
    auto instance = std::make_shared<TFontInstance>(FLibrary, Resolve(font.Name(), bold, italic), font.Height());
    FInstances.emplace(key, instance);
    return instance;
}

TFaceMatch TFontEngine::FindFallback(const TFontInstance& primary, char32_t codePoint, std::uint32_t script) {
    TFaceMatch match;
    match.WantBold = primary.Match().WantBold;
    match.WantItalic = primary.Match().WantItalic;
    if (FConfig == nullptr) return match;
    FcPattern* pattern = FcPatternCreate();
    // Uses the family that was actually matched, not the name first asked for, so that the sort
    // favours faces close to the one being drawn.
    if (!primary.Match().Family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(primary.Match().Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, match.WantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, match.WantItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (const char* language = ScriptLanguage(script))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern keeps its own reference to the set, so ours can be released at once.
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed, best match first. These patterns have not been prepared
    // for rendering, so ReadFace judges them mainly by their own weight and slant.
    FcFontSet* sorted = FcFontSort(FConfig, pattern, FcFalse, nullptr, &result);
    if (sorted != nullptr) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcCharSet* charset = nullptr;
            // The sort ranks by overall closeness and does not guarantee coverage, so the first
            // face that really contains the character is taken. If none does, File stays empty.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                FcCharSetHasChar(charset, codePoint) == FcFalse) {
                continue;
            }
            if (!ReadFace(font, match)) continue;
            break;
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return match;
}

std::shared_ptr<TFontInstance> TFontEngine::FallbackInstance(const TFaceMatch& match, int pixelSize) {
    // Keyed by the face itself, so different scripts or characters that lead to the same file,
    // index, size and synthetic styles share one instance and its glyph cache.
    const auto key = std::make_tuple(match.File, match.Index, pixelSize, match.Embolden, match.Oblique);
    if (const auto it = FFallbackInstances.find(key); it != FFallbackInstances.end()) return it->second;
    if (FFallbackInstances.size() >= MaxCachedInstances) FFallbackInstances.clear();
    // A negative height asks for the em size itself, so the fallback's letters match the primary's.
    auto instance = std::make_shared<TFontInstance>(FLibrary, match, -pixelSize);
    FFallbackInstances.emplace(key, instance);
    return instance;
}

std::shared_ptr<TFontInstance> TFontEngine::Fallback(const TFontInstance& primary, char32_t codePoint,
                                                     std::uint32_t script) {
    const std::string& file = primary.Match().File;
    const int index = primary.Match().Index;
    const auto scriptKey = std::make_tuple(file, index, script);
    // First stage: one face per primary face and script, chosen by the first character that needed
    // it. Later characters of that script reuse it without another costly sort, and a failed
    // search is remembered too.
    auto found = FScriptFallbacks.find(scriptKey);
    if (found == FScriptFallbacks.end()) {
        if (FScriptFallbacks.size() >= MaxCachedFallbacks) FScriptFallbacks.clear();
        found = FScriptFallbacks.emplace(scriptKey, FindFallback(primary, codePoint, script)).first;
    }
    if (!found->second.File.empty()) {
        std::shared_ptr<TFontInstance> instance = FallbackInstance(found->second, primary.PixelSize());
        // The face was chosen for another character perhaps, so coverage is checked again for this
        // one.
        if (instance->CharIndex(codePoint) != 0) return instance;
    }
    // The script's face lacks this one (a symbol, say): look for the character itself.
    const auto charKey = std::make_tuple(file, index, codePoint);
    // Second stage: a result for this single character, kept apart so that it does not displace
    // the face the rest of the script uses.
    auto own = FCharFallbacks.find(charKey);
    if (own == FCharFallbacks.end()) {
        if (FCharFallbacks.size() >= MaxCachedFallbacks) FCharFallbacks.clear();
        own = FCharFallbacks.emplace(charKey, FindFallback(primary, codePoint, script)).first;
    }
    if (own->second.File.empty()) return nullptr;
    std::shared_ptr<TFontInstance> instance = FallbackInstance(own->second, primary.PixelSize());
    // Null tells the caller that no fallback face can show the character.
    return instance->CharIndex(codePoint) != 0 ? instance : nullptr;
}

TFontEngine& FontEngine() {
    // Built on the first call; if the constructor throws, the next call tries again. C++ makes
    // this initialisation thread-safe, but the methods above change their caches without locking,
    // so use must stay on one thread at a time.
    static TFontEngine engine;
    return engine;
}

}  // namespace Kestrova::Platform
