// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinSource.h>

#include <charconv>
#include <cstdio>

#include <kestrova/storage/KestrovaFS.h>

namespace Kestrova {

namespace {

// Converts skin entries between their skin.txt line form and TSourceEntry, and supplies the
// wording used in messages. ParseSkinSource walks the content line by line, splits each at its
// first equals sign, reads the value according to its kind and checks the running totals before
// keeping the entry. FormatSourceEntry goes the other way and refuses names, texts and faces whose
// characters would break the line syntax. The style table serves both directions, so a word added
// to it is both parsed and written. Apart from that constant table the functions share no state.
struct TStyleWord {
    const char* Word;
    std::uint16_t Flag;
};
constexpr TStyleWord StyleWordTable[] = {{"bold", 1}, {"italic", 2}, {"underline", 4}, {"strikeout", 8}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs; a string of blanks gives an empty one, because the second loop
// stops at b.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Splits at blanks, keeping a double-quoted word (no escapes) as one word without its quotes.
std::vector<std::string> Words(const std::string& s, bool& unterminated) {
    std::vector<std::string> words;
    unterminated = false;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i >= s.size()) break;
        if (s[i] == '"') {
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string::npos) {
                unterminated = true;
                return words;
            }
            // The next word may start right after the closing quote, so "Arial"12 gives Arial and
            // 12. An empty pair of quotes gives an empty word.
            words.push_back(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < s.size() && !IsBlank(s[end])) ++end;
            words.push_back(s.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// A 32-bit number: 0x followed by up to eight hex digits, or a decimal from -2^31 to 2^32 - 1.
bool ParseU32(const std::string& w, std::uint32_t& out) {
    const char* b = w.data();
    const char* e = w.data() + w.size();
    // A bare 0x is too short for this branch and fails below, where decimal parsing stops at the
    // x.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        auto r = std::from_chars(b + 2, e, out, 16);
        // Both tests are needed: the error code catches overflow or no digits, and the pointer
        // catches trailing characters such as 0x12G.
        return r.ec == std::errc() && r.ptr == e;
    }
    std::int64_t v = 0;
    auto r = std::from_chars(b, e, v, 10);
    if (r.ec != std::errc() || r.ptr != e || v < INT32_MIN || v > UINT32_MAX) return false;
    // Negative numbers wrap to the same 32 bits, so -1 is stored as 0xFFFFFFFF.
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Unlike ParseU32 this takes decimal only. A leading plus sign, a fraction or a value outside 32
// signed bits makes it return false.
bool ParseI32(const std::string& w, std::int32_t& out) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), out, 10);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string Hex32(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast, the bytes of a UTF-8 sequence would be
        // negative and be escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            // Doubling the backslash keeps a literal backslash followed by t distinct from an
            // escaped tab.
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(const std::string& text) {
    constexpr std::size_t Longest = 64;
    if (text.size() <= Longest) return Escaped(text);
    // Cut at the start of a UTF-8 sequence, so the part shown stays whole characters.
    std::size_t cut = Longest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The cut comes before the escaping, so no escape is split, though the result can exceed 64
    // characters. If a three-byte character occupies bytes 63 to 65, the cut moves back from 64 to
    // 63.
    return Escaped(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

const char* KindWord(std::uint8_t containerKind) {
    // These numbers start at 1 while TSourceKind starts at 0, so a TSourceKind cannot be passed
    // here unconverted: skImage would give "unknown".
    switch (containerKind) {
        case 1: return "image";
        case 2: return "value";
        case 3: return "text";
        case 4: return "font";
        default: return "unknown";
    }
}

std::string StyleWords(std::uint16_t flags) {
    std::string out;
    for (const TStyleWord& w : StyleWordTable) {
        // Words come out in table order and bits outside the table are ignored: flags 5 gives
        // "bold underline".
        if ((flags & w.Flag) == 0) continue;
        if (!out.empty()) out += ' ';
        out += w.Word;
    }
    return out;
}

namespace {

// Whether the text survives the container's UTF-16 names unchanged.
bool KeepsItsBytes(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

// What an entry costs of the reader's text budget: its name and face name in UTF-16, its text.
std::uint64_t TextCost(const TSourceEntry& entry) {
    // The size counts UTF-16 units, hence the doubling: a name of three ASCII letters costs 6
    // bytes. Image and value entries cost nothing beyond their name.
    std::uint64_t cost = 2 * std::uint64_t{Utf8ToUtf16(entry.Name).size()};
    if (entry.Kind == skText) cost += entry.Text.size();
    if (entry.Kind == skFont) cost += 2 * std::uint64_t{Utf8ToUtf16(entry.Text).size()};
    return cost;
}

}  // namespace

std::vector<TSourceEntry> ParseSkinSource(const std::string& content, const std::string& fileName) {
    // UTF-16 text reads as a line of NUL-separated bytes: say what the file is instead.
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
        throw ESkinSourceError(fileName + ": the file is UTF-16 (it starts with a UTF-16 byte-order mark); save it as UTF-8");
    }
    // UTF-16 without a mark still shows itself when its first character is ASCII, because one half
    // of that unit is zero.
    if (content.size() >= 2 && (content[0] == '\0' || content[1] == '\0')) {
        throw ESkinSourceError(fileName + ": the file looks like UTF-16 (a NUL byte in its first two); save it as UTF-8");
    }
    std::vector<TSourceEntry> entries;
    std::uint64_t textBytes = 0;
    // Editors may start a UTF-8 file with a byte-order mark; it is not part of the first line.
    std::size_t pos = content.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    int lineNumber = 0;
    while (pos < content.size()) {
        // A line ends at LF, CRLF or a lone CR.
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(pos, end - pos);
        // At the end of the content, compare sees an empty remainder and pos moves one past the
        // size, which ends the loop. For CRLF both bytes are skipped, so the pair counts as one
        // line.
        pos = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        // Counted before blank and comment lines are skipped, so messages match the numbering an
        // editor shows.
        ++lineNumber;
        // Returns the exception instead of throwing it, so that each throw stays visible where the
        // defect is found.
        auto fail = [&](const std::string& defect) -> ESkinSourceError {
            return ESkinSourceError(fileName + ":" + std::to_string(lineNumber) + ": " + defect);
        };
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;

        // Only the first equals sign separates, so "title = text a=b" has the name title and the
        // text a=b. A name therefore cannot contain one.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) throw fail("expected NAME = KIND VALUE, found '" + Quoted(trimmed) + "'");
        TSourceEntry entry;
        entry.Line = lineNumber;
        entry.Name = Trim(line.substr(0, eq));
        if (!KeepsItsBytes(entry.Name)) {
            throw fail("the name '" + Quoted(entry.Name) + "' is not valid UTF-8; skin.txt must be UTF-8 text");
        }
        std::size_t i = eq + 1;
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t kindEnd = i;
        while (kindEnd < line.size() && !IsBlank(line[kindEnd])) ++kindEnd;
        const std::string kind = line.substr(i, kindEnd - i);
        // The rest after exactly one blank; a text keeps it byte for byte.
        const std::string rest = kindEnd < line.size() ? line.substr(kindEnd + 1) : std::string();

        if (kind == "text") {
            entry.Kind = skText;
            // Not trimmed: with two blanks after the kind, the second belongs to the text.
            entry.Text = rest;
        } else if (kind == "image") {
            entry.Kind = skImage;
            entry.File = Trim(rest);
            if (entry.File.empty()) throw fail("image needs a PNG file name");
        } else if (kind == "value") {
            entry.Kind = skValue;
            const std::string word = Trim(rest);
            if (!ParseU32(word, entry.Value)) throw fail("value '" + Quoted(word) + "' is not a 32-bit number");
        } else if (kind == "font") {
            entry.Kind = skFont;
            bool unterminated = false;
            const std::vector<std::string> words = Words(rest, unterminated);
            if (unterminated) throw fail("font face has no closing quote");
            // Words has already removed the quotes, so the raw rest is examined to insist on a
            // quoted face. The word count guards the fixed indexes 0 to 2 used below.
            if (words.size() < 3 || Trim(rest).empty() || Trim(rest)[0] != '"') {
                throw fail("expected font \"FACE\" SIZE COLOUR [bold] [italic] [underline] [strikeout]");
            }
            entry.Text = words[0];
            if (!KeepsItsBytes(entry.Text)) throw fail("the face name is not valid UTF-8; skin.txt must be UTF-8 text");
            if (!ParseI32(words[1], entry.Size)) throw fail("font size '" + Quoted(words[1]) + "' is not a whole number");
            if (!ParseU32(words[2], entry.Value)) throw fail("font colour '" + Quoted(words[2]) + "' is not a 32-bit number");
            for (std::size_t w = 3; w < words.size(); ++w) {
                std::uint16_t flag = 0;
                for (const TStyleWord& s : StyleWordTable) {
                    if (words[w] == s.Word) flag = s.Flag;
                }
                if (flag == 0) throw fail("unknown font style '" + Quoted(words[w]) + "'");
                // Flags are combined, so the styles may come in any order and a repeated word
                // changes nothing.
                entry.Style |= flag;
            }
        } else {
            throw fail(kind.empty() ? "missing kind (image, value, text or font)"
                                    : "unknown kind '" + Quoted(kind) + "' (image, value, text or font)");
        }
        // What a reader would leave out is refused here, where the source says it.
        if (entries.size() == KestrovaFSMaxEntries) {
            throw fail("more than " + std::to_string(KestrovaFSMaxEntries) + " entries; a skin holds at most " +
                       std::to_string(KestrovaFSMaxEntries));
        }
        // The cost depends on the kind and the text, so it is added only once the entry is fully
        // read.
        textBytes += TextCost(entry);
        if (textBytes > KestrovaFSTextBudget) {
            throw fail("names and texts reach " + std::to_string(textBytes) +
                       " bytes here (names counted in UTF-16); a skin holds at most 16 MiB (" +
                       std::to_string(KestrovaFSTextBudget) + " bytes) of them");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string FormatSourceEntry(const TSourceEntry& entry) {
    const std::string& n = entry.Name;
    // Each test matches a parsing rule: a line break would end the line, an equals sign would cut
    // the name short, outer blanks would be trimmed away, and a leading # would turn the line into
    // a comment.
    if (HasLineBreak(n) || n.find('=') != std::string::npos || Trim(n) != n || (!n.empty() && n[0] == '#')) {
        throw ESkinSourceError("entry '" + Quoted(n) + "': its name cannot be written as a skin.txt line");
    }
    // An empty name is valid; the parser reads nothing before the equals sign as an empty name.
    std::string line = n.empty() ? "= " : n + " = ";
    switch (entry.Kind) {
        case skImage: return line + "image " + entry.File;
        case skValue: return line + "value " + Hex32(entry.Value);
        case skText:
            if (HasLineBreak(entry.Text)) throw ESkinSourceError("entry '" + Quoted(n) + "': its text holds a line break");
            // An empty text is written without a trailing blank; the parser takes a kind with
            // nothing after it as empty text.
            return entry.Text.empty() ? line + "text" : line + "text " + entry.Text;
        case skFont: {
            // The face is read back without escapes, so a quote inside it would end the word
            // early.
            if (HasLineBreak(entry.Text) || entry.Text.find('"') != std::string::npos) {
                throw ESkinSourceError("entry '" + Quoted(n) + "': its face name cannot be quoted");
            }
            line += "font \"" + entry.Text + "\" " + std::to_string(entry.Size) + " " + Hex32(entry.Value);
            const std::string styles = StyleWords(entry.Style);
            return styles.empty() ? line : line + " " + styles;
        }
    }
    return line;
}

}  // namespace Kestrova
