// SPDX-License-Identifier: MIT
// A skinned form at a scale: the composite is in device pixels, composed from the picture of the
// density that suits the scale, text is drawn at the device resolution, and everything the user
// touches (buttons, sizing areas, the minimum size) stays logical.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/SkinPicture.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;
using L = TTestSkinLayout;

// The test picture at density d: every pixel of the 1x picture becomes d x d pixels, and each of
// them carries its place in the block in red (3 + 16 x column + 64 x row), so that a repeated 1x
// pixel and the dense picture's own pixel tell apart.
std::unique_ptr<TPNGObject> DenseImage(int d) {
    const std::unique_ptr<TPNGObject> base = TestSkinImage();
    auto image = std::make_unique<TPNGObject>();
    image->SetSize(base->Width() * d, base->Height() * d);
    for (int y = 0; y < image->Height(); ++y) {
        std::uint8_t* row = image->ScanLineForWrite(y);
        const std::uint8_t* src = base->ScanLine(y / d);
        for (int x = 0; x < image->Width(); ++x) {
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = src[(x / d) * 4 + c];
            row[x * 4 + 2] = static_cast<std::uint8_t>(3 + 16 * (x % d) + 64 * (y % d));
        }
    }
    return image;
}

std::uint32_t ImagePixel(const TPNGObject& image, int x, int y) {
    const std::uint8_t* p = image.ScanLine(y) + x * 4;
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

class ScaleTest : public SkinnedFormTest {
protected:
    // The form's window moves to a screen of another scale.
    void MoveToScale(double scale) {
        Ws->SetWindowScale(Form->Handle(), scale);
        App->ProcessMessages();
        ASSERT_EQ(Form->Scale(), TPixelGrid::Sanitize(scale));
    }
    // The composite as it stands, copied.
    static std::vector<std::uint32_t> Pixels(const TDIBSection& s) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) out.push_back(PixelAt(s, x, y));
        return out;
    }
};

TEST_F(ScaleTest, OneXArtAtScaleTwoRepeatsEveryPixelTwoByTwo) {
    Form->SetCaption("");
    AttachTestSkin();
    App->ProcessMessages();
    const std::vector<std::uint32_t> one = Pixels(*Skinned->Composite());
    int changes = 0;
    Form->OnScaleChange = [&changes](TObject*) { ++changes; };
    MoveToScale(2.0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Skinned->Scale(), 2.0);
    // Bounds stay logical; the surfaces and the pushed picture are device pixels.
    EXPECT_EQ(Form->BoundsRect(), Rect(100, 100, 400, 300));
    ASSERT_EQ(Skinned->Composite()->Width(), 600);
    ASSERT_EQ(Skinned->Composite()->Height(), 400);
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            wrong += PixelAt(*Skinned->Composite(), x, y) != one[static_cast<std::size_t>(y / 2) * 300 + x / 2];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Window().Bounds, Rect(100, 100, 400, 300));
    EXPECT_EQ(Window().PictureScale, 2.0);
    ASSERT_EQ(Window().LayeredPicture.Width, 600);
    ASSERT_EQ(Window().LayeredPicture.Height, 400);
    const std::uint8_t* shown = Window().LayeredPicture.Pixel(599, 399);
    EXPECT_EQ(shown[1], (PixelAt(*Skinned->Composite(), 599, 399) >> 8) & 0xFF);

    // Back to 1: the picture is the one it was.
    MoveToScale(1.0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Pixels(*Skinned->Composite()), one);
}

TEST_F(ScaleTest, DenseArtAtItsScaleIsPlacedPixelForPixelByTheMetrics) {
    Form->SetCaption("");
    const std::unique_ptr<TPNGObject> dense = DenseImage(2);
    TSkinBuilder(*Lib).Image("src_image@2x", *dense);
    AttachTestSkin();
    MoveToScale(2.0);
    const int a = Skinned->ActiveIndex();
    const TDIBSection& c = *Skinned->Composite();
    // Corners: the slice of the dense picture, at twice the metric size, pixel for pixel.
    struct TCorner {
        int Piece;      // column of the slice in the test picture
        TRect Device;   // where it lands on the 600 x 400 device surface
    };
    const TCorner corners[] = {{0, Rect(0, 0, 20, 20)}, {1, Rect(580, 0, 600, 20)}, {2, Rect(0, 380, 20, 400)},
                               {3, Rect(580, 380, 600, 400)}};
    int wrong = 0;
    for (const TCorner& corner : corners) {
        for (int y = corner.Device.Top; y < corner.Device.Bottom; ++y)
            for (int x = corner.Device.Left; x < corner.Device.Right; ++x)
                wrong += PixelAt(c, x, y) != ImagePixel(*dense, corner.Piece * 2 * L::Slice + x - corner.Device.Left,
                                                         a * 2 * L::Slice + y - corner.Device.Top);
    }
    // The background tiles the dense slice from the middle's device corner.
    for (int y = 40; y < 360; ++y)
        for (int x = 20; x < 580; x += 7)
            wrong += PixelAt(c, x, y) != ImagePixel(*dense, 8 * 2 * L::Slice + (x - 20) % 20, a * 2 * L::Slice + (y - 20) % 20);
    // The close button, normal state, at its logical place (W-20, 2) and its natural size times 2.
    for (int y = 0; y < 2 * L::ButtonH; ++y)
        for (int x = 0; x < 2 * L::ButtonW; ++x)
            wrong += PixelAt(c, 560 + x, 4 + y) != ImagePixel(*dense, x, 2 * L::ButtonsTop + y);
    EXPECT_EQ(wrong, 0);
}

// The picture chosen for a scale: the lowest density at or above it, else the highest; a dense
// picture of the wrong size is passed over.
TEST_F(ScaleTest, ThePictureOfTheNearestDensityAtOrAboveTheScaleIsChosen) {
    struct TCase {
        bool With2x;
        bool With3x;
        bool Wrong2x;  // "src_image@2x" one pixel too narrow
        double Scale;
        int Density;
    };
    const TCase cases[] = {
        {true, true, false, 1.0, 1},   {true, true, false, 0.75, 1}, {true, true, false, 1.25, 2},
        {true, true, false, 2.0, 2},   {true, true, false, 2.5, 3},  {true, true, false, 4.0, 3},
        {true, false, false, 3.0, 2},  {false, true, false, 1.5, 3}, {true, false, true, 2.0, 1},
        {false, false, false, 3.0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.With2x << c.With3x << c.Wrong2x << " at " << c.Scale);
        Lib->Items()->Clear();
        const std::unique_ptr<TPNGObject> two = DenseImage(2);
        const std::unique_ptr<TPNGObject> three = DenseImage(3);
        if (c.Wrong2x) two->SetSize(two->Width() - 1, two->Height());
        BuildTestSkin(*Lib);
        if (c.With2x) TSkinBuilder(*Lib).Image("src_image@2x", *two);
        if (c.With3x) TSkinBuilder(*Lib).Image("src_image@3x", *three);
        const TSkinPicture picture = TSkinPicture::ForScale(Lib, c.Scale);
        EXPECT_EQ(picture.Density(), c.Density);
        ASSERT_NE(picture.Image(), nullptr);
        EXPECT_EQ(picture.Image()->Width(), L::ImageW * c.Density);
        EXPECT_EQ(picture.Source(Rect(10, 20, 18, 26)), Rect(10 * c.Density, 20 * c.Density, 18 * c.Density, 26 * c.Density));
    }
}

// Fractional scales: every device pixel of the frame belongs to the piece whose device edges hold
// it (no gap, no overlap, nothing left blank), and the corners are round(10 x scale) pixels wide
// and high, whether the picture is enlarged from 1x art or brought down from 2x art.
TEST_F(ScaleTest, FractionalScalesKeepEveryPieceInItsDeviceEdges) {
    struct TCase {
        double Scale;
        bool Dense;
        int Width, Height;
    };
    const TCase cases[] = {{1.25, false, 300, 200}, {1.5, false, 301, 199}, {1.75, false, 123, 97},
                           {1.25, true, 300, 200},  {1.5, true, 301, 199},  {2.5, true, 123, 97}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scale << (c.Dense ? " dense" : " 1x") << " " << c.Width << "x" << c.Height);
        Lib->Items()->Clear();
        BuildTestSkin(*Lib);
        const std::unique_ptr<TPNGObject> dense = DenseImage(2);
        if (c.Dense) TSkinBuilder(*Lib).Image("src_image@2x", *dense);
        Form->SetBounds(100, 100, c.Width, c.Height);
        Skinned->Attach();
        MoveToScale(c.Scale);
        const TSize device = TPixelGrid::DeviceSize(TSize{c.Width, c.Height}, c.Scale);
        const TDIBSection& b = *Skinned->Background();
        ASSERT_EQ(b.Width(), device.cx);
        ASSERT_EQ(b.Height(), device.cy);
        const int corner = TPixelGrid::Scaled(10, c.Scale);
        const int a = Skinned->ActiveIndex();
        // Column and row of the frame grid a device pixel lies in.
        const auto band = [corner](int d, int size) { return d < corner ? 0 : d >= size - corner ? 2 : 1; };
        // The test skin's pieces in frame-name order, by grid place.
        const int pieceAt[3][3] = {{0, 6, 1}, {4, 8, 5}, {2, 7, 3}};
        int wrong = 0;
        for (int y = 0; y < device.cy; ++y) {
            for (int x = 0; x < device.cx; ++x) {
                const std::uint32_t p = PixelAt(b, x, y);
                // 1x art has one colour a piece; dense art varies only in red.
                const std::uint32_t want = L::FrameColor(pieceAt[band(y, device.cy)][band(x, device.cx)], a);
                wrong += (p & 0xFF00FFFFu) != (want & 0xFF00FFFFu) || (!c.Dense && p != want);
            }
        }
        EXPECT_EQ(wrong, 0);
        Skinned->Detach();
        MoveToScale(1.0);
    }
}

// Text is shaped and rasterised at the device resolution: at scale 2 its edges are not blocks of
// 2 x 2 equal pixels, and it is not the 1x caption repeated.
TEST_F(ScaleTest, CaptionTextIsDrawnAtTheDeviceResolution) {
    Form->SetCaption("Waxy glyphs");
    Lib->Items()->Clear();
    BuildTestSkin(*Lib);
    Lib->Items()->Find("window_pos_caption")->SetAsInt("10,0,200,30");
    Skinned->Attach();
    MoveToScale(2.0);
    const TDIBSection& c = *Skinned->Composite();
    const TDIBSection& b = *Skinned->Background();
    int textBlocks = 0;
    int mixedBlocks = 0;
    for (int y = 0; y < 60; y += 2) {
        for (int x = 20; x < 420; x += 2) {
            const std::uint32_t p = PixelAt(c, x, y);
            const bool text = p != PixelAt(b, x, y) || PixelAt(c, x + 1, y + 1) != PixelAt(b, x + 1, y + 1);
            if (!text) continue;
            ++textBlocks;
            mixedBlocks += p != PixelAt(c, x + 1, y) || p != PixelAt(c, x, y + 1) || p != PixelAt(c, x + 1, y + 1);
        }
    }
    ASSERT_GT(textBlocks, 50) << "no caption text drawn";
    // Blocky text would have none; text drawn at twice the size has them along every edge.
    EXPECT_GT(mixedBlocks, textBlocks / 4);
}

// The buttons, the sizing areas and the minimum size follow the logical metrics at any scale.
TEST_F(ScaleTest, HitAreasAndTheMinimumSizeStayLogical) {
    AttachTestSkin();
    MoveToScale(2.0);
    // The close button at (W-20, 2) logical: a press and release there closes the form.
    bool closed = false;
    Form->OnClose = [&closed](TObject*, TCloseAction& action) {
        closed = true;
        action = caNone;
    };
    Mouse(wmMouseMove, TPoint{283, 5});
    EXPECT_EQ(Skinned->ButtonState(sbClose), 1) << "hover";
    Mouse(wmLButtonDown, TPoint{283, 5});
    Mouse(wmLButtonUp, TPoint{283, 5});
    EXPECT_TRUE(closed);
    // Sizing from the right-bottom corner moves by the pointer's logical travel and stops at the
    // skin's minimum of 100 x 80.
    Mouse(wmMouseMove, TPoint{295, 195});
    Mouse(wmLButtonDown, TPoint{295, 195});
    Mouse(wmMouseMove, TPoint{305, 190});
    EXPECT_EQ(Form->BoundsRect(), Rect(100, 100, 410, 295));
    EXPECT_EQ(Skinned->Composite()->Width(), 620);
    EXPECT_EQ(Window().LayeredPicture.Height, 390);
    // A step below the minimum is not taken; one that reaches it exactly is.
    Mouse(wmMouseMove, TPoint{0, 0});
    EXPECT_EQ(Form->BoundsRect(), Rect(100, 100, 410, 295));
    Mouse(wmMouseMove, TPoint{95, 75});
    EXPECT_EQ(Form->BoundsRect(), Rect(100, 100, 200, 180));
    EXPECT_EQ(Window().LayeredPicture.Width, 200);
    EXPECT_EQ(Window().LayeredPicture.Height, 160);
    Mouse(wmLButtonUp, TPoint{95, 75});
    EXPECT_EQ(Window().MinimumSize, (TSize{100, 80}));
}

}  // namespace
}  // namespace Kestrova::Testing
