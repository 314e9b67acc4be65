// SPDX-License-Identifier: MIT
// A window system that places windows itself and keeps the pointer's place on the screen to itself
// (the virtual screen standing for Wayland): the form keeps the place the program gave it, pointer
// positions come in the window's own coordinates and still reach the controls under them, and what
// the platform says of the pointer and the window menu is in the form's own frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <kestrova/ui/WinControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

class PlacementTest : public ::testing::Test {
protected:
    PlacementTest() {
        auto ws = std::make_unique<THeadlessWindowSystem>(TSize{640, 480}, THeadlessPlacement::ByScreen);
        Ws = ws.get();
        App = std::make_unique<TApplication>(std::move(ws));
        Form = App->CreateForm<TForm>();
        Form->SetBounds(200, 150, 300, 200);
        Form->Show();
        A = new TWinControl(Form);
        A->SetParent(Form);
        A->SetBounds(10, 10, 50, 30);
        A->OnClick = [this](TObject*) { ++Clicks; };
        Rec.Watch(*A);
        App->ProcessMessages();
    }
    void TearDown() override { App.reset(); }

    THeadlessWindowSystem* Ws = nullptr;
    std::unique_ptr<TApplication> App;
    TForm* Form = nullptr;
    TWinControl* A = nullptr;
    TRecorder Rec;
    int Clicks = 0;
};

TEST_F(PlacementTest, PointerPositionsInTheWindowsCoordinatesReachTheControlUnderThem) {
    ASSERT_FALSE(App->WindowSystem().Capabilities().GlobalPointer);
    // The screen put the window where it chose; the form keeps its own place.
    const TPoint at = THeadlessWindowSystem::PlacedOrigin;
    ASSERT_EQ(Ws->Window(Form->Handle())->Bounds, Bounds(at.X, at.Y, 300, 200));
    EXPECT_EQ(Form->BoundsRect(), Bounds(200, 150, 300, 200));

    // Window point (25, 15) is inside A, which sits at (10, 10) of the form.
    Ws->Click(TPoint{at.X + 25, at.Y + 15});
    App->ProcessMessages();
    EXPECT_EQ(Clicks, 1);
    ASSERT_FALSE(Rec.Log.empty());
    EXPECT_EQ(Rec.Log.back().Point, (TPoint{15, 5}));
    // The pointer as the platform tells it: in the frame of the form's own place.
    EXPECT_EQ(GetCursorPos(), (TPoint{225, 165}));
    EXPECT_EQ(A->ScreenToClient(GetCursorPos()), (TPoint{15, 5}));
}

TEST_F(PlacementTest, UserSizingChangesTheSizeOnlyAndTheMenuOpensAtTheWindowsCorner) {
    Ws->UserSetBounds(Form->Handle(), Bounds(90, 60, 320, 210));
    App->ProcessMessages();
    EXPECT_EQ(Form->BoundsRect(), Bounds(200, 150, 320, 210));

    Form->ShowWindowMenu();
    ASSERT_EQ(Ws->WindowMenuRequests().size(), 1u);
    EXPECT_EQ(Ws->WindowMenuRequests()[0].second, (TPoint{0, 0}));
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
