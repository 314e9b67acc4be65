#include <kestrova/platform/DefaultWindowSystem.h>

#include <cstdlib>
#include <string_view>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

// KESTROVA_HAVE_X11, KESTROVA_HAVE_WAYLAND and KESTROVA_HAVE_WIN32 come with this library when
// those backends are built in.
#ifdef KESTROVA_HAVE_X11
#include <kestrova/platform/x11/X11WindowSystem.h>
#endif
#ifdef KESTROVA_HAVE_WAYLAND
#include <kestrova/platform/wayland/WaylandWindowSystem.h>
#endif
#ifdef KESTROVA_HAVE_WIN32
#include <kestrova/platform/win32/Win32WindowSystem.h>
#endif

namespace Kestrova::Platform {

namespace {

std::string_view ForcedBackend() {
    const char* name = std::getenv("KESTROVA_BACKEND");
    return name != nullptr ? std::string_view(name) : std::string_view();
}

#if defined(KESTROVA_HAVE_X11) || defined(KESTROVA_HAVE_WAYLAND)
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}
#endif

}  // namespace

std::string AvailableWindowSystems() {
    std::string names;
#ifdef KESTROVA_HAVE_WIN32
    names += "win32,";
#endif
#ifdef KESTROVA_HAVE_WAYLAND
    names += "wayland,";
#endif
#ifdef KESTROVA_HAVE_X11
    names += "x11,";
#endif
    names += "headless";
    return names;
}

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
    // A backend asked for by name must start: failing to reach its server raises its error.
    const std::string_view forced = ForcedBackend();
    if (forced == "headless") return std::make_unique<THeadlessWindowSystem>();
#ifdef KESTROVA_HAVE_WIN32
    if (forced == "win32") return std::make_unique<TWin32WindowSystem>();
#endif
#ifdef KESTROVA_HAVE_WAYLAND
    if (forced == "wayland") return std::make_unique<TWaylandWindowSystem>();
#endif
#ifdef KESTROVA_HAVE_X11
    if (forced == "x11") return std::make_unique<TX11WindowSystem>();
#endif
    if (!forced.empty()) {
        throw EBackendError("KESTROVA_BACKEND=" + std::string(forced) +
                            ": not a window system of this program (it has " + AvailableWindowSystems() + ")");
    }
#ifdef KESTROVA_HAVE_WIN32
    // Windows always has its window system.
    return std::make_unique<TWin32WindowSystem>();
#else
#ifdef KESTROVA_HAVE_WAYLAND
    // A compositor that cannot be reached is not an error here: the program falls back to X11 or
    // the headless screen.
    if (Named("WAYLAND_DISPLAY")) {
        try {
            return std::make_unique<TWaylandWindowSystem>();
        } catch (const EWaylandError&) {
        }
    }
#endif
#ifdef KESTROVA_HAVE_X11
    // A display that is named but cannot be opened is an error (EX11Error), not a reason to run
    // on an invisible screen.
    if (Named("DISPLAY")) return std::make_unique<TX11WindowSystem>();
#endif
    return std::make_unique<THeadlessWindowSystem>();
#endif
}

}  // namespace Kestrova::Platform
