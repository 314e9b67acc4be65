// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TButton
/// TButton: the platform's plain push button, with a raised face, its caption centred, and a sunken
/// look while the left button or Space is held on it. It is drawn in the system colours (button face,
/// light, shadow and text, disabled text), so it takes the colours of the form it is on. Enter clicks
/// it when it has the focus or is the form's Default button, Esc when it is the Cancel button.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/ui/PushButtonLink.h>
#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

class KESTROVA_API TButton : public TWinControl, public TPushButtonLink {
public:
    /// A button owned by owner; place it with SetParent.
    explicit TButton(TComponent* owner);

    void PaintControl(TCanvas& canvas) override;

    bool Default() const override { return FDefault; }
    /// Makes this the form's Default button, which Enter clicks.
    void SetDefault(bool value) { FDefault = value; }
    bool Cancel() const override { return FCancel; }
    /// Makes this the form's Cancel button, which Esc clicks.
    void SetCancel(bool value) { FCancel = value; }
    bool ClicksOnEnter() const override { return true; }
    void KeyboardClick() override {
        if (Enabled()) Click();
    }

    void DoKeyDown(std::uint16_t& key, TShiftState shift) override;
    void DoKeyUp(std::uint16_t& key, TShiftState shift) override;
    void MnemonicAction() override;

    TAccessibleRole AccessibleRole() const override { return arPushButton; }
    TAccessibleStates AccessibleStates() const override;
    std::vector<TAccessibleAction> AccessibleActions() const override { return {aaPress}; }
    bool DoAccessibleAction(TAccessibleAction action) override;

protected:
    void WMMouseMove(TMessage& message) override;
    void WMLButtonDown(TMessage& message) override;
    void WMLButtonUp(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void WMKillFocus(TMessage& message) override;

private:
    void SetDown(bool value);

    bool FDown = false;  ///< drawn pressed: held since a press on it and the pointer inside, or Space held
    bool FSpaceDown = false;
    bool FDefault = false;
    bool FCancel = false;
};

}  // namespace Kestrova::Platform
