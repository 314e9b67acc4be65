// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TPushButtonLink
/// TPushButtonLink: what a form's keyboard handling needs of a push button, so that Enter and Esc
/// reach ordinary and skinned buttons alike without the platform knowing the skinned ones.
#pragma once

#include <kestrova/core/Config.h>

namespace Kestrova::Platform {

class KESTROVA_API TPushButtonLink {
public:
    /// Enter clicks the form's Default button (unless a focused push button takes it); Esc clicks
    /// its Cancel button.
    virtual bool Default() const = 0;
    /// True when the control is the form's Cancel button, which Esc clicks.
    virtual bool Cancel() const = 0;
    /// Whether Enter clicks this control while it has the focus (push buttons; not check boxes).
    virtual bool ClicksOnEnter() const = 0;
    /// A click from the keyboard: the control's own click behaviour, OnClick included.
    virtual void KeyboardClick() = 0;

protected:
    ~TPushButtonLink() = default;
};

}  // namespace Kestrova::Platform
