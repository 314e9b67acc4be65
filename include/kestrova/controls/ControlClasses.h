// SPDX-License-Identifier: MIT
/// \file
/// The skinned control classes a form description can name, with their published properties in
/// stored order and their defaults, so that a described form builds its controls through setters.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/core/ClassRegistry.h>

namespace Kestrova {

/// The names of the progress-bar orientations as form descriptions write them (pbHorizontal, ...).
KESTROVA_API const std::vector<Platform::TIdent<TKestrovaProgressBarOrientation>>& ProgressBarOrientationIdents();

/// Registers TKestrovaCustomControl, TKestrovaButton, TKestrovaCheckBox, TKestrovaRadioBox and
/// TKestrovaProgressBar. TCustomControl must be registered already (RegisterPlatformClasses);
/// TKestrovaForm, the class KestrovaForm names, need not be.
KESTROVA_API void RegisterControlClasses(Platform::TClassRegistry& registry);

}  // namespace Kestrova
