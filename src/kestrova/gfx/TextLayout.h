// SPDX-License-Identifier: MIT
// Text layout for DrawTextRect: '&' prefixes, line breaks, word wrapping, ellipses and the placement of
// lines in a rectangle. It measures through an advance function, so it works for any font and can be
// checked with a simple one.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <kestrova/core/Types.h>
#include <kestrova/core/Utf8.h>

namespace Kestrova::Platform {

// Width in pixels the pen moves on for one character.
using TAdvanceFunction = std::function<std::int32_t(char32_t)>;
// What each character of a text adds to its width when the text is shaped as one piece (kerning,
// joining and ligatures included), in logical order: one value per character.
using TAdvancesFunction = std::function<std::vector<std::int32_t>(std::u32string_view)>;

struct KESTROVA_API TTextLine {
    std::u32string Text;
    std::int32_t Width = 0;
    // Positions in Text of the characters an '&' prefix underlines.
    std::vector<std::int32_t> Underlined;
};

// The ellipsis appended to a cut line.
inline constexpr char32_t EllipsisText[] = U"...";

// Widths saturate here, far beyond any surface, so that no text length can overflow them.
inline constexpr std::int32_t MaxTextWidth = 1 << 29;

KESTROVA_API std::int32_t MeasureText(std::u32string_view text, const TAdvanceFunction& advance);

// Breaks text into the lines DrawTextRect shows for these flags, cutting lines with an ellipsis where
// the flags ask for one and a line is wider than maxWidth. Without dtSingleLine the text always
// yields at least one line per paragraph; empty text yields no line.
KESTROVA_API std::vector<TTextLine> LayoutText(std::u32string_view text, std::uint32_t flags, std::int32_t maxWidth,
                                  const TAdvancesFunction& advances);
// The same with every character measured on its own.
KESTROVA_API std::vector<TTextLine> LayoutText(std::u32string_view text, std::uint32_t flags, std::int32_t maxWidth,
                                  const TAdvanceFunction& advance);

// Left edge of a line of the given width in rect, by the horizontal flags.
KESTROVA_API std::int32_t LineLeft(const TRect& rect, std::int32_t lineWidth, std::uint32_t flags);
// Top edge of the first of lineCount lines in rect, by the vertical flags (which apply to single lines only).
KESTROVA_API std::int32_t TextTop(const TRect& rect, std::int32_t lineHeight, std::int32_t lineCount, std::uint32_t flags);

}  // namespace Kestrova::Platform
