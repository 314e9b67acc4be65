// SPDX-License-Identifier: MIT
// The command line of one kvs command: its options and its operands. Every command declares its
// options in a table (long name, short letter, value name, help line); the parser takes them in the
// forms people expect: --output FILE, --output=FILE, -o FILE and -oFILE, flags such as --force,
// options before or after the operands, and "--" to end the options. An option the command does
// not know is a usage error naming it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrova::Kvs {

struct TOptionDef {
    std::string_view Long;   // "output" for --output
    char Short = 0;          // 'o' for -o; 0 for none
    std::string_view Value;  // the value's name in the help ("FILE"); empty for a flag
    std::string_view Help;
};

class TParsedArgs {
public:
    const std::vector<std::string>& Operands() const { return FOperands; }
    // Whether the option (by its long name) was given.
    bool Has(std::string_view option) const;
    // The value last given for the option, if any.
    std::optional<std::string> Value(std::string_view option) const;
    std::string ValueOr(std::string_view option, const std::string& fallback) const;
    // Every value given for the option, in order.
    std::vector<std::string> Values(std::string_view option) const;

private:
    friend TParsedArgs ParseOptions(std::span<const std::string> args, std::span<const TOptionDef> options);
    std::vector<std::string> FOperands;
    std::vector<std::pair<std::string, std::string>> FOptions;  // long name, value ("" for a flag)
};

// Parses args against options; raises EUsageError naming an unknown option, a flag given a value, or
// an option without its value. An argument that starts with '-' followed by a digit, '.', '$' or
// '(' is an operand (a negative number or an expression), as is "-" alone (standard output).
TParsedArgs ParseOptions(std::span<const std::string> args, std::span<const TOptionDef> options);

// Whether args ask for the command's help (--help or -h before any "--").
bool AsksForHelp(std::span<const std::string> args);

}  // namespace Kestrova::Kvs
