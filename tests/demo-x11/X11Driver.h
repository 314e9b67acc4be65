// SPDX-License-Identifier: MIT
// TX11Driver: the behaviour driver (BehaviourDriver.h) of the X11 backend on a private Xvfb, with or
// without openbox: xdotool is the hand, and what the server shows is read back with XGetImage on the
// session's own connection. Points the hand goes to are the server's pixels of the window (device
// pixels), whatever the backend's scale.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>

#include "tests/platform/behaviour/BehaviourDriver.h"
// Xlib's macros clash with names above, so its headers come last.
#include "tests/demo-x11/X11DeskFixture.h"

#include <X11/extensions/Xfixes.h>

namespace KestrovaTest {

using Kestrova::Platform::Bounds;
using Kestrova::Platform::TApplication;
using Kestrova::TDIBSection;
using Kestrova::Platform::TPixelGrid;
using Kestrova::Platform::TPoint;
using Kestrova::Platform::TRect;

// Where window shows on the server, read on display.
inline TRect ServerBoundsOn(Display* display, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Bounds(x, y, a.width, a.height);
}

// Waits on another thread (the hand's) until condition holds, at most 10 s.
inline bool Within(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class TX11Driver : public TBehaviourDriver {
public:
    // prepare runs on the new server before the application connects to it.
    explicit TX11Driver(TDesk desk, const std::function<void(TXSession&)>& prepare = {}) { Desk.Open(desk, prepare); }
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
        const TPixelGrid grid(Desk.X11->Scale());
        const TPoint logical{static_cast<std::int32_t>(grid.FloorX(start.X)), static_cast<std::int32_t>(grid.FloorY(start.Y))};
        const bool hovered = Until([&] { return Desk.Recorder->LastPointer() == logical; });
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

public:
    TX11Desk Desk;
};

}  // namespace KestrovaTest
