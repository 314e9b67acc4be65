// SPDX-License-Identifier: MIT
// The skinned form on a real Wayland compositor (weston in Xvfb): its pixels read back exactly over
// the desktop, pictures paced by the compositor's frames, the cursor theme's sizing cursor, and
// activation. The drags, the close button and the double click every backend shares are in
// WaylandBehaviourTest.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <kestrova/ui/Form.h>

#include "tests/demo-wayland/WaylandDriver.h"

using namespace Kestrova;
using namespace Kestrova::Platform;
using namespace KestrovaTest;

class WaylandSkinnedFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Driver = std::make_unique<TWaylandDriver>();
        if (!Driver->Opened()) return;
        Driver->Start(Bounds(150, 120, 345, 287));
        Form = &Driver->Form();
        Wayland = Driver->Wayland;
    }
    void TearDown() override { Driver.reset(); }

    bool Until(const std::function<bool()>& condition, int timeoutMs = 8000) {
        return Driver->Until(condition, timeoutMs);
    }

    std::unique_ptr<TWaylandDriver> Driver;
    TForm* Form = nullptr;
    TWatchedWayland* Wayland = nullptr;
};

TEST_F(WaylandSkinnedFormTest, PicturesArePacedByFramesReuseTheirBuffersAndDamageWhatChanged) {
    EXPECT_EQ(Driver->App().WindowSystem().Name(), "wayland");
    const TWaylandWindowFigures start = Wayland->Figures(Form->Handle());
    EXPECT_FALSE(start.ServerSideFrame);
    EXPECT_FALSE(start.ClientSideFrame) << "a skinned window has no frame but its skin";

    // A burst of pictures between two frames of the compositor: the first is committed, the rest
    // replace each other, and the latest is shown at the next frame.
    for (int i = 0; i < 20; ++i) Form->SetCaption("Caption number " + std::to_string(i));
    const TWaylandWindowFigures burst = Wayland->Figures(Form->Handle());
    EXPECT_LE(burst.Commits - start.Commits, 1u);
    ASSERT_TRUE(Driver->ShowsComposite());
    const TWaylandWindowFigures after = Wayland->Figures(Form->Handle());
    EXPECT_LE(after.Commits - start.Commits, 2u);
    EXPECT_FALSE(after.PictureWaiting);
    EXPECT_LE(after.Buffers, 3u) << "buffers are reused once released";

    // A new caption damages the caption's band only.
    const TRect whole = Bounds(0, 0, Form->Width(), Form->Height());
    Form->SetCaption("Short");
    ASSERT_TRUE(Driver->ShowsComposite());
    const TRect damage = Wayland->Figures(Form->Handle()).LastDamage;
    EXPECT_FALSE(damage.IsEmpty());
    EXPECT_LT(damage.Height(), whole.Height() / 4) << "damage " << damage.Top << ".." << damage.Bottom;
}

TEST_F(WaylandSkinnedFormTest, SizingCornerShowsTheCursorThemesSizingCursor) {
    Driver->MoveTo(TPoint{Form->Width() - 5, Form->Height() - 5});
    ASSERT_TRUE(Until([&] { return Form->Cursor() == crSizeNWSE; }));
    EXPECT_FALSE(Wayland->CursorImageName(crSizeNWSE).empty()) << "the cursor theme has a sizing cursor";
}

TEST_F(WaylandSkinnedFormTest, ActivationFromTheCompositorChangesTheFrame) {
    const auto active = Driver->Expected();
    // Another window takes the focus: the skin's inactive frame is shown.
    TForm* other = Driver->App().CreateForm<TForm>();
    other->SetBorderStyle(bsNone);  // no frame: nothing but the focus matters here
    other->SetBounds(0, 0, 120, 80);
    other->Show();
    ASSERT_TRUE(Until([&] { return !Form->Active(); }));
    EXPECT_NE(Driver->Expected(), active);
    other->Hide();
    // A click on the form activates it again.
    ASSERT_TRUE(Driver->ShowsComposite());
    Driver->MoveTo(TPoint{170, 150});
    Driver->Weston->X().Xdotool({"click", "1"});
    ASSERT_TRUE(Until([&] { return Form->Active(); }));
    Driver->PointerAway();
    ASSERT_TRUE(Driver->ShowsComposite());
    EXPECT_EQ(Driver->Expected(), active);
}
