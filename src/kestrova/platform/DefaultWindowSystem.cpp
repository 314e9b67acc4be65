// SPDX-License-Identifier: MIT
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
using TTryCreate = std::unique_ptr<TWindowSystem> (*)(std::string& why);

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
    // be reached hands the choice on to the next entry, by this, which gives null and says why in
    // that case.
    TTryCreate TryCreate;
    // The headless screen is only ever asked for by name.
    bool Automatic;
};

template <typename T>
std::unique_ptr<TWindowSystem> Make() {
    return std::make_unique<T>();
}

#ifdef KESTROVA_HAVE_WAYLAND
// A compositor that cannot be reached (or Wayland libraries that are missing) hands the choice on to
// X11; why it could not be used goes into the error raised when nothing else can be used either.
std::unique_ptr<TWindowSystem> TryWayland(std::string& why) {
    try {
        return std::make_unique<TWaylandWindowSystem>();
    } catch (const EWaylandError& e) {
        why = e.what();
        return nullptr;
    }
}
#endif

// Windows always has its window system; elsewhere a compositor that answers comes first. A display
// that is named but cannot be opened is an error (EX11Error), not a reason to run on an invisible
// screen, and so is naming none.
constexpr TBackendEntry Backends[] = {
#ifdef KESTROVA_HAVE_WIN32
    {"win32", true, &Make<TWin32WindowSystem>, nullptr, nullptr, true},
#else
    {"win32", false, nullptr, nullptr, nullptr, true},
#endif
#ifdef KESTROVA_HAVE_WAYLAND
    {"wayland", true, &Make<TWaylandWindowSystem>, "WAYLAND_DISPLAY", &TryWayland, true},
#else
    {"wayland", false, nullptr, "WAYLAND_DISPLAY", nullptr, true},
#endif
#ifdef KESTROVA_HAVE_X11
    {"x11", true, &Make<TX11WindowSystem>, "DISPLAY", nullptr, true},
#else
    {"x11", false, nullptr, "DISPLAY", nullptr, true},
#endif
    {"headless", true, &Make<THeadlessWindowSystem>, nullptr, nullptr, false},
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
    // What was tried, for the error when nothing could be used.
    std::string tried;
    const auto note = [&tried](std::string_view what) {
        if (!tried.empty()) tried += "; ";
        tried += what;
    };
    constexpr std::string_view Hint =
        ". Set DISPLAY to a running X server or WAYLAND_DISPLAY to a running compositor, or "
        "KESTROVA_BACKEND=headless to draw on an off-screen screen";
    for (const TBackendEntry& backend : Backends) {
        if (!backend.Automatic) continue;
        if (!backend.BuiltIn) {
            if (backend.Server != nullptr && Named(backend.Server))
                note(std::string(backend.Name) + ": " + backend.Server + " is set but this program has no " +
                     std::string(backend.Name) + " backend");
            continue;
        }
        if (backend.Server != nullptr && !Named(backend.Server)) {
            note(std::string(backend.Name) + ": " + backend.Server + " is not set");
            continue;
        }
        // A server that is named but cannot be used is the program's error, the backend's own.
        if (backend.TryCreate == nullptr) return backend.Create();
        std::string why;
        if (std::unique_ptr<TWindowSystem> system = backend.TryCreate(why)) return system;
        note(std::string(backend.Name) + ": " + why);
    }
    if (tried.empty()) tried = "this program was built with no backend that opens windows";
    throw EBackendError("no window system to open windows on (" + tried + ")" + std::string(Hint));
}

}  // namespace Kestrova::Platform
