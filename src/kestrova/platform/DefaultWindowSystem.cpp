#include <kestrova/platform/DefaultWindowSystem.h>

#include <cstdlib>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

// KESTROVA_HAVE_X11 comes with the platform library when its X11 backend is built in.
#ifdef KESTROVA_HAVE_X11
#include <kestrova/platform/x11/X11WindowSystem.h>
#endif

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
#ifdef KESTROVA_HAVE_X11
    // A display that is named but cannot be opened is an error (EX11Error), not a reason to run
    // on an invisible screen.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return std::make_unique<TX11WindowSystem>();
#endif
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
