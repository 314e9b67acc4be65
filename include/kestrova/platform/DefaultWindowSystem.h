// The window system a program gets unless it chooses one.
//
// Two libraries define CreateDefaultWindowSystem, and a program links exactly one of them:
// - kestrova_backends (what Kestrova::kestrova and kestrova.pc bring): the real backends built in.
//   KESTROVA_BACKEND=win32|wayland|x11|headless forces one; otherwise Windows' own window system
//   on Windows; elsewhere Wayland when WAYLAND_DISPLAY names a compositor that answers and that
//   backend is built, else the X11 display named by DISPLAY when that backend is built (failing to
//   open it raises its error), else the headless virtual screen.
// - kestrova_headless_default: the headless virtual screen only, for programs that never open a
//   window on a real display (kvs): they link no window-system library at all.
// A target picks the second by setting its property KESTROVA_HEADLESS_ONLY.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

// KESTROVA_BACKEND names a backend that is unknown or not built into this program.
class KESTROVA_API EBackendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

KESTROVA_API std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem();

// The backends CreateDefaultWindowSystem of this program can make, comma-separated ("x11,headless").
KESTROVA_API std::string AvailableWindowSystems();

}  // namespace Kestrova::Platform
