// SPDX-License-Identifier: MIT
// A control of the program's own, drawn on its canvas: a colour swatch that cycles when clicked,
// on a skinned form.
#include <iostream>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/SkinLoad.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/CustomControl.h>
#include <kestrova/ui/Form.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

// [recipe]
// A TCustomControl draws itself in Paint, on Canvas(), in its own client coordinates (logical
// pixels, origin at its top-left corner). Invalidate asks for a new Paint from the message loop.
class TSwatch : public TCustomControl {
public:
    explicit TSwatch(TComponent* owner) : TCustomControl(owner) {
        OnClick = [this](TObject*) {
            FIndex = (FIndex + 1) % 3;
            Invalidate();
        };
    }

protected:
    void Paint() override {
        static constexpr TColor Colours[] = {0x0000C0, 0x00A000, 0xC00000};  // 0x00BBGGRR: red, green, blue
        TCanvas& canvas = Canvas();
        canvas.Brush().SetColor(Colours[FIndex]);
        canvas.FillRect(ClientRect());
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(0xFFFFFF);
        TRect text = ClientRect();
        canvas.DrawTextRect("click me", text, dtCenter | dtVCenter | dtSingleLine);
    }

private:
    int FIndex = 0;
};
// [recipe end]

int main(int argc, char** argv) try {
    TApplication application;
    TForm* form = application.CreateForm<TForm>();
    form->SetCaption("A control of our own");
    form->SetBounds(200, 150, 320, 200);
    auto* skin = form->Create<TKestrovaLib>();
    if (const TSkinLoadResult loaded = LoadSkin(*skin, argc > 1 ? argv[1] : "skin.kvs"); !loaded) {
        std::cerr << loaded.Reason << '\n';
        return 1;
    }
    auto* swatch = form->Create<TSwatch>();
    swatch->SetParent(form);
    swatch->SetBounds(16, 16, 120, 60);
    auto* skinned = form->Create<TKestrovaForm>();
    skinned->SetKLibrary(skin);
    skinned->Attach();
    application.Run();
    return 0;
} catch (const std::exception& e) {
    std::cerr << "own_control: " << e.what() << '\n';
    return 1;
}
