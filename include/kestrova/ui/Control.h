// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TControl
/// TControl: a visible element with bounds in its parent's client coordinates, text, font, cursor and
/// enabled/visible state. Every message for it goes through its replaceable WindowProc, whose default
/// is the virtual WndProc that hands each message to the handler named after it.
///
/// A control is owned by its owner component (usually the form), which destroys it; its parent only
/// shows it. Positions and sizes are logical pixels. Controls are used from the application's
/// thread.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <kestrova/core/Component.h>
#include <kestrova/gfx/Font.h>
#include <kestrova/ui/Accessibility.h>
#include <kestrova/ui/Accessible.h>
#include <kestrova/ui/Messages.h>
#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>
#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

class TCanvas;
class TCustomForm;
class TWinControl;

/// An operation that the control tree cannot carry out, such as making a control its own parent.
class KESTROVA_API EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Transient control states: the left button held on the control, a press that may become a click,
/// focus moving, children being aligned.
enum TControlStateFlag : std::uint8_t { csLButtonDown, csClicked, csFocusing, csAligning };
/// A set of control-state flags.
using TControlState = TSet<TControlStateFlag>;

/// Keys and buttons held during an input event, and whether a press is the second of a double click.
enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
/// A set of shift-state flags.
using TShiftState = TSet<TShiftStateFlag>;

/// An event with nothing to report but its sender.
using TNotifyEvent = std::function<void(TObject* sender)>;
/// A mouse button pressed or released at (x, y), in the sender's client coordinates (logical pixels).
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
/// The pointer moved to (x, y), in the sender's client coordinates (logical pixels).
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
/// A key went down or up: key is its code (the vk constants of KeyCodes.h); a handler may change it,
/// or set it to 0 to stop the key's further handling.
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
/// The character typed, as a code point; a handler may change it, or set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

class KESTROVA_API TControl : public TComponent {
public:
    /// A control owned by owner (may be nullptr); it has no parent until SetParent.
    explicit TControl(TComponent* owner);
    ~TControl() override;

    /// The windowed control that shows this one; nullptr when it has none.
    TWinControl* Parent() const { return FParent; }
    /// Raises EInvalidOperation when parent is this control or lies inside it.
    virtual void SetParent(TWinControl* parent);
    /// The form this control sits on (itself for a form), or null.
    TCustomForm* ParentForm() const;

    /// The left edge in the parent's client coordinates.
    int Left() const { return FLeft; }
    /// The top edge in the parent's client coordinates.
    int Top() const { return FTop; }
    /// The width.
    int Width() const { return FWidth; }
    /// The height.
    int Height() const { return FHeight; }
    /// Sets the left edge (see SetBounds).
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    /// Sets the top edge (see SetBounds).
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    /// Sets the width (see SetBounds).
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    /// Sets the height (see SetBounds).
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    /// Moves and sizes the control at once; an unchanged rectangle does nothing.
    virtual void SetBounds(int left, int top, int width, int height);
    /// Left, top, width and height as a rectangle in the parent's client coordinates.
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    /// Sets the bounds from a rectangle in the parent's client coordinates.
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

    /// The client area covers the whole control: (0, 0, width, height).
    int ClientWidth() const { return FWidth; }
    /// The client height: the control's height.
    int ClientHeight() const { return FHeight; }
    /// The client area: (0, 0, Width(), Height()).
    TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
    /// The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    /// A point in client coordinates turned into screen coordinates.
    TPoint ClientToScreen(TPoint p) const;
    /// A point in screen coordinates turned into client coordinates.
    TPoint ScreenToClient(TPoint p) const;

    /// How the control is placed in its parent (default alNone: where its bounds say).
    TAlign Align() const { return FAlign; }
    /// Sets the alignment; the parent aligns its children again.
    void SetAlign(TAlign value);
    /// Whether the control reacts to input (default true).
    bool Enabled() const { return FEnabled; }
    /// Enables or disables the control; a change sends cmEnabledChanged.
    virtual void SetEnabled(bool value);
    /// Whether the control is meant to be shown (default true); see Showing.
    bool Visible() const { return FVisible; }
    /// Not virtual: a descendant may declare a Visible of its own meaning (the skinned controls'
    /// layer flag) while Show, Hide and every caller holding a TControl keep this one. Descendants
    /// extend what a change does through ChangeVisible.
    void SetVisible(bool value) { ChangeVisible(value); }
    /// Shows the control.
    void Show() { SetVisible(true); }
    /// Hides the control.
    void Hide() { SetVisible(false); }
    /// Visible here and in every parent.
    bool Showing() const;

    /// Text and Caption are the same string (UTF-8); writing it sends cmTextChanged after storing.
    const std::string& Text() const { return FText; }
    /// Sets the text; a change sends cmTextChanged.
    virtual void SetText(const std::string& value);
    /// The same string as Text.
    const std::string& Caption() const { return FText; }
    /// Sets the same string as SetText.
    void SetCaption(const std::string& value) { SetText(value); }

    /// A control whose font was never set uses its parent's font and follows its changes.
    TFont& Font() { return FFont; }
    /// The font, read-only.
    const TFont& Font() const { return FFont; }
    /// Copies value's attributes into the control's font; the control stops following its parent's.
    void SetFont(const TFont& value) { FFont.Assign(value); }
    /// Whether the control uses its parent's font (default true, until its own font is set).
    bool ParentFont() const { return FParentFont; }
    /// Sets whether the control uses its parent's font; true takes the parent's font at once.
    void SetParentFont(bool value);
    /// The background colour (default clBtnFace), used by forms and the controls that fill.
    TColor Color() const { return FColor; }
    /// Sets the background colour and repaints.
    void SetColor(TColor value);

    /// The cursor over the control (default crDefault).
    TCursor Cursor() const { return FCursor; }
    /// Sets the cursor.
    virtual void SetCursor(TCursor value);

    /// The control's transient states.
    TControlState ControlState() const { return FControlState; }
    /// Replaces the control's transient states.
    void SetControlState(TControlState value) { FControlState = value; }
    /// Whether this control holds the mouse capture; setting it takes or gives up the capture.
    bool MouseCapture() const;
    /// Takes the mouse capture (true) or gives it up if this control holds it (false).
    void SetMouseCapture(bool value);

    /// Sends a message through WindowProc and returns its result.
    std::int32_t Perform(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam);
    /// Asks for the control's picture to be painted again (ordinary windows; coalesced).
    void Invalidate();
    /// Same as Invalidate.
    void Repaint() { Invalidate(); }

    /// Every message for the control goes through this; replacers keep the previous value and
    /// restore it when they let go.
    std::function<void(TMessage&)> WindowProc;

    /// Raised on a click: a left press and release inside the control, or a keyboard click.
    TNotifyEvent OnClick;
    /// Raised on a double click of the left button.
    TNotifyEvent OnDblClick;
    /// Raised when a mouse button goes down on the control.
    TMouseEvent OnMouseDown;
    /// Raised when a mouse button goes up (on the control, or anywhere while it holds the capture).
    TMouseEvent OnMouseUp;
    /// Raised when the pointer moves over the control (or anywhere while it holds the capture).
    TMouseMoveEvent OnMouseMove;
    /// Raised when the pointer enters the control.
    TNotifyEvent OnMouseEnter;
    /// Raised when the pointer leaves the control.
    TNotifyEvent OnMouseLeave;
    /// Raised after the control's width or height changed.
    TNotifyEvent OnResize;
    /// Declared and stored for form descriptions; the platform raises no drag, dock or popup events.
    /// @{
    TNotifyEvent OnContextPopup;
    TNotifyEvent OnDragDrop;
    TNotifyEvent OnDragOver;
    TNotifyEvent OnEndDock;
    TNotifyEvent OnEndDrag;
    TNotifyEvent OnStartDock;
    TNotifyEvent OnStartDrag;
    /// @}

    /// Paints the control's own picture on canvas, whose origin is the control's top-left corner.
    /// Ordinary windows call it for every showing control; the base paints nothing.
    virtual void PaintControl(TCanvas& canvas);

    /// Accessibility: the node assistive technologies see for this control, made on first use.
    /// The control owns the node and destroys it with itself; throws std::bad_alloc when it
    /// cannot be made.
    TAccessibleNode& Accessible();
    /// The node, without making it: null while no one has asked for it.
    TAccessibleNode* AccessibleIfMade() const { return FAccessible.get(); }
    /// The name a program gives the control for assistive technologies (empty: none). Without a
    /// name the control is named by its caption (without its '&' marks), and a control without a
    /// caption by the caption of the label whose FocusControl it is.
    const std::string& AccessibleName() const { return FAccessibleName; }
    /// Sets the name given by the program and, when it changed and anyone listens, announces a
    /// NameChange.
    void SetAccessibleName(const std::string& value);
    /// The description a program gives the control for assistive technologies (empty: none).
    const std::string& AccessibleDescription() const { return FAccessibleDescription; }
    /// Sets the description and, when it changed and anyone listens, announces a DescriptionChange.
    void SetAccessibleDescription(const std::string& value);
    /// The name as assistive technologies are told it, by the rules above (a form's caption keeps
    /// its '&' marks: a window's title has no mnemonic); empty when no rule gives one.
    std::string AccessibleNameShown() const;
    /// The label naming this control: a label of the same parent whose FocusControl it is, or null.
    /// The label is owned by its own owner.
    TControl* AccessibleLabel() const;
    /// What the control is, for assistive technologies; descendants override it. The base: unknown.
    virtual TAccessibleRole AccessibleRole() const { return arUnknown; }
    /// The control's states now; descendants add theirs to the base's. The base: enabled when the
    /// control and every parent are enabled, visible while it is showing, and showing when, besides,
    /// its form's window exists and is not minimized.
    virtual TAccessibleStates AccessibleStates() const;
    /// What the control offers to do now; descendants override it. The base: nothing.
    virtual std::vector<TAccessibleAction> AccessibleActions() const { return {}; }
    /// Carries action out as the user's click or key would; false when the control does not offer
    /// it now (the base: always false). Throws what the click's or key's handlers throw.
    virtual bool DoAccessibleAction(TAccessibleAction action);
    /// Fills value in with the control's range, position and shown text; false, leaving value as it
    /// was, when the control has no value (the base: always false).
    virtual bool AccessibleValue(TAccessibleValue& value) const;
    /// Announces an event of this control to assistive technologies, when any listens (otherwise
    /// it does nothing, and makes no node). Passes on what a listener throws.
    void NotifyAccessible(TAccessibleEventKind kind, TAccessibleState state = asEnabled, bool on = false);

protected:

    /// Stores a changed platform visibility and tells the control and its parent.
    virtual void ChangeVisible(bool value);
    /// Hands the message to the handler named after it; others go to DefaultHandler.
    virtual void WndProc(TMessage& message);
    /// What WndProc does with a message no handler takes: nothing, in the base.
    virtual void DefaultHandler(TMessage& message);

    /// Message handlers: each decodes its message and calls the matching method below (MouseMove,
    /// MouseDown, Click...); the left button takes the mouse capture until it is released. Override one
    /// to change the control's reaction, calling the inherited handler where the platform's handling
    /// should still happen.
    /// @{
    virtual void WMMouseMove(TMessage& message);
    virtual void WMLButtonDown(TMessage& message);
    virtual void WMLButtonUp(TMessage& message);
    virtual void WMLButtonDblClk(TMessage& message);
    virtual void WMRButtonDown(TMessage& message);
    virtual void WMRButtonUp(TMessage& message);
    virtual void WMMButtonDown(TMessage& message);
    virtual void WMMButtonUp(TMessage& message);
    virtual void WMSize(TMessage& message);
    virtual void CMEnabledChanged(TMessage& message);
    virtual void CMVisibleChanged(TMessage& message);
    virtual void CMTextChanged(TMessage& message);
    virtual void CMFontChanged(TMessage& message);
    virtual void CMMouseEnter(TMessage& message);
    virtual void CMMouseLeave(TMessage& message);
/// @}

    /// Raises OnClick.
    virtual void Click();
    /// Raises OnDblClick.
    virtual void DblClick();
    /// Raises OnMouseDown; (x, y) in client coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    /// Raises OnMouseUp; (x, y) in client coordinates.
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    /// Raises OnMouseMove; (x, y) in client coordinates.
    virtual void MouseMove(TShiftState shift, int x, int y);

    /// Called after the bounds changed; sized tells whether width or height changed.
    virtual void BoundsChanged(bool sized);
    /// Stores new bounds without any notification (the window system already shows them).
    void StoreBounds(const TRect& r) { FLeft = r.Left; FTop = r.Top; FWidth = r.Width(); FHeight = r.Height(); }
    /// The parent's font changed (or the control was given a parent): take it when ParentFont.
    void ParentFontChanged();

private:
    friend class TWinControl;

    void FontChanged();
    static TShiftState ShiftFromKeys(std::uint32_t keys);

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FEnabled = true;
    bool FVisible = true;
    std::string FText;
    TFont FFont;
    bool FParentFont = true;
    bool FTakingParentFont = false;
    TColor FColor = clBtnFace;
    TCursor FCursor = crDefault;
    TControlState FControlState;
    std::string FAccessibleName;
    std::string FAccessibleDescription;
    std::unique_ptr<TAccessibleNode> FAccessible;
};

}  // namespace Kestrova::Platform
