#include <kestrova/platform/DefaultWindowSystem.h>

#include <cstdlib>
#include <string_view>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

// KESTROVA_HAVE_X11 comes with the platform library when its X11 backend is built in.
#ifdef KESTROVA_HAVE_X11
#include <kestrova/platform/x11/X11WindowSystem.h>
#endif
// KESTROVA_HAVE_WIN32 likewise, on Windows.
#ifdef KESTROVA_HAVE_WIN32
#include <kestrova/platform/win32/Win32WindowSystem.h>
#endif

namespace Kestrova::Platform {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
#ifdef KESTROVA_HAVE_WIN32
    // Tests and snapshots ask for the virtual screen by name; everything else gets real windows.
    const char* backend = std::getenv("KESTROVA_BACKEND");
    if (backend == nullptr || std::string_view(backend) != "headless") return std::make_unique<TWin32WindowSystem>();
#endif
#ifdef KESTROVA_HAVE_X11
    // A display that is named but cannot be opened is an error (EX11Error), not a reason to run
    // on an invisible screen.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return std::make_unique<TX11WindowSystem>();
#endif
    return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace Kestrova::Platform
