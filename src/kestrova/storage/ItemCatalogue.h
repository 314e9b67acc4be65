// SPDX-License-Identifier: MIT
// The item catalogue: every item name the drawing and interaction code asks a skin for, with the
// kind each must have, and the name tables that the drawing code indexes by state and piece.
#pragma once

#include <kestrova/core/Config.h>

#include <array>
#include <string_view>

#include <kestrova/storage/KestrovaLibItem.h>

namespace Kestrova {

// The close button's pictures, indexed by button state 0 to 3.
inline constexpr std::array<std::string_view, 4> CloseButtonNames = {
    "window_src_button_close_normal",
    "window_src_button_close_hover",
    "window_src_button_close_push",
    "window_src_button_close_disable",
};

// The minimize button's pictures, indexed by button state 0 to 3.
inline constexpr std::array<std::string_view, 4> MinimizeButtonNames = {
    "window_src_button_minimize_normal",
    "window_src_button_minimize_hover",
    "window_src_button_minimize_push",
    "window_src_button_minimize_disable",
};

// The maximize button's pictures, indexed by button state 0 to 3.
inline constexpr std::array<std::string_view, 4> MaximizeButtonNames = {
    "window_src_button_maximize_normal",
    "window_src_button_maximize_hover",
    "window_src_button_maximize_push",
    "window_src_button_maximize_disable",
};

// The window frame pieces, indexed by 2 * piece + active flag (pieces: lefttop, righttop,
// leftbottom, rightbottom, left, right, top, bottom, bckg).
inline constexpr std::array<std::string_view, 18> WindowFrameNames = {
    "window_src_wnd_inactive_lefttop",
    "window_src_wnd_active_lefttop",
    "window_src_wnd_inactive_righttop",
    "window_src_wnd_active_righttop",
    "window_src_wnd_inactive_leftbottom",
    "window_src_wnd_active_leftbottom",
    "window_src_wnd_inactive_rightbottom",
    "window_src_wnd_active_rightbottom",
    "window_src_wnd_inactive_left",
    "window_src_wnd_active_left",
    "window_src_wnd_inactive_right",
    "window_src_wnd_active_right",
    "window_src_wnd_inactive_top",
    "window_src_wnd_active_top",
    "window_src_wnd_inactive_bottom",
    "window_src_wnd_active_bottom",
    "window_src_wnd_inactive_bckg",
    "window_src_wnd_active_bckg",
};

// The skinned button's nine-slice, indexed by 9 * state + piece (pieces: lefttop, left,
// leftbottom, middletop, middle, middlebottom, righttop, right, rightbottom).
inline constexpr std::array<std::string_view, 36> ButtonSliceNames = {
    "src_button_normal_lefttop",
    "src_button_normal_left",
    "src_button_normal_leftbottom",
    "src_button_normal_middletop",
    "src_button_normal_middle",
    "src_button_normal_middlebottom",
    "src_button_normal_righttop",
    "src_button_normal_right",
    "src_button_normal_rightbottom",
    "src_button_hover_lefttop",
    "src_button_hover_left",
    "src_button_hover_leftbottom",
    "src_button_hover_middletop",
    "src_button_hover_middle",
    "src_button_hover_middlebottom",
    "src_button_hover_righttop",
    "src_button_hover_right",
    "src_button_hover_rightbottom",
    "src_button_push_lefttop",
    "src_button_push_left",
    "src_button_push_leftbottom",
    "src_button_push_middletop",
    "src_button_push_middle",
    "src_button_push_middlebottom",
    "src_button_push_righttop",
    "src_button_push_right",
    "src_button_push_rightbottom",
    "src_button_disable_lefttop",
    "src_button_disable_left",
    "src_button_disable_leftbottom",
    "src_button_disable_middletop",
    "src_button_disable_middle",
    "src_button_disable_middlebottom",
    "src_button_disable_righttop",
    "src_button_disable_right",
    "src_button_disable_rightbottom",
};

// Check box glyphs, indexed by 2 * state + checked flag.
inline constexpr std::array<std::string_view, 8> CheckBoxNames = {
    "src_checkbox_unchecked_normal",
    "src_checkbox_checked_normal",
    "src_checkbox_unchecked_hover",
    "src_checkbox_checked_hover",
    "src_checkbox_unchecked_push",
    "src_checkbox_checked_push",
    "src_checkbox_unchecked_disable",
    "src_checkbox_checked_disable",
};

// Radio box glyphs, indexed by 2 * state + checked flag.
inline constexpr std::array<std::string_view, 8> RadioBoxNames = {
    "src_radiobox_unchecked_normal",
    "src_radiobox_checked_normal",
    "src_radiobox_unchecked_hover",
    "src_radiobox_checked_hover",
    "src_radiobox_unchecked_push",
    "src_radiobox_checked_push",
    "src_radiobox_unchecked_disable",
    "src_radiobox_checked_disable",
};

// The skinned controls' text fonts, each indexed by state 0 to 3 (normal, hover, push, disable).
// All are optional: a control without its state's font takes the normal state's, and without that
// its own Font.
inline constexpr std::array<std::string_view, 4> ButtonFontNames = {
    "font_button_normal",
    "font_button_hover",
    "font_button_push",
    "font_button_disable",
};
inline constexpr std::array<std::string_view, 4> CheckBoxFontNames = {
    "font_checkbox_normal",
    "font_checkbox_hover",
    "font_checkbox_push",
    "font_checkbox_disable",
};
inline constexpr std::array<std::string_view, 4> RadioBoxFontNames = {
    "font_radiobox_normal",
    "font_radiobox_hover",
    "font_radiobox_push",
    "font_radiobox_disable",
};
// The progress bar has no pointer states: normal while enabled, disable otherwise.
inline constexpr std::array<std::string_view, 2> ProgressBarFontNames = {
    "font_progressbar_normal",
    "font_progressbar_disable",
};

// One palette item: the system colour it sets while a form is skinned.
struct KESTROVA_API TPaletteEntry {
    std::string_view Name;
    Platform::TColor SystemColor;
};

// The skin's palette for plain controls and the form's own drawing, all optional: a missing item
// leaves its system colour at the platform's value.
inline constexpr std::array<TPaletteEntry, 8> PaletteNames = {{
    {"color_window", Platform::clWindow},
    {"color_window_text", Platform::clWindowText},
    {"color_button_face", Platform::clBtnFace},
    {"color_button_text", Platform::clBtnText},
    {"color_button_light", Platform::clBtnHighlight},
    {"color_button_shadow", Platform::clBtnShadow},
    {"color_highlight", Platform::clHighlight},
    {"color_disabled_text", Platform::clGrayText},
}};

// "src_image" at higher densities: a picture of the same slices with density x density pixels for
// every pixel of "src_image", exactly that many times its size, chosen for windows at high scales.
// Readers that do not know them find items they never ask for.
struct KESTROVA_API TDensityPicture {
    std::string_view Name;
    int Density;
};
inline constexpr std::array<TDensityPicture, 2> SourceImageDensities = {{
    {"src_image@2x", 2},
    {"src_image@3x", 3},
}};

// One name the system looks up: its kind, whether it is a slice (x, y, width, height of
// "src_image"), and whether a skin may leave it out without losing anything (its absence reads as
// the value every skin had before the name existed).
struct KESTROVA_API TCatalogueEntry {
    std::string_view Name;
    TKestrovaLibType Kind;
    bool Slice;
    bool Optional = false;
};

// Every name the system looks up, family by family.
inline constexpr std::array<TCatalogueEntry, 140> SkinCatalogue = {{
    {"src_image", ltImage, false},
    {"window_src_wnd_inactive_lefttop", ltInt, true},
    {"window_src_wnd_active_lefttop", ltInt, true},
    {"window_src_wnd_inactive_righttop", ltInt, true},
    {"window_src_wnd_active_righttop", ltInt, true},
    {"window_src_wnd_inactive_leftbottom", ltInt, true},
    {"window_src_wnd_active_leftbottom", ltInt, true},
    {"window_src_wnd_inactive_rightbottom", ltInt, true},
    {"window_src_wnd_active_rightbottom", ltInt, true},
    {"window_src_wnd_inactive_left", ltInt, true},
    {"window_src_wnd_active_left", ltInt, true},
    {"window_src_wnd_inactive_right", ltInt, true},
    {"window_src_wnd_active_right", ltInt, true},
    {"window_src_wnd_inactive_top", ltInt, true},
    {"window_src_wnd_active_top", ltInt, true},
    {"window_src_wnd_inactive_bottom", ltInt, true},
    {"window_src_wnd_active_bottom", ltInt, true},
    {"window_src_wnd_inactive_bckg", ltInt, true},
    {"window_src_wnd_active_bckg", ltInt, true},
    {"window_src_button_close_normal", ltInt, true},
    {"window_src_button_close_hover", ltInt, true},
    {"window_src_button_close_push", ltInt, true},
    {"window_src_button_close_disable", ltInt, true},
    {"window_src_button_minimize_normal", ltInt, true},
    {"window_src_button_minimize_hover", ltInt, true},
    {"window_src_button_minimize_push", ltInt, true},
    {"window_src_button_minimize_disable", ltInt, true},
    {"window_src_button_maximize_normal", ltInt, true},
    {"window_src_button_maximize_hover", ltInt, true},
    {"window_src_button_maximize_push", ltInt, true},
    {"window_src_button_maximize_disable", ltInt, true},
    {"window_pos_button_close", ltInt, false},
    {"window_pos_button_minimize", ltInt, false},
    {"window_pos_button_maximize", ltInt, false},
    {"window_pos_caption", ltInt, false},
    {"window_pos_caption_align", ltInt, false},
    {"font_window_caption", ltFont, false},
    {"window_size_caption", ltInt, false},
    {"window_size_min", ltInt, false},
    {"window_size_lefttop", ltInt, false},
    {"window_size_top", ltInt, false},
    {"window_size_righttop", ltInt, false},
    {"window_size_right", ltInt, false},
    {"window_size_rightbottom", ltInt, false},
    {"window_size_bottom", ltInt, false},
    {"window_size_leftbottom", ltInt, false},
    {"window_size_left", ltInt, false},
    // The widths of the shadow around the visible frame: left, top, right, bottom (0 without it).
    {"window_size_shadow", ltInt, false, true},
    {"src_button_normal_lefttop", ltInt, true},
    {"src_button_normal_left", ltInt, true},
    {"src_button_normal_leftbottom", ltInt, true},
    {"src_button_normal_middletop", ltInt, true},
    {"src_button_normal_middle", ltInt, true},
    {"src_button_normal_middlebottom", ltInt, true},
    {"src_button_normal_righttop", ltInt, true},
    {"src_button_normal_right", ltInt, true},
    {"src_button_normal_rightbottom", ltInt, true},
    {"src_button_hover_lefttop", ltInt, true},
    {"src_button_hover_left", ltInt, true},
    {"src_button_hover_leftbottom", ltInt, true},
    {"src_button_hover_middletop", ltInt, true},
    {"src_button_hover_middle", ltInt, true},
    {"src_button_hover_middlebottom", ltInt, true},
    {"src_button_hover_righttop", ltInt, true},
    {"src_button_hover_right", ltInt, true},
    {"src_button_hover_rightbottom", ltInt, true},
    {"src_button_push_lefttop", ltInt, true},
    {"src_button_push_left", ltInt, true},
    {"src_button_push_leftbottom", ltInt, true},
    {"src_button_push_middletop", ltInt, true},
    {"src_button_push_middle", ltInt, true},
    {"src_button_push_middlebottom", ltInt, true},
    {"src_button_push_righttop", ltInt, true},
    {"src_button_push_right", ltInt, true},
    {"src_button_push_rightbottom", ltInt, true},
    {"src_button_disable_lefttop", ltInt, true},
    {"src_button_disable_left", ltInt, true},
    {"src_button_disable_leftbottom", ltInt, true},
    {"src_button_disable_middletop", ltInt, true},
    {"src_button_disable_middle", ltInt, true},
    {"src_button_disable_middlebottom", ltInt, true},
    {"src_button_disable_righttop", ltInt, true},
    {"src_button_disable_right", ltInt, true},
    {"src_button_disable_rightbottom", ltInt, true},
    {"src_checkbox_unchecked_normal", ltInt, true},
    {"src_checkbox_checked_normal", ltInt, true},
    {"src_checkbox_unchecked_hover", ltInt, true},
    {"src_checkbox_checked_hover", ltInt, true},
    {"src_checkbox_unchecked_push", ltInt, true},
    {"src_checkbox_checked_push", ltInt, true},
    {"src_checkbox_unchecked_disable", ltInt, true},
    {"src_checkbox_checked_disable", ltInt, true},
    {"src_radiobox_unchecked_normal", ltInt, true},
    {"src_radiobox_checked_normal", ltInt, true},
    {"src_radiobox_unchecked_hover", ltInt, true},
    {"src_radiobox_checked_hover", ltInt, true},
    {"src_radiobox_unchecked_push", ltInt, true},
    {"src_radiobox_checked_push", ltInt, true},
    {"src_radiobox_unchecked_disable", ltInt, true},
    {"src_radiobox_checked_disable", ltInt, true},
    {"src_horizontal_progressbar_bckg_lefttop", ltInt, true},
    {"src_horizontal_progressbar_bckg_left", ltInt, true},
    {"src_horizontal_progressbar_bckg_leftbottom", ltInt, true},
    {"src_horizontal_progressbar_bckg_middletop", ltInt, true},
    {"src_horizontal_progressbar_bckg_middle", ltInt, true},
    {"src_horizontal_progressbar_bckg_middlebottom", ltInt, true},
    {"src_horizontal_progressbar_bckg_righttop", ltInt, true},
    {"src_horizontal_progressbar_bckg_right", ltInt, true},
    {"src_horizontal_progressbar_bckg_rightbottom", ltInt, true},
    {"src_horizontal_progressbar_fill_lefttop", ltInt, true},
    {"src_horizontal_progressbar_fill_left", ltInt, true},
    {"src_horizontal_progressbar_fill_leftbottom", ltInt, true},
    {"src_horizontal_progressbar_fill_middletop", ltInt, true},
    {"src_horizontal_progressbar_fill_middle", ltInt, true},
    {"src_horizontal_progressbar_fill_middlebottom", ltInt, true},
    {"src_horizontal_progressbar_fill_righttop", ltInt, true},
    {"src_horizontal_progressbar_fill_right", ltInt, true},
    {"src_horizontal_progressbar_fill_rightbottom", ltInt, true},
    {"font_button_normal", ltFont, false, true},
    {"font_button_hover", ltFont, false, true},
    {"font_button_push", ltFont, false, true},
    {"font_button_disable", ltFont, false, true},
    {"font_checkbox_normal", ltFont, false, true},
    {"font_checkbox_hover", ltFont, false, true},
    {"font_checkbox_push", ltFont, false, true},
    {"font_checkbox_disable", ltFont, false, true},
    {"font_radiobox_normal", ltFont, false, true},
    {"font_radiobox_hover", ltFont, false, true},
    {"font_radiobox_push", ltFont, false, true},
    {"font_radiobox_disable", ltFont, false, true},
    {"font_progressbar_normal", ltFont, false, true},
    {"font_progressbar_disable", ltFont, false, true},
    {"color_window", ltColor, false, true},
    {"color_window_text", ltColor, false, true},
    {"color_button_face", ltColor, false, true},
    {"color_button_text", ltColor, false, true},
    {"color_button_light", ltColor, false, true},
    {"color_button_shadow", ltColor, false, true},
    {"color_highlight", ltColor, false, true},
    {"color_disabled_text", ltColor, false, true},
}};

}  // namespace Kestrova
