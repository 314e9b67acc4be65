// SPDX-License-Identifier: MIT
// The skins our generator draws. Each art draws every picture of its skin into one image and lists
// the skin's items from the same slice rectangles, so the picture and skin.txt never drift apart.
// skin_generator writes them into skins/<name>/; "kvs new" starts a skin from one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "skins/generator/Painter.h"

namespace Kestrova::SkinArt {

struct TSlice {
    int X = 0, Y = 0, W = 0, H = 0;
};

// One line of skin.txt: NAME = KIND VALUE.
struct TItem {
    std::string Name, Kind, Value;
};

// The item list, in the order it is written, and the slices by name.
class TSkin {
public:
    std::vector<TItem> Items;
    std::map<std::string, TSlice> Slices;

    void Slice(const std::string& name, TSlice s);
    void Add(const std::string& name, const std::string& kind, const std::string& value);
    const std::string& Text(const std::string& name) const;
};

// A colour as skin.txt holds it: the art's 0xRRGGBB written blue first, 0x00BBGGRR, as the
// library reads every colour.
std::string SkinColour(std::uint32_t rgb);

// What plain controls are drawn in while the skin is on (the color_ items), as 0xRRGGBB.
struct TPaletteColours {
    std::uint32_t Window, WindowText, ButtonFace, ButtonText, ButtonLight, ButtonShadow, Highlight, DisabledText;
};
void Palette(TSkin& skin, const TPaletteColours& colours);

// A skinned control's text font in each state, as the font_ items of one control ("button",
// "checkbox", "radiobox"): face and size shared, colours 0xRRGGBB by state.
void ControlFonts(TSkin& skin, const std::string& control, const std::string& face, int size,
                  const std::uint32_t (&colours)[4], const std::string& style = "");

extern const char* const States[4];         // normal, hover, push, disable
extern const char* const ControlPieces[9];  // the nine-slice pieces in catalogue order

// Nine control slices cut from a tile with corner size c on every side.
void ControlSlices(TSkin& skin, const std::string& prefix, int x, int y, int w, int h, int c);

// The window frame's nine pieces, active and inactive, from two templates side by side (the active
// one at x 0, the inactive one at x templateW), each templateW x templateH with the given frame
// widths and corner sizes.
struct TFrameLayout {
    int TemplateW = 0, TemplateH = 0;
    int CornerW = 0, CornerBottomH = 0;
    int Top = 0, Left = 0, Right = 0, Bottom = 0;
};
void FrameSlices(TSkin& skin, const TFrameLayout& frame);

// The system buttons' slices (close, minimize, maximize down, the four states across, cells of
// w x h from x, y), each drawn by draw(kind, state, slice) before it is listed.
void SystemButtonSlices(TSkin& skin, int x, int y, int w, int h,
                        const std::function<void(int kind, int state, const TSlice& s)>& draw);

// The check box glyphs at row checkY and the radio box glyphs at row radioY, w x h each, states
// across with unchecked before checked; draw(radio, checked, state, slice) draws each one.
void GlyphSlices(TSkin& skin, int w, int h, int checkY, int radioY,
                 const std::function<void(bool radio, bool checked, int state, const TSlice& s)>& draw);

struct TSkinArtInfo {
    std::string_view Name;     // folder name under skins/
    std::string_view Title;    // for skin.txt's heading
    int Width = 0, Height = 0;  // of src_image.png
    TSkin (*Build)(TPainter& image);
};

TSkin BuildDefaultSkin(TPainter& image);
TSkin BuildDuskSkin(TPainter& image);

// Every art by name: "default" and "dusk". Nullptr for another name.
const TSkinArtInfo* FindSkinArt(std::string_view name);
const std::vector<TSkinArtInfo>& SkinArts();

// Lists src_image@<density>x (src_image@<density>x.png), the picture drawn at that density, right
// after src_image.
void AddDensePicture(TSkin& skin, int density);

// Writes skin.txt for the skin, headed by a comment naming it.
void WriteList(const TSkin& skin, std::string_view title, const std::string& fileName);

}  // namespace Kestrova::SkinArt
