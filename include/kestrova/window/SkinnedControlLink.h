// SPDX-License-Identifier: MIT
/// \class Kestrova::TSkinnedControlLink
/// TSkinnedControlLink: what a skinned form needs of a skinned control it lists and composes. The
/// skinned controls implement it, so the form does not depend on the control layer above it.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>

#include <kestrova/ui/Control.h>

namespace Kestrova {

class TDIBSection;
class TKestrovaForm;

class KESTROVA_API TSkinnedControlLink {
public:
    /// The control itself: its bounds place the picture, and destroying it frees the control.
    virtual Platform::TControl& LinkedControl() = 0;
    /// Whether the control takes part in the form's layer.
    virtual bool LayerVisible() const = 0;
    /// A new surface of the control's size holding its picture, owned by the caller; null for none.
    virtual std::unique_ptr<TDIBSection> RenderSurface() = 0;
    /// The skinned form component the control is registered with; nullptr when none.
    virtual TKestrovaForm* KestrovaForm() const = 0;
    /// Registers the control with value (leaving its previous form); null registers it nowhere.
    virtual void SetKestrovaForm(TKestrovaForm* value) = 0;

protected:
    ~TSkinnedControlLink() = default;
};

}  // namespace Kestrova
