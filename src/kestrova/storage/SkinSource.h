// SPDX-License-Identifier: MIT
// The text form of a skin, skin.txt: one entry a line in directory order, NAME = KIND VALUE, with
// blank lines and # comments ignored. Lines end with LF, CRLF or a lone CR. The file is UTF-8; names
// must be valid UTF-8 (a lone UTF-16 surrogate in its three-byte form included), texts are kept
// byte for byte. Parsed by the skin-folder loader and kvs pack, written by kvs unpack.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestrova {

// A skin.txt that cannot be used: the message names the file, the line and the defect.
class KESTROVA_API ESkinSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// Largest skin.txt read: room for a skin's 16 MiB of names and texts with their syntax and comments.
inline constexpr std::uint64_t MaxSkinSourceBytes = std::uint64_t{64} << 20;

// Parses skin.txt's content; errors raise ESkinSourceError naming fileName, the line and the defect.
// What a skin container cannot hold is refused at the line where it starts: more entries, or more
// bytes of names and texts, than a reader keeps.
KESTROVA_API std::vector<TSourceEntry> ParseSkinSource(const std::string& content, const std::string& fileName);
// One line for the entry (no line break); raises ESkinSourceError when the entry cannot be written
// as a line that parses back to it.
KESTROVA_API std::string FormatSourceEntry(const TSourceEntry& entry);

// The words of the four kinds, and the style flags as words ("bold italic").
KESTROVA_API const char* KindWord(std::uint8_t containerKind);
KESTROVA_API std::string StyleWords(std::uint16_t flags);
KESTROVA_API std::string Hex32(std::uint32_t value);
// The text with backslash, tab, line breaks and other control characters written as escapes
// (\\, \t, \n, \r, \xHH), so that it stays on one line of one field.
KESTROVA_API std::string Escaped(const std::string& text);
// Escaped, and cut after 64 bytes with the full length named: how a message quotes text from a file.
std::string Quoted(const std::string& text);

}  // namespace Kestrova
