// SPDX-License-Identifier: MIT
// Where a skinned form's content, pointer and visible frame lie: aligned and plain controls inside
// the frame's edges for the activity state shown, the shadow outside the visible frame when
// maximized, clicks through transparent pixels; and the composite after any run of system-button
// state changes equal to a fresh composition in the states reached.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/ui/Button.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;
using L = TTestSkinLayout;

// The widths of the frame's left, top, right and bottom edges in an activity state, read from the
// skin's slices as an independent account of where the inner area lies.
TRect EdgesOf(const TKestrovaLib& lib, bool active) {
    const std::string prefix = std::string("window_src_wnd_") + (active ? "active_" : "inactive_");
    const auto field = [&](const char* piece, std::uint32_t f) { return GetMetric(lib.Items()->Find(prefix + piece), f); };
    return TRect{field("left", 2), field("top", 3), field("right", 2), field("bottom", 3)};
}

struct TSkinCase {
    const char* Skin;
    const char* File;
    bool Active;
};

std::string CaseName(const testing::TestParamInfo<TSkinCase>& info) {
    return std::string(info.param.Skin) + (info.param.Active ? "Active" : "Inactive");
}

class ShippedSkinFrameTest : public SkinnedFormTest, public testing::WithParamInterface<TSkinCase> {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        Form->SetBounds(100, 100, 320, 240);
        Lib->LoadFromFile(GetParam().File);
        ASSERT_GT(Lib->Items()->Count(), 0) << "skin not packed: " << GetParam().File;
    }
    void Activate() { Form->Perform(wmNCActivate, GetParam().Active ? 1 : 0, 0); }
    TRect Inner() const {
        const TRect e = EdgesOf(*Lib, GetParam().Active);
        return TRect{e.Left, e.Top, Form->Width() - e.Right, Form->Height() - e.Bottom};
    }
    TButton* Child(TAlign align, TRect bounds) {
        TButton* b = Form->Create<TButton>();
        b->SetParent(Form);
        b->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        b->SetAlign(align);
        return b;
    }
};

TEST_P(ShippedSkinFrameTest, AlignedControlsFillTheInnerAreaAndTheWholeWindowAfterDetach) {
    TButton* top = Child(alTop, Bounds(0, 0, 50, 20));
    TButton* bottom = Child(alBottom, Bounds(0, 0, 50, 16));
    TButton* left = Child(alLeft, Bounds(0, 0, 30, 50));
    TButton* right = Child(alRight, Bounds(0, 0, 24, 50));
    TButton* client = Child(alClient, Bounds(0, 0, 10, 10));
    Skinned->Attach();
    Activate();
    // Each step of the table: the area left for the rest after top, bottom, left and right take theirs.
    const auto expectLayout = [&](const TRect& a, const char* when) {
        EXPECT_EQ(top->BoundsRect(), TRect(a.Left, a.Top, a.Right, a.Top + 20)) << when;
        EXPECT_EQ(bottom->BoundsRect(), TRect(a.Left, a.Bottom - 16, a.Right, a.Bottom)) << when;
        EXPECT_EQ(left->BoundsRect(), TRect(a.Left, a.Top + 20, a.Left + 30, a.Bottom - 16)) << when;
        EXPECT_EQ(right->BoundsRect(), TRect(a.Right - 24, a.Top + 20, a.Right, a.Bottom - 16)) << when;
        EXPECT_EQ(client->BoundsRect(), TRect(a.Left + 30, a.Top + 20, a.Right - 24, a.Bottom - 16)) << when;
    };
    expectLayout(Inner(), "attached");
    // A new size keeps the layout inside the frame.
    Form->SetBounds(100, 100, 400, 300);
    expectLayout(Inner(), "sized");
    Skinned->Detach();
    expectLayout(TRect{0, 0, 400, 300}, "detached");
}

TEST_P(ShippedSkinFrameTest, APlainControlShowsAndTakesThePointerOnlyInsideTheFrame) {
    // A control over the top left corner, caption and all, placed there once the form is skinned.
    Skinned->Attach();
    Activate();
    TButton* corner = Child(alNone, Bounds(0, 0, 90, 60));
    int clicks = 0;
    corner->OnClick = [&clicks](TObject*) { ++clicks; };
    App->ProcessMessages();
    ASSERT_EQ(corner->BoundsRect(), Bounds(0, 0, 90, 60)) << "a plain control keeps its place";
    const TRect inner = Inner();
    const THeadlessPicture& shown = Window().LayeredPicture;
    ASSERT_EQ(shown.Width, Form->Width());
    // Outside the inner area the layer shows the skin's composition; inside, the control.
    int frame = 0, inside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            const bool same = std::memcmp(shown.Pixel(x, y), Skinned->Composite()->ScanLine(y) + 4 * x, 4) == 0;
            if (PtInRect(inner, TPoint{x, y})) {
                inside += !same;
            } else {
                EXPECT_TRUE(same) << x << "," << y;
                if (!same) return;
                ++frame;
            }
        }
    }
    EXPECT_GT(frame, 0);
    EXPECT_GT(inside, 0) << "the control shows inside the frame";
    // The frame keeps the pointer; inside the control takes it.
    Ws->Click(TPoint{100 + inner.Left - 1, 100 + inner.Top + 5});
    App->ProcessMessages();
    EXPECT_EQ(clicks, 0);
    Ws->Click(TPoint{100 + inner.Left + 5, 100 + inner.Top + 5});
    App->ProcessMessages();
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinFrameTest,
                         testing::Values(TSkinCase{"Default", KESTROVA_DEFAULT_SKIN, true},
                                         TSkinCase{"Default", KESTROVA_DEFAULT_SKIN, false},
                                         TSkinCase{"Dusk", KESTROVA_DUSK_SKIN, true},
                                         TSkinCase{"Dusk", KESTROVA_DUSK_SKIN, false}),
                         CaseName);

TEST_F(SkinnedFormTest, ActivityStatesWithDifferentEdgesMoveTheAlignedControls) {
    BuildTestSkin(*Lib);
    Lib->Items()->Find("window_src_wnd_active_top")->SetAsInt("60,10,10,24");
    Lib->Items()->Find("window_src_wnd_inactive_left")->SetAsInt("40,0,10,6");
    TButton* client = Form->Create<TButton>();
    client->SetParent(Form);
    client->SetAlign(alClient);
    Skinned->Attach();
    Form->Perform(wmNCActivate, 1, 0);
    EXPECT_EQ(client->BoundsRect(), TRect(10, 24, 290, 190));
    Form->Perform(wmNCActivate, 0, 0);
    EXPECT_EQ(client->BoundsRect(), TRect(10, 10, 290, 190));
}

TEST_F(SkinnedFormTest, MaximizedTheVisibleFrameFillsTheWorkAreaAndTheShadowLiesOutside) {
    BuildTestSkin(*Lib);
    TSkinBuilder(*Lib).Metric("window_size_shadow", "3,2,4,5");
    Skinned->Attach();
    EXPECT_EQ(Window().FrameExtents, TRect(3, 2, 4, 5));
    Form->SetWindowState(wsMaximized);
    App->ProcessMessages();
    const TRect want{-3, -2, 640 + 4, 480 + 5};
    EXPECT_EQ(Form->BoundsRect(), want);
    EXPECT_EQ(Window().Bounds, want);
    Form->SetWindowState(wsNormal);
    App->ProcessMessages();
    EXPECT_EQ(Form->BoundsRect(), Bounds(100, 100, 300, 200));
    // Detached the whole window is the visible frame again.
    Skinned->Detach();
    EXPECT_EQ(Window().FrameExtents, TRect{});
    Form->SetWindowState(wsMaximized);
    EXPECT_EQ(Form->BoundsRect(), TRect(0, 0, 640, 480));
}

TEST_F(SkinnedFormTest, AClickOnATransparentPixelReachesTheWindowBelow) {
    TForm* below = App->CreateForm<TForm>();
    below->SetBounds(50, 50, 400, 300);
    below->Show();
    int belowDowns = 0;
    below->OnMouseDown = [&belowDowns](TObject*, TMouseButton, TShiftState, int, int) { ++belowDowns; };
    // The body (the frame's middle piece) fully transparent, the edges and buttons opaque.
    BuildTestSkin(*Lib);
    auto image = TestSkinImage();
    for (int y = 0; y < 2 * L::Slice; ++y) {
        for (int x = 8 * L::Slice; x < 9 * L::Slice; ++x) image->ScanLineForWrite(y)[x * 4 + 3] = 0;
    }
    Lib->Items()->Find("src_image")->SetAsImage(image.get());
    Skinned->Attach();
    Form->BringToFront();
    App->ProcessMessages();
    ASSERT_EQ(Ws->Windows().back(), Form->Handle());
    ASSERT_EQ(Window().LayeredPicture.Pixel(50, 50)[3], 0);
    Ws->Click(TPoint{150, 150});
    App->ProcessMessages();
    EXPECT_EQ(belowDowns, 1);
    // On the close button the skinned form takes the press.
    const TRect close = Skinned->GetButtonRect(sbClose);
    Ws->PressButton(TPoint{100 + close.Left + 1, 100 + close.Top + 1});
    App->ProcessMessages();
    EXPECT_EQ(belowDowns, 1);
    EXPECT_EQ(Skinned->PressedButton(), pbClose);
}

// A test skin whose button pictures differ in size from state to state, so that a hovered or pushed
// button reaches over its neighbour and the caption.
class StateChangeTest : public SkinnedFormTest {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        Form->SetCaption("Stale pixels");
        BuildTestSkin(*Lib);
        static const char* const Kinds[] = {"close", "minimize", "maximize"};
        // Hover 14 x 9 reaches 6 pixels into the next button; push 5 x 4 leaves most of the normal one.
        for (int kind = 0; kind < 3; ++kind) {
            const std::string top = std::to_string(L::ButtonsTop + kind * L::ButtonH);
            Lib->Items()->Find(std::string("window_src_button_") + Kinds[kind] + "_hover")->SetAsInt("0," + top + ",14,9");
            Lib->Items()->Find(std::string("window_src_button_") + Kinds[kind] + "_push")->SetAsInt("16," + top + ",5,4");
        }
        // The minimize button lies on the caption's text rectangle.
        Lib->Items()->Find("window_pos_caption")->SetAsInt("10,0,$form.width-36,10");
        Skinned->Attach();
    }
    // The composite now, and after a fresh composition of the whole window in the same states.
    void ExpectFresh(const std::string& step) {
        const TDIBSection& c = *Skinned->Composite();
        std::vector<std::uint8_t> now(static_cast<std::size_t>(c.Width()) * c.Height() * 4);
        for (int y = 0; y < c.Height(); ++y) std::memcpy(&now[static_cast<std::size_t>(y) * c.Width() * 4], c.ScanLine(y), c.Width() * 4u);
        const std::uint8_t close = Skinned->ButtonState(sbClose), minimize = Skinned->ButtonState(sbMinimize),
                           maximize = Skinned->ButtonState(sbMaximize);
        Skinned->SkinChanged();
        ASSERT_EQ(Skinned->ButtonState(sbClose), close);
        ASSERT_EQ(Skinned->ButtonState(sbMinimize), minimize);
        ASSERT_EQ(Skinned->ButtonState(sbMaximize), maximize);
        for (int y = 0; y < c.Height(); ++y) {
            if (std::memcmp(&now[static_cast<std::size_t>(y) * c.Width() * 4], c.ScanLine(y), c.Width() * 4u) == 0) continue;
            for (int x = 0; x < c.Width(); ++x) {
                ASSERT_EQ(std::memcmp(&now[(static_cast<std::size_t>(y) * c.Width() + x) * 4], c.ScanLine(y) + 4 * x, 4), 0)
                    << step << ": stale pixel at " << x << "," << y;
            }
        }
    }
    // Hover, push, leave and activation in every order, the composite checked after each step.
    void EverySequence();
    TPoint On(TSystemButton kind) const {
        const TRect r = Skinned->GetButtonRect(kind);
        return TPoint{r.Left + 1, r.Top + 1};
    }
};

TEST_F(StateChangeTest, EverySequenceOfHoverPushLeaveAndActivationLeavesAFreshComposition) { EverySequence(); }

// At other scales the pictures keep their natural size on the device, where the area renewed is
// reckoned: the same sequences leave a composite equal to a fresh one, pixel for pixel.
class ScaledStateChangeTest : public StateChangeTest, public testing::WithParamInterface<double> {};

TEST_P(ScaledStateChangeTest, EverySequenceLeavesAFreshCompositionAtTheScale) {
    Ws->SetWindowScale(Form->Handle(), GetParam());
    App->ProcessMessages();
    ASSERT_EQ(Form->Scale(), GetParam());
    ASSERT_EQ(Skinned->Composite()->Width(), TPixelGrid::DeviceSize(TSize{Form->Width(), Form->Height()}, GetParam()).cx);
    EverySequence();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledStateChangeTest, testing::Values(2.0, 1.5, 1.25));

void StateChangeTest::EverySequence() {
    const TPoint away{150, 100};
    // Every pair of buttons in every order, pushed and left, with activation changes between.
    const TSystemButton kinds[] = {sbClose, sbMinimize, sbMaximize};
    int n = 0;
    for (TSystemButton first : kinds) {
        for (TSystemButton second : kinds) {
            const std::string at = std::to_string(first) + "," + std::to_string(second);
            Mouse(wmMouseMove, On(first));
            ExpectFresh(at + " hover first");
            Mouse(wmMouseMove, On(second));
            ExpectFresh(at + " hover second");
            Mouse(wmLButtonDown, On(second));
            ExpectFresh(at + " push second");
            Mouse(wmMouseMove, On(first));
            ExpectFresh(at + " pushed second left for first");
            Mouse(wmMouseMove, On(second));
            ExpectFresh(at + " back on pushed second");
            Form->Perform(wmNCActivate, n++ % 2, 0);
            ExpectFresh(at + " activation while pushed");
            Mouse(wmMouseMove, away);
            ExpectFresh(at + " leave while pushed");
            Mouse(wmLButtonUp, away);
            ExpectFresh(at + " release away");
            Mouse(wmMouseMove, On(first));
            Form->Perform(cmMouseLeave, 0, 0);
            ExpectFresh(at + " pointer leaves the window");
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace Kestrova::Testing
