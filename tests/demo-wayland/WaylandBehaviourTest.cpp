// SPDX-License-Identifier: MIT
// The behaviour cases on a real Wayland compositor (weston in Xvfb), through TWaylandDriver: moves
// and sizes are handed to the compositor, and where the window is shown is read from weston's output.
#include <gtest/gtest.h>

#include "tests/platform/behaviour/BehaviourCases.h"
#include "tests/demo-wayland/WaylandDriver.h"

namespace KestrovaTest {
namespace {

class WaylandBehaviour : public ::testing::TestWithParam<TBehaviourCase> {};

TEST_P(WaylandBehaviour, Holds) {
    TWaylandDriver driver;
    if (!driver.Opened()) return;
    GetParam().Run(driver);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaylandBehaviour, ::testing::ValuesIn(Behaviour::Cases), CaseName);

}  // namespace
}  // namespace KestrovaTest
