// SPDX-License-Identifier: MIT
// HiDPI on a real X server, without a window manager and with openbox: Xft.dpi in the root's
// RESOURCE_MANAGER (set here, as xrdb would) gives the backend its scale. A skinned form's window is
// then its logical size times the scale on the server and shows the form's device composite exactly;
// a caption drag and a corner drag move and size the window by the pointer's travel (the form by the
// travel over the scale) down to the skin's minimum; KESTROVA_SCALE overrides the server's setting;
// and a new setting at run time reaches the form, the window's device size follows and the window
// keeps its place on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/platform/behaviour/BehaviourCases.h"
// Xlib's macros clash with names above, so its headers come last.
#include "tests/demo-x11/X11Driver.h"

namespace KestrovaTest {
namespace {

using Behaviour::Moved;
using Behaviour::StartBounds;
using Kestrova::Platform::TSize;
using Kestrova::Platform::TX11WindowSystem;

// Replaces the root window's resource string, as xrdb does.
void SetResources(Display* d, const std::string& text) {
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(d, False);
}

// Sets an environment variable until Restore (or the end of its scope), giving the old value back.
class TScopedVariable {
public:
    TScopedVariable(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        setenv(name, value, 1);
    }
    ~TScopedVariable() { Restore(); }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;
    void Restore() {
        if (FRestored) return;
        FRestored = true;
        if (FOld) {
            setenv(FName, FOld->c_str(), 1);
        } else {
            unsetenv(FName);
        }
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
    bool FRestored = false;
};

const auto DoubleDpi = [](TXSession& session) { SetResources(session.Probe(), "Xft.antialias:\t1\nXft.dpi:\t192\n"); };

class X11ScaleTest : public ::testing::TestWithParam<TDesk> {};

TEST_P(X11ScaleTest, DoubleDpiShowsTheDeviceCompositeAndDragsFollowThePointer) {
    TX11Driver d(GetParam(), DoubleDpi);
    if (!d.Opened()) return;
    EXPECT_EQ(d.Desk.X11->Scale(), 2.0);
    d.Start(StartBounds);  // returns once the server shows the composite exactly
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(d.Form().Scale(), 2.0);
    EXPECT_EQ(d.Form().BoundsRect(), StartBounds);
    ASSERT_EQ(d.ShownBounds(), Bounds(300, 240, 690, 574));
    EXPECT_EQ(d.Skinned().Composite()->Width(), 690);
    EXPECT_EQ(d.Skinned().Composite()->Height(), 574);

    // The caption (logical 60, 15) dragged by -200, -160 device pixels (up and left, so that the
    // sized window below still fits the screen): the window moves by that, the form by half of it.
    const TRect start = d.ShownBounds();
    const TRect shownMoved = Moved(start, -200, -160);
    EXPECT_TRUE(d.Drag(TPoint{120, 30}, {{TPoint{20, -50}, nullptr},
                                         {TPoint{-80, -130}, [&](const TRect& shown) { return shown == shownMoved; }}}))
        << "shown at " << d.ShownBounds().Left << "," << d.ShownBounds().Top;
    EXPECT_TRUE(d.Until([&] { return d.ShownBounds() == shownMoved; }, 3000));
    const TRect formMoved = Moved(StartBounds, -100, -80);
    EXPECT_TRUE(d.Until([&] { return d.Form().BoundsRect() == formMoved; }, 3000))
        << "the form is at " << d.Form().Left() << "," << d.Form().Top();
    EXPECT_TRUE(d.ShowsComposite());

    // The bottom-right corner dragged by 120, 80 device pixels sizes the form by 60, 40.
    const TRect at = d.ShownBounds();
    const TSize minimum = d.Form().MinimumSize();
    ASSERT_GT(minimum.cx, 0);
    const auto shownSized = [&](int w, int h) {
        return [&at, w, h](const TRect& shown) { return shown == Bounds(at.Left, at.Top, w, h); };
    };
    const auto formSized = [&](int w, int h) { return d.Form().Width() == w && d.Form().Height() == h; };
    const TPoint corner{at.Width() - 10, at.Height() - 10};
    EXPECT_TRUE(d.Drag(corner, {{TPoint{corner.X + 60, corner.Y + 40}, nullptr},
                                {TPoint{corner.X + 120, corner.Y + 80}, shownSized(at.Width() + 120, at.Height() + 80)}}));
    EXPECT_TRUE(d.Until([&] { return formSized(StartBounds.Width() + 60, StartBounds.Height() + 40); }, 3000))
        << d.Form().Width() << " x " << d.Form().Height();
    EXPECT_TRUE(d.ShowsComposite());

    // Up and left to the skin's minimum and on past it: the window stops at twice the minimum.
    const TPoint larger{at.Width() + 110, at.Height() + 70};
    const TPoint atMinimum{larger.X - (at.Width() + 120 - 2 * minimum.cx), larger.Y - (at.Height() + 80 - 2 * minimum.cy)};
    EXPECT_TRUE(d.Drag(larger, {{atMinimum, shownSized(2 * minimum.cx, 2 * minimum.cy)},
                                {TPoint{atMinimum.X - 150, atMinimum.Y - 100}, nullptr}}));
    EXPECT_TRUE(d.Until([&] { return formSized(minimum.cx, minimum.cy) && shownSized(2 * minimum.cx, 2 * minimum.cy)(d.ShownBounds()); },
                        3000))
        << d.Form().Width() << " x " << d.Form().Height() << ", shown " << d.ShownBounds().Width() << " x "
        << d.ShownBounds().Height();
    EXPECT_EQ(d.Form().Left(), formMoved.Left);
    EXPECT_EQ(d.Form().Top(), formMoved.Top);
    EXPECT_TRUE(d.ShowsComposite());
}

TEST_P(X11ScaleTest, ScaleVariableOverridesTheServersSettingAndABadOneIsIgnored) {
    TScopedVariable variable("KESTROVA_SCALE", "1.5");
    TX11Driver d(GetParam(), DoubleDpi);
    variable.Restore();
    if (!d.Opened()) return;
    EXPECT_TRUE(d.Desk.X11->ScaleFixed());
    EXPECT_EQ(d.Desk.X11->Scale(), 1.5);
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(d.Form().Scale(), 1.5);
    // round(345 x 1.5) = 518 (517.5 rounded up), round(287 x 1.5) = 431.
    EXPECT_EQ(d.ShownBounds(), Bounds(225, 180, 518, 431));
    EXPECT_EQ(d.Skinned().Composite()->Width(), 518);

    // The server's setting changes, but the variable fixed the scale: once the backend has taken
    // every event the change caused (its sync comes after them), nothing changed.
    SetResources(d.Desk.Probe(), "Xft.dpi:\t96\n");
    d.Desk.X11->Sync();
    d.App().ProcessMessages();
    EXPECT_EQ(d.Form().Scale(), 1.5);
    EXPECT_EQ(d.ShownBounds(), Bounds(225, 180, 518, 431));
    EXPECT_TRUE(d.ShowsComposite());

    // Values that are no scale leave the server's setting in force.
    SetResources(d.Desk.Probe(), "Xft.dpi:\t192\n");
    for (const char* bad : {"", "large", "12", "0.2", "1.5x"}) {
        SCOPED_TRACE(bad);
        TScopedVariable other("KESTROVA_SCALE", bad);
        TX11WindowSystem system(d.Desk.Session->Name());
        EXPECT_FALSE(system.ScaleFixed());
        EXPECT_EQ(system.Scale(), 2.0);
    }
}

TEST_P(X11ScaleTest, NewSettingAtRunTimeReachesTheFormAndTheWindowFollows) {
    TX11Driver d(GetParam(), DoubleDpi);
    if (!d.Opened()) return;
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    int changes = 0;
    d.Form().OnScaleChange = [&changes](Kestrova::Platform::TObject*) { ++changes; };
    // The window keeps its place on the screen, and its logical size; its device size and its
    // logical position follow the scale.
    const TPoint place{300, 240};
    struct TStep {
        const char* Resources;
        double Scale;
        TSize Device;
        TPoint Logical;
    };
    const TStep steps[] = {
        {"Xft.dpi:\t144\n", 1.5, {518, 431}, {200, 160}},
        {"Xft.antialias:\t1\n", 1.0, {345, 287}, {300, 240}},  // no Xft.dpi: scale 1
        {"Xft.dpi:\t192\n", 2.0, {690, 574}, {150, 120}},
    };
    int expected = 0;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Resources);
        SetResources(d.Desk.Probe(), step.Resources);
        const TRect shown = Bounds(place.X, place.Y, step.Device.cx, step.Device.cy);
        const TRect logical = Bounds(step.Logical.X, step.Logical.Y, StartBounds.Width(), StartBounds.Height());
        EXPECT_TRUE(d.Until([&] {
            return d.Form().Scale() == step.Scale && d.ShownBounds() == shown && d.Form().BoundsRect() == logical;
        })) << "scale " << d.Form().Scale() << ", shown " << d.ShownBounds().Left << "," << d.ShownBounds().Top << " "
            << d.ShownBounds().Width() << " x " << d.ShownBounds().Height() << ", form at " << d.Form().Left() << ","
            << d.Form().Top() << " " << d.Form().Width() << " x " << d.Form().Height();
        EXPECT_EQ(changes, ++expected);
        EXPECT_TRUE(d.ShowsComposite());
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ScaleTest, testing::Values(TDesk::Bare, TDesk::Managed), DeskLabel);

}  // namespace
}  // namespace KestrovaTest
