// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TReader
/// The reading side of form descriptions, as components see it: a component's ReadState asks the
/// reader to set its stored properties. The form-description reader implements it.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/core/Component.h>

namespace Kestrova::Platform {

class KESTROVA_API TReader {
public:
    virtual ~TReader() = default;

    /// Sets the stored properties of instance, in stored order, through their setters, and reads
    /// its child components. References to other components are recorded, not resolved.
    virtual void ReadData(TComponent& instance) = 0;

protected:
    /// Turns a component-state flag of component on or off; lets a reader mark components as loading or designing.
    static void SetState(TComponent& component, TComponentStateFlag flag, bool on) {
        component.SetComponentStateFlag(flag, on);
    }
};

}  // namespace Kestrova::Platform
