#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <kestrova/platform/x11/X11WindowSystem.h>

// Xlib's macros (None, Status, Expose...) clash with names above, so its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include "tests/platform/x11/XSession.h"

using namespace Kestrova::Platform;
using KestrovaTest::TXSession;

namespace {

enum class TDesk { Bare, Managed, Composited };

const char* DeskName(TDesk desk) {
    switch (desk) {
        case TDesk::Bare: return "NoWindowManager";
        case TDesk::Managed: return "Openbox";
        case TDesk::Composited: return "Xcompmgr";
    }
    return "";
}

std::string DeskLabel(const testing::TestParamInfo<TDesk>& desk) { return DeskName(desk.param); }

// A BGRA picture owned by the test, premultiplied like the composite surface.
struct TPicture {
    std::int32_t Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
    TPicture(std::int32_t w, std::int32_t h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w * h * 4)) {}
    std::uint8_t* At(std::int32_t x, std::int32_t y) { return &Pixels[static_cast<std::size_t>((y * Width + x) * 4)]; }
    void Set(std::int32_t x, std::int32_t y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        std::uint8_t* p = At(x, y);
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
    TPixelView View() { return TPixelView{Pixels.data(), Width, Height, Width * 4}; }
};

// Every alpha from 0 to 255 with premultiplied colours, varying over the picture.
TPicture Gradient(std::int32_t w, std::int32_t h) {
    TPicture p(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const unsigned a = static_cast<unsigned>((x * 7 + y * 13) % 256);
            p.Set(x, y, static_cast<std::uint8_t>(a * 3 / 4), static_cast<std::uint8_t>(a * ((x * 5) % 256) / 255),
                  static_cast<std::uint8_t>(a / 2), static_cast<std::uint8_t>(a));
        }
    return p;
}

// Pixels of a drawable as 0xAARRGGBB (alpha only for 32-bit drawables).
std::vector<std::uint32_t> ReadPixels(Display* d, Drawable drawable, int x, int y, int w, int h) {
    XImage* image = XGetImage(d, drawable, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> result;
    if (!image) return result;
    result.reserve(static_cast<std::size_t>(w * h));
    const unsigned long mask = image->depth == 32 ? 0xFFFFFFFFul : 0xFFFFFFul;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) result.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j) & mask));
    XDestroyImage(image);
    return result;
}

}  // namespace

class X11Test : public ::testing::TestWithParam<TDesk> {
protected:
    void SetUp() override {
        if (!TXSession::ServerInstalled()) GTEST_SKIP() << TXSession::NotInstalledMessage;
        Start(GetParam());
    }

    void Start(TDesk desk) {
        Session = std::make_unique<TXSession>();
        if (desk == TDesk::Managed) Session->StartWindowManager();
        if (desk == TDesk::Composited) Session->StartCompositor();
        System = std::make_unique<TX11WindowSystem>(Session->Name());
        System->OnError = [this](const std::string& text) { Errors.push_back(text); };
    }

    void TearDown() override {
        if (System) System->Sync();
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        System.reset();
        Session.reset();
    }

    Display* Probe() const { return Session->Probe(); }

    // Collects events until done says so or timeoutMs passes; returns whether done said so.
    bool Pump(const std::function<bool(const TWindowEvent&)>& done, int timeoutMs = 8000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            TWindowEvent e;
            if (!System->NextEvent(e, 20)) continue;
            Events.push_back(e);
            if (done && done(e)) return true;
        }
        return false;
    }
    void Settle(int ms = 200) { Pump(nullptr, ms); }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 8000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump(nullptr, 20);
        }
        return true;
    }

    XWindowAttributes Attributes(TWindowHandle w) {
        XWindowAttributes a{};
        XSync(Probe(), False);
        XGetWindowAttributes(Probe(), System->NativeWindow(w), &a);
        return a;
    }
    bool Viewable(TWindowHandle w) { return Attributes(w).map_state == IsViewable; }
    // The window's client area in root coordinates, as the server sees it.
    TRect ServerBounds(TWindowHandle w) {
        const XWindowAttributes a = Attributes(w);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Probe(), System->NativeWindow(w), DefaultRootWindow(Probe()), 0, 0, &x, &y, &child);
        return Bounds(x, y, a.width, a.height);
    }

    TWindowHandle Show(const TRect& bounds, bool layered) {
        TWindowParams params;
        params.Bounds = bounds;
        params.Title = "Test";
        params.Layered = layered;
        params.Decorated = !layered;
        params.Visible = true;
        const TWindowHandle w = System->CreateNativeWindow(params);
        // A layered window appears with its first picture.
        if (layered) PresentOpaque(w, bounds);
        EXPECT_TRUE(WaitFor([&] { return Viewable(w); }));
        Settle(100);
        return w;
    }

    void PresentOpaque(TWindowHandle w, const TRect& bounds) {
        TPicture white(bounds.Width(), bounds.Height());
        std::fill(white.Pixels.begin(), white.Pixels.end(), 255);
        System->PresentLayered(w, TPoint{bounds.Left, bounds.Top}, TSize{bounds.Width(), bounds.Height()},
                               white.View(), TPoint{}, 255);
    }

    std::vector<TWindowEvent> Of(TEventKind kind) const {
        std::vector<TWindowEvent> r;
        for (const auto& e : Events)
            if (e.Kind == kind) r.push_back(e);
        return r;
    }

    std::unique_ptr<TXSession> Session;
    std::unique_ptr<TX11WindowSystem> System;
    std::vector<TWindowEvent> Events;
    std::vector<std::string> Errors;
};

// ---- layered pictures -----------------------------------------------------------------------------

using X11LayeredTest = X11Test;

TEST_P(X11LayeredTest, PixelsReadBackEqualThePushedPicture) {
    struct TCase {
        TPoint Origin;
        std::uint8_t Alpha;
        bool Shm;
    };
    const TCase cases[] = {{{0, 0}, 255, true}, {{0, 0}, 255, false}, {{-3, 5}, 128, true}, {{10, -4}, 77, false}};
    TPicture picture = Gradient(90, 70);
    const TSize size{80, 60};
    const TWindowHandle w = Show(Bounds(100, 120, size.cx, size.cy), true);
    ASSERT_EQ(Attributes(w).depth, 32);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.Origin.X << "," << c.Origin.Y << " alpha " << int(c.Alpha)
                                        << " shm " << c.Shm);
        System->SetUseSharedMemory(c.Shm);
        System->PresentLayered(w, TPoint{100, 120}, size, picture.View(), c.Origin, c.Alpha);
        // A window manager's frame follows a new cut-out a little later; the exposures that
        // brings are repainted from the pushed picture.
        System->Sync();
        Settle(150);
        const std::vector<std::uint32_t> got = ReadPixels(Probe(), System->NativeWindow(w), 0, 0, size.cx, size.cy);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(size.cx * size.cy));
        int wrong = 0;
        for (int y = 0; y < size.cy && wrong < 5; ++y)
            for (int x = 0; x < size.cx && wrong < 5; ++x) {
                const int sx = x + c.Origin.X, sy = y + c.Origin.Y;
                std::uint32_t want = 0;
                if (sx >= 0 && sy >= 0 && sx < picture.Width && sy < picture.Height) {
                    const std::uint8_t* p = picture.At(sx, sy);
                    auto scale = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.Alpha + 127) / 255); };
                    want = scale(p[3]) << 24 | scale(p[2]) << 16 | scale(p[1]) << 8 | scale(p[0]);
                }
                const std::uint32_t have = got[static_cast<std::size_t>(y * size.cx + x)];
                if (have != want) {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << have << " instead of " << want;
                }
            }
    }
}

TEST_P(X11LayeredTest, PresentMovesAndSizesTheWindow) {
    TPicture picture = Gradient(50, 40);
    const TWindowHandle w = Show(Bounds(100, 100, 30, 30), true);
    System->PresentLayered(w, TPoint{200, 150}, TSize{50, 40}, picture.View(), TPoint{}, 255);
    Settle();
    EXPECT_EQ(ServerBounds(w), Bounds(200, 150, 50, 40));
    EXPECT_TRUE(Of(TEventKind::Configure).empty()) << "a move the caller asked for is not reported back";
}

INSTANTIATE_TEST_SUITE_P(Desks, X11LayeredTest, testing::Values(TDesk::Bare, TDesk::Managed, TDesk::Composited),
                         DeskLabel);

// ---- the cut-out without a compositor --------------------------------------------------------------

class X11ShapeTest : public X11Test {};

TEST_P(X11ShapeTest, TransparentCornerShowsTheRootBehind) {
    Display* d = Probe();
    const Window root = DefaultRootWindow(d);
    XSetWindowBackground(d, root, 0x336699);
    XClearWindow(d, root);
    XSync(d, False);
    TPicture picture(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) picture.Set(x, y, 0x20, 0xC0, 0x40, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) picture.Set(x, y, 0, 0, 0, 0);
    const TWindowHandle w = Show(Bounds(300, 200, 60, 50), true);
    System->PresentLayered(w, TPoint{300, 200}, TSize{60, 50}, picture.View(), TPoint{}, 255);
    System->Sync();
    Settle(100);
    EXPECT_EQ(ReadPixels(d, root, 302, 203, 1, 1).at(0), 0x336699u);
    EXPECT_EQ(ReadPixels(d, root, 330, 230, 1, 1).at(0), 0x40C020u);
    EXPECT_EQ(ReadPixels(d, root, 310, 200, 1, 1).at(0), 0x40C020u);

    auto shaped = [&] {
        int bShaped = 0, cShaped = 0, xb, yb, xc, yc;
        unsigned wb, hb, wc, hc;
        XShapeQueryExtents(d, System->NativeWindow(w), &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc, &yc, &wc, &hc);
        return bShaped != 0;
    };
    EXPECT_TRUE(shaped());
    // A compositor blends the alpha itself: the cut-out goes, and comes back when it leaves.
    Session->StartCompositor();
    EXPECT_TRUE(WaitFor([&] { return !shaped(); }));
    Session->StopCompositor();
    EXPECT_TRUE(WaitFor([&] { return shaped(); }));
    // An ordinary window shows no cut-out.
    System->SetLayered(w, false);
    Settle(100);
    EXPECT_FALSE(shaped());
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ShapeTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

// ---- ordinary windows ------------------------------------------------------------------------------

class X11OrdinaryTest : public X11Test {};

TEST_P(X11OrdinaryTest, PresentShowsThePictureOpaque) {
    TPicture picture = Gradient(64, 48);
    const TWindowHandle w = Show(Bounds(50, 60, 64, 48), false);
    ASSERT_EQ(Attributes(w).depth, 24);
    for (const bool shm : {true, false}) {
        System->SetUseSharedMemory(shm);
        System->PresentOrdinary(w, picture.View());
        System->Sync();
        const auto got = ReadPixels(Probe(), System->NativeWindow(w), 0, 0, 64, 48);
        for (int y = 0; y < 48; y += 7)
            for (int x = 0; x < 64; x += 5) {
                const std::uint8_t* p = picture.At(x, y);
                EXPECT_EQ(got[static_cast<std::size_t>(y * 64 + x)],
                          std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0])
                    << x << "," << y << " shm " << shm;
            }
    }
}

TEST_P(X11OrdinaryTest, CloseRequestFromDeleteWindowProtocol) {
    const TWindowHandle w = Show(Bounds(50, 60, 100, 80), false);
    Display* d = Probe();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = System->NativeWindow(w);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XFlush(d);
    EXPECT_TRUE(Pump([&](const TWindowEvent& ev) { return ev.Kind == TEventKind::CloseRequest && ev.Window == w; }));
}

TEST_P(X11OrdinaryTest, SetLayeredRecreatesTheWindowKeepingBoundsAndVisibility) {
    const TRect bounds = Bounds(140, 130, 120, 90);
    const TWindowHandle w = Show(bounds, false);
    const Window first = System->NativeWindow(w);
    System->SetLayered(w, true);
    // Until its first picture a layered window stays off the screen, as a black block would show
    // where no compositor blends it.
    Settle();
    EXPECT_NE(Attributes(w).map_state, IsViewable);
    PresentOpaque(w, bounds);
    ASSERT_TRUE(WaitFor([&] { return Viewable(w); }));
    Settle();
    EXPECT_NE(System->NativeWindow(w), first);
    EXPECT_EQ(Attributes(w).depth, 32);
    EXPECT_EQ(ServerBounds(w), bounds);
    System->SetLayered(w, false);
    ASSERT_TRUE(WaitFor([&] { return Viewable(w); }));
    Settle();
    EXPECT_EQ(Attributes(w).depth, 24);
    EXPECT_EQ(ServerBounds(w), bounds);
    // A hidden window stays hidden through the re-creation.
    System->SetVisible(w, false);
    System->SetLayered(w, true);
    Settle();
    EXPECT_NE(Attributes(w).map_state, IsViewable);
    EXPECT_TRUE(Of(TEventKind::Configure).empty());
}

TEST_P(X11OrdinaryTest, ActivationFollowsFocus) {
    const TWindowHandle a = Show(Bounds(50, 60, 100, 80), false);
    const TWindowHandle b = Show(Bounds(300, 60, 100, 80), false);
    System->Activate(a);
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::Activate && e.Window == a; }));
    System->Activate(b);
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::Activate && e.Window == b; }));
    const auto deactivated = Of(TEventKind::Deactivate);
    ASSERT_FALSE(deactivated.empty());
    EXPECT_EQ(deactivated.back().Window, a);
}

TEST_P(X11OrdinaryTest, MoveFromOutsideIsReportedAsConfigure) {
    const TWindowHandle w = Show(Bounds(50, 60, 100, 80), false);
    const Window native = System->NativeWindow(w);
    // Resize and move the client from another connection, as a user or another program would.
    XMoveResizeWindow(Probe(), native, 400, 300, 150, 110);
    XFlush(Probe());
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) {
        return e.Kind == TEventKind::Configure && e.Bounds.Width() == 150 && e.Bounds.Height() == 110;
    }));
    Settle();
    EXPECT_EQ(Of(TEventKind::Configure).back().Bounds, ServerBounds(w));
}

INSTANTIATE_TEST_SUITE_P(Desks, X11OrdinaryTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

// ---- input -----------------------------------------------------------------------------------------

class X11InputTest : public X11Test {};

TEST_P(X11InputTest, MotionAndClicksArriveInScreenCoordinates) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), true);
    TPicture picture(160, 120);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
    System->PresentLayered(w, TPoint{200, 150}, TSize{160, 120}, picture.View(), TPoint{}, 255);
    Session->Xdotool({"mousemove", "250", "190"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Position == TPoint{250, 190};
    }));
    struct TCase {
        const char* XButton;
        TMouseButton Button;
    };
    for (const TCase& c : {TCase{"1", mbLeft}, TCase{"2", mbMiddle}, TCase{"3", mbRight}}) {
        Events.clear();
        Session->Xdotool({"click", c.XButton});
        ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonUp; })) << c.XButton;
        const auto down = Of(TEventKind::ButtonDown), up = Of(TEventKind::ButtonUp);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].Button, c.Button);
        EXPECT_EQ(down[0].Position, (TPoint{250, 190}));
        EXPECT_EQ(down[0].Window, w);
        EXPECT_EQ(up[0].Button, c.Button);
        EXPECT_EQ(up[0].Position, (TPoint{250, 190}));
    }
}

TEST_P(X11InputTest, HeldButtonKeepsEventsComingOutsideTheWindow) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    Session->Xdotool({"mousemove", "220", "170", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    Session->Xdotool({"mousemove", "600", "500"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Position == TPoint{600, 500};
    }));
    EXPECT_TRUE(Of(TEventKind::PointerLeave).empty()) << "no leave while the button holds the pointer";
    Session->Xdotool({"mouseup", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::PointerLeave; }));
    const auto up = Of(TEventKind::ButtonUp);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].Position, (TPoint{600, 500}));
    EXPECT_EQ(up[0].Window, w);
    EXPECT_EQ(Of(TEventKind::PointerLeave).size(), 1u);
}

TEST_P(X11InputTest, CaptureKeepsEventsComingUntilReleased) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    Session->Xdotool({"mousemove", "220", "170"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::PointerMove; }));
    System->SetCapture(w);
    Session->Xdotool({"mousemove", "700", "650"});
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Window == w && e.Position == TPoint{700, 650};
    }));
    EXPECT_TRUE(Of(TEventKind::PointerLeave).empty()) << "no leave while the capture is held";
    System->ReleaseCapture();
    EXPECT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::PointerLeave && e.Window == w; }));
}

TEST_P(X11InputTest, LeavingWithoutButtonsReportsLeave) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    Session->Xdotool({"mousemove", "220", "170"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::PointerMove; }));
    Session->Xdotool({"mousemove", "700", "700"});
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::PointerLeave && e.Window == w; }));
}

TEST_P(X11InputTest, MoveLoopFollowsThePointerUntilRelease) {
    const TRect start = Bounds(200, 150, 160, 120);
    const TWindowHandle w = Show(start, true);
    TPicture picture(160, 120);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
    System->PresentLayered(w, TPoint{200, 150}, TSize{160, 120}, picture.View(), TPoint{}, 255);
    Session->Xdotool({"mousemove", "220", "160", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    const pid_t drag = Session->XdotoolAsync({"sleep", "0.3", "mousemove", "260", "200", "sleep", "0.2", "mousemove",
                                              "420", "310", "sleep", "0.3", "mouseup", "1"});
    std::vector<TWindowEvent> during;
    System->ReleaseCapture();
    System->RunMoveLoop(w, [&](const TWindowEvent& e) { during.push_back(e); });
    EXPECT_EQ(TXSession::WaitXdotool(drag), 0);
    Settle(300);
    const TRect moved = Bounds(400, 300, 160, 120);
    EXPECT_EQ(ServerBounds(w), moved);
    // The move reaches the caller as configure events, during the loop or right after it.
    std::vector<TWindowEvent> all = during;
    all.insert(all.end(), Events.begin(), Events.end());
    TRect last;
    for (const auto& e : all)
        if (e.Kind == TEventKind::Configure) last = e.Bounds;
    EXPECT_EQ(last, moved);
}

TEST_P(X11InputTest, MoveLoopReturnsAtOnceWithoutAHeldButton) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    System->RunMoveLoop(w, [](const TWindowEvent&) {});
    EXPECT_EQ(ServerBounds(w), Bounds(200, 150, 160, 120));
}

TEST_P(X11InputTest, CursorsAreTheFontCursors) {
    Display* d = Probe();
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    // A reference window of the test's own shows each font cursor for comparison.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window reference = XCreateWindow(d, DefaultRootWindow(d), 600, 150, 100, 100, 0, CopyFromParent,
                                           InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(d, reference);
    XSync(d, False);
    auto image = [&](int x, int y) {
        Session->Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        XSync(d, False);
        Settle(50);
        XFixesCursorImage* c = XFixesGetCursorImage(d);
        std::vector<unsigned long> pixels(c->pixels, c->pixels + c->width * c->height);
        pixels.push_back(c->width);
        pixels.push_back(c->xhot);
        XFree(c);
        return pixels;
    };
    struct TCase {
        TCursor Cursor;
        unsigned Shape;
    };
    const TCase cases[] = {{crSizeNWSE, XC_bottom_right_corner},
                           {crSizeNESW, XC_bottom_left_corner},
                           {crSizeNS, XC_sb_v_double_arrow},
                           {crSizeWE, XC_sb_h_double_arrow}};
    const auto plain = image(250, 200);
    for (const TCase& c : cases) {
        System->SetCursor(w, c.Cursor);
        const Cursor font = XCreateFontCursor(d, c.Shape);
        XDefineCursor(d, reference, font);
        const auto ours = image(250, 200);
        EXPECT_EQ(ours, image(650, 200)) << c.Cursor;
        EXPECT_NE(ours, plain) << c.Cursor;
        XFreeCursor(d, font);
    }
    System->SetCursor(w, crDefault);
    EXPECT_EQ(image(250, 200), plain);
    XDestroyWindow(d, reference);
}

INSTANTIATE_TEST_SUITE_P(Desks, X11InputTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

// ---- window states ---------------------------------------------------------------------------------

class X11StateTest : public X11Test {};

TEST_P(X11StateTest, MaximizeFillsTheWorkAreaAndRestoreGoesBack) {
    const TRect start = Bounds(200, 150, 300, 200);
    const TWindowHandle w = Show(start, true);
    const TRect area = System->WorkArea();
    System->SetWindowState(w, wsMaximized);
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::Configure; }));
    Settle(300);
    EXPECT_EQ(Of(TEventKind::Configure).back().Bounds, area);
    EXPECT_EQ(ServerBounds(w), area);
    Events.clear();
    System->SetWindowState(w, wsNormal);
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::Configure; }));
    Settle(300);
    EXPECT_EQ(Of(TEventKind::Configure).back().Bounds, start);
    EXPECT_EQ(ServerBounds(w), start);
    EXPECT_TRUE(Of(TEventKind::StateChange).empty()) << "changes the caller asked for are not reported back";
}

TEST_P(X11StateTest, MinimizeHidesAndRestoreShowsAgain) {
    const TWindowHandle w = Show(Bounds(200, 150, 300, 200), false);
    System->SetWindowState(w, wsMinimized);
    EXPECT_TRUE(WaitFor([&] { return !Viewable(w); }));
    if (GetParam() == TDesk::Managed) {
        Display* d = Probe();
        const Atom wmState = XInternAtom(d, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, System->NativeWindow(w), wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                           &data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<long*>(data)[0], IconicState);
        XFree(data);
    }
    System->SetWindowState(w, wsNormal);
    EXPECT_TRUE(WaitFor([&] { return Viewable(w); }));
    Settle();
    EXPECT_TRUE(Of(TEventKind::StateChange).empty());
}

INSTANTIATE_TEST_SUITE_P(Desks, X11StateTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

class X11ManagedTest : public X11Test {};

TEST_P(X11ManagedTest, StateChangesFromTheWindowManagerAreReported) {
    const TWindowHandle w = Show(Bounds(200, 150, 300, 200), false);
    Session->Xdotool({"windowminimize", std::to_string(System->NativeWindow(w))});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::StateChange; }));
    EXPECT_EQ(Of(TEventKind::StateChange).back().State, wsMinimized);
    EXPECT_EQ(Of(TEventKind::StateChange).back().Window, w);
}

TEST_P(X11ManagedTest, OrdinaryWindowsAreDecoratedAndLayeredOnesAreNot) {
    const TWindowHandle ordinary = Show(Bounds(100, 100, 200, 150), false);
    const TWindowHandle layered = Show(Bounds(400, 100, 200, 150), true);
    auto framed = [&](TWindowHandle w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(Probe(), System->NativeWindow(w), &root, &parent, &children, &count);
        if (children) XFree(children);
        XWindowAttributes a{};
        XGetWindowAttributes(Probe(), parent, &a);
        return a.width > 200 || a.height > 150;  // the frame is bigger than the client
    };
    EXPECT_TRUE(framed(ordinary));
    EXPECT_FALSE(framed(layered));
    EXPECT_EQ(ServerBounds(ordinary), Bounds(100, 100, 200, 150)) << "bounds are the client area";
}

TEST_P(X11ManagedTest, ProgramSizesAWindowTheUserMayNotSize) {
    TWindowParams params;
    params.Bounds = Bounds(100, 100, 200, 150);
    params.Title = "Fixed";
    params.Layered = true;
    params.Decorated = false;
    params.Sizeable = false;
    params.Visible = true;
    const TWindowHandle w = System->CreateNativeWindow(params);
    PresentOpaque(w, params.Bounds);
    ASSERT_TRUE(WaitFor([&] { return Viewable(w); }));
    const TRect larger = Bounds(100, 100, 260, 190);
    PresentOpaque(w, larger);
    EXPECT_TRUE(WaitFor([&] { return ServerBounds(w) == larger; }, 3000)) << "the window manager kept the old size";
    // The user still may not size it: the limits are the new size.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Probe(), System->NativeWindow(w), &hints, &supplied));
    EXPECT_EQ(hints.min_width, 260);
    EXPECT_EQ(hints.max_width, 260);
    EXPECT_EQ(hints.min_height, 190);
    EXPECT_EQ(hints.max_height, 190);
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ManagedTest, testing::Values(TDesk::Managed),
                         DeskLabel);

// ---- errors ----------------------------------------------------------------------------------------

class X11ErrorTest : public X11Test {};

TEST_P(X11ErrorTest, ServerErrorsReachTheErrorHandler) {
    const TWindowHandle w = Show(Bounds(100, 100, 50, 50), false);
    // Pull the window away behind the backend's back; its next request fails on the server.
    XDestroyWindow(Probe(), System->NativeWindow(w));
    XSync(Probe(), False);
    System->SetTitle(w, "gone");
    System->Sync();
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors.front().find("BadWindow"), std::string::npos) << Errors.front();
    Errors.clear();
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ErrorTest, testing::Values(TDesk::Bare),
                         DeskLabel);

TEST(X11Connection, UnknownDisplayIsAnError) {
    EXPECT_THROW(TX11WindowSystem(":9999"), EX11Error);
}
