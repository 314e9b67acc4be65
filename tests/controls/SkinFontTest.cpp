// SPDX-License-Identifier: MIT
// The skin's fonts for the controls' text: a control draws its text in the skin's font of its state
// (the normal state's where the state has none), face, size, style and colour alike; in its own Font
// where the skin has none, exactly as without any, and always while UseOwnFont is set. Text in a
// system colour takes the form's palette.
#include <functional>
#include <memory>
#include <vector>

#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

std::vector<std::uint8_t> Pixels(TKestrovaCustomControl& control) {
    std::unique_ptr<TDIBSection> s = control.RenderSurface();
    if (s == nullptr) return {};
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s->Height(); ++y) out.insert(out.end(), s->ScanLine(y), s->ScanLine(y) + s->Width() * 4);
    return out;
}

std::unique_ptr<TFont> MakeFont(const char* name, int size, TColor color, TFontStyles style = {}) {
    auto font = std::make_unique<TFont>();
    font->SetName(name);
    font->SetSize(size);
    font->SetColor(color);
    font->SetStyle(style);
    return font;
}

// One control kind: how to make one, the two fonts the skin holds for it, its states (0 to 3; a
// progress bar knows only 0, enabled, and 3, disabled) with whether each shows the second font, and
// how to put a control into a state.
struct TKind {
    const char* Name;
    std::function<TKestrovaCustomControl*()> Make;
    std::string_view NormalFont, OtherFont;
    std::vector<std::pair<int, bool>> States;
    std::function<void(TKestrovaCustomControl&, int)> SetState;
};

void SetButtonState(TKestrovaCustomControl& c, int state) {
    dynamic_cast<TKestrovaButton&>(c).SetButtonState(static_cast<std::uint8_t>(state));
}

class SkinFont : public ControlTest {
protected:
    void AddFont(std::string_view name, const TFont& font) {
        TKestrovaLibItem* item = Lib->Items()->Add();
        item->SetName(std::string(name));
        item->SetDataType(ltFont);
        item->SetAsFont(&font);
    }
};

TEST_F(SkinFont, EachStateDrawsInItsSkinFontOrTheNormalOnesAndUseOwnFontKeepsTheControls) {
    const std::unique_ptr<TFont> ownFont = MakeFont("Liberation Mono", 7, 0x00A000);
    const std::unique_ptr<TFont> normalFont = MakeFont("DejaVu Sans", 11, 0x2020E0);
    const std::unique_ptr<TFont> pushFont = MakeFont("Liberation Serif", 13, 0xE02020, TFontStyles{fsBold});
    const TFont& own = *ownFont;
    const TFont& normal = *normalFont;
    const TFont& push = *pushFont;
    const std::vector<std::pair<int, bool>> pointerStates = {{0, false}, {1, false}, {2, true}, {3, false}};
    const TKind kinds[] = {
        {"button", [this] { return Make<TKestrovaButton>(10, 10, 90, 30); }, ButtonFontNames[0], ButtonFontNames[2],
         pointerStates, SetButtonState},
        {"check box", [this] { return Make<TKestrovaCheckBox>(10, 10, 120, 24); }, CheckBoxFontNames[0],
         CheckBoxFontNames[2], pointerStates, SetButtonState},
        {"radio box", [this] { return Make<TKestrovaRadioBox>(10, 10, 120, 24); }, RadioBoxFontNames[0],
         RadioBoxFontNames[2], pointerStates, SetButtonState},
        {"progress bar", [this] { return Make<TKestrovaProgressBar>(10, 10, 120, 24); }, ProgressBarFontNames[0],
         ProgressBarFontNames[1], {{0, false}, {3, true}},
         [](TKestrovaCustomControl& c, int state) { c.SetEnabled(state != 3); }},
    };
    KForm->Attach();
    ASSERT_TRUE(KForm->Attached());
    for (const TKind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        Lib->Items()->Clear();
        BuildSkin();
        TKestrovaCustomControl* c = kind.Make();
        c->SetText("Wg Il 19");
        c->SetFont(own);
        std::vector<std::vector<std::uint8_t>> withoutSkinFonts;
        for (const auto& [state, pushed] : kind.States) {
            kind.SetState(*c, state);
            withoutSkinFonts.push_back(Pixels(*c));
        }
        AddFont(kind.NormalFont, normal);
        AddFont(kind.OtherFont, push);
        for (std::size_t i = 0; i < kind.States.size(); ++i) {
            const auto [state, pushed] = kind.States[i];
            SCOPED_TRACE(state);
            kind.SetState(*c, state);
            c->SetUseOwnFont(false);
            const std::vector<std::uint8_t> skinned = Pixels(*c);
            ASSERT_FALSE(skinned.empty());
            // The same picture as the control's own font set to the skin's, face to colour.
            c->SetUseOwnFont(true);
            c->SetFont(pushed ? push : normal);
            EXPECT_EQ(skinned, Pixels(*c));
            c->SetFont(own);
            const std::vector<std::uint8_t> insisted = Pixels(*c);
            EXPECT_NE(skinned, insisted);
            EXPECT_EQ(insisted, withoutSkinFonts[i]) << "UseOwnFont draws as a skin without fonts does";
        }
        c->SetUseOwnFont(false);
        c->Free();
    }
}

TEST_F(SkinFont, TextInASystemColourTakesTheSkinsPalette) {
    TKestrovaButton* b = Make<TKestrovaButton>(10, 10, 90, 30);
    b->SetText("IIII");
    b->Font().SetSize(12);
    ASSERT_EQ(b->Font().Color(), clWindowText);
    TKestrovaLibItem* item = Lib->Items()->Add();
    item->SetName("color_window_text");
    item->SetDataType(ltColor);
    item->SetAsColor(0x30C0F0);
    KForm->Attach();
    ASSERT_TRUE(KForm->Attached());
    const std::unique_ptr<TDIBSection> s = b->RenderSurface();
    ASSERT_NE(s, nullptr);
    int found = 0;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) found += At(*s, x, y) == TBgra{0x30, 0xC0, 0xF0, 255};
    EXPECT_GT(found, 0) << "no text pixel in the palette's window text colour";
}

}  // namespace
}  // namespace Kestrova::Testing
