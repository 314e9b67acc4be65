// SPDX-License-Identifier: MIT
// kvs watch DIR -o FILE.kvs [--preview PNG]: the authoring loop at the command line. Packs DIR into
// FILE.kvs, verifies it and writes the preview, then does it again after every change to DIR's
// skin.txt or the pictures it names, until interrupted. A state that does not pack leaves the last
// good FILE.kvs (and preview) in place and says why on standard error.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/storage/FileChangeMonitor.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/SkinFolder.h>
#include <kestrova/storage/SkinSource.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/OutputFolder.h"

namespace Kestrova::Kvs {

namespace {

constexpr TOptionDef WatchOptions[] = {
    {"output", 'o', "FILE.kvs", "the container to keep up to date; required"},
    {"preview", 'p', "PNG", "also keep a preview picture up to date"},
    {"width", 'w', "W", "the preview's width (400 unless given)"},
    {"height", 'H', "H", "the preview's height (300 unless given)"},
};

// Runs another command's body with the given arguments, reporting its failure instead of ending.
int RunQuietly(const TKvsCommand& command, const std::vector<std::string>& args) {
    try {
        return command.Run(ParseOptions(args, command.Options));
    } catch (const std::exception& e) {
        std::cerr << "kvs " << command.Name << ": " << e.what() << "\n";
        return 1;
    }
}

// One round: pack, verify, preview. The files read are returned, so that the next changes to
// watch are those of the pictures skin.txt names now.
std::vector<std::string> Round(const std::string& dir, const std::string& output, const TParsedArgs& args) {
    TSkinFolderFiles files;
    try {
        std::unique_ptr<TKestrovaFS> fs = TKestrovaFS::InMemory(output);
        PackSkinFolder(dir, *fs, &files);
        const std::vector<std::uint8_t> bytes = fs->SaveToBytes();
        WriteOutputFile(output, bytes);
        std::cout << "packed " << output << " (" << fs->Count() << " entries)" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "kvs watch: " << e.what() << " (" << output << " is left as it was)" << std::endl;
        if (files.Paths.empty()) files.Paths.push_back(SkinSourcePath(dir));
        return files.Paths;
    }
    if (RunQuietly(VerifyCommand, {output}) == 0) std::cout << "verified " << output << std::endl;
    if (const auto preview = args.Value("preview")) {
        if (RunQuietly(PreviewCommand, {output, "-o", *preview, "--width", args.ValueOr("width", "400"), "--height",
                                        args.ValueOr("height", "300")}) == 0) {
            std::cout << "previewed " << *preview << std::endl;
        }
    }
    std::cout.flush();
    return files.Paths;
}

int RunWatch(const TParsedArgs& args) {
    const std::optional<std::string> output = args.Value("output");
    if (!output) throw EUsageError("watch needs -o FILE.kvs");
    const std::string& dir = Operand(args);
    TFileChangeMonitor monitor;
    // The files are watched before they are read, so that a change made during a round is seen.
    monitor.Watch({SkinSourcePath(dir)});
    for (;;) {
        const std::vector<std::string> files = Round(dir, *output, args);
        monitor.Watch(files);
        monitor.WaitForChange(-1);
    }
}

}  // namespace

const TKvsCommand WatchCommand{"watch", "DIR -o FILE.kvs [--preview PNG [--width W --height H]]",
                               "pack DIR into FILE.kvs, verify it and write the preview, again after every change to\n"
                               "      DIR/skin.txt or its pictures, until interrupted; a broken state keeps the last good files",
                               WatchOptions, 1, 1, RunWatch};

}  // namespace Kestrova::Kvs
