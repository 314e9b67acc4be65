#include "platform/DefaultWindowSystem.h"

#include "platform/headless/HeadlessWindowSystem.h"

// The X11 backend plugs in here: when KESTROVA_HAVE_X11_BACKEND is defined, its header declares
// CreateX11WindowSystem(), which returns null when no display can be opened.
#if defined(KESTROVA_HAVE_X11_BACKEND)
#include "platform/x11/X11WindowSystem.h"
#endif

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
#if defined(KESTROVA_HAVE_X11_BACKEND)
    if (std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem()) return x11;
#endif
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
