// SPDX-License-Identifier: MIT
// kvs, the skin tool: packs skin sources into containers and unpacks, lists, verifies and evaluates
// them, previews them as a skinned window, and watches a skin folder while it is edited. Each
// subcommand is a row of the command table below; results go to standard output, diagnostics to
// standard error; a failure exits with 1, wrong arguments with 2.
#include <csignal>
#include <iomanip>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <kestrova/core/Config.h>
#include "tools/kvs/Commands.h"

namespace {

using namespace Kestrova::Kvs;

const TKvsCommand* const Commands[] = {&NewCommand,  &PackCommand, &UnpackCommand,  &ListCommand, &VerifyCommand,
                                       &EvalCommand, &RectCommand, &PreviewCommand, &WatchCommand};

const TKvsCommand* FindCommand(const std::string& name) {
    for (const TKvsCommand* c : Commands)
        if (c->Name == name) return c;
    return nullptr;
}

void PrintHelp(std::ostream& out) {
    out << "usage: kvs COMMAND ARGS...   (kvs help COMMAND or kvs COMMAND --help for one command, kvs --version)\n\n"
           "Commands:\n";
    for (const TKvsCommand* c : Commands) out << "  kvs " << c->Name << " " << c->Usage << "\n      " << c->Summary << "\n";
    out << "\nskin.txt holds one entry a line, in directory order (blank lines and # comments are ignored):\n"
           "  NAME = image FILE.png\n"
           "  NAME = value 0x1FFFFFFF        (or a decimal)\n"
           "  NAME = text 0,0,$form.width,24  (the rest of the line, as it stands)\n"
           "  NAME = font \"Tahoma\" 8 0x000000 bold italic underline strikeout\n"
           "\nOptions may come before or after the operands, as --name VALUE, --name=VALUE or the short form;\n"
           "-o - writes to standard output where a command says so.\n";
}

void PrintCommandHelp(const TKvsCommand& c, std::ostream& out) {
    out << "usage: kvs " << c.Name << " " << c.Usage << "\n  " << c.Summary << "\n\noptions:\n";
    auto line = [&out](const std::string& names, std::string_view help) {
        out << "  " << std::left << std::setw(24) << names << " " << help << "\n";
    };
    for (const TOptionDef& o : c.Options) {
        std::string names = o.Short != 0 ? std::string("-") + o.Short + ", " : std::string("    ");
        names += "--" + std::string(o.Long);
        if (!o.Value.empty()) names += " " + std::string(o.Value);
        line(names, o.Help);
    }
    line("-h, --help", "this help");
}

int RunCommand(const TKvsCommand& c, TArgs args) {
    try {
        const TParsedArgs parsed = ParseOptions(args, c.Options);
        const std::size_t n = parsed.Operands().size();
        if (n < c.MinOperands) throw EUsageError(std::string(c.Name) + " needs " + std::string(c.Usage));
        if (n > c.MaxOperands) throw EUsageError("unexpected argument '" + parsed.Operands()[c.MaxOperands] + "'");
        return c.Run(parsed);
    } catch (const EUsageError& e) {
        std::cerr << "kvs " << c.Name << ": " << e.what() << "\nusage: kvs " << c.Name << " " << c.Usage
                  << "   (kvs help " << c.Name << " for more)\n";
        return 2;
    } catch (const std::bad_alloc&) {
        // The library's own errors name their file; running out of memory does not, so the
        // command's operands (the files or folders it works on) are named here.
        std::cerr << "kvs " << c.Name << ": ";
        for (const std::string& a : args)
            if (!a.starts_with("-")) std::cerr << a << ": ";
        std::cerr << "out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kvs " << c.Name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past the file-size limit a write fails with EFBIG, which names the file and is cleaned up
    // after, instead of the signal ending the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        PrintHelp(std::cout);
        return 0;
    }
    if (args[0] == "help") {
        const TKvsCommand* c = FindCommand(args[1]);
        if (c == nullptr || args.size() > 2) {
            std::cerr << "kvs help: " << (c == nullptr ? "unknown command '" + args[1] + "'" : "takes one command")
                      << " (see kvs --help)\n";
            return 2;
        }
        PrintCommandHelp(*c, std::cout);
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "kvs " << KESTROVA_VERSION_STRING << "\n";
        return 0;
    }
    const TKvsCommand* c = FindCommand(args[0]);
    if (c == nullptr) {
        std::cerr << "kvs: unknown command '" << args[0] << "' (see kvs --help)\n";
        return 2;
    }
    const TArgs rest = TArgs(args).subspan(1);
    if (AsksForHelp(rest)) {
        PrintCommandHelp(*c, std::cout);
        return 0;
    }
    return RunCommand(*c, rest);
}
