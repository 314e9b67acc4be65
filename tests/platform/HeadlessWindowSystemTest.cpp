// SPDX-License-Identifier: MIT
// The virtual screen on its own: the clock that runs only while the program waits, pointer events
// for the topmost window or the capturing one, leave reports, and raising on activation.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <kestrova/platform/headless/HeadlessWindowSystem.h>

namespace Kestrova::Platform {
namespace {

TWindowParams Params(TRect bounds) {
    TWindowParams p;
    p.Bounds = bounds;
    p.Visible = true;
    return p;
}

TEST(HeadlessWindowSystemTest, ClockRunsToTheNextInputOnlyWhileWaiting) {
    THeadlessWindowSystem ws;
    const TWindowHandle w = ws.CreateNativeWindow(Params(Rect(0, 0, 10, 10)));
    ws.RequestCloseAt(w, 100);
    TWindowEvent e;
    EXPECT_FALSE(ws.NextEvent(e, 0));
    EXPECT_EQ(ws.TickCount(), 0u);
    EXPECT_FALSE(ws.NextEvent(e, 50));
    EXPECT_EQ(ws.TickCount(), 50u);
    ASSERT_TRUE(ws.NextEvent(e, -1));
    EXPECT_EQ(e.Kind, TEventKind::CloseRequest);
    EXPECT_EQ(e.Time, 100u);
    EXPECT_EQ(ws.TickCount(), 100u);
    EXPECT_FALSE(ws.NextEvent(e, -1));  // nothing will ever come: no wait
    EXPECT_EQ(ws.TickCount(), 100u);
}

TEST(HeadlessWindowSystemTest, PointerEventsGoToTheTopmostOrCapturingWindowWithLeaveReports) {
    THeadlessWindowSystem ws;
    const TWindowHandle lower = ws.CreateNativeWindow(Params(Rect(0, 0, 100, 100)));
    const TWindowHandle upper = ws.CreateNativeWindow(Params(Rect(50, 50, 150, 150)));
    auto next = [&ws]() {
        TWindowEvent e;
        EXPECT_TRUE(ws.NextEvent(e, 0));
        return std::pair{e.Kind, e.Window};
    };
    using P = std::pair<TEventKind, TWindowHandle>;
    ws.MovePointer({60, 60});
    EXPECT_EQ(next(), (P{TEventKind::PointerMove, upper}));
    ws.MovePointer({10, 10});
    EXPECT_EQ(next(), (P{TEventKind::PointerLeave, upper}));
    EXPECT_EQ(next(), (P{TEventKind::PointerMove, lower}));

    ws.Activate(lower);  // raised over upper
    EXPECT_EQ(next(), (P{TEventKind::Activate, lower}));
    ws.MovePointer({60, 60});
    EXPECT_EQ(next(), (P{TEventKind::PointerMove, lower}));

    ws.SetCapture(lower);
    ws.MovePointer({140, 140});  // over upper only, but captured
    EXPECT_EQ(next(), (P{TEventKind::PointerMove, lower}));
    ws.MovePointer({500, 500});  // off every window
    EXPECT_EQ(next(), (P{TEventKind::PointerMove, lower}));
    ws.ReleaseCapture();
    ws.MovePointer({501, 500});
    EXPECT_EQ(next(), (P{TEventKind::PointerLeave, lower}));
    TWindowEvent e;
    EXPECT_FALSE(ws.NextEvent(e, 0));
}

// Motion compression in the backends' shared queue: of a run of queued pointer moves over one
// window only the latest is handled; a press, or a move over another window, ends the run.
TEST(HeadlessWindowSystemTest, QueuedPointerMovesAreCompressedToTheLatest) {
    class TFloodedScreen : public THeadlessWindowSystem {
    public:
        void Queue(TEventKind kind, TWindowHandle window, TPoint p) {
            TWindowEvent e;
            e.Kind = kind;
            e.Window = window;
            e.Position = p;
            Push(std::move(e));
        }
    } ws;
    const TWindowHandle one = ws.CreateNativeWindow(Params(Rect(0, 0, 100, 100)));
    const TWindowHandle two = ws.CreateNativeWindow(Params(Rect(200, 0, 300, 100)));
    for (int i = 0; i < 10000; ++i) ws.Queue(TEventKind::PointerMove, one, {i % 100, 1});
    ws.Queue(TEventKind::ButtonDown, one, {99, 1});
    ws.Queue(TEventKind::PointerMove, one, {5, 5});
    ws.Queue(TEventKind::PointerMove, two, {250, 5});
    ws.Queue(TEventKind::PointerMove, two, {260, 6});
    struct TSeen {
        TEventKind Kind;
        TWindowHandle Window;
        std::int32_t X;
        bool operator==(const TSeen&) const = default;
    };
    std::vector<TSeen> seen;
    TWindowEvent e;
    while (ws.NextEvent(e, 0)) seen.push_back({e.Kind, e.Window, e.Position.X});
    const std::vector<TSeen> expected = {{TEventKind::PointerMove, one, 99},
                                         {TEventKind::ButtonDown, one, 99},
                                         {TEventKind::PointerMove, one, 5},
                                         {TEventKind::PointerMove, two, 260}};
    EXPECT_EQ(seen, expected);
}

TEST(HeadlessWindowSystemTest, DestroyedWindowGetsNoMoreEvents) {
    THeadlessWindowSystem ws;
    const TWindowHandle w = ws.CreateNativeWindow(Params(Rect(0, 0, 10, 10)));
    ws.Activate(w);
    ws.RequestClose(w);
    ws.DestroyNativeWindow(w);
    TWindowEvent e;
    EXPECT_FALSE(ws.NextEvent(e, 0));
    EXPECT_EQ(ws.ActiveWindow(), NoWindow);
}

TEST(HeadlessWindowSystemTest, PresentLayeredKeepsOnlyThePictureInsideItsSource) {
    THeadlessWindowSystem ws;
    const TWindowHandle w = ws.CreateNativeWindow(Params(Rect(0, 0, 10, 10)));
    // A full picture first: the window's buffer is reused, and nothing of it may show through.
    std::vector<std::uint8_t> full(3 * 3 * 4, 90);
    ws.PresentLayered(w, {5, 6}, {3, 3}, TPixelView{full.data(), 3, 3, 12}, {0, 0}, 255, 1.0);
    std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
    const TPixelView view{pixels.data(), 2, 2, 8};
    ws.PresentLayered(w, {5, 6}, {3, 3}, view, {1, 1}, 255, 1.0);
    const THeadlessWindow* win = ws.Window(w);
    EXPECT_EQ(win->Bounds, Rect(5, 6, 8, 9));
    ASSERT_EQ(win->LayeredPicture.Width, 3);
    EXPECT_EQ(win->LayeredPicture.Pixel(0, 0)[3], 200);  // source (1, 1)
    EXPECT_EQ(win->LayeredPicture.Pixel(1, 0)[3], 0);    // beyond the source: transparent
    EXPECT_EQ(win->LayeredPicture.Pixel(0, 1)[3], 0);
    EXPECT_EQ(win->LayeredPicture.Pixel(2, 2)[0], 0);

    ws.PresentLayered(w, {5, 6}, {2, 2}, TPixelView{}, {0, 0}, 255, 1.0);
    ASSERT_EQ(win->LayeredPicture.Pixels.size(), 16u);
    EXPECT_EQ(win->LayeredPicture.Pixels, std::vector<std::uint8_t>(16, 0));
}

}  // namespace
}  // namespace Kestrova::Platform

namespace Kestrova::Platform {
namespace {

// Each window has its own scale: new windows take the screen's, a window moved to a screen of
// another scale reports it once, and the snapshot shows the screen in device pixels with each
// window's picture as it was given.
TEST(HeadlessWindowSystemTest, ScaleIsPerWindowAndReportedOnceWhenItChanges) {
    THeadlessWindowSystem ws(TSize{100, 80});
    const TWindowHandle plain = ws.CreateNativeWindow(Params(Rect(0, 0, 10, 10)));
    ws.SetScreenScale(2.0);
    const TWindowHandle dense = ws.CreateNativeWindow(Params(Rect(20, 10, 30, 20)));
    EXPECT_EQ(ws.WindowScale(plain), 1.0);
    EXPECT_EQ(ws.WindowScale(dense), 2.0);
    TWindowEvent e;
    while (ws.NextEvent(e, 0)) ASSERT_NE(e.Kind, TEventKind::ScaleChange) << "a window's first scale is no change";

    for (const double scale : {1.5, 1.5, std::numeric_limits<double>::quiet_NaN()}) ws.SetWindowScale(plain, scale);
    std::vector<double> reported;
    while (ws.NextEvent(e, 0)) {
        if (e.Kind != TEventKind::ScaleChange) continue;
        EXPECT_EQ(e.Window, plain);
        reported.push_back(e.Scale);
    }
    // The repeated scale is no change; a scale that is not a number reads as 1.
    EXPECT_EQ(reported, (std::vector<double>{1.5, 1.0}));
    EXPECT_EQ(ws.WindowScale(dense), 2.0);

    // A 10 x 10 window at scale 2 is shown by a 20 x 20 picture at twice its position.
    ws.SetLayered(dense, true);
    std::vector<std::uint8_t> pixels(20 * 20 * 4, 255);
    ws.PresentLayered(dense, TPoint{20, 10}, TSize{10, 10}, TPixelView{pixels.data(), 20, 20, 80}, TPoint{}, 255, 2.0);
    ASSERT_EQ(ws.Window(dense)->LayeredPicture.Width, 20);
    EXPECT_EQ(ws.Window(dense)->Bounds, Rect(20, 10, 30, 20));
    const THeadlessPicture screen = ws.Snapshot();
    ASSERT_EQ(screen.Width, 200);
    ASSERT_EQ(screen.Height, 160);
    EXPECT_EQ(screen.Pixel(40, 20)[0], 255);
    EXPECT_EQ(screen.Pixel(59, 39)[1], 255);
    EXPECT_NE(screen.Pixel(60, 40)[1], 255);
}

}  // namespace
}  // namespace Kestrova::Platform
