// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>

#include <kestrova/gfx/Font.h>

using namespace Kestrova::Platform;

// Checks that font size in points and height in pixels convert with opposite signs, even at the
// int limits, and that OnChange fires once per Assign but not for unchanged values.
TEST(Font, PointsAndPixelsConvertAt96Dpi) {
    TFont font;
    // 8 * 96 / 72 = 10.67 rounds to 11; back, 11 * 72 / 96 = 8.25 rounds to 8.
    font.SetSize(8);
    EXPECT_EQ(font.Height(), -11);
    font.SetHeight(-11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
}

TEST(Font, AssignCopiesEveryAttributeAndReportsTheChange) {
    TFont a;
    a.SetName("Tahoma");
    a.SetSize(9);
    a.SetColor(0x123456);
    a.SetStyle({fsBold, fsItalic});
    a.SetCharset(fcRussian);
    TFont b;
    int changes = 0;
    b.OnChange = [&](TFont&) { ++changes; };
    b.Assign(a);
    EXPECT_EQ(b.Name(), "Tahoma");
    EXPECT_EQ(b.Size(), 9);
    EXPECT_EQ(b.Color(), 0x123456);
    EXPECT_EQ(b.Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(b.Charset(), fcRussian);
    // One Assign carries five attributes yet must notify once.
    EXPECT_EQ(changes, 1);
}

TEST(Font, UnchangedWriteRaisesNoChange) {
    TFont font;
    int changes = 0;
    font.OnChange = [&](TFont&) { ++changes; };
    font.SetName(font.Name());
    font.SetColor(font.Color());
    EXPECT_EQ(changes, 0);
}

TEST(Font, ExtremeSizesStayInRange) {
    TFont font;
    font.SetSize(INT_MAX);
    EXPECT_LT(font.Height(), 0);
    font.SetSize(INT_MIN);
    EXPECT_GT(font.Height(), 0);
    // Negating INT_MIN overflows an int, so the conversion needs a wider type or a clamp.
    font.SetHeight(INT_MIN);
    EXPECT_GT(font.Size(), 0);
}
