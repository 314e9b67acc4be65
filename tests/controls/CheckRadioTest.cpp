// SPDX-License-Identifier: MIT
// The check box and the radio box: toggling on release, the radio group over the form's list,
// the refused centre alignment, glyph choice and placement.
#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

using CheckBox = ControlTest;

// The handler runs before the flip, so it still sees the old value: it records false, and only
// afterwards is the box checked.
TEST_F(CheckBox, ReleaseInsideTogglesAfterOnClick) {
    auto* box = Make<TKestrovaCheckBox>(40, 40, 60, 20);
    std::vector<bool> seen;
    box->OnClick = [&](TObject*) { seen.push_back(box->Checked()); };
    KForm->Attach();
    MoveTo(*box, 150, 5);
    MoveTo(*box, 5, 5);
    Press(*box, 5, 5);
    Release(*box, 5, 5);
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->ButtonState(), bsHoverState);
    // The picture shows "src_checkbox_checked_hover" (index 3) at the left edge.
    const std::unique_ptr<TDIBSection> s = box->RenderSurface();
    ASSERT_NE(s, nullptr);
    // Hover counts 1, so the index is 1 * 2 + 1 = 3. Row 10 lies on the glyph, which covers rows 3
    // to 15 of a box 20 high.
    EXPECT_EQ(At(*s, 0, 10), GlyphColor(false, 3));
}

TEST_F(CheckBox, ReleaseOutsideDoesNotToggle) {
    auto* box = Make<TKestrovaCheckBox>(40, 40, 60, 20);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    KForm->Attach();
    MoveTo(*box, 5, 5);
    Press(*box, 5, 5);
    // The box is 60 wide, so 80 is outside. The later release there ends the press without a click
    // or a toggle.
    MoveTo(*box, 80, 5);
    Release(*box, 80, 5);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(box->ButtonState(), bsNormalState);
}

TEST_F(CheckBox, DoubleClickTogglesTwiceWithOneClick) {
    auto* box = Make<TKestrovaCheckBox>(40, 40, 60, 20);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    KForm->Attach();
    MoveTo(*box, 5, 5);
    Ws->DoubleClick(Screen(*box, 5, 5));
    App->ProcessMessages();
    EXPECT_FALSE(box->Checked());
    // Each release flips the box, which brings it back to unchecked, but the second one does not
    // raise OnClick again.
    EXPECT_EQ(clicks, 1);
}

TEST_F(CheckBox, DisabledIgnoresReleases) {
    auto* box = Make<TKestrovaCheckBox>(40, 40, 60, 20);
    box->SetEnabled(false);
    // Performed directly on the control, so the box itself has to refuse the release.
    box->Perform(wmLButtonUp, 0, PointToLParam(TPoint{5, 5}));
    EXPECT_FALSE(box->Checked());
}

TEST_F(CheckBox, CentreAlignmentIsRefused) {
    for (TAlignment start : {taLeftJustify, taRightJustify}) {
        // Built without an owner or a form: the alignment rule has to hold before any skin is
        // involved.
        TKestrovaCheckBox box(nullptr);
        TKestrovaRadioBox radio(nullptr);
        // Each side is tried as the starting value, so a refusal that fell back to a fixed default
        // would be noticed.
        box.SetAlignment(start);
        radio.SetAlignment(start);
        box.SetAlignment(taCenter);
        radio.SetAlignment(taCenter);
        EXPECT_EQ(box.Alignment(), start);
        EXPECT_EQ(radio.Alignment(), start);
    }
    TKestrovaProgressBar bar(nullptr);
    bar.SetAlignment(taCenter);
    // The progress bar draws no glyph beside its text and takes the centre, so the refusal is not
    // a rule of the shared base.
    EXPECT_EQ(bar.Alignment(), taCenter);
}

TEST_F(CheckBox, GlyphPlacement) {
    // The glyph's source starts one row above the glyph block, on a button slice: its first row
    // is the marker, the rest the glyph colour. D.top = (H - 13) / 2, truncated toward zero.
    Lib->Items()->Find(std::string(CheckBoxNames[0]))->SetAsInt("0,15,10,13");
    const TBgra marker = ButtonSliceColor(3, 0);
    const TBgra glyph = GlyphColor(false, 0);
    struct TCase {
        int H;
        TAlignment Alignment;
        int GlyphTop, GlyphLeft;
    };
    // Height 20 gives (20 - 13) / 2 = 3. Height 10 gives -3 / 2 = -1, where rounding down would
    // give -2. On the right the 10 wide glyph starts at 60 - 10 = 50.
    const TCase cases[] = {{20, taLeftJustify, 3, 0}, {10, taLeftJustify, -1, 0}, {20, taRightJustify, 3, 50}};
    KForm->Attach();
    for (const TCase& c : cases) {
        auto* box = Make<TKestrovaCheckBox>(40, 40, 60, c.H);
        box->SetAlignment(c.Alignment);
        const std::unique_ptr<TDIBSection> s = box->RenderSurface();
        ASSERT_NE(s, nullptr);
        // With a top of -1 the marker row is cut off above the surface and cannot be read; row 0
        // then already shows the glyph colour.
        if (c.GlyphTop >= 0) {
            EXPECT_EQ(At(*s, c.GlyphLeft, c.GlyphTop), marker) << "H " << c.H;
        }
        EXPECT_EQ(At(*s, c.GlyphLeft, c.GlyphTop + 1), glyph) << "H " << c.H;
        // The glyph's last row is top + 12. At height 10 that would be row 11, so the surface's
        // last row 9 is read instead.
        EXPECT_EQ(At(*s, c.GlyphLeft + 3, std::min(c.GlyphTop + 12, c.H - 1)), glyph) << "H " << c.H;
        // Beside the glyph lies the (blank) text area.
        const int beside = c.Alignment == taLeftJustify ? 10 : 49;
        EXPECT_NE(At(*s, beside, c.GlyphTop + 1), glyph) << "H " << c.H;
        // The next case puts its box in the same place, so this one is removed first.
        box->Free();
    }
}

TEST_F(CheckBox, GlyphFollowsStateAndChecked) {
    KForm->Attach();
    auto* box = Make<TKestrovaCheckBox>(40, 40, 60, 20);
    auto* radio = Make<TKestrovaRadioBox>(40, 70, 60, 20);
    for (std::uint8_t state : {bsNormalState, bsHoverState, bsPushState, bsDisableState})
        for (bool checked : {false, true}) {
            box->SetButtonState(state);
            box->SetChecked(checked);
            radio->SetButtonState(state);
            radio->SetChecked(checked);
            // Glyphs come in pairs per state, unchecked before checked: hover, counting 1, takes
            // indexes 2 and 3.
            const int index = state * 2 + (checked ? 1 : 0);
            EXPECT_EQ(At(*box->RenderSurface(), 0, 5), GlyphColor(false, index)) << index;
            EXPECT_EQ(At(*radio->RenderSurface(), 0, 5), GlyphColor(true, index)) << index;
        }
}

TEST_F(CheckBox, TextAndHolesEndOpaque) {
    KForm->Attach();
    auto* box = Make<TKestrovaCheckBox>(40, 40, 70, 20);
    box->SetText("Some long text that does not fit");
    // Index 0 is the glyph a new, unchecked box shows, so its empty rectangle leaves a hole in the
    // picture drawn next.
    Lib->Items()->Find(std::string(CheckBoxNames[0]))->SetAsInt("0,0,0,0");  // a missing glyph
    const std::unique_ptr<TDIBSection> s = box->RenderSurface();
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) ASSERT_EQ(At(*s, x, y).A, 255) << x << "," << y;
}

using RadioBox = ControlTest;

TEST_F(RadioBox, ClickChecksAndNeverUnchecks) {
    auto* a = Make<TKestrovaRadioBox>(10, 10, 60, 20);
    auto* b = Make<TKestrovaRadioBox>(10, 40, 60, 20);
    KForm->Attach();
    // The second round clicks a box that is already checked, where a check box would switch itself
    // off.
    for (int round = 0; round < 2; ++round) {
        MoveTo(*a, 5, 5);
        Press(*a, 5, 5);
        Release(*a, 5, 5);
        EXPECT_TRUE(a->Checked()) << round;
        EXPECT_FALSE(b->Checked()) << round;
    }
    // The radio box keeps a flag of its own. The cast reaches the inherited Checked, which reads
    // the check box's separate flag.
    EXPECT_FALSE(static_cast<TKestrovaCheckBox*>(a)->Checked()) << "the check box's flag is untouched";
}

// The search for a box to uncheck goes through the form's list and stops at the first hit, so a
// second checked box further on keeps its mark.
TEST_F(RadioBox, CheckingUnchecksOnlyTheFirstOtherChecked) {
    auto* a = Make<TKestrovaRadioBox>(10, 10, 60, 20);
    auto* b = Make<TKestrovaRadioBox>(10, 40, 60, 20);
    auto* c = Make<TKestrovaRadioBox>(10, 70, 60, 20);
    // Two checked at once, as after loading: registered first with no form, then listed.
    for (TKestrovaRadioBox* r : {b, c}) {
        // Without a form there is no group to search, so both boxes can be checked. Taking b out
        // leaves a, c; putting it back gives a, c, b; doing the same with c ends in a, b, c.
        r->SetKestrovaForm(nullptr);
        r->SetChecked(true);
        r->SetKestrovaForm(KForm);
    }
    auto* box = Make<TKestrovaCheckBox>(10, 100, 60, 20);
    box->SetChecked(true);
    a->SetChecked(true);
    EXPECT_TRUE(a->Checked());
    // In the list a, b, c the first checked box other than a is b, so c is never reached.
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(c->Checked());
    EXPECT_TRUE(box->Checked()) << "check boxes are no part of the group";
}

TEST_F(RadioBox, WritingFalseChecksNothingElse) {
    auto* a = Make<TKestrovaRadioBox>(10, 10, 60, 20);
    auto* b = Make<TKestrovaRadioBox>(10, 40, 60, 20);
    a->SetChecked(true);
    // Unchecking the only checked box leaves the group with none; no other box is checked in its
    // place.
    a->SetChecked(false);
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(b->Checked());
}

}  // namespace
}  // namespace Kestrova::Testing
