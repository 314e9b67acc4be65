// SPDX-License-Identifier: MIT
// TControlAccessible: the accessibility node of a control. Everything it answers comes from the
// control's Accessible... methods at the moment it is asked, so it never goes stale; a form's node
// lists the parts its parts links add (a skinned frame's buttons) before its controls.
#pragma once

#include <kestrova/ui/Accessible.h>

namespace Kestrova::Platform {

class TControl;

class TControlAccessible final : public TAccessibleNode {
public:
    explicit TControlAccessible(TControl& control) : FControl(control) {}

    TControl& Control() const { return FControl; }

    TAccessibleRole Role() const override;
    std::string Name() const override;
    std::string Description() const override;
    TAccessibleStates States() const override;
    TRect Bounds() const override;
    TAccessibleNode* Parent() const override;
    int ChildCount() const override;
    TAccessibleNode* Child(int index) const override;
    std::vector<TAccessibleAction> Actions() const override;
    bool DoAction(TAccessibleAction action) override;
    bool Value(TAccessibleValue& value) const override;
    bool GrabFocus() override;
    TAccessibleNode* LabelledBy() const override;
    TWindowHandle Window() const override;

private:
    TControl& FControl;
};

}  // namespace Kestrova::Platform
