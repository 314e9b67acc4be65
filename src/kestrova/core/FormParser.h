// SPDX-License-Identifier: MIT
// TFormParser: turns the text of a form description into its object tree. The text reads
//
//   object Form1: TForm1
//     Caption = 'It''s a form'
//     Font.Style = [fsBold]
//     object Button1: TButton
//       Left = -8
//       OnClick = Button1Click
//     end
//   end
//
// with strings in single quotes (UTF-8, '' for a quote, #n for the character with code point n,
// pieces joined with +), decimal or $hex integers, identifiers, sets in [] and collections in
// < item ... end >. Keywords are case-insensitive; names are kept as written. Syntax errors raise
// EReadError naming the line.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string_view>

#include <kestrova/core/FormDescription.h>

namespace Kestrova::Platform {

class KESTROVA_API TFormParser {
public:
    // Parses text holding exactly one top-level object.
    static std::unique_ptr<TFormObject> Parse(std::string_view text);

    // Nested objects and collections deeper than this are refused rather than risking the stack.
    static constexpr int MaxDepth = 200;
};

}  // namespace Kestrova::Platform
