// SPDX-License-Identifier: MIT
// Pictures of every control in every state from the default skin, compared with golden PNGs in
// tests/fixtures/controls. Run with KESTROVA_UPDATE_GOLDEN=1 to write them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include "tests/ui/HeadlessFixture.h"
#include <kestrova/storage/SkinSource.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Testing {
namespace {

using namespace Kestrova::Platform;

// Renders skinned controls in forced states and checks the pixels against stored PNGs. The fixture
// shows a form, fills a library from the skin's text list and hands it to the skinned form; a test
// then makes its controls, attaches the form and stacks each rendered surface on a sheet. One
// finished sheet is one golden file, so the order of the render calls is part of the expected
// picture.
const std::string SkinDir = KESTROVA_SKIN_DIR;
const std::string GoldenDir = std::string(KESTROVA_FIXTURES) + "/controls";

// Fills the library with the default skin's picture and item list.
void LoadDefaultSkin(TKestrovaLib& lib) {
    std::ifstream in(SkinDir + "/skin.txt");
    std::stringstream text;
    text << in.rdbuf();
    for (const TSourceEntry& e : ParseSkinSource(text.str(), "skin.txt")) {
        TKestrovaLibItem* item = lib.Items()->Add();
        item->SetName(e.Name);
        // The kind picks both the item's type and the setter that fills it. Metrics go in as text
        // through SetAsInt, because one can hold several fields, such as "left,top,width,height".
        switch (e.Kind) {
            case skImage: {
                TPNGObject image;
                image.LoadFromFile(SkinDir + "/" + e.File);
                item->SetDataType(ltImage);
                item->SetAsImage(&image);
                break;
            }
            case skText:
                item->SetDataType(ltInt);
                item->SetAsInt(e.Text);
                break;
            case skValue:
                item->SetDataType(ltColor);
                item->SetAsColor(static_cast<TColor>(e.Value));
                break;
            case skFont: item->SetDataType(ltFont); break;
        }
    }
    // Opened only once every item is in; SetUp hands the library to the skinned form after that.
    lib.SetOpened(true);
}

// Pictures stacked top to bottom with a one-pixel gap of the first picture's width or wider.
class TSheet {
public:
    void Add(const TDIBSection& s) {
        // The sheet is as wide as its widest picture, while each stored row keeps its own
        // picture's width.
        FWidth = std::max(FWidth, s.Width());
        FRows.push_back({});
        for (int y = 0; y < s.Height(); ++y) {
            // Copies the bytes, four per pixel, so the surface can be freed as soon as Add
            // returns.
            FRows.back().emplace_back(s.ScanLine(y), s.ScanLine(y) + std::size_t(s.Width()) * 4);
        }
    }
    // Sizes the picture first, then fills it with one running row counter. Each block takes its
    // rows plus one for the gap, so blocks of 65 and 28 rows need 66 + 29 = 95. The sum and the
    // two y++ steps must agree, or the writes would run past the last row.
    std::unique_ptr<TPNGObject> Picture() const {
        int height = 0;
        for (const auto& block : FRows) height += static_cast<int>(block.size()) + 1;
        auto picture = std::make_unique<TPNGObject>();
        TPNGObject& png = *picture;
        png.SetSize(FWidth, height);
        int y = 0;
        for (const auto& block : FRows) {
            for (const auto& row : block) std::copy(row.begin(), row.end(), png.ScanLineForWrite(y++));
            std::uint8_t* gap = png.ScanLineForWrite(y++);
            // Writes only the fourth byte, alpha, across the full sheet width, which makes the gap
            // row opaque.
            for (int x = 0; x < FWidth; ++x) gap[x * 4 + 3] = 255;
        }
        return picture;
    }

private:
    int FWidth = 0;
    // Blocks in the order added, then rows, then the bytes of a row.
    std::vector<std::vector<std::vector<std::uint8_t>>> FRows;
};

void ExpectGolden(const TPNGObject& actual, const std::string& name) {
    const std::string path = GoldenDir + "/" + name;
    const char* update = std::getenv("KESTROVA_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the file; it then returns before any comparison, so such a
    // run does not test the drawing.
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(GoldenDir);
        actual.SaveToFile(path);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; run with KESTROVA_UPDATE_GOLDEN=1";
    TPNGObject golden;
    golden.LoadFromFile(path);
    // The sizes must match before the loop below, which walks both pictures by the golden's width
    // and height.
    ASSERT_EQ(golden.Width(), actual.Width()) << name;
    ASSERT_EQ(golden.Height(), actual.Height()) << name;
    int differing = 0;
    for (int y = 0; y < golden.Height(); ++y) {
        const std::uint8_t* g = golden.ScanLine(y);
        const std::uint8_t* a = actual.ScanLine(y);
        // Counts bytes, not pixels: a pixel that differs in all four channels adds 4. There is no
        // tolerance, so one changed byte fails the test.
        for (int i = 0; i < golden.Width() * 4; ++i) differing += g[i] != a[i];
    }
    EXPECT_EQ(differing, 0) << name << " differs from its golden picture";
}

// Attaching is left to each test, after its controls are made and registered.
class Golden : public Platform::Testing::HeadlessTest {
protected:
    void SetUp() override {
        Form = App->CreateForm<TForm>();
        Form->SetBounds(100, 100, 345, 287);
        TFont font;
        font.SetName("DejaVu Sans");
        font.SetHeight(-11);
        Form->SetFont(font);
        Form->Show();
        App->ProcessMessages();
        Lib = Form->Create<TKestrovaLib>();
        LoadDefaultSkin(*Lib);
        KForm = Form->Create<TKestrovaForm>();
        KForm->SetKLibrary(Lib);
    }

    template <class T>
    T* Make(int left, int top, int width, int height, const std::string& text) {
        T* control = Form->Create<T>();
        control->SetParent(Form);
        control->SetBounds(left, top, width, height);
        control->SetText(text);
        control->SetKestrovaForm(KForm);
        return control;
    }

    // The assertion leaves only this helper, so after a null surface the test goes on with a sheet
    // that lacks that picture.
    static void AddTo(TSheet& sheet, TKestrovaCustomControl& control) {
        const std::unique_ptr<TDIBSection> s = control.RenderSurface();
        ASSERT_NE(s, nullptr);
        sheet.Add(*s);
    }

    TForm* Form = nullptr;
    TKestrovaLib* Lib = nullptr;
    TKestrovaForm* KForm = nullptr;
};

// This order is the top-to-bottom order in the sheets; changing it calls for new golden files.
constexpr std::uint8_t States[] = {bsNormalState, bsHoverState, bsPushState, bsDisableState};

TEST_F(Golden, ButtonStates) {
    auto* big = Make<TKestrovaButton>(8, 8, 137, 65, "Button1");
    big->SetAlignment(taCenter);
    auto* small = Make<TKestrovaButton>(152, 8, 73, 28, "Button2 with a long text");
    KForm->Attach();
    TSheet sheet;
    // States are set directly, without pointer input. Each state adds the big button and then the
    // small one, eight pictures in all.
    for (std::uint8_t state : States) {
        big->SetButtonState(state);
        small->SetButtonState(state);
        AddTo(sheet, *big);
        AddTo(sheet, *small);
    }
    ExpectGolden(*sheet.Picture(), "button.png");
}

TEST_F(Golden, CheckBoxAndRadioBoxStates) {
    auto* box = Make<TKestrovaCheckBox>(232, 8, 89, 25, "CheckBox1");
    auto* boxRight = Make<TKestrovaCheckBox>(230, 32, 91, 25, "CheckBox2");
    boxRight->SetAlignment(taRightJustify);
    auto* radio = Make<TKestrovaRadioBox>(8, 120, 89, 20, "RadioBox1");
    auto* radioRight = Make<TKestrovaRadioBox>(8, 144, 89, 20, "RadioBox2");
    radioRight->SetAlignment(taRightJustify);
    KForm->Attach();
    TSheet boxes;
    TSheet radios;
    // Each sheet gets 4 states x 2 check values x 2 alignments = 16 pictures.
    for (std::uint8_t state : States)
        for (bool checked : {false, true}) {
            for (TKestrovaCheckBox* b : {box, boxRight}) {
                b->SetButtonState(state);
                b->SetChecked(checked);
                AddTo(boxes, *b);
            }
            // Each radio box is rendered right after its own SetChecked, before the other is
            // touched, so the pictures hold even if checking one clears the other.
            for (TKestrovaRadioBox* r : {radio, radioRight}) {
                r->SetButtonState(state);
                r->SetChecked(checked);
                AddTo(radios, *r);
            }
        }
    ExpectGolden(*boxes.Picture(), "checkbox.png");
    ExpectGolden(*radios.Picture(), "radiobox.png");
}

TEST_F(Golden, ProgressBarFill) {
    auto* bar = Make<TKestrovaProgressBar>(8, 88, 217, 20, "");
    bar->SetAlignment(taCenter);
    bar->SetMax(50);
    KForm->Attach();
    TSheet sheet;
    // Covers empty, the smallest step, half and full.
    for (std::int32_t position : {0, 1, 25, 50}) {
        bar->SetPosition(position);
        // The label comes from the test: with a maximum of 50 each step is 2%, so position 25
        // reads "50%". A different maximum needs a different factor.
        bar->SetText(std::to_string(position * 2) + "%");
        AddTo(sheet, *bar);
    }
    ExpectGolden(*sheet.Picture(), "progressbar.png");
}

}  // namespace
}  // namespace Kestrova::Testing
