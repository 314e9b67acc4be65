// TLabel: static text on a form, drawn left-aligned in the control's font. Its FocusControl is the
// control it names: assistive technologies take that control's name from the label when the
// control has no caption of its own.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/ui/Control.h>

namespace Kestrova::Platform {

class KESTROVA_API TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    void PaintControl(TCanvas& canvas) override;
    TAccessibleRole AccessibleRole() const override { return arLabel; }

protected:
    void CMTextChanged(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TWinControl* FFocusControl = nullptr;
};

}  // namespace Kestrova::Platform
