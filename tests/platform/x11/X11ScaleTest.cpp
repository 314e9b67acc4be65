// SPDX-License-Identifier: MIT
// The X11 backend's scale: what the resource string and KESTROVA_SCALE give (outside input, so the
// bad cases count as much as the good), and the crossing between logical and device pixels, which
// has to give a logical rectangle back unchanged however often it goes there and back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <kestrova/platform/x11/X11Scale.h>

namespace Kestrova::Platform {
namespace {

TEST(X11ScaleTest, XftDpiOfTheResourceStringGivesTheScale) {
    using namespace std::string_literals;
    struct TCase {
        std::string Resources;
        std::optional<double> Scale;
    };
    const TCase cases[] = {
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
        {"Xft.dpi: 120", 1.25},                       // no newline at the end, a space for the tab
        {"  Xft.dpi  :\t96.0 \r\n", 1.0},             // padding and a CR line end
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2.0},        // the last line counts
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
        {"", std::nullopt},
        {"Xft.antialias:\t1\n", std::nullopt},
        {"Xft.dpi192\n", std::nullopt},                // no colon
        {"Xft.dpi:\n", std::nullopt},                  // no value
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t96dpi\n", std::nullopt},
        {"Xft.dpi:\tnan\n", std::nullopt},
        {"Xft.dpi:\t1e999\n", std::nullopt},
        {"*dpi:\t192\nXft.dpix:\t192\nXXft.dpi:\t192\n", std::nullopt},  // other resources
        {"Xft.dpi:\t19\0" "2\n"s, std::nullopt},                           // a NUL inside the value
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Resources);
        EXPECT_EQ(TX11Scale::FromResources(c.Resources), c.Scale);
    }
}

TEST(X11ScaleTest, OverrideTakesNumbersInThePixelGridsRangeOnly) {
    struct TCase {
        const char* Value;
        std::optional<double> Scale;
    };
    const TCase cases[] = {
        {"1.5", 1.5}, {"2", 2.0},   {" 1.25 ", 1.25}, {"0.5", 0.5},           {"8", 8.0},
        {"", std::nullopt},   {"0.49", std::nullopt}, {"8.01", std::nullopt}, {"-2", std::nullopt},
        {"two", std::nullopt}, {"1.5x", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(TX11Scale::FromOverride(c.Value), c.Scale);
    }
}

TEST(X11ScaleTest, LogicalRectanglesGoToTheDeviceAndComeBackUnchanged) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const TX11Scale s(scale);
        for (const TRect& r : {Bounds(150, 120, 345, 287), Bounds(-7, 3, 1, 1), Bounds(101, 99, 333, 77)}) {
            const TRect device = s.ToDevice(r);
            // The device size is the size pictures are made at.
            EXPECT_EQ(device.Width(), TPixelGrid::Scaled(r.Width(), scale));
            EXPECT_EQ(device.Height(), TPixelGrid::Scaled(r.Height(), scale));
            EXPECT_EQ(s.ToLogical(device), r);
        }
        // A window moved step by step, each step there and back, stays where the steps add up to.
        TRect logical = Bounds(10, 10, 200, 100);
        TRect device = s.ToDevice(logical);
        for (int i = 0; i < 50; ++i) {
            const TRect next = Bounds(logical.Left + 3, logical.Top + 1, logical.Width(), logical.Height());
            device = s.Follow(next, logical, device);
            logical = s.ToLogical(device);
        }
        EXPECT_EQ(logical, Bounds(160, 60, 200, 100));
    }
}

TEST(X11ScaleTest, FollowKeepsTheDeviceCornerOfAnUnchangedLogicalCorner) {
    const TX11Scale s(2.0);
    // The user dragged the window to an odd device place, which reads as logical 51, 41 (halves round up).
    const TRect device = Bounds(101, 81, 400, 300);
    const TRect logical = s.ToLogical(device);
    ASSERT_EQ(logical, Bounds(51, 41, 200, 150));
    // Asked for the same place, wider: the corner stays on its device pixel, the size follows.
    EXPECT_EQ(s.Follow(Bounds(51, 41, 210, 150), logical, device), Bounds(101, 81, 420, 300));
    // Asked for another place: the place on the screen's grid.
    EXPECT_EQ(s.Follow(Bounds(60, 41, 200, 150), logical, device), Bounds(120, 81, 400, 300));
    // Nothing known yet: all from the grid.
    EXPECT_EQ(s.Follow(logical, logical, TRect{}), Bounds(102, 82, 400, 300));
}

TEST(X11ScaleTest, PointerPixelsBelongToTheLogicalPixelThatCoversThem) {
    const TX11Scale two(2.0);
    EXPECT_EQ(two.ToLogical(TPoint{301, 300}), (TPoint{150, 150}));
    EXPECT_EQ(two.ToLogical(TPoint{-1, 0}), (TPoint{-1, 0}));
    const TX11Scale oneAndAHalf(1.5);
    // Logical pixels 0, 1, 2 cover device columns 0-1, 2, 3-4 (edges at 0, 2, 3, 5).
    const int covering[] = {0, 0, 1, 2, 2, 3};
    for (int d = 0; d < 6; ++d) EXPECT_EQ(oneAndAHalf.ToLogical(TPoint{d, 0}).X, covering[d]) << d;
    EXPECT_EQ(oneAndAHalf.ToDevice(TPoint{3, 1}), (TPoint{5, 2}));
}

}  // namespace
}  // namespace Kestrova::Platform
