// SPDX-License-Identifier: MIT
#include <kestrova/core/FormParser.h>

#include <cstdint>
#include <limits>
#include <string>

#include <kestrova/core/ReadError.h>
#include <kestrova/core/Utf8.h>

namespace Kestrova::Platform {

namespace {

// Turns the text of a form description into a tree of objects in a single pass. TLexer cuts the
// text into tokens on demand, and TParser holds one of them in FToken and decides by that token
// alone what comes next. The parse methods call each other recursively, with a depth passed along
// to bound the nesting. Each starts with its first token in FToken and leaves there the first
// token after its own part. A defect ends the whole parse with an exception, so no partial tree is
// returned.
enum TTokenKind : std::uint8_t { tkEnd, tkIdent, tkInteger, tkString, tkSymbol };

// Apart from Kind and Line, only the field that suits Kind is filled.
struct TToken {
    TTokenKind Kind = tkEnd;
    int Line = 1;
    std::string Text;  // identifier, decoded string, or the symbol character
    std::int64_t Integer = 0;
};

// Compares plain ASCII ranges, independent of the locale. Bytes of other UTF-8 characters fail the
// test, so the lexer accepts them only inside quotes.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c);
}

// Gives 0 to 15, or -1 for anything else, which ReadInteger takes as the end of the number. For
// 'f' the result is 'f' - 'a' + 10 = 15.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only text is folded to lower case, so keyword must be passed in lower case; one with a capital
// could never match.
bool SameKeyword(const std::string& text, std::string_view keyword) {
    if (text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// Keeps a view, not a copy, so the text must outlive the lexer. FPos is the next unread byte.
class TLexer {
public:
    explicit TLexer(std::string_view text) : FText(text) {}

    TToken Next() {
        SkipSpace();
        TToken t;
        // Taken after the white space, so it is the line on which the token itself starts.
        t.Line = FLine;
        // The default kind is tkEnd, and further calls at the end of the text give it again.
        if (FPos >= FText.size()) return t;
        const char c = FText[FPos];
        if (IsIdentStart(c)) {
            t.Kind = tkIdent;
            const std::size_t start = FPos;
            // A dotted path such as Font.Name is one identifier.
            while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || (FText[FPos] == '.' && FPos + 1 < FText.size() &&
                                                                        IsIdentStart(FText[FPos + 1])))) {
                // A dot is taken only when a letter or underscore follows. In Font.8 the
                // identifier ends at Font, and the dot is refused by the next call.
                ++FPos;
            }
            t.Text = std::string(FText.substr(start, FPos - start));
        } else if (IsDigit(c) || c == '$' || c == '-') {
            // The minus belongs to the number, so a gap after it, as in - 8, is a malformed
            // integer.
            t.Kind = tkInteger;
            t.Integer = ReadInteger();
        } else if (c == '\'' || c == '#') {
            t.Kind = tkString;
            t.Text = ReadString();
        } else if (c == '=' || c == ':' || c == '[' || c == ']' || c == '<' || c == '>' || c == ',' || c == '+') {
            t.Kind = tkSymbol;
            t.Text = std::string(1, c);
            ++FPos;
        } else {
            throw EReadError(FLine, "unexpected character '" + std::string(1, c) + "'");
        }
        return t;
    }

private:
    void SkipSpace() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\n') {
                // Lines are counted in this place only, which is enough because no token contains
                // a line break.
                ++FLine;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                break;
            }
            ++FPos;
        }
    }

    // The sign comes before the $, so -$10 gives -16, while $-10 is malformed.
    std::int64_t ReadInteger() {
        bool negative = false;
        if (FText[FPos] == '-') {
            negative = true;
            ++FPos;
        }
        const bool hex = FPos < FText.size() && FText[FPos] == '$';
        if (hex) ++FPos;
        const int base = hex ? 16 : 10;
        // Magnitudes up to 2^32 - 1 cover every 32-bit value and its unsigned hex spelling.
        constexpr std::int64_t limit = std::numeric_limits<std::uint32_t>::max();
        std::int64_t value = 0;
        int digits = 0;
        while (FPos < FText.size()) {
            const int d = hex ? HexValue(FText[FPos]) : (IsDigit(FText[FPos]) ? FText[FPos] - '0' : -1);
            if (d < 0) break;
            value = value * base + d;
            // Tested at each digit, so value is at most 4294967295 before the next step and value
            // * 16 + 15 cannot overflow 64 bits.
            if (value > limit) throw EReadError(FLine, "integer out of range");
            ++digits;
            ++FPos;
        }
        if (digits == 0) throw EReadError(FLine, "malformed integer");
        // Without this, 12ab would pass as the number 12 followed by the identifier ab.
        if (FPos < FText.size() && IsIdentChar(FText[FPos])) throw EReadError(FLine, "malformed integer");
        return negative ? -value : value;
    }

    // Reads quoted runs and #n characters that follow each other without a gap: 'a'#39'b'.
    std::string ReadString() {
        std::string out;
        while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
            if (FText[FPos] == '#') {
                ++FPos;
                std::uint32_t cp = 0;
                int digits = 0;
                while (FPos < FText.size() && IsDigit(FText[FPos])) {
                    cp = cp * 10 + static_cast<std::uint32_t>(FText[FPos] - '0');
                    // Testing at each digit also keeps the 32-bit cp from wrapping on a long run
                    // of digits.
                    if (cp > 0x10FFFF) throw EReadError(FLine, "character code out of range");
                    ++digits;
                    ++FPos;
                }
                if (digits == 0) throw EReadError(FLine, "malformed character code");
                // These are the surrogate halves of UTF-16, which have no valid UTF-8 form.
                if (cp >= 0xD800 && cp <= 0xDFFF) throw EReadError(FLine, "character code out of range");
                AppendUtf8(out, cp);
                continue;
            }
            ++FPos;
            for (;;) {
                // A quoted run must close on its own line; longer text is split into pieces joined
                // with +.
                if (FPos >= FText.size() || FText[FPos] == '\n') throw EReadError(FLine, "unterminated string");
                const char c = FText[FPos++];
                if (c != '\'') {
                    out += c;
                } else if (FPos < FText.size() && FText[FPos] == '\'') {
                    // The second quote of a pair is seen by looking one byte ahead: '' adds one
                    // quote and the run goes on.
                    out += '\'';
                    ++FPos;
                } else {
                    // A single quote ends this run only. The outer loop continues if a # follows
                    // directly.
                    break;
                }
            }
        }
        return out;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
};

class TParser {
public:
    // Loads the first token, which the parse methods expect to find in FToken.
    explicit TParser(std::string_view text) : FLexer(text) { Advance(); }

    std::unique_ptr<TFormObject> ParseRoot() {
        auto root = ParseObject(0);
        // Even a second complete object is refused here.
        if (FToken.Kind != tkEnd) throw EReadError(FToken.Line, "text after the end of the description");
        return root;
    }

private:
    void Advance() { FToken = FLexer.Next(); }

    bool IsSymbol(char c) const { return FToken.Kind == tkSymbol && FToken.Text[0] == c; }
    bool IsKeyword(std::string_view keyword) const {
        return FToken.Kind == tkIdent && SameKeyword(FToken.Text, keyword);
    }

    [[noreturn]] void Fail(const std::string& defect) const { throw EReadError(FToken.Line, defect); }

    std::string Describe() const {
        switch (FToken.Kind) {
            case tkEnd:
                return "the end of the text";
            case tkIdent:
                return "'" + FToken.Text + "'";
            case tkInteger:
                return "an integer";
            case tkString:
                return "a string";
            case tkSymbol:
                return "'" + FToken.Text + "'";
        }
        return {};
    }

    void ExpectSymbol(char c, const std::string& where) {
        if (!IsSymbol(c)) Fail("expected '" + std::string(1, c) + "' " + where + ", found " + Describe());
        Advance();
    }

    // The lexer delivers a dotted path as one identifier, so places that need a single name refuse
    // the dot here. Keywords do pass: a component may be named End.
    std::string ExpectPlainIdent(const std::string& what) {
        if (FToken.Kind != tkIdent || FToken.Text.find('.') != std::string::npos) {
            Fail("expected " + what + ", found " + Describe());
        }
        std::string name = FToken.Text;
        Advance();
        return name;
    }

    std::unique_ptr<TFormObject> ParseObject(int depth) {
        // The root has depth 0, so with a limit of 200 the depths 0 to 200 pass, which makes 201
        // levels of objects.
        if (depth > TFormParser::MaxDepth) Fail("objects nested too deeply");
        if (!IsKeyword("object")) Fail("expected 'object', found " + Describe());
        auto obj = std::make_unique<TFormObject>();
        obj->Line = FToken.Line;
        Advance();
        obj->Name = ExpectPlainIdent("a component name");
        ExpectSymbol(':', "after the component name");
        obj->ClassName = ExpectPlainIdent("a class name");
        for (;;) {
            // Keywords arrive as tkIdent too, so end and object must be tested before the property
            // branch, which would take them as property names.
            if (IsKeyword("end")) {
                Advance();
                return obj;
            }
            if (IsKeyword("object")) {
                obj->Children.push_back(ParseObject(depth + 1));
            } else if (FToken.Kind == tkIdent) {
                // Properties and children go into separate lists, so their relative order would be
                // lost if they were mixed.
                if (!obj->Children.empty()) Fail("property " + FToken.Text + " after a nested object");
                obj->Properties.push_back(ParseProperty(depth));
            } else {
                Fail("expected a property, 'object' or 'end', found " + Describe());
            }
        }
    }

    TFormProperty ParseProperty(int depth) {
        TFormProperty prop;
        prop.Line = FToken.Line;
        // Copied before Advance, which overwrites FToken.
        prop.Name = FToken.Text;
        Advance();
        ExpectSymbol('=', "after " + prop.Name);
        prop.Value = ParseValue(depth);
        return prop;
    }

    TFormValue ParseValue(int depth) {
        TFormValue value;
        if (FToken.Kind == tkInteger) {
            value.Kind = vkInteger;
            value.Integer = FToken.Integer;
            Advance();
        } else if (FToken.Kind == tkString) {
            value.Kind = vkString;
            value.Text = FToken.Text;
            Advance();
            while (IsSymbol('+')) {
                Advance();
                if (FToken.Kind != tkString) Fail("expected a string after '+', found " + Describe());
                value.Text += FToken.Text;
                Advance();
            }
        } else if (FToken.Kind == tkIdent && !IsKeyword("end") && !IsKeyword("object")) {
            // The keywords are excluded above so that a missing value is reported at once.
            // Otherwise the end after "Caption =" would be taken as the value and the object would
            // lack its end.
            value.Kind = vkIdent;
            value.Text = FToken.Text;
            Advance();
        } else if (IsSymbol('[')) {
            value.Kind = vkSet;
            Advance();
            // The empty set [] is valid, but a comma before the ] is not, as another name must
            // follow each comma.
            if (!IsSymbol(']')) {
                for (;;) {
                    value.Names.push_back(ExpectPlainIdent("a set element"));
                    if (IsSymbol(']')) break;
                    ExpectSymbol(',', "between set elements");
                }
            }
            Advance();
        } else if (IsSymbol('<')) {
            // Collections and objects share one limit. A collection in an object of depth 3 counts
            // as level 4, and one inside its items as level 5.
            if (depth + 1 > TFormParser::MaxDepth) Fail("collections nested too deeply");
            value.Kind = vkCollection;
            Advance();
            while (!IsSymbol('>')) {
                if (!IsKeyword("item")) Fail("expected 'item' or '>', found " + Describe());
                TFormItem item;
                item.Line = FToken.Line;
                Advance();
                while (!IsKeyword("end")) {
                    // This also ends the loop when the text stops in the middle of an item.
                    if (FToken.Kind != tkIdent) Fail("expected a property or 'end', found " + Describe());
                    item.Properties.push_back(ParseProperty(depth + 1));
                }
                Advance();
                value.Items.push_back(std::move(item));
            }
            Advance();
        } else {
            Fail("expected a value, found " + Describe());
        }
        return value;
    }

    TLexer FLexer;
    TToken FToken;
};

}  // namespace

// The tree holds its own copies of names and strings, so text need only live until the return.
std::unique_ptr<TFormObject> TFormParser::Parse(std::string_view text) {
    return TParser(text).ParseRoot();
}

}  // namespace Kestrova::Platform
