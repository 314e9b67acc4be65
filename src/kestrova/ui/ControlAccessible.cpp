// SPDX-License-Identifier: MIT
#include <kestrova/ui/ControlAccessible.h>

#include <kestrova/ui/AccessiblePartsLink.h>
#include <kestrova/ui/Control.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

namespace {

// The parts links' nodes of a form come first among its children.
int PartCount(const TControl& control) {
    const auto* form = dynamic_cast<const TCustomForm*>(&control);
    if (form == nullptr) return 0;
    int count = 0;
    for (const TAccessiblePartsLink* link : form->AccessibleParts()) count += link->AccessiblePartCount();
    return count;
}

// Walks the links in the order PartCount sums them, turning an index over all parts into one
// within a single link. With links of 3 and 2 parts, index 4 skips the first link, becomes 1 and
// picks the second link's last part.
TAccessibleNode* PartAt(const TControl& control, int index) {
    const auto* form = dynamic_cast<const TCustomForm*>(&control);
    if (form == nullptr) return nullptr;
    for (const TAccessiblePartsLink* link : form->AccessibleParts()) {
        const int count = link->AccessiblePartCount();
        if (index < count) return link->AccessiblePart(index);
        index -= count;
    }
    return nullptr;
}

}  // namespace

TAccessibleRole TControlAccessible::Role() const { return FControl.AccessibleRole(); }
std::string TControlAccessible::Name() const { return FControl.AccessibleNameShown(); }
std::string TControlAccessible::Description() const { return FControl.AccessibleDescription(); }
TAccessibleStates TControlAccessible::States() const { return FControl.AccessibleStates(); }

TRect TControlAccessible::Bounds() const {
    const TPoint origin = FControl.ClientToScreen(TPoint{0, 0});
    // The far edges are summed in 64 bits, so an origin near the int limit cannot overflow before
    // SaturatedRect takes them.
    return SaturatedRect(origin.X, origin.Y, std::int64_t{origin.X} + FControl.Width(),
                         std::int64_t{origin.Y} + FControl.Height());
}

TAccessibleNode* TControlAccessible::Parent() const {
    TWinControl* parent = FControl.Parent();
    return parent != nullptr ? &parent->Accessible() : nullptr;
}

int TControlAccessible::ChildCount() const {
    const auto* container = dynamic_cast<const TWinControl*>(&FControl);
    // Must agree with Child: parts count for forms only, controls for windowed controls only, so a
    // plain control reports 0.
    return PartCount(FControl) + (container != nullptr ? container->ControlCount() : 0);
}

TAccessibleNode* TControlAccessible::Child(int index) const {
    if (index < 0) return nullptr;
    const int parts = PartCount(FControl);
    if (index < parts) return PartAt(FControl, index);
    const auto* container = dynamic_cast<const TWinControl*>(&FControl);
    // Control indices start after the parts: with 3 parts and 2 controls, index 4 is Controls(1)
    // and index 5 gives null.
    if (container == nullptr || index - parts >= container->ControlCount()) return nullptr;
    return &container->Controls(index - parts)->Accessible();
}

std::vector<TAccessibleAction> TControlAccessible::Actions() const { return FControl.AccessibleActions(); }
bool TControlAccessible::DoAction(TAccessibleAction action) { return FControl.DoAccessibleAction(action); }
bool TControlAccessible::Value(TAccessibleValue& value) const { return FControl.AccessibleValue(value); }

bool TControlAccessible::GrabFocus() {
    auto* control = dynamic_cast<TWinControl*>(&FControl);
    if (control == nullptr || !control->CanFocus()) return false;
    // A form is a TWinControl too, so it has to be picked out before the plain SetFocus below;
    // BringToFront shows it and activates its window.
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        form->BringToFront();
        return true;
    }
    control->SetFocus();
    return true;
}

TAccessibleNode* TControlAccessible::LabelledBy() const {
    TControl* label = FControl.AccessibleLabel();
    return label != nullptr ? &label->Accessible() : nullptr;
}

TWindowHandle TControlAccessible::Window() const {
    const auto* form = dynamic_cast<const TCustomForm*>(&FControl);
    // Handle() creates the native window when there is none, so a mere query has to stop here
    // first.
    if (form == nullptr || !form->HandleAllocated()) return NoWindow;
    // The cast is needed because Handle() is not const; with a window already allocated it only
    // returns the stored handle.
    return const_cast<TCustomForm*>(form)->Handle();
}

}  // namespace Kestrova::Platform
