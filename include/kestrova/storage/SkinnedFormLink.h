// SPDX-License-Identifier: MIT
/// \class Kestrova::TSkinnedFormLink
/// TSkinnedFormLink: what the skin library needs of a skinned form component, so that a library that
/// has loaded a new skin can ask every such form to show it without depending on the window layer.
#pragma once

#include <kestrova/core/Config.h>

namespace Kestrova {

class KESTROVA_API TSkinnedFormLink {
public:
    /// The library now holds a new skin: compose the form's whole picture anew from it and show it.
    /// Harmless on a form that is not attached.
    virtual void SkinChanged() = 0;

protected:
    ~TSkinnedFormLink() = default;
};

}  // namespace Kestrova
