// SPDX-License-Identifier: MIT
// Loading a packed skin against decoding its pictures. SkinLoad_<skin> is TKestrovaLib::LoadFromFile
// of the skin the build packs (the container read and checked, every item made, every picture
// decoded, the name index built); SkinDecode_<skin> decodes the same pictures from bytes already in
// memory, which is the part of a load no container can avoid. Both skins carry their art at 1x and
// 2x. Goal: a load costs at most 1.2 times the decode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/KestrovaLibItem.h>
#include <kestrova/storage/KestrovaLibItems.h>
#include <kestrova/ui/Application.h>

namespace {

using namespace Kestrova;
using namespace Kestrova::Platform;

void SkinLoad(benchmark::State& state, const std::string& file) {
    TApplication app(std::make_unique<THeadlessWindowSystem>(TSize{800, 600}));
    TKestrovaLib lib(nullptr);
    for (auto _ : state) {
        lib.LoadFromFile(file);
        benchmark::DoNotOptimize(lib.Items()->Count());
    }
    if (lib.Items()->Count() == 0) state.SkipWithError("skin not packed");
}

void SkinDecode(benchmark::State& state, const std::string& file) {
    TApplication app(std::make_unique<THeadlessWindowSystem>(TSize{800, 600}));
    // The pictures' bytes as the container holds them: a picture that is not changed is written
    // back as the bytes it was read from.
    std::vector<std::vector<std::uint8_t>> streams;
    {
        TKestrovaLib lib(nullptr);
        lib.LoadFromFile(file);
        for (int i = 0; i < lib.Items()->Count(); ++i) {
            const TKestrovaLibItem* item = lib.Items()->GetItem(i);
            if (item->DataType() != ltImage) continue;
            item->AsImage()->SaveToStream(streams.emplace_back());
        }
    }
    if (streams.empty()) {
        state.SkipWithError("skin not packed");
        return;
    }
    for (auto _ : state) {
        for (const std::vector<std::uint8_t>& stream : streams) {
            TPNGObject image;
            image.LoadFromStream(stream);
            benchmark::DoNotOptimize(image.ScanLine(0));
        }
    }
}

const struct {
    const char* Name;
    const char* File;
} Skins[] = {{"default", KESTROVA_DEFAULT_SKIN}, {"dusk", KESTROVA_DUSK_SKIN}};

const bool Registered = [] {
    for (const auto& skin : Skins) {
        const std::string file = skin.File;
        benchmark::RegisterBenchmark((std::string("SkinLoad_") + skin.Name).c_str(),
                                     [file](benchmark::State& s) { SkinLoad(s, file); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("SkinDecode_") + skin.Name).c_str(),
                                     [file](benchmark::State& s) { SkinDecode(s, file); })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
