// SPDX-License-Identifier: MIT
// The dusk skin's shadow on weston: the compositor is told the visible frame as the window geometry,
// the pointer passes where the picture is transparent, and maximized weston puts the visible frame
// at the output's edges with the shadow beyond them.
#include <gtest/gtest.h>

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

std::uint8_t AlphaAt(const TDIBSection& s, int x, int y) { return s.ScanLine(y)[x * 4 + 3]; }

TEST(WaylandFrameTest, GeometryIsTheVisibleFrameTransparentPixelsPassAndMaximizedTheFrameMeetsTheOutputEdges) {
    TWaylandDriver driver;
    if (!driver.Opened()) return;
    driver.Start(Bounds(150, 120, 320, 220), KESTROVA_DUSK_SKIN);
    if (::testing::Test::HasFatalFailure()) return;
    TForm& form = driver.Form();
    TWatchedWayland& wayland = *driver.Wayland;
    // dusk's shadow: 10 on the left and right, 6 above, 14 below.
    EXPECT_EQ(wayland.Figures(form.Handle()).Geometry, Bounds(10, 6, 300, 200));
    EXPECT_TRUE(wayland.Figures(form.Handle()).InputRegion);

    // The top left corner is transparent and lies in the left-top sizing area, as does a faint
    // shadow pixel on the diagonal: only the press on the shadow reaches the window and sizes it.
    const TDIBSection& c = *driver.Skinned().Composite();
    ASSERT_EQ(AlphaAt(c, 0, 0), 0);
    int d = 0;
    while (d < 12 && AlphaAt(c, d, d) == 0) ++d;
    ASSERT_GT(AlphaAt(c, d, d), 0);
    const int sizes = wayland.Sizes;
    driver.MoveTo(TPoint{0, 0});
    driver.Press();
    driver.Release();
    driver.MoveTo(TPoint{d, d});
    driver.Press();
    EXPECT_TRUE(driver.Until([&] { return wayland.Sizes > sizes; }));
    driver.Release();
    EXPECT_EQ(wayland.Sizes, sizes + 1) << "the press on the transparent corner reached the window";

    // Maximized: the visible frame is the output, the shadow lies beyond its edges.
    form.SetWindowState(wsMaximized);
    driver.PointerAway();
    ASSERT_TRUE(driver.Until([&] {
        return form.Width() == TWestonSession::Width + 20 && form.Height() == TWestonSession::Height + 20;
    })) << form.Width() << "x" << form.Height();
    EXPECT_EQ(wayland.Figures(form.Handle()).Geometry, Bounds(10, 6, TWestonSession::Width, TWestonSession::Height));
    // The output shows the composite's pixel (x + 10, y + 6) at (x, y), the parked pointer aside.
    std::string difference;
    const bool shown = driver.Until([&] {
        const std::vector<std::uint32_t> want = driver.Expected();
        const std::vector<std::uint32_t> got = driver.Weston->ReadAll();
        const int w = driver.Skinned().Composite()->Width();
        if (w != TWestonSession::Width + 20) return false;
        for (int y = 0; y < TWestonSession::Height; ++y) {
            for (int x = 0; x < TWestonSession::Width; ++x) {
                if (TWestonSession::UnderParkedPointer(x, y)) continue;
                const std::uint32_t g = got[static_cast<std::size_t>(y) * TWestonSession::Width + x];
                const std::uint32_t e = want[static_cast<std::size_t>(y + 6) * w + x + 10];
                if (g != e) {
                    difference = "at " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
            }
        }
        return true;
    });
    EXPECT_TRUE(shown) << difference;
}

}  // namespace
