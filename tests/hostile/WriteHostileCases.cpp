// SPDX-License-Identifier: MIT
// kestrova_hostile_cases [--seeds] DIR: writes every crafted hostile skin to DIR/skins/NAME.kvs and
// every crafted PNG stream to DIR/pngs/NAME.png, for the timing script. With --seeds it writes fuzzing
// seeds instead: no sparse file, and the metrics of the skins to DIR/expressions as well.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/hostile/HostileSkins.h"
#include "tests/storage/TempDir.h"

int main(int argc, char** argv) {
    const bool seeds = argc == 3 && std::string(argv[1]) == "--seeds";
    if (argc != 2 && !seeds) {
        std::cerr << "usage: kestrova_hostile_cases [--seeds] DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    std::filesystem::create_directories(dir / "skins");
    std::filesystem::create_directories(dir / "pngs");
    if (seeds) {
        std::filesystem::create_directories(dir / "expressions");
        const char* const metrics[] = {"$form.width-34,6", "1/0,6", "$form.width/3*2-1e2", "0,0,$form.width,24", ".5*4,-7/2"};
        int n = 0;
        for (const char* metric : metrics) {
            const std::string text = metric;
            Kestrova::Testing::WriteBytes((dir / "expressions" / ("metric" + std::to_string(n++))).string(), {text.begin(), text.end()});
        }
    }
    for (const auto& c : Kestrova::Testing::HostileCases()) {
        if (seeds && c.SparseSize > 0) continue;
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
