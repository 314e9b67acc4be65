// SPDX-License-Identifier: MIT
// The skinned form on a compositor that tells fractional scales (wp_fractional_scale_v1) and
// scales buffers with viewports (wp_viewporter): the form takes each preferred scale once, its
// buffers are its device composite pixel for pixel at buffer scale 1, and the viewport shows them
// at the form's logical size. Without those globals the window stays on integer buffer scales.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <kestrova/gfx/DIBSection.h>
#include <kestrova/platform/wayland/WaylandWindowSystem.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

#include "tests/gfx/SurfacePixels.h"
#include "tests/wayland/FakeCompositor.h"

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

// The skinned main form, 240 x 160, on the Wayland backend connected to compositor.
class TFractionalSession {
public:
    explicit TFractionalSession(const TFakeCompositor& compositor) {
        auto backend = std::make_unique<TWaylandWindowSystem>(compositor.Socket());
        Wayland = backend.get();
        App = std::make_unique<TApplication>(std::move(backend));
        Form = App->CreateForm<TForm>();
        // Borderless from the start: the compositor offers no frames, and libdecor's are not wanted.
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(20, 20, 240, 160);
        Form->OnScaleChange = [this](TObject*) { ++ScaleChanges; };
        auto* library = Form->Create<TKestrovaLib>();
        Skinned = Form->Create<TKestrovaForm>();
        Skinned->SetKLibrary(library);
        library->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        Skinned->Attach();
        Form->Show();
    }

    // Handles messages until condition holds or the deadline passes; whether it held.
    bool Until(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            App->ProcessMessages();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Whether the compositor's last buffer is the form's whole composite at the form's scale.
    bool ShowsComposite(const TFakeCompositor& compositor) const {
        const TDIBSection* c = Skinned->Composite();
        const TFakeCommit last = compositor.LastCommit();
        return c != nullptr && Skinned->Scale() == Form->Scale() && last.Width == c->Width() &&
               last.Height == c->Height() && last.Pixels == SurfacePixels(*c);
    }

    TWaylandWindowSystem* Wayland = nullptr;
    std::unique_ptr<TApplication> App;
    TForm* Form = nullptr;
    TKestrovaForm* Skinned = nullptr;
    int ScaleChanges = 0;
};

struct TFractionalCase {
    const char* Name;
    std::uint32_t Preferred;  // in 120ths
    double Scale;
    TSize Device;  // the composite of the 240 x 160 form at that scale
};

void PrintTo(const TFractionalCase& c, std::ostream* out) { *out << c.Name; }

class WaylandFractionalScaleTest : public ::testing::TestWithParam<TFractionalCase> {};

TEST_P(WaylandFractionalScaleTest, FormTakesThePreferredScaleAndTheViewportShowsItsDeviceComposite) {
    const TFractionalCase& c = GetParam();
    TFakeCompositor compositor;
    TFractionalSession session(compositor);
    TForm& form = *session.Form;
    ASSERT_TRUE(session.Skinned->Attached());
    ASSERT_TRUE(session.Wayland->FractionalScales());

    // Before any preferred scale the window is at scale 1 and its buffer is its logical size.
    ASSERT_TRUE(session.Until([&] { return session.ShowsComposite(compositor); }));
    EXPECT_EQ(form.Scale(), 1.0);
    EXPECT_EQ(compositor.LastCommit().Width, 240);
    EXPECT_EQ(compositor.LastCommit().Height, 160);

    compositor.PreferScale(c.Preferred);
    ASSERT_TRUE(session.Until([&] {
        return form.Scale() == c.Scale && session.ShowsComposite(compositor);
    })) << "scale " << form.Scale();
    EXPECT_EQ(session.ScaleChanges, 1);
    EXPECT_EQ(form.Width(), 240);
    EXPECT_EQ(form.Height(), 160);
    const TFakeCommit scaled = compositor.LastCommit();
    EXPECT_EQ(scaled.Width, c.Device.cx);
    EXPECT_EQ(scaled.Height, c.Device.cy);
    EXPECT_EQ(scaled.BufferScale, 1);
    EXPECT_EQ(scaled.DestinationWidth, 240) << "the viewport shows the buffer at the logical size";
    EXPECT_EQ(scaled.DestinationHeight, 160);
    const TWaylandWindowFigures figures = session.Wayland->Figures(form.Handle());
    EXPECT_EQ(figures.BufferSize, c.Device);
    EXPECT_EQ(figures.BufferScale, 1);
    EXPECT_EQ(figures.Destination, (TSize{240, 160}));

    // The same scale again changes nothing; back to 120ths of 1 the buffer is the logical size.
    compositor.PreferScale(c.Preferred);
    compositor.PreferScale(120);
    ASSERT_TRUE(session.Until([&] { return form.Scale() == 1.0 && session.ShowsComposite(compositor); }));
    EXPECT_EQ(session.ScaleChanges, 2);
    const TFakeCommit back = compositor.LastCommit();
    EXPECT_EQ(back.Width, 240);
    EXPECT_EQ(back.Height, 160);
    EXPECT_EQ(back.BufferScale, 1);
    EXPECT_EQ(back.DestinationWidth, 240);
    EXPECT_EQ(back.DestinationHeight, 160);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandFractionalScaleTest,
                         ::testing::Values(TFractionalCase{"OneAndAHalf", 180, 1.5, TSize{360, 240}},
                                           TFractionalCase{"OneAndAQuarter", 150, 1.25, TSize{300, 200}},
                                           TFractionalCase{"Two", 240, 2.0, TSize{480, 320}}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(WaylandWithoutFractionalScaleTest, WindowHasNoViewport) {
    TFakeCompositor compositor(false);
    TFractionalSession session(compositor);
    ASSERT_FALSE(session.Wayland->FractionalScales());
    ASSERT_TRUE(session.Until([&] { return session.ShowsComposite(compositor); }));
    const TFakeCommit last = compositor.LastCommit();
    EXPECT_EQ(session.Form->Scale(), 1.0);
    EXPECT_EQ(last.Width, 240);
    EXPECT_EQ(last.BufferScale, 1);
    EXPECT_EQ(last.DestinationWidth, 0) << "no viewport";
    EXPECT_EQ(session.Wayland->Figures(session.Form->Handle()).Destination, TSize{});
}

}  // namespace
