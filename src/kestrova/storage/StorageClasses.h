// The skin library classes a form description can name: the library component and its items, with
// their published properties in stored order.
#pragma once

#include <vector>

#include <kestrova/platform/ClassRegistry.h>
#include <kestrova/storage/KestrovaLibItem.h>

namespace Kestrova {

const std::vector<Platform::TIdent<TKestrovaLibType>>& LibTypeIdents();

// Registers TKestrovaLibItem (Name, DataType, AsColor, AsInt, AsFont) and TKestrovaLib (SkinFile,
// Items, AutoOpen, Opened). Expects the platform classes to be registered already.
void RegisterStorageClasses(Platform::TClassRegistry& registry);

}  // namespace Kestrova
