// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/XkbCommonLibrary.h>

#include <kestrova/platform/wayland/WaylandError.h>

namespace Kestrova::Platform {

// Opens libxkbcommon and fills the pointers the header's list declares; the function-level try
// also covers the member initializer, where opening can fail.
TXkbCommonLibrary::TXkbCommonLibrary() try : FXkbCommon("libxkbcommon.so.0") {
#define KESTROVA_RESOLVE_XKBCOMMON(name) FXkbCommon.Resolve(name, #name);
    KESTROVA_XKBCOMMON_FUNCTIONS(KESTROVA_RESOLVE_XKBCOMMON)
#undef KESTROVA_RESOLVE_XKBCOMMON
} catch (const EDynamicLibraryError& e) {
    // The members are already destroyed here, so the message draws only on e.
    throw EWaylandError(std::string("Wayland cannot be used: ") + e.what());
}

}  // namespace Kestrova::Platform
