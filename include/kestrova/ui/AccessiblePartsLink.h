// TAccessiblePartsLink: what a form's accessibility node needs of a component that draws parts of the
// form itself (the skinned frame's system buttons), so that those parts join the form's children
// without the form knowing the layer that draws them.
#pragma once

#include <kestrova/core/Config.h>

namespace Kestrova::Platform {

class TAccessibleNode;

class KESTROVA_API TAccessiblePartsLink {
public:
    virtual int AccessiblePartCount() const = 0;
    // Null for an index out of range.
    virtual TAccessibleNode* AccessiblePart(int index) const = 0;

protected:
    ~TAccessiblePartsLink() = default;
};

}  // namespace Kestrova::Platform
