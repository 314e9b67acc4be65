// The subcommands of kvs, the skin tool. Each lives in its own source file; Main.cpp lists them in
// its command table, so a new subcommand is one function here, one source file and one table row.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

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
    std::string_view Usage;
    std::string_view Summary;
    int (*Run)(TArgs args);
};

int RunPack(TArgs args);
int RunUnpack(TArgs args);
int RunList(TArgs args);
int RunVerify(TArgs args);
int RunEval(TArgs args);
int RunRect(TArgs args);
int RunPreview(TArgs args);
int RunNew(TArgs args);

}  // namespace Kestrova::Kvs
