// SPDX-License-Identifier: MIT
// A focus change between two buttons of a form on the headless window system: with nobody
// listening to the accessibility tree (the case of every program that no assistive technology
// reads), and with the AT-SPI bridge connected to an accessibility bus, where each change is
// marshalled and sent as AT-SPI signals (focused off for one button, on for the other). Also the
// bridge's start: without an announced bus (the check every program makes once) and with one
// (connecting and embedding in the registry). The bus cases need a running org.a11y.Bus on the
// session bus (bench/atspi-bench.sh starts a private one) and are skipped without it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Button.h>
#include <kestrova/ui/Form.h>
#include "kestrova/ui/atspi/AtSpiBridge.h"

namespace {

using namespace Kestrova;
using namespace Kestrova::Platform;

struct TFocusScene {
    TFocusScene() : App(std::make_unique<THeadlessWindowSystem>(TSize{800, 600})) {
        Form = App.CreateForm<TForm>();
        Form->SetBounds(100, 100, 300, 200);
        for (TButton*& b : Buttons) {
            b = Form->Create<TButton>();
            b->SetParent(Form);
            b->SetBounds(10, b == Buttons[0] ? 10 : 50, 80, 30);
            b->SetCaption("Button");
        }
        Form->Show();
        App.ProcessMessages();
    }
    void Run(benchmark::State& state) {
        int i = 0;
        for (auto _ : state) {
            Buttons[i]->SetFocus();
            i ^= 1;
        }
    }
    TApplication App;
    TForm* Form = nullptr;
    TButton* Buttons[2] = {nullptr, nullptr};
};

void FocusChange_NobodyListening(benchmark::State& state) {
    TFocusScene scene;
    scene.Run(state);
}
BENCHMARK(FocusChange_NobodyListening);

void FocusChange_AtSpi(benchmark::State& state) {
    TFocusScene scene;
    std::unique_ptr<TAtSpiBridge> bridge = TAtSpiBridge::Start(scene.App.Accessibility(), true);
    if (!bridge) {
        state.SkipWithError("no accessibility bus (run bench/atspi-bench.sh)");
        return;
    }
    // The registry reads the new application's tree first; answered before the clock runs.
    bridge->Serve();
    scene.Run(state);
    bridge->Serve();
}
BENCHMARK(FocusChange_AtSpi);

void BridgeStart_NoBusAnnounced(benchmark::State& state) {
    // The environment of a program without a session: nothing to connect to, nothing loaded.
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = session != nullptr ? session : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("AT_SPI_BUS_ADDRESS");
    TApplication app(std::make_unique<THeadlessWindowSystem>(TSize{800, 600}));
    for (auto _ : state) benchmark::DoNotOptimize(TAtSpiBridge::Start(app.Accessibility(), true));
    if (session != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}
BENCHMARK(BridgeStart_NoBusAnnounced);

void BridgeStart_Bus(benchmark::State& state) {
    TApplication app(std::make_unique<THeadlessWindowSystem>(TSize{800, 600}));
    for (auto _ : state) {
        std::unique_ptr<TAtSpiBridge> bridge = TAtSpiBridge::Start(app.Accessibility(), true);
        if (!bridge) {
            state.SkipWithError("no accessibility bus (run bench/atspi-bench.sh)");
            return;
        }
    }
}
BENCHMARK(BridgeStart_Bus)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
