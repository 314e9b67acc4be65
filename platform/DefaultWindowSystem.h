// The window system a program gets unless it chooses one: a real display when one can be reached
// and its backend is built, otherwise the headless virtual screen.
#pragma once

#include <memory>

#include "platform/WindowSystem.h"

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem();

}  // namespace Kestrova::Platform
