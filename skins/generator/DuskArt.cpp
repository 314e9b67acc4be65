// SPDX-License-Identifier: MIT
// The dusk skin's art: a dark window with fully rounded corners floating on a wide, soft shadow,
// round caption buttons and violet accents. It shares nothing with the default skin but the item
// catalogue; its slices are cut from the same rectangles the pictures are drawn at.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "skins/generator/SkinArt.h"

namespace Kestrova::SkinArt {

namespace {

constexpr std::uint32_t clAccent = 0x8B7CF6;
constexpr std::uint32_t clAccentLight = 0xA99DFA;
constexpr std::uint32_t clAccentDark = 0x6C5CE0;
constexpr std::uint32_t clAccentDeep = 0x5040B8;
// Text: the caption's and the labels'; brighter under the pointer, dimmer pushed and disabled.
constexpr std::uint32_t clText = 0xE6E8EE;
constexpr std::uint32_t clTextBright = 0xFFFFFF;
constexpr std::uint32_t clTextPushed = 0xC8CBD3;
constexpr std::uint32_t clTextDisabled = 0x80858F;

// Frame geometry: the body sits inside a shadow that is widest below it; every corner is round.
constexpr int ShadowSide = 10, ShadowTop = 6, ShadowBottom = 14;
constexpr float Radius = 10;
constexpr int CaptionH = 30;                   // caption rows of the body
constexpr int FrameTop = ShadowTop + CaptionH;  // first row of the window's background
constexpr int FrameLeft = ShadowSide + 2, FrameRight = ShadowSide + 2, FrameBottom = ShadowBottom + 2;
constexpr int TemplateW = 64, TemplateH = 72;
constexpr int CornerW = ShadowSide + 12, CornerBottomH = ShadowBottom + 12;

struct TFrameStyle {
    std::uint32_t CaptionTop, CaptionBottom, Body, Border, Rim;
    float Shadow;  // opacity of the shadow at the body's edge
};
constexpr TFrameStyle ActiveFrame{0x2E323B, 0x272A31, 0x22252B, 0x3C414C, 0x5A6070, 0.55f};
constexpr TFrameStyle InactiveFrame{0x25282E, 0x222429, 0x1E2024, 0x31353C, 0x3E434C, 0.28f};

// A complete small window at (ox, oy); the frame's slices are cut from it.
void DrawFrame(TPainter& p, int ox, int oy, const TFrameStyle& s) {
    const float l = ShadowSide, t = ShadowTop, r = TemplateW - ShadowSide, b = TemplateH - ShadowBottom;
    p.Paint(ox, oy, TemplateW, TemplateH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        // A soft shadow: the body moved three pixels down, fading over ten pixels.
        const float ds = RoundRectDistance(x, y, l, t + 3, r, b + 3, Radius, Radius);
        const float fade = ds <= 0 ? 1.0f : std::max(0.0f, 1.0f - ds / 10.0f);
        const TPixel shadow = Colour(0x000000, s.Shadow * fade * fade);
        const float d = RoundRectDistance(x, y, l, t, r, b, Radius, Radius);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        TPixel fill;
        if (y < t + static_cast<float>(CaptionH)) {
            const float k = std::clamp((y - t) / static_cast<float>(CaptionH), 0.0f, 1.0f);
            fill = Mix(Colour(s.CaptionTop), Colour(s.CaptionBottom), k);
        } else {
            fill = Colour(s.Body);
        }
        // A light rim along the top edge, the border everywhere else.
        const TPixel border = Colour(y < t + 3 ? s.Rim : s.Border);
        const TPixel framed = Add(Scale(fill, inner), Scale(border, body - inner));
        return Over(framed, shadow);
    });
}

enum TButtonKind { bkClose, bkMinimize, bkMaximize };
constexpr int SysW = 24, SysH = 24;

// A round caption button: a disc that lights up on hover, and a thin glyph.
void DrawSystemButton(TPainter& p, int ox, int oy, TButtonKind kind, int state) {
    TPixel disc;
    float glyphOpacity = 0.85f;
    switch (state) {
        case 1: disc = kind == bkClose ? Colour(0xE5566B) : Colour(0x4A505C); glyphOpacity = 1.0f; break;
        case 2: disc = kind == bkClose ? Colour(0xB83A4E) : Colour(0x1A1C21); glyphOpacity = 1.0f; break;
        case 3: disc = Colour(0x30343B, 0.6f); glyphOpacity = 0.30f; break;
        default: disc = Colour(0x363A43); break;
    }
    const TPixel glyphColour = Colour(0xE8EAF0, glyphOpacity);
    p.Paint(ox, oy, SysW, SysH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const TPixel back = Scale(disc, p.Coverage(CircleDistance(x, y, 12, 12, 9)));
        float g = 0;
        switch (kind) {
            case bkClose:
                g = p.Coverage(std::min(SegmentDistance(x, y, 8.5f, 8.5f, 15.5f, 15.5f, 0.7f),
                                      SegmentDistance(x, y, 15.5f, 8.5f, 8.5f, 15.5f, 0.7f)));
                break;
            case bkMinimize:
                g = p.Coverage(SegmentDistance(x, y, 8, 12, 16, 12, 0.7f));
                break;
            case bkMaximize: {
                const float ring = CircleDistance(x, y, 12, 12, 4.2f);
                g = p.Coverage(std::abs(ring) - 0.7f);
                break;
            }
        }
        return Over(Scale(glyphColour, g), back);
    });
}

// Push button art: a 24 x 24 pill-cornered plate, its nine slices 8 / 8 / 8.
constexpr int BtnTile = 24, BtnCorner = 8;
struct TButtonStyle {
    std::uint32_t Top, Bottom, Border;
};
constexpr TButtonStyle ButtonStyles[4] = {
    {0x3A3F4A, 0x30343D, 0x4A505C},       // normal
    {0x454B58, 0x393E49, clAccentLight},  // hover
    {0x24272D, 0x2A2E35, clAccentDark},   // push
    {0x2A2D33, 0x2A2D33, 0x34383F},       // disable
};

void DrawButton(TPainter& p, int ox, int oy, const TButtonStyle& s) {
    p.Paint(ox, oy, BtnTile, BtnTile, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 0, 0, BtnTile, BtnTile, 7, 7);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        const float k = std::clamp((y - BtnCorner) / static_cast<float>(BtnTile - 2 * BtnCorner), 0.0f, 1.0f);
        const TPixel fill = Mix(Colour(s.Top), Colour(s.Bottom), k);
        return Add(Scale(fill, inner), Scale(Colour(s.Border), body - inner));
    });
}

// Check box and radio box marks: 14 x 14 in a 20 x 14 cell.
constexpr int GlyphW = 20, GlyphH = 14, GlyphPad = 3, Mark = 14;
struct TMarkStyle {
    std::uint32_t Fill, Border;
};
constexpr TMarkStyle Unchecked[4] = {
    {0x2A2D34, 0x6A7080}, {0x30343D, clAccentLight}, {0x1E2025, clAccentDark}, {0x26282D, 0x3A3E46}};
constexpr TMarkStyle Checked[4] = {
    {clAccent, clAccent}, {clAccentLight, clAccentLight}, {clAccentDark, clAccentDark}, {0x4A4560, 0x4A4560}};

void DrawGlyph(TPainter& p, int ox, int oy, bool radio, bool checked, int state) {
    const TMarkStyle& s = checked ? Checked[state] : Unchecked[state];
    const float l = GlyphPad, r = GlyphPad + Mark;
    p.Paint(ox, oy, GlyphW, GlyphH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = radio ? CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, Mark / 2.0f)
                              : RoundRectDistance(x, y, l, 0, r, Mark, 4, 4);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.5f);
        TPixel px = Add(Scale(Colour(s.Fill), inner), Scale(Colour(s.Border), body - inner));
        if (checked) {
            float m;
            if (radio) {
                m = CircleDistance(x, y, (l + r) / 2, Mark / 2.0f, 3.0f);
            } else {
                m = std::min(SegmentDistance(x, y, l + 3.5f, 7.5f, l + 6.0f, 10.0f, 0.9f),
                             SegmentDistance(x, y, l + 6.0f, 10.0f, l + 10.5f, 4.5f, 0.9f));
            }
            px = Over(Scale(Colour(0x15161A), p.Coverage(m) * inner), px);
        }
        return px;
    });
}

// Progress bar art: a thin dark groove and a deep violet fill, 24 x 20 with round ends. The fill is
// dark enough for the bar's white label to read over it (at least 4.5:1 at its lightest).
constexpr int BarW = 24, BarH = 20, BarCorner = 9;

void DrawTrack(TPainter& p, int ox, int oy) {
    p.Paint(ox, oy, BarW, BarH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 0, 0, BarW, BarH, 9, 9);
        const float body = p.Coverage(d), inner = p.Coverage(d + 1.0f);
        return Add(Scale(Colour(0x17191D), inner), Scale(Colour(0x3A3E47), body - inner));
    });
}

void DrawFill(TPainter& p, int ox, int oy) {
    p.Paint(ox, oy, BarW, BarH, [&](float fx, float fy) {
        const float x = fx - static_cast<float>(ox), y = fy - static_cast<float>(oy);
        const float d = RoundRectDistance(x, y, 2, 2, BarW - 2, BarH - 2, 7, 7);
        const float k = std::clamp((y - 2) / static_cast<float>(BarH - 4), 0.0f, 1.0f);
        return Scale(Mix(Colour(clAccentDark), Colour(clAccentDeep), k), p.Coverage(d));
    });
}

// Image layout (240 x 144).
constexpr int SysX = 2 * TemplateW, SysY = 0;
constexpr int BtnY = 76;
constexpr int TrackX = 100, FillX = 128, BarY = 78;
constexpr int CheckY = 110, RadioY = 126;

}  // namespace

TSkin BuildDuskSkin(TPainter& p) {
    TSkin skin;
    skin.Add("src_image", "image", "src_image.png");
    skin.Add("font_window_caption", "font", "\"DejaVu Sans\" 9 " + SkinColour(clText));
    // Light text on the dark body and plates: every label reaches 4.5:1 against what is under it.
    ControlFonts(skin, "button", "DejaVu Sans", 8, {clText, clTextBright, clTextPushed, clTextDisabled});
    ControlFonts(skin, "checkbox", "DejaVu Sans", 8, {clText, clTextBright, clTextPushed, clTextDisabled});
    ControlFonts(skin, "radiobox", "DejaVu Sans", 8, {clText, clTextBright, clTextPushed, clTextDisabled});
    // The bar's label lies over the dark groove and the fill at once: white, bold.
    skin.Add("font_progressbar_normal", "font", "\"DejaVu Sans\" 8 " + SkinColour(0xFFFFFF) + " bold");
    skin.Add("font_progressbar_disable", "font", "\"DejaVu Sans\" 8 " + SkinColour(clTextDisabled) + " bold");
    // Plain controls in the skin's colours: a button plate like the skinned one's.
    Palette(skin, {ActiveFrame.Body, clText, 0x3A3F4A, clText, 0x4A505C, 0x1A1C21, clAccent, clTextDisabled});

    // Frame: the active template at x 0, the inactive one at x 64.
    DrawFrame(p, 0, 0, ActiveFrame);
    DrawFrame(p, TemplateW, 0, InactiveFrame);
    FrameSlices(skin, {TemplateW, TemplateH, CornerW, CornerBottomH, FrameTop, FrameLeft, FrameRight, FrameBottom});

    SystemButtonSlices(skin, SysX, SysY, SysW, SysH, [&p](int kind, int state, const TSlice& s) {
        DrawSystemButton(p, s.X, s.Y, static_cast<TButtonKind>(kind), state);
    });
    // Round buttons from the right inside the body, 4 pixels apart, centred on the caption.
    skin.Add("window_pos_button_close", "text", "$form.width-44,9");
    skin.Add("window_pos_button_maximize", "text", "$form.width-72,9");
    skin.Add("window_pos_button_minimize", "text", "$form.width-100,9");
    skin.Add("window_pos_caption", "text", "26,6,$form.width-136,30");
    skin.Add("window_pos_caption_align", "text", "0");
    // Sizing areas reach from a few pixels inside the body's edge out over the shadow to the
    // window's edge, so the shadow band sizes the window as other toolkits' frames do.
    skin.Add("window_size_caption", "text", "14,8,$form.width-122,28");
    skin.Add("window_size_min", "text", "0,0,240,150");
    skin.Add("window_size_lefttop", "text", "0,0,22,18");
    skin.Add("window_size_top", "text", "22,0,$form.width-44,8");
    skin.Add("window_size_righttop", "text", "$form.width-22,0,22,18");
    skin.Add("window_size_right", "text", "$form.width-14,18,14,$form.height-46");
    skin.Add("window_size_rightbottom", "text", "$form.width-24,$form.height-28,24,28");
    skin.Add("window_size_bottom", "text", "24,$form.height-18,$form.width-48,18");
    skin.Add("window_size_leftbottom", "text", "0,$form.height-28,24,28");
    skin.Add("window_size_left", "text", "0,18,14,$form.height-46");
    // The visible frame lies inside the shadow: the window system fits the body, not the shadow,
    // to the screen's edges.
    skin.Add("window_size_shadow", "text", std::to_string(ShadowSide) + "," + std::to_string(ShadowTop) + "," +
                                               std::to_string(ShadowSide) + "," + std::to_string(ShadowBottom));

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
