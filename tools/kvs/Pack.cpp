// SPDX-License-Identifier: MIT
// kvs pack DIR -o FILE: builds a container from DIR/skin.txt and the PNG files it names. The sources
// are read as the library reads a skin folder (regular files only, each read bounded by its size),
// what a reader would leave out is refused with the limit named, and the container is written
// through a temporary file beside FILE that is renamed into place only once complete.
#include <memory>
#include <string>

#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/SkinFolder.h>
#include <kestrova/storage/SkinSource.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/OutputFolder.h"

namespace Kestrova::Kvs {

namespace {

constexpr TOptionDef PackOptions[] = {
    {"output", 'o', "FILE", "the container to write (- for standard output); required"},
};

int RunPack(const TParsedArgs& args) {
    const std::optional<std::string> target = args.Value("output");
    if (!target) throw EUsageError("pack needs -o FILE");
    const std::string& dir = Operand(args);
    std::vector<std::uint8_t> bytes;
    try {
        std::unique_ptr<TKestrovaFS> fs = TKestrovaFS::InMemory(*target);
        PackSkinFolder(dir, *fs);
        bytes = fs->SaveToBytes();
    } catch (const ESkinSourceError& e) {
        throw EKvsError(e.what());
    } catch (const EKestrovaFSError& e) {
        throw EKvsError(e.what());
    }
    WriteOutputFile(*target, bytes);
    return 0;
}

}  // namespace

const TKvsCommand PackCommand{"pack", "DIR -o FILE", "pack DIR/skin.txt and its PNG files into the container FILE",
                              PackOptions, 1, 1, RunPack};

}  // namespace Kestrova::Kvs
