// SPDX-License-Identifier: MIT
#include <kestrova/storage/ItemCatalogue.h>

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

namespace Kestrova {
namespace {

// Counts the catalogue by kind and compares the totals with the sizes of the state tables, so
// adding or removing a name means changing the numbers here too.
TEST(ItemCatalogue, HoldsEveryNameOnceWithItsKind) {
    std::set<std::string_view> names;
    std::set<std::string_view> optional;
    int images = 0, fonts = 0, colours = 0, slices = 0;
    for (const TCatalogueEntry& e : SkinCatalogue) {
        // The second value from insert is false when the name is already in the set, so a
        // duplicate is reported by name.
        EXPECT_TRUE(names.insert(e.Name).second) << e.Name;
        // Each comparison adds 0 or 1 to its counter.
        images += e.Kind == ltImage;
        fonts += e.Kind == ltFont;
        colours += e.Kind == ltColor;
        slices += e.Slice;
        if (e.Slice) {
            EXPECT_EQ(e.Kind, ltInt) << e.Name;
        }
        if (e.Optional) optional.insert(e.Name);
    }
    EXPECT_EQ(names.size(), 140u);
    // The 23 names that may be left out are 14 control fonts, 8 palette colours and the shadow's
    // widths: 140 - 23 = 117.
    EXPECT_EQ(names.size() - optional.size(), 117u);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(fonts, 1 + 3 * 4 + 2);
    EXPECT_EQ(colours, 8);
    // The sum is 100 slices. The frame's 18 are nine pieces in two states, and the button's 36 are
    // nine pieces in four states.
    EXPECT_EQ(slices, 18 + 12 + 36 + 8 + 8 + 18);
    // Every name of the state tables is in the catalogue; the control fonts, the palette and the
    // shadow's widths, and nothing else, may be left out.
    for (auto table : {std::span<const std::string_view>(CloseButtonNames), std::span<const std::string_view>(WindowFrameNames),
                       std::span<const std::string_view>(ButtonSliceNames), std::span<const std::string_view>(RadioBoxNames)}) {
        for (std::string_view name : table) EXPECT_TRUE(names.count(name)) << name;
    }
    std::set<std::string_view> leaveOut;
    for (auto table : {std::span<const std::string_view>(ButtonFontNames), std::span<const std::string_view>(CheckBoxFontNames),
                       std::span<const std::string_view>(RadioBoxFontNames),
                       std::span<const std::string_view>(ProgressBarFontNames)}) {
        leaveOut.insert(table.begin(), table.end());
    }
    for (const TPaletteEntry& p : PaletteNames) leaveOut.insert(p.Name);
    // A skin made before the shadow's widths could be given reads as one without a shadow.
    leaveOut.insert("window_size_shadow");
    // Comparing whole sets catches both errors: a name wrongly marked optional and one that lost
    // its mark.
    EXPECT_EQ(optional, leaveOut);
}

// Drawing code finds a name by arithmetic on state and piece, so a reordered table would still
// compile but pick the wrong slice.
TEST(ItemCatalogue, TablesAreIndexedByStateAndPiece) {
    struct Case { std::string_view actual; std::string_view expected; };
    // The multiplier is the size of the inner group. Frames use 2 * piece + active, buttons 9 *
    // state + piece, check and radio boxes 2 * state + checked. For example 9 * 2 + 4 = 22 is the
    // middle piece of the pushed button.
    const Case cases[] = {
        {CloseButtonNames[3], "window_src_button_close_disable"},
        {MinimizeButtonNames[1], "window_src_button_minimize_hover"},
        {MaximizeButtonNames[2], "window_src_button_maximize_push"},
        {WindowFrameNames[2 * 0 + 1], "window_src_wnd_active_lefttop"},
        {WindowFrameNames[2 * 6 + 0], "window_src_wnd_inactive_top"},
        {WindowFrameNames[2 * 8 + 1], "window_src_wnd_active_bckg"},
        {ButtonSliceNames[9 * 2 + 4], "src_button_push_middle"},
        {ButtonSliceNames[9 * 3 + 8], "src_button_disable_rightbottom"},
        {ButtonSliceNames[9 * 1 + 1], "src_button_hover_left"},
        {CheckBoxNames[2 * 1 + 1], "src_checkbox_checked_hover"},
        {RadioBoxNames[2 * 3 + 0], "src_radiobox_unchecked_disable"},
        {ButtonFontNames[2], "font_button_push"},
        {CheckBoxFontNames[1], "font_checkbox_hover"},
        {RadioBoxFontNames[3], "font_radiobox_disable"},
        {ProgressBarFontNames[1], "font_progressbar_disable"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
}  // namespace Kestrova
