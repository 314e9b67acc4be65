// SPDX-License-Identifier: MIT
// The skinned form's window hook: message handling, re-creation, system buttons, moving by the
// caption and sizing by the edges.
#include <gtest/gtest.h>

#include <vector>

#include <kestrova/ui/Button.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;
using L = TTestSkinLayout;

// Client points of the test skin's buttons on a 300-wide form.
constexpr TPoint ClosePoint{283, 4};
// On this form the buttons lie 17, 27 and 37 pixels left of the right edge (283, 273 and 263).
// They keep that distance when the width changes, so a test that resizes the form must compute the
// point again, as in Width() - 27.
constexpr TPoint MinimizePoint{263, 4};
constexpr TPoint MaximizePoint{273, 4};
// In the body, clear of the buttons and the sizing areas. A press here starts a drag, so a script
// that presses here should also release.
constexpr TPoint Outside{150, 100};

// A recorder goes in as the form's window procedure before attaching, so the skin's hook lies
// around it. Equality with the sent list shows that each message arrives once and in order,
// handled by the hook or not.
TEST_F(SkinnedFormTest, EveryMessageReachesTheOwnerFirstWithItsResult) {
    std::vector<std::uint32_t> seen;
    auto original = Form->WindowProc;
    Form->WindowProc = [&seen, original](TMessage& m) {
        seen.push_back(m.Msg);
        original(m);
        // Set after the original has run, so it replaces the form's own answer; a hook that put in
        // a result of its own would return something other than 42.
        m.Result = 42;
    };
    AttachTestSkin();
    // Drops whatever came through during attaching, so that the comparison covers the five
    // messages sent below.
    seen.clear();
    for (std::uint32_t msg : {wmMouseMove, wmNCActivate, wmLButtonDown, wmLButtonUp, 0x7777u}) {
        EXPECT_EQ(Form->Perform(msg, 1, PointToLParam(Outside)), 42);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{wmMouseMove, wmNCActivate, wmLButtonDown, wmLButtonUp, 0x7777u}));
    // The recorder goes with this test.
    Skinned->Detach();
    // The recorder refers to the local seen, and the form outlives this function, so the old
    // procedure must be back before seen is destroyed.
    Form->WindowProc = original;
}

// Re-creates the window in the middle of a drag. The skin must move to the new handle, the drag
// must end, and nothing that attaching does to the form may be done a second time.
TEST_F(SkinnedFormTest, RecreationKeepsTheFormSkinnedOnce) {
    BuildTestSkin(*Lib);
    TButton* child = Form->Create<TButton>();
    child->SetParent(Form);
    child->SetBounds(20, 20, 10, 10);
    Skinned->Attach();
    Mouse(wmLButtonDown, TPoint{150, 100});
    ASSERT_TRUE(Skinned->Sizing());
    const TWindowHandle before = Form->Handle();
    Form->Perform(cmRecreateWnd, 0, 0);
    EXPECT_NE(Form->Handle(), before);
    EXPECT_TRUE(Skinned->Attached());
    EXPECT_FALSE(Skinned->Sizing());
    EXPECT_NE(GetFormWindowLong(*Form, wlExStyle) & exLayered, 0);
    EXPECT_TRUE(Window().Layered);
    // Window() looks the window up by the form's current handle, so the layered flag and the count
    // belong to the new window, which must have been given a picture of its own.
    EXPECT_GT(Window().LayeredPresents, 0);
    // Still the style from before the first attach; saving again from the skinned form would lose
    // what Detach has to restore.
    EXPECT_EQ(Skinned->SavedBorderStyle(), bsSizeable);
    EXPECT_EQ(Skinned->ButtonState(sbMaximize), bsNormalState);
    // Attaching shifts the child by one slice. A second shift would give 20 + 2 * Slice, and
    // Detach would then not bring it back to 20.
    EXPECT_EQ(child->Left(), 20 + L::Slice);
    // The hook went in once: a message passes through it and returns.
    Mouse(wmMouseMove, ClosePoint);
    EXPECT_EQ(Skinned->ButtonState(sbClose), bsHoverState);
    Skinned->Detach();
    EXPECT_EQ(child->Left(), 20);
    EXPECT_EQ(Form->BorderStyle(), bsSizeable);
}

// One step of a mouse script: a message at a client point, and the close button's state after it.
struct TStep {
    std::uint32_t Msg;
    TPoint At;
    // 0 is normal, 1 hover, 2 pushed. The same number picks the expected colour in ButtonColor.
    std::uint8_t State;
};

// Runs each script on a form of its own, since a script that closes hides its form. After every
// step both the state and the composed pixel are compared, with no message loop turn between, so
// the picture must follow at once.
TEST_F(SkinnedFormTest, CloseButtonStateMachine) {
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        bool Closes;
    };
    // The press is remembered while the pointer is away: in the second case the button shows 0
    // outside and 2, not 1, on return, and the release there still closes.
    const TCase cases[] = {
        {"press and release inside", {{wmMouseMove, ClosePoint, 1}, {wmLButtonDown, ClosePoint, 2}, {wmLButtonUp, ClosePoint, 1}}, true},
        {"out and back in",
         {{wmLButtonDown, ClosePoint, 2}, {wmMouseMove, Outside, 0}, {wmMouseMove, ClosePoint, 2}, {wmLButtonUp, ClosePoint, 1}},
         true},
        {"release outside", {{wmLButtonDown, ClosePoint, 2}, {wmMouseMove, Outside, 0}, {wmLButtonUp, Outside, 0}}, false},
        {"hover and leave", {{wmMouseMove, ClosePoint, 1}, {wmMouseMove, Outside, 0}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = App->CreateForm<TForm>();  // not the main form: closing hides it
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        TKestrovaLib* lib = form->Create<TKestrovaLib>();
        BuildTestSkin(*lib);
        TKestrovaForm* k = form->Create<TKestrovaForm>();
        k->SetKLibrary(lib);
        k->Attach();
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            form->Perform(c.Steps[i].Msg, 0, PointToLParam(c.Steps[i].At));
            EXPECT_EQ(k->ButtonState(sbClose), c.Steps[i].State);
            EXPECT_EQ(PixelAt(*k->Composite(), 280, 2), L::ButtonColor(0, c.Steps[i].State));
        }
        EXPECT_EQ(form->Visible(), !c.Closes);
        // Each script ends with a release or had no press at all, so no button may still be held.
        EXPECT_EQ(k->PressedButton(), c.Steps.back().Msg == wmLButtonDown ? pbClose : pbNone);
    }
}

// No move comes between press and release, so the button keeps its pushed look although nothing is
// held and the form is not maximized. The next move works out the state afresh, here hover.
TEST_F(SkinnedFormTest, MaximizeReleasedOutsideKeepsPushUntilTheNextMove) {
    AttachTestSkin();
    Mouse(wmLButtonDown, MaximizePoint);
    Mouse(wmLButtonUp, Outside);
    EXPECT_EQ(Skinned->ButtonState(sbMaximize), bsPushState);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(Skinned->PressedButton(), pbNone);
    Mouse(wmMouseMove, MaximizePoint);
    EXPECT_EQ(Skinned->ButtonState(sbMaximize), bsHoverState);
}

// Both passes leave the button normal, not hovered, even though the release was over it; the close
// button, by contrast, ends hovered.
TEST_F(SkinnedFormTest, MaximizeTwiceRestores) {
    AttachTestSkin();
    for (TWindowState expected : {wsMaximized, wsNormal}) {
        // The buttons sit at the form's right edge, wherever that is now.
        const TPoint p{Form->Width() - 27, 4};
        Mouse(wmLButtonDown, p);
        Mouse(wmLButtonUp, p);
        EXPECT_EQ(Form->WindowState(), expected);
        EXPECT_EQ(Skinned->ButtonState(sbMaximize), bsNormalState);
    }
}

// The second form's button minimizes that form alone, while the fixture form's button takes the
// other form down with it.
TEST_F(SkinnedFormTest, MinimizeTheApplicationOrTheForm) {
    AttachTestSkin();
    TForm* other = App->CreateForm<TForm>();
    other->SetBounds(10, 10, 300, 200);
    other->Show();
    TKestrovaLib* lib = other->Create<TKestrovaLib>();
    BuildTestSkin(*lib);
    TKestrovaForm* k = other->Create<TKestrovaForm>();
    k->SetKLibrary(lib);
    k->Attach();
    other->Perform(wmLButtonDown, 0, PointToLParam(MinimizePoint));
    other->Perform(wmLButtonUp, 0, PointToLParam(MinimizePoint));
    EXPECT_EQ(other->WindowState(), wsMinimized);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(k->ButtonState(sbMinimize), bsNormalState);
    // Brought back first, so that its minimized state at the end can come from the other form's
    // button alone.
    other->SetWindowState(wsNormal);
    Mouse(wmLButtonDown, MinimizePoint);
    Mouse(wmLButtonUp, MinimizePoint);
    EXPECT_EQ(Form->WindowState(), wsMinimized);
    EXPECT_EQ(other->WindowState(), wsMinimized);
}

// While close is held, maximize gets no hover, and a release over it neither maximizes nor closes:
// the release counts for the held button, and the pointer is not on it.
TEST_F(SkinnedFormTest, HeldButtonLeavesTheOthersAlone) {
    AttachTestSkin();
    Mouse(wmLButtonDown, ClosePoint);
    Mouse(wmMouseMove, MaximizePoint);
    EXPECT_EQ(Skinned->ButtonState(sbMaximize), bsNormalState);
    EXPECT_EQ(Skinned->ButtonState(sbClose), bsNormalState);
    Mouse(wmLButtonUp, MaximizePoint);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_TRUE(Form->Visible());
}

TEST_F(SkinnedFormTest, DisabledButtonIsPressedThrough) {
    Form->SetBorderStyle(bsDialog);  // minimize and maximize disabled; the form cannot be sized
    AttachTestSkin();
    // Counted after attaching, so an unchanged count below means that hovering and pressing the
    // disabled button handed over no new picture.
    const int presents = Window().LayeredPresents;
    Mouse(wmMouseMove, MinimizePoint);
    Mouse(wmLButtonDown, MinimizePoint);
    EXPECT_EQ(Skinned->ButtonState(sbMinimize), bsDisableState);
    EXPECT_EQ(Skinned->PressedButton(), pbNone);
    EXPECT_TRUE(Skinned->Sizing());  // beside the caption area: the start of a drag
    EXPECT_EQ(Window().LayeredPresents, presents);
    Mouse(wmLButtonUp, MinimizePoint);
    EXPECT_EQ(Form->WindowState(), wsNormal);
}

// Each case detaches before changing style and icons, because attaching saves the border style and
// works out which buttons are enabled. Where toggling is not allowed, both double clicks must
// leave state and bounds as they were.
TEST_F(SkinnedFormTest, DoubleClickOnTheCaptionMaximizesAndRestoresWhenTheFormMayBeMaximized) {
    struct TCase {
        const char* Name;
        TFormBorderStyle Style;
        TBorderIcons Icons;
        bool Toggles;
    };
    const TCase cases[] = {
        {"sizeable with every icon", bsSizeable, TBorderIcons{biSystemMenu, biMinimize, biMaximize}, true},
        {"no maximize icon", bsSizeable, TBorderIcons{biSystemMenu, biMinimize}, false},
        {"dialog: maximize disabled", bsDialog, TBorderIcons{biSystemMenu, biMinimize, biMaximize}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Skinned->Detach();
        Form->SetBorderStyle(c.Style);
        Form->SetBorderIcons(c.Icons);
        Form->SetBounds(100, 100, 300, 200);
        AttachTestSkin();
        const TRect normal = Form->BoundsRect();
        for (TWindowState expected : {wsMaximized, wsNormal}) {
            // The caption sits at the form's top, wherever the form is now.
            Ws->DoubleClick(TPoint{Form->Left() + 60, Form->Top() + 6});
            App->ProcessMessages();
            EXPECT_EQ(Form->WindowState(), c.Toggles ? expected : wsNormal);
            EXPECT_EQ(Form->BoundsRect(), c.Toggles && expected == wsMaximized ? Ws->WorkArea() : normal);
            EXPECT_NE(Skinned->ButtonState(sbMaximize), bsPushState);
        }
    }
}

// The form starts at (0, 0), so client and screen points agree, and its width does not change on
// maximizing. Both clicks therefore hit the maximize button: the first maximizes, the second
// restores.
TEST_F(SkinnedFormTest, DoubleClickOnAButtonIsASecondPress) {
    // As wide as the screen, so that the maximize button stays where it is when the form grows.
    const TRect normal = Bounds(0, 0, Ws->WorkArea().Width(), 200);
    Form->SetBoundsRect(normal);
    AttachTestSkin();
    Ws->DoubleClick(TPoint{normal.Width() - 27, 4});
    App->ProcessMessages();
    EXPECT_EQ(Form->WindowState(), wsNormal) << "two clicks on maximize maximize and restore";
    EXPECT_EQ(Form->BoundsRect(), normal);
}

// The minimum is in force while the skin is attached, and Detach must set it back to zero.
// SizingExamples relies on the same width of 100.
TEST_F(SkinnedFormTest, TheSkinsMinimumSizeReachesTheWindowSystem) {
    AttachTestSkin();
    EXPECT_EQ(Window().MinimumSize, (TSize{100, 80}));
    Skinned->Detach();
    EXPECT_EQ(Window().MinimumSize, (TSize{}));
}

// A maximized form has no sizing areas, but its caption still takes a press as the start of a drag
// and records the client point.
TEST_F(SkinnedFormTest, CaptionPressOfAMaximizedWindowStartsADrag) {
    AttachTestSkin();
    Form->SetWindowState(wsMaximized);
    Mouse(wmLButtonDown, TPoint{60, 6});
    EXPECT_TRUE(Skinned->Sizing());
    EXPECT_EQ(Skinned->DownPoint(), (TPoint{60, 6}));
}

// The edge found by the last move decides what a press does, even if the press itself lies in the
// caption. Dragging from y 6 to y 0 moves the top from 100 to 94, while the bottom stays at 300.
TEST_F(SkinnedFormTest, CaptionPressAfterASizingAreaSizesInsteadOfMoving) {
    AttachTestSkin();
    Mouse(wmMouseMove, TPoint{60, 1});  // the top sizing area, just above the caption area
    ASSERT_EQ(Skinned->SizeEdge(), 5);
    Mouse(wmLButtonDown, TPoint{60, 6});
    EXPECT_TRUE(Skinned->Sizing());
    Mouse(wmMouseMove, TPoint{60, 0});
    EXPECT_EQ(Form->BoundsRect(), Rect(100, 94, 400, 300));
    Mouse(wmLButtonUp, TPoint{60, 0});
}

// Steps are measured from the down point. Dragging the right or bottom edge moves that point
// along; dragging the left edge leaves it, because client coordinates shift with the window. A
// step that would go below the minimum width of 100 is refused whole, not clamped: from 120 wide,
// 2 to 27 would leave 95 and changes nothing, while 2 to 21 leaves 101 and puts the left edge at
// 119.
TEST_F(SkinnedFormTest, SizingExamples) {
    struct TCase {
        const char* Name;
        int Width;
        std::vector<TPoint> Path;  // press at the first point, then moves
        TRect Bounds;
        TPoint Down;
        // One diagonal move can count twice, as in the first case, where the width grows by 10 and
        // the height shrinks by 5.
        int Pushes;  // pictures handed over while dragging: one per accepted step
    };
    const TCase cases[] = {
        {"right-bottom", 300, {{295, 195}, {305, 190}}, Rect(100, 100, 410, 295), {305, 190}, 2},
        {"left", 300, {{2, 100}, {-8, 100}}, Rect(90, 100, 400, 300), {2, 100}, 1},
        {"below the minimum", 120, {{2, 100}, {27, 100}}, Rect(100, 100, 220, 300), {2, 100}, 0},
        {"catching up", 120, {{2, 100}, {27, 100}, {21, 100}}, Rect(119, 100, 220, 300), {2, 100}, 1},
        {"right below the minimum", 120, {{118, 100}, {90, 100}}, Rect(100, 100, 220, 300), {118, 100}, 0},
    };
    BuildTestSkin(*Lib);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->SetBounds(100, 100, c.Width, 200);
        Skinned->Attach();
        // The move must come before the press, since it is what sets the sizing edge that the
        // press then uses.
        Mouse(wmMouseMove, c.Path[0]);
        Mouse(wmLButtonDown, c.Path[0]);
        // Taken after the press, so that only pictures from the drag itself are counted.
        const int presents = Window().LayeredPresents;
        for (std::size_t i = 1; i < c.Path.size(); ++i) Mouse(wmMouseMove, c.Path[i]);
        EXPECT_EQ(Window().LayeredPresents - presents, c.Pushes);
        EXPECT_EQ(Form->BoundsRect(), c.Bounds);
        EXPECT_EQ(Skinned->DownPoint(), c.Down);
        // The picture followed at once.
        EXPECT_EQ(Window().LayeredPicture.Width, c.Bounds.Right - c.Bounds.Left);
        EXPECT_EQ(Skinned->Composite()->Height(), c.Bounds.Bottom - c.Bounds.Top);
        Mouse(wmLButtonUp, c.Path.back());
        EXPECT_FALSE(Skinned->Sizing());
        Skinned->Detach();
    }
}

// Near a corner the corner wins over the two sides that meet there, and opposite corners share a
// cursor.
TEST_F(SkinnedFormTest, CursorsFollowTheSizingAreas) {
    struct TCase {
        TPoint At;
        std::int32_t Edge;
        TCursor Cursor;
    };
    const TCase cases[] = {
        {{296, 196}, 1, crSizeNWSE}, {{1, 1}, 2, crSizeNWSE},    {{1, 198}, 3, crSizeNESW}, {{298, 1}, 4, crSizeNESW},
        {{150, 1}, 5, crSizeNS},     {{150, 198}, 6, crSizeNS},  {{298, 100}, 7, crSizeWE}, {{1, 100}, 8, crSizeWE},
        {{150, 100}, 0, crDefault},
    };
    AttachTestSkin();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edge);
        Mouse(wmMouseMove, c.At);
        EXPECT_EQ(Skinned->SizeEdge(), c.Edge);
        EXPECT_EQ(Form->Cursor(), c.Cursor);
    }
    // Maximized or minimized: no sizing area counts.
    for (TWindowState state : {wsMaximized, wsMinimized}) {
        Form->SetWindowState(state);
        // The same point gave edge 8 in the normal state.
        Mouse(wmMouseMove, TPoint{1, 100});
        EXPECT_EQ(Skinned->SizeEdge(), 0);
        EXPECT_EQ(Form->Cursor(), crDefault);
    }
}

// Where the window system places windows itself and no manager takes size drags, the form sizes
// itself from the right and bottom only: moving the left or top edge would need a place for the
// window that the program cannot give.
TEST(SkinnedFormPlacementTest, WithoutPlacementOrAManagerOnlyTheRightAndBottomEdgesSize) {
    auto screen = std::make_unique<THeadlessWindowSystem>(TSize{640, 480}, THeadlessPlacement::ByScreen);
    // This test has no fixture, so it builds its own application, which takes over the window
    // system.
    TApplication app(std::move(screen));
    TForm* form = app.CreateForm<TForm>();
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* lib = form->Create<TKestrovaLib>();
    BuildTestSkin(*lib);
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(lib);
    skinned->Attach();
    struct TCase {
        TPoint At;
        std::int32_t Edge;
        TCursor Cursor;
    };
    // A corner that involves the left or top edge is off as a whole: (298, 1) gives 0 and does not
    // fall back to the right edge, nor (1, 198) to the bottom.
    const TCase cases[] = {
        {{296, 196}, 1, crSizeNWSE}, {{1, 1}, 0, crDefault},   {{1, 198}, 0, crDefault}, {{298, 1}, 0, crDefault},
        {{150, 1}, 0, crDefault},    {{150, 198}, 6, crSizeNS}, {{298, 100}, 7, crSizeWE}, {{1, 100}, 0, crDefault},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At.X << "," << c.At.Y);
        form->Perform(wmMouseMove, 0, PointToLParam(c.At));
        EXPECT_EQ(skinned->SizeEdge(), c.Edge);
        EXPECT_EQ(form->Cursor(), c.Cursor);
    }
}

TEST_F(SkinnedFormTest, FormThatWasNotSizeableCannotBeSized) {
    for (TFormBorderStyle style : {bsSingle, bsSizeToolWin}) {
        SCOPED_TRACE(static_cast<int>(style));
        Form->SetBorderStyle(style);
        // The library keeps its items over Detach, so the skin is built in the first pass and used
        // again in the second.
        if (Lib->Items()->Count() == 0) BuildTestSkin(*Lib);
        Skinned->Attach();
        Mouse(wmMouseMove, TPoint{1, 100});
        EXPECT_EQ(Skinned->SizeEdge(), 0);
        EXPECT_EQ(Form->Cursor(), crDefault);
        Mouse(wmLButtonDown, TPoint{1, 100});
        Mouse(wmMouseMove, TPoint{-20, 100});
        // With no sizing edge the drag must not change the width; where the form ends up is not
        // checked.
        EXPECT_EQ(Form->Width(), 300);
        Mouse(wmLButtonUp, TPoint{-20, 100});
        Skinned->Detach();
    }
}

}  // namespace
}  // namespace Kestrova::Testing
