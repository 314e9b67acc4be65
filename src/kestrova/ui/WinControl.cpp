// SPDX-License-Identifier: MIT
#include <kestrova/ui/WinControl.h>

#include <algorithm>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/CustomForm.h>

namespace Kestrova::Platform {

// Implements a control that can hold other controls and take the keyboard focus. FControls lists
// the children in the order they were added, which decides alignment, hit testing and ties in tab
// order. InsertControl and RemoveControl keep that list and the child's FParent in step. Focus is
// recorded in the form's ActiveControl, so the focus code starts from ParentForm, which may be
// null or this control itself. A size change runs from BoundsChanged through wmSize to WMSize and
// AlignControls.
TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The loop ends because detaching a child takes it out of FControls; back() is read afresh each
// time, so no iterator has to survive the removal.
TWinControl::~TWinControl() {
    // Children belong to their owner; they only lose their parent here.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
    if (TCustomForm* form = ParentForm(); form != nullptr && form != this && form->ActiveControl() == this) {
        form->SetActiveControl(nullptr);
    }
}

namespace {

// Tells assistive technologies that child joined or left parent at index (-1: the last child); only
// for a child whose node exists or is wanted now (a child being destroyed makes none).
void NotifyChildChange(TWinControl& parent, TControl& child, int index, bool added) {
    TAccessibility& accessibility = Application().Accessibility();
    // Checked first, so that no accessible nodes are built when nobody listens.
    if (!accessibility.Listening()) return;
    TAccessibleEvent event;
    event.Kind = added ? TAccessibleEventKind::ChildAdded : TAccessibleEventKind::ChildRemoved;
    event.Node = &parent.Accessible();
    event.Child = added ? &child.Accessible() : child.AccessibleIfMade();
    if (event.Child == nullptr) return;
    // For an added child, -1 becomes the last place: 4 children give 3. The child must already be
    // in the list by then.
    event.Index = index >= 0 ? index : event.Node->ChildCount() - 1;
    accessibility.Notify(event);
}

}  // namespace

void TWinControl::InsertControl(TControl* control) {
    FControls.push_back(control);
    control->FParent = this;
    if (control->Align() != alNone) AlignControls();
    Invalidate();
    NotifyChildChange(*this, *control, -1, true);
}

void TWinControl::RemoveControl(TControl* control) {
    Invalidate();
    const auto at = std::find(FControls.begin(), FControls.end(), control);
    if (at != FControls.end() && Application().Accessibility().Listening()) {
        // The index among the node's children, which may list parts before the controls.
        const int index = Accessible().ChildCount() - ControlCount() + static_cast<int>(at - FControls.begin());
        // With 5 node children, 3 of them controls, the control at position 1 gets 5 - 3 + 1 = 3.
        // The report comes before the erase, while the counts still include the control.
        NotifyChildChange(*this, *control, index, false);
    }
    std::erase(FControls, control);
    control->FParent = nullptr;
    // Asked of this control, since the removed one has just lost its parent. The climb from the
    // active control also finds focus held deeper inside the removed control.
    if (TCustomForm* form = ParentForm(); form != nullptr && form->ActiveControl() != nullptr) {
        // A focused control that leaves the form's tree gives up the focus.
        for (TControl* c = form->ActiveControl(); c != nullptr; c = c->Parent()) {
            if (c == control) {
                form->SetActiveControl(nullptr);
                break;
            }
        }
    }
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    // Later children lie on top of earlier ones.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || !PtInRect(c->BoundsRect(), p)) continue;
        // A disabled child still covers what lies beneath, so the search stops here. In a nested
        // call, this null makes the outer call return the container instead.
        if (!allowDisabled && !c->Enabled()) return nullptr;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            // p is relative to this control: for a child at 10, 20 the point 15, 25 becomes 5, 5
            // inside it.
            if (TControl* inner = w->ControlAtPos(TPoint{p.X - c->Left(), p.Y - c->Top()}, allowDisabled)) {
                return inner;
            }
        }
        return c;
    }
    return nullptr;
}

bool TWinControl::Focused() const {
    const TCustomForm* form = ParentForm();
    return form != nullptr && form->ActiveControl() == this;
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c != nullptr; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* form = ParentForm();
    if (form == nullptr || form == this) return;
    form->SetActiveControl(this);
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : FControls) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
    }
    // Numbered controls first, by number; unnumbered ones after them in the order they were added.
    std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
        // -1 turns into the largest unsigned value, so orders -1, 2, 0 come out as 0, 2, -1.
        const unsigned ka = static_cast<unsigned>(a->FTabOrder);
        const unsigned kb = static_cast<unsigned>(b->FTabOrder);
        return ka < kb;
    });
    return list;
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case wmKeyDown:
        case wmSysKeyDown: WMKeyDown(message); break;
        case wmKeyUp:
        case wmSysKeyUp: WMKeyUp(message); break;
        case wmChar: WMChar(message); break;
        case wmSetFocus: WMSetFocus(message); break;
        case wmKillFocus: WMKillFocus(message); break;
        case wmUpdateUIState: WMUpdateUIState(message); break;
        default: TControl::WndProc(message); break;
    }
}

void TWinControl::WMKeyDown(TMessage& message) {
    // The handlers get key by reference; one that sets it to 0 takes the key, and the later steps,
    // DialogKey included, are skipped.
    auto key = static_cast<std::uint16_t>(message.WParam);
    const TShiftState shift = Application().KeyShift();
    TCustomForm* form = ParentForm();
    // Stays null when this control is the form itself, so that its handler does not run twice for
    // one key.
    TWinControl* preview = form != nullptr && form != this && form->KeyPreview() ? form : nullptr;
    // The form sees the key first when it previews keys, else after the control.
    if (preview != nullptr) preview->DoKeyDown(key, shift);
    if (key != 0) DoKeyDown(key, shift);
    if (key != 0 && form != nullptr && form != this && preview == nullptr) form->DoKeyDown(key, shift);
    // What nobody took is a dialog key: focus moves, default and cancel buttons, mnemonics.
    if (key != 0 && form != nullptr && form->DialogKey(key, shift)) key = 0;
    message.Result = key == 0 ? 1 : 0;
}

// Same order as WMKeyDown, but with no dialog step, and Result is left as it was.
void TWinControl::WMKeyUp(TMessage& message) {
    auto key = static_cast<std::uint16_t>(message.WParam);
    const TShiftState shift = Application().KeyShift();
    TCustomForm* form = ParentForm();
    TWinControl* preview = form != nullptr && form != this && form->KeyPreview() ? form : nullptr;
    if (preview != nullptr) preview->DoKeyUp(key, shift);
    if (key != 0) DoKeyUp(key, shift);
    if (key != 0 && form != nullptr && form != this && preview == nullptr) form->DoKeyUp(key, shift);
}

void TWinControl::WMChar(TMessage& message) {
    // A preview handler may also put another character in key, and the control then receives that
    // one.
    auto key = static_cast<char32_t>(message.WParam);
    TCustomForm* form = ParentForm();
    TWinControl* preview = form != nullptr && form != this && form->KeyPreview() ? form : nullptr;
    if (preview != nullptr) preview->DoKeyPress(key);
    if (key != 0) DoKeyPress(key);
    if (key != 0 && form != nullptr && form != this && preview == nullptr) form->DoKeyPress(key);
}

void TWinControl::DoKeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::DoKeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoKeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::MnemonicAction() { SetFocus(); }

TAccessibleStates TWinControl::AccessibleStates() const {
    TAccessibleStates states = TControl::AccessibleStates();
    if (FTabStop && CanFocus()) states.Include(asFocusable);
    const TCustomForm* form = ParentForm();
    // Focused() looks only at ActiveControl, so the form's own Active() is needed as well.
    if (form != nullptr && form != this && form->Active() && Focused()) states.Include(asFocused);
    return states;
}

void TWinControl::WMSetFocus(TMessage&) { Invalidate(); }

void TWinControl::WMKillFocus(TMessage&) { Invalidate(); }

void TWinControl::WMUpdateUIState(TMessage&) { Invalidate(); }

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Negative sizes are clamped to 0, as the cast to unsigned would turn -1 into a huge value.
void TWinControl::BoundsChanged(bool sized) {
    TControl::BoundsChanged(sized);
    if (sized) {
        // The size message arrives before SetBounds returns, with the new bounds already stored.
        Perform(wmSize, SizeKind(),
                MakeLParam(static_cast<std::uint32_t>(std::max(Width(), 0)), static_cast<std::uint32_t>(std::max(Height(), 0))));
    }
}

void TWinControl::WMSize(TMessage& message) {
    TControl::WMSize(message);
    AlignControls();
}

void TWinControl::CMFontChanged(TMessage& message) {
    TControl::CMFontChanged(message);
    // Loops over a copy, since a change to FControls during the calls would invalidate its
    // iterators.
    for (TControl* c : std::vector<TControl*>(FControls)) c->ParentFontChanged();
}

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::AlignControls() {
    // A call that comes back in while children are being placed returns at once, and the outer
    // pass goes on.
    if (FAligning) return;
    FAligning = true;
    // Clears the flag on every way out, exceptions included; left set, it would block all later
    // alignment.
    struct TAligningGuard {
        bool& Flag;
        ~TAligningGuard() { Flag = false; }
    } guard{FAligning};
    TRect rest = ClientRect();
    AdjustClientRect(rest);
    const std::vector<TControl*> children = FControls;
    // Each edge takes its strip from what the earlier ones left. In a 200 by 100 area, a top child
    // 20 high and a bottom child 10 high get the full width, a left child 50 wide gets the 70
    // between them, and a client child gets 150 by 70 at 50, 20. Children with the same edge stack
    // in list order; client children do not shrink rest, so several would share one rectangle.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : children) {
            // Hidden children take no space.
            if (c->Align() != align || !c->Visible()) continue;
            const int w = c->Width();
            const int h = c->Height();
            switch (align) {
                case alTop:
                    c->SetBounds(rest.Left, rest.Top, rest.Width(), h);
                    rest.Top += h;
                    break;
                case alBottom:
                    c->SetBounds(rest.Left, rest.Bottom - h, rest.Width(), h);
                    rest.Bottom -= h;
                    break;
                case alLeft:
                    c->SetBounds(rest.Left, rest.Top, w, rest.Height());
                    rest.Left += w;
                    break;
                case alRight:
                    c->SetBounds(rest.Right - w, rest.Top, w, rest.Height());
                    rest.Right -= w;
                    break;
                case alClient: c->SetBounds(rest.Left, rest.Top, rest.Width(), rest.Height()); break;
                case alNone: break;
            }
        }
    }
}

}  // namespace Kestrova::Platform
