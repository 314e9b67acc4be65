// The default window system of programs that never show a window on a real display (kvs): the
// headless virtual screen whatever DISPLAY or KESTROVA_BACKEND say, so they link no window-system
// library and a variable set for other programs does not stop them.
#include <kestrova/platform/DefaultWindowSystem.h>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

namespace Kestrova::Platform {

std::string AvailableWindowSystems() { return "headless"; }

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() { return std::make_unique<THeadlessWindowSystem>(); }

}  // namespace Kestrova::Platform
