// The default skin's generator: draws every picture of the skin into one image from signed-distance
// shapes, writes it as src_image.png, and writes skin.txt, the item list for "kvs pack", from the same
// slice rectangles so the two never drift apart. With --preview it also composes sample windows from
// the slices, the way the library lays them out, to judge the art together.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "skins/default/generator/Painter.h"

using namespace Kestrova::SkinArt;

namespace {

// A rectangle in image pixels; column X + W and row Y + H lie just outside it. The item list and
// the preview both take their pieces from these values.
struct TSlice {
    int X = 0, Y = 0, W = 0, H = 0;
};

// Palette. Colours are 0xRRGGBB.
constexpr std::uint32_t clFace = 0xF4F5F7;         // window body and frame centre
constexpr std::uint32_t clAccent = 0x2F6FDE;       // selection and focus colour
constexpr std::uint32_t clAccentLight = 0x4A86E8;
constexpr std::uint32_t clAccentDark = 0x2458BE;

// The colours of one frame state. CaptionBorder edges the body down to and including the separator
// row, BodyBorder the rows below it.
struct TFrameStyle {
    std::uint32_t CaptionTop, CaptionBottom, Separator, CaptionBorder, BodyBorder;
    float Shadow;  // opacity of the drop shadow right under the body
};
constexpr TFrameStyle ActiveFrame{0x3D7DE8, 0x2A5DC3, 0x224D9F, 0x1D4590, 0x6F86AE, 0.30f};
constexpr TFrameStyle InactiveFrame{0x959CA6, 0x838A95, 0x737A85, 0x6B727D, 0xA3A9B2, 0.16f};

// Frame geometry: the body is inset by the shadow on the left, right and bottom and by a thinner
// shadow on the top; the caption bar fills the body's top rows.
constexpr int ShadowSide = 3, ShadowTop = 2, ShadowBottom = 4;
constexpr int CaptionBottom = 29;  // first row below the caption bar: the separator
// Height of the top frame slices: 30 rows, made of 2 shadow rows, 27 caption rows and the
// separator row.
constexpr int FrameTop = CaptionBottom + 1;
// Widths of the edge slices, shadow included: 6 is 3 shadow and 3 body pixels at the sides, 7 is 4
// and 3 at the bottom.
constexpr int FrameLeft = 6, FrameRight = 6, FrameBottom = 7;
constexpr float RadiusTop = 8, RadiusBottom = 6;
constexpr int TemplateW = 40, TemplateH = 48;

// Draws a small complete window frame at (ox, oy); the nine frame slices are cut from it.
void DrawFrame(TPainter& p, int ox, int oy, const TFrameStyle& s) {
    // The body runs from 3,2 to 37,44 in template coordinates. What is left around it is all the
    // room the shadow has.
    const float l = ShadowSide, t = ShadowTop, r = TemplateW - ShadowSide, b = TemplateH - ShadowBottom;
    p.Paint(ox, oy, TemplateW, TemplateH, [&](float fx, float fy) {
        // Paint passes image coordinates, so the origin is taken off first and the shapes can be
        // written as if the picture began at 0,0. The other drawing functions do the same.
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        // Shadow: the body moved one pixel down, fading out over four pixels.
        const float ds = RoundRectDistance(x, y, l, t + 1, r, b + 1, RadiusTop, RadiusBottom);
        // Squaring the fade makes the shadow fall off quickly near the body and softly at its rim.
        // Two pixels out, fade is 0.5, so the active frame's opacity is 0.30 * 0.25 = 0.075.
        const float fade = ds <= 0 ? 1.0f : std::max(0.0f, 1.0f - ds / 4.0f);
        const TPixel shadow = Colour(0x000000, s.Shadow * fade * fade);
        const float d = RoundRectDistance(x, y, l, t, r, b, RadiusTop, RadiusBottom);
        const float body = Coverage(d);
        // Adding 1 to the distance shrinks the shape by one pixel on every side, so body - inner
        // is a one-pixel ring that follows the rounded corners. The buttons, glyphs and bars get
        // their borders the same way.
        const float inner = Coverage(d + 1.0f);
        const bool caption = y < static_cast<float>(FrameTop);
        const TPixel border = Colour(caption ? s.CaptionBorder : s.BodyBorder);
        TPixel fill;
        if (y < static_cast<float>(CaptionBottom)) {
            // The divisor is 29 - 2 - 2 = 25, so the gradient starts at y = 3, just inside the
            // border, is halfway at 15.5 and reaches the lower colour at 28. The clamp holds the
            // end colours beyond that.
            const float k = std::clamp((y - t - 1) / static_cast<float>(CaptionBottom - ShadowTop - 2), 0.0f, 1.0f);
            fill = Mix(Colour(s.CaptionTop), Colour(s.CaptionBottom), k);
            // Rows 2 and 3 are lightened, but the border covers row 2, so along the straight edge
            // the rim shows as one row.
            if (y < t + 2) fill = Mix(fill, Colour(0xFFFFFF), 0.18f);  // a light rim along the top
        } else if (y < static_cast<float>(FrameTop)) {
            fill = Colour(s.Separator);
        } else {
            fill = Colour(clFace);
        }
        // The two weights add up to body, so fill and border meet without a gap or a doubled edge.
        // The shadow shows only where the frame is not fully opaque.
        const TPixel framed = Add(Scale(fill, inner), Scale(border, body - inner));
        return Over(framed, shadow);
    });
}

// The order must match the buttons array in BuildSkin, which casts its index to this type.
enum TButtonKind { bkClose, bkMinimize, bkMaximize };
constexpr int SysW = 28, SysH = 20;

// A caption button: a rounded plate for hover and push, and a white glyph.
void DrawSystemButton(TPainter& p, int ox, int oy, TButtonKind kind, int state) {
    TPixel plate;
    float glyphOpacity = 1.0f;
    // The state numbers are indexes into States: 1 hover, 2 push, 3 disable. Normal and disable
    // set no plate colour and differ only in the strength of the glyph.
    switch (state) {
        case 1: plate = kind == bkClose ? Colour(0xE5484D) : Colour(0xFFFFFF, 0.22f); break;
        case 2: plate = kind == bkClose ? Colour(0xB8333A) : Colour(0x0B1F45, 0.30f); break;
        case 3: glyphOpacity = 0.38f; break;
        default: glyphOpacity = 0.95f; break;
    }
    const TPixel white = Colour(0xFFFFFF, glyphOpacity);
    p.Paint(ox, oy, SysW, SysH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const TPixel back = Scale(plate, Coverage(RoundRectDistance(x, y, 0, 0, SysW, SysH, 4, 4)));
        float g = 0;
        switch (kind) {
            case bkClose: {
                const float a = SegmentDistance(x, y, 9.5f, 5.5f, 18.5f, 14.5f, 0.75f);
                const float b = SegmentDistance(x, y, 18.5f, 5.5f, 9.5f, 14.5f, 0.75f);
                // The smaller of two distances describes the union of both strokes, so the
                // crossing is not painted twice. Both strokes run through 14,10, the centre of the
                // 28 x 20 cell.
                g = Coverage(std::min(a, b));
                break;
            }
            case bkMinimize:
                // One pixel row on the grid, so it stays sharp.
                g = Coverage(RoundRectDistance(x, y, 9, 13, 19, 14, 0, 0));
                break;
            case bkMaximize: {
                const float outer = RoundRectDistance(x, y, 9, 5, 19, 15, 1, 1);
                // Subtracting the shrunken square leaves only its one-pixel outline, so the plate
                // stays visible in the middle.
                g = Coverage(outer) - Coverage(outer + 1.0f);
                // A doubled top edge, as on a window's title bar.
                g = std::max(g, Coverage(RoundRectDistance(x, y, 9.5f, 5, 18.5f, 7, 0, 0)));
                break;
            }
        }
        return Over(Scale(white, g), back);
    });
}

// Push button art: a 24 x 24 rounded plate with a soft bottom shadow, its nine slices 5 / 14 / 5.
constexpr int BtnTile = 24, BtnCorner = 5;
struct TButtonStyle {
    std::uint32_t Top, Bottom, Border;
    float ShadowOpacity;
};
// Indexed by state, so the rows must keep the order of States.
constexpr TButtonStyle ButtonStyles[4] = {
    {0xFFFFFF, 0xECEEF2, 0xB3BAC4, 0.10f},  // normal
    {0xFFFFFF, 0xE3EDFC, clAccentLight, 0.12f},  // hover
    {0xD6E2F5, 0xE4EBF6, clAccentDark, 0.0f},    // push: pressed in, no shadow
    {0xF1F2F4, 0xF1F2F4, 0xD4D8DE, 0.0f},        // disable: flat and faint
};

void DrawButton(TPainter& p, int ox, int oy, const TButtonStyle& s) {
    p.Paint(ox, oy, BtnTile, BtnTile, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        // The plate stops one row above the tile's end. The shadow has the same shape moved down
        // by one pixel, so on the straight part it shows in row 23 only; styles without a shadow
        // leave that row empty.
        const float bottom = BtnTile - 1;
        const float shadow = Coverage(RoundRectDistance(x, y, 0, 1, BtnTile, bottom + 1, 4, 4));
        const float d = RoundRectDistance(x, y, 0, 0, BtnTile, bottom, 4, 4);
        const float body = Coverage(d), inner = Coverage(d + 1.0f);
        // The gradient runs over the middle rows only, so stretching the middle keeps it smooth.
        const float k = std::clamp((y - BtnCorner) / static_cast<float>(BtnTile - 2 * BtnCorner), 0.0f, 1.0f);
        // With corners of 5 in a tile of 24, k is 0 up to y = 5, 0.5 at y = 12 and 1 from y = 19
        // on.
        const TPixel fill = Mix(Colour(s.Top), Colour(s.Bottom), k);
        const TPixel framed = Add(Scale(fill, inner), Scale(Colour(s.Border), body - inner));
        return Over(framed, Scale(Colour(0x000000, s.ShadowOpacity), shadow));
    });
}

// Check box and radio box glyphs: a 14 x 14 mark centred in a 20 x 14 cell, so the control's text
// keeps a three-pixel gap from it on either side.
constexpr int GlyphW = 20, GlyphH = 14, GlyphPad = 3, Mark = 14;
struct TMarkStyle {
    std::uint32_t Fill, Border;
};
// Both mark tables are indexed by state in the order of States, with fill first and border second.
constexpr TMarkStyle Unchecked[4] = {
    {0xFFFFFF, 0x8D97A5}, {0xF0F6FF, clAccentLight}, {0xD6E2F5, clAccentDark}, {0xF1F2F4, 0xC9CED5}};
constexpr TMarkStyle Checked[4] = {
    {clAccent, 0x255CC0}, {clAccentLight, clAccent}, {clAccentDark, 0x1C4A9E}, {0xB7C1CF, 0xA9B3C2}};

void DrawGlyph(TPainter& p, int ox, int oy, bool radio, bool checked, int state) {
    const TMarkStyle& s = checked ? Checked[state] : Unchecked[state];
    const float l = GlyphPad, r = GlyphPad + Mark;
    p.Paint(ox, oy, GlyphW, GlyphH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        // The circle's centre is 10,7 and its radius 7, so it fills the same 14 x 14 square, from
        // x = 3 to 17, as the check box does.
        const float d = radio ? CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, Mark / 2.0f)
                              : RoundRectDistance(x, y, l, 0, r, Mark, 3, 3);
        const float body = Coverage(d), inner = Coverage(d + 1.0f);
        TPixel px = Add(Scale(Colour(s.Fill), inner), Scale(Colour(s.Border), body - inner));
        if (checked) {
            float m;
            if (radio) {
                m = CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, 2.6f);
            } else {
                // The check mark is two strokes sharing the point l + 5.9, 9.8, where it turns
                // upward. Its x values are relative to l, so the mark moves with the padding.
                const float a = SegmentDistance(x, y, l + 3.4f, 7.2f, l + 5.9f, 9.8f, 0.95f);
                const float b = SegmentDistance(x, y, l + 5.9f, 9.8f, l + 10.6f, 4.2f, 0.95f);
                m = std::min(a, b);
            }
            // Multiplying by inner keeps the white mark off the border, whatever its shape.
            px = Over(Scale(Colour(0xFFFFFF), Coverage(m) * inner), px);
        }
        return px;
    });
}

// Progress bar art: a 24 x 20 sunken track and a raised fill of the same shape.
constexpr int BarW = 24, BarH = 20, BarCorner = 5;

void DrawTrack(TPainter& p, int ox, int oy) {
    p.Paint(ox, oy, BarW, BarH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 0, 0, BarW, BarH, 4, 4);
        // The border takes the outermost pixel, so of the two rows darkened below only the second
        // one shows along the top.
        const float body = Coverage(d), inner = Coverage(d + 1.0f);
        // The inner shadow darkens the top row of the well.
        const TPixel fill = y < 2 ? Colour(0xD8DCE2) : Colour(0xE4E7EB);
        return Add(Scale(fill, inner), Scale(Colour(0xB5BCC6), body - inner));
    });
}

void DrawFill(TPainter& p, int ox, int oy) {
    p.Paint(ox, oy, BarW, BarH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 0, 0, BarW, BarH, 4, 4);
        const float body = Coverage(d), inner = Coverage(d + 1.0f);
        // With corners of 5 and a height of 20, the gradient covers rows 5 to 15 only, which is
        // the part that belongs to the stretchable middle slices.
        const float k = std::clamp((y - BarCorner) / static_cast<float>(BarH - 2 * BarCorner), 0.0f, 1.0f);
        TPixel fill = Mix(Colour(0x86B8F8), Colour(0x5596EE), k);
        if (y < 2) fill = Mix(fill, Colour(0xFFFFFF), 0.35f);
        return Add(Scale(fill, inner), Scale(Colour(0x3B78D8), body - inner));
    });
}

// The item list, in the order it is written.
struct TItem {
    std::string Name, Kind, Value;
};

// Collects what BuildSkin produces. Items keeps the order in which the list is written, while
// Slices finds a rectangle by name for the preview. Names must be unique: a repeated one would be
// listed twice, Text would return the first and Slices would hold the last.
class TSkin {
public:
    std::vector<TItem> Items;
    std::map<std::string, TSlice> Slices;

    void Slice(const std::string& name, TSlice s) {
        Slices[name] = s;
        Add(name, "text", std::to_string(s.X) + "," + std::to_string(s.Y) + "," + std::to_string(s.W) + "," +
                              std::to_string(s.H));
    }
    void Add(const std::string& name, const std::string& kind, const std::string& value) {
        Items.push_back({name, kind, value});
    }
    // Throws when the name is absent, which main reports as an error. The reference points into
    // Items, so a later Add may invalidate it.
    const std::string& Text(const std::string& name) const {
        for (const TItem& i : Items)
            if (i.Name == name) return i.Value;
        throw std::runtime_error("no item " + name);
    }
};

const char* const States[4] = {"normal", "hover", "push", "disable"};
// Column by column, each from top to bottom. ControlSlices and NineSlice address their pieces by
// position in this array, so the three orders must change together.
const char* const ControlPieces[9] = {"lefttop",  "left",   "leftbottom", "middletop",  "middle",
                                      "middlebottom", "righttop", "right", "rightbottom"};

// Nine control slices cut from a tile with corner size c on every side.
void ControlSlices(TSkin& skin, const std::string& prefix, int x, int y, int w, int h, int c) {
    // What is left between the corners. For the normal button at 0,64 with size 24 and corner 5,
    // both are 14, and the middle piece is written as "5,69,14,14". The corner must be less than
    // half of each side.
    const int mw = w - 2 * c, mh = h - 2 * c;
    const TSlice pieces[9] = {{x, y, c, c},          {x, y + c, c, mh},          {x, y + h - c, c, c},
                              {x + c, y, mw, c},     {x + c, y + c, mw, mh},     {x + c, y + h - c, mw, c},
                              {x + w - c, y, c, c},  {x + w - c, y + c, c, mh},  {x + w - c, y + h - c, c, c}};
    for (int k = 0; k < 9; ++k) skin.Slice(prefix + ControlPieces[k], pieces[k]);
}

// Image layout.
constexpr int ImageW = 200, ImageH = 120;
constexpr int SysX = 80, SysY = 0;
constexpr int BtnY = 64;
constexpr int TrackX = 96, FillX = 120, BarY = 64;
constexpr int CheckY = 90, RadioY = 106;

TSkin BuildSkin(TPainter& p) {
    TSkin skin;
    skin.Add("src_image", "image", "src_image.png");
    skin.Add("font_window_caption", "font", "\"DejaVu Sans\" 9 0xFFFFFF bold");

    // Frame: the active template at x 0, the inactive one at x 40.
    DrawFrame(p, 0, 0, ActiveFrame);
    DrawFrame(p, TemplateW, 0, InactiveFrame);
    // Corners are 12 pixels because the body's top rounding ends at x = 3 + 8 = 11. Pieces cut
    // from x = 12 on are therefore the same in every column and can be stretched without
    // distorting a curve.
    const int cw = 12, bh = 12, tw = 4, cr = TemplateW - cw;
    const struct {
        const char* Piece;
        TSlice S;
    } frame[9] = {
        {"lefttop", {0, 0, cw, FrameTop}},
        {"righttop", {cr, 0, cw, FrameTop}},
        {"leftbottom", {0, TemplateH - bh, cw, bh}},
        {"rightbottom", {cr, TemplateH - bh, cw, bh}},
        {"left", {0, FrameTop, FrameLeft, tw}},
        {"right", {TemplateW - FrameRight, FrameTop, FrameRight, tw}},
        {"top", {cw, 0, tw, FrameTop}},
        {"bottom", {cw, TemplateH - FrameBottom, tw, FrameBottom}},
        {"bckg", {cw, FrameTop, 8, 8}},
    };
    for (const auto& f : frame)
        for (int active = 0; active < 2; ++active) {
            TSlice s = f.S;
            // Both templates have the same geometry, so the inactive slice is the active one moved
            // right by one template width.
            if (!active) s.X += TemplateW;
            skin.Slice(std::string("window_src_wnd_") + (active ? "active_" : "inactive_") + f.Piece, s);
        }

    const char* const buttons[3] = {"close", "minimize", "maximize"};
    for (int b = 0; b < 3; ++b)
        for (int st = 0; st < 4; ++st) {
            // One row for each button and one column for each state: maximize pushed is b = 2, st
            // = 2, which gives "136,40,28,20".
            const TSlice s{SysX + st * SysW, SysY + b * SysH, SysW, SysH};
            DrawSystemButton(p, s.X, s.Y, static_cast<TButtonKind>(b), st);
            skin.Slice(std::string("window_src_button_") + buttons[b] + "_" + States[st], s);
        }
    // Caption buttons from the right: close, maximize, minimize, two pixels apart.
    skin.Add("window_pos_button_close", "text", "$form.width-34,6");
    // The three x offsets are 30 apart, the 28 pixels of a button plus the gap. In a window 345
    // wide minimize starts at 251, maximize at 281 and close at 311. A change of SysW has to be
    // carried into these texts by hand.
    skin.Add("window_pos_button_minimize", "text", "$form.width-94,6");
    skin.Add("window_pos_button_maximize", "text", "$form.width-64,6");
    // In a window 345 wide this starts at 12 and is 233 wide, so it ends at 245, before the
    // minimize button at 251. Its rows end at 3 + 26 = 29, where the separator begins.
    skin.Add("window_pos_caption", "text", "12,3,$form.width-112,26");
    skin.Add("window_pos_caption_align", "text", "0");
    // Starts at row 4, right below the top edge strip, and ends at row 29. At width 345 it stops
    // at 6 + 243 = 249, two pixels before the minimize button.
    skin.Add("window_size_caption", "text", "6,4,$form.width-102,25");
    skin.Add("window_size_min", "text", "0,0,200,120");
    skin.Add("window_size_lefttop", "text", "0,0,10,10");
    skin.Add("window_size_top", "text", "10,0,$form.width-20,4");
    skin.Add("window_size_righttop", "text", "$form.width-10,0,10,10");
    skin.Add("window_size_right", "text", "$form.width-5,10,5,$form.height-20");
    // This corner is 12 pixels where the others are 10, so it overlaps the ends of the right and
    // bottom strips by two pixels.
    skin.Add("window_size_rightbottom", "text", "$form.width-12,$form.height-12,12,12");
    skin.Add("window_size_bottom", "text", "10,$form.height-6,$form.width-20,6");
    skin.Add("window_size_leftbottom", "text", "0,$form.height-10,10,10");
    skin.Add("window_size_left", "text", "0,10,5,$form.height-20");

    for (int st = 0; st < 4; ++st) {
        DrawButton(p, st * BtnTile, BtnY, ButtonStyles[st]);
        ControlSlices(skin, std::string("src_button_") + States[st] + "_", st * BtnTile, BtnY, BtnTile, BtnTile,
                      BtnCorner);
    }
    for (int radio = 0; radio < 2; ++radio)
        for (int st = 0; st < 4; ++st)
            for (int checked = 0; checked < 2; ++checked) {
                // Unchecked and checked alternate within each state, giving eight cells in a row.
                // A checked hover radio box is column 1 * 2 + 1 = 3, so its slice is
                // "60,106,20,14".
                const TSlice s{(st * 2 + checked) * GlyphW, radio ? RadioY : CheckY, GlyphW, GlyphH};
                DrawGlyph(p, s.X, s.Y, radio != 0, checked != 0, st);
                skin.Slice(std::string(radio ? "src_radiobox_" : "src_checkbox_") + (checked ? "checked_" : "unchecked_") +
                               States[st],
                           s);
            }
    DrawTrack(p, TrackX, BarY);
    DrawFill(p, FillX, BarY);
    ControlSlices(skin, "src_horizontal_progressbar_bckg_", TrackX, BarY, BarW, BarH, BarCorner);
    ControlSlices(skin, "src_horizontal_progressbar_fill_", FillX, BarY, BarW, BarH, BarCorner);
    return skin;
}

void WriteList(const TSkin& skin, const std::string& fileName) {
    // Binary mode keeps the line ends as plain "\n" on every platform, so the list has the same
    // bytes wherever it is generated. A file that cannot be opened is noticed by the check after
    // the writes.
    std::ofstream out(fileName, std::ios::binary);
    out << "# Kestrova default skin: the item list for \"kvs pack\". Written by skin_generator from the same\n"
           "# rectangles it draws src_image.png with; edit the generator, not this file.\n";
    for (const TItem& i : skin.Items) out << i.Name << " = " << i.Kind << " " << i.Value << "\n";
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

// ---- Preview: composes windows from the slices as the library does, without text. ----

// Left-to-right evaluation of the metric expressions this skin uses (+ - * / on integers and the two
// form variables), enough to place its pieces.
int Evaluate(std::string e, int w, int h) {
    // Puts the numbers in place of the names before any arithmetic, so "$form.width-34" at width
    // 345 becomes "345-34". Each pass removes one occurrence, and digits never bring a name back,
    // so the loop ends.
    for (const auto& [name, v] : {std::pair<std::string, int>{"$form.width", w}, {"$form.height", h}})
        for (std::size_t at; (at = e.find(name)) != std::string::npos;) e.replace(at, name.size(), std::to_string(v));
    // Starting from 0 with '+' makes the first number the running value. An empty expression gives
    // 0.
    double acc = 0;
    char op = '+';
    std::string term;
    const auto apply = [&] {
        if (term.empty()) return;
        const double n = std::stod(term);
        // Applies the operator that stood before the term, not the one just read. There is no
        // precedence: "2+3*4" would give 20.
        acc = op == '+' ? acc + n : op == '-' ? acc - n : op == '*' ? acc * n : acc / n;
        term.clear();
    };
    for (char c : e) {
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            apply();
            op = c;
        } else if (c != ' ') {
            term += c;
        }
    }
    apply();
    return static_cast<int>(acc);
}

// Evaluates one comma-separated field of an item, counted from 0. For window_pos_button_close at
// width 345, field 0 gives 311 and field 1 gives 6. A field past the end gives 0, but an unknown
// item name throws.
int Field(const TSkin& skin, const std::string& name, int index, int w, int h) {
    const std::string& t = skin.Text(name);
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = t.find(',', start);
        if (start == std::string::npos) return 0;
        ++start;
    }
    // For the last field find returns npos, and substr then simply takes the rest of the text.
    return Evaluate(t.substr(start, t.find(',', start) - start), w, h);
}

// Nearest-neighbour stretch of slice s of the source into (x0, y0, x1, y1); write replaces the
// destination pixels (alpha included), otherwise the slice is blended over them.
void Stretch(const TPainter& src, const TSlice& s, TPainter& dst, int x0, int y0, int x1, int y1, bool write) {
    // Right and bottom are exclusive. Returning on an empty target also keeps the divisions below
    // from dividing by zero, as when a control is no larger than its corners.
    if (x1 <= x0 || y1 <= y0 || s.W <= 0 || s.H <= 0) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Only the pixel is skipped; the scale still comes from the whole target, so a clipped
            // picture is not squeezed.
            if (x < 0 || y < 0 || x >= dst.Width() || y >= dst.Height()) continue;
            // Integer division repeats or drops source pixels: a slice 4 wide drawn 12 wide uses
            // each column three times. The result stays below s.W and s.H, so neighbouring slices
            // are never read.
            const TPixel& px = src.Get(s.X + (x - x0) * s.W / (x1 - x0), s.Y + (y - y0) * s.H / (y1 - y0));
            if (write) dst.Set(x, y, px);
            else dst.Blend(x, y, px);
        }
}

// Repeats the slice from the target's top left corner at its own size. Unlike Stretch it does not
// clip, so the target must lie inside dst, and the slice must not be empty.
void Tile(const TPainter& src, const TSlice& s, TPainter& dst, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dst.Set(x, y, src.Get(s.X + (x - x0) % s.W, s.Y + (y - y0) % s.H));
}

void NineSlice(const TSkin& skin, const TPainter& src, const std::string& prefix, TPainter& dst, int l, int t,
               int w, int h) {
    const auto S = [&](int k) { return skin.Slices.at(prefix + ControlPieces[k]); };
    const int W = w, H = h;
    // Each row is left, top, right and bottom within the control, in ControlPieces order. Corners
    // keep their size and the rest takes what remains: a 137 x 65 button with corners of 5 has its
    // middle from 5,5 to 132,60.
    const int dest[9][4] = {{0, 0, S(0).W, S(0).H},
                            {0, S(0).H, S(1).W, H - S(2).H},
                            {0, H - S(2).H, S(2).W, H},
                            {S(0).W, 0, W - S(6).W, S(3).H},
                            {S(1).W, S(3).H, W - S(7).W, H - S(5).H},
                            {S(2).W, H - S(5).H, W - S(8).W, H},
                            {W - S(6).W, 0, W, S(6).H},
                            {W - S(7).W, S(6).H, W, H - S(8).H},
                            {W - S(8).W, H - S(8).H, W, H}};
    // Blending rather than writing lets the window show through the rounded corners and the
    // button's faint shadow.
    for (int k = 0; k < 9; ++k)
        Stretch(src, S(k), dst, l + dest[k][0], t + dest[k][1], l + dest[k][2], t + dest[k][3], false);
}

// Writes the part (x, y, w, h) of a window picture, enlarged zoom times, over a checked grey desk.
void SaveOnDesk(const TPainter& win, int x0, int y0, int w, int h, int zoom, const std::string& fileName) {
    // The part may reach beyond the window, even to negative coordinates; there only the desk is
    // drawn. The squares are 16 output pixels whatever the zoom.
    TPainter desk(w * zoom, h * zoom);
    for (int y = 0; y < desk.Height(); ++y)
        for (int x = 0; x < desk.Width(); ++x) {
            const int wx = x0 + x / zoom, wy = y0 + y / zoom;
            TPixel px = Colour(((x / 16 + y / 16) % 2) ? 0xC8CDD3 : 0xBCC2C9);
            if (wx >= 0 && wy >= 0 && wx < win.Width() && wy < win.Height()) px = Over(win.Get(wx, wy), px);
            desk.Set(x, y, px);
        }
    desk.SavePNG(fileName);
}

void Preview(const TSkin& skin, const TPainter& src, int W, int H, bool active, int closeState,
             const std::string& fileName) {
    // The frame pieces are written with their alpha into this separate picture, and the desk is
    // added only on saving, so the shadow is blended once, against the desk.
    TPainter win(W, H);
    const std::string a = active ? "window_src_wnd_active_" : "window_src_wnd_inactive_";
    const auto S = [&](const char* piece) { return skin.Slices.at(a + piece); };
    Stretch(src, S("lefttop"), win, 0, 0, S("lefttop").W, S("lefttop").H, true);
    Stretch(src, S("top"), win, S("lefttop").W, 0, W - S("righttop").W, S("top").H, true);
    Stretch(src, S("righttop"), win, W - S("righttop").W, 0, W, S("righttop").H, true);
    Stretch(src, S("left"), win, 0, S("lefttop").H, S("left").W, H - S("leftbottom").H, true);
    Stretch(src, S("right"), win, W - S("right").W, S("righttop").H, W, H - S("rightbottom").H, true);
    Stretch(src, S("leftbottom"), win, 0, H - S("leftbottom").H, S("leftbottom").W, H, true);
    Stretch(src, S("rightbottom"), win, W - S("rightbottom").W, H - S("rightbottom").H, W, H, true);
    Stretch(src, S("bottom"), win, S("leftbottom").W, H - S("bottom").H, W - S("rightbottom").W, H, true);
    // The tiles start at the inner edges of the side slices and so cover the inner 6 x 5 pixels of
    // each bottom corner slice. The template holds plain body colour there, so nothing visible is
    // lost.
    Tile(src, S("bckg"), win, S("left").W, S("top").H, W - S("right").W, H - S("bottom").H);
    const char* const buttons[3] = {"close", "minimize", "maximize"};
    for (int b = 0; b < 3; ++b) {
        // Only the close button takes the requested state, an index into States; the other two are
        // drawn normal.
        const TSlice s = skin.Slices.at(std::string("window_src_button_") + buttons[b] + "_" +
                                        States[b == 0 ? closeState : 0]);
        const std::string pos = std::string("window_pos_button_") + buttons[b];
        const int x = Field(skin, pos, 0, W, H), y = Field(skin, pos, 1, W, H);
        // Blended, because the plates are partly transparent and the caption gradient has to show
        // through.
        Stretch(src, s, win, x, y, x + s.W, y + s.H, false);
    }
    // The demo's skinned controls, moved by the frame's left and top as attaching does.
    const int dx = S("left").W, dy = S("top").H;
    NineSlice(skin, src, "src_button_normal_", win, 8 + dx, 8 + dy, 137, 65);
    NineSlice(skin, src, "src_button_hover_", win, 152 + dx, 8 + dy, 73, 28);
    NineSlice(skin, src, "src_button_disable_", win, 152 + dx, 46 + dy, 73, 28);
    NineSlice(skin, src, "src_horizontal_progressbar_bckg_", win, 8 + dx, 88 + dy, 217, 20);
    // The fill is composed at the full bar size first and then cut. Its left 108 of 217 columns,
    // about half, are copied unscaled, so the right end is a straight cut and the rounding is not
    // squeezed into the shorter width.
    TPainter fill(217, 20);
    NineSlice(skin, src, "src_horizontal_progressbar_fill_", fill, 0, 0, 217, 20);
    Stretch(fill, {0, 0, 108, 20}, win, 8 + dx, 88 + dy, 116 + dx, 108 + dy, false);
    const struct {
        const char* Name;
        int X, Y, W, H;
        bool Right;
    } glyphs[] = {
        {"src_checkbox_unchecked_normal", 232, 8, 89, 25, false}, {"src_checkbox_checked_hover", 230, 32, 91, 25, true},
        {"src_checkbox_unchecked_disable", 230, 56, 91, 25, false}, {"src_checkbox_checked_disable", 230, 80, 91, 25, true},
        {"src_radiobox_checked_normal", 8, 120, 89, 20, false},   {"src_radiobox_unchecked_push", 8, 144, 89, 20, true},
        {"src_radiobox_unchecked_disable", 104, 120, 89, 20, false}, {"src_radiobox_checked_disable", 104, 144, 89, 20, true},
    };
    for (const auto& g : glyphs) {
        const TSlice s = skin.Slices.at(g.Name);
        // Glyphs sit at the left or right end of the control's box and are centred in its height.
        // The checked hover box lands at x = 6 + 230 + 91 - 20 = 307 and y = 30 + 32 + 5 = 67.
        const int x = dx + (g.Right ? g.X + g.W - s.W : g.X), y = dy + g.Y + (g.H - s.H) / 2;
        Stretch(src, s, win, x, y, x + s.W, y + s.H, false);
    }
    // Shown on a mid-grey desk, so the shadow and the rounding can be judged.
    constexpr int Margin = 12;
    SaveOnDesk(win, -Margin, -Margin, W + 2 * Margin, H + 2 * Margin, 2, fileName + ".png");
    // Close-ups of the caption's right end and the bottom left corner, each reaching 4 pixels
    // beyond the window to include the outer edge of the shadow. The first is 114 * 6 = 684 pixels
    // wide.
    SaveOnDesk(win, W - 110, -4, 114, 36, 6, fileName + "-caption.png");
    SaveOnDesk(win, -4, H - 20, 60, 24, 8, fileName + "-corner.png");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string outDir = ".", previewDir;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // A "--preview" without a directory after it falls through to the usage error, as does
            // any other argument that begins with "--". Of several plain arguments the last one
            // becomes the output directory.
            if (arg == "--preview" && i + 1 < argc) previewDir = argv[++i];
            else if (arg.rfind("--", 0) != 0) outDir = arg;
            else throw std::runtime_error("usage: skin_generator [OUTDIR] [--preview DIR]");
        }
        TPainter image(ImageW, ImageH);
        // Draws into image and fills the item list in one pass, so it has to run before either
        // file is saved.
        const TSkin skin = BuildSkin(image);
        image.SavePNG(outDir + "/src_image.png");
        WriteList(skin, outDir + "/skin.txt");
        if (!previewDir.empty()) {
            Preview(skin, image, 345, 287, true, 0, previewDir + "/window-active");
            Preview(skin, image, 520, 360, false, 1, previewDir + "/window-inactive-wide");
            // Shows the whole source image four times enlarged over a white and grey check
            // pattern, which makes its transparent areas visible.
            TPainter big(ImageW * 4, ImageH * 4);
            Stretch(image, {0, 0, ImageW, ImageH}, big, 0, 0, ImageW * 4, ImageH * 4, true);
            TPainter shown(big.Width(), big.Height());
            for (int y = 0; y < big.Height(); ++y)
                for (int x = 0; x < big.Width(); ++x)
                    shown.Set(x, y, Over(big.Get(x, y), Colour(((x / 8 + y / 8) % 2) ? 0xFFFFFF : 0xD0D0D0)));
            shown.SavePNG(previewDir + "/src_image-x4.png");
        }
        std::printf("wrote %s/src_image.png and %s/skin.txt (%zu items)\n", outDir.c_str(), outDir.c_str(),
                    skin.Items.size());
        return 0;
    } catch (const std::exception& e) {
        // Errors thrown by any step end here with exit code 1; files written before the error stay
        // on disk.
        std::fprintf(stderr, "skin_generator: %s\n", e.what());
        return 1;
    }
}
