// SPDX-License-Identifier: MIT
// Every label of the demo is readable with every shipped skin: the headless tour runs with the skin,
// and at the step where every label shows (the bar half way) each control's text is measured against
// what lies under it, as WCAG 2 measures contrast (relative luminance of sRGB colours). Text pixels
// are found by drawing the control again without its text: they are the pixels that change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <kestrova/controls/KestrovaControls.h>
#include "demo/DemoTour.h"
#include "demo/Unit1.h"
#include <kestrova/ui/Application.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>
#include "tests/demo/DemoApp.h"
#include "tests/storage/TempDir.h"
#include <kestrova/window/KestrovaForm.h>

namespace Kestrova::Demo {
namespace {

using namespace Platform;
using Kestrova::Testing::TTempDir;

// WCAG 2's relative luminance of an sRGB colour given as pixel bytes (B, G, R).
double Luminance(const std::uint8_t* bgr) {
    const auto channel = [](std::uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(bgr[2]) + 0.7152 * channel(bgr[1]) + 0.0722 * channel(bgr[0]);
}

double Contrast(const std::uint8_t* a, const std::uint8_t* b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a label: its text colour (the text pixel that stands out most from what is under
// it, a fully covered one) against the least contrasting colour under any of its text pixels.
// 0 when no pixel changed, which no label may do.
double LabelContrast(const THeadlessPicture& with, const THeadlessPicture& without, const TRect& r) {
    const std::uint8_t* ink = nullptr;
    double best = 0;
    std::vector<const std::uint8_t*> under;
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        for (std::int32_t x = r.Left; x < r.Right; ++x) {
            const std::uint8_t* a = with.Pixel(x, y);
            const std::uint8_t* b = without.Pixel(x, y);
            if (std::equal(a, a + 3, b)) continue;
            under.push_back(b);
            const double c = Contrast(a, b);
            if (c > best) {
                best = c;
                ink = a;
            }
        }
    }
    if (ink == nullptr) return 0;
    double worst = best;
    for (const std::uint8_t* b : under) worst = std::min(worst, Contrast(ink, b));
    return worst;
}

// One skin the demo is toured with, and the window scale the tour runs at. Windows have no scale
// yet, so every case is at 1; when they do, the tour is to run at the case's scale (the labels'
// rectangles multiplied by it) and each skin is to be listed at 2 as well.
struct TSkinCase {
    const char* Name;
    const char* File;
    int Scale;
};

// One label: how to take its text away and give it back, and where it shows on the screen.
struct TLabel {
    std::string Name;
    bool Enabled;
    std::function<TRect()> Where;
    std::function<std::string()> Get;
    std::function<void(const std::string&)> Set;
};

class DemoContrast : public ::testing::TestWithParam<TSkinCase>, protected TDemoApp {
protected:
    TRect OnScreen(const TControl& c) const {
        const TPoint p = c.ClientToScreen(TPoint{0, 0});
        return Bounds(p.X, p.Y, c.Width(), c.Height());
    }

    std::vector<TLabel> Labels() {
        std::vector<TLabel> labels;
        labels.push_back({"caption", true, [this] { return Form->BoundsRect(); }, [this] { return Form->Caption(); },
                          [this](const std::string& t) { Form->SetCaption(t); }});
        // The plain button shows over the layer: the layer is pushed again for it to show a change.
        labels.push_back({Form->Button1->Name(), true, [this] { return OnScreen(*Form->Button1); },
                          [this] { return Form->Button1->Caption(); },
                          [this](const std::string& t) {
                              Form->Button1->SetCaption(t);
                              Form->KestrovaForm->UpdateLayer();
                          }});
        for (int i = 0; i < Form->KestrovaForm->SkinnedControlCount(); ++i) {
            TControl* c = &Form->KestrovaForm->SkinnedControls(i)->LinkedControl();
            labels.push_back({c->Name(), c->Enabled(), [this, c] { return OnScreen(*c); }, [c] { return c->Text(); },
                              [c](const std::string& t) { c->SetText(t); }});
        }
        return labels;
    }

    // Measures every label as the screen shows it now; the pointer is moved off the form first so
    // that every enabled control is in its normal state, and back afterwards.
    void MeasureLabels() {
        const TPoint pointer = Ws->CursorPos();
        Ws->MovePointer(TPoint{2, TDemoTour::ScreenSize.cy - 2});
        App->ProcessMessages();
        for (TLabel& label : Labels()) {
            const std::string text = label.Get();
            ASSERT_FALSE(text.empty()) << label.Name << " has no text at this step";
            const THeadlessPicture with = Ws->Snapshot();
            label.Set("");
            App->ProcessMessages();
            const THeadlessPicture without = Ws->Snapshot();
            label.Set(text);
            App->ProcessMessages();
            const TRect r = label.Where().Intersect(TRect{0, 0, with.Width, with.Height});
            Measured.push_back({label.Name, label.Enabled, LabelContrast(with, without, r)});
        }
        Ws->MovePointer(pointer);
        App->ProcessMessages();
    }

    struct TMeasure {
        std::string Name;
        bool Enabled;
        double Ratio;
    };

    std::vector<TMeasure> Measured;
};

// WCAG 2 asks 4.5:1 of body text. Disabled controls are exempt there; their labels are held to 3:1
// so that they stay legible.
constexpr double NormalText = 4.5;
constexpr double DisabledText = 3.0;

TEST_P(DemoContrast, EveryLabelOfTheTourIsReadable) {
    const TSkinCase& c = GetParam();
    ASSERT_EQ(c.Scale, 1) << "windows have no scale to run the tour at yet";
    Form->SkinFile = c.File;
    TDemoTour tour(*App, *Ws, *Form);
    tour.OnSnapshot = [this](const std::string& file) {
        if (std::filesystem::path(file).filename() == "06-progress-half.png") MeasureLabels();
    };
    tour.Run(FDir.File("tour"));
    EXPECT_TRUE(App->ExceptionMessages().empty());

    // The skinned controls, the plain button and the caption.
    ASSERT_EQ(Measured.size(), 14u);
    std::ostringstream table;
    for (const TMeasure& m : Measured) {
        table << "  " << c.Name << " x" << c.Scale << "  " << std::left << std::setw(22) << m.Name << std::fixed
              << std::setprecision(2) << m.Ratio << (m.Enabled ? "" : "  (disabled)") << "\n";
        EXPECT_GE(m.Ratio, m.Enabled ? NormalText : DisabledText) << c.Name << ": " << m.Name;
    }
    std::cout << table.str();
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, DemoContrast,
                         ::testing::Values(TSkinCase{"default", KESTROVA_DEFAULT_SKIN, 1},
                                           TSkinCase{"dusk", KESTROVA_DUSK_SKIN, 1}),
                         [](const ::testing::TestParamInfo<TSkinCase>& param) {
                             return std::string(param.param.Name) + "_x" + std::to_string(param.param.Scale);
                         });

}  // namespace
}  // namespace Kestrova::Demo
