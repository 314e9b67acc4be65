// SPDX-License-Identifier: MIT
#include "tools/kvs/Options.h"

#include <algorithm>

#include "tools/kvs/Commands.h"

namespace Kestrova::Kvs {

namespace {

// Sorts the arguments of one command into operands and options. ParseOptions first asks whether an
// argument merely looks like an option: "-" alone, "-5" or "-$form.width" are operands. The rest
// are looked up in the command's table and stored under their long name whichever form was typed,
// so the lookups of TParsedArgs need only that name.
bool IsOperandLike(const std::string& a) {
    if (a.size() < 2 || a[0] != '-') return true;
    const char c = a[1];
    return (c >= '0' && c <= '9') || c == '.' || c == '$' || c == '(';
}

// The result points into the caller's table and is valid as long as that table is; null means the
// name is unknown.
const TOptionDef* FindLong(std::span<const TOptionDef> options, std::string_view name) {
    const auto it = std::find_if(options.begin(), options.end(), [&](const TOptionDef& o) { return o.Long == name; });
    return it == options.end() ? nullptr : &*it;
}

const TOptionDef* FindShort(std::span<const TOptionDef> options, char letter) {
    const auto it = std::find_if(options.begin(), options.end(), [&](const TOptionDef& o) { return o.Short == letter; });
    return it == options.end() ? nullptr : &*it;
}

}  // namespace

bool TParsedArgs::Has(std::string_view option) const {
    return std::any_of(FOptions.begin(), FOptions.end(), [&](const auto& o) { return o.first == option; });
}

// Searches from the back so that the last one given wins: "-o a -o b" yields "b".
std::optional<std::string> TParsedArgs::Value(std::string_view option) const {
    for (auto it = FOptions.rbegin(); it != FOptions.rend(); ++it)
        if (it->first == option) return it->second;
    return std::nullopt;
}

std::string TParsedArgs::ValueOr(std::string_view option, const std::string& fallback) const {
    return Value(option).value_or(fallback);
}

std::vector<std::string> TParsedArgs::Values(std::string_view option) const {
    std::vector<std::string> values;
    for (const auto& o : FOptions)
        if (o.first == option) values.push_back(o.second);
    return values;
}

TParsedArgs ParseOptions(std::span<const std::string> args, std::span<const TOptionDef> options) {
    TParsedArgs out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || IsOperandLike(a)) {
            out.FOperands.push_back(a);
            continue;
        }
        if (a == "--") {
            // The "--" itself is dropped; after it even "--force" is an operand.
            optionsEnded = true;
            continue;
        }
        const TOptionDef* option = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown;  // the option as written, for messages
        if (a.starts_with("--")) {
            const std::size_t eq = a.find('=');
            // Splits at the first '=', so "--output=a=b" has the value "a=b".
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            shown = "--" + name;
            if (eq != std::string::npos) inlineValue = a.substr(eq + 1);
            option = FindLong(options, name);
        } else {
            shown = a.substr(0, 2);
            option = FindShort(options, a[1]);
            // The rest of a short option is its value, as in "-oFILE". Flags therefore cannot be
            // joined: "-fv" fails for a flag -f.
            if (a.size() > 2) inlineValue = a.substr(2);
        }
        if (option == nullptr) throw EUsageError("unknown option '" + shown + "'");
        if (option->Value.empty()) {
            if (inlineValue) throw EUsageError(shown + " takes no value");
            out.FOptions.emplace_back(std::string(option->Long), std::string());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) throw EUsageError(shown + " needs " + std::string(option->Value));
            // The next argument is taken whatever it looks like, which lets "-o -" work; the
            // increment keeps it from being parsed again.
            inlineValue = args[++i];
        }
        out.FOptions.emplace_back(std::string(option->Long), *inlineValue);
    }
    return out;
}

// main calls this before parsing, so help is shown even when operands are missing or an option is
// unknown.
bool AsksForHelp(std::span<const std::string> args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace Kestrova::Kvs
