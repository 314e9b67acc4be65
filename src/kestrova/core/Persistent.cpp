// SPDX-License-Identifier: MIT
#include <kestrova/core/Persistent.h>

namespace Kestrova::Platform {

// Copying is handed to the source's AssignTo, and the version here refuses by throwing
// EConvertError.
void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent&) const {
    throw EConvertError("Cannot assign an object to an object of an unrelated class");
}

}  // namespace Kestrova::Platform
