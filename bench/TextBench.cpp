// SPDX-License-Identifier: MIT
// The text cost of the demo's caption: one DrawTextRect of the caption as the skinned form draws it
// (the default skin's caption font, its rectangle at the demo's size, its flags), after the first
// call, so that faces, glyphs and shaped lines are cached as they are on every redraw. A second
// figure draws a caption that changes on every call, as the demo's clock does each second, and a
// third draws an Arabic caption, which goes through bidi ordering and joining.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/Font.h>

using namespace Kestrova::Platform;

namespace {

constexpr std::uint32_t CaptionFlags = dtSingleLine | dtVCenter | dtWordBreak | dtWordEllipsis;

struct TCaptionSurface {
    TCaptionSurface() : Pixels(static_cast<std::size_t>(Width) * Height * 4, 0) {
        Canvas.SetHandle(TPixelView{Pixels.data(), Width, Height, Width * 4});
        TFont font;
        font.SetName("DejaVu Sans");
        font.SetSize(9);
        font.SetStyle(TFontStyles{fsBold});
        font.SetColor(clWhite);
        Canvas.SetFont(font);
        Canvas.Brush().SetStyle(bsClear);
    }
    static constexpr int Width = 345;
    static constexpr int Height = 30;
    std::vector<std::uint8_t> Pixels;
    TCanvas Canvas;
};

void Draw(TCaptionSurface& s, const std::string& text) {
    TRect r{12, 3, 345 - 112, 26};
    benchmark::DoNotOptimize(s.Canvas.DrawTextRect(text, r, CaptionFlags));
}

void CaptionSameText(benchmark::State& state) {
    TCaptionSurface s;
    const std::string caption = "Example 1 of Kestrova Library v1.0.0";
    Draw(s, caption);
    for (auto _ : state) Draw(s, caption);
}

void CaptionClockText(benchmark::State& state) {
    TCaptionSurface s;
    int second = 0;
    Draw(s, "12:00:00");
    for (auto _ : state) {
        second = (second + 1) % 86400;
        const std::string text = std::to_string(second / 3600 + 100).substr(1) + ":" +
                                 std::to_string(second / 60 % 60 + 100).substr(1) + ":" +
                                 std::to_string(second % 60 + 100).substr(1);
        Draw(s, text);
    }
}

void CaptionArabic(benchmark::State& state) {
    TCaptionSurface s;
    const std::string caption = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";
    Draw(s, caption);
    for (auto _ : state) Draw(s, caption);
}

}  // namespace

BENCHMARK(CaptionSameText)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptionClockText)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptionArabic)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
