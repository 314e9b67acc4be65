// SPDX-License-Identifier: MIT
// Window-system libraries that are missing or lack a function: the backend raises its own error
// naming the library, so the chooser treats it as a server that cannot be reached (Wayland hands the
// choice on, a named X display is an error). Run with LD_LIBRARY_PATH naming the folder of empty
// stand-ins for libX11 and libwayland-client (KESTROVA_STUB_LIBRARIES), as ctest does.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/platform/DynamicLibrary.h>
#include <kestrova/platform/wayland/WaylandError.h>
#include <kestrova/platform/x11/X11WindowSystem.h>

namespace Kestrova::Platform::Testing {
namespace {

// Sets (or, given null, clears) an environment variable for one scope and puts the old value back.
class TScopedVariable {
public:
    TScopedVariable(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        Set(name, value);
    }
    ~TScopedVariable() { Set(FName, FOld ? FOld->c_str() : nullptr); }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    static void Set(const char* name, const char* value) {
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }

    const char* FName;
    std::optional<std::string> FOld;
};

// The stand-in, not the system's library, is what the name loads.
void ExpectStandIn(const char* soname, const char* function) {
    ASSERT_NE(std::getenv("KESTROVA_STUB_LIBRARIES"), nullptr)
        << "run through ctest, with LD_LIBRARY_PATH naming the stand-ins' folder";
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << soname;
    EXPECT_EQ(::dlsym(library, function), nullptr) << soname << " is the system's, not the stand-in";
    ::dlclose(library);
}

TEST(MissingLibraryTest, ALibraryThatCannotBeFoundIsNamed) {
    try {
        TDynamicLibrary library("libkestrova-no-such-library.so.3");
        FAIL() << "a library that does not exist was loaded";
    } catch (const EDynamicLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("libkestrova-no-such-library.so.3 cannot be loaded"), std::string::npos)
            << e.what();
    }
}

#ifdef KESTROVA_TEST_X11
TEST(MissingLibraryTest, X11WithoutItsFunctionsIsTheBackendsErrorNamingTheLibrary) {
    ExpectStandIn("libX11.so.6", "XOpenDisplay");
    // Asked for by name, or chosen for DISPLAY: an error either way, as a display that cannot be
    // opened is.
    for (const char* backend : {"x11", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(backend != nullptr ? backend : "(chosen)");
        TScopedVariable forced("KESTROVA_BACKEND", backend);
        TScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        TScopedVariable display("DISPLAY", ":0");
        try {
            CreateDefaultWindowSystem();
            FAIL() << "X11 started without its library";
        } catch (const EX11Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("libX11.so.6 has no function X"), std::string::npos) << message;
        }
    }
}
#endif

#ifdef KESTROVA_TEST_WAYLAND
TEST(MissingLibraryTest, WaylandWithoutItsFunctionsIsAnErrorWhenNamedAndPassedOverOtherwise) {
    ExpectStandIn("libwayland-client.so.0", "wl_display_connect");
    TScopedVariable wayland("WAYLAND_DISPLAY", "wayland-0");
    TScopedVariable display("DISPLAY", nullptr);
    {
        TScopedVariable forced("KESTROVA_BACKEND", "wayland");
        try {
            CreateDefaultWindowSystem();
            FAIL() << "Wayland started without its library";
        } catch (const EWaylandError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("libwayland-client.so.0 has no function wl_"), std::string::npos) << message;
        }
    }
    // Chosen for WAYLAND_DISPLAY: passed over for the next backend, and with none left the error
    // says why Wayland could not be used.
    TScopedVariable forced("KESTROVA_BACKEND", nullptr);
    try {
        CreateDefaultWindowSystem();
        FAIL() << "a window system was made without Wayland's library and without DISPLAY";
    } catch (const EBackendError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("libwayland-client.so.0 has no function wl_"), std::string::npos) << message;
        EXPECT_NE(message.find("DISPLAY is not set"), std::string::npos) << message;
    }
}
#endif

}  // namespace
}  // namespace Kestrova::Platform::Testing
