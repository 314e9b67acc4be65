// SPDX-License-Identifier: MIT
// The skinned form on weston outputs of scale 2: the window takes the output's scale, its buffers
// are the device composite at that buffer scale (weston shows them pixel for pixel, nothing
// upscaled), while sizes, the window geometry and pointer positions stay logical; and a window moved
// from an output of scale 1 to one of scale 2 and back changes its scale each time, its picture
// exact on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/gfx/DIBSection.h>
#include <kestrova/ui/Form.h>

#include "tests/demo-wayland/WaylandDriver.h"

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

namespace {

// Aligned 2 x 2 blocks of a picture of width w whose pixels are not all equal: a picture upscaled
// from half its size has none.
int MixedBlocks(const std::vector<std::uint32_t>& pixels, int w, int h) {
    int mixed = 0;
    for (int y = 0; y + 1 < h; y += 2) {
        for (int x = 0; x + 1 < w; x += 2) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            if (pixels[static_cast<std::size_t>(y) * w + x + 1] != p || pixels[static_cast<std::size_t>(y + 1) * w + x] != p ||
                pixels[static_cast<std::size_t>(y + 1) * w + x + 1] != p)
                ++mixed;
        }
    }
    return mixed;
}

struct TScaleCase {
    const char* Name;
    const char* Skin;
    TRect Geometry;  // the window geometry weston is told for a 240 x 160 form (empty: none)
};

class WaylandScale2Test : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(WaylandScale2Test, WindowTakesTheOutputsScaleAndWestonShowsTheDeviceCompositeExactly) {
    // One output of 400 x 300 logical pixels at scale 2: weston's window is 800 x 600.
    TWaylandDriver driver({TWestonOutput{400, 300, 2}});
    if (!driver.Opened()) return;
    driver.Start(Bounds(20, 20, 240, 160), GetParam().Skin);
    if (::testing::Test::HasFatalFailure()) return;
    TForm& form = driver.Form();
    TWatchedWayland& wayland = *driver.Wayland;

    // Start returned once weston showed the composite exactly, which it does only at scale 2.
    EXPECT_EQ(form.Scale(), 2.0);
    EXPECT_EQ(driver.Skinned().Scale(), 2.0);
    EXPECT_EQ(form.Width(), 240);
    EXPECT_EQ(form.Height(), 160);
    const TDIBSection& composite = *driver.Skinned().Composite();
    ASSERT_EQ(composite.Width(), 480);
    ASSERT_EQ(composite.Height(), 320);
    const TWaylandWindowFigures figures = wayland.Figures(form.Handle());
    EXPECT_EQ(figures.BufferScale, 2);
    EXPECT_EQ(figures.BufferSize, (TSize{480, 320}));
    EXPECT_EQ(figures.Geometry, GetParam().Geometry) << "the window geometry is logical";
    EXPECT_EQ(wayland.WorkArea(), Bounds(0, 0, 400, 300)) << "the work area is logical";

    // What weston shows is the device picture itself: glyph and frame edges fall inside 2 x 2
    // blocks, as they never do in a picture weston doubled.
    const std::vector<std::uint32_t> shown = driver.Region(Bounds(0, 0, 480, 320));
    ASSERT_EQ(shown, driver.Expected());
    EXPECT_GT(MixedBlocks(shown, 480, 320), 0);

    // A point near the bottom right corner of the visible frame, in logical pixels, is the sizing
    // corner: the pointer's positions reach the form in logical pixels.
    const TRect frame = GetParam().Geometry.IsEmpty() ? Bounds(0, 0, form.Width(), form.Height()) : GetParam().Geometry;
    driver.MoveTo(TPoint{frame.Right - 4, frame.Bottom - 4});
    EXPECT_TRUE(driver.Until([&] { return form.Cursor() == crSizeNWSE; }));
    driver.MoveTo(TPoint{form.Width() / 2, form.Height() / 2});
    EXPECT_TRUE(driver.Until([&] { return form.Cursor() != crSizeNWSE; }));
    driver.PointerAway();

    // An ordinary window takes the scale as well: its painted picture is device-sized.
    TForm* plain = driver.App().CreateForm<TForm>();
    plain->SetBorderStyle(bsNone);
    plain->SetColor(0x563412);  // 0x123456 on the screen: a colour no skin here shows
    plain->SetBounds(0, 0, 100, 60);
    plain->Show();
    ASSERT_TRUE(driver.Until([&] {
        const TWaylandWindowFigures f = wayland.Figures(plain->Handle());
        return plain->Scale() == 2.0 && f.BufferScale == 2 && f.BufferSize == TSize{200, 120};
    })) << plain->Scale() << " " << wayland.Figures(plain->Handle()).BufferScale;
    // weston shows 200 x 120 pixels of its colour (the plain window is the topmost, and inside the
    // output).
    const auto count = [&] {
        const auto all = driver.Weston->ReadOutput(0, 0, 0, 800, 600);
        return std::count(all.begin(), all.end(), 0x123456u);
    };
    EXPECT_TRUE(driver.Until([&] { return count() == 200 * 120; })) << count();
}

INSTANTIATE_TEST_SUITE_P(Skins, WaylandScale2Test,
                         ::testing::Values(TScaleCase{"Default", KESTROVA_DEFAULT_SKIN, TRect{}},
                                           // dusk's shadow: 10 left and right, 6 above, 14 below.
                                           TScaleCase{"Dusk", KESTROVA_DUSK_SKIN, Bounds(10, 6, 220, 140)}),
                         [](const ::testing::TestParamInfo<TScaleCase>& c) { return std::string(c.param.Name); });

TEST(WaylandOutputsTest, WindowMovedBetweenOutputsOfScale1And2TakesEachScaleAndShowsItsPictureExactly) {
    // Output X1: 600 x 400 at scale 1; X2 to its right: 340 x 260 at scale 2 (680 x 520 device
    // pixels), at weston's x 600 to 940.
    std::vector<double> scales;  // outlives the form, whose OnScaleChange fills it
    TWaylandDriver driver({TWestonOutput{600, 400, 1}, TWestonOutput{340, 260, 2}});
    if (!driver.Opened()) return;
    // Weston places a new window on the output under the pointer.
    driver.PointerAway();
    driver.Start(Bounds(20, 20, 240, 150));
    if (::testing::Test::HasFatalFailure()) return;
    TForm& form = driver.Form();
    TWatchedWayland& wayland = *driver.Wayland;
    form.OnScaleChange = [&](TObject*) { scales.push_back(form.Scale()); };
    const int x2 = driver.Weston->Left(1);  // where X2's window starts on the screen

    EXPECT_EQ(form.Scale(), 1.0);
    EXPECT_EQ(wayland.OutputScales(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferScale, 1);
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferSize, (TSize{240, 150}));
    TPoint o;
    ASSERT_TRUE(driver.ShowsCompositeOn(0, o));

    // A caption drag between two points of the screen, both in one output's window (weston follows
    // the pointer in the coordinates of the output it was pressed on); whether it was handed over.
    const auto drag = [&](TPoint from, TPoint to) {
        driver.PointerToScreen(from.X - 1, from.Y);
        driver.PointerToScreen(from.X, from.Y);
        const int moves = wayland.Moves;
        driver.Weston->Press();
        const bool handed = driver.Until([&] { return wayland.Moves > moves; });
        driver.PointerToScreen(to.X, to.Y);
        driver.Weston->Release();
        return handed;
    };
    const int top = o.Y;  // the window's top in weston's space: no drag changes it

    // Over the edge: the window at 530 to 770 is on both outputs, and takes the higher scale.
    ASSERT_TRUE(drag(TPoint{o.X + 60, top + 15}, TPoint{590, top + 15}));
    EXPECT_TRUE(driver.Until([&] { return form.Scale() == 2.0 && wayland.Figures(form.Handle()).BufferScale == 2; }))
        << form.Scale();
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferSize, (TSize{480, 300}));
    // Onto X2 alone, its caption pressed there (the window's 100, 15 at weston's 630 is X2's device
    // pixel 60): the window at 650 to 890, X2's device pixels from 100.
    ASSERT_TRUE(drag(TPoint{x2 + 60, (top + 15) * 2}, TPoint{x2 + 300, (top + 15) * 2}));
    driver.Output = 1;
    driver.PointerAway();
    EXPECT_TRUE(driver.Until([&] { return driver.ShowsCompositeOn(1, o); })) << driver.Difference();
    EXPECT_EQ(o, (TPoint{100, top * 2}));
    EXPECT_EQ(form.Scale(), 2.0);
    EXPECT_EQ(driver.Skinned().Composite()->Width(), 480);
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferSize, (TSize{480, 300}));
    EXPECT_EQ(form.Width(), 240) << "the form's size stays logical";

    // Back over the edge, pressed elsewhere on the caption than before (two presses at one place
    // would be a double click): X2's device pixel 260 is weston's 730, 10 is 605, so the window
    // goes to 525 to 765; it keeps scale 2 while on X2 as well.
    ASSERT_TRUE(drag(TPoint{x2 + 260, (top + 15) * 2}, TPoint{x2 + 10, (top + 15) * 2}));
    // Onto X1 alone (the window's 30, 15 at 555): the window at 325 to 565, and scale 1 again.
    ASSERT_TRUE(drag(TPoint{555, top + 15}, TPoint{355, top + 15}));
    driver.Output = 0;
    driver.PointerAway();
    EXPECT_TRUE(driver.Until([&] { return form.Scale() == 1.0 && driver.ShowsCompositeOn(0, o); }))
        << "scale " << form.Scale() << ": " << driver.Difference();
    EXPECT_EQ(o, (TPoint{325, top}));
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferScale, 1);
    EXPECT_EQ(wayland.Figures(form.Handle()).BufferSize, (TSize{240, 150}));
    EXPECT_EQ(scales, (std::vector<double>{2.0, 1.0})) << "one change each way";
}

}  // namespace
