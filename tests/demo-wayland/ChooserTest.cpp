// SPDX-License-Identifier: MIT
// The window system a program gets: KESTROVA_BACKEND names one; otherwise Wayland when its
// compositor answers, else X11 when DISPLAY is set; with neither, an error that says what was tried
// and what to set, never the headless screen unasked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <kestrova/platform/DefaultWindowSystem.h>

#include "tests/demo-wayland/WestonSession.h"

using namespace KestrovaTest;

namespace {

struct TChoice {
    const char* Backend;  // KESTROVA_BACKEND, null: unset
    const char* Wayland;  // "ok": weston's socket, "gone": a socket nobody serves, null: unset
    bool Display;         // DISPLAY names the running Xvfb (else unset)
    const char* Expected; // the backend's name, or null when the choice fails with an error
};

void SetOrUnset(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

TEST(WaylandChooserTest, BackendByNameElseWaylandElseX11ElseAnError) {
    if (!TWestonSession::Installed()) GTEST_FAIL() << TWestonSession::NotInstalledMessage;
    TWestonSession weston;
    const TChoice cases[] = {
        {nullptr, "ok", true, "wayland"},      {nullptr, "gone", true, "x11"},
        {nullptr, nullptr, true, "x11"},        {nullptr, nullptr, false, nullptr},
        {nullptr, "gone", false, nullptr},     {"x11", "ok", true, "x11"},
        {"headless", "ok", true, "headless"},  {"wayland", "ok", false, "wayland"},
        {"wayland", "gone", true, nullptr},    {"x11", "ok", false, nullptr},
        {"win32", "ok", true, nullptr},
    };
    for (const TChoice& c : cases) {
        SCOPED_TRACE(testing::Message() << "KESTROVA_BACKEND=" << (c.Backend ? c.Backend : "(unset)")
                                        << " WAYLAND_DISPLAY=" << (c.Wayland ? c.Wayland : "(unset)")
                                        << " DISPLAY=" << (c.Display ? "set" : "(unset)"));
        SetOrUnset("KESTROVA_BACKEND", c.Backend ? std::optional<std::string>(c.Backend) : std::nullopt);
        SetOrUnset("WAYLAND_DISPLAY", c.Wayland == nullptr ? std::nullopt
                                      : std::string(c.Wayland) == "ok"
                                          ? std::optional<std::string>(weston.Socket())
                                          : std::optional<std::string>("kestrova-nobody-here"));
        SetOrUnset("DISPLAY", c.Display ? std::optional<std::string>(weston.X().Name()) : std::nullopt);
        if (c.Expected == nullptr) {
            EXPECT_THROW(Kestrova::Platform::CreateDefaultWindowSystem(), Kestrova::Platform::EBackendError);
        } else {
            EXPECT_EQ(Kestrova::Platform::CreateDefaultWindowSystem()->Name(), c.Expected);
        }
    }
    unsetenv("KESTROVA_BACKEND");
}
