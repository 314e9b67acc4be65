// SPDX-License-Identifier: MIT
#include <kestrova/ui/Timer.h>

#include <kestrova/ui/Application.h>

namespace Kestrova::Platform {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    Application().AddTimer(this);
    Restart();
}

TTimer::~TTimer() { Application().RemoveTimer(this); }

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Restart();
}

void TTimer::SetInterval(std::uint32_t value) {
    if (value == FInterval) return;
    FInterval = value;
    Restart();
}

void TTimer::Restart() {
    if (Running()) FDueTick = Application().WindowSystem().TickCount() + FInterval;
}

void TTimer::Fire(std::uint64_t now) {
    // The next firing is scheduled first, so that a handler that throws does not stop the timer.
    FDueTick = now + FInterval;
    if (OnTimer) OnTimer(this);
}

}  // namespace Kestrova::Platform
