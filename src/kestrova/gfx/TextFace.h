// SPDX-License-Identifier: MIT
// TTextFace: one font made ready to measure and draw single lines of text, the part of TCanvas that
// depends on how the system renders text. FreeType with HarfBuzz shaping draws it on Linux, GDI on
// Windows; TCanvas does the layout (breaks, ellipses, placement) the same way over either.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <kestrova/gfx/Font.h>
#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

class KESTROVA_API TTextFace {
public:
    virtual ~TTextFace() = default;

    // Height of a line's cell: ascent plus descent.
    virtual std::int32_t LineHeight() = 0;
    // What each character adds to the width when text is shaped as one piece (kerning, joining and
    // ligatures included), in logical order: one value per character.
    virtual std::vector<std::int32_t> Advances(std::u32string_view text) = 0;
    // The width of text shaped as one piece.
    virtual std::int32_t Width(std::u32string_view text) = 0;
    // Draws one line in the font's colour with its cell's top-left at (x, top), inside clip (which
    // lies inside view); underline and strike-out follow the font's style, and the characters at the
    // positions in underlined (ascending) are underlined as '&' prefixes. Every pixel the text
    // touches gets alpha 0.
    virtual void DrawLine(const TPixelView& view, const TRect& clip, std::u32string_view text,
                          const std::vector<std::int32_t>& underlined, std::int64_t x, std::int64_t top) = 0;
};

// The face that draws font (name, height, style and colour).
KESTROVA_API std::unique_ptr<TTextFace> OpenTextFace(const TFont& font);

}  // namespace Kestrova::Platform
