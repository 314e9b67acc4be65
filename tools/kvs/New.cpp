// SPDX-License-Identifier: MIT
// kvs new DIR [--from ART]: writes a starting skin, src_image.png and skin.txt, drawn by the same art
// the project's own skins come from, so that it packs and verifies clean as it stands.
#include <filesystem>
#include <iostream>
#include <string>

#include "skins/generator/SkinArt.h"
#include "tools/kvs/Commands.h"

namespace Kestrova::Kvs {

namespace {

// Looks up the chosen art, refuses a folder that already holds either output file, and then has
// the art build a skin whose picture and list are saved side by side. Everything that can be
// refused is checked before the folder is created.
constexpr TOptionDef NewOptions[] = {
    {"from", 0, "ART", "the skin it is drawn like: default or dusk (default unless given)"},
};

int RunNew(const TParsedArgs& args) {
    const std::string& folder = Operand(args);
    const std::string artName = args.ValueOr("from", "default");
    // An unknown name is a usage error, which RunCommand turns into exit status 2 before the disk
    // is touched.
    const SkinArt::TSkinArtInfo* art = SkinArt::FindSkinArt(artName);
    if (art == nullptr) throw EUsageError("no skin art named '" + artName + "' (default or dusk)");

    namespace fs = std::filesystem;
    const fs::path dir(folder);
    for (const char* name : {"skin.txt", "src_image.png"}) {
        // One of the two files is enough to refuse, so an existing skin is not half overwritten.
        if (fs::exists(dir / name)) throw EKvsError((dir / name).string() + ": already there; kvs new writes only into a fresh folder");
    }
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(dir, error);
    if (error) throw EKvsError(folder + ": cannot create the folder: " + error.message());

    SkinArt::TPainter image(art->Width, art->Height);
    // Build must run before SavePNG, since it is handed the painter that is saved.
    const SkinArt::TSkin skin = art->Build(image);
    image.SavePNG((dir / "src_image.png").string());
    SkinArt::WriteList(skin, "A new skin, started from the " + std::string(art->Name) + " skin",
                       (dir / "skin.txt").string());
    std::cout << "wrote " << (dir / "src_image.png").string() << " and " << (dir / "skin.txt").string() << " ("
              << skin.Items.size() << " items)\n"
              << "next: kvs pack " << folder << " -o skin.kvs && kvs verify skin.kvs && kvs preview skin.kvs "
              << "--width 400 --height 300 -o preview.png\n";
    return 0;
}

}  // namespace

// Both operand limits are 1, so RunCommand has checked that DIR is there before RunNew asks for
// it.
const TKvsCommand NewCommand{"new", "DIR [--from default|dusk]",
                             "write a starting skin (src_image.png and skin.txt) into DIR, drawn like the default (or dusk) skin",
                             NewOptions, 1, 1, RunNew};

}  // namespace Kestrova::Kvs
