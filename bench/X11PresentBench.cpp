// SPDX-License-Identifier: MIT
// Measures one layered push of a 1920 x 1080 premultiplied picture to a private Xvfb, through
// MIT-SHM and through plain XPutImage. Each push ends with a round trip, so the server has the
// pixels before the next one starts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/platform/x11/X11WindowSystem.h>
#include "XServer.h"

using namespace Kestrova::Platform;

namespace {

void PresentLayered(benchmark::State& state) {
    const bool shm = state.range(0) != 0;
    const bool compositor = state.range(1) != 0;
    KestrovaBench::TXServer session;
    if (compositor) session.StartCompositor();
    TX11WindowSystem system(session.Name());
    constexpr std::int32_t w = 1920, h = 1080;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    // A skin-like picture: translucent shades everywhere, fully transparent 8 x 8 corners.
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const bool corner = (x < 8 || x >= w - 8) && (y < 8 || y >= h - 8);
            const auto a = static_cast<std::uint8_t>(corner ? 0 : 1 + (x + y) % 255);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = a / 2;
            p[3] = a;
        }
    const TPixelView picture{pixels.data(), w, h, w * 4};
    TWindowParams params;
    params.Bounds = Bounds(0, 0, w, h);
    params.Layered = true;
    params.Decorated = false;
    params.Visible = true;
    const TWindowHandle window = system.CreateNativeWindow(params);
    system.SetUseSharedMemory(shm);
    system.PresentLayered(window, TPoint{0, 0}, TSize{w, h}, picture, TPoint{}, 255, 1.0);
    system.Sync();
    if (shm && !system.UseSharedMemory()) state.SkipWithError("MIT-SHM is not available");
    for (auto _ : state) {
        system.PresentLayered(window, TPoint{0, 0}, TSize{w, h}, picture, TPoint{}, 255, 1.0);
        system.Sync();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
    state.SetLabel(std::string(shm ? "MIT-SHM" : "XPutImage") + (compositor ? ", xcompmgr" : ", shaped"));
}

}  // namespace

BENCHMARK(PresentLayered)->ArgNames({"shm", "compositor"})->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
