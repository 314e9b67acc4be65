#include <kestrova/platform/DefaultWindowSystem.h>

#include <cstdlib>
#include <cstring>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

// KESTROVA_HAVE_X11 and KESTROVA_HAVE_WAYLAND come with the platform library when those backends are
// built in.
#ifdef KESTROVA_HAVE_X11
#include <kestrova/platform/x11/X11WindowSystem.h>
#endif
#ifdef KESTROVA_HAVE_WAYLAND
#include <kestrova/platform/wayland/WaylandWindowSystem.h>
#endif

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
    const char* forced = std::getenv("KESTROVA_BACKEND");
    const bool any = forced == nullptr || *forced == '\0';
    auto wants = [&](const char* name) { return any || std::strcmp(forced, name) == 0; };
#ifdef KESTROVA_HAVE_WAYLAND
    // A compositor that cannot be reached is an error only when Wayland was asked for by name;
    // otherwise the program falls back to X11 or the headless screen.
    if (wants("wayland")) {
        if (!any) return std::make_unique<TWaylandWindowSystem>();
        const char* socket = std::getenv("WAYLAND_DISPLAY");
        if (socket != nullptr && *socket != '\0') {
            try {
                return std::make_unique<TWaylandWindowSystem>();
            } catch (const EWaylandError&) {
            }
        }
    }
#endif
#ifdef KESTROVA_HAVE_X11
    // A display that is named but cannot be opened is an error (EX11Error), not a reason to run
    // on an invisible screen.
    if (wants("x11")) {
        if (!any) return std::make_unique<TX11WindowSystem>();
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') return std::make_unique<TX11WindowSystem>();
    }
#endif
    if (!any && std::strcmp(forced, "headless") != 0)
        throw std::runtime_error(std::string("KESTROVA_BACKEND names \"") + forced +
                                 "\", which is not a window system this build has");
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
