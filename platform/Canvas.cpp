/*
 * Copies brush and pen settings between objects of the same class; a source of a different class
 * goes to TPersistent::Assign instead, and the target's own fields are left as they were.
 */
#include "platform/Canvas.h"

namespace Kestrova::Platform {

void TBrush::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TBrush*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FStyle = other->FStyle;
}

void TPen::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TPen*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FStyle = other->FStyle;
    FWidth = other->FWidth;
}

}  // namespace Kestrova::Platform
