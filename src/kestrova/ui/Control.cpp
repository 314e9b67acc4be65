// SPDX-License-Identifier: MIT
#include <kestrova/ui/Control.h>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/ControlAccessible.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Label.h>
#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

// Implements the behaviour controls share: place in the parent chain, bounds, font, state, mouse
// input and what accessibility clients are told. Perform wraps a message and passes it through
// WindowProc to WndProc, which picks a WM or CM handler; the mouse handlers then call methods such
// as MouseDown and Click, which fire the program's events. Property setters mostly return early on
// an unchanged value, so setting the same value again causes no message or repaint. Mouse capture
// is not kept here but in the application, one control at a time.
TControl::TControl(TComponent* owner) : TComponent(owner) {
    WindowProc = [this](TMessage& message) { WndProc(message); };
    FFont.OnChange = [this](TFont&) { FontChanged(); };
}

TControl::~TControl() {
    // The application may still point at this control as the captured or hovered one, and must
    // forget it before the memory goes.
    Application().ControlDestroying(this);
    if (FParent != nullptr) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    // The walk starts at the new parent itself, so it catches both a control put into itself and
    // one put into its own descendant. It runs before RemoveControl, so a throw leaves the control
    // where it was.
    for (const TControl* c = parent; c != nullptr; c = c->FParent) {
        if (c == this) throw EInvalidOperation("Control '" + Name() + "' cannot be placed inside itself");
    }
    if (FParent != nullptr) FParent->RemoveControl(this);
    if (parent != nullptr) {
        parent->InsertControl(this);
        ParentFontChanged();
    }
}

// The topmost control of the chain counts only if it is a form: a form without a parent returns
// itself, and a control not yet placed on a form gets null.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent != nullptr) c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    // Compared before the fields are overwritten. Going from 0, 0, 75, 25 to 10, 0, 75, 25 is a
    // pure move, so sized is false and OnResize stays silent.
    const bool sized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged(sized);
}

// OnResize comes last, after an aligned control's parent has laid out its children again.
void TControl::BoundsChanged(bool sized) {
    if (FParent != nullptr) {
        if (FAlign != alNone) FParent->AlignControls();
        FParent->Invalidate();
    }
    if (sized && OnResize) OnResize(this);
}

// Positions are summed in 64 bits and kept inside the 32-bit range: a control may sit anywhere
// in it (a skin can move one by any metric), and a sum past its end stays at the end.
TPoint TControl::ClientOrigin() const {
    // Without a parent, Left and Top are already screen coordinates. With this rule at all levels,
    // a form at 100, 50 holding a panel at 10, 20 with a button at 5, 5 gives the button the
    // origin 115, 75.
    if (FParent == nullptr) return TPoint{FLeft, FTop};
    const TPoint o = FParent->ClientOrigin();
    return TPoint{Saturate32(std::int64_t{o.X} + FLeft), Saturate32(std::int64_t{o.Y} + FTop)};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TPoint o = ClientOrigin();
    return TPoint{Saturate32(std::int64_t{p.X} + o.X), Saturate32(std::int64_t{p.Y} + o.Y)};
}

// Undoes ClientToScreen, except where a sum was held at the end of the range.
TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint o = ClientOrigin();
    return TPoint{Saturate32(std::int64_t{p.X} - o.X), Saturate32(std::int64_t{p.Y} - o.Y)};
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign) return;
    FAlign = value;
    if (FParent != nullptr) FParent->AlignControls();
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Perform(cmEnabledChanged, 0, 0);
    NotifyAccessible(TAccessibleEventKind::StateChange, asEnabled, value);
}

void TControl::ChangeVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    // The control handles its own change before the parent lays out and repaints, and
    // accessibility clients hear of it last.
    Perform(cmVisibleChanged, value ? 1 : 0, 0);
    if (FParent != nullptr) {
        if (FAlign != alNone) FParent->AlignControls();
        FParent->Invalidate();
    }
    NotifyAccessible(TAccessibleEventKind::StateChange, asVisible, value);
}

// One hidden ancestor is enough to make the result false, whatever the control's own flag says.
bool TControl::Showing() const {
    for (const TControl* c = this; c != nullptr; c = c->FParent) {
        if (!c->FVisible) return false;
    }
    return true;
}

void TControl::SetText(const std::string& value) {
    if (value == FText) return;
    FText = value;
    Perform(cmTextChanged, 0, 0);
    // The caption names the control unless the program gave it a name of its own.
    if (FAccessibleName.empty()) NotifyAccessible(TAccessibleEventKind::NameChange);
}

// ---- accessibility -------------------------------------------------------------------------------

namespace {

// A caption as it reads: "&&" is one '&', and a single '&' only marks the mnemonic.
std::string WithoutMnemonicMarks(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    // "&Save && Exit" becomes "Save & Exit": the first mark is dropped, the pair yields one
    // character and the extra step skips its second half. A lone mark at the very end is dropped
    // too.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace

// The node is built on first request and owned by the control, so later calls return the same one.
TAccessibleNode& TControl::Accessible() {
    if (!FAccessible) FAccessible = std::make_unique<TControlAccessible>(*this);
    return *FAccessible;
}

void TControl::SetAccessibleName(const std::string& value) {
    if (value == FAccessibleName) return;
    FAccessibleName = value;
    NotifyAccessible(TAccessibleEventKind::NameChange);
}

void TControl::SetAccessibleDescription(const std::string& value) {
    if (value == FAccessibleDescription) return;
    FAccessibleDescription = value;
    NotifyAccessible(TAccessibleEventKind::DescriptionChange);
}

// The first source that is not empty wins: the program's own name, then the control's text, then
// the caption of a label that points at it. An edit field without text is thus named by its label.
std::string TControl::AccessibleNameShown() const {
    if (!FAccessibleName.empty()) return FAccessibleName;
    // A window's title has no mnemonic.
    if (!FText.empty()) return ParentForm() == this ? FText : WithoutMnemonicMarks(FText);
    const TControl* label = AccessibleLabel();
    return label != nullptr ? WithoutMnemonicMarks(label->Caption()) : std::string();
}

// Only labels with the same parent are looked at; if several point here, the first in the parent's
// order is taken.
TControl* TControl::AccessibleLabel() const {
    if (FParent == nullptr) return nullptr;
    for (int i = 0; i < FParent->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(FParent->Controls(i));
        if (label != nullptr && label->FocusControl() == this) return label;
    }
    return nullptr;
}

TAccessibleStates TControl::AccessibleStates() const {
    TAccessibleStates states;
    bool enabled = true;
    // A control counts as enabled only if its whole parent chain is: an enabled button on a
    // disabled panel does not get asEnabled.
    for (const TControl* c = this; c != nullptr; c = c->FParent) enabled = enabled && c->FEnabled;
    if (enabled) states.Include(asEnabled);
    if (Showing()) {
        states.Include(asVisible);
        // Shown on the screen: its form's window is there and not minimized.
        const TCustomForm* form = ParentForm();
        if (form != nullptr && form->HandleAllocated() && form->WindowState() != wsMinimized) states.Include(asShowing);
    }
    return states;
}

bool TControl::DoAccessibleAction(TAccessibleAction) { return false; }

bool TControl::AccessibleValue(TAccessibleValue&) const { return false; }

void TControl::NotifyAccessible(TAccessibleEventKind kind, TAccessibleState state, bool on) {
    TAccessibility& accessibility = Application().Accessibility();
    // Checked before Accessible() is called, so no node is built while nobody listens.
    if (!accessibility.Listening()) return;
    TAccessibleEvent event;
    event.Kind = kind;
    event.Node = &Accessible();
    event.State = state;
    event.On = on;
    accessibility.Notify(event);
}

// Turning this off keeps the font as it is; turning it on copies the parent's at once.
void TControl::SetParentFont(bool value) {
    if (value == FParentFont) return;
    FParentFont = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || FParent == nullptr) return;
    // Assigning the font can call back into FontChanged through OnChange. The flag marks the
    // change as the parent's; without it, FontChanged would clear FParentFont and send a second
    // cmFontChanged.
    FTakingParentFont = true;
    FFont.Assign(FParent->Font());
    FTakingParentFont = false;
    Perform(cmFontChanged, 0, 0);
}

void TControl::FontChanged() {
    // A font set on the control itself stops it following its parent's.
    if (!FTakingParentFont) {
        FParentFont = false;
        Perform(cmFontChanged, 0, 0);
    }
}

void TControl::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Invalidate();
}

// Nothing is repainted or sent: the application reads the cursor when it handles the next pointer
// move.
void TControl::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
}

bool TControl::MouseCapture() const { return Application().CaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
    if (value) {
        // Taking capture replaces any other holder, but the release below works only for the
        // holder, so a control cannot drop a capture that has passed to another.
        Application().SetCaptureControl(this);
    } else if (MouseCapture()) {
        Application().SetCaptureControl(nullptr);
    }
}

std::int32_t TControl::Perform(std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam) {
    // Result starts at zero, which is what the caller gets for a message no handler answers.
    TMessage message{msg, wParam, lParam, 0};
    if (WindowProc) {
        WindowProc(message);
    } else {
        WndProc(message);
    }
    return message.Result;
}

void TControl::Invalidate() {
    if (TCustomForm* form = ParentForm()) form->InvalidateForm();
}

void TControl::PaintControl(TCanvas&) {}

// The flag is set here rather than in the handlers, so it holds even where a derived class
// replaces them. TButton's move handler relies on it to decide whether to look pressed.
void TControl::WndProc(TMessage& message) {
    // The held-button flag is up to date before any handler sees the message.
    switch (message.Msg) {
        case wmLButtonDown:
        case wmLButtonDblClk: FControlState.Include(csLButtonDown); break;
        case wmLButtonUp: FControlState.Exclude(csLButtonDown); break;
        default: break;
    }
    switch (message.Msg) {
        case wmMouseMove: WMMouseMove(message); break;
        case wmLButtonDown: WMLButtonDown(message); break;
        case wmLButtonUp: WMLButtonUp(message); break;
        case wmLButtonDblClk: WMLButtonDblClk(message); break;
        case wmRButtonDown: WMRButtonDown(message); break;
        case wmRButtonUp: WMRButtonUp(message); break;
        case wmMButtonDown: WMMButtonDown(message); break;
        case wmMButtonUp: WMMButtonUp(message); break;
        case wmSize: WMSize(message); break;
        case cmEnabledChanged: CMEnabledChanged(message); break;
        case cmVisibleChanged: CMVisibleChanged(message); break;
        case cmTextChanged: CMTextChanged(message); break;
        case cmFontChanged: CMFontChanged(message); break;
        case cmMouseEnter: CMMouseEnter(message); break;
        case cmMouseLeave: CMMouseLeave(message); break;
        default: DefaultHandler(message); break;
    }
}

void TControl::DefaultHandler(TMessage&) {}

// Translates mouse buttons only; Shift, Ctrl and Alt are not in these flags. The application
// updates the mask before sending, so a left press includes ssLeft while its release does not.
TShiftState TControl::ShiftFromKeys(std::uint32_t keys) {
    TShiftState shift;
    if ((keys & mkLButton) != 0) shift.Include(ssLeft);
    if ((keys & mkRButton) != 0) shift.Include(ssRight);
    if ((keys & mkMButton) != 0) shift.Include(ssMiddle);
    return shift;
}

void TControl::WMMouseMove(TMessage& message) {
    const TPoint p = LParamToPoint(message.LParam);
    MouseMove(ShiftFromKeys(message.WParam), p.X, p.Y);
}

void TControl::WMLButtonDown(TMessage& message) {
    // With the capture, the release arrives here even if the pointer has left the control.
    // csClicked then tells that release that a plain press came before it.
    SetMouseCapture(true);
    FControlState.Include(csClicked);
    const TPoint p = LParamToPoint(message.LParam);
    MouseDown(mbLeft, ShiftFromKeys(message.WParam), p.X, p.Y);
}

// Two quick clicks run MouseDown, Click, MouseUp, then DblClick, MouseDown with ssDouble, MouseUp.
// The second release finds csClicked unset.
void TControl::WMLButtonDblClk(TMessage& message) {
    // A double click captures like a press but is not a click: no OnClick follows its release.
    SetMouseCapture(true);
    const TPoint p = LParamToPoint(message.LParam);
    DblClick();
    MouseDown(mbLeft, ShiftFromKeys(message.WParam) + TShiftState{ssDouble}, p.X, p.Y);
}

void TControl::WMLButtonUp(TMessage& message) {
    // Capture is given up first, so a click handler can take it or hand it to another control
    // without losing it here.
    SetMouseCapture(false);
    const TPoint p = LParamToPoint(message.LParam);
    if (FControlState.Contains(csClicked)) {
        // Cleared before Click, so a release handled while the click handler runs cannot click
        // again.
        FControlState.Exclude(csClicked);
        // Dragging off the control before letting go cancels the click, but MouseUp still follows.
        // MouseUp uses this object after Click returns, so a click handler must not free the
        // control.
        if (PtInRect(ClientRect(), p)) Click();
    }
    MouseUp(mbLeft, ShiftFromKeys(message.WParam), p.X, p.Y);
}

// Right and middle presses take no capture and cause no click. Unless a control holds the capture,
// their release goes to whatever lies under the pointer by then.
void TControl::WMRButtonDown(TMessage& message) {
    const TPoint p = LParamToPoint(message.LParam);
    MouseDown(mbRight, ShiftFromKeys(message.WParam), p.X, p.Y);
}

void TControl::WMRButtonUp(TMessage& message) {
    const TPoint p = LParamToPoint(message.LParam);
    MouseUp(mbRight, ShiftFromKeys(message.WParam), p.X, p.Y);
}

void TControl::WMMButtonDown(TMessage& message) {
    const TPoint p = LParamToPoint(message.LParam);
    MouseDown(mbMiddle, ShiftFromKeys(message.WParam), p.X, p.Y);
}

void TControl::WMMButtonUp(TMessage& message) {
    const TPoint p = LParamToPoint(message.LParam);
    MouseUp(mbMiddle, ShiftFromKeys(message.WParam), p.X, p.Y);
}

void TControl::WMSize(TMessage&) {}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

// Needs no repaint of its own, since ChangeVisible invalidates the parent after this message.
void TControl::CMVisibleChanged(TMessage&) {}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMMouseEnter(TMessage&) {
    if (OnMouseEnter) OnMouseEnter(this);
}

// When the pointer passes from one control to another, the old one gets this before the new one
// gets its enter message.
void TControl::CMMouseLeave(TMessage&) {
    if (OnMouseLeave) OnMouseLeave(this);
}

// Not only the mouse leads here: TButton also calls it for Space and for its mnemonic, so OnClick
// handlers cannot count on a pointer position.
void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// The coordinates are relative to this control and, during a capture, may be negative or beyond
// its width and height.
void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

}  // namespace Kestrova::Platform
