// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TObject
/// The root of every framework class: a polymorphic object that is neither copied nor moved,
/// since components, controls and surfaces are referred to by address.
#pragma once

#include <kestrova/core/Config.h>

namespace Kestrova::Platform {

class KESTROVA_API TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

/// The type test of the framework: is obj of class T or derived from it.
template <class T, class U>
bool Is(const U* obj) {
    return dynamic_cast<const T*>(obj) != nullptr;
}

}  // namespace Kestrova::Platform
