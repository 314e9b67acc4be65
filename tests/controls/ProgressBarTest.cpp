// SPDX-License-Identifier: MIT
// The skinned progress bar: range rule, OnProgress after the redraw, fill widths rounded half to
// even, the fixed orientation and its two nine-slices.
#include "tests/controls/ControlFixture.h"

namespace Kestrova::Testing {
namespace {

using ProgressBar = ControlTest;

TEST_F(ProgressBar, PositionStaysInsideTheRange) {
    TKestrovaProgressBar bar(nullptr);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
    int events = 0;
    bar.OnProgress = [&](TObject* sender) {
        EXPECT_EQ(sender, &bar);
        ++events;
    };
    struct TStep {
        std::int32_t Write, Position;
        int Events;
    };
    const TStep steps[] = {{100, 100, 1}, {100, 100, 1}, {101, 100, 1}, {-1, 100, 1}, {0, 0, 2}, {42, 42, 3}};
    for (const TStep& s : steps) {
        bar.SetPosition(s.Write);
        EXPECT_EQ(bar.Position(), s.Position) << "write " << s.Write;
        EXPECT_EQ(events, s.Events) << "write " << s.Write;
    }
    // The range never moves the position, even out of the range.
    bar.SetMin(50);
    bar.SetMax(45);
    EXPECT_EQ(bar.Position(), 42);
    EXPECT_EQ(events, 3);
}

TEST_F(ProgressBar, OnProgressRunsAfterTheRedraw) {
    auto* bar = Make<TCounted<TKestrovaProgressBar>>(10, 10, 100, 20);
    KForm->Attach();
    std::vector<int> rendersSeen;
    bar->OnProgress = [&](TObject*) {
        rendersSeen.push_back(bar->Renders);
        bar->SetText("changed");  // a second redraw
    };
    const int before = bar->Renders;
    bar->SetPosition(10);
    EXPECT_EQ(rendersSeen, std::vector<int>{before + 1});
    EXPECT_EQ(bar->Renders, before + 2);
}

TEST_F(ProgressBar, FillWidthRoundsHalfToEven) {
    struct TCase {
        std::int32_t Min, Max, Position, Width, Fill;
    };
    const TCase cases[] = {
        {0, 50, 25, 217, 108},  // 108.5 goes to the even neighbour
        {0, 50, 1, 217, 4},     // 4.34
        {0, 50, 50, 217, 217},
        {0, 50, 0, 217, 0},
        {0, 2, 1, 5, 2},        // 2.5
        {0, 2, 1, 7, 4},        // 3.5
        {30, 50, 25, 217, 0},   // Min above Position: negative, no fill
        {10, 10, 10, 217, 0},   // an empty range shows no fill
        {0, 20, 25, 217, 217},  // Max lowered below Position: full, never wider
        {INT32_MIN, INT32_MAX, INT32_MAX, 100, 100},
        {INT32_MIN, INT32_MAX, 0, 100, 50},
    };
    for (const TCase& c : cases) {
        TKestrovaProgressBar bar(nullptr);
        bar.SetMax(INT32_MAX);
        bar.SetMin(INT32_MIN);
        bar.SetPosition(c.Position);
        bar.SetMin(c.Min);
        bar.SetMax(c.Max);
        EXPECT_EQ(bar.FillWidth(c.Width), c.Fill) << c.Min << ".." << c.Max << " at " << c.Position;
    }
}

TEST_F(ProgressBar, OrientationAlwaysReadsHorizontal) {
    TKestrovaProgressBar bar(nullptr);
    bar.SetOrientation(pbVertical);
    EXPECT_EQ(bar.Orientation(), pbHorizontal);
}

TEST_F(ProgressBar, TrackAndFillSlices) {
    auto* bar = Make<TKestrovaProgressBar>(10, 10, 217, 20);
    bar->SetMax(50);
    bar->SetPosition(25);
    KForm->Attach();
    const std::unique_ptr<TDIBSection> s = bar->RenderSurface();
    ASSERT_NE(s, nullptr);
    // Columns 0..107 show the fill picture, laid out over the whole bar; the rest the track.
    EXPECT_EQ(At(*s, 0, 0), BarSliceColor(true, 0));
    EXPECT_EQ(At(*s, 2, 10), BarSliceColor(true, 1));
    EXPECT_EQ(At(*s, 107, 10), BarSliceColor(true, 4));
    EXPECT_EQ(At(*s, 107, 19), BarSliceColor(true, 5));
    EXPECT_EQ(At(*s, 108, 10), BarSliceColor(false, 4));
    EXPECT_EQ(At(*s, 216, 0), BarSliceColor(false, 6));
    EXPECT_EQ(At(*s, 216, 10), BarSliceColor(false, 7));
    EXPECT_EQ(At(*s, 216, 19), BarSliceColor(false, 8));

    bar->SetPosition(50);
    const std::unique_ptr<TDIBSection> full = bar->RenderSurface();
    EXPECT_EQ(At(*full, 216, 19), BarSliceColor(true, 8)) << "the fill's right end shows when full";
    bar->SetMax(20);  // Position 50 now lies beyond the range: full, and nothing outside
    const std::unique_ptr<TDIBSection> over = bar->RenderSurface();
    EXPECT_EQ(At(*over, 216, 19), BarSliceColor(true, 8));
}

TEST_F(ProgressBar, MissingSlicesAndPictureDoNotFail) {
    auto* bar = Make<TKestrovaProgressBar>(10, 10, 50, 20);
    bar->SetPosition(50);
    KForm->Attach();
    // A missing middle takes the picture's pixels one to one from its top-left corner.
    Lib->Items()->Find("src_horizontal_progressbar_fill_middle")->SetName("gone");
    std::unique_ptr<TDIBSection> s = bar->RenderSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(At(*s, 4, 4), ButtonSliceColor(0, 0));
    Lib->Items()->Find("src_image")->SetName("gone too");
    s = bar->RenderSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(At(*s, 4, 4), (TBgra{0, 0, 0, 255}));
}

TEST_F(ProgressBar, TextAndHolesEndOpaque) {
    auto* bar = Make<TKestrovaProgressBar>(10, 10, 80, 20);
    bar->SetAlignment(taCenter);
    bar->SetText("50%");
    bar->SetPosition(30);
    for (const char* name : {"src_horizontal_progressbar_bckg_middle", "src_horizontal_progressbar_fill_middle"}) {
        Lib->Items()->Find(name)->SetAsInt("0,0,1,1");
    }
    KForm->Attach();
    const std::unique_ptr<TDIBSection> s = bar->RenderSurface();
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) ASSERT_EQ(At(*s, x, y).A, 255) << x << "," << y;
}

}  // namespace
}  // namespace Kestrova::Testing
