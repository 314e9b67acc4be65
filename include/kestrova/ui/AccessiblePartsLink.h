// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TAccessiblePartsLink
/// TAccessiblePartsLink: what a form's accessibility node needs of a component that draws parts of the
/// form itself (the skinned frame's system buttons), so that those parts join the form's children
/// without the form knowing the layer that draws them.
///
/// The component implements it and adds itself with TCustomForm::AddAccessibleParts, keeping
/// ownership of itself and of its parts' nodes; it removes itself (RemoveAccessibleParts) before it
/// is destroyed. Called on the application's thread.
#pragma once

#include <kestrova/core/Config.h>

namespace Kestrova::Platform {

class TAccessibleNode;

class KESTROVA_API TAccessiblePartsLink {
public:
    /// How many parts the component draws of the form now.
    virtual int AccessiblePartCount() const = 0;
    /// The node of the part at index, from 0 to AccessiblePartCount() - 1, owned by the component.
    /// Null for an index out of range.
    virtual TAccessibleNode* AccessiblePart(int index) const = 0;

protected:
    ~TAccessiblePartsLink() = default;
};

}  // namespace Kestrova::Platform
