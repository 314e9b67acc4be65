// SPDX-License-Identifier: MIT
#include <kestrova/ui/CustomControl.h>

#include <kestrova/gfx/Canvas.h>

namespace Kestrova::Platform {

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintControl(TCanvas& canvas) {
    FCanvas->SetHandle(canvas.Handle());
    FCanvas->SetSystemColors(canvas.SystemColors());
    FCanvas->SetFont(Font());
    // Detaches when the scope ends, even if Paint throws: TCustomForm::PaintControls passes a
    // canvas over a buffer that lives for one child only, and FCanvas must not keep pointing into
    // it.
    struct TDetach {
        TCanvas& Canvas;
        ~TDetach() { Canvas.SetHandle(TPixelView{}); }
    } detach{*FCanvas};
    Paint();
}

void TCustomControl::Paint() {}

}  // namespace Kestrova::Platform
