// SPDX-License-Identifier: MIT
// One sizing step of a skinned form on the headless window system, against one memcpy of a surface
// of the same size in the same run. A step is what a drag on an edge costs per accepted mouse move:
// the form's new bounds, then WMSize: both surfaces made anew, the default skin's frame composed,
// caption, system buttons and the registered controls drawn, and the picture handed over.
// The third argument is the window's scale in hundredths: at 200 the surfaces and the picture are
// twice as wide and high (3840 x 2160 device pixels for a 1920 x 1080 form) and the memcpy is of
// the device surface. A fourth argument of 1 takes the skin's denser pictures out after loading, so
// that the 1x art is drawn at the scale (each piece tiled or stretched on the 1x grid and brought to
// the device by nearest neighbour), as for a skin that carries no 2x art. Counters: step_us and
// memcpy_us (mean thread CPU time per step), ratio = step / memcpy (goal: 4 or less at every scale).
// The benchmark's own time is the step's thread CPU time too.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/window/KestrovaForm.h>

namespace {

using namespace Kestrova;
using namespace Kestrova::Platform;

// A registered control whose picture is a flat opaque block of its own size, as a skinned button's is.
class TBenchControl : public TControl, public TSkinnedControlLink {
public:
    explicit TBenchControl(TComponent* owner) : TControl(owner) {}
    ~TBenchControl() override { SetKestrovaForm(nullptr); }
    TControl& LinkedControl() override { return *this; }
    bool LayerVisible() const override { return true; }
    std::unique_ptr<TDIBSection> RenderSurface() override {
        auto s = std::make_unique<TDIBSection>();
        if (!s->SetSize(Width(), Height(), 32)) return nullptr;
        for (int y = 0; y < Height(); ++y) std::memset(s->ScanLine(y), 0xC0, static_cast<std::size_t>(Width()) * 4);
        return s;
    }
    TKestrovaForm* KestrovaForm() const override { return FForm; }
    void SetKestrovaForm(TKestrovaForm* value) override {
        if (FForm == value) return;
        if (FForm != nullptr) FForm->RemoveSkinnedControl(this);
        FForm = value;
        if (FForm != nullptr) FForm->AddSkinnedControl(this);
    }

private:
    TKestrovaForm* FForm = nullptr;
};

// Thread CPU time: the machine is shared, and time spent on other programs is no cost of a step.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SizingStep(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const double scale = static_cast<double>(state.range(2)) / 100.0;
    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{2560, 1600});
    screen->SetScreenScale(scale);
    TApplication app(std::move(screen));
    TForm* form = app.CreateForm<TForm>();
    form->SetBounds(0, 0, w, h);
    form->SetCaption("Kestrova sizing step");
    form->Show();
    app.ProcessMessages();
    auto* lib = form->Create<TKestrovaLib>();
    lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
    if (lib->Items()->Count() == 0) {
        state.SkipWithError("default skin not packed");
        return;
    }
    if (state.range(3) != 0) {
        while (const TKestrovaLibItem* dense = lib->Items()->Find("src_image@2x")) lib->Items()->Delete(dense->Index());
    }
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(lib);
    skinned->Attach();
    // A few controls, as on the demo form.
    const int bounds[][4] = {{8, 8, 137, 65}, {152, 8, 73, 28}, {8, 88, 217, 20}, {232, 8, 89, 25}, {8, 120, 89, 20}};
    for (const auto& b : bounds) {
        auto* control = form->Create<TBenchControl>();
        control->SetBounds(b[0], b[1], b[2], b[3]);
        control->SetKestrovaForm(skinned);
    }
    if (skinned->Composite()->Width() != TPixelGrid::Scaled(w, scale)) {
        state.SkipWithError("the form is not at the scale asked for");
        return;
    }
    const TSize device = TPixelGrid::DeviceSize(TSize{w, h}, scale);
    const std::size_t bytes = static_cast<std::size_t>(device.cx) * static_cast<std::size_t>(device.cy) * 4;
    std::vector<std::uint8_t> from(bytes, 0x5A);
    std::vector<std::uint8_t> to(bytes);

    double stepSeconds = 0;
    double copySeconds = 0;
    int grow = 1;
    for (auto _ : state) {
        // Width alternates by one pixel, so every step is an accepted size change.
        const double t0 = ThreadSeconds();
        form->SetBounds(0, 0, w + grow, h);
        const double t1 = ThreadSeconds();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const double t2 = ThreadSeconds();
        grow = 1 - grow;
        const double step = t1 - t0;
        stepSeconds += step;
        copySeconds += t2 - t1;
        state.SetIterationTime(step);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["step_us"] = stepSeconds / n * 1e6;
    state.counters["memcpy_us"] = copySeconds / n * 1e6;
    state.counters["ratio"] = copySeconds > 0 ? stepSeconds / copySeconds : 0;
}

BENCHMARK(SizingStep)
    ->ArgNames({"w", "h", "scale%", "only1x"})
    ->Args({345, 287, 100, 0})
    ->Args({1920, 1080, 100, 0})
    ->Args({1920, 1080, 200, 0})
    ->Args({1920, 1080, 200, 1})
    ->Args({1920, 1080, 150, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
