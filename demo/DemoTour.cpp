// SPDX-License-Identifier: MIT
#include "demo/DemoTour.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include <kestrova/controls/KestrovaControls.h>
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Demo {

using namespace Platform;

// Plays a fixed sequence of pointer input against the form and records the screen along the way.
// Run queues input on FScreen, Settle has FApplication handle it, and Snapshot then saves the
// result; without settling, a picture could still show the state before the input. The stages
// build on each other: the first click on Button1 asks for the skin, and the last one toggles it
// again. The application, screen and form are held by reference and must outlive the tour.
TDemoTour::TDemoTour(TApplication& application, THeadlessWindowSystem& screen, TForm1& form)
    : FApplication(application), FScreen(screen), FForm(form) {}

std::vector<std::string> TDemoTour::Run(const std::string& folder) {
    FFolder = folder;
    // A second Run returns only its own files.
    FFiles.clear();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error(folder + ": cannot create the tour folder (" + error.message() + ")");

    FForm.Show();
    Settle();
    Snapshot("01-start.png");

    ClickAt(CentreOf(*FForm.Button1));
    Snapshot("02-skin-on.png");

    const TPoint button = CentreOf(*FForm.KestrovaButton1);
    FScreen.MovePointer(button);
    Settle();
    Snapshot("03-button-hover.png");
    FScreen.PressButton(button);
    Settle();
    Snapshot("04-button-push.png");
    FScreen.ReleaseButton(button);
    Settle();

    ClickAt(CentreOf(*FForm.KestrovaCheckBox1));
    ClickAt(CentreOf(*FForm.KestrovaRadioBox2));
    Snapshot("05-check-and-radio.png");

    // The timer advances the bar one step every 500 ms; the bar's range is 0 to 50.
    const std::int32_t half = (FForm.KestrovaProgressBar1->Min() + FForm.KestrovaProgressBar1->Max()) / 2;
    // With the range 0 to 50, half is 25. The bar needs 51 ticks to go round, back to its minimum
    // included, so the limit covers two rounds and ends the loop even if half is never met.
    for (int tick = 0; tick <= 2 * 51 && FForm.KestrovaProgressBar1->Position() != half; ++tick) Advance(500);
    Snapshot("06-progress-half.png");

    // The right-bottom corner, dragged 120 pixels right and 80 down.
    const TPoint corner{FForm.Left() + FForm.Width() - 3, FForm.Top() + FForm.Height() - 3};
    FScreen.MovePointer(corner);
    Settle();
    FScreen.PressButton(corner);
    Settle();
    for (int step = 1; step <= 4; ++step) {
        FScreen.MovePointer(TPoint{corner.X + 30 * step, corner.Y + 20 * step});
        Settle();
    }
    // Released where the last of the four moves ended: 4 * 30 = 120 and 4 * 20 = 80.
    FScreen.ReleaseButton(TPoint{corner.X + 120, corner.Y + 80});
    Settle();
    Snapshot("07-sized.png");

    FScreen.DeactivateWindow(FForm.Handle());
    Settle();
    Snapshot("08-inactive.png");
    FScreen.ActivateWindow(FForm.Handle());
    Settle();

    // The button's place comes from the skin, whose metric may fail like any other step's.
    TRect close{};
    try {
        close = FForm.KestrovaForm->GetButtonRect(sbClose);
    } catch (...) {
        // After a failure close is still all zeros, so the pointer goes to the form's left-top
        // corner.
        FApplication.HandleException(&FForm);
    }
    // In 64 bits: a skin's slices may put the button's edges anywhere in 32 bits.
    auto middle = [](std::int64_t origin, std::int64_t a, std::int64_t b) {
        // A form at 100 with button edges 300 and 320 gives 100 + 310 = 410. Clamping comes before
        // the cast, so the value always fits.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(origin + (a + b) / 2, INT32_MIN, INT32_MAX));
    };
    FScreen.MovePointer(TPoint{middle(FForm.Left(), close.Left, close.Right), middle(FForm.Top(), close.Top, close.Bottom)});
    Settle();
    Snapshot("09-close-hover.png");

    ClickAt(CentreOf(*FForm.Button1));
    Snapshot("10-skin-off.png");
    return FFiles;
}

void TDemoTour::Snapshot(const std::string& name) {
    const std::string file = (std::filesystem::path(FFolder) / name).string();
    FScreen.SaveSnapshot(file);
    // Listed only once saved; an exception from saving leaves the name out and skips OnSnapshot.
    FFiles.push_back(file);
    if (OnSnapshot) OnSnapshot(file);
}

void TDemoTour::Settle() { FApplication.ProcessMessages(); }

void TDemoTour::Advance(std::uint32_t ms) {
    FScreen.AdvanceClock(ms);
    Settle();
}

TPoint TDemoTour::CentreOf(const TControl& control) const {
    // Worked out at each call, so it follows a control that has moved. A 75 x 25 control gives the
    // client point (37, 12).
    return control.ClientToScreen(TPoint{control.Width() / 2, control.Height() / 2});
}

void TDemoTour::ClickAt(TPoint p) {
    FScreen.MovePointer(p);
    Settle();
    FScreen.Click(p);
    Settle();
}

}  // namespace Kestrova::Demo
