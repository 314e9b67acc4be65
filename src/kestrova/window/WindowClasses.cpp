// SPDX-License-Identifier: MIT
#include <kestrova/window/WindowClasses.h>

#include <kestrova/storage/StorageClasses.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova {

using namespace Platform;

// Registers TKestrovaForm with its AutoInit and KLibrary properties, after making sure the storage
// classes are in the same registry.
void RegisterWindowClasses(TClassRegistry& registry) {
    // Finding TKestrovaLib counts as proof that the storage classes are already registered.
    if (registry.FindClass("TKestrovaLib") == nullptr) RegisterStorageClasses(registry);
    registry.RegisterComponentClass<TKestrovaForm, TComponent>("TKestrovaForm")
        .Property("AutoInit", &TKestrovaForm::AutoInit, &TKestrovaForm::SetAutoInit, true)
        .Reference("KLibrary", &TKestrovaForm::KLibrary, &TKestrovaForm::SetKLibrary);
}

}  // namespace Kestrova
