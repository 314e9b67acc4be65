// kvs, the skin tool: packs skin sources into containers and unpacks, lists, verifies and evaluates
// them, and previews them as a skinned window. Each subcommand is a row of the command table below.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <kestrova/core/Config.h>
#include "tools/kvs/Commands.h"

namespace {

using namespace Kestrova::Kvs;

constexpr TKvsCommand Commands[] = {
    {"new", "new DIR [--from default|dusk]",
     "write a starting skin (src_image.png and skin.txt) into DIR, drawn like the default (or dusk) skin", RunNew},
    {"pack", "pack DIR -o FILE", "pack DIR/skin.txt and its PNG files into the container FILE", RunPack},
    {"unpack", "unpack FILE -o DIR", "write DIR/skin.txt and the PNG files of the container FILE", RunUnpack},
    {"list", "list FILE", "one line per entry: index, kind, name, value (tab-separated)", RunList},
    {"verify", "verify FILE", "check checksum, images and the item catalogue; exit 1 on any finding", RunVerify},
    {"eval", "eval EXPR [--width W] [--height H]", "print the integer value of one metric expression", RunEval},
    {"rect", "rect TEXT [--width W] [--height H]", "print left top right bottom of a metric list", RunRect},
    {"preview",
     "preview SKIN.kvs --width W --height H -o FILE.png [--inactive] [--caption TEXT] [--hover BUTTON] "
     "[--push BUTTON] [--premultiplied] [--scale S]",
     "write the skinned window of a sizeable W x H form as a PNG (active unless --inactive;\n"
     "      BUTTON is close, minimize or maximize; straight alpha unless --premultiplied, which keeps\n"
     "      the composite surface's premultiplied colours as they stand; at --scale S, 2 or 1.25 say,\n"
     "      the picture is the window's device pixels, round(W x S) x round(H x S))",
     RunPreview},
};

void PrintHelp(std::ostream& out) {
    out << "usage: kvs COMMAND ARGS...   (kvs COMMAND --help for one command, kvs --version)\n\nCommands:\n";
    for (const TKvsCommand& c : Commands) out << "  kvs " << c.Usage << "\n      " << c.Summary << "\n";
    out << "\nskin.txt holds one entry a line, in directory order (blank lines and # comments are ignored):\n"
           "  NAME = image FILE.png\n"
           "  NAME = value 0x1FFFFFFF        (or a decimal)\n"
           "  NAME = text 0,0,$form.width,24  (the rest of the line, as it stands)\n"
           "  NAME = font \"Tahoma\" 8 0x000000 bold italic underline strikeout\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "kvs " << KESTROVA_VERSION_STRING << "\n";
        return 0;
    }
    for (const TKvsCommand& c : Commands) {
        if (args[0] != c.Name) continue;
        if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
            std::cout << "usage: kvs " << c.Usage << "\n  " << c.Summary << "\n";
            return 0;
        }
        try {
            return c.Run(TArgs(args).subspan(1));
        } catch (const EUsageError& e) {
            std::cerr << "kvs: " << e.what() << "\nusage: kvs " << c.Usage << "\n";
            return 2;
        } catch (const std::bad_alloc&) {
            // The library's own errors name their file; running out of memory does not, so the
            // command's first argument (the file or folder it works on) is named here.
            std::cerr << "kvs " << c.Name << ": " << (args.size() > 1 ? args[1] + ": " : "") << "out of memory\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "kvs " << c.Name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "kvs: unknown command '" << args[0] << "' (see kvs --help)\n";
    return 2;
}
