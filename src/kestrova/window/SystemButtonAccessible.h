// SPDX-License-Identifier: MIT
// TSystemButtonAccessible: the accessibility node of one of a skinned frame's system buttons (close,
// minimize, maximize). It is a push button among the form's children; its states and bounds are read
// from the TKestrovaForm at the moment they are asked, and "press" does what a click does.
#pragma once

#include <kestrova/ui/Accessible.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova {

class TSystemButtonAccessible final : public Platform::TAccessibleNode {
public:
    TSystemButtonAccessible(TKestrovaForm& owner, TSystemButton kind) : FOwner(owner), FKind(kind) {}

    Platform::TAccessibleRole Role() const override { return Platform::arPushButton; }
    std::string Name() const override;
    Platform::TAccessibleStates States() const override;
    Platform::TRect Bounds() const override;
    Platform::TAccessibleNode* Parent() const override;
    std::vector<Platform::TAccessibleAction> Actions() const override;
    bool DoAction(Platform::TAccessibleAction action) override;

private:
    TKestrovaForm& FOwner;
    TSystemButton FKind;
};

}  // namespace Kestrova
