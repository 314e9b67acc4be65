// SPDX-License-Identifier: MIT
/// \file
/// The skinned form component as a form description can name it, with its published properties in
/// stored order.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/core/ClassRegistry.h>

namespace Kestrova {

/// Registers TKestrovaForm (AutoInit, KLibrary), and the skin library classes it refers to when they
/// are not registered yet. Expects the platform classes to be registered already.
KESTROVA_API void RegisterWindowClasses(Platform::TClassRegistry& registry);

}  // namespace Kestrova
