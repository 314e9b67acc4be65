// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11Library.h>

#include <kestrova/platform/x11/X11WindowSystem.h>

namespace Kestrova::Platform {

// Opens libX11 and fills its function pointers, then does the same for libXext. The function-level
// try also covers the initialiser of FX11, so a loading failure at either stage leaves as
// EX11Error.
TX11Library::TX11Library() try : FX11("libX11.so.6") {
#define KESTROVA_RESOLVE_X11(name) FX11.Resolve(name, #name);
#define KESTROVA_RESOLVE_XEXT(name) FXext->Resolve(name, #name);
    KESTROVA_X11_FUNCTIONS(KESTROVA_RESOLVE_X11)
    FXext.emplace("libXext.so.6");
    KESTROVA_XEXT_FUNCTIONS(KESTROVA_RESOLVE_XEXT)
#undef KESTROVA_RESOLVE_X11
#undef KESTROVA_RESOLVE_XEXT
} catch (const EDynamicLibraryError& e) {
    throw EX11Error(std::string("X11 cannot be used: ") + e.what());
}

}  // namespace Kestrova::Platform
