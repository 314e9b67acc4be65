// TControl: a visible element with bounds in its parent's client coordinates, text, font, cursor and
// enabled/visible state. Every message for it goes through its replaceable WindowProc, whose default
// is the virtual WndProc that hands each message to the handler named after it.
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

// An operation that the control tree cannot carry out, such as making a control its own parent.
class KESTROVA_API EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum TControlStateFlag : std::uint8_t { csLButtonDown, csClicked, csFocusing, csAligning };
using TControlState = TSet<TControlStateFlag>;

enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
// The character typed, as a code point; a handler may change it, or set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

class KESTROVA_API TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Raises EInvalidOperation when parent is this control or lies inside it.
    virtual void SetParent(TWinControl* parent);
    // The form this control sits on (itself for a form), or null.
    TCustomForm* ParentForm() const;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // Moves and sizes the control at once; an unchanged rectangle does nothing.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

    // The client area covers the whole control: (0, 0, width, height).
    int ClientWidth() const { return FWidth; }
    int ClientHeight() const { return FHeight; }
    TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    // Not virtual: a descendant may declare a Visible of its own meaning (the skinned controls'
    // layer flag) while Show, Hide and every caller holding a TControl keep this one. Descendants
    // extend what a change does through ChangeVisible.
    void SetVisible(bool value) { ChangeVisible(value); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent.
    bool Showing() const;

    // Text and Caption are the same string (UTF-8); writing it sends cmTextChanged after storing.
    const std::string& Text() const { return FText; }
    virtual void SetText(const std::string& value);
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& value) { SetText(value); }

    // A control whose font was never set uses its parent's font and follows its changes.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value) { FFont.Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    TCursor Cursor() const { return FCursor; }
    virtual void SetCursor(TCursor value);

    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }
    // Whether this control holds the mouse capture; setting it takes or gives up the capture.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Sends a message through WindowProc and returns its result.
    std::int32_t Perform(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam);
    // Asks for the control's picture to be painted again (ordinary windows; coalesced).
    void Invalidate();
    void Repaint() { Invalidate(); }

    // Every message for the control goes through this; replacers keep the previous value and
    // restore it when they let go.
    std::function<void(TMessage&)> WindowProc;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    // Declared and stored for form descriptions; the platform raises no drag, dock or popup events.
    TNotifyEvent OnContextPopup;
    TNotifyEvent OnDragDrop;
    TNotifyEvent OnDragOver;
    TNotifyEvent OnEndDock;
    TNotifyEvent OnEndDrag;
    TNotifyEvent OnStartDock;
    TNotifyEvent OnStartDrag;

    // Paints the control's own picture on canvas, whose origin is the control's top-left corner.
    // Ordinary windows call it for every showing control; the base paints nothing.
    virtual void PaintControl(TCanvas& canvas);

    // Accessibility: the node assistive technologies see for this control, made on first use.
    TAccessibleNode& Accessible();
    // Null while no one has asked for the node.
    TAccessibleNode* AccessibleIfMade() const { return FAccessible.get(); }
    // The name and description a program gives the control for assistive technologies. Without a
    // name the control is named by its caption (without its '&' marks), and a control without a
    // caption by the caption of the label whose FocusControl it is.
    const std::string& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::string& value);
    const std::string& AccessibleDescription() const { return FAccessibleDescription; }
    void SetAccessibleDescription(const std::string& value);
    // The name as assistive technologies are told it, by the rules above.
    std::string AccessibleNameShown() const;
    // The label naming this control: a label of the same parent whose FocusControl it is, or null.
    TControl* AccessibleLabel() const;
    // What the control is, its states, what it offers to do and its value; descendants override
    // them for what they add. The base: unknown role, enabled, visible and showing states.
    virtual TAccessibleRole AccessibleRole() const { return arUnknown; }
    virtual TAccessibleStates AccessibleStates() const;
    virtual std::vector<TAccessibleAction> AccessibleActions() const { return {}; }
    virtual bool DoAccessibleAction(TAccessibleAction action);
    virtual bool AccessibleValue(TAccessibleValue& value) const;
    // Announces an event of this control to assistive technologies, when any listens (otherwise
    // it does nothing, and makes no node).
    void NotifyAccessible(TAccessibleEventKind kind, TAccessibleState state = asEnabled, bool on = false);

protected:

    // Stores a changed platform visibility and tells the control and its parent.
    virtual void ChangeVisible(bool value);
    // Hands the message to the handler named after it; others go to DefaultHandler.
    virtual void WndProc(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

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

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);

    // Called after the bounds changed; sized tells whether width or height changed.
    virtual void BoundsChanged(bool sized);
    // Stores new bounds without any notification (the window system already shows them).
    void StoreBounds(const TRect& r) { FLeft = r.Left; FTop = r.Top; FWidth = r.Width(); FHeight = r.Height(); }
    // The parent's font changed (or the control was given a parent): take it when ParentFont.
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
