// SPDX-License-Identifier: MIT
// The shipped skins as the build packs them carry their art drawn at twice the density, and a form
// at scale 2 with the default skin is composed from that art: the corners, the tiled body and the
// caption buttons are the 2x picture's slices placed pixel for pixel, not the 1x art repeated.
// How pieces are placed at other scales and densities is ScaleTest's (with small fixtures); this
// file holds what only the shipped pictures can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/storage/SkinPicture.h>
#include "tests/window/SkinnedFormFixture.h"

namespace Kestrova::Testing {
namespace {

using namespace Platform;

const TPNGObject* Picture(const TKestrovaLib& lib, const char* name) {
    const TKestrovaLibItem* item = lib.Items()->Find(name);
    return item != nullptr && item->DataType() == ltImage ? item->AsImage() : nullptr;
}

// A premultiplied channel of a straight-alpha picture pixel, in 0..255 x 255.
int Premultiplied(const std::uint8_t* p, int channel) { return channel == 3 ? p[3] * 255 : p[channel] * p[3]; }

struct TShippedSkin {
    const char* Name;
    const char* File;
};

class ShippedSkinDensityTest : public SkinnedFormTest, public testing::WithParamInterface<TShippedSkin> {};

// The 2x picture is exactly twice the 1x one each way, so the library takes it at scale 2; it is
// the same art (brought back down 2:1 it is the 1x picture within what drawing the edges twice as
// finely moves), and drawn, not enlarged (many 2 x 2 blocks are not one colour).
TEST_P(ShippedSkinDensityTest, PackedSkinCarriesItsArtDrawnAtTwiceTheDensity) {
    ASSERT_NO_THROW(Lib->LoadFromFile(GetParam().File));
    const TPNGObject* base = Picture(*Lib, "src_image");
    const TPNGObject* dense = Picture(*Lib, "src_image@2x");
    ASSERT_NE(base, nullptr) << GetParam().File << ": not packed";
    ASSERT_NE(dense, nullptr) << GetParam().File << " has no src_image@2x";
    ASSERT_EQ(dense->Width(), 2 * base->Width());
    ASSERT_EQ(dense->Height(), 2 * base->Height());
    EXPECT_EQ(TSkinPicture::ForScale(Lib, 1.0).Density(), 1);
    EXPECT_EQ(TSkinPicture::ForScale(Lib, 2.0).Density(), 2);
    EXPECT_EQ(TSkinPicture::ForScale(Lib, 2.0).Image(), dense);

    long long blocks = 0, drawnBlocks = 0, sumError = 0;
    int worst = 0;
    for (int y = 0; y < base->Height(); ++y) {
        const std::uint8_t* one = base->ScanLine(y);
        const std::uint8_t* top = dense->ScanLine(2 * y);
        const std::uint8_t* bottom = dense->ScanLine(2 * y + 1);
        for (int x = 0; x < base->Width(); ++x) {
            const std::uint8_t* q[4] = {top + 8 * x, top + 8 * x + 4, bottom + 8 * x, bottom + 8 * x + 4};
            bool uniform = true;
            for (int k = 1; k < 4; ++k) uniform = uniform && std::equal(q[k], q[k] + 4, q[0]);
            const bool visible = one[4 * x + 3] != 0 || q[0][3] != 0 || q[3][3] != 0;
            blocks += visible;
            drawnBlocks += visible && !uniform;
            for (int c = 0; c < 4; ++c) {
                const int mean = (Premultiplied(q[0], c) + Premultiplied(q[1], c) + Premultiplied(q[2], c) +
                                  Premultiplied(q[3], c)) / 4;
                const int error = std::abs(mean - Premultiplied(one + 4 * x, c)) / 255;
                sumError += error;
                worst = std::max(worst, error);
            }
        }
    }
    const long long channels = 4LL * base->Width() * base->Height();
    EXPECT_LT(static_cast<double>(sumError) / static_cast<double>(channels), 0.5) << "mean error per channel";
    EXPECT_LE(worst, 32) << "largest error of a channel";
    EXPECT_GT(drawnBlocks * 5, blocks) << drawnBlocks << " of " << blocks << " visible blocks are not one colour";
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkinDensityTest,
                         testing::Values(TShippedSkin{"default", KESTROVA_DEFAULT_SKIN},
                                         TShippedSkin{"dusk", KESTROVA_DUSK_SKIN}),
                         [](const testing::TestParamInfo<TShippedSkin>& param) { return std::string(param.param.Name); });

class DefaultSkinAtScaleTwoTest : public SkinnedFormTest {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        Form->SetCaption("");
        Lib->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        ASSERT_NE(Picture(*Lib, "src_image@2x"), nullptr) << "default skin not packed with its 2x art";
        Skinned->Attach();
        Form->Perform(wmNCActivate, 1, 0);
        ASSERT_EQ(Skinned->ActiveIndex(), 1);
    }
    void MoveToScale(double scale) {
        Ws->SetWindowScale(Form->Handle(), scale);
        App->ProcessMessages();
        ASSERT_EQ(Form->Scale(), scale);
    }
    // The slice of the 2x picture named item, drawn one to one on a blank surface as the frame is
    // composed (alpha written) or over a copy of under at (x, y) as the buttons are (blended).
    std::unique_ptr<TDIBSection> DenseSlice(const char* item, const TDIBSection* under = nullptr, int x = 0,
                                            int y = 0) {
        const TPNGObject* dense = Picture(*Lib, "src_image@2x");
        const TRect slice = TSkinPicture(dense, 2).Source(GetRect(Lib->Items()->Find(item)));
        auto s = std::make_unique<TDIBSection>();
        EXPECT_TRUE(s->SetSize(slice.Width(), slice.Height(), 32));
        const TRect all = s->GetBounds();
        if (under != nullptr) s->StretchCopy(all, *under, all.Offset(x, y));
        s->StretchDrawPNG(all, dense, slice, under == nullptr);
        return s;
    }
    // Pixels of s in r that differ from piece, whose pixel (0, 0) lies at piece's origin and which
    // repeats across r when tiled.
    static int Differing(const TDIBSection& s, const TRect& r, const TDIBSection& piece, TPoint origin) {
        int wrong = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                wrong += PixelAt(s, x, y) != PixelAt(piece, (x - origin.X) % piece.Width(), (y - origin.Y) % piece.Height());
        return wrong;
    }
};

TEST_F(DefaultSkinAtScaleTwoTest, FrameAndButtonsAreTheDenseArtPlacedByTheMetrics) {
    MoveToScale(2.0);
    const TDIBSection& back = *Skinned->Background();
    const TDIBSection& comp = *Skinned->Composite();
    ASSERT_EQ(back.Width(), 600);
    ASSERT_EQ(back.Height(), 400);
    // The corners, at twice their slice's size in the device corners.
    struct TCorner {
        const char* Item;
        bool Right, Bottom;
    };
    const TCorner corners[] = {{"window_src_wnd_active_lefttop", false, false},
                               {"window_src_wnd_active_righttop", true, false},
                               {"window_src_wnd_active_leftbottom", false, true},
                               {"window_src_wnd_active_rightbottom", true, true}};
    for (const TCorner& c : corners) {
        SCOPED_TRACE(c.Item);
        const std::unique_ptr<TDIBSection> piece = DenseSlice(c.Item);
        const TPoint at{c.Right ? 600 - piece->Width() : 0, c.Bottom ? 400 - piece->Height() : 0};
        EXPECT_EQ(Differing(back, Rect(at.X, at.Y, at.X + piece->Width(), at.Y + piece->Height()), *piece, at), 0);
    }
    // The body: the 2x bckg slice tiled from the device corner of the frame's inside, which is
    // twice the left piece's width and the top piece's height.
    const TRect left = GetRect(Lib->Items()->Find("window_src_wnd_active_left"));
    const TRect top = GetRect(Lib->Items()->Find("window_src_wnd_active_top"));
    const TRect right = GetRect(Lib->Items()->Find("window_src_wnd_active_right"));
    const TRect bottom = GetRect(Lib->Items()->Find("window_src_wnd_active_bottom"));
    const TRect inside = Rect(2 * left.Width(), 2 * top.Height(), 600 - 2 * right.Width(), 400 - 2 * bottom.Height());
    EXPECT_EQ(Differing(comp, inside, *DenseSlice("window_src_wnd_active_bckg"), TPoint{inside.Left, inside.Top}), 0);
    // Each caption button, normal state: its 2x slice blended over the frame at twice its logical place.
    for (TSystemButton kind : {sbClose, sbMinimize, sbMaximize}) {
        SCOPED_TRACE(kind);
        const TRect hit = Skinned->GetButtonRect(kind);
        const char* item = kind == sbClose      ? "window_src_button_close_normal"
                           : kind == sbMinimize ? "window_src_button_minimize_normal"
                                                : "window_src_button_maximize_normal";
        const std::unique_ptr<TDIBSection> piece = DenseSlice(item, &back, 2 * hit.Left, 2 * hit.Top);
        const TRect device = Rect(2 * hit.Left, 2 * hit.Top, 2 * hit.Left + piece->Width(), 2 * hit.Top + piece->Height());
        EXPECT_EQ(device.Width(), 2 * hit.Width());
        EXPECT_EQ(Differing(comp, device, *piece, TPoint{device.Left, device.Top}), 0);
    }
}

// With only the 1x art every pixel would be the scale-1 picture's pixel repeated 2 x 2; the dense
// art differs from that along every curve and glyph edge, and only there: the flat body is the same.
TEST_F(DefaultSkinAtScaleTwoTest, DenseArtDiffersFromTheOneXPictureRepeated) {
    std::vector<std::uint32_t> one;
    const TDIBSection& c1 = *Skinned->Composite();
    ASSERT_EQ(c1.Width(), 300);
    for (int y = 0; y < c1.Height(); ++y)
        for (int x = 0; x < c1.Width(); ++x) one.push_back(PixelAt(c1, x, y));
    MoveToScale(2.0);
    const TDIBSection& c2 = *Skinned->Composite();
    ASSERT_EQ(c2.Width(), 600);
    const auto differing = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += PixelAt(c2, x, y) != one[static_cast<std::size_t>(y / 2) * 300 + static_cast<std::size_t>(x / 2)];
        return n;
    };
    // The round top-left corner, the close button's cross, the bottom-right corner.
    const TRect close = Skinned->GetButtonRect(sbClose);
    EXPECT_GT(differing(Rect(0, 0, 24, 24)), 200);
    EXPECT_GT(differing(Rect(2 * close.Left, 2 * close.Top, 2 * close.Right, 2 * close.Bottom)), 800);
    EXPECT_GT(differing(Rect(576, 376, 600, 400)), 150);
    EXPECT_EQ(differing(Rect(100, 120, 500, 340)), 0) << "the flat body";
}

}  // namespace
}  // namespace Kestrova::Testing
