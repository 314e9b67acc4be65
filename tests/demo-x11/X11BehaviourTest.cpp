// SPDX-License-Identifier: MIT
// The behaviour cases on a real X server, without a window manager and with openbox: xdotool is the
// hand, and what the server shows is read back with XGetImage on the session's own connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "tests/platform/behaviour/BehaviourCases.h"
// Xlib's macros clash with names above, so its headers come last.
#include "tests/demo-x11/X11DeskFixture.h"

#include <X11/extensions/Xfixes.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

namespace KestrovaTest {
namespace {

// Where window shows on the server, read on display.
TRect ServerBoundsOn(Display* display, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Bounds(x, y, a.width, a.height);
}

// The composite surface as 0xAARRGGBB values, row-major.
std::vector<std::uint32_t> SurfacePixels(const TDIBSection& s) {
    std::vector<std::uint32_t> result;
    result.reserve(static_cast<std::size_t>(s.Width() * s.Height()));
    for (int y = 0; y < s.Height(); ++y) {
        const std::uint8_t* row = s.ScanLine(y);
        for (int x = 0; x < s.Width(); ++x, row += 4)
            result.push_back(std::uint32_t{row[0]} | std::uint32_t{row[1]} << 8 | std::uint32_t{row[2]} << 16 |
                             std::uint32_t{row[3]} << 24);
    }
    return result;
}

// Waits on another thread (the hand's) until condition holds, at most 10 s.
bool Within(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class TX11Driver : public TBehaviourDriver {
public:
    explicit TX11Driver(TDesk desk) { Desk.Open(desk); }
    ~TX11Driver() override { Desk.Close(); }

    bool Opened() const { return Desk.App != nullptr; }
    TApplication& App() override { return *Desk.App; }

    void MoveTo(TPoint at) override {
        const TPoint p = OnScreen(at);
        Desk.Session->Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y)});
    }
    void Press() override { Desk.Session->Xdotool({"mousedown", "1"}); }
    void Release() override { Desk.Session->Xdotool({"mouseup", "1"}); }

    // The hand works on a thread and a connection of its own while this thread handles messages
    // (a move or size loop holds it until the release). Under a manager the moves wait until it
    // has taken the pointer (its grab cursor shows).
    bool Drag(TPoint from, const std::vector<TDragStop>& path) override {
        const TPoint start = OnScreen(from);
        const TPoint origin{start.X - from.X, start.Y - from.Y};
        auto at = [](int v) { return std::to_string(v); };
        Desk.Session->Xdotool({"mousemove", at(start.X - 1), at(start.Y), "mousemove", at(start.X), at(start.Y)});
        // The form changes the cursor over some points (a sizing corner): that change must be shown
        // before the serial is read, or the hand would take it for the manager's grab and move on
        // before the manager follows the pointer.
        const bool hovered = Until([&] { return Desk.Recorder->LastPointer() == start; });
        Desk.X11->Sync();
        const unsigned long before = CursorSerial(Desk.Probe());
        const bool manager = Desk.Kind == TDesk::Managed;
        const std::string display = Desk.Session->Name();
        const Window native = Desk.Native(Form());
        const int ups = Desk.Recorder->ButtonUps();
        const int loops = Desk.Recorder->LoopsEnded();
        std::atomic<bool> done = false;
        bool arrived = true;
        std::thread hand([&] {
            Display* own = XOpenDisplay(display.c_str());
            Desk.Session->Xdotool({"mousedown", "1"});
            if (manager) Within([&] { return CursorSerial(own) != before; });
            for (const TDragStop& stop : path) {
                Desk.Session->Xdotool({"mousemove", at(origin.X + stop.At.X), at(origin.Y + stop.At.Y)});
                if (stop.Arrived && !Within([&] { return stop.Arrived(ServerBoundsOn(own, native)); })) arrived = false;
            }
            Desk.Session->Xdotool({"mouseup", "1"});
            XCloseDisplay(own);
            done = true;
        });
        Until([&] { return done.load(); }, 60000);
        hand.join();
        // The release is taken by the loop that followed the drag, or by the form.
        const bool released =
            Until([&] { return Desk.Recorder->ButtonUps() > ups || Desk.Recorder->LoopsEnded() > loops; });
        return hovered && arrived && released;
    }

    void DoubleClick(TPoint at) override {
        const TPoint p = OnScreen(at);
        Desk.Session->Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "--repeat", "2",
                               "--delay", "80", "1"});
    }

    TRect ShownBounds() override { return Desk.ServerBounds(Form()); }

    ::testing::AssertionResult ShowsComposite() override {
        std::string difference;
        const bool same = Until(
            [&] {
                const TDIBSection* c = Skinned().Composite();
                difference = c ? FirstDifference(Desk.WindowPixels(Form()), SurfacePixels(*c), c->Width()) : "no surface";
                return difference.empty();
            },
            3000);
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not show the composite surface: " << difference;
    }

protected:
    void Shown() override {
        ASSERT_TRUE(Until([&] { return Desk.Viewable(Form()) && Desk.Attributes(Form()).depth == 32; }));
        ASSERT_TRUE(ShowsComposite());
        // A click on the empty middle makes the window the active one (without a window manager
        // nothing else would).
        MoveTo(TPoint{170, 150});
        Desk.Session->Xdotool({"click", "1"});
        ASSERT_TRUE(Until([&] { return Form().Active(); }));
        ASSERT_TRUE(ShowsComposite());
    }
    void Wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

private:
    static unsigned long CursorSerial(Display* d) {
        XFixesCursorImage* c = XFixesGetCursorImage(d);
        const unsigned long serial = c ? c->cursor_serial : 0;
        if (c) XFree(c);
        return serial;
    }
    TPoint OnScreen(TPoint at) {
        const TRect b = ShownBounds();
        return TPoint{b.Left + at.X, b.Top + at.Y};
    }

    TX11Desk Desk;
};

class X11Behaviour : public ::testing::TestWithParam<std::tuple<TDesk, TBehaviourCase>> {};

TEST_P(X11Behaviour, Holds) {
    TX11Driver driver(std::get<0>(GetParam()));
    if (!driver.Opened()) return;
    std::get<1>(GetParam()).Run(driver);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<TDesk, TBehaviourCase>>& param) {
    return std::string(std::get<0>(param.param) == TDesk::Bare ? "NoWindowManager_" : "Openbox_") +
           std::get<1>(param.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, X11Behaviour,
                         ::testing::Combine(::testing::Values(TDesk::Bare, TDesk::Managed),
                                            ::testing::ValuesIn(Behaviour::Cases)),
                         Name);

}  // namespace
}  // namespace KestrovaTest
