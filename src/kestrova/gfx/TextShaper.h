// SPDX-License-Identifier: MIT
// Text shaping: one line of text becomes positioned glyphs. Right-to-left and mixed paragraphs are
// ordered with FriBidi, characters the face lacks are drawn from fallback faces that fontconfig finds,
// and each run of one direction, face and script is shaped with HarfBuzz (joining, ligatures,
// kerning, marks placed over their bases). Results are cached per face.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string_view>

#include <kestrova/gfx/FontEngine.h>

namespace Kestrova::Platform {

// The shaped form of text in font, as one line; never null.
KESTROVA_API std::shared_ptr<const TShapedLine> ShapeText(TFontInstance& font, std::u32string_view text);

}  // namespace Kestrova::Platform
