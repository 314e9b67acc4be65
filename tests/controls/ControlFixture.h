// SPDX-License-Identifier: MIT
// A shown form with a skin library and a skinned form component on the headless screen, a small
// skin built in code whose every slice and glyph has its own colour, and helpers to drive the
// pointer over controls and read their pictures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaLib.h>
#include "tests/ui/HeadlessFixture.h"
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Testing {

using namespace Kestrova::Platform;

// A control that counts the pictures the form asks of it.
template <class T>
class TCounted : public T {
   public:
    using T::T;
    std::unique_ptr<TDIBSection> RenderSurface() override {
        ++Renders;
        return T::RenderSurface();
    }
    int Renders = 0;
};

struct TBgra {
    std::uint8_t B, G, R, A;
    bool operator==(const TBgra&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TBgra& c) {
    return os << "(" << int(c.B) << "," << int(c.G) << "," << int(c.R) << "," << int(c.A) << ")";
}

// The test skin's layout: button slices are 4 x 4 at (4 * slice, 4 * state); glyphs are 10 x 13 at
// (10 * index, 16) for check boxes and (10 * index, 29) for radio boxes; progress bar slices are
// 4 x 4 at (4 * slice, 42) for the track and (4 * slice, 46) for the fill.
inline TBgra ButtonSliceColor(int state, int slice) {
    return {std::uint8_t(10 + 20 * slice), std::uint8_t(10 + 60 * state), 200, 255};
}
inline TBgra GlyphColor(bool radio, int index) {
    return {std::uint8_t(15 + 30 * index), radio ? std::uint8_t(90) : std::uint8_t(40), 100, 255};
}
inline TBgra BarSliceColor(bool fill, int slice) {
    return {std::uint8_t(12 + 25 * slice), 150, fill ? std::uint8_t(60) : std::uint8_t(30), 255};
}

class ControlTest : public Platform::Testing::HeadlessTest {
   protected:
    void SetUp() override {
        Form = ShownForm();
        Lib = Form->Create<TKestrovaLib>();
        KForm = Form->Create<TKestrovaForm>();
        BuildSkin();
        KForm->SetKLibrary(Lib);
    }

    void Put(TPNGObject& image, int left, int top, int w, int h, TBgra c) {
        for (int y = top; y < top + h; ++y) {
            std::uint8_t* row = image.ScanLineForWrite(y);
            for (int x = left; x < left + w; ++x) {
                row[x * 4] = c.B;
                row[x * 4 + 1] = c.G;
                row[x * 4 + 2] = c.R;
                row[x * 4 + 3] = c.A;
            }
        }
    }

    void AddRect(const std::string& name, int left, int top, int w, int h) {
        TKestrovaLibItem* item = Lib->Items()->Add();
        item->SetName(name);
        item->SetDataType(ltInt);
        item->SetAsInt(std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(w) + "," +
                       std::to_string(h));
    }

    void BuildSkin() {
        TPNGObject image;
        image.SetSize(96, 56);
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 9; ++k) {
                Put(image, 4 * k, 4 * s, 4, 4, ButtonSliceColor(s, k));
                AddRect(std::string(ButtonSliceNames[std::size_t(9 * s + k)]), 4 * k, 4 * s, 4, 4);
            }
        for (int i = 0; i < 8; ++i) {
            Put(image, 10 * i, 16, 10, 13, GlyphColor(false, i));
            AddRect(std::string(CheckBoxNames[std::size_t(i)]), 10 * i, 16, 10, 13);
            Put(image, 10 * i, 29, 10, 13, GlyphColor(true, i));
            AddRect(std::string(RadioBoxNames[std::size_t(i)]), 10 * i, 29, 10, 13);
        }
        const char* words[] = {"lefttop",      "left",     "leftbottom", "middletop",  "middle",
                               "middlebottom", "righttop", "right",      "rightbottom"};
        for (int k = 0; k < 9; ++k) {
            Put(image, 4 * k, 42, 4, 4, BarSliceColor(false, k));
            AddRect(std::string("src_horizontal_progressbar_bckg_") + words[k], 4 * k, 42, 4, 4);
            Put(image, 4 * k, 46, 4, 4, BarSliceColor(true, k));
            AddRect(std::string("src_horizontal_progressbar_fill_") + words[k], 4 * k, 46, 4, 4);
        }
        TKestrovaLibItem* item = Lib->Items()->Add();
        item->SetName("src_image");
        item->SetDataType(ltImage);
        item->SetAsImage(&image);
        Lib->SetOpened(true);
    }

    // A control on the form, registered with the skinned form, at the given bounds.
    template <class T>
    T* Make(int left, int top, int width, int height) {
        T* control = Form->Create<T>();
        control->SetParent(Form);
        control->SetBounds(left, top, width, height);
        control->SetKestrovaForm(KForm);
        return control;
    }

    TPoint Screen(const TControl& c, int x, int y) const { return c.ClientToScreen(TPoint{x, y}); }
    void MoveTo(const TControl& c, int x, int y) {
        Ws->MovePointer(Screen(c, x, y));
        App->ProcessMessages();
    }
    void Press(const TControl& c, int x, int y) {
        Ws->PressButton(Screen(c, x, y));
        App->ProcessMessages();
    }
    void Release(const TControl& c, int x, int y) {
        Ws->ReleaseButton(Screen(c, x, y));
        App->ProcessMessages();
    }

    static TBgra At(const TDIBSection& s, int x, int y) {
        const std::uint8_t* p = s.ScanLine(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    TForm* Form = nullptr;
    TKestrovaLib* Lib = nullptr;
    TKestrovaForm* KForm = nullptr;
};

}  // namespace Kestrova::Testing
