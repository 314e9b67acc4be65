// SPDX-License-Identifier: MIT
// Ordinary forms paint themselves on demand: the background in Color, then every showing control
// at its place (clipped by the form), once per round of the message loop however many changes came.
#include <gtest/gtest.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/ui/CustomControl.h>
#include "tests/ui/HeadlessFixture.h"

namespace Kestrova::Platform::Testing {
namespace {

// Paints its whole picture in one colour straight into the canvas's pixel block, and marks its
// own top-left pixel white so that the picture's origin can be checked.
class TBlock : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::uint8_t Blue = 255;

protected:
    void Paint() override {
        const TPixelView& view = Canvas().Handle();
        for (std::int32_t y = 0; y < view.Height; ++y) {
            std::uint8_t* row = view.Row(y);
            for (std::int32_t x = 0; x < view.Width; ++x) {
                const bool corner = x == 0 && y == 0;
                row[4 * x] = corner ? 255 : Blue;
                row[4 * x + 1] = corner ? 255 : 0;
                row[4 * x + 2] = corner ? 255 : 0;
                row[4 * x + 3] = 0;  // as text drawing leaves it; the form makes it opaque
            }
        }
    }
};

class PaintTest : public HeadlessTest {
protected:
    const THeadlessPicture& Picture(TForm* form) { return Ws->Window(form->Handle())->Ordinary; }
    static std::uint32_t At(const THeadlessPicture& p, int x, int y) {
        const std::uint8_t* px = p.Pixel(x, y);
        return static_cast<std::uint32_t>(px[0] | px[1] << 8 | px[2] << 16 | px[3] << 24);
    }
};

TEST_F(PaintTest, BackgroundAndControlsAtTheirPlacesClippedByTheForm) {
    TForm* form = ShownForm();
    form->SetColor(clRed);
    auto* inside = new TBlock(form);
    inside->SetParent(form);
    inside->SetBounds(10, 20, 5, 4);
    auto* clipped = new TBlock(form);
    clipped->SetParent(form);
    clipped->SetBounds(-2, -3, 6, 6);
    App->ProcessMessages();

    const THeadlessPicture& p = Picture(form);
    ASSERT_EQ(p.Width, 300);
    ASSERT_EQ(p.Height, 200);
    // Pixels read as B | G << 8 | R << 16 | A << 24.
    const std::uint32_t bgraRed = 0xFFu << 24 | 0xFFu << 16;
    const std::uint32_t bgraBlue = 0xFFu << 24 | 0xFFu;
    const std::uint32_t bgraWhite = 0xFFFFFFFFu;
    const std::pair<TPoint, std::uint32_t> expected[] = {
        {{299, 199}, bgraRed},  {{9, 20}, bgraRed},    {{10, 20}, bgraWhite}, {{11, 20}, bgraBlue},
        {{14, 23}, bgraBlue},   {{15, 23}, bgraRed},   {{14, 24}, bgraRed},
        // The clipped block's origin lies outside; its visible part starts inside its picture.
        {{0, 0}, bgraBlue},     {{3, 2}, bgraBlue},    {{4, 2}, bgraRed},     {{3, 3}, bgraRed},
    };
    for (const auto& [p0, pixel] : expected) EXPECT_EQ(At(p, p0.X, p0.Y), pixel) << p0.X << "," << p0.Y;
}

TEST_F(PaintTest, OversizedControlIsLeftOutInsteadOfTakingUnboundedMemory) {
    TForm* form = ShownForm();
    form->SetColor(clRed);
    auto* huge = new TBlock(form);
    huge->SetParent(form);
    huge->SetBounds(-1000000, -1000000, 2000000, 2000000);
    App->ProcessMessages();
    EXPECT_EQ(Picture(form).Pixel(5, 5)[2], 255);
    EXPECT_EQ(Picture(form).Pixel(5, 5)[0], 0);
}

TEST_F(PaintTest, ChangesAreCoalescedIntoOnePicturePerRound) {
    TForm* form = ShownForm();
    const int before = Ws->Window(form->Handle())->OrdinaryPresents;
    auto* block = new TBlock(form);
    block->SetParent(form);
    block->SetBounds(1, 1, 3, 3);
    block->SetColor(clBlue);
    form->SetColor(clGreen);
    App->ProcessMessages();
    App->ProcessMessages();
    EXPECT_EQ(Ws->Window(form->Handle())->OrdinaryPresents, before + 1);
    block->Blue = 7;
    block->Invalidate();
    App->ProcessMessages();
    EXPECT_EQ(Ws->Window(form->Handle())->OrdinaryPresents, before + 2);
    EXPECT_EQ(Picture(form).Pixel(2, 2)[0], 7);
}

TEST_F(PaintTest, LayeredFormsAreNotPaintedByThePlatform) {
    TForm* form = ShownForm();
    SetFormWindowLong(*form, wlExStyle, exLayered);
    const int before = Ws->Window(form->Handle())->OrdinaryPresents;
    form->SetColor(clBlue);
    App->ProcessMessages();
    EXPECT_EQ(Ws->Window(form->Handle())->OrdinaryPresents, before);
}

}  // namespace
}  // namespace Kestrova::Platform::Testing
