// SPDX-License-Identifier: MIT
// TDemoTour: a scripted walk through the demo on the headless screen. Each step acts as a user
// would, with input queued at screen positions and the virtual clock moved forward, and then saves
// the whole virtual screen as one PNG.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "demo/Unit1.h"
#include <kestrova/ui/Application.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>

namespace Kestrova::Demo {

class TDemoTour {
public:
    // The virtual screen the tour is meant for: room for the form and for sizing it larger.
    static constexpr Platform::TSize ScreenSize{720, 520};

    TDemoTour(Platform::TApplication& application, Platform::THeadlessWindowSystem& screen, TForm1& form);

    // Runs every step, writing one PNG per step into folder (created when missing); returns the
    // files written, in order. Failures to write raise std::runtime_error naming the file.
    std::vector<std::string> Run(const std::string& folder);

    // Called after each step's picture is written, with the picture's file name: a check may look
    // at the demo at that step, leaving it as it found it.
    std::function<void(const std::string& file)> OnSnapshot;

private:
    void Snapshot(const std::string& name);
    // Lets the program handle everything queued and whatever the clock has made due.
    void Settle();
    void Advance(std::uint32_t ms);
    Platform::TPoint CentreOf(const Platform::TControl& control) const;
    void ClickAt(Platform::TPoint p);

    Platform::TApplication& FApplication;
    Platform::THeadlessWindowSystem& FScreen;
    TForm1& FForm;
    std::string FFolder;
    std::vector<std::string> FFiles;
};

}  // namespace Kestrova::Demo
