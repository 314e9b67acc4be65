// kestrova_hostile_cases DIR: writes every crafted hostile skin to DIR/skins/NAME.kvs and every
// crafted PNG stream to DIR/pngs/NAME.png, for the timing script and as seeds for fuzzing.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "tests/hostile/HostileSkins.h"
#include "tests/storage/TempDir.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrova_hostile_cases DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "skins");
    std::filesystem::create_directories(dir / "pngs");
    for (const auto& c : Kestrova::Testing::HostileCases()) {
        const std::string file = (dir / "skins" / (c.Name + ".kvs")).string();
        Kestrova::Testing::WriteBytes(file, c.Bytes);
        if (c.SparseSize > 0 && ::truncate(file.c_str(), static_cast<off_t>(c.SparseSize)) != 0) {
            std::cerr << file << ": cannot extend\n";
            return 1;
        }
        std::cout << file << "\n";
    }
    for (const auto& c : Kestrova::Testing::HostilePngs()) {
        const std::string file = (dir / "pngs" / (c.Name + ".png")).string();
        Kestrova::Testing::WriteBytes(file, c.Bytes);
        std::cout << file << "\n";
    }
    return 0;
}
