// SPDX-License-Identifier: MIT
/// \file
/// The window system a program gets unless it chooses one (TApplication asks for it on first need).
///
/// KESTROVA_BACKEND=win32|wayland|x11|headless asks for one by name; a backend so named that cannot
/// start raises its error. Otherwise: Windows' own window system on Windows; elsewhere Wayland when
/// WAYLAND_DISPLAY names a compositor that answers, else X11 when DISPLAY is set (a display that
/// cannot be opened raises its error). A program never falls back to the headless virtual screen on its
/// own: with neither variable set it raises EBackendError naming what it tried and what to set; tools,
/// tests and screenshots ask for KESTROVA_BACKEND=headless or pass a THeadlessWindowSystem to
/// TApplication. The X11 and Wayland backends
/// load their libraries (libX11, libwayland-client, ...) only when they are made, and a missing
/// library counts as a server that cannot be reached; a program that never opens a window (or
/// passes its own window system to TApplication) needs none of them.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string>

#include <kestrova/platform/BackendError.h>
#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

/// Makes the window system chosen as this header describes; the caller owns it. Throws
/// EBackendError, or the chosen backend's own error (derived from it) when it cannot start.
KESTROVA_API std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem();

/// The backends CreateDefaultWindowSystem of this program can make, comma-separated ("x11,headless").
KESTROVA_API std::string AvailableWindowSystems();

}  // namespace Kestrova::Platform
