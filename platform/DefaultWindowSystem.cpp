#include "platform/DefaultWindowSystem.h"

#include <cstdlib>

#include "platform/headless/HeadlessWindowSystem.h"

// The X11 backend defines KESTROVA_HAVE_X11 when it is built into the platform.
#if defined(KESTROVA_HAVE_X11) && __has_include("platform/x11/X11WindowSystem.h")
#define KESTROVA_DEFAULT_X11 1
#include "platform/x11/X11WindowSystem.h"
#endif

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
#if defined(KESTROVA_DEFAULT_X11)
    // A display that is named but cannot be opened is an error (EX11Error), not a reason to run
    // on an invisible screen.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return std::make_unique<TX11WindowSystem>();
#endif
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
