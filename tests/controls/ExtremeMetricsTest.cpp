// SPDX-License-Identifier: MIT
// A skin is outside input: every metric of it at the ends of the 32-bit range, alone or mixed,
// must let a form attach, hover, push, size and redraw its controls without a fault, drawing what
// the rules give for in-range values or nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

using ExtremeMetrics = ControlTest;

class TExtremeSkin {
public:
    // Gives every metric item the system looks up the text fields, adding the missing ones.
    static void SetEveryMetric(TKestrovaLib& lib, const std::string& fields) {
        for (const TCatalogueEntry& entry : SkinCatalogue) {
            if (entry.Kind != ltInt) continue;
            TKestrovaLibItem* item = lib.Items()->Find(std::string(entry.Name));
            if (item == nullptr) {
                item = lib.Items()->Add();
                item->SetName(std::string(entry.Name));
                item->SetDataType(ltInt);
            }
            item->SetAsInt(fields);
        }
    }
};

std::vector<std::uint8_t> Pixels(const TDIBSection& s) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.ScanLine(y), s.ScanLine(y) + s.Width() * 4);
    return out;
}

TEST_F(ExtremeMetrics, EveryMetricAtTheEndsOfTheRangeDrawsWithoutAFault) {
    const char* const cases[] = {
        "-2147483648,-2147483648,-2147483648,-2147483648",
        "2147483647,2147483647,2147483647,2147483647",
        "2147483648,2147483648,2147483648,2147483648",  // wraps to the lowest value
        "-2147483648,-2147483648,2147483647,2147483647",
        "2147483647,2147483647,-2147483648,-2147483648",
        "-2147483648,5,2147483647,10",
        "3,-2147483648,-2147483648,2147483647",
        "0,0,-2147483648,2147483647",
        "$form.width-2147483648,$form.height+2147483647,2147483647,-2147483648",
    };
    auto* button = Make<TKestrovaButton>(20, 20, 60, 24);
    button->SetText("OK");
    auto* check = Make<TKestrovaCheckBox>(20, 50, 80, 20);
    auto* radio = Make<TKestrovaRadioBox>(20, 75, 80, 20);
    radio->SetAlignment(taRightJustify);
    auto* bar = Make<TKestrovaProgressBar>(20, 100, 150, 16);
    bar->SetPosition(40);
    for (const char* fields : cases) {
        SCOPED_TRACE(fields);
        TExtremeSkin::SetEveryMetric(*Lib, fields);
        KForm->Attach();
        ASSERT_TRUE(KForm->Attached());
        for (std::uint32_t active : {1u, 0u}) Form->Perform(wmNCActivate, active, 0);
        // The pointer over the frame, the controls and the corners; a press and a drag that may
        // start sizing or press a system button.
        for (TPoint p : {TPoint{1, 1}, TPoint{150, 5}, TPoint{295, 5}, TPoint{30, 30}, TPoint{298, 198}}) {
            Form->Perform(wmMouseMove, 0, PointToLParam(p));
            Form->Perform(wmLButtonDown, 0, PointToLParam(p));
            Form->Perform(wmMouseMove, 0, PointToLParam(TPoint{p.X - 7, p.Y + 9}));
            Form->Perform(wmLButtonUp, 0, PointToLParam(TPoint{p.X - 7, p.Y + 9}));
        }
        MoveTo(*button, 5, 5);
        Press(*button, 5, 5);
        Release(*button, 5, 5);
        Press(*check, 3, 3);
        Release(*check, 3, 3);
        bar->SetPosition(90);
        Form->SetBounds(100, 100, 211, 157);
        Form->SetBounds(100, 100, 300, 200);
        ASSERT_NE(KForm->Composite(), nullptr);
        EXPECT_EQ(KForm->Composite()->Width(), Form->Width());
        KForm->Detach();
        bar->SetPosition(40);
    }
}

// The metric that crashed the blend: a system button placed at the lowest value lies outside the
// picture, so the picture is the one a button placed just out of view gives.
TEST_F(ExtremeMetrics, FarButtonPositionDrawsLikeAnyPositionOutOfView) {
    TExtremeSkin::SetEveryMetric(*Lib, "0,0,10,10");
    const auto composite = [&](const char* closePosition) {
        Lib->Items()->Find("window_pos_button_close")->SetAsInt(closePosition);
        KForm->Attach();
        const TRect close = KForm->GetButtonRect(sbClose);
        Form->Perform(wmMouseMove, 0,
                      PointToLParam(TPoint{Saturate32(std::int64_t{close.Left} + 1), Saturate32(std::int64_t{close.Top} + 1)}));
        std::vector<std::uint8_t> pixels = Pixels(*KForm->Composite());
        KForm->Detach();
        return pixels;
    };
    const std::vector<std::uint8_t> outOfView = composite("-1000,-1000");
    for (const char* far : {"-2147483648,-2147483648", "2147483647,2147483647", "2147483648,-2147483648"}) {
        EXPECT_EQ(composite(far), outOfView) << far;
    }
}

}  // namespace
}  // namespace Kestrova::Testing
