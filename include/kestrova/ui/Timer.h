// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TTimer
/// TTimer: raises OnTimer every Interval milliseconds while Enabled, on the user-interface thread,
/// from the application's message loop and the window system's clock.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

#include <kestrova/core/Component.h>
#include <kestrova/ui/Control.h>

namespace Kestrova::Platform {

class KESTROVA_API TTimer : public TComponent {
public:
    /// A timer owned by owner, enabled with an interval of 1000 ms. It registers with the current
    /// application, whose window system it asks for the time (making the default one if there is none yet).
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    /// Whether the timer fires (default true).
    bool Enabled() const { return FEnabled; }
    /// Enables or disables the timer; enabling it starts a new interval.
    void SetEnabled(bool value);
    /// Milliseconds; 0 stops the timer.
    std::uint32_t Interval() const { return FInterval; }
    /// Sets the interval; a new interval starts now.
    void SetInterval(std::uint32_t value);

    /// Raised every interval, from the message loop, with the timer as sender.
    TNotifyEvent OnTimer;

    /// The tick at which the timer fires next; meaningful while Running().
    std::uint64_t DueTick() const { return FDueTick; }
    /// True when the timer is enabled with an interval above 0.
    bool Running() const { return FEnabled && FInterval > 0; }
    /// Raises OnTimer and schedules the next firing one interval after now.
    void Fire(std::uint64_t now);

private:
    void Restart();

    bool FEnabled = true;
    std::uint32_t FInterval = 1000;
    std::uint64_t FDueTick = 0;
};

}  // namespace Kestrova::Platform
