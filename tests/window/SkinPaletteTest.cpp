// SPDX-License-Identifier: MIT
// A skin's palette (its color_ items) is what the form's plain controls are drawn in while it is
// attached: the platform's button and anything painted through the system colours. Detached, the
// form has the colours back that it had before.
#include <gtest/gtest.h>

#include <kestrova/core/SystemColors.h>
#include <kestrova/ui/Button.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;

// A pixel of a picture as a colour value, 0x00BBGGRR.
std::uint32_t ColourAt(const THeadlessPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Pixel(x, y);
    return std::uint32_t{p[2]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[0]} << 16);
}

// Whether some pixel inside r's 3-pixel edge (where a plain button draws its caption, not its frame)
// has exactly that colour.
bool Shows(const THeadlessPicture& picture, const TRect& r, std::uint32_t colour) {
    for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
        for (int x = r.Left + 3; x < r.Right - 3; ++x)
            if (ColourAt(picture, x, y) == colour) return true;
    return false;
}

// What a plain button shows of each palette colour: face inside, light along its left edge,
// shadow inside its right edge, and its caption.
struct TButtonLook {
    std::uint32_t Face, Light, Shadow;
};
TButtonLook LookOf(const THeadlessPicture& picture, const TRect& r) {
    return {ColourAt(picture, r.Left + 2, r.Top + 2), ColourAt(picture, r.Left, r.Top + 5),
            ColourAt(picture, r.Right - 2, r.Top + 5)};
}

using SkinPalette = SkinnedFormTest;

TEST_F(SkinPalette, PlainButtonIsDrawnInTheSkinsPaletteWhileAttachedAndInTheFormsOwnAfter) {
    constexpr std::uint32_t face = 0x403020, text = 0xD0F0E0, light = 0x706050, shadow = 0x181410, disabled = 0xA09080;
    TButton* button = Form->Create<TButton>();
    button->SetParent(Form);
    button->SetBounds(20, 30, 75, 30);
    button->SetCaption("IIII");
    // Bold and large: the stems cover whole pixels, which take the text colour exactly.
    button->Font().SetSize(16);
    button->Font().SetStyle(TFontStyles{fsBold});
    TSkinBuilder(*Lib)
        .Color("color_button_face", face)
        .Color("color_button_text", text)
        .Color("color_button_light", light)
        .Color("color_button_shadow", shadow)
        .Color("color_disabled_text", disabled);
    AttachTestSkin();

    const THeadlessPicture& layer = Window().LayeredPicture;
    const TButtonLook skinned = LookOf(layer, button->BoundsRect());
    EXPECT_EQ(skinned.Face, face);
    EXPECT_EQ(skinned.Light, light);
    EXPECT_EQ(skinned.Shadow, shadow);
    EXPECT_TRUE(Shows(layer, button->BoundsRect(), text));
    button->SetEnabled(false);
    Skinned->UpdateLayer();
    EXPECT_TRUE(Shows(Window().LayeredPicture, button->BoundsRect(), disabled));
    EXPECT_FALSE(Shows(Window().LayeredPicture, button->BoundsRect(), text));
    button->SetEnabled(true);

    Skinned->Detach();
    App->ProcessMessages();
    EXPECT_EQ(Form->SystemColors(), TSystemColors());
    const TButtonLook plain = LookOf(Window().Ordinary, button->BoundsRect());
    EXPECT_EQ(plain.Face, ColorToRGB(clBtnFace));
    EXPECT_EQ(plain.Light, ColorToRGB(clBtnHighlight));
    EXPECT_EQ(plain.Shadow, ColorToRGB(clBtnShadow));
    EXPECT_TRUE(Shows(Window().Ordinary, button->BoundsRect(), ColorToRGB(clBtnText)));
}

TEST_F(SkinPalette, ItemsTheSkinLeavesOutOrGetsWrongKeepTheFormsColoursWhichComeBackOnDetach) {
    TSystemColors own;
    own.Set(clBtnFace, 0x112233);
    own.Set(clWindowText, 0x445566);
    Form->SetSystemColors(own);
    TSkinBuilder(*Lib)
        .Color("color_button_text", 0x778899)
        // No colours: no colour at all, a system colour, and a colour written as a metric.
        .Color("color_button_face", clNone)
        .Color("color_button_light", clBtnShadow)
        .Metric("color_window_text", "0x000000");
    AttachTestSkin();
    const TSystemColors& shown = Form->SystemColors();
    EXPECT_EQ(shown.ToRGB(clBtnText), 0x778899u);
    EXPECT_EQ(shown.ToRGB(clBtnFace), 0x112233u);
    EXPECT_EQ(shown.ToRGB(clWindowText), 0x445566u);
    EXPECT_EQ(shown.ToRGB(clBtnHighlight), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Skinned->Palette(), shown);

    // A new skin's palette shows with the redraw every loaded skin brings.
    Lib->Items()->Find("color_button_text")->SetAsColor(0x0A0B0C);
    Lib->RefreshForms();
    EXPECT_EQ(Form->SystemColors().ToRGB(clBtnText), 0x0A0B0Cu);

    Skinned->Detach();
    EXPECT_EQ(Form->SystemColors(), own);
}

}  // namespace
}  // namespace Kestrova::Testing
