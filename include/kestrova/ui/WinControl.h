// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TWinControl
/// TWinControl: a control that holds child controls, can take the input focus and is told its size
/// with wmSize. Children are not host windows: the platform routes input to them and paints them.
///
/// A windowed control does not own its children: their owner component does; a child leaves its
/// parent's list when it is destroyed.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

#include <kestrova/ui/Control.h>

namespace Kestrova::Platform {

class KESTROVA_API TWinControl : public TControl {
public:
    /// A control owned by owner; place it with SetParent.
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    /// The number of child controls.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    /// The child at index, in the order added. Throws std::out_of_range for a bad index.
    TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

    /// The deepest showing child under p (client coordinates), or null. Disabled controls are found
    /// only with allowDisabled.
    TControl* ControlAtPos(TPoint p, bool allowDisabled) const;

    /// True when this control is its form's active control (the one receiving keys).
    bool Focused() const;
    /// Showing and enabled, with every parent: the control can hold the keyboard focus.
    virtual bool CanFocus() const;
    /// Makes this control the focused one of its form.
    virtual void SetFocus();

    /// Position in the keyboard order among the parent's children (lower first; -1, the default,
    /// after every numbered one, in the order the children were added), and whether Tab stops at the
    /// control.
    int TabOrder() const { return FTabOrder; }
    /// Sets the position in the keyboard order.
    void SetTabOrder(int value) { FTabOrder = value; }
    /// Whether Tab stops at the control (default false; controls that take keys set it).
    bool TabStop() const { return FTabStop; }
    /// Sets whether Tab stops at the control.
    void SetTabStop(bool value) { FTabStop = value; }
    /// The children that take part in the keyboard order, in tab order.
    std::vector<TWinControl*> TabList() const;

    /// The control's key handling, run by the key messages: the event, then what the control does
    /// with the key. A handler that sets key to 0 ends the key's handling.
    /// @{
    virtual void DoKeyDown(std::uint16_t& key, TShiftState shift);
    virtual void DoKeyUp(std::uint16_t& key, TShiftState shift);
    virtual void DoKeyPress(char32_t& key);
    /// @}
    /// The '&' mnemonic of the control's caption was typed with Alt: the control acts as if
    /// clicked. The base takes the focus.
    virtual void MnemonicAction();

    /// Raised when the control receives the focus.
    TNotifyEvent OnEnter;
    /// Raised when the control loses the focus.
    TNotifyEvent OnExit;
    /// Raised when a key goes down while the control has the focus (before the control's own handling).
    TKeyEvent OnKeyDown;
    /// Raised for each character typed while the control has the focus.
    TKeyPressEvent OnKeyPress;
    /// Raised when a key goes up while the control has the focus.
    TKeyEvent OnKeyUp;

    /// Places the children that have an Align other than alNone inside the client area, as
    /// AdjustClientRect narrows it.
    void AlignControls();
    /// Narrows rect, the whole client area, to the part the children live in: where aligned ones are
    /// laid out, plain ones are shown and the pointer reaches them. The base leaves it as it is.
    virtual void AdjustClientRect(TRect& rect) const;

    // Adds focusable (a tab stop that can take the focus) and focused (in the active form).
    TAccessibleStates AccessibleStates() const override;

protected:
    void BoundsChanged(bool sized) override;
    /// The WParam of the wmSize a size change sends.
    virtual std::uint32_t SizeKind() const { return skRestored; }
    void WndProc(TMessage& message) override;
    void WMSize(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    /// wmKeyDown and wmSysKeyDown; wmKeyUp and wmSysKeyUp; wmChar (wmSysChar is not typed text).
    /// @{
    virtual void WMKeyDown(TMessage& message);
    virtual void WMKeyUp(TMessage& message);
    virtual void WMChar(TMessage& message);
    /// @}
    /// The focus came or went; the base repaints, so that a focus cue follows.
    /// @{
    virtual void WMSetFocus(TMessage& message);
    virtual void WMKillFocus(TMessage& message);
    /// @}
    /// The form began showing focus cues.
    virtual void WMUpdateUIState(TMessage& message);

    /// Raises OnEnter.
    virtual void DoEnter();
    /// Raises OnExit.
    virtual void DoExit();

private:
    friend class TControl;
    friend class TCustomForm;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> FControls;
    bool FAligning = false;
    int FTabOrder = -1;
    bool FTabStop = false;
};

}  // namespace Kestrova::Platform
