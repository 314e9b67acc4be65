// SPDX-License-Identifier: MIT
// The behaviour cases on a real X server, without a window manager and with openbox: xdotool is the
// hand, and what the server shows is read back with XGetImage on the session's own connection.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/platform/behaviour/BehaviourCases.h"
// Xlib's macros clash with names above, so its headers come last.
#include "tests/demo-x11/X11Driver.h"

using namespace Kestrova;
using namespace Kestrova::Platform;

namespace KestrovaTest {
namespace {

class X11Behaviour : public ::testing::TestWithParam<std::tuple<TDesk, TBehaviourCase>> {};

TEST_P(X11Behaviour, Holds) {
    TX11Driver driver(std::get<0>(GetParam()));
    if (!driver.Opened()) return;
    std::get<1>(GetParam()).Run(driver);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<TDesk, TBehaviourCase>>& param) {
    return std::string(std::get<0>(param.param) == TDesk::Bare ? "NoWindowManager_" : "Openbox_") +
           std::get<1>(param.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, X11Behaviour,
                         ::testing::Combine(::testing::Values(TDesk::Bare, TDesk::Managed),
                                            ::testing::ValuesIn(Behaviour::Cases)),
                         Name);

}  // namespace
}  // namespace KestrovaTest
