// The text form of a skin, skin.txt: one entry a line in directory order, NAME = KIND VALUE, with
// blank lines and # comments ignored. Shared by pack (parse) and unpack (format).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrova::Kvs {

enum TSourceKind : std::uint8_t { skImage, skValue, skText, skFont };

struct TSourceEntry {
    int Line = 0;
    std::string Name;
    TSourceKind Kind = skValue;
    std::string File;        // image: the PNG file, relative to the skin folder
    std::uint32_t Value = 0;  // value, and a font's colour
    std::string Text;        // text, and a font's face
    std::int32_t Size = 0;    // font size in points
    std::uint16_t Style = 0;  // font style flags
};

// Parses skin.txt's content; errors raise EKvsError naming fileName, the line and the defect.
std::vector<TSourceEntry> ParseSkinSource(const std::string& content, const std::string& fileName);
// One line for the entry (no line break); raises EKvsError when the entry cannot be written as a line.
std::string FormatSourceEntry(const TSourceEntry& entry);

// The words of the four kinds, and the style flags as words ("bold italic").
const char* KindWord(std::uint8_t containerKind);
std::string StyleWords(std::uint16_t flags);
std::string Hex32(std::uint32_t value);
// The text with backslash, tab, line breaks and other control characters written as escapes
// (\\, \t, \n, \r, \xHH), so that it stays on one line of one field.
std::string Escaped(const std::string& text);

}  // namespace Kestrova::Kvs
