// SPDX-License-Identifier: MIT
// The skinned controls from the keyboard: Space on buttons and check boxes, Enter and Esc for the
// form's Default and Cancel buttons, arrows inside the radio group, Tab past controls left out of
// the layer, and the focus cue that only keyboard use brings into the picture.
#include <kestrova/platform/KeyCodes.h>

#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

class Keyboard : public ControlTest {
protected:
    void Stroke(std::uint16_t key, std::uint8_t modifiers = 0) {
        Ws->KeyStroke(key, modifiers);
        App->ProcessMessages();
    }
    void Down(std::uint16_t key) {
        Ws->KeyDown(key);
        App->ProcessMessages();
    }
    void Up(std::uint16_t key) {
        Ws->KeyUp(key);
        App->ProcessMessages();
    }
    // The composite picture under a control, row by row.
    std::vector<TBgra> PictureOf(const TControl& c) const {
        std::vector<TBgra> out;
        for (int y = c.Top(); y < c.Top() + c.Height(); ++y)
            for (int x = c.Left(); x < c.Left() + c.Width(); ++x) out.push_back(At(*KForm->Composite(), x, y));
        return out;
    }
};

TEST_F(Keyboard, SpacePushesWhileHeldAndClicksOnReleaseEnterAndEscClickDefaultAndCancel) {
    auto* ok = Make<TKestrovaButton>(10, 10, 60, 30);
    auto* cancel = Make<TKestrovaButton>(80, 10, 60, 30);
    auto* box = Make<TKestrovaCheckBox>(10, 60, 80, 20);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    KForm->Attach();
    std::vector<std::pair<TControl*, std::uint8_t>> clicks;
    for (TKestrovaButton* b : {ok, cancel}) {
        b->OnClick = [&clicks, b](TObject*) { clicks.emplace_back(b, b->ButtonState()); };
    }

    cancel->SetFocus();
    Down(vkSpace);
    EXPECT_EQ(cancel->ButtonState(), bsPushState);
    EXPECT_EQ(At(*KForm->Composite(), 80, 10), ButtonSliceColor(bsPushState, 0)) << "the push picture is shown";
    Ws->KeyDown(vkSpace, 0, true);  // auto-repeat while held
    App->ProcessMessages();
    EXPECT_TRUE(clicks.empty());
    Up(vkSpace);
    EXPECT_EQ(clicks, (std::vector<std::pair<TControl*, std::uint8_t>>{{cancel, bsPushState}}))
        << "one click, seeing push, as with the mouse";
    EXPECT_EQ(cancel->ButtonState(), bsNormalState);

    clicks.clear();
    box->SetFocus();
    Stroke(vkReturn);
    Stroke(vkEscape);
    EXPECT_EQ(clicks, (std::vector<std::pair<TControl*, std::uint8_t>>{{ok, bsNormalState}, {cancel, bsNormalState}}));
    EXPECT_FALSE(box->Checked()) << "Enter on a check box goes to the Default button";

    // A disabled button takes neither Space nor Enter.
    clicks.clear();
    ok->SetFocus();
    ok->SetEnabled(false);
    Stroke(vkSpace);
    Stroke(vkReturn);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ok->ButtonState(), bsDisableState);
}

TEST_F(Keyboard, SpaceTogglesACheckBoxAfterOnClick) {
    auto* box = Make<TKestrovaCheckBox>(10, 10, 80, 20);
    KForm->Attach();
    std::vector<bool> seen;
    box->OnClick = [&seen, box](TObject*) { seen.push_back(box->Checked()); };
    box->SetFocus();
    Stroke(vkSpace);
    EXPECT_TRUE(box->Checked());
    Stroke(vkSpace);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(Keyboard, ArrowsMoveAndCheckInsideTheRadioGroup) {
    auto* r1 = Make<TKestrovaRadioBox>(10, 10, 80, 20);
    auto* r2 = Make<TKestrovaRadioBox>(10, 35, 80, 20);
    auto* r3 = Make<TKestrovaRadioBox>(10, 60, 80, 20);
    auto* r4 = Make<TKestrovaRadioBox>(10, 85, 80, 20);
    r3->SetEnabled(false);
    KForm->Attach();
    r1->SetFocus();
    Stroke(vkSpace);
    ASSERT_TRUE(r1->Checked());

    const struct {
        std::uint16_t Key;
        TKestrovaRadioBox* To;
    } steps[] = {
        {vkDown, r2}, {vkRight, r4},  // the disabled one is skipped
        {vkDown, r1},                  // wraps around
        {vkUp, r4},   {vkLeft, r2},
    };
    for (const auto& step : steps) {
        Stroke(step.Key);
        EXPECT_EQ(Form->ActiveControl(), step.To);
        for (TKestrovaRadioBox* r : {r1, r2, r3, r4}) EXPECT_EQ(r->Checked(), r == step.To) << r->Top();
    }
}

TEST_F(Keyboard, TabPassesControlsLeftOutOfTheLayerAndProgressBars) {
    auto* a = Make<TKestrovaButton>(10, 10, 60, 30);
    auto* bar = Make<TKestrovaProgressBar>(10, 50, 100, 20);
    auto* hidden = Make<TKestrovaButton>(80, 10, 60, 30);
    auto* b = Make<TKestrovaCheckBox>(10, 80, 80, 20);
    hidden->SetVisible(false);
    KForm->Attach();
    a->SetFocus();
    Stroke(vkTab);
    EXPECT_EQ(Form->ActiveControl(), b);
    Stroke(vkTab);
    EXPECT_EQ(Form->ActiveControl(), a);
    (void)bar;
}

TEST_F(Keyboard, FocusCueComesOnlyWithKeyboardUseAndGoesWithTheFocus) {
    auto* a = Make<TKestrovaButton>(20, 20, 60, 30);
    auto* b = Make<TKestrovaCheckBox>(20, 60, 80, 20);
    a->SetText("");
    b->SetText("");
    b->Font().SetColor(clWhite);  // the test frame under the check box's text is black
    KForm->Attach();
    const std::vector<TBgra> plainA = PictureOf(*a);
    const std::vector<TBgra> plainB = PictureOf(*b);

    // Focus from the mouse leaves every picture as it was.
    MoveTo(*a, 30, 15);
    Press(*a, 30, 15);
    MoveTo(*a, 100, 15);
    Release(*a, 100, 15);
    ASSERT_TRUE(a->Focused());
    EXPECT_EQ(PictureOf(*a), plainA);

    // The first key brings the cue into the focused control's picture: a dotted frame 3 pixels in,
    // in the font colour, and nothing else changed.
    Stroke(vkShift);
    const std::vector<TBgra> cued = PictureOf(*a);
    const std::uint32_t rgb = ColorToRGB(a->Font().Color());
    const TBgra dot{ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb), 255};
    int changed = 0;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y * a->Width() + x);
            const bool onFrame = x >= 3 && x < a->Width() - 3 && y >= 3 && y < a->Height() - 3 &&
                                 (x == 3 || x == a->Width() - 4 || y == 3 || y == a->Height() - 4);
            const bool isDot = onFrame && (x + y) % 2 == 0;
            EXPECT_EQ(cued[i], isDot ? dot : plainA[i]) << x << "," << y;
            changed += cued[i] != plainA[i] ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 0);

    // Tab takes the cue along.
    Stroke(vkTab);
    EXPECT_EQ(PictureOf(*a), plainA);
    EXPECT_NE(PictureOf(*b), plainB);
}

}  // namespace
}  // namespace Kestrova::Testing
