// SPDX-License-Identifier: MIT
// kvs unpack FILE -o DIR: writes DIR/skin.txt and one PNG per image entry; packing DIR again gives
// the same bytes. Nothing the user has is lost: files already in DIR that unpack would write are
// named and left alone unless --force is given; every file is written to a temporary beside it and
// renamed into place only once all of them are written, so a failure part way leaves DIR as it was;
// a symbolic link in DIR is never followed (with --force it is replaced as a name).
#include <iostream>
#include <set>

#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/SkinSource.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/ContainerCheck.h"
#include "tools/kvs/OutputFolder.h"
#include "tools/kvs/Unpack.h"

namespace Kestrova::Kvs {

namespace {

constexpr TOptionDef UnpackOptions[] = {
    {"output", 'o', "DIR", "the folder to write into (made if missing); required"},
    {"force", 'f', "", "replace files DIR already holds (skin.txt, pictures) instead of refusing"},
};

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

struct TOutputFile {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

int RunUnpack(const TParsedArgs& args) {
    const std::optional<std::string> dir = args.Value("output");
    if (!dir) throw EUsageError("unpack needs -o DIR");
    const std::string& file = Operand(args);
    TKestrovaFS fs(file, true);
    // The library would show a damaged file as an empty one; say why instead.
    if (!fs.LoadDefect().empty()) throw EKvsError(fs.LoadDefect());
    // Entries the reader left out cannot be unpacked: they are named, and the status says so.
    const bool skipped = ReportSkipped(fs, std::cerr);
    bool created = false;
    std::unique_ptr<TOutputFolder> folder = OpenOutputFolder(*dir, true, &created);
    try {
        UnpackInto(fs, *folder, args.Has("force"));
    } catch (...) {
        if (created) folder->RemoveIfEmpty();
        throw;
    }
    return skipped ? 1 : 0;
}

}  // namespace

void UnpackInto(TKestrovaFS& fs, TOutputFolder& folder, bool force) {
    // Everything is made in memory first, so no file is written for a container that cannot be
    // unpacked whole.
    std::vector<TOutputFile> files;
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
                TOutputFile out{e.File, {}};
                try {
                    // Kept decoded (within the skin's pixel budget), so entries sharing it decode it once.
                    fs.SetImageLoaded(i, true);
                    fs.GetItem(i).Image()->SaveToStream(out.Bytes);
                } catch (const Platform::EPNGError& err) {
                    throw EKvsError(err.what());
                }
                files.push_back(std::move(out));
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
        } catch (const ESkinSourceError& err) {
            throw EKvsError(fs.FileName() + ": " + err.what());
        }
    }
    files.insert(files.begin(), TOutputFile{"skin.txt", std::vector<std::uint8_t>(text.begin(), text.end())});

    if (!force) {
        std::string present;
        std::size_t count = 0;
        for (const TOutputFile& f : files) {
            if (folder.Examine(f.Name) == TOutputFolder::TKind::Missing) continue;
            if (count < 20) present += (count == 0 ? "" : ", ") + folder.Prefix() + f.Name;
            ++count;
        }
        if (count > 0) {
            const std::string prefix = folder.Prefix();
            throw EKvsError((prefix.empty() ? std::string(".") : prefix.substr(0, prefix.size() - 1)) + ": already holds " +
                            std::to_string(count) + (count == 1 ? " file" : " files") + " unpack would write (" + present +
                            (count > 20 ? ", ..." : "") +
                            "); nothing was written. Unpack into another folder, or give --force to replace them");
        }
    }
    TFileBatch batch(folder);
    for (const TOutputFile& f : files) batch.Add(f.Name, f.Bytes);
    batch.Commit();
}

const TKvsCommand UnpackCommand{"unpack", "FILE -o DIR [--force]",
                                "write DIR/skin.txt and the PNG files of the container FILE; files DIR already\n"
                                "      holds are named and kept unless --force",
                                UnpackOptions, 1, 1, RunUnpack};

}  // namespace Kestrova::Kvs
