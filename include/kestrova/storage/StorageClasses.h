// SPDX-License-Identifier: MIT
/// \file
/// The skin library classes a form description can name: the library component and its items, with
/// their published properties in stored order.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

#include <kestrova/core/ClassRegistry.h>
#include <kestrova/storage/KestrovaLibItem.h>

namespace Kestrova {

/// The names of the item kinds as form descriptions write them (ltImage, ...).
KESTROVA_API const std::vector<Platform::TIdent<TKestrovaLibType>>& LibTypeIdents();

/// Registers TKestrovaLibItem (Name, DataType, AsColor, AsInt, AsFont) and TKestrovaLib (SkinFile,
/// Items, AutoOpen, Opened). Expects the platform classes to be registered already.
KESTROVA_API void RegisterStorageClasses(Platform::TClassRegistry& registry);

}  // namespace Kestrova
