// The window systems a program can get, as one table: every backend Kestrova has, whether this build
// has it, how it is made and when the automatic choice tries it. The X11 and Wayland backends load
// their libraries when they are made, so holding them here costs a program that never opens a
// window nothing at run time.
#include <kestrova/platform/DefaultWindowSystem.h>

#include <cstdlib>
#include <string_view>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

// KESTROVA_HAVE_X11, KESTROVA_HAVE_WAYLAND and KESTROVA_HAVE_WIN32 are defined for this library when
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

using TCreate = std::unique_ptr<TWindowSystem> (*)();

struct TBackendEntry {
    std::string_view Name;  // as KESTROVA_BACKEND names it
    bool BuiltIn;
    // Makes the window system, raising the backend's own error when it cannot start (its server
    // cannot be reached, a library of its is missing). Null when not built in.
    TCreate Create;
    // Without KESTROVA_BACKEND the built-in entries are tried in table order: an entry is tried when
    // this environment variable names something (null: always)...
    const char* Server;
    // ...and then made by Create, whose error is the program's error, or, where a server that cannot
    // be reached hands the choice on to the next entry, by this, which gives null in that case.
    TCreate TryCreate;
};

template <typename T>
std::unique_ptr<TWindowSystem> Make() {
    return std::make_unique<T>();
}

#ifdef KESTROVA_HAVE_WAYLAND
// A compositor that cannot be reached (or Wayland libraries that are missing) is no error: the
// program falls back to X11 or the headless screen.
std::unique_ptr<TWindowSystem> TryWayland() {
    try {
        return std::make_unique<TWaylandWindowSystem>();
    } catch (const EWaylandError&) {
        return nullptr;
    }
}
#endif

// Windows always has its window system; elsewhere a compositor that answers comes first. A display
// that is named but cannot be opened is an error (EX11Error), not a reason to run on an invisible
// screen.
constexpr TBackendEntry Backends[] = {
#ifdef KESTROVA_HAVE_WIN32
    {"win32", true, &Make<TWin32WindowSystem>, nullptr, nullptr},
#else
    {"win32", false, nullptr, nullptr, nullptr},
#endif
#ifdef KESTROVA_HAVE_WAYLAND
    {"wayland", true, &Make<TWaylandWindowSystem>, "WAYLAND_DISPLAY", &TryWayland},
#else
    {"wayland", false, nullptr, "WAYLAND_DISPLAY", nullptr},
#endif
#ifdef KESTROVA_HAVE_X11
    {"x11", true, &Make<TX11WindowSystem>, "DISPLAY", nullptr},
#else
    {"x11", false, nullptr, "DISPLAY", nullptr},
#endif
    {"headless", true, &Make<THeadlessWindowSystem>, nullptr, nullptr},
};

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::string AvailableWindowSystems() {
    std::string names;
    for (const TBackendEntry& backend : Backends) {
        if (!backend.BuiltIn) continue;
        if (!names.empty()) names += ',';
        names += backend.Name;
    }
    return names;
}

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
    // A backend asked for by name must start: failing to reach its server raises its error.
    if (const char* forced = std::getenv("KESTROVA_BACKEND"); forced != nullptr && *forced != '\0') {
        for (const TBackendEntry& backend : Backends) {
            if (backend.BuiltIn && backend.Name == forced) return backend.Create();
        }
        throw EBackendError("KESTROVA_BACKEND=" + std::string(forced) +
                            ": not a window system of this program (it has " + AvailableWindowSystems() + ")");
    }
    for (const TBackendEntry& backend : Backends) {
        if (!backend.BuiltIn || (backend.Server != nullptr && !Named(backend.Server))) continue;
        if (backend.TryCreate == nullptr) return backend.Create();
        if (std::unique_ptr<TWindowSystem> system = backend.TryCreate()) return system;
    }
    // The headless entry is always tried, so the loop never ends here.
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
