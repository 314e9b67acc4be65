// SPDX-License-Identifier: MIT
// The skinned button: its interaction state machine on mouse and enable messages, and its
// nine-slice picture with text made opaque.
#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

// Moves, presses and releases the pointer over one button and checks its state, its click events
// and how often it draws. The fixture makes a counting button, notes the state seen at each click,
// attaches the skin and parks the pointer beside the button. Later tests skip the pointer and
// render the button to a surface, reading single pixels back. Those tests change the button's
// bounds or the skin's items first, so the next rendering has to pick the change up.
class Button : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        B = Make<TCounted<TKestrovaButton>>(40, 40, 60, 30);
        B->OnClick = [this](TObject*) { ClickStates.push_back(B->ButtonState()); };
        KForm->Attach();
        ASSERT_TRUE(KForm->Attached());
        // The pointer first rests on the form beside the button: the form's own redraws are done.
        MoveTo(*B, 150, 5);
        // Attaching and parking the pointer may have drawn the button already, so the tests count
        // from zero here.
        B->Renders = 0;
    }
    TCounted<TKestrovaButton>* B = nullptr;
    std::vector<std::uint8_t> ClickStates;
};

TEST_F(Button, EnterRedrawsOnceAndPressTakesFocus) {
    MoveTo(*B, 5, 5);
    EXPECT_EQ(B->ButtonState(), bsHoverState);
    EXPECT_EQ(B->Renders, 1);
    MoveTo(*B, 6, 7);
    EXPECT_EQ(B->Renders, 1) << "moving inside changes nothing";
    Press(*B, 6, 7);
    EXPECT_EQ(B->ButtonState(), bsPushState);
    EXPECT_TRUE(B->Focused());
    Release(*B, 6, 7);
    EXPECT_EQ(ClickStates, std::vector<std::uint8_t>{bsPushState}) << "OnClick sees the push state";
    EXPECT_EQ(B->ButtonState(), bsHoverState);
    // One drawing each for entering, pressing and releasing makes 3.
    EXPECT_EQ(B->Renders, 3);
}

TEST_F(Button, PressMoveOutAndBackReleaseOutside) {
    struct TStep {
        const char* What;
        int X, Y;
        std::uint8_t State;
    };
    MoveTo(*B, 5, 5);
    Press(*B, 5, 5);
    // The button is 60 x 30, so 59,29 is its last pixel inside, while 70 and -1 lie outside. The
    // held press survives leaving: coming back shows the push state again without a new press.
    const TStep steps[] = {
        {"move out while held", 70, 5, bsNormalState},
        {"back in while held", 59, 29, bsPushState},
        {"out past the left edge", -1, 5, bsNormalState},
    };
    for (const TStep& s : steps) {
        MoveTo(*B, s.X, s.Y);
        EXPECT_EQ(B->ButtonState(), s.State) << s.What;
    }
    Release(*B, 60, 30);  // right and bottom edges are outside
    EXPECT_EQ(B->ButtonState(), bsNormalState);
    EXPECT_TRUE(ClickStates.empty());
}

TEST_F(Button, LeavingShowsNormal) {
    MoveTo(*B, 5, 5);
    // This point is on the screen, not relative to the button as in MoveTo.
    Ws->MovePointer(TPoint{5, 5});
    App->ProcessMessages();
    EXPECT_EQ(B->ButtonState(), bsNormalState);
}

TEST_F(Button, EnableAndDisable) {
    struct TCase {
        bool PointerInside;
        // The state expected once the button is enabled again.
        std::uint8_t Enabled;
    };
    for (const TCase c : {TCase{true, bsHoverState}, TCase{false, bsNormalState}}) {
        // Column 200 is well past the button's width of 60, so the pointer is outside in that
        // case.
        MoveTo(*B, c.PointerInside ? 10 : 200, 10);
        B->SetEnabled(false);
        EXPECT_EQ(B->ButtonState(), bsDisableState);
        // Mouse messages never leave the disabled state.
        B->Perform(wmMouseMove, 0, PointToLParam(TPoint{10, 10}));
        // Handed straight to the control, so its own handling is tested whatever the window system
        // would deliver to a disabled one.
        B->Perform(wmLButtonDown, mkLButton, PointToLParam(TPoint{10, 10}));
        B->Perform(wmLButtonUp, 0, PointToLParam(TPoint{10, 10}));
        B->Perform(cmMouseLeave, 0, 0);
        EXPECT_EQ(B->ButtonState(), bsDisableState);
        B->SetEnabled(true);
        // The real pointer position decides, not the last message: a mouse leave was just
        // performed, yet with the pointer inside the state is hover.
        EXPECT_EQ(B->ButtonState(), c.Enabled) << "pointer inside: " << c.PointerInside;
    }
}

TEST_F(Button, DoubleClickIsOneClick) {
    MoveTo(*B, 5, 5);
    Ws->DoubleClick(Screen(*B, 5, 5));
    App->ProcessMessages();
    // Two presses and two releases still give one OnClick.
    EXPECT_EQ(ClickStates.size(), 1u);
    EXPECT_EQ(B->ButtonState(), bsHoverState);
}

TEST_F(Button, TextRedrawsFontDoesNot) {
    B->SetText("Go");
    EXPECT_EQ(B->Renders, 1);
    TFont font;
    font.SetHeight(-20);
    B->SetFont(font);
    // The count stays at the 1 left by SetText; a changed font shows up with the next drawing.
    EXPECT_EQ(B->Renders, 1);
}

TEST_F(Button, NineSliceLayout) {
    // At 73 x 28 the corners leave a middle of 65 x 20, which gives the inner borders 69 and 24
    // below.
    B->SetBounds(40, 40, 73, 28);
    // Corners 4 x 4 and edges 4 thick: the worked example's rectangles.
    const struct {
        int Slice;
        // The slices are numbered down each column, left column first, so 1 is the left edge and 3
        // the top edge.
        TRect R;
    } layout[] = {
        {0, Rect(0, 0, 4, 4)},   {1, Rect(0, 4, 4, 24)},   {2, Rect(0, 24, 4, 28)},
        {3, Rect(4, 0, 69, 4)},  {4, Rect(4, 4, 69, 24)},  {5, Rect(4, 24, 69, 28)},
        {6, Rect(69, 0, 73, 4)}, {7, Rect(69, 4, 73, 24)}, {8, Rect(69, 24, 73, 28)},
    };
    for (std::uint8_t state : {bsNormalState, bsHoverState, bsPushState, bsDisableState}) {
        B->SetButtonState(state);
        const std::unique_ptr<TDIBSection> s = B->RenderSurface();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Width(), 73);
        ASSERT_EQ(s->Height(), 28);
        for (const auto& piece : layout) {
            const TBgra want = ButtonSliceColor(state, piece.Slice);
            // Right and bottom are exclusive, hence the minus 1. Checking the first and last pixel
            // of a piece catches a stretch that starts late or ends early.
            for (const TPoint p : {TPoint{piece.R.Left, piece.R.Top}, TPoint{piece.R.Right - 1, piece.R.Bottom - 1}}) {
                EXPECT_EQ(At(*s, p.X, p.Y), want) << "state " << int(state) << " slice " << piece.Slice << " at "
                                                  << p.X << "," << p.Y;
            }
        }
    }
}

TEST_F(Button, EveryTransparentPixelEndsOpaque) {
    // A skin with slices that leave holes and a background that is transparent everywhere.
    for (int k = 0; k < 9; ++k) {
        TKestrovaLibItem* item = Lib->Items()->Find(std::string(ButtonSliceNames[std::size_t(k)]));
        item->SetAsInt(k == 4 ? "0,0,0,0" : "0,0,1,1");  // the middle is missing, edges are 1 pixel
    }
    B->SetText("Hello there");
    const std::unique_ptr<TDIBSection> s = B->RenderSurface();
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) ASSERT_EQ(At(*s, x, y).A, 255) << x << "," << y;
}

TEST_F(Button, SlicesLargerThanTheButtonStayInside) {
    for (int k = 0; k < 9; ++k) {
        TKestrovaLibItem* item = Lib->Items()->Find(std::string(ButtonSliceNames[std::size_t(k)]));
        // Slices of 90 x 90 on a button of 5 x 3 overlap in both directions; drawing must cut them
        // to the surface and not write past it.
        item->SetAsInt("0,0,90,90");
    }
    B->SetBounds(40, 40, 5, 3);
    const std::unique_ptr<TDIBSection> s = B->RenderSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(), 5);
}

TEST_F(Button, WithoutSkinPictureOnlyTheText) {
    // The picture is looked up by name, so renaming the item makes it unfindable without touching
    // the other entries.
    Lib->Items()->Find("src_image")->SetName("renamed");
    const std::unique_ptr<TDIBSection> s = B->RenderSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(At(*s, 0, 0), (TBgra{0, 0, 0, 255})) << "the blank background, made opaque";
}

}  // namespace
}  // namespace Kestrova::Testing
