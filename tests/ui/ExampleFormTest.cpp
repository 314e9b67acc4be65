// SPDX-License-Identifier: MIT
// A small program on the headless screen: a form with a push button and a timer that writes into
// the caption, run by the message loop until its window is closed; the screen is then saved as a
// PNG that looks like an ordinary desktop window.
#include <gtest/gtest.h>

#include <kestrova/ui/Button.h>
#include <kestrova/core/SysUtils.h>
#include <kestrova/ui/Timer.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

class TExampleForm : public TForm {
public:
    explicit TExampleForm(TComponent* owner) : TForm(owner) {
        SetBounds(40, 60, 260, 120);
        SetCaption("Example");
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(16, 16, 120, 30);
        Button->SetCaption("Enable");
        Button->OnClick = [this](TObject*) { Button->SetCaption(Button->Caption() == "Enable" ? "Disable" : "Enable"); };
        Timer = new TTimer(this);
        Timer->SetInterval(500);
        Timer->OnTimer = [this](TObject*) {
            ++Ticks;
            SetCaption(FormatDateTime("Время: hh:mm:ss", EncodeTime(12, 0, 0, 0) + Ticks * EncodeTime(0, 0, 1, 0)));
        };
    }
    TButton* Button = nullptr;
    TTimer* Timer = nullptr;
    int Ticks = 0;
};

class ExampleFormTest : public HeadlessTest {};

TEST_F(ExampleFormTest, RunsUntilClosedAndLooksLikeAnOrdinaryWindow) {
    TExampleForm* form = nullptr;
    App->CreateForm(&form);
    const TWindowHandle handle = form->Handle();
    Ws->Queue(PointerInput(THeadlessInputKind::Press, 700, {100, 90}));
    Ws->Queue(PointerInput(THeadlessInputKind::Release, 750, {100, 90}));
    Ws->RequestCloseAt(handle, 1600);
    App->Run();

    EXPECT_EQ(form->Ticks, 3);
    EXPECT_EQ(form->Caption(), "Время: 12:00:03");
    EXPECT_EQ(Ws->Window(handle)->Title, "Время: 12:00:03");
    EXPECT_EQ(form->Button->Caption(), "Disable");

    // Left in the working directory for a look at it.
    Ws->SaveSnapshot("example-form.png");
    const THeadlessPicture screen = Ws->Snapshot();
    auto rgb = [&screen](int x, int y) {
        const std::uint8_t* p = screen.Pixel(x, y);
        return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    };
    const std::uint32_t face = ColorToRGB(clBtnFace);
    const std::uint32_t swapped = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF);
    EXPECT_EQ(rgb(290, 170), swapped);         // the form's background
    EXPECT_EQ(rgb(56, 76), 0xFFFFFFu);         // the button's light top-left edge
    EXPECT_EQ(rgb(175, 105), 0x000000u);       // its dark bottom-right edge
    EXPECT_EQ(rgb(10, 10), 0x006080u);         // desktop
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
