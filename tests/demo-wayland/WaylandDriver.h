// SPDX-License-Identifier: MIT
// TWaylandDriver: the skinned main form on a real Wayland compositor (weston in Xvfb) for the
// behaviour cases and the Wayland tests: xdotool on weston's X window is the hand, and weston's
// output, read back exactly over the desktop colour, tells where the window is shown (Wayland tells
// the program nothing of it). With several outputs, the driver looks for the window on one of them
// (Output), in that output's device pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kestrova/platform/wayland/WaylandWindowSystem.h>

#include "tests/platform/behaviour/BehaviourDriver.h"
#include "tests/demo-wayland/WestonSession.h"

namespace KestrovaTest {

// The backend, counting the moves and sizes handed to the compositor.
class TWatchedWayland : public Kestrova::Platform::TWaylandWindowSystem {
public:
    using TWaylandWindowSystem::TWaylandWindowSystem;
    void RunMoveLoop(Kestrova::Platform::TWindowHandle window,
                     const std::function<void(const Kestrova::Platform::TWindowEvent&)>& dispatch) override {
        ++Moves;
        TWaylandWindowSystem::RunMoveLoop(window, dispatch);
    }
    bool RunSizeLoop(Kestrova::Platform::TWindowHandle window, Kestrova::Platform::TSizeEdge edge,
                     const std::function<void(const Kestrova::Platform::TWindowEvent&)>& dispatch) override {
        ++Sizes;
        return TWaylandWindowSystem::RunSizeLoop(window, edge, dispatch);
    }
    int Moves = 0;
    int Sizes = 0;
};

class TWaylandDriver : public TBehaviourDriver {
public:
    explicit TWaylandDriver(std::vector<TWestonOutput> outputs = {TWestonOutput{}}) {
        if (!TWestonSession::Installed()) {
            ADD_FAILURE() << TWestonSession::NotInstalledMessage;
            return;
        }
        Weston = std::make_unique<TWestonSession>(std::move(outputs));
        auto backend = std::make_unique<TWatchedWayland>(Weston->Socket());
        Wayland = backend.get();
        FApp = std::make_unique<Kestrova::Platform::TApplication>(std::move(backend));
    }
    ~TWaylandDriver() override {
        FApp.reset();
        Weston.reset();
    }

    bool Opened() const { return FApp != nullptr; }
    Kestrova::Platform::TApplication& App() override { return *FApp; }

    void MoveTo(Kestrova::Platform::TPoint at) override {
        const Kestrova::Platform::TPoint o = Origin();
        const Kestrova::Platform::TPoint p = ScreenPoint(o, at);
        PointerTo(p.X, p.Y);
    }
    void Press() override { Weston->Press(); }
    void Release() override { Weston->Release(); }

    // The compositor follows the drag once it has the move or size the press started; the program
    // is told nothing of the release, which the compositor keeps.
    bool Drag(Kestrova::Platform::TPoint from, const std::vector<TDragStop>& path) override {
        const Kestrova::Platform::TPoint o = Origin();
        const Kestrova::Platform::TPoint start = ScreenPoint(o, from);
        PointerTo(start.X - 1, start.Y);
        PointerTo(start.X, start.Y);
        const int handed = Wayland->Moves + Wayland->Sizes;
        Weston->Press();
        bool arrived = Until([&] { return Wayland->Moves + Wayland->Sizes > handed; });
        for (const TDragStop& stop : path) {
            const Kestrova::Platform::TPoint p = ScreenPoint(o, stop.At);
            PointerTo(std::max(0, p.X), std::max(0, p.Y));
            if (stop.Arrived && !Until([&] { return stop.Arrived(ShownBounds()); })) arrived = false;
        }
        Weston->Release();
        return arrived;
    }

    void DoubleClick(Kestrova::Platform::TPoint at) override {
        MoveTo(at);
        Weston->X().Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    }

    Kestrova::Platform::TRect ShownBounds() override {
        Kestrova::Platform::TPoint o;
        if (!Locate(o)) return {};
        return Kestrova::Platform::Bounds(o.X, o.Y, Skinned().Composite()->Width(), Skinned().Composite()->Height());
    }

    ::testing::AssertionResult ShowsComposite() override {
        Kestrova::Platform::TPoint o;
        if (Until([&] { return Locate(o); }, 5000)) return ::testing::AssertionSuccess();
        // What weston showed instead, for looking at.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        Weston->Save(name + ".png");
        return ::testing::AssertionFailure() << "weston does not show the composite: " << FDifference;
    }

    // Where weston last showed the window (its top-left corner in weston's output); found anew
    // when it can be.
    Kestrova::Platform::TPoint Origin() {
        Kestrova::Platform::TPoint o;
        Until([&] { return Locate(o); }, 5000);
        return FOrigin;
    }
    // The pointer to the output's last pixel, out of the way of every window.
    void PointerAway() { PointerTo(Weston->Left(Output) + OutputWidth() - 1, OutputHeight() - 1); }
    // The composite surface over the desktop colour, as weston shows it.
    std::vector<std::uint32_t> Expected() {
        const Kestrova::TDIBSection& c = *Skinned().Composite();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < c.Height(); ++y) {
            const std::uint8_t* p = c.ScanLine(y);
            for (int x = 0; x < c.Width(); ++x, p += 4) {
                const std::uint32_t b = Over(p[0], p[3], TWestonSession::Desktop & 0xFF);
                const std::uint32_t g = Over(p[1], p[3], (TWestonSession::Desktop >> 8) & 0xFF);
                const std::uint32_t r = Over(p[2], p[3], (TWestonSession::Desktop >> 16) & 0xFF);
                out.push_back(b | g << 8 | r << 16);
            }
        }
        return out;
    }
    // What weston shows of the part r of the window.
    std::vector<std::uint32_t> Region(const Kestrova::Platform::TRect& r) {
        const Kestrova::Platform::TPoint o = Origin();
        return Weston->ReadOutput(Output, o.X + r.Left, o.Y + r.Top, r.Width(), r.Height());
    }
    // Whether output shows exactly the composite now (what the pointer may cover aside), and where.
    bool ShowsCompositeOn(int output, Kestrova::Platform::TPoint& origin) {
        Output = output;
        return Locate(origin);
    }
    const std::string& Difference() const { return FDifference; }
    // Pointer moves and buttons at points of the Xvfb screen (output o's pixel (x, y) is at
    // Weston->Left(o) + x, y).
    void PointerToScreen(int x, int y) { PointerTo(x, y); }

    std::unique_ptr<TWestonSession> Weston;
    TWatchedWayland* Wayland = nullptr;
    int Output = 0;  // the output the window is looked for on

protected:
    void Shown() override {
        PointerAway();
        // weston activates a new window.
        ASSERT_TRUE(Until([&] { return Form().Active(); }));
        ASSERT_TRUE(ShowsComposite());
    }
    void Wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

private:
    // One colour channel of a premultiplied pixel over an opaque one, as pixman's OVER rounds it.
    static std::uint32_t Over(std::uint32_t source, std::uint32_t alpha, std::uint32_t below) {
        const std::uint32_t t = below * (255 - alpha) + 0x80;
        return std::min<std::uint32_t>(255, source + ((t + (t >> 8)) >> 8));
    }

    void PointerTo(int x, int y) {
        FPointer = Kestrova::Platform::TPoint{x, y};
        Weston->MoveTo(x, y);
    }
    // Whether the pointer's picture, which weston draws over everything, may cover (x, y) of the
    // output: around the pointer, and in the corner where it is parked.
    bool UnderPointer(int x, int y) const {
        const int px = FPointer.X - Weston->Left(Output);
        return (x >= OutputWidth() - TWestonSession::ParkedCorner && y >= OutputHeight() - TWestonSession::ParkedCorner) ||
               (std::abs(x - px) < PointerReach && std::abs(y - FPointer.Y) < PointerReach);
    }
    // The point of the Xvfb screen that shows the window's logical point at, the window's corner
    // being at origin of the output (device pixels).
    Kestrova::Platform::TPoint ScreenPoint(Kestrova::Platform::TPoint origin, Kestrova::Platform::TPoint at) const {
        const int scale = Weston->Layout(Output).Scale;
        return Kestrova::Platform::TPoint{Weston->Left(Output) + origin.X + at.X * scale, origin.Y + at.Y * scale};
    }
    int OutputWidth() const { return Weston->OutputWidth(Output); }
    int OutputHeight() const { return Weston->OutputHeight(Output); }
    static constexpr int PointerReach = 40;

    // Where weston shows the window (its top-left corner in weston's output), found as the place of
    // everything that is not desktop, and whether the window's pixels there are exactly the
    // composite over the desktop (what the pointer may cover aside); FDifference says where not.
    bool Locate(Kestrova::Platform::TPoint& origin) {
        const Kestrova::TDIBSection* c = Skinned().Composite();
        if (c == nullptr) {
            FDifference = "no composite";
            return false;
        }
        const int w = c->Width(), h = c->Height();
        const auto want = Expected();
        const int ow = OutputWidth(), oh = OutputHeight();
        const auto shown = Weston->ReadOutput(Output, 0, 0, ow, oh);
        if (shown.empty()) {
            FDifference = "output not readable";
            return false;
        }
        int wl = -1, wt = -1, sl = -1, st = -1;
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (want[i] == TWestonSession::Desktop) continue;
            const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
            if (wt < 0) wt = y;
            if (wl < 0 || x < wl) wl = x;
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == TWestonSession::Desktop) continue;
            const int x = static_cast<int>(i) % ow, y = static_cast<int>(i) / ow;
            if (UnderPointer(x, y)) continue;
            if (st < 0) st = y;
            if (sl < 0 || x < sl) sl = x;
        }
        if (wt < 0 || st < 0) {
            FDifference = "nothing but desktop";
            return false;
        }
        origin = Kestrova::Platform::TPoint{sl - wl, st - wt};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int sx = origin.X + x, sy = origin.Y + y;
                if (sx < 0 || sy < 0 || sx >= ow || sy >= oh || UnderPointer(sx, sy)) continue;
                const std::uint32_t got = shown[static_cast<std::size_t>(sy * ow + sx)];
                const std::uint32_t expected = want[static_cast<std::size_t>(y * w + x)];
                if (got != expected) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel %d,%d: %06x instead of %06x", x, y, got, expected);
                    FDifference = text;
                    return false;
                }
            }
        }
        FOrigin = origin;
        return true;
    }

    std::unique_ptr<Kestrova::Platform::TApplication> FApp;
    Kestrova::Platform::TPoint FPointer{TWestonSession::Width, TWestonSession::Height};
    Kestrova::Platform::TPoint FOrigin;
    std::string FDifference;
};

}  // namespace KestrovaTest
