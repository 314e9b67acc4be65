// SPDX-License-Identifier: MIT
#include "skins/generator/SkinArt.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace Kestrova::SkinArt {

// Turns the rectangles of a skin's pieces into named slices and list items, then writes the list
// as text. The layout helpers compute each rectangle and pass it to TSkin::Slice, which records it
// both in the map and in Items; WriteList prints Items in that order. SystemButtonSlices and
// GlyphSlices also hand the same rectangle to a drawing callback. AddDensePicture needs src_image
// listed before it is called. States and ControlPieces supply name endings by index, so reordering
// them renames slices.
const char* const States[4] = {"normal", "hover", "push", "disable"};
const char* const ControlPieces[9] = {"lefttop",  "left",   "leftbottom", "middletop",  "middle",
                                      "middlebottom", "righttop", "right", "rightbottom"};

void TSkin::Slice(const std::string& name, TSlice s) {
    // A repeated name replaces the rectangle in the map but appends a second item, and Text would
    // still find the first.
    Slices[name] = s;
    Add(name, "text", std::to_string(s.X) + "," + std::to_string(s.Y) + "," + std::to_string(s.W) + "," +
                          std::to_string(s.H));
}

void TSkin::Add(const std::string& name, const std::string& kind, const std::string& value) {
    Items.push_back({name, kind, value});
}

const std::string& TSkin::Text(const std::string& name) const {
    // A linear search in which the first match wins. The returned reference points into Items, so
    // adding an item can invalidate it.
    for (const TItem& i : Items)
        if (i.Name == name) return i.Value;
    throw std::runtime_error("no item " + name);
}

void AddDensePicture(TSkin& skin, int density) {
    const std::string name = "src_image@" + std::to_string(density) + "x";
    const auto base = std::find_if(skin.Items.begin(), skin.Items.end(),
                                   [](const TItem& i) { return i.Name == "src_image"; });
    // Checked before the insert, because base + 1 past the end would be invalid.
    if (base == skin.Items.end()) throw std::runtime_error("no item src_image to list " + name + " after");
    skin.Items.insert(base + 1, {name, "image", name + ".png"});
}

std::string SkinColour(std::uint32_t rgb) {
    // Swaps the outer bytes and keeps green: 0x1B9E3E becomes 0x3E9E1B. The masks also drop
    // anything above 24 bits, so the text is always eight characters and fits the buffer.
    const std::uint32_t bgr = ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(bgr));
    return text;
}

void Palette(TSkin& skin, const TPaletteColours& c) {
    const struct {
        const char* Name;
        std::uint32_t Colour;
    } items[] = {
        {"color_window", c.Window},           {"color_window_text", c.WindowText},
        {"color_button_face", c.ButtonFace},  {"color_button_text", c.ButtonText},
        {"color_button_light", c.ButtonLight}, {"color_button_shadow", c.ButtonShadow},
        {"color_highlight", c.Highlight},     {"color_disabled_text", c.DisabledText},
    };
    for (const auto& item : items) skin.Add(item.Name, "value", SkinColour(item.Colour));
}

void ControlFonts(TSkin& skin, const std::string& control, const std::string& face, int size,
                  const std::uint32_t (&colours)[4], const std::string& style) {
    for (int st = 0; st < 4; ++st) {
        // The face is quoted so that a name with spaces stays one token; an empty style adds no
        // trailing space.
        skin.Add("font_" + control + "_" + States[st], "font",
                 "\"" + face + "\" " + std::to_string(size) + " " + SkinColour(colours[st]) +
                     (style.empty() ? "" : " " + style));
    }
}

void ControlSlices(TSkin& skin, const std::string& prefix, int x, int y, int w, int h, int c) {
    // What is left between the corners: w 20 with c 6 gives a middle 8 wide. A c of half the side
    // or more leaves no middle, so both sides must exceed 2 * c.
    const int mw = w - 2 * c, mh = h - 2 * c;
    // Column by column, each from top to bottom, to match ControlPieces index for index.
    const TSlice pieces[9] = {{x, y, c, c},          {x, y + c, c, mh},          {x, y + h - c, c, c},
                              {x + c, y, mw, c},     {x + c, y + c, mw, mh},     {x + c, y + h - c, mw, c},
                              {x + w - c, y, c, c},  {x + w - c, y + c, c, mh},  {x + w - c, y + h - c, c, c}};
    for (int k = 0; k < 9; ++k) skin.Slice(prefix + ControlPieces[k], pieces[k]);
}

void FrameSlices(TSkin& skin, const TFrameLayout& f) {
    // tw is the length of the strip cut from each edge, and cr is the x where the right-hand
    // corners start.
    const int tw = 4, cr = f.TemplateW - f.CornerW;
    const struct {
        const char* Piece;
        TSlice S;
    } pieces[9] = {
        {"lefttop", {0, 0, f.CornerW, f.Top}},
        {"righttop", {cr, 0, f.CornerW, f.Top}},
        {"leftbottom", {0, f.TemplateH - f.CornerBottomH, f.CornerW, f.CornerBottomH}},
        {"rightbottom", {cr, f.TemplateH - f.CornerBottomH, f.CornerW, f.CornerBottomH}},
        {"left", {0, f.Top, f.Left, tw}},
        {"right", {f.TemplateW - f.Right, f.Top, f.Right, tw}},
        {"top", {f.CornerW, 0, tw, f.Top}},
        {"bottom", {f.CornerW, f.TemplateH - f.Bottom, tw, f.Bottom}},
        {"bckg", {f.CornerW, f.Top, 8, 8}},
    };
    for (const auto& piece : pieces)
        for (int active = 0; active < 2; ++active) {
            TSlice s = piece.S;
            // Moves the piece into the second template: with TemplateW 40, an x of 4 becomes 44.
            if (!active) s.X += f.TemplateW;
            skin.Slice(std::string("window_src_wnd_") + (active ? "active_" : "inactive_") + piece.Piece, s);
        }
}

void SystemButtonSlices(TSkin& skin, int x, int y, int w, int h,
                        const std::function<void(int kind, int state, const TSlice& s)>& draw) {
    const char* const buttons[3] = {"close", "minimize", "maximize"};
    for (int b = 0; b < 3; ++b)
        for (int st = 0; st < 4; ++st) {
            // States run across and kinds down: minimize (1) in push (2) with 20 x 18 cells lies
            // at x + 40, y + 18.
            const TSlice s{x + st * w, y + b * h, w, h};
            draw(b, st, s);
            skin.Slice(std::string("window_src_button_") + buttons[b] + "_" + States[st], s);
        }
}

void GlyphSlices(TSkin& skin, int w, int h, int checkY, int radioY,
                 const std::function<void(bool radio, bool checked, int state, const TSlice& s)>& draw) {
    for (int radio = 0; radio < 2; ++radio)
        for (int st = 0; st < 4; ++st)
            for (int checked = 0; checked < 2; ++checked) {
                // Each state takes two neighbouring columns, so checked push is column 2 * 2 + 1 =
                // 5 and a full row is 8 * w wide.
                const TSlice s{(st * 2 + checked) * w, radio ? radioY : checkY, w, h};
                draw(radio != 0, checked != 0, st, s);
                skin.Slice(std::string(radio ? "src_radiobox_" : "src_checkbox_") + (checked ? "checked_" : "unchecked_") +
                               States[st],
                           s);
            }
}

const std::vector<TSkinArtInfo>& SkinArts() {
    // Built on the first call and kept until the program ends, so the pointers FindSkinArt returns
    // into it stay valid.
    static const std::vector<TSkinArtInfo> arts = {
        {"default", "Kestrova default skin", 200, 120, BuildDefaultSkin},
        {"dusk", "Kestrova dusk skin", 240, 144, BuildDuskSkin},
    };
    return arts;
}

const TSkinArtInfo* FindSkinArt(std::string_view name) {
    // The comparison is exact, including case.
    for (const TSkinArtInfo& art : SkinArts())
        if (art.Name == name) return &art;
    return nullptr;
}

void WriteList(const TSkin& skin, std::string_view title, const std::string& fileName) {
    // Binary mode keeps the line ends as a bare newline on every platform.
    std::ofstream out(fileName, std::ios::binary);
    out << "# " << title << ": the item list for \"kvs pack\". Written by skin_generator from the same\n"
           "# rectangles it draws src_image.png with; edit the generator, not this file.\n"
           "# Colours (a font's colour, a color_ value) are read blue first, 0x00BBGGRR: 0x0000FF is red,\n"
           "# 0xFF0000 blue, and the gold #FFD700 is written 0x00D7FF.\n";
    for (const TItem& i : skin.Items) out << i.Name << " = " << i.Kind << " " << i.Value << "\n";
    // A failed open or write leaves the stream in a failed state, so this one test after the
    // writes catches both.
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

}  // namespace Kestrova::SkinArt
