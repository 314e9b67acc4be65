// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TCustomControl
/// TCustomControl: a windowed control that draws itself through Paint on its own Canvas. Nothing is
/// painted for it except what Paint draws.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>

#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

class KESTROVA_API TCustomControl : public TWinControl {
public:
    /// A control owned by owner; place it with SetParent.
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;

    /// The canvas Paint draws on; attached to the control's picture only while it is painted.
    TCanvas& Canvas() { return *FCanvas; }

    void PaintControl(TCanvas& canvas) override;

protected:
    /// Draws the control on Canvas(), in its client coordinates (logical pixels), whenever the control
    /// is painted; override it to draw your own control. The base draws nothing.
    virtual void Paint();

private:
    std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace Kestrova::Platform
