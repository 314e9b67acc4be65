// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TLabel
/// TLabel: static text on a form, drawn left-aligned in the control's font. Its FocusControl is the
/// control it names: assistive technologies take that control's name from the label when the
/// control has no caption of its own.
///
/// A label is owned by its owner component and destroyed with it; bounds are logical pixels (65 by
/// 17 when made). Used from the application's thread.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/ui/Control.h>

namespace Kestrova::Platform {

class KESTROVA_API TLabel : public TControl {
public:
    /// A label owned by owner, at (0, 0) and 65 by 17 logical pixels, with no FocusControl.
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    /// The control this label names, or null. The label does not own it.
    TWinControl* FocusControl() const { return FFocusControl; }
    /// Names value (null: none) with this label. The label is told when the control is destroyed
    /// first and forgets it then; it must be a control of the label's own parent for assistive
    /// technologies to find the label (TControl::AccessibleLabel).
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
