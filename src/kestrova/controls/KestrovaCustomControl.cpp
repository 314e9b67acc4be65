// SPDX-License-Identifier: MIT
#include <kestrova/controls/KestrovaCustomControl.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLibItem.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova {

using namespace Platform;

TKestrovaCustomControl::TKestrovaCustomControl(TComponent* owner) : TCustomControl(owner) {}

// Clearing the form unregisters the control and drops its free notification, so the form is not
// left with a pointer to a destroyed control.
TKestrovaCustomControl::~TKestrovaCustomControl() { SetKestrovaForm(nullptr); }

// Both links to the old form are undone before the new one is stored; null therefore only
// detaches.
void TKestrovaCustomControl::SetKestrovaForm(TKestrovaForm* value) {
    if (value == FKestrovaForm) return;
    if (FKestrovaForm != nullptr) {
        FKestrovaForm->RemoveSkinnedControl(this);
        FKestrovaForm->RemoveFreeNotification(this);
    }
    // Stored before AddSkinnedControl runs, so whatever that call asks of the control already sees
    // the new form.
    FKestrovaForm = value;
    if (FKestrovaForm != nullptr) {
        // A form on another owner may go first; we are told and forget it then.
        FKestrovaForm->FreeNotification(this);
        FKestrovaForm->AddSkinnedControl(this);
    }
}

void TKestrovaCustomControl::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // Only the pointer is cleared: the form is going away, so there is nothing to unregister from.
    // Notices about other components are passed over by the comparison.
    if (operation == opRemove && component != nullptr && component == FKestrovaForm) FKestrovaForm = nullptr;
}

void TKestrovaCustomControl::ReadState(TReader& reader) {
    TCustomControl::ReadState(reader);
    if (FKestrovaForm != nullptr) FKestrovaForm->AddSkinnedControl(this);
}

// Setters store their new value before calling this, because the picture is rendered from the
// fields. While the control is hidden or its form is not attached nothing is drawn, and the stored
// value shows at the next rendering. The control is drawn first, then the layer is updated to show
// it.
void TKestrovaCustomControl::UpdateInForm() {
    if (!FLayerVisible || FKestrovaForm == nullptr || !FKestrovaForm->Attached()) return;
    FKestrovaForm->DrawSkinnedControl(*this);
    FKestrovaForm->UpdateLayer();
}

// The arrow keys of a radio group rely on this to pass over hidden boxes.
bool TKestrovaCustomControl::CanFocus() const { return FLayerVisible && TCustomControl::CanFocus(); }

// Asked anew at each rendering and never stored, so a change of focus shows only once the control
// is redrawn.
bool TKestrovaCustomControl::ShowsFocusCue() const {
    const TCustomForm* form = ParentForm();
    return form != nullptr && form->FocusCuesShown() && Focused();
}

void TKestrovaCustomControl::WMSetFocus(TMessage& message) {
    TCustomControl::WMSetFocus(message);
    if (ShowsFocusCue()) UpdateInForm();
}

void TKestrovaCustomControl::WMKillFocus(TMessage& message) {
    TCustomControl::WMKillFocus(message);
    const TCustomForm* form = ParentForm();
    // ShowsFocusCue would not do here: it needs Focused(), and the cue has to be erased just when
    // the focus is lost.
    if (form != nullptr && form->FocusCuesShown()) UpdateInForm();
}

void TKestrovaCustomControl::WMUpdateUIState(TMessage& message) {
    TCustomControl::WMUpdateUIState(message);
    if (ShowsFocusCue()) UpdateInForm();
}

void TKestrovaCustomControl::SetVisible(bool value) {
    if (value == FLayerVisible) return;
    // Set before UpdateInForm, which returns at once while the flag is false. For the same reason
    // hiding cannot go through it and restores the background itself.
    FLayerVisible = value;
    NotifyAccessible(TAccessibleEventKind::StateChange, asVisible, value);
    if (value) {
        UpdateInForm();
        return;
    }
    if (FKestrovaForm == nullptr || !FKestrovaForm->Attached()) return;
    // Hiding shows the frame background again under the control's bounds.
    const TRect r = FKestrovaForm->Grid().Rect(BoundsRect());
    FKestrovaForm->Composite()->StretchCopy(r, *FKestrovaForm->Background(), r);
    FKestrovaForm->UpdateLayer();
}

void TKestrovaCustomControl::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    UpdateInForm();
}

void TKestrovaCustomControl::SetUseOwnFont(bool value) {
    if (value == FUseOwnFont) return;
    FUseOwnFont = value;
    UpdateInForm();
}

// The skin's font for the state comes first, then the fallback, then the control's own font. A
// hovered button, for instance, tries its hover font, then the normal one, then Font(). With
// UseOwnFont the skin is not asked. The result is a reference into the skin or the control, not a
// copy.
const TFont& TKestrovaCustomControl::TextFont(std::string_view name, std::string_view fallback) const {
    if (!FUseOwnFont) {
        for (std::string_view candidate : {name, fallback}) {
            if (const TFont* font = AsFont(SkinItem(candidate))) return *font;
        }
    }
    return Font();
}

// No picture by default; derived controls override this and also return null when
// NewBackgroundSurface does.
std::unique_ptr<TDIBSection> TKestrovaCustomControl::RenderSurface() { return nullptr; }

// The item stays the library's. Without a form or library the result is null, so callers must cope
// with a missing item.
TKestrovaLibItem* TKestrovaCustomControl::SkinItem(std::string_view name) const {
    if (FKestrovaForm == nullptr || FKestrovaForm->KLibrary() == nullptr) return nullptr;
    return FKestrovaForm->KLibrary()->Items()->Find(std::string(name));
}

const TPNGObject* TKestrovaCustomControl::SkinImage() const { return AsImage(SkinItem("src_image")); }

std::unique_ptr<TDIBSection> TKestrovaCustomControl::NewBackgroundSurface() const {
    if (FKestrovaForm == nullptr || !FKestrovaForm->Attached() || FKestrovaForm->Background() == nullptr) {
        return nullptr;
    }
    auto surface = std::make_unique<TDIBSection>();
    // The control's device pixels on the window's grid; its canvas draws with the control's corner
    // as the origin of that grid.
    const TRect device = FKestrovaForm->Grid().Rect(BoundsRect());
    surface->SetGrid(TPixelGrid(FKestrovaForm->Scale(), TPoint{Left(), Top()}));
    // A control of no size, or too large for a surface, has no picture.
    if (!surface->SetSize(device.Width(), device.Height(), 32)) return nullptr;
    // Equal rectangles: the background under the control, one to one, alpha included. Parts of the
    // bounds outside the background are left blank.
    surface->StretchCopy(surface->GetBounds(), *FKestrovaForm->Background(), device);
    // Text and the focus cue then resolve system colours through the form's palette.
    if (TCanvas* canvas = surface->Canvas()) canvas->SetSystemColors(FKestrovaForm->Palette());
    return surface;
}

// Draws a placeholder while designing only; at run time the picture comes from RenderSurface
// through the form.
void TKestrovaCustomControl::Paint() {
    if (!Designing()) return;
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(clWhite);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Pen().SetStyle(psDash);
    canvas.Rectangle(canvas.ClipRect());
    canvas.SetFont(Font());
    const int th = canvas.TextHeight("W");
    const int tw = canvas.TextWidth(Name());
    // Centred both ways: a name 40 wide in a control 100 wide starts at 30, and one 140 wide
    // starts at -20, overhanging both sides equally.
    canvas.TextOutAt((Width() - tw) / 2, (Height() - th) / 2, Name());
}

}  // namespace Kestrova

namespace Kestrova {

Platform::TAccessibleStates TKestrovaCustomControl::AccessibleStates() const {
    Platform::TAccessibleStates states = TCustomControl::AccessibleStates();
    // The control is seen only in the layer of an attached form, and only while it takes part in it.
    if (!FLayerVisible) {
        states.Exclude(Platform::asVisible);
        // Keeps the reported state in line with CanFocus, which refuses a hidden control.
        states.Exclude(Platform::asFocusable);
    }
    // A control with its flag set but no attached form stays visible in the report, yet is not
    // showing.
    if (!FLayerVisible || FKestrovaForm == nullptr || !FKestrovaForm->Attached()) states.Exclude(Platform::asShowing);
    return states;
}

}  // namespace Kestrova
