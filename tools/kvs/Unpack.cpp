// kvs unpack FILE -o DIR: writes DIR/skin.txt and one PNG per image entry; packing DIR again gives
// the same bytes.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include <kestrova/storage/KestrovaFS.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/ContainerCheck.h"
#include "tools/kvs/SkinSource.h"

namespace Kestrova::Kvs {

namespace {

// A file name for an image entry: its name with anything but letters, digits, '-' and '_' replaced,
// made unique within the folder.
std::string ImageFileName(const std::string& name, int index, std::set<std::string>& used) {
    std::string base;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        base += plain ? c : '_';
    }
    if (base.empty() || base.size() > 100) base = "entry_" + std::to_string(index);
    // A fallback name may itself be taken (by an entry named like it), so every candidate is checked.
    std::string file = base + ".png";
    for (int attempt = 0; used.count(file) != 0; ++attempt) {
        file = base + "_" + std::to_string(index) + (attempt == 0 ? "" : "_" + std::to_string(attempt)) + ".png";
    }
    used.insert(file);
    return file;
}

}  // namespace

int RunUnpack(TArgs args) {
    if (args.size() != 3 || args[1] != "-o") throw EUsageError("unpack needs FILE -o DIR");
    const std::string file = args[0];
    const std::filesystem::path dir = args[2];
    TKestrovaFS fs(file, true);
    // The library would show a damaged file as an empty one; say why instead.
    if (!fs.LoadDefect().empty()) throw EKvsError(fs.LoadDefect());
    // Entries the reader left out cannot be unpacked: they are named, and the status says so.
    const bool skipped = ReportSkipped(fs, std::cerr);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw EKvsError(dir.string() + ": cannot create: " + ec.message());

    std::string text;
    std::set<std::string> used = {"skin.txt"};
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        TSourceEntry e;
        e.Name = item.Name;
        switch (item.DataType) {
            case kfImage: {
                e.Kind = skImage;
                e.File = ImageFileName(item.Name, i, used);
                try {
                    fs.SetImageLoaded(i, true);
                    fs.GetItem(i).Image()->SaveToFile((dir / e.File).string());
                } catch (const Platform::EPNGError& err) {
                    throw EKvsError(err.what());
                }
                // Kept decoded (within the skin's pixel budget), so entries sharing it decode it once.
                break;
            }
            case kfInteger: e.Kind = skValue; e.Value = static_cast<std::uint32_t>(*item.Integer()); break;
            case kfString: e.Kind = skText; e.Text = *item.String(); break;
            case kfFont:
                e.Kind = skFont;
                e.Text = item.Font()->Name;
                e.Size = item.Font()->Size;
                e.Value = item.Font()->Color;
                e.Style = item.Font()->Style;
                break;
        }
        try {
            text += FormatSourceEntry(e) + "\n";
        } catch (const EKvsError& err) {
            throw EKvsError(file + ": " + err.what());
        }
    }
    const std::string sourceName = (dir / "skin.txt").string();
    std::ofstream out(sourceName, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw EKvsError(sourceName + ": cannot write: " + std::strerror(errno));
    return skipped ? 1 : 0;
}

}  // namespace Kestrova::Kvs
