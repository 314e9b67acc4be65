// SPDX-License-Identifier: MIT
// The backend chooser: KESTROVA_BACKEND forces a backend over DISPLAY, and a name the program has no
// backend for is an error that lists the ones it has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <kestrova/platform/DefaultWindowSystem.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>

namespace Kestrova::Platform::Testing {
namespace {

// Sets an environment variable for one scope and puts the old value back.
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
#ifdef _WIN32
        ::_putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
#endif
    }

    const char* FName;
    std::optional<std::string> FOld;
};

TEST(DefaultWindowSystemTest, ForcedHeadlessWinsOverANamedDisplay) {
    // A display that does not exist: the X11 backend, if it were chosen, would fail to open it.
    TScopedVariable display("DISPLAY", ":9999");
    TScopedVariable backend("KESTROVA_BACKEND", "headless");
    auto system = CreateDefaultWindowSystem();
    EXPECT_NE(dynamic_cast<THeadlessWindowSystem*>(system.get()), nullptr);
}

#ifndef _WIN32
// (Windows always has its own window system.) Without a display, a compositor or a backend asked for,
// the program gets an error naming what it tried and what to set, never an invisible screen; a display
// that is named but cannot be opened gives the same kind of error, not an abort.
TEST(DefaultWindowSystemTest, NoDisplayOrAWrongOneIsAnErrorSayingWhatToSet) {
    struct TCase {
        const char* Display;
        const char* Wayland;
        std::vector<std::string> Says;
        const char* Backend;  // the backend the case needs built in to say it all
    };
    const TCase cases[] = {
        {nullptr, nullptr, {"KESTROVA_BACKEND=headless"}, nullptr},
        {nullptr, nullptr, {"DISPLAY is not set", "KESTROVA_BACKEND=headless"}, "x11"},
        {":9999", nullptr, {"\":9999\" cannot be opened", "KESTROVA_BACKEND=headless"}, "x11"},
        {nullptr, "kestrova-nobody-here", {"kestrova-nobody-here", "KESTROVA_BACKEND=headless"}, "wayland"},
    };
    const std::string builtIn = "," + AvailableWindowSystems() + ",";
    TScopedVariable backend("KESTROVA_BACKEND", nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.Display ? c.Display : "(unset)") +
                     " WAYLAND_DISPLAY=" + (c.Wayland ? c.Wayland : "(unset)"));
        if (c.Backend != nullptr && builtIn.find(std::string(",") + c.Backend + ",") == std::string::npos) continue;
        TScopedVariable display("DISPLAY", c.Display);
        TScopedVariable wayland("WAYLAND_DISPLAY", c.Wayland);
        try {
            CreateDefaultWindowSystem();
            ADD_FAILURE() << "a window system was made";
        } catch (const EBackendError& e) {
            const std::string message = e.what();
            for (const std::string& part : c.Says) {
                EXPECT_NE(message.find(part), std::string::npos) << message;
            }
        }
    }
}
#endif

TEST(DefaultWindowSystemTest, UnknownBackendIsAnErrorListingTheBuiltOnes) {
    TScopedVariable backend("KESTROVA_BACKEND", "nosuch");
    try {
        CreateDefaultWindowSystem();
        FAIL() << "KESTROVA_BACKEND=nosuch was accepted";
    } catch (const EBackendError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("KESTROVA_BACKEND=nosuch"), std::string::npos) << message;
        EXPECT_NE(message.find(AvailableWindowSystems()), std::string::npos) << message;
    }
    EXPECT_NE(AvailableWindowSystems().find("headless"), std::string::npos);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
