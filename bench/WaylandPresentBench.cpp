// SPDX-License-Identifier: MIT
// One sizing step's push of a 1920 x 1080 premultiplied picture: to weston through the Wayland
// backend (a new shared-memory buffer of the new size, the copy, the commit, and a round trip so
// that the compositor has it), against the X11 backend's MIT-SHM push to Xvfb (with its own round
// trip). As in a drag of the window's corner, every push is one pixel smaller each way than the
// last (up to 64 steps, then from full size again), so no push finds a buffer of its size waiting.
// Run each in a process of its own (bench/run_isolated.py): they share nothing then.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/platform/wayland/WaylandWindowSystem.h>
#include <kestrova/platform/x11/X11WindowSystem.h>
#include "XServer.h"

using namespace Kestrova::Platform;

extern char** environ;

namespace {

constexpr std::int32_t W = 1920, H = 1080;

// A skin-like picture: translucent shades everywhere, fully transparent 8 x 8 corners.
std::vector<std::uint8_t> Picture() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H * 4);
    for (std::int32_t y = 0; y < H; ++y)
        for (std::int32_t x = 0; x < W; ++x) {
            const bool corner = (x < 8 || x >= W - 8) && (y < 8 || y >= H - 8);
            const auto a = static_cast<std::uint8_t>(corner ? 0 : 1 + (x + y) % 255);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * W + x) * 4];
            p[0] = p[1] = p[2] = a / 2;
            p[3] = a;
        }
    return pixels;
}

TWindowParams LayeredParams() {
    TWindowParams params;
    params.Bounds = Bounds(0, 0, W, H);
    params.Layered = true;
    params.Decorated = false;
    params.Visible = true;
    return params;
}

// weston in the benchmark's Xvfb, in a private runtime folder; stopped and removed at the end.
class TWeston {
public:
    explicit TWeston(const std::string& display) {
        char folder[] = "/tmp/kestrova-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) throw std::runtime_error("no runtime folder");
        FFolder = folder;
        chmod(FFolder.c_str(), 0700);
        std::ofstream(FFolder + "/weston.ini") << "[shell]\npanel-position=none\nanimation=none\n"
                                                  "startup-animation=none\n[input-method]\npath=\n";
        setenv("XDG_RUNTIME_DIR", FFolder.c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        FSocket = "kestrova-bench-" + std::to_string(getpid());
        const std::vector<std::string> args{"weston", "--backend=x11-backend.so", "--use-pixman",
                                            "--socket=" + FSocket, "--width=1280", "--height=1024",
                                            "--config=" + FFolder + "/weston.ini", "--log=" + FFolder + "/log"};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&FPid, "weston", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start weston");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(FFolder + "/" + FSocket)) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("weston did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TWeston() {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }
    const std::string& Socket() const { return FSocket; }

private:
    std::string FFolder;
    std::string FSocket;
    pid_t FPid = -1;
};

void Wayland_SizingPush_1920x1080(benchmark::State& state) {
    KestrovaBench::TXServer session;
    TWeston weston(session.Name());
    // The compositor may refuse the first connection while it starts its shell: wait for it.
    std::unique_ptr<TWaylandWindowSystem> system;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!system) {
        try {
            system = std::make_unique<TWaylandWindowSystem>(weston.Socket());
        } catch (const EWaylandError&) {
            if (std::chrono::steady_clock::now() > deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    auto pixels = Picture();
    const TPixelView picture{pixels.data(), W, H, W * 4};
    const TWindowHandle window = system->CreateNativeWindow(LayeredParams());
    // The compositor's next frame: the push that follows commits at once.
    auto awaitFrame = [&] {
        TWindowEvent event;
        while (system->Figures(window).FramePending || system->Figures(window).PictureWaiting)
            system->NextEvent(event, 100);
    };
    system->PresentLayered(window, TPoint{0, 0}, TSize{W, H}, picture, TPoint{}, 255, 1.0);
    awaitFrame();
    std::int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        const TSize size{W - step, H - step};
        system->PresentLayered(window, TPoint{0, 0}, size, picture, TPoint{}, 255, 1.0);
        system->Roundtrip();
        state.PauseTiming();
        awaitFrame();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
    state.SetLabel("weston, pixman renderer");
}

void X11Shm_SizingPush_1920x1080(benchmark::State& state) {
    KestrovaBench::TXServer session;
    TX11WindowSystem system(session.Name());
    auto pixels = Picture();
    const TPixelView picture{pixels.data(), W, H, W * 4};
    const TWindowHandle window = system.CreateNativeWindow(LayeredParams());
    system.SetUseSharedMemory(true);
    system.PresentLayered(window, TPoint{0, 0}, TSize{W, H}, picture, TPoint{}, 255, 1.0);
    system.Sync();
    if (!system.UseSharedMemory()) state.SkipWithError("MIT-SHM is not available");
    std::int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        const TSize size{W - step, H - step};
        system.PresentLayered(window, TPoint{0, 0}, size, picture, TPoint{}, 255, 1.0);
        system.Sync();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
    state.SetLabel("Xvfb, MIT-SHM, no compositor");
}

}  // namespace

BENCHMARK(Wayland_SizingPush_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(X11Shm_SizingPush_1920x1080)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
