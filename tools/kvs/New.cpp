// kvs new DIR [--from ART]: writes a starting skin, src_image.png and skin.txt, drawn by the same art
// the project's own skins come from, so that it packs and verifies clean as it stands.
#include <filesystem>
#include <iostream>
#include <string>

#include "skins/generator/SkinArt.h"
#include "tools/kvs/Commands.h"

namespace Kestrova::Kvs {

int RunNew(TArgs args) {
    std::string folder;
    std::string artName = "default";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--from" && i + 1 < args.size()) {
            artName = args[++i];
        } else if (folder.empty() && args[i].rfind("--", 0) != 0) {
            folder = args[i];
        } else {
            throw EUsageError("unexpected argument '" + args[i] + "'");
        }
    }
    if (folder.empty()) throw EUsageError("new needs DIR");
    const SkinArt::TSkinArtInfo* art = SkinArt::FindSkinArt(artName);
    if (art == nullptr) throw EUsageError("no skin art named '" + artName + "' (default or dusk)");

    namespace fs = std::filesystem;
    const fs::path dir(folder);
    for (const char* name : {"skin.txt", "src_image.png"}) {
        if (fs::exists(dir / name)) throw EKvsError((dir / name).string() + ": already there; kvs new writes only into a fresh folder");
    }
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) throw EKvsError(folder + ": cannot create the folder: " + error.message());

    SkinArt::TPainter image(art->Width, art->Height);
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

}  // namespace Kestrova::Kvs
