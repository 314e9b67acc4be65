// SPDX-License-Identifier: MIT
// skin_generator: draws a skin's picture from signed-distance shapes, writes it as src_image.png
// and, drawn at twice the resolution, as src_image@2x.png, and writes skin.txt, the item list for
// "kvs pack", from the same slice rectangles so the two never drift apart. With --preview it also composes sample windows from the slices, the way the library
// lays them out, to judge the art together.
//   skin_generator [--skin default|dusk] [OUTDIR] [--preview DIR] [--slices FILE.png]
// --slices writes the picture enlarged four times with every slice outlined, one colour a family.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include <kestrova/storage/MetricExpression.h>
#include "skins/generator/SkinArt.h"

using namespace Kestrova::SkinArt;

namespace {

// ---- Preview: composes windows from the slices as the library does, without text. ----

int Field(const TSkin& skin, const std::string& name, int index, int w, int h) {
    // The library's own evaluation, so the preview places every piece where a form would.
    return Kestrova::EvaluateMetric(skin.Text(name), static_cast<std::uint32_t>(index), w, h);
}

// Nearest-neighbour stretch of slice s of the source into (x0, y0, x1, y1); write replaces the
// destination pixels (alpha included), otherwise the slice is blended over them.
void Stretch(const TPainter& src, const TSlice& s, TPainter& dst, int x0, int y0, int x1, int y1, bool write) {
    if (x1 <= x0 || y1 <= y0 || s.W <= 0 || s.H <= 0) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (x < 0 || y < 0 || x >= dst.Width() || y >= dst.Height()) continue;
            const TPixel& px = src.Get(s.X + (x - x0) * s.W / (x1 - x0), s.Y + (y - y0) * s.H / (y1 - y0));
            if (write) dst.Set(x, y, px);
            else dst.Blend(x, y, px);
        }
}

void Tile(const TPainter& src, const TSlice& s, TPainter& dst, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dst.Set(x, y, src.Get(s.X + (x - x0) % s.W, s.Y + (y - y0) % s.H));
}

void NineSlice(const TSkin& skin, const TPainter& src, const std::string& prefix, TPainter& dst, int l, int t,
               int w, int h) {
    const auto S = [&](int k) { return skin.Slices.at(prefix + ControlPieces[k]); };
    const int W = w, H = h;
    const int dest[9][4] = {{0, 0, S(0).W, S(0).H},
                            {0, S(0).H, S(1).W, H - S(2).H},
                            {0, H - S(2).H, S(2).W, H},
                            {S(0).W, 0, W - S(6).W, S(3).H},
                            {S(1).W, S(3).H, W - S(7).W, H - S(5).H},
                            {S(2).W, H - S(5).H, W - S(8).W, H},
                            {W - S(6).W, 0, W, S(6).H},
                            {W - S(7).W, S(6).H, W, H - S(8).H},
                            {W - S(8).W, H - S(8).H, W, H}};
    for (int k = 0; k < 9; ++k)
        Stretch(src, S(k), dst, l + dest[k][0], t + dest[k][1], l + dest[k][2], t + dest[k][3], false);
}

// Writes the part (x, y, w, h) of a window picture, enlarged zoom times, over a checked grey desk.
void SaveOnDesk(const TPainter& win, int x0, int y0, int w, int h, int zoom, const std::string& fileName) {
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
    Tile(src, S("bckg"), win, S("left").W, S("top").H, W - S("right").W, H - S("bottom").H);
    const char* const buttons[3] = {"close", "minimize", "maximize"};
    for (int b = 0; b < 3; ++b) {
        const TSlice s = skin.Slices.at(std::string("window_src_button_") + buttons[b] + "_" +
                                        States[b == 0 ? closeState : 0]);
        const std::string pos = std::string("window_pos_button_") + buttons[b];
        const int x = Field(skin, pos, 0, W, H), y = Field(skin, pos, 1, W, H);
        Stretch(src, s, win, x, y, x + s.W, y + s.H, false);
    }
    // The demo's skinned controls, moved by the frame's left and top as attaching does.
    const int dx = S("left").W, dy = S("top").H;
    NineSlice(skin, src, "src_button_normal_", win, 8 + dx, 8 + dy, 137, 65);
    NineSlice(skin, src, "src_button_hover_", win, 152 + dx, 8 + dy, 73, 28);
    NineSlice(skin, src, "src_button_disable_", win, 152 + dx, 46 + dy, 73, 28);
    NineSlice(skin, src, "src_horizontal_progressbar_bckg_", win, 8 + dx, 88 + dy, 217, 20);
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
        const int x = dx + (g.Right ? g.X + g.W - s.W : g.X), y = dy + g.Y + (g.H - s.H) / 2;
        Stretch(src, s, win, x, y, x + s.W, y + s.H, false);
    }
    // Shown on a mid-grey desk, so the shadow and the rounding can be judged.
    constexpr int Margin = 12;
    SaveOnDesk(win, -Margin, -Margin, W + 2 * Margin, H + 2 * Margin, 2, fileName + ".png");
    SaveOnDesk(win, W - 110, -4, 114, 36, 6, fileName + "-caption.png");
    SaveOnDesk(win, -4, H - 20, 60, 24, 8, fileName + "-corner.png");
}

// The skin's picture enlarged zoom times over a light checker board, with every slice outlined in
// the colour of its family, for the skin author's guide.
void SaveSliceMap(const TSkin& skin, const TPainter& image, int zoom, const std::string& fileName) {
    TPainter map(image.Width() * zoom, image.Height() * zoom);
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.Set(x, y, Over(image.Get(x / zoom, y / zoom), Colour(((x / 8 + y / 8) % 2) ? 0xFFFFFF : 0xDADADA)));
    const std::pair<const char*, std::uint32_t> families[] = {
        {"window_src_wnd_", 0xE8383D},  {"window_src_button_", 0xF29D0C}, {"src_button_", 0x1B9E3E},
        {"src_checkbox_", 0x1C7ED6},    {"src_radiobox_", 0x7048E8},      {"src_horizontal_progressbar_", 0xD6336C},
    };
    for (const auto& [name, slice] : skin.Slices) {
        std::uint32_t rgb = 0x000000;
        for (const auto& [prefix, colour] : families)
            if (name.rfind(prefix, 0) == 0) rgb = colour;
        const TPixel line = Colour(rgb, 0.9f);
        const int x0 = slice.X * zoom, y0 = slice.Y * zoom, x1 = (slice.X + slice.W) * zoom - 1,
                  y1 = (slice.Y + slice.H) * zoom - 1;
        for (int x = x0; x <= x1; ++x) {
            map.Blend(x, y0, line);
            map.Blend(x, y1, line);
        }
        for (int y = y0 + 1; y < y1; ++y) {
            map.Blend(x0, y, line);
            map.Blend(x1, y, line);
        }
    }
    map.SavePNG(fileName);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string outDir = ".", previewDir, sliceMap, artName = "default";
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--preview" && i + 1 < argc) previewDir = argv[++i];
            else if (arg == "--skin" && i + 1 < argc) artName = argv[++i];
            else if (arg == "--slices" && i + 1 < argc) sliceMap = argv[++i];
            else if (arg.rfind("--", 0) != 0) outDir = arg;
            else throw std::runtime_error("usage: skin_generator [--skin default|dusk] [OUTDIR] [--preview DIR] [--slices FILE.png]");
        }
        const TSkinArtInfo* art = FindSkinArt(artName);
        if (art == nullptr) throw std::runtime_error("no skin art named " + artName + " (default, dusk)");
        const int imageW = art->Width, imageH = art->Height;
        TPainter image(imageW, imageH);
        TSkin skin = art->Build(image);
        image.SavePNG(outDir + "/src_image.png");
        // The same art drawn again at twice the resolution, for HiDPI screens; its slices are the
        // 1x ones times 2, so the item list only gains the picture.
        TPainter dense(imageW, imageH, 2);
        art->Build(dense);
        dense.SavePNG(outDir + "/src_image@2x.png");
        AddDensePicture(skin, 2);
        WriteList(skin, art->Title, outDir + "/skin.txt");
        if (!sliceMap.empty()) SaveSliceMap(skin, image, 4, sliceMap);
        if (!previewDir.empty()) {
            Preview(skin, image, 345, 287, true, 0, previewDir + "/window-active");
            Preview(skin, image, 520, 360, false, 1, previewDir + "/window-inactive-wide");
            TPainter big(imageW * 4, imageH * 4);
            Stretch(image, {0, 0, imageW, imageH}, big, 0, 0, imageW * 4, imageH * 4, true);
            TPainter shown(big.Width(), big.Height());
            for (int y = 0; y < big.Height(); ++y)
                for (int x = 0; x < big.Width(); ++x)
                    shown.Set(x, y, Over(big.Get(x, y), Colour(((x / 8 + y / 8) % 2) ? 0xFFFFFF : 0xD0D0D0)));
            shown.SavePNG(previewDir + "/src_image-x4.png");
        }
        std::printf("wrote %s/src_image.png, %s/src_image@2x.png and %s/skin.txt (%zu items)\n", outDir.c_str(),
                    outDir.c_str(), outDir.c_str(), skin.Items.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skin_generator: %s\n", e.what());
        return 1;
    }
}
