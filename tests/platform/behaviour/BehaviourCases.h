// SPDX-License-Identifier: MIT
// The behaviours of a skinned window that every backend shares, as one table of cases run against
// each backend's driver: the caption drag, the corner drag down to the skin's minimum, the close
// button, and the double click on the caption. What differs between window systems is read from
// their capabilities, never from their names.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/behaviour/BehaviourDriver.h"

namespace KestrovaTest::Behaviour {

using Kestrova::Platform::Bounds;
using Kestrova::Platform::TPoint;
using Kestrova::Platform::TRect;
using Kestrova::Platform::TSize;

inline const TRect StartBounds = Bounds(150, 120, 345, 287);

inline TRect Moved(const TRect& r, int dx, int dy) { return Bounds(r.Left + dx, r.Top + dy, r.Width(), r.Height()); }

// The caption follows the pointer: the window moves by the pointer's travel, and the form learns
// where it went wherever the window system tells.
inline void CaptionDragMovesTheWindowByThePointersTravel(TBehaviourDriver& d) {
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    const TRect start = d.ShownBounds();
    const TRect placed = d.Form().BoundsRect();
    const TRect moved = Moved(start, 100, 80);
    EXPECT_TRUE(d.Drag(TPoint{60, 15}, {{TPoint{100, 45}, nullptr},
                                        {TPoint{160, 95}, [&](const TRect& shown) { return shown == moved; }}}))
        << "shown at " << d.ShownBounds().Left << "," << d.ShownBounds().Top;
    EXPECT_TRUE(d.Until([&] { return d.ShownBounds() == moved; }, 3000));
    if (d.Capabilities().PlacesWindows) {
        EXPECT_TRUE(d.Until([&] { return d.Form().BoundsRect() == moved; }, 3000))
            << "the form stays at " << d.Form().Left() << "," << d.Form().Top();
    } else {
        // The window system tells no one where the window went: the form keeps its place.
        EXPECT_EQ(d.Form().BoundsRect(), placed);
    }
    EXPECT_TRUE(d.ShowsComposite());
}

// The right-bottom corner sizes the window by the pointer's travel, its top-left corner staying,
// and no drag takes it below the skin's minimum size.
inline void CornerDragSizesTheWindowNotBelowTheSkinsMinimum(TBehaviourDriver& d) {
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    const TRect start = d.ShownBounds();
    const TRect placed = d.Form().BoundsRect();
    const TSize minimum = d.Form().MinimumSize();  // the skin's, given to the form on attaching
    ASSERT_LT(minimum.cx, start.Width() - 60);
    ASSERT_LT(minimum.cy, start.Height() - 60);
    const auto sized = [&](int w, int h) {
        return [&start, w, h](const TRect& shown) { return shown == Bounds(start.Left, start.Top, w, h); };
    };
    const auto formSized = [&](int w, int h) { return d.Form().Width() == w && d.Form().Height() == h; };

    const TPoint corner{start.Width() - 5, start.Height() - 5};
    const int w = start.Width() + 60, h = start.Height() + 40;
    EXPECT_TRUE(d.Drag(corner, {{TPoint{corner.X + 30, corner.Y + 20}, nullptr},
                                {TPoint{corner.X + 60, corner.Y + 40}, sized(w, h)}}));
    EXPECT_TRUE(d.Until([&] { return formSized(w, h); }, 3000)) << d.Form().Width() << " x " << d.Form().Height();
    EXPECT_TRUE(d.ShowsComposite());

    // Up and left to the minimum exactly, then on past it: the minimum holds, whether the form
    // sizes itself (it takes no step below the minimum) or the window system does (it stops there).
    const TPoint larger{w - 5, h - 5};
    const TPoint atMinimum{larger.X - (w - minimum.cx), larger.Y - (h - minimum.cy)};
    EXPECT_TRUE(d.Drag(larger, {{atMinimum, sized(minimum.cx, minimum.cy)},
                                {TPoint{atMinimum.X - 150, atMinimum.Y - 100}, nullptr}}));
    EXPECT_TRUE(d.Until([&] { return formSized(minimum.cx, minimum.cy) && sized(minimum.cx, minimum.cy)(d.ShownBounds()); },
                        3000))
        << d.Form().Width() << " x " << d.Form().Height();
    EXPECT_EQ(d.Form().Left(), placed.Left);
    EXPECT_EQ(d.Form().Top(), placed.Top);
    EXPECT_TRUE(d.ShowsComposite());
}

// The close button shows hover and push; leaving it while held gives it up, so that a release away
// from it closes nothing; a click on it closes the main form, which ends the application.
inline void CloseButtonShowsHoverAndPushAndItsClickCloses(TBehaviourDriver& d) {
    using namespace Kestrova;
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    const Platform::TRect close = d.Skinned().GetButtonRect(sbClose);
    const TPoint middle{(close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2};
    const TPoint away{170, 150};

    d.MoveTo(middle);
    ASSERT_TRUE(d.Until([&] { return d.Skinned().ButtonState(sbClose) == bsHoverState; }));
    EXPECT_TRUE(d.ShowsComposite());
    d.Press();
    ASSERT_TRUE(d.Until([&] { return d.Skinned().ButtonState(sbClose) == bsPushState; }));
    EXPECT_TRUE(d.ShowsComposite());
    d.MoveTo(away);
    ASSERT_TRUE(d.Until([&] { return d.Skinned().ButtonState(sbClose) == bsNormalState; }));
    d.Release();
    ASSERT_TRUE(d.Until([&] { return d.Skinned().PressedButton() == pbNone; })) << "the release did not arrive";
    EXPECT_FALSE(d.App().Terminated());
    EXPECT_TRUE(d.Form().Visible());
    EXPECT_TRUE(d.ShowsComposite());

    d.MoveTo(middle);
    ASSERT_TRUE(d.Until([&] { return d.Skinned().ButtonState(sbClose) == bsHoverState; }));
    d.Press();
    ASSERT_TRUE(d.Until([&] { return d.Skinned().ButtonState(sbClose) == bsPushState; }));
    d.Release();
    EXPECT_TRUE(d.Until([&] { return d.App().Terminated(); })) << "the close button did not end the application";
}

// A double click on the caption maximizes the window into the work area; another restores it.
inline void DoubleClickOnTheCaptionMaximizesAndRestores(TBehaviourDriver& d) {
    using namespace Kestrova;
    d.Start(StartBounds);
    if (::testing::Test::HasFatalFailure()) return;
    const TRect start = d.ShownBounds();
    const TRect placed = d.Form().BoundsRect();
    const TRect area = d.App().WindowSystem().WorkArea();
    for (const Platform::TWindowState state : {Platform::wsMaximized, Platform::wsNormal}) {
        SCOPED_TRACE(state == Platform::wsMaximized ? "maximize" : "restore");
        const bool maximized = state == Platform::wsMaximized;
        d.DoubleClick(TPoint{60, 15});
        EXPECT_TRUE(d.Until([&] {
            return d.Form().WindowState() == state && d.Form().BoundsRect() == (maximized ? area : placed) &&
                   d.ShownBounds() == (maximized ? area : start);
        })) << "shown " << d.ShownBounds().Left << "," << d.ShownBounds().Top << " " << d.ShownBounds().Width()
            << " x " << d.ShownBounds().Height() << "; form " << d.Form().Left() << "," << d.Form().Top() << " "
            << d.Form().Width() << " x " << d.Form().Height() << " state " << int(d.Form().WindowState());
        EXPECT_NE(d.Skinned().ButtonState(sbMaximize), bsPushState);
        EXPECT_TRUE(d.ShowsComposite());
    }
}

inline const TBehaviourCase Cases[] = {
    {"CaptionDragMovesTheWindowByThePointersTravel", &CaptionDragMovesTheWindowByThePointersTravel},
    {"CornerDragSizesTheWindowNotBelowTheSkinsMinimum", &CornerDragSizesTheWindowNotBelowTheSkinsMinimum},
    {"CloseButtonShowsHoverAndPushAndItsClickCloses", &CloseButtonShowsHoverAndPushAndItsClickCloses},
    {"DoubleClickOnTheCaptionMaximizesAndRestores", &DoubleClickOnTheCaptionMaximizesAndRestores},
};

}  // namespace KestrovaTest::Behaviour
