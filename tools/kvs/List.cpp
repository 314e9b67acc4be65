// SPDX-License-Identifier: MIT
// kvs list FILE: one tab-separated line per entry: index, kind, name, value. Control characters in
// names and texts are escaped so that each entry stays one line; entries the reader left out and
// pictures without a PNG header are named on standard error and make the exit status 1. A picture's
// size is read from its PNG header, never by decoding it: a listing costs no pixels, however many
// large pictures a file declares.
#include <iostream>
#include <map>

#include <kestrova/storage/KestrovaFS.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/ContainerCheck.h"
#include <kestrova/storage/SkinSource.h>

namespace Kestrova::Kvs {

namespace {

int RunList(const TParsedArgs& args) {
    const std::string& file = Operand(args);
    TKestrovaFS fs(file, true);
    // The library would show a damaged file as an empty one; say why instead.
    if (!fs.LoadDefect().empty()) throw EKvsError(fs.LoadDefect());
    int status = ReportSkipped(fs, std::cerr) ? 1 : 0;
    // Entries sharing a payload show the size found for the first of them, decoded once.
    std::map<std::pair<std::uint32_t, std::int32_t>, std::string> sizes;
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        std::string value;
        switch (item.DataType) {
            case kfImage:
                if (auto it = sizes.find({item.Offset, item.Size}); it != sizes.end()) {
                    value = it->second;
                    if (value == "?") std::cerr << fs.FileName() << ": image '" << Escaped(item.Name) << "': as entry before\n";
                    break;
                }
                try {
                    const auto [width, height] = fs.ImageSize(i);
                    value = std::to_string(width) + "x" + std::to_string(height);
                } catch (const std::exception& err) {
                    std::cerr << err.what() << "\n";
                    value = "?";
                    status = 1;
                }
                sizes[{item.Offset, item.Size}] = value;
                break;
            case kfInteger:
                value = std::to_string(*item.Integer()) + " " + Hex32(static_cast<std::uint32_t>(*item.Integer()));
                break;
            case kfString: value = Escaped(*item.String()); break;
            case kfFont: {
                const TKestrovaFSFont& f = *item.Font();
                value = "\"" + Escaped(f.Name) + "\" " + std::to_string(f.Size) + " " + Hex32(f.Color);
                const std::string styles = StyleWords(f.Style);
                if (!styles.empty()) value += " " + styles;
                break;
            }
        }
        std::cout << i << '\t' << KindWord(item.DataType) << '\t' << Escaped(item.Name) << '\t' << value << '\n';
    }
    return status;
}

}  // namespace

const TKvsCommand ListCommand{"list", "FILE", "one line per entry: index, kind, name, value (tab-separated)", {}, 1, 1, RunList};

}  // namespace Kestrova::Kvs
