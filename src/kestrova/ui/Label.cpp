// SPDX-License-Identifier: MIT
#include <kestrova/ui/Label.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/ui/Application.h>
#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

// Shows one line of caption text and can be tied to another control through FFocusControl. The
// label does not own that control: SetFocusControl asks it for a free notification, Notification
// clears the pointer on opRemove, and the destructor withdraws the request. A caption change
// repaints and may raise a name change event for the tied control.
TLabel::TLabel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 65, 17); }

TLabel::~TLabel() { SetFocusControl(nullptr); }

void TLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    // The old registration must be withdrawn while FFocusControl still names the old control.
    if (FFocusControl != nullptr) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    // The control may go first; we are told and forget it then.
    if (FFocusControl != nullptr) FFocusControl->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    if (operation == opRemove && component != nullptr && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::CMTextChanged(TMessage& message) {
    TControl::CMTextChanged(message);
    Invalidate();
    // The control this label names may take its name from it.
    if (FFocusControl == nullptr || !FFocusControl->AccessibleName().empty() || !FFocusControl->Caption().empty()) return;
    // Only an existing node is reported; none is created just to announce a new name.
    if (TAccessibleNode* node = FFocusControl->AccessibleIfMade(); node != nullptr) {
        TAccessibleEvent event;
        event.Kind = TAccessibleEventKind::NameChange;
        event.Node = node;
        Application().Accessibility().Notify(event);
    }
}

void TLabel::PaintControl(TCanvas& canvas) {
    const TRect r = ClientRect();
    if (r.IsEmpty()) return;
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(Enabled() ? Font().Color() : clBtnShadow);
    TRect text = r;
    canvas.DrawTextRect(Caption(), text, dtLeft | dtVCenter | dtSingleLine);
}

}  // namespace Kestrova::Platform
