// SPDX-License-Identifier: MIT
// A small skin built in memory for tests: every frame and button slice of its picture has its own
// opaque colour, so a composed picture can be checked pixel by pixel, and its metric items place the
// buttons, caption and sizing areas relative to the form size. Reusable by any test folder that
// needs a skinned form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova::Testing {

// The test picture: the nine frame pieces, inactive on row 0 and active on row 1, each Slice x Slice
// pixels; then the button slices, ButtonW x ButtonH, one row per kind and one column per state.
struct TTestSkinLayout {
    static constexpr int Slice = 10;
    static constexpr int ButtonW = 8;
    static constexpr int ButtonH = 6;
    static constexpr int ButtonsTop = 2 * Slice;
    static constexpr int ImageW = 9 * Slice;
    static constexpr int ImageH = ButtonsTop + 3 * ButtonH;

    // Colour of frame piece (index in the frame-name table order / 2) for an activity index, BGRA.
    static std::uint32_t FrameColor(int piece, int active) {
        return Bgra(static_cast<std::uint8_t>(10 + piece * 25), static_cast<std::uint8_t>(active != 0 ? 200 : 100), 40, 255);
    }
    // Colour of a button slice for a kind (0 close, 1 minimize, 2 maximize) and a state (0..3).
    static std::uint32_t ButtonColor(int kind, int state) {
        return Bgra(static_cast<std::uint8_t>(30 + kind * 70), static_cast<std::uint8_t>(20 + state * 60), 230, 255);
    }
    static constexpr std::uint32_t Bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        return std::uint32_t{b} | (std::uint32_t{g} << 8) | (std::uint32_t{r} << 16) | (std::uint32_t{a} << 24);
    }
};

// Appends items to a library, each kind with its own value.
class TSkinBuilder {
public:
    explicit TSkinBuilder(TKestrovaLib& lib) : FLib(lib) {}

    TSkinBuilder& Metric(const std::string& name, const std::string& fields) {
        TKestrovaLibItem* item = FLib.Items()->Add();
        item->SetName(name);
        item->SetDataType(ltInt);
        item->SetAsInt(fields);
        return *this;
    }
    TSkinBuilder& Image(const std::string& name, const Platform::TPNGObject& image) {
        TKestrovaLibItem* item = FLib.Items()->Add();
        item->SetName(name);
        item->SetDataType(ltImage);
        item->SetAsImage(&image);
        return *this;
    }
    TSkinBuilder& Color(const std::string& name, Platform::TColor color) {
        TKestrovaLibItem* item = FLib.Items()->Add();
        item->SetName(name);
        item->SetDataType(ltColor);
        item->SetAsColor(color);
        return *this;
    }
    TSkinBuilder& Font(const std::string& name, const Platform::TFont& font) {
        TKestrovaLibItem* item = FLib.Items()->Add();
        item->SetName(name);
        item->SetDataType(ltFont);
        item->SetAsFont(&font);
        return *this;
    }

private:
    TKestrovaLib& FLib;
};

// The test picture described by TTestSkinLayout. frameAlpha replaces the alpha of every frame piece
// and tint is added to their blue, so that a second skin can differ from the first.
inline std::unique_ptr<Platform::TPNGObject> TestSkinImage(std::uint8_t frameAlpha = 255, std::uint8_t tint = 0) {
    using L = TTestSkinLayout;
    auto result = std::make_unique<Platform::TPNGObject>();
    Platform::TPNGObject& image = *result;
    image.SetSize(L::ImageW, L::ImageH);
    auto fill = [&image](int left, int top, int w, int h, std::uint32_t color) {
        for (int y = top; y < top + h; ++y) {
            std::uint8_t* row = image.ScanLineForWrite(y);
            for (int x = left; x < left + w; ++x) {
                for (int c = 0; c < 4; ++c) row[x * 4 + c] = static_cast<std::uint8_t>(color >> (8 * c));
            }
        }
    };
    for (int active = 0; active < 2; ++active) {
        for (int piece = 0; piece < 9; ++piece) {
            const std::uint32_t color = (L::FrameColor(piece, active) & 0x00FFFFFFu) + tint;
            fill(piece * L::Slice, active * L::Slice, L::Slice, L::Slice, color | (std::uint32_t{frameAlpha} << 24));
        }
    }
    for (int kind = 0; kind < 3; ++kind) {
        for (int state = 0; state < 4; ++state) {
            fill(state * L::ButtonW, L::ButtonsTop + kind * L::ButtonH, L::ButtonW, L::ButtonH, L::ButtonColor(kind, state));
        }
    }
    return result;
}

// Fills lib with the test skin and marks it opened. Metrics follow the size of the library's owner.
// Frame: every slice 10 x 10. Buttons at y 2: minimize at W-40, maximize at W-30, close at W-20.
// Caption text rectangle (10, 0, 110, 10); caption drag area (10, 3, W-50, 10); minimum 100 x 80;
// sizing areas along the edges, corners 5 x 5 (right-bottom 8 x 8), edges 3 thick.
// frameAlpha and tint are passed to TestSkinImage.
inline void BuildTestSkin(TKestrovaLib& lib, std::uint8_t frameAlpha = 255, std::uint8_t tint = 0) {
    using L = TTestSkinLayout;
    TSkinBuilder b(lib);
    b.Image("src_image", *TestSkinImage(frameAlpha, tint));
    static const char* const Pieces[] = {"lefttop", "righttop", "leftbottom", "rightbottom", "left",
                                         "right",   "top",      "bottom",     "bckg"};
    for (int active = 0; active < 2; ++active) {
        for (int piece = 0; piece < 9; ++piece) {
            b.Metric(std::string("window_src_wnd_") + (active != 0 ? "active_" : "inactive_") + Pieces[piece],
                     std::to_string(piece * L::Slice) + "," + std::to_string(active * L::Slice) + ",10,10");
        }
    }
    static const char* const Kinds[] = {"close", "minimize", "maximize"};
    static const char* const States[] = {"normal", "hover", "push", "disable"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int state = 0; state < 4; ++state) {
            b.Metric(std::string("window_src_button_") + Kinds[kind] + "_" + States[state],
                     std::to_string(state * L::ButtonW) + "," + std::to_string(L::ButtonsTop + kind * L::ButtonH) +
                         "," + std::to_string(L::ButtonW) + "," + std::to_string(L::ButtonH));
        }
    }
    b.Metric("window_pos_button_close", "$form.width-20,2")
        .Metric("window_pos_button_minimize", "$form.width-40,2")
        .Metric("window_pos_button_maximize", "$form.width-30,2")
        .Metric("window_pos_caption", "10,0,100,10")
        .Metric("window_size_caption", "10,3,$form.width-50,7")
        .Metric("window_size_min", "0,0,100,80")
        .Metric("window_size_rightbottom", "$form.width-8,$form.height-8,8,8")
        .Metric("window_size_lefttop", "0,0,5,5")
        .Metric("window_size_leftbottom", "0,$form.height-5,5,5")
        .Metric("window_size_righttop", "$form.width-5,0,5,5")
        .Metric("window_size_top", "5,0,$form.width-10,3")
        .Metric("window_size_bottom", "5,$form.height-3,$form.width-10,3")
        .Metric("window_size_right", "$form.width-3,5,3,$form.height-10")
        .Metric("window_size_left", "0,5,3,$form.height-10");
    lib.SetOpened(true);
}

}  // namespace Kestrova::Testing
