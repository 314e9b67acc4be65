// TButton: the platform's plain push button, with a raised face, its caption centred, and a sunken
// look while the left button is held on it.
#pragma once

#include <kestrova/platform/Config.h>

#include <kestrova/platform/WinControl.h>

namespace Kestrova::Platform {

class KESTROVA_API TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    void PaintControl(TCanvas& canvas) override;

protected:
    void WMMouseMove(TMessage& message) override;
    void WMLButtonDown(TMessage& message) override;
    void WMLButtonUp(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    bool FDown = false;  // drawn pressed: held since a press on it and the pointer inside
};

}  // namespace Kestrova::Platform
