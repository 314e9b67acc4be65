// SPDX-License-Identifier: MIT
// The subcommands of kvs, the skin tool. Each lives in its own source file with its table of
// options; Main.cpp lists them in its command table, so a new subcommand is one declaration here,
// one source file and one table row, and a new option is one row of its command's option table.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/kvs/Options.h"

namespace Kestrova::Kvs {

// A failure that ends the command with exit status 1; the message names the file and the defect.
class EKvsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wrong arguments: exit status 2 with the command's usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TArgs = std::span<const std::string>;

struct TKvsCommand {
    std::string_view Name;
    std::string_view Usage;    // after "kvs NAME"
    std::string_view Summary;  // what it does, one or a few lines
    std::span<const TOptionDef> Options;
    std::size_t MinOperands = 0;
    std::size_t MaxOperands = 0;
    int (*Run)(const TParsedArgs& args);
};

extern const TKvsCommand NewCommand;
extern const TKvsCommand PackCommand;
extern const TKvsCommand UnpackCommand;
extern const TKvsCommand ListCommand;
extern const TKvsCommand VerifyCommand;
extern const TKvsCommand EvalCommand;
extern const TKvsCommand RectCommand;
extern const TKvsCommand PreviewCommand;
extern const TKvsCommand WatchCommand;

// The one operand of a command that takes exactly one (the parser checked the count).
inline const std::string& Operand(const TParsedArgs& args, std::size_t index = 0) { return args.Operands()[index]; }

}  // namespace Kestrova::Kvs
