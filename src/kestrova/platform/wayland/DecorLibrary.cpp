// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/DecorLibrary.h>

#include <kestrova/platform/wayland/WaylandError.h>

namespace Kestrova::Platform {

// Opens libdecor and stores the address of each listed function in the member of that name; the
// function-level try turns failures of either step into EWaylandError.
TDecorLibrary::TDecorLibrary() try : FDecor("libdecor-0.so.0") {
#define KESTROVA_RESOLVE_DECOR(name) FDecor.Resolve(name, #name);
    KESTROVA_DECOR_FUNCTIONS(KESTROVA_RESOLVE_DECOR)
#undef KESTROVA_RESOLVE_DECOR
} catch (const EDynamicLibraryError& e) {
    throw EWaylandError(std::string("Wayland cannot be used: ") + e.what());
}

}  // namespace Kestrova::Platform
