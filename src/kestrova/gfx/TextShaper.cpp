// SPDX-License-Identifier: MIT
#include <kestrova/gfx/TextShaper.h>

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kestrova::Platform {

namespace {

// Characters whose presence calls for the bidi algorithm: right-to-left letters and the explicit
// direction marks and embeddings. Text without any is one left-to-right run.
bool NeedsBidi(std::u32string_view text) {
    for (const char32_t c : text) {
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x061C ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
            return true;
        }
    }
    return false;
}

// Characters that draw nothing of their own and stay with the face of the character before them:
// controls, joiners, direction marks, variation selectors and the like.
bool IsIgnorable(char32_t c) {
    return c < 0x20 || c == 0x7F || c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsMark(hb_unicode_funcs_t* unicode, char32_t c) {
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// A run of characters [Begin, End) of one embedding level, face and script, and its shaped glyphs.
struct TRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::uint8_t Level = 0;
    TFontInstance* Font = nullptr;
    hb_script_t Script = HB_SCRIPT_COMMON;
    // Glyphs in visual order with 26.6 advances and offsets.
    struct TGlyph26 {
        std::uint32_t Index;
        std::int32_t Cluster;
        std::int32_t Advance;
        std::int32_t XOffset;
        std::int32_t YOffset;
    };
    std::vector<TGlyph26> Glyphs;
};

// 26.6 fixed point to whole pixels, rounded to nearest.
std::int32_t Round26(std::int64_t v) { return static_cast<std::int32_t>((v + 32) >> 6); }

// Embedding levels by the bidi algorithm (paragraph direction from the first strong character); all
// zero for text that needs none.
std::vector<std::uint8_t> Levels(std::u32string_view text, bool& rightToLeft) {
    std::vector<std::uint8_t> levels(text.size(), 0);
    rightToLeft = false;
    if (text.empty() || !NeedsBidi(text)) return levels;
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> raw(text.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, raw.data()) == 0) return levels;
    rightToLeft = FRIBIDI_IS_RTL(base);
    for (std::size_t i = 0; i < text.size(); ++i) levels[i] = static_cast<std::uint8_t>(raw[i]);
    return levels;
}

// Scripts per character, with common and inherited characters (spaces, digits, marks) taking the
// script around them, so that they do not split runs.
std::vector<hb_script_t> Scripts(hb_unicode_funcs_t* unicode, std::u32string_view text) {
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, text[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
            scripts[i] = last;
        } else {
            scripts[i] = last = s;
        }
    }
    // Leading common characters take the first real script after them.
    hb_script_t next = HB_SCRIPT_COMMON;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_INVALID) {
            scripts[i] = next;
        } else {
            next = scripts[i];
        }
    }
    return scripts;
}

void ShapeRun(TRun& run, std::u32string_view text, hb_buffer_t* buffer) {
    hb_font_t* hb = run.Font->ShapingFont();
    if (hb == nullptr) {
        // No face: every character is the empty missing glyph, so that measuring still works.
        for (std::size_t i = run.Begin; i < run.End; ++i) {
            run.Glyphs.push_back({0, static_cast<std::int32_t>(i), run.Font->GlyphAt(0).Advance * 64, 0, 0});
        }
        return;
    }
    hb_buffer_clear_contents(buffer);
    // The whole line is the context, so that letters join across runs of other faces.
    hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(text.data()),
                             static_cast<int>(text.size()), static_cast<unsigned>(run.Begin),
                             static_cast<int>(run.End - run.Begin));
    hb_buffer_set_direction(buffer, (run.Level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.Script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    run.Glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t index = infos[i].codepoint;
        std::int32_t advance = 0;
        const hb_position_t shaped = positions[i].x_advance;
        if (shaped != 0) {
            // The glyph's own rendered advance (hinted, and widened where bold is synthesised), plus
            // what shaping changed about it: kerning and other positioning.
            const hb_position_t nominal = hb_font_get_glyph_h_advance(hb, index);
            advance = run.Font->GlyphAt(index).Advance * 64 + (shaped - nominal);
        }
        run.Glyphs.push_back({index, static_cast<std::int32_t>(infos[i].cluster), advance, positions[i].x_offset,
                              positions[i].y_offset});
    }
}

// Orders runs for display: from the highest level down to the lowest odd one, every stretch of runs
// at that level or above is reversed (rule L2 of the bidi algorithm, applied to whole runs).
void ReorderRuns(std::vector<TRun*>& runs) {
    std::uint8_t highest = 0;
    std::uint8_t lowestOdd = 0xFF;
    for (const TRun* r : runs) {
        highest = std::max(highest, r->Level);
        if ((r->Level & 1) != 0) lowestOdd = std::min(lowestOdd, r->Level);
    }
    if (lowestOdd == 0xFF) return;
    for (int level = highest; level >= lowestOdd; --level) {
        std::size_t i = 0;
        while (i < runs.size()) {
            if (runs[i]->Level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j]->Level >= level) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

}  // namespace

std::shared_ptr<const TShapedLine> ShapeText(TFontInstance& font, std::u32string_view text) {
    if (std::shared_ptr<const TShapedLine> cached = font.FindShaped(text)) return cached;

    auto line = std::make_shared<TShapedLine>();
    line->Advances.assign(text.size(), 0);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const std::vector<std::uint8_t> levels = Levels(text, line->RightToLeft);
    const std::vector<hb_script_t> scripts = Scripts(unicode, text);

    // The face of every character: the line's own where it has the glyph, else a fallback; marks
    // and invisible characters stay with the character before them where that face has them.
    std::vector<TFontInstance*> faces(text.size(), &font);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        TFontInstance* previous = i > 0 ? faces[i - 1] : &font;
        if (IsIgnorable(c)) {
            faces[i] = previous;
            continue;
        }
        if (previous != &font && IsMark(unicode, c) && previous->CharIndex(c) != 0) {
            faces[i] = previous;
            continue;
        }
        if (font.CharIndex(c) != 0 || !font.Valid()) continue;
        std::shared_ptr<TFontInstance> fallback = FontEngine().Fallback(font, c, static_cast<std::uint32_t>(scripts[i]));
        if (fallback == nullptr) continue;
        faces[i] = fallback.get();
        if (std::find(line->Fonts.begin(), line->Fonts.end(), fallback) == line->Fonts.end())
            line->Fonts.push_back(std::move(fallback));
    }

    std::vector<TRun> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (runs.empty() || runs.back().Level != levels[i] || runs.back().Font != faces[i] ||
            runs.back().Script != scripts[i]) {
            TRun run;
            run.Begin = i;
            run.Level = levels[i];
            run.Font = faces[i];
            run.Script = scripts[i];
            runs.push_back(run);
        }
        runs.back().End = i + 1;
    }
    if (!runs.empty()) {
        hb_buffer_t* buffer = hb_buffer_create();
        for (TRun& run : runs) ShapeRun(run, text, buffer);
        hb_buffer_destroy(buffer);
    }

    std::vector<TRun*> order;
    order.reserve(runs.size());
    for (TRun& run : runs) order.push_back(&run);
    ReorderRuns(order);

    std::int64_t pen = 0;
    for (const TRun* run : order) {
        for (const TRun::TGlyph26& g : run->Glyphs) {
            TShapedGlyph out;
            out.Font = run->Font;
            out.Index = g.Index;
            out.X = Round26(pen + g.XOffset);
            out.Y = Round26(g.YOffset);
            out.Cluster = g.Cluster;
            const std::int32_t before = Round26(pen);
            pen += g.Advance;
            out.Advance = Round26(pen) - before;
            if (g.Cluster >= 0 && static_cast<std::size_t>(g.Cluster) < line->Advances.size())
                line->Advances[static_cast<std::size_t>(g.Cluster)] += out.Advance;
            line->Glyphs.push_back(out);
        }
    }
    line->Width = Round26(pen);
    font.StoreShaped(text, line);
    return line;
}

}  // namespace Kestrova::Platform
