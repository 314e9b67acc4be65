// SPDX-License-Identifier: MIT
/// \file
/// The skinned controls: a push button with hover, push and disabled pictures, a check box and a
/// radio box drawn as a glyph beside their text, and a horizontal progress bar. Each renders its
/// picture from the skin of the TKestrovaForm it is registered with.
#pragma once

#include <kestrova/core/Config.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <kestrova/controls/KestrovaCustomControl.h>
#include <kestrova/ui/Control.h>
#include <kestrova/ui/Messages.h>
#include <kestrova/ui/PushButtonLink.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova {

/// The text flags of every skinned control: one line, vertically centred, cut at a word with an
/// ellipsis; the horizontal flag comes from the control's alignment.
KESTROVA_API std::uint32_t ControlTextFlags(Platform::TAlignment alignment);

/// A skinned push button: its interaction state follows the mouse, Space and Enabled, and its picture
/// is a nine-slice of the skin chosen by that state with the button's text on top. Space held shows
/// push and its release clicks; Enter clicks it when it has the focus or is the form's Default, Esc
/// when it is the Cancel button.
class KESTROVA_API TKestrovaButton : public TKestrovaCustomControl, public Platform::TPushButtonLink {
public:
    /// A button owned by owner; it stops at Tab. Register it with a form through SetKestrovaForm.
    explicit TKestrovaButton(Platform::TComponent* owner);
    ~TKestrovaButton() override;

    /// The interaction state: bsNormalState, bsHoverState, bsPushState or bsDisableState.
    std::uint8_t ButtonState() const { return FButtonState; }
    /// Stores a new state and redraws; an unchanged state does nothing.
    void SetButtonState(std::uint8_t value);

    bool Default() const override { return FDefault; }
    /// Makes this the form's Default button, which Enter clicks.
    void SetDefault(bool value) { FDefault = value; }
    bool Cancel() const override { return FCancel; }
    /// Makes this the form's Cancel button, which Esc clicks.
    void SetCancel(bool value) { FCancel = value; }
    bool ClicksOnEnter() const override { return true; }
    /// OnClick; check and radio boxes change their checked state after it, as a mouse click does.
    void KeyboardClick() override;

    void DoKeyDown(std::uint16_t& key, Platform::TShiftState shift) override;
    void DoKeyUp(std::uint16_t& key, Platform::TShiftState shift) override;
    void MnemonicAction() override;

    std::unique_ptr<TDIBSection> RenderSurface() override;

    // A push button: pressed while its picture shows push; "press" clicks it as Enter does.
    Platform::TAccessibleRole AccessibleRole() const override { return Platform::arPushButton; }
    Platform::TAccessibleStates AccessibleStates() const override;
    std::vector<Platform::TAccessibleAction> AccessibleActions() const override;
    bool DoAccessibleAction(Platform::TAccessibleAction action) override;

protected:
    void CMTextChanged(Platform::TMessage& message) override;
    void CMMouseLeave(Platform::TMessage& message) override;
    void CMEnabledChanged(Platform::TMessage& message) override;
    void WMLButtonDown(Platform::TMessage& message) override;
    void WMLButtonUp(Platform::TMessage& message) override;
    void WMMouseMove(Platform::TMessage& message) override;
    void WMKillFocus(Platform::TMessage& message) override;

    /// Whether a mouse message's point lies in the client rectangle.
    bool InClient(const Platform::TMessage& message) const;

private:
    std::uint8_t FButtonState = bsNormalState;
    bool FSpaceDown = false;
    bool FDefault = false;
    bool FCancel = false;
};

/// A two-state check box: a release of the left button over it flips Checked. It shows one glyph
/// picked by interaction state and checked state, with its text beside it.
class KESTROVA_API TKestrovaCheckBox : public TKestrovaButton {
public:
    /// A check box owned by owner, unchecked.
    explicit TKestrovaCheckBox(Platform::TComponent* owner);
    ~TKestrovaCheckBox() override;

    /// Whether the box is checked (default false).
    bool Checked() const { return FChecked; }
    /// Checks or unchecks the box and redraws; OnClick is not raised.
    void SetChecked(bool value);

    /// Refuses taCenter: the glyph sits at the left or the right edge.
    void SetAlignment(Platform::TAlignment value) override;
    std::unique_ptr<TDIBSection> RenderSurface() override;

    /// Enter goes to the form's Default button; Space toggles.
    bool ClicksOnEnter() const override { return false; }
    void KeyboardClick() override;

    // A check box: checkable, checked with Checked; "toggle" clicks it as Space does.
    Platform::TAccessibleRole AccessibleRole() const override { return Platform::arCheckBox; }
    Platform::TAccessibleStates AccessibleStates() const override;
    std::vector<Platform::TAccessibleAction> AccessibleActions() const override;
    bool DoAccessibleAction(Platform::TAccessibleAction action) override;

protected:
    void WMLButtonUp(Platform::TMessage& message) override;

    /// The picture shared by check and radio boxes: background, the glyph of names picked by state
    /// and checked, and the text beside it in the skin's font of fonts picked by state.
    std::unique_ptr<TDIBSection> RenderGlyphSurface(const std::array<std::string_view, 8>& names,
                                                    const std::array<std::string_view, 4>& fonts, bool checked);

private:
    bool FChecked = false;
};

/// A radio button: a release over it checks it, and checking it unchecks the first other checked
/// radio box registered with the same TKestrovaForm. Its Checked flag is its own, apart from the
/// one it inherits from the check box.
class KESTROVA_API TKestrovaRadioBox : public TKestrovaCheckBox {
public:
    /// A radio box owned by owner, unchecked.
    explicit TKestrovaRadioBox(Platform::TComponent* owner);
    ~TKestrovaRadioBox() override;

    /// Whether the radio box is checked (default false).
    bool Checked() const { return FRadioChecked; }
    /// Checks or unchecks the radio box and redraws; checking it unchecks the first other checked radio
    /// box of its form.
    void SetChecked(bool value);

    void SetAlignment(Platform::TAlignment value) override;
    std::unique_ptr<TDIBSection> RenderSurface() override;

    void KeyboardClick() override;
    /// The arrow keys move the focus to the previous or next radio box of the form's group and
    /// check it.
    void DoKeyDown(std::uint16_t& key, Platform::TShiftState shift) override;

    // A radio button, checked with its own Checked; "press" checks it as Space does.
    Platform::TAccessibleRole AccessibleRole() const override { return Platform::arRadioButton; }
    Platform::TAccessibleStates AccessibleStates() const override;
    std::vector<Platform::TAccessibleAction> AccessibleActions() const override;
    bool DoAccessibleAction(Platform::TAccessibleAction action) override;

protected:
    void WMLButtonUp(Platform::TMessage& message) override;

private:
    bool FRadioChecked = false;
};

/// The orientation of a progress bar; only pbHorizontal is drawn.
enum TKestrovaProgressBarOrientation : std::uint8_t { pbHorizontal, pbVertical };

/// A skinned horizontal progress bar: a track over the whole control and a fill revealed from the
/// left up to the part of the range the position has covered, with the text over both.
class KESTROVA_API TKestrovaProgressBar : public TKestrovaCustomControl {
public:
    /// A progress bar owned by owner: range 0 to 100, position 0.
    explicit TKestrovaProgressBar(Platform::TComponent* owner);
    ~TKestrovaProgressBar() override;

    /// The smallest position (default 0).
    std::int32_t Min() const { return FMin; }
    /// Writing Min or Max redraws and never moves Position.
    void SetMin(std::int32_t value);
    /// The largest position (default 100).
    std::int32_t Max() const { return FMax; }
    /// Sets Max (see SetMin).
    void SetMax(std::int32_t value);
    /// The position (default 0).
    std::int32_t Position() const { return FPosition; }
    /// Accepts only values inside [Min, Max]; an accepted change redraws, then raises OnProgress.
    void SetPosition(std::int32_t value);
    /// The bar is always drawn horizontally; writing another orientation changes nothing.
    TKestrovaProgressBarOrientation Orientation() const { return pbHorizontal; }
    /// Accepted and ignored (see Orientation).
    void SetOrientation(TKestrovaProgressBarOrientation value);

    /// The width of the fill for a bar width, clamped to [0, width]; 0 for an empty range.
    std::int32_t FillWidth(std::int32_t width) const;

    std::unique_ptr<TDIBSection> RenderSurface() override;

    /// A progress bar whose value is Position in [Min, Max], shown as the covered percentage.
    Platform::TAccessibleRole AccessibleRole() const override { return Platform::arProgressBar; }
    bool AccessibleValue(Platform::TAccessibleValue& value) const override;

    /// Raised after the position changed.
    Platform::TNotifyEvent OnProgress;

protected:
    void CMTextChanged(Platform::TMessage& message) override;
    void CMEnabledChanged(Platform::TMessage& message) override;

private:
    std::int32_t FMin = 0;
    std::int32_t FMax = 100;
    std::int32_t FPosition = 0;
};

}  // namespace Kestrova
