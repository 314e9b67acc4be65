// SPDX-License-Identifier: MIT
// The default skin's frame, caption and system buttons compared with golden pictures. The goldens
// hold the composite surface as it is handed to the window system (premultiplied BGRA written as
// the PNG's colour and alpha). KESTROVA_UPDATE_GOLDENS=1 writes them anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;

// Each test puts the skinned form into one activity and button state, asserts that the state was
// reached, and passes the composite to CompareWithGolden, which either checks it byte for byte or
// saves it as the new golden. The fixture's SetUp fixes the form's size and caption, which the
// pictures depend on, and attaches the skin before any message is sent. In update mode nothing is
// compared, so a test then fails only on its own assertions.
void CompareWithGolden(const TDIBSection& s, const std::string& name) {
    const std::string file = std::string(KESTROVA_FIXTURES) + "/window/" + name + ".png";
    if (std::getenv("KESTROVA_UPDATE_GOLDENS") != nullptr) {
        TPNGObject out;
        out.SetSize(s.Width(), s.Height());
        for (int y = 0; y < s.Height(); ++y) {
            // Rows are copied one at a time, four bytes per pixel, with no conversion of the
            // premultiplied colours.
            std::copy_n(s.ScanLine(y), s.Width() * 4, out.ScanLineForWrite(y));
        }
        out.SaveToFile(file);
        return;
    }
    TPNGObject golden;
    golden.LoadFromFile(file);
    // A size mismatch must return here, as the loops below index the golden by the composite's
    // dimensions.
    ASSERT_EQ(golden.Width(), s.Width());
    ASSERT_EQ(golden.Height(), s.Height());
    int differing = 0;
    for (int y = 0; y < s.Height(); ++y) {
        const std::uint8_t* a = s.ScanLine(y);
        const std::uint8_t* b = golden.ScanLine(y);
        // This counts bytes, not pixels: one pixel wrong in all four channels adds 4.
        for (int i = 0; i < s.Width() * 4; ++i) differing += a[i] != b[i];
    }
    EXPECT_EQ(differing, 0) << name;
}

class DefaultSkinTest : public SkinnedFormTest {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        Form->SetBounds(100, 100, 240, 120);
        Form->SetCaption("Kestrova");
        Lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        ASSERT_GT(Lib->Items()->Count(), 0) << "default skin not packed: " << KESTROVA_DEFAULT_SKIN;
        Skinned->Attach();
    }
};

TEST_F(DefaultSkinTest, ActiveFrameWithHoveredClose) {
    Form->Perform(wmNCActivate, 1, 0);
    const TRect close = Skinned->GetButtonRect(sbClose);
    Mouse(wmMouseMove, TPoint{close.Left + 2, close.Top + 2});
    // Fatal, so an update run can't save a picture of the wrong state.
    ASSERT_EQ(Skinned->ButtonState(sbClose), bsHoverState);
    CompareWithGolden(*Skinned->Composite(), "active-close-hover");
}

TEST_F(DefaultSkinTest, InactiveFrameWithPushedMaximize) {
    Form->Perform(wmNCActivate, 0, 0);
    const TRect maximize = Skinned->GetButtonRect(sbMaximize);
    Mouse(wmLButtonDown, TPoint{maximize.Left + 2, maximize.Top + 2});
    ASSERT_EQ(Skinned->ButtonState(sbMaximize), bsPushState);
    CompareWithGolden(*Skinned->Composite(), "inactive-maximize-push");
}

TEST_F(DefaultSkinTest, ActiveFrameWithPushedMinimizeAndDisabledMaximize) {
    // SetUp has already attached the skin, so it is detached while the border icons change.
    Skinned->Detach();
    Form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    Skinned->Attach();
    Form->Perform(wmNCActivate, 1, 0);
    const TRect minimize = Skinned->GetButtonRect(sbMinimize);
    Mouse(wmLButtonDown, TPoint{minimize.Left + 2, minimize.Top + 2});
    ASSERT_EQ(Skinned->ButtonState(sbMinimize), bsPushState);
    CompareWithGolden(*Skinned->Composite(), "active-minimize-push");
}

}  // namespace
}  // namespace Kestrova::Testing
