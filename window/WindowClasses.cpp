/*
 * Registers the form class, preceded by the storage classes when the registry lacks them.
 */
#include "window/WindowClasses.h"

#include "storage/StorageClasses.h"
#include "window/KestrovaForm.h"

namespace Kestrova {

using namespace Platform;

void RegisterWindowClasses(TClassRegistry& registry) {
    // TKestrovaLib alone stands for the whole storage set, so a registry already holding it skips
    // that step.
    if (registry.FindClass("TKestrovaLib") == nullptr) RegisterStorageClasses(registry);
    registry.RegisterClass<TKestrovaForm, TComponent>("TKestrovaForm")
        .Property("AutoInit", &TKestrovaForm::AutoInit, &TKestrovaForm::SetAutoInit, true)
        .Reference("KLibrary", &TKestrovaForm::KLibrary, &TKestrovaForm::SetKLibrary);
}

}  // namespace Kestrova
