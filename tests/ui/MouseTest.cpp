// SPDX-License-Identifier: MIT
// Mouse routing through the headless screen: capture, click, double click, enter and leave, and
// disabled controls passing their input to the parent.
#include <gtest/gtest.h>

#include <kestrova/ui/WinControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

class MouseTest : public HeadlessTest {
protected:
    void SetUp() override {
        Form = ShownForm();
        A = new TWinControl(Form);
        A->SetParent(Form);
        A->SetBounds(10, 10, 50, 30);  // screen (110, 110) to (160, 140)
        B = new TWinControl(Form);
        B->SetParent(Form);
        B->SetBounds(100, 10, 50, 30);  // screen (200, 110) to (250, 140)
        for (TControl* c : {static_cast<TControl*>(Form), static_cast<TControl*>(A), static_cast<TControl*>(B)}) {
            Rec.Watch(*c);
            c->OnClick = [this](TObject* sender) { Clicks.push_back(static_cast<TControl*>(sender)); };
        }
    }

    TForm* Form = nullptr;
    TWinControl* A = nullptr;
    TWinControl* B = nullptr;
    TRecorder Rec;
    std::vector<TControl*> Clicks;
};

TEST_F(MouseTest, PressAndReleaseInsideClickOnceWithCaptureInBetween) {
    Ws->MovePointer({120, 120});
    Ws->PressButton({120, 120});
    App->ProcessMessages();
    EXPECT_TRUE(A->MouseCapture());
    EXPECT_EQ(Ws->CaptureWindow(), Form->Handle());
    Ws->ReleaseButton({125, 121});
    App->ProcessMessages();
    EXPECT_FALSE(A->MouseCapture());
    EXPECT_EQ(Ws->CaptureWindow(), NoWindow);
    EXPECT_EQ(Clicks, std::vector<TControl*>{A});
    EXPECT_EQ(Rec.Messages(A), (std::vector<std::uint32_t>{cmMouseEnter, wmLButtonDown, wmLButtonUp}));
    // Points are the control's client coordinates.
    EXPECT_EQ(Rec.Log.back().Point, (TPoint{15, 11}));
}

TEST_F(MouseTest, CapturedControlGetsMovesAndReleaseOutsideWithoutClick) {
    Ws->PressButton({120, 120});
    Ws->MovePointer({60, 300});  // outside the form altogether
    Ws->ReleaseButton({60, 300});
    App->ProcessMessages();
    EXPECT_TRUE(Clicks.empty());
    ASSERT_EQ(Rec.Messages(A, true),
              (std::vector<std::uint32_t>{cmMouseEnter, wmLButtonDown, cmMouseLeave, wmMouseMove, wmLButtonUp}));
    EXPECT_EQ(Rec.Log.back().Point, (TPoint{-50, 190}));
    EXPECT_TRUE(Rec.Messages(B, true).empty());
}

TEST_F(MouseTest, LButtonDownFlagFollowsPressAndRelease) {
    Ws->PressButton({120, 120});
    Ws->MovePointer({121, 120});
    Ws->ReleaseButton({121, 120});
    Ws->MovePointer({122, 120});
    App->ProcessMessages();
    std::vector<std::pair<std::uint32_t, bool>> seen;
    for (const TRecorded& r : Rec.Log) {
        if (r.Control == A && r.Msg != cmMouseEnter) seen.emplace_back(r.Msg, r.LButtonDown);
    }
    const std::vector<std::pair<std::uint32_t, bool>> expected{
        {wmLButtonDown, true}, {wmMouseMove, true}, {wmLButtonUp, false}, {wmMouseMove, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(MouseTest, SecondQuickPressIsADoubleClickWithoutASecondClick) {
    struct TCase {
        const char* Name;
        std::uint64_t Pause;  // between the two clicks
        TPoint Second;
        bool Double;
    };
    const TCase cases[] = {
        {"same place, no pause", 0, {120, 120}, true},
        {"within time and distance", 500, {122, 118}, true},
        {"too slow", 501, {120, 120}, false},
        {"too far", 0, {123, 120}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Rec.Log.clear();
        Clicks.clear();
        Ws->AdvanceClock(10000);  // forget earlier presses
        Ws->Click({120, 120});
        App->ProcessMessages();
        Ws->AdvanceClock(c.Pause);
        Ws->Click(c.Second);
        App->ProcessMessages();
        const std::uint32_t second = c.Double ? wmLButtonDblClk : wmLButtonDown;
        std::vector<std::uint32_t> got;
        for (std::uint32_t m : Rec.Messages(A)) {
            if (m != cmMouseEnter) got.push_back(m);
        }
        EXPECT_EQ(got, (std::vector<std::uint32_t>{wmLButtonDown, wmLButtonUp, second, wmLButtonUp}));
        EXPECT_EQ(Clicks.size(), c.Double ? 1u : 2u);
    }
}

TEST_F(MouseTest, ThirdQuickPressIsAPlainPressAgain) {
    Ws->Click({120, 120});
    Ws->Click({120, 120});
    Ws->Click({120, 120});
    App->ProcessMessages();
    EXPECT_EQ(Rec.Messages(A), (std::vector<std::uint32_t>{cmMouseEnter, wmLButtonDown, wmLButtonUp, wmLButtonDblClk,
                                                           wmLButtonUp, wmLButtonDown, wmLButtonUp}));
    EXPECT_EQ(Clicks.size(), 2u);
}

TEST_F(MouseTest, EnterAndLeaveFollowTheControlUnderThePointer) {
    Ws->MovePointer({120, 120});  // A
    Ws->MovePointer({130, 125});  // still A
    Ws->MovePointer({210, 120});  // B
    Ws->MovePointer({180, 200});  // the form itself
    Ws->MovePointer({5, 5});      // off the window
    App->ProcessMessages();
    std::vector<std::pair<TControl*, std::uint32_t>> seen;
    for (const TRecorded& r : Rec.Log) {
        if (r.Msg == cmMouseEnter || r.Msg == cmMouseLeave) seen.emplace_back(r.Control, r.Msg);
    }
    const std::vector<std::pair<TControl*, std::uint32_t>> expected{
        {A, cmMouseEnter},    {A, cmMouseLeave},    {B, cmMouseEnter},
        {B, cmMouseLeave},    {Form, cmMouseEnter}, {Form, cmMouseLeave}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetCursorPos(), (TPoint{5, 5}));
}

TEST_F(MouseTest, DisabledControlPassesItsInputToTheEnabledParent) {
    A->SetEnabled(false);
    Rec.Log.clear();
    Ws->MovePointer({120, 120});
    Ws->Click({120, 120});
    App->ProcessMessages();
    EXPECT_TRUE(Rec.Messages(A, true).empty());
    EXPECT_EQ(Rec.Messages(Form), (std::vector<std::uint32_t>{cmMouseEnter, wmLButtonDown, wmLButtonUp}));
    EXPECT_EQ(Clicks, std::vector<TControl*>{Form});
    // Form coordinates, since the form received it.
    EXPECT_EQ(Rec.Log.back().Point, (TPoint{20, 20}));
}

TEST_F(MouseTest, PointerShowsTheCursorOfTheControlUnderIt) {
    Form->SetCursor(crSizeNS);
    B->SetCursor(crSizeWE);
    const std::pair<TPoint, TCursor> cases[] = {
        {{300, 250}, crSizeNS},   // the form
        {{210, 120}, crSizeWE},   // B
        {{120, 120}, crDefault},  // A: a windowed control with no cursor of its own shows the arrow
    };
    for (const auto& [p, cursor] : cases) {
        Ws->MovePointer(p);
        App->ProcessMessages();
        EXPECT_EQ(Ws->Window(Form->Handle())->Cursor, cursor) << p.X << "," << p.Y;
    }
}

TEST_F(MouseTest, HiddenControlIsNotHit) {
    A->SetVisible(false);
    Rec.Log.clear();
    Ws->Click({120, 120});
    App->ProcessMessages();
    EXPECT_TRUE(Rec.Messages(A).empty());
    EXPECT_EQ(Clicks, std::vector<TControl*>{Form});
}

TEST_F(MouseTest, DestroyingTheCapturedControlReleasesTheCapture) {
    Ws->PressButton({120, 120});
    App->ProcessMessages();
    ASSERT_TRUE(A->MouseCapture());
    A->Free();
    EXPECT_EQ(App->CaptureControl(), nullptr);
    EXPECT_EQ(Ws->CaptureWindow(), NoWindow);
    Ws->ReleaseButton({120, 120});
    App->ProcessMessages();  // reaches the form, not the freed control
    EXPECT_EQ(Rec.Messages(Form).back(), wmLButtonUp);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
