// The window system a program gets unless it chooses one: the X11 display named by DISPLAY when
// that backend is built (failing to open it raises its error), otherwise the headless virtual screen.
#pragma once

#include <kestrova/platform/Config.h>

#include <memory>

#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

KESTROVA_API std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem();

}  // namespace Kestrova::Platform
