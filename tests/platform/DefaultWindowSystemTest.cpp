// The backend chooser: KESTROVA_BACKEND forces a backend over DISPLAY, and a name the program has no
// backend for is an error that lists the ones it has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
// (Windows always has its own window system.)
TEST(DefaultWindowSystemTest, NoDisplayAndNoChoiceGiveHeadless) {
    TScopedVariable display("DISPLAY", nullptr);
    TScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    TScopedVariable backend("KESTROVA_BACKEND", nullptr);
    auto system = CreateDefaultWindowSystem();
    EXPECT_NE(dynamic_cast<THeadlessWindowSystem*>(system.get()), nullptr);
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
