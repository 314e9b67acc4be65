// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandClientLibrary.h>

#include <kestrova/platform/wayland/WaylandError.h>

namespace Kestrova::Platform {

// Fills the pointers from two libraries, client before cursor; the function-level try turns a
// failed open or lookup in either into EWaylandError.
TWaylandClientLibrary::TWaylandClientLibrary() try : FClient("libwayland-client.so.0") {
#define KESTROVA_RESOLVE_CLIENT(name) FClient.Resolve(name, #name);
// FCursor is an empty optional until emplace, so this may expand only below that call.
#define KESTROVA_RESOLVE_CURSOR(name) FCursor->Resolve(name, #name);
    KESTROVA_WAYLAND_CLIENT_FUNCTIONS(KESTROVA_RESOLVE_CLIENT)
    FCursor.emplace("libwayland-cursor.so.0");
    KESTROVA_WAYLAND_CURSOR_FUNCTIONS(KESTROVA_RESOLVE_CURSOR)
#undef KESTROVA_RESOLVE_CLIENT
#undef KESTROVA_RESOLVE_CURSOR
} catch (const EDynamicLibraryError& e) {
    throw EWaylandError(std::string("Wayland cannot be used: ") + e.what());
}

}  // namespace Kestrova::Platform
