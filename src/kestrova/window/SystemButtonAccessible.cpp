// SPDX-License-Identifier: MIT
#include <kestrova/window/SystemButtonAccessible.h>

#include <kestrova/ui/CustomForm.h>

namespace Kestrova {

using namespace Platform;

namespace {

// Answers accessibility queries for one system button by asking the owning TKestrovaForm on each
// call, so no state is cached here. FormOf finds the form through the component's owner; when that
// is null or no TCustomForm, the node has no parent, empty bounds and neither asVisible nor
// asShowing. Actions and DoAction apply the same disabled test.
TCustomForm* FormOf(const TKestrovaForm& owner) { return dynamic_cast<TCustomForm*>(owner.Owner()); }

}  // namespace

std::string TSystemButtonAccessible::Name() const {
    switch (FKind) {
        case sbMinimize: return "Minimize";
        case sbMaximize: {
            const TCustomForm* form = FormOf(FOwner);
            // && binds tighter than ?:, so a null form also yields "Maximize".
            return form != nullptr && form->WindowState() == wsMaximized ? "Restore" : "Maximize";
        }
        case sbClose: break;
    }
    return "Close";
}

TAccessibleStates TSystemButtonAccessible::States() const {
    TAccessibleStates states;
    const std::uint8_t state = FOwner.ButtonState(FKind);
    if (state != bsDisableState) states.Include(asEnabled);
    if (state == bsPushState) states.Include(asPressed);
    if (const TCustomForm* form = FormOf(FOwner); form != nullptr && form->Showing()) {
        states.Include(asVisible);
        // A minimized form keeps asVisible but loses asShowing.
        if (form->HandleAllocated() && form->WindowState() != wsMinimized) states.Include(asShowing);
    }
    return states;
}

TRect TSystemButtonAccessible::Bounds() const {
    const TCustomForm* form = FormOf(FOwner);
    if (form == nullptr || !FOwner.Attached()) return TRect{};
    TRect r;
    try {
        r = FOwner.GetButtonRect(FKind);
    } catch (...) {
        // A skin without the button's metrics places it nowhere.
        return TRect{};
    }
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    // Each edge is summed in 64 bits, so the addition cannot overflow before SaturatedRect
    // receives it.
    return SaturatedRect(std::int64_t{origin.X} + r.Left, std::int64_t{origin.Y} + r.Top,
                         std::int64_t{origin.X} + r.Right, std::int64_t{origin.Y} + r.Bottom);
}

TAccessibleNode* TSystemButtonAccessible::Parent() const {
    TCustomForm* form = FormOf(FOwner);
    return form != nullptr ? &form->Accessible() : nullptr;
}

std::vector<TAccessibleAction> TSystemButtonAccessible::Actions() const {
    if (FOwner.ButtonState(FKind) == bsDisableState) return {};
    return {aaPress};
}

bool TSystemButtonAccessible::DoAction(TAccessibleAction action) {
    // Tested again here because the button may have been disabled since Actions offered aaPress.
    if (action != aaPress || FOwner.ButtonState(FKind) == bsDisableState) return false;
    FOwner.PressSystemButton(FKind);
    return true;
}

}  // namespace Kestrova
