// SPDX-License-Identifier: MIT
// The default skin's art: a light window with a blue caption bar, a thin drop shadow and slightly
// rounded corners, drawn from signed-distance shapes; the item list is written from the same slice
// rectangles the pictures are drawn at.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "skins/generator/SkinArt.h"

namespace Kestrova::SkinArt {

namespace {

// Palette. Colours are 0xRRGGBB.
constexpr std::uint32_t clFace = 0xF4F5F7;         // window body and frame centre
constexpr std::uint32_t clAccent = 0x2F6FDE;       // selection and focus colour
constexpr std::uint32_t clAccentLight = 0x4A86E8;
constexpr std::uint32_t clAccentDark = 0x2458BE;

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
constexpr int FrameTop = CaptionBottom + 1;
constexpr int FrameLeft = 6, FrameRight = 6, FrameBottom = 7;
constexpr float RadiusTop = 8, RadiusBottom = 6;
constexpr int TemplateW = 40, TemplateH = 48;

// Draws a small complete window frame at (ox, oy); the nine frame slices are cut from it.
void DrawFrame(TPainter& p, int ox, int oy, const TFrameStyle& s) {
    const float l = ShadowSide, t = ShadowTop, r = TemplateW - ShadowSide, b = TemplateH - ShadowBottom;
    p.Paint(ox, oy, TemplateW, TemplateH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        // Shadow: the body moved one pixel down, fading out over four pixels.
        const float ds = RoundRectDistance(x, y, l, t + 1, r, b + 1, RadiusTop, RadiusBottom);
        const float fade = ds <= 0 ? 1.0f : std::max(0.0f, 1.0f - ds / 4.0f);
        const TPixel shadow = Colour(0x000000, s.Shadow * fade * fade);
        const float d = RoundRectDistance(x, y, l, t, r, b, RadiusTop, RadiusBottom);
        const float body = p.Coverage(d);
        const float inner = p.Coverage(d + 1.0f);
        const bool caption = y < static_cast<float>(FrameTop);
        const TPixel border = Colour(caption ? s.CaptionBorder : s.BodyBorder);
        TPixel fill;
        if (y < static_cast<float>(CaptionBottom)) {
            const float k = std::clamp((y - t - 1) / static_cast<float>(CaptionBottom - ShadowTop - 2), 0.0f, 1.0f);
            fill = Mix(Colour(s.CaptionTop), Colour(s.CaptionBottom), k);
            if (y < t + 2) fill = Mix(fill, Colour(0xFFFFFF), 0.18f);  // a light rim along the top
        } else if (y < static_cast<float>(FrameTop)) {
            fill = Colour(s.Separator);
        } else {
            fill = Colour(clFace);
        }
        const TPixel framed = Add(Scale(fill, inner), Scale(border, body - inner));
        return Over(framed, shadow);
    });
}

enum TButtonKind { bkClose, bkMinimize, bkMaximize };
constexpr int SysW = 28, SysH = 20;

// A caption button: a rounded plate for hover and push, and a white glyph.
void DrawSystemButton(TPainter& p, int ox, int oy, TButtonKind kind, int state) {
    TPixel plate;
    float glyphOpacity = 1.0f;
    switch (state) {
        case 1: plate = kind == bkClose ? Colour(0xE5484D) : Colour(0xFFFFFF, 0.22f); break;
        case 2: plate = kind == bkClose ? Colour(0xB8333A) : Colour(0x0B1F45, 0.30f); break;
        case 3: glyphOpacity = 0.38f; break;
        default: glyphOpacity = 0.95f; break;
    }
    const TPixel white = Colour(0xFFFFFF, glyphOpacity);
    p.Paint(ox, oy, SysW, SysH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const TPixel back = Scale(plate, p.Coverage(RoundRectDistance(x, y, 0, 0, SysW, SysH, 4, 4)));
        float g = 0;
        switch (kind) {
            case bkClose: {
                const float a = SegmentDistance(x, y, 9.5f, 5.5f, 18.5f, 14.5f, 0.75f);
                const float b = SegmentDistance(x, y, 18.5f, 5.5f, 9.5f, 14.5f, 0.75f);
                g = p.Coverage(std::min(a, b));
                break;
            }
            case bkMinimize:
                // One pixel row on the grid, so it stays sharp.
                g = p.Coverage(RoundRectDistance(x, y, 9, 13, 19, 14, 0, 0));
                break;
            case bkMaximize: {
                const float outer = RoundRectDistance(x, y, 9, 5, 19, 15, 1, 1);
                g = p.Coverage(outer) - p.Coverage(outer + 1.0f);
                // A doubled top edge, as on a window's title bar.
                g = std::max(g, p.Coverage(RoundRectDistance(x, y, 9.5f, 5, 18.5f, 7, 0, 0)));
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
constexpr TButtonStyle ButtonStyles[4] = {
    {0xFFFFFF, 0xECEEF2, 0xB3BAC4, 0.10f},  // normal
    {0xFFFFFF, 0xE3EDFC, clAccentLight, 0.12f},  // hover
    {0xD6E2F5, 0xE4EBF6, clAccentDark, 0.0f},    // push: pressed in, no shadow
    {0xF1F2F4, 0xF1F2F4, 0xD4D8DE, 0.0f},        // disable: flat and faint
};

void DrawButton(TPainter& p, int ox, int oy, const TButtonStyle& s) {
    p.Paint(ox, oy, BtnTile, BtnTile, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float bottom = BtnTile - 1;
        const float shadow = p.Coverage(RoundRectDistance(x, y, 0, 1, BtnTile, bottom + 1, 4, 4));
        const float d = RoundRectDistance(x, y, 0, 0, BtnTile, bottom, 4, 4);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        // The gradient runs over the middle rows only, so stretching the middle keeps it smooth.
        const float k = std::clamp((y - BtnCorner) / static_cast<float>(BtnTile - 2 * BtnCorner), 0.0f, 1.0f);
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
constexpr TMarkStyle Unchecked[4] = {
    {0xFFFFFF, 0x8D97A5}, {0xF0F6FF, clAccentLight}, {0xD6E2F5, clAccentDark}, {0xF1F2F4, 0xC9CED5}};
constexpr TMarkStyle Checked[4] = {
    {clAccent, 0x255CC0}, {clAccentLight, clAccent}, {clAccentDark, 0x1C4A9E}, {0xB7C1CF, 0xA9B3C2}};

void DrawGlyph(TPainter& p, int ox, int oy, bool radio, bool checked, int state) {
    const TMarkStyle& s = checked ? Checked[state] : Unchecked[state];
    const float l = GlyphPad, r = GlyphPad + Mark;
    p.Paint(ox, oy, GlyphW, GlyphH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = radio ? CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, Mark / 2.0f)
                              : RoundRectDistance(x, y, l, 0, r, Mark, 3, 3);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        TPixel px = Add(Scale(Colour(s.Fill), inner), Scale(Colour(s.Border), body - inner));
        if (checked) {
            float m;
            if (radio) {
                m = CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, 2.6f);
            } else {
                const float a = SegmentDistance(x, y, l + 3.4f, 7.2f, l + 5.9f, 9.8f, 0.95f);
                const float b = SegmentDistance(x, y, l + 5.9f, 9.8f, l + 10.6f, 4.2f, 0.95f);
                m = std::min(a, b);
            }
            px = Over(Scale(Colour(0xFFFFFF), p.Coverage(m) * inner), px);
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
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        // The inner shadow darkens the top row of the well.
        const TPixel fill = y < 2 ? Colour(0xD8DCE2) : Colour(0xE4E7EB);
        return Add(Scale(fill, inner), Scale(Colour(0xB5BCC6), body - inner));
    });
}

void DrawFill(TPainter& p, int ox, int oy) {
    p.Paint(ox, oy, BarW, BarH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 0, 0, BarW, BarH, 4, 4);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        const float k = std::clamp((y - BarCorner) / static_cast<float>(BarH - 2 * BarCorner), 0.0f, 1.0f);
        TPixel fill = Mix(Colour(0x86B8F8), Colour(0x5596EE), k);
        if (y < 2) fill = Mix(fill, Colour(0xFFFFFF), 0.35f);
        return Add(Scale(fill, inner), Scale(Colour(0x3B78D8), body - inner));
    });
}

}  // namespace

namespace {

// Image layout (200 x 120).
constexpr int SysX = 80, SysY = 0;
constexpr int BtnY = 64;
constexpr int TrackX = 96, FillX = 120, BarY = 64;
constexpr int CheckY = 90, RadioY = 106;

}  // namespace

TSkin BuildDefaultSkin(TPainter& p) {
    TSkin skin;
    skin.Add("src_image", "image", "src_image.png");
    skin.Add("font_window_caption", "font", "\"DejaVu Sans\" 9 0xFFFFFF bold");
    // The light theme the platform draws plain controls in anyway, declared so that a program sees
    // what this skin shows. No control fonts: the controls keep the program's own.
    Palette(skin, {0xFFFFFF, 0x000000, 0xF0F0F0, 0x000000, 0xFFFFFF, 0xA0A0A0, 0x0078D7, 0xA0A0A0});

    // Frame: the active template at x 0, the inactive one at x 40.
    DrawFrame(p, 0, 0, ActiveFrame);
    DrawFrame(p, TemplateW, 0, InactiveFrame);
    FrameSlices(skin, {TemplateW, TemplateH, 12, 12, FrameTop, FrameLeft, FrameRight, FrameBottom});

    SystemButtonSlices(skin, SysX, SysY, SysW, SysH, [&p](int kind, int state, const TSlice& s) {
        DrawSystemButton(p, s.X, s.Y, static_cast<TButtonKind>(kind), state);
    });
    // Caption buttons from the right: close, maximize, minimize, two pixels apart.
    skin.Add("window_pos_button_close", "text", "$form.width-34,6");
    skin.Add("window_pos_button_minimize", "text", "$form.width-94,6");
    skin.Add("window_pos_button_maximize", "text", "$form.width-64,6");
    skin.Add("window_pos_caption", "text", "12,3,$form.width-112,26");
    skin.Add("window_pos_caption_align", "text", "0");
    skin.Add("window_size_caption", "text", "6,4,$form.width-102,25");
    skin.Add("window_size_min", "text", "0,0,200,120");
    skin.Add("window_size_lefttop", "text", "0,0,10,10");
    skin.Add("window_size_top", "text", "10,0,$form.width-20,4");
    skin.Add("window_size_righttop", "text", "$form.width-10,0,10,10");
    skin.Add("window_size_right", "text", "$form.width-5,10,5,$form.height-20");
    skin.Add("window_size_rightbottom", "text", "$form.width-12,$form.height-12,12,12");
    skin.Add("window_size_bottom", "text", "10,$form.height-6,$form.width-20,6");
    skin.Add("window_size_leftbottom", "text", "0,$form.height-10,10,10");
    skin.Add("window_size_left", "text", "0,10,5,$form.height-20");

    for (int st = 0; st < 4; ++st) {
        DrawButton(p, st * BtnTile, BtnY, ButtonStyles[st]);
        ControlSlices(skin, std::string("src_button_") + States[st] + "_", st * BtnTile, BtnY, BtnTile, BtnTile,
                      BtnCorner);
    }
    GlyphSlices(skin, GlyphW, GlyphH, CheckY, RadioY, [&p](bool radio, bool checked, int state, const TSlice& s) {
        DrawGlyph(p, s.X, s.Y, radio, checked, state);
    });
    DrawTrack(p, TrackX, BarY);
    DrawFill(p, FillX, BarY);
    ControlSlices(skin, "src_horizontal_progressbar_bckg_", TrackX, BarY, BarW, BarH, BarCorner);
    ControlSlices(skin, "src_horizontal_progressbar_fill_", FillX, BarY, BarW, BarH, BarCorner);
    return skin;
}


}  // namespace Kestrova::SkinArt
