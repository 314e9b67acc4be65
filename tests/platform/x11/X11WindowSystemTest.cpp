// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <kestrova/platform/x11/X11WindowSystem.h>

// Xlib's macros (None, Status, Expose...) clash with names above, so its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include "tests/platform/x11/XSession.h"

using namespace Kestrova::Platform;
using KestrovaTest::TXSession;

namespace {

// Runs the X11 window system against an X server started for each test, on a bare desk, with a
// window manager or with a compositor. X11Test starts the session and then the System under test.
// Tests act through System or simulated input and check the result over Probe, a separate
// connection, so they see what the server holds. Pump, WaitFor and Drain let System handle its
// events and collect them in Events, where Of picks them out by kind. Errors gathers what System
// reports, and TearDown fails a test that leaves any there.
enum class TDesk { Bare, Managed, Composited };

// The names end up in the generated test names through DeskLabel, so they have to stay unique and
// made of letters, digits and underscores, as GoogleTest requires. The empty string after the
// switch is reached just for a value outside the enumerators.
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
    // The vector zero-fills the pixels, so a new picture is fully transparent until Set or a fill
    // changes it. Four bytes go to each pixel: 60 by 50 gives 12000.
    TPicture(std::int32_t w, std::int32_t h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w * h * 4)) {}
    // Rows follow each other without padding: in a picture 90 wide, pixel (2, 1) starts at byte (1
    // * 90 + 2) * 4 = 368. The coordinates are not checked, so callers keep them inside the
    // picture.
    std::uint8_t* At(std::int32_t x, std::int32_t y) { return &Pixels[static_cast<std::size_t>((y * Width + x) * 4)]; }
    // Stores the bytes as given, in the order blue, green, red, alpha. The caller has to pass
    // colours already multiplied by the alpha, so none may exceed a.
    void Set(std::int32_t x, std::int32_t y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        std::uint8_t* p = At(x, y);
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
    // The view points into Pixels and owns nothing: the picture has to outlive its use and must
    // not be resized meanwhile.
    TPixelView View() { return TPixelView{Pixels.data(), Width, Height, Width * 4}; }
};

// Every alpha from 0 to 255 with premultiplied colours, varying over the picture.
TPicture Gradient(std::int32_t w, std::int32_t h) {
    TPicture p(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Each colour is a fraction of a, so none exceeds the alpha and the pixel stays
            // validly premultiplied. For x = 10, y = 20: a = (70 + 260) % 256 = 74, blue = 74 * 3
            // / 4 = 55, green = 74 * 50 / 255 = 14, red = 37.
            const unsigned a = static_cast<unsigned>((x * 7 + y * 13) % 256);
            p.Set(x, y, static_cast<std::uint8_t>(a * 3 / 4), static_cast<std::uint8_t>(a * ((x * 5) % 256) / 255),
                  static_cast<std::uint8_t>(a / 2), static_cast<std::uint8_t>(a));
        }
    return p;
}

// Pixels of a drawable as 0xAARRGGBB (alpha only for 32-bit drawables).
std::vector<std::uint32_t> ReadPixels(Display* d, Drawable drawable, int x, int y, int w, int h) {
    // For a window the server demands that it is viewable and that the rectangle lies on the
    // screen. A read that fails gives an empty vector, so callers check the size or use at(),
    // which throws, before they trust an index.
    XImage* image = XGetImage(d, drawable, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> result;
    if (!image) return result;
    result.reserve(static_cast<std::size_t>(w * h));
    // A 24-bit drawable stores its pixels in 32 bits with an unused top byte. Masking that byte
    // lets callers compare with plain 0xRRGGBB values.
    const unsigned long mask = image->depth == 32 ? 0xFFFFFFFFul : 0xFFFFFFul;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) result.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j) & mask));
    XDestroyImage(image);
    return result;
}

// The rectangles of a window's shape of kind (ShapeBounding or ShapeInput), as the server holds them.
std::vector<TRect> ShapeRects(Display* d, Window w, int kind) {
    int count = 0, ordering = 0;
    // The rectangles keep the server's order, and the tests compare whole vectors. Expected lists
    // therefore have to be written the same way, the upper band before the lower one.
    XRectangle* rects = XShapeGetRectangles(d, w, kind, &count, &ordering);
    std::vector<TRect> result;
    for (int i = 0; i < count; ++i) result.push_back(Bounds(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    if (rects) XFree(rects);
    return result;
}

// A text property of w read back as UTF-8, with the name of its type.
std::pair<std::string, std::string> TextProperty(Display* d, Window w, const char* name) {
    XTextProperty text{};
    // A missing property gives two empty strings. The False lets XInternAtom create the atom when
    // nobody has used the name yet, which then simply finds no property.
    if (!XGetTextProperty(d, w, &text, XInternAtom(d, name, False)) || !text.value) return {};
    char** list = nullptr;
    int count = 0;
    std::string value;
    // A negative result means failure, while a positive one counts characters that could not be
    // converted, so the test against Success (0) accepts both complete and partial conversions. Of
    // a property with several strings the first is taken.
    if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && count > 0) value = list[0];
    if (list) XFreeStringList(list);
    // The encoding of a text property is the atom of its type, such as STRING or UTF8_STRING, so
    // its name tells how the bytes were stored.
    char* type = XGetAtomName(d, text.encoding);
    const std::string typeName = type ? type : "";
    if (type) XFree(type);
    XFree(text.value);
    return {value, typeName};
}

// The serial of the cursor the server shows now; it changes when another cursor takes its place (a
// window manager's grab cursor, say).
unsigned long CursorSerial(Display* d) {
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    // 0 stands for no image. Callers take a serial before the action and wait for a different one,
    // so the absolute value does not matter.
    const unsigned long serial = c ? c->cursor_serial : 0;
    if (c) XFree(c);
    return serial;
}

// Whether condition holds within ten seconds; for threads that have no event loop to run.
bool Within(const std::function<bool()>& condition) {
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping. It runs on the calling thread, which is why the helper threads pass conditions
    // that use a Display connection of their own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

// Fixture shared by the parameterised suites; the parameter chooses the desk. Each test gets a
// server of its own, so root properties, pointer position and focus do not carry over from one
// test to the next.
class X11Test : public ::testing::TestWithParam<TDesk> {
protected:
    void SetUp() override {
        // A machine without the server fails the tests instead of skipping them. GTEST_FAIL
        // returns from SetUp before Start, so Session and System stay null, and TearDown, which
        // still runs, has to cope with that.
        if (!TXSession::ServerInstalled()) GTEST_FAIL() << TXSession::NotInstalledMessage;
        Start(GetParam());
    }

    // The manager or compositor is started before System connects, so System meets the desk as it
    // is. Tests that need a change of desk make it later through Session.
    void Start(TDesk desk) {
        Session = std::make_unique<TXSession>();
        if (desk == TDesk::Managed) Session->StartWindowManager();
        if (desk == TDesk::Composited) Session->StartCompositor();
        System = std::make_unique<TX11WindowSystem>(Session->Name());
        System->OnError = [this](const std::string& text) { Errors.push_back(text); };
    }

    void TearDown() override {
        // Errors for requests arrive asynchronously. Without this round trip a failure caused by a
        // test's last requests could come after the check below and go unnoticed.
        if (System) System->Sync();
        EXPECT_TRUE(Errors.empty()) << Errors.front();
        // System goes before Session because it is a client of the server that Session runs. The
        // other way round it would have to close against a server that is gone.
        System.reset();
        Session.reset();
    }

    Display* Probe() const { return Session->Probe(); }

    // Collects events until done says so or timeoutMs passes; returns whether done said so.
    bool Pump(const std::function<bool(const TWindowEvent&)>& done, int timeoutMs = 8000) {
        // Only events that arrive from now on are offered to done; those already in Events are not
        // looked at again. The event that satisfies done is stored too, so Of finds it afterwards.
        // A null done never ends the loop early: events are collected for the whole time and the
        // result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            TWindowEvent e;
            // Waiting in short slices brings the loop back to its deadline check even when no
            // event comes.
            if (!System->NextEvent(e, 20)) continue;
            Events.push_back(e);
            if (done && done(e)) return true;
        }
        return false;
    }
    // Takes every event that the server has for us once it has handled all our requests: after it,
    // nothing our own requests cause is still on its way.
    void Drain() {
        System->Sync();
        TWindowEvent e;
        while (System->NextEvent(e, 0)) Events.push_back(e);
    }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 8000) {
        // Pumps between checks, so System goes on handling its events while the test waits. Many
        // conditions depend on that, such as a repaint after an exposure or noticing a compositor.
        // The events land in Events, so a condition may also ask Of for them.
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
        // The native window is looked up at each call because SetLayered replaces it while the
        // handle stays the same. If the query fails, a stays zeroed, which reads as an unmapped
        // window of no size.
        XGetWindowAttributes(Probe(), System->NativeWindow(w), &a);
        return a;
    }
    // IsViewable also needs every ancestor to be mapped, so a client inside a manager's frame
    // counts only once the frame is on the screen too.
    bool Viewable(TWindowHandle w) { return Attributes(w).map_state == IsViewable; }
    // The window's client area in root coordinates, as the server sees it.
    TRect ServerBounds(TWindowHandle w) {
        const XWindowAttributes a = Attributes(w);
        int x = 0, y = 0;
        Window child = 0;
        // The x and y in the attributes are relative to the parent, which is the manager's frame
        // once the window is reparented. Translating the client's own origin to the root gives
        // screen coordinates with and without a frame.
        XTranslateCoordinates(Probe(), System->NativeWindow(w), DefaultRootWindow(Probe()), 0, 0, &x, &y, &child);
        return Bounds(x, y, a.width, a.height);
    }

    TWindowHandle Show(const TRect& bounds, bool layered) {
        TWindowParams params;
        params.Bounds = bounds;
        params.Title = "Test";
        params.Layered = layered;
        // Layered windows in these tests go without a frame and ordinary ones ask for one; tests
        // that need another combination fill in TWindowParams themselves.
        params.Decorated = !layered;
        params.Visible = true;
        const TWindowHandle w = System->CreateNativeWindow(params);
        // A layered window appears with its first picture.
        if (layered) PresentOpaque(w, bounds);
        // An EXPECT rather than an ASSERT, since the fatal form cannot be used in a function that
        // returns a value. A test therefore goes on with w even when the window did not appear.
        EXPECT_TRUE(WaitFor([&] { return Viewable(w) && Managed(w); }));
        // Moves the events of showing the window out of the queue, so a later Pump is not
        // satisfied by one of them. They stay in Events until a test clears it.
        Drain();
        return w;
    }

    // With a window manager: it has taken the window in (reparented it and set its WM_STATE). Without
    // one there is nobody to wait for.
    bool Managed(TWindowHandle w) {
        if (!Session->WindowManagerRunning()) return true;
        Display* d = Probe();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(d, System->NativeWindow(w), &root, &parent, &children, &count);
        if (children) XFree(children);
        const Atom wmState = XInternAtom(d, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The last window argument asks for WM_STATE by its own type; at most two 32-bit units are
        // read, and just their presence counts here.
        XGetWindowProperty(d, System->NativeWindow(w), wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                           &data);
        if (data) XFree(data);
        // Both signs are needed, as the manager makes the two changes by separate requests and a
        // test could otherwise go on between them.
        return parent != root && items > 0;
    }

    void PresentOpaque(TWindowHandle w, const TRect& bounds) {
        TPicture white(bounds.Width(), bounds.Height());
        // 255 in every byte is white at full alpha, which is valid premultiplied. The picture has
        // the size of bounds, so the call also moves and sizes the window to bounds, which some
        // tests use on purpose.
        std::fill(white.Pixels.begin(), white.Pixels.end(), 255);
        System->PresentLayered(w, TPoint{bounds.Left, bounds.Top}, TSize{bounds.Width(), bounds.Height()},
                               white.View(), TPoint{}, 255, 1.0);
    }

    // Returns copies in order of arrival, so back() is the latest event of that kind. back() needs
    // a non-empty result, so callers make sure of one first.
    std::vector<TWindowEvent> Of(TEventKind kind) const {
        std::vector<TWindowEvent> r;
        for (const auto& e : Events)
            if (e.Kind == kind) r.push_back(e);
        return r;
    }

    // Declared before System, so that even without TearDown it would be destroyed after it.
    std::unique_ptr<TXSession> Session;
    std::unique_ptr<TX11WindowSystem> System;
    // Grows over the whole test. A test that counts events or waits for a new last one clears it
    // first. Events given to the callback of RunMoveLoop or RunSizeLoop are collected separately
    // by the tests.
    std::vector<TWindowEvent> Events;
    // Filled by System's OnError. A test that provokes errors has to clear it once it has checked
    // them, or TearDown fails.
    std::vector<std::string> Errors;
};

// ---- layered pictures -----------------------------------------------------------------------------

using X11LayeredTest = X11Test;

// Computes the expected pixels from the picture, the origin and the overall alpha, and compares
// the whole window with them, both with and without shared memory.
TEST_P(X11LayeredTest, PixelsReadBackEqualThePushedPicture) {
    struct TCase {
        TPoint Origin;
        std::uint8_t Alpha;
        bool Shm;
    };
    // The picture is 90 by 70 and the window 80 by 60. Origin (-3, 5) leaves window columns 0 to 2
    // without a picture, so they must be transparent. Origin (10, -4) does the same for rows 0 to
    // 3, while its columns reach 89, the last one of the picture.
    const TCase cases[] = {{{0, 0}, 255, true}, {{0, 0}, 255, false}, {{-3, 5}, 128, true}, {{10, -4}, 77, false}};
    TPicture picture = Gradient(90, 70);
    const TSize size{80, 60};
    const TWindowHandle w = Show(Bounds(100, 120, size.cx, size.cy), true);
    // The comparison needs the alpha, which ReadPixels keeps just for 32-bit drawables.
    ASSERT_EQ(Attributes(w).depth, 32);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.Origin.X << "," << c.Origin.Y << " alpha " << int(c.Alpha)
                                        << " shm " << c.Shm);
        System->SetUseSharedMemory(c.Shm);
        std::vector<std::uint32_t> want;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const int sx = x + c.Origin.X, sy = y + c.Origin.Y;
                std::uint32_t pixel = 0;
                if (sx >= 0 && sy >= 0 && sx < picture.Width && sy < picture.Height) {
                    const std::uint8_t* p = picture.At(sx, sy);
                    // Multiplies by the alpha and rounds to the nearest: 3 at alpha 128 gives (384
                    // + 127) / 255 = 2. Colours and alpha are scaled alike, so the pixel stays
                    // premultiplied.
                    auto scale = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.Alpha + 127) / 255); };
                    pixel = scale(p[3]) << 24 | scale(p[2]) << 16 | scale(p[1]) << 8 | scale(p[0]);
                }
                want.push_back(pixel);
            }
        System->PresentLayered(w, TPoint{100, 120}, size, picture.View(), c.Origin, c.Alpha, 1.0);
        // A window manager's frame follows a new cut-out a little later; the exposures that brings
        // are repainted from the pushed picture, so the window shows it once they are handled.
        std::vector<std::uint32_t> got;
        // The result of the wait is not checked, because the comparison below reports which pixels
        // differ. got keeps the last reading.
        WaitFor([&] {
            got = ReadPixels(Probe(), System->NativeWindow(w), 0, 0, size.cx, size.cy);
            return got == want;
        }, 3000);
        ASSERT_EQ(got.size(), want.size());
        // Stops after five wrong pixels, so a picture that is wrong throughout does not flood the
        // log. The index turns back into a column by % and a row by / of the width.
        for (std::size_t i = 0, wrong = 0; i < got.size() && wrong < 5; ++i)
            if (got[i] != want[i]) {
                ++wrong;
                ADD_FAILURE() << "pixel " << i % size.cx << "," << i / size.cx << ": " << std::hex << got[i]
                              << " instead of " << want[i];
            }
    }
}

// The window starts as 30 by 30 at (100, 100), so a present at another place with another size has
// to change all four values.
TEST_P(X11LayeredTest, PresentMovesAndSizesTheWindow) {
    TPicture picture = Gradient(50, 40);
    const TWindowHandle w = Show(Bounds(100, 100, 30, 30), true);
    System->PresentLayered(w, TPoint{200, 150}, TSize{50, 40}, picture.View(), TPoint{}, 255, 1.0);
    EXPECT_TRUE(WaitFor([&] { return ServerBounds(w) == Bounds(200, 150, 50, 40); }));
    // An absence can be checked only after everything on its way has arrived. Without the drain a
    // late Configure would be missed.
    Drain();
    EXPECT_TRUE(Of(TEventKind::Configure).empty()) << "a move the caller asked for is not reported back";
}

INSTANTIATE_TEST_SUITE_P(Desks, X11LayeredTest, testing::Values(TDesk::Bare, TDesk::Managed, TDesk::Composited),
                         DeskLabel);

// ---- the cut-out without a compositor --------------------------------------------------------------

class X11ShapeTest : public X11Test {};

// Gives the root a known colour and reads the screen, so the test sees what a user would: the root
// through the cut corner and the picture elsewhere.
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
    System->PresentLayered(w, TPoint{300, 200}, TSize{60, 50}, picture.View(), TPoint{}, 255, 1.0);
    // A window manager's frame takes the new cut-out over a little later.
    auto at = [&](int x, int y) { return ReadPixels(d, root, x, y, 1, 1).at(0); };
    WaitFor([&] { return at(302, 203) == 0x336699u && at(330, 230) == 0x40C020u && at(310, 200) == 0x40C020u; },
            3000);
    // The window is at (300, 200), so (302, 203) is its pixel (2, 3), inside the 10 by 10 cut.
    // (330, 230) is well inside the picture, and (310, 200) is the first column after the cut,
    // which catches a cut-out one pixel too wide.
    EXPECT_EQ(at(302, 203), 0x336699u);
    EXPECT_EQ(at(330, 230), 0x40C020u);
    EXPECT_EQ(at(310, 200), 0x40C020u);

    auto shaped = [&] {
        int bShaped = 0, cShaped = 0, xb, yb, xc, yc;
        unsigned wb, hb, wc, hc;
        // Of these results only bShaped counts: it says whether the window has a bounding shape
        // set at all. The call needs a place for each of the others.
        XShapeQueryExtents(d, System->NativeWindow(w), &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc, &yc, &wc, &hc);
        return bShaped != 0;
    };
    EXPECT_TRUE(shaped());
    // A compositor blends the alpha itself: the cut-out goes, and comes back when it leaves.
    Session->StartCompositor();
    // System learns that a compositor came or went from events, which it handles while WaitFor
    // pumps. An immediate check could still see the old state.
    EXPECT_TRUE(WaitFor([&] { return !shaped(); }));
    Session->StopCompositor();
    EXPECT_TRUE(WaitFor([&] { return shaped(); }));
    // An ordinary window shows no cut-out.
    System->SetLayered(w, false);
    Drain();
    EXPECT_FALSE(shaped());
}

TEST_P(X11ShapeTest, CutOutFollowsTheAlphaOfEveryPush) {
    // Pushes of one size in a row: the cut-out is derived again only when the alpha changed, so
    // each step checks that a change is never missed and that an unchanged alpha keeps it.
    TPicture corner(60, 50), other(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            corner.Set(x, y, 0x20, 0xC0, 0x40, x < 10 && y < 10 ? 0 : 255);
            other.Set(x, y, 0x40, 0x20, 0xC0, x >= 50 && y >= 40 ? 0 : 255);
        }
    struct TStep {
        const char* Name;
        TPicture* Picture;
        TPoint Origin;
        std::uint8_t Alpha;
        std::vector<TRect> Shape;
    };
    // A 60 by 50 window without its top-left 10 by 10 leaves two bands: rows 0 to 9 from column
    // 10, 50 wide, and rows 10 to 49 in full width. bottomRight is the same idea with the cut band
    // at the bottom, rows 40 to 49.
    const std::vector<TRect> topLeft{Bounds(10, 0, 50, 10), Bounds(0, 10, 60, 40)};
    const std::vector<TRect> bottomRight{Bounds(0, 0, 60, 40), Bounds(0, 40, 50, 10)};
    // The order matters, as each step is judged against the shape the one before it left. In the
    // shifted step window column x shows picture column x - 10: columns 0 to 9 have no picture,
    // and the cut columns 50 to 59 fall on 60 to 69, outside the window, so one block of 50 by 50
    // remains.
    const TStep steps[] = {
        {"top-left corner cut", &corner, {}, 255, topLeft},
        {"the same again", &corner, {}, 255, topLeft},
        {"other colours, bottom-right corner cut", &other, {}, 255, bottomRight},
        {"half alpha keeps every visible pixel", &other, {}, 128, bottomRight},
        {"shifted: the left ten columns lie beyond the picture, the cut corner beyond the window", &other,
         {-10, 0}, 255, {Bounds(10, 0, 50, 50)}},
        {"back to the first", &corner, {}, 255, topLeft},
    };
    const TWindowHandle w = Show(Bounds(300, 200, 60, 50), true);
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        System->PresentLayered(w, TPoint{300, 200}, TSize{60, 50}, step.Picture->View(), step.Origin, step.Alpha, 1.0);
        // System and Probe are separate connections with no order between them. The round trip
        // makes sure the server has applied the push before Probe asks for the shape.
        System->Sync();
        EXPECT_EQ(ShapeRects(Probe(), System->NativeWindow(w), ShapeBounding), step.Shape);
    }
}

// The composited desk is left out: the first test starts a compositor of its own, and the second
// expects a bounding cut-out, which goes away while a compositor runs.
INSTANTIATE_TEST_SUITE_P(Desks, X11ShapeTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

// ---- the input shape with a compositor -------------------------------------------------------------

class X11InputShapeTest : public X11Test {};

TEST_P(X11InputShapeTest, ClickOnATransparentCornerReachesTheWindowBelow) {
    Display* d = Probe();
    // A window of the test's own lies under the skinned one and records the presses it gets.
    XSetWindowAttributes attributes{};
    // A window manager leaves an override-redirect window alone, so it stays exactly where it is
    // put.
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask;
    // It covers (250, 150) to (450, 300), all of the area where the skinned window appears. It has
    // to be mapped before that one, since a newly mapped window comes out on top.
    const Window below = XCreateWindow(d, DefaultRootWindow(d), 250, 150, 200, 150, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapWindow(d, below);
    XSync(d, False);
    TPicture picture(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) picture.Set(x, y, 0x20, 0xC0, 0x40, x < 10 && y < 10 ? 0 : 255);
    const TWindowHandle w = Show(Bounds(300, 200, 60, 50), true);
    System->PresentLayered(w, TPoint{300, 200}, TSize{60, 50}, picture.View(), TPoint{}, 255, 1.0);
    System->Sync();
    const Window native = System->NativeWindow(w);
    // The compositor blends the corner: the window keeps its whole area and takes input only where
    // it shows something.
    EXPECT_EQ(ShapeRects(d, native, ShapeBounding), (std::vector<TRect>{Bounds(0, 0, 60, 50)}));
    // The same two bands as for a cut-out, here on the input shape: the alpha decides where clicks
    // go, while the bounding shape above stays whole.
    EXPECT_EQ(ShapeRects(d, native, ShapeInput), (std::vector<TRect>{Bounds(10, 0, 50, 10), Bounds(0, 10, 60, 40)}));

    auto pressedBelow = [&] {
        XEvent e;
        // Does not block, and takes the event out of the queue when there is one, so a press makes
        // this true once.
        return XCheckWindowEvent(d, below, ButtonPressMask, &e) == True;
    };
    // (303, 204) is window pixel (3, 4), inside the transparent corner; the later click at (330,
    // 230) lies on the opaque part.
    Session->Xdotool({"mousemove", "303", "204", "click", "1"});
    EXPECT_TRUE(WaitFor(pressedBelow)) << "the click on the transparent corner went elsewhere";
    EXPECT_TRUE(Of(TEventKind::ButtonDown).empty());
    Session->Xdotool({"mousemove", "330", "230", "click", "1"});
    EXPECT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown && e.Window == w; }));

    // An opaque picture takes input everywhere again.
    PresentOpaque(w, Bounds(300, 200, 60, 50));
    System->Sync();
    EXPECT_EQ(ShapeRects(d, native, ShapeInput), (std::vector<TRect>{Bounds(0, 0, 60, 50)}));
    XDestroyWindow(d, below);
}

INSTANTIATE_TEST_SUITE_P(Desks, X11InputShapeTest, testing::Values(TDesk::Composited), DeskLabel);

// ---- ordinary windows ------------------------------------------------------------------------------

class X11OrdinaryTest : public X11Test {};

TEST_P(X11OrdinaryTest, PresentShowsThePictureOpaque) {
    TPicture picture = Gradient(64, 48);
    const TWindowHandle w = Show(Bounds(50, 60, 64, 48), false);
    // At depth 24 the window has no alpha of its own, so the stored colours must appear as they
    // are, without being blended with anything.
    ASSERT_EQ(Attributes(w).depth, 24);
    for (const bool shm : {true, false}) {
        System->SetUseSharedMemory(shm);
        System->PresentOrdinary(w, picture.View(), 1.0);
        System->Sync();
        const auto got = ReadPixels(Probe(), System->NativeWindow(w), 0, 0, 64, 48);
        // A sample of pixels is enough here. The steps 7 and 5 keep the samples from lining up
        // with the gradient in one column or row.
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
    // Builds the message a window manager sends when the user closes a window: WM_PROTOCOLS with
    // the WM_DELETE_WINDOW atom as its first value, in format 32.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = System->NativeWindow(w);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is System, whatever events it selected.
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    // Pump reads System's connection and does nothing for Probe's, so without the flush the
    // message could stay in Probe's buffer.
    XFlush(d);
    EXPECT_TRUE(Pump([&](const TWindowEvent& ev) { return ev.Kind == TEventKind::CloseRequest && ev.Window == w; }));
}

TEST_P(X11OrdinaryTest, SetLayeredRecreatesTheWindowKeepingBoundsAndVisibility) {
    const TRect bounds = Bounds(140, 130, 120, 90);
    const TWindowHandle w = Show(bounds, false);
    // Kept to prove the re-creation: the handle w remains valid throughout, while the native
    // window behind it has to be a different one.
    const Window first = System->NativeWindow(w);
    System->SetLayered(w, true);
    // Until its first picture a layered window stays off the screen, as a black block would show
    // where no compositor blends it.
    Drain();
    EXPECT_NE(Attributes(w).map_state, IsViewable);
    PresentOpaque(w, bounds);
    // All the conditions are waited for together, since the new window is mapped, taken in by the
    // manager and placed in separate steps.
    ASSERT_TRUE(WaitFor([&] { return Viewable(w) && Managed(w) && ServerBounds(w) == bounds; }));
    EXPECT_NE(System->NativeWindow(w), first);
    EXPECT_EQ(Attributes(w).depth, 32);
    System->SetLayered(w, false);
    ASSERT_TRUE(WaitFor([&] { return Viewable(w) && Managed(w) && ServerBounds(w) == bounds; }));
    EXPECT_EQ(Attributes(w).depth, 24);
    // A hidden window stays hidden through the re-creation.
    System->SetVisible(w, false);
    System->SetLayered(w, true);
    Drain();
    EXPECT_NE(Attributes(w).map_state, IsViewable);
    // Covers the whole test: none of the re-creations may look to the program like a move or a
    // resize by somebody else.
    EXPECT_TRUE(Of(TEventKind::Configure).empty());
}

TEST_P(X11OrdinaryTest, ActivationFollowsFocus) {
    const TWindowHandle a = Show(Bounds(50, 60, 100, 80), false);
    const TWindowHandle b = Show(Bounds(300, 60, 100, 80), false);
    System->Activate(a);
    // The first activation has to be seen before the second is asked for; otherwise a might never
    // have been active, and there would be nothing to deactivate.
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::Activate && e.Window == a; }));
    System->Activate(b);
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::Activate && e.Window == b; }));
    // Showing the windows may already have moved the focus, so just the latest Deactivate is
    // compared.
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
    // A window manager may place the window after the first report; the last one is where it is.
    EXPECT_TRUE(WaitFor([&] { return Of(TEventKind::Configure).back().Bounds == ServerBounds(w); }, 3000));
}

TEST_P(X11OrdinaryTest, AnswerToARequestIsReportedWhenAnEventFromOutsideCameBetween) {
    const TWindowHandle w = Show(Bounds(50, 60, 100, 80), false);
    const Window native = System->NativeWindow(w);
    // A late configure event from outside (as a window manager's answer to an earlier maximize),
    // queued before the answer to the program's next request: it is reported, so the answer that
    // follows it is news again, as it says where the window now is.
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = native;
    e.xconfigure.window = native;
    e.xconfigure.x = 0;
    e.xconfigure.y = 0;
    e.xconfigure.width = 300;
    e.xconfigure.height = 200;
    XSendEvent(Probe(), native, False, StructureNotifyMask, &e);
    // Makes the server queue the false event before System's next request is sent. That order is
    // what the test is about.
    XSync(Probe(), False);
    const TRect asked = Bounds(150, 120, 100, 80);
    System->SetBounds(w, asked);
    TRect reported;
    EXPECT_TRUE(WaitFor([&] {
        const auto configures = Of(TEventKind::Configure);
        if (!configures.empty()) reported = configures.back().Bounds;
        // Both are needed: the server's bounds show that the request was carried out, and reported
        // shows that the program no longer believes the 300 by 200 of the false event.
        return ServerBounds(w) == asked && reported == asked;
    }, 3000)) << "the program last heard of " << reported.Left << "," << reported.Top << " " << reported.Width()
              << " x " << reported.Height();
}

INSTANTIATE_TEST_SUITE_P(Desks, X11OrdinaryTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

// ---- titles and identity ---------------------------------------------------------------------------

class X11IdentityTest : public X11Test {};

TEST_P(X11IdentityTest, TitlesReadBackFromBothPropertiesInTheEncodingTheirTypeNames) {
    struct TCase {
        const char* Title;
        const char* LegacyType;  // the type of WM_NAME
    };
    // STRING holds Latin-1, which covers the first two titles. The third has characters outside
    // it, so its type is left open, apart from not being STRING, and its text still has to come
    // back complete.
    const TCase cases[] = {{"Plain title", "STRING"},
                           {"Caf\u00e9 cr\u00e8me", "STRING"},
                           {"\u0422\u0435\u043a\u0443\u0449\u0435\u0435 \u0432\u0440\u0435\u043c\u044f \u2713", nullptr}};
    const TWindowHandle w = Show(Bounds(50, 60, 100, 80), false);
    const Window native = System->NativeWindow(w);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        System->SetTitle(w, c.Title);
        System->Sync();
        const auto legacy = TextProperty(Probe(), native, "WM_NAME");
        EXPECT_EQ(legacy.first, c.Title);
        if (c.LegacyType) {
            EXPECT_EQ(legacy.second, c.LegacyType);
        } else {
            EXPECT_NE(legacy.second, "STRING") << "Latin-1 cannot hold it";
        }
        EXPECT_EQ(TextProperty(Probe(), native, "_NET_WM_NAME"), std::make_pair(std::string(c.Title), std::string("UTF8_STRING")));
    }
}

TEST_P(X11IdentityTest, ClassProcessAndMachineNameTheProgram) {
    const TWindowHandle w = Show(Bounds(50, 60, 100, 80), true);
    Display* d = Probe();
    const Window native = System->NativeWindow(w);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(d, native, &hint));
    EXPECT_STREQ(hint.res_name, "kestrova");
    EXPECT_STREQ(hint.res_class, "Kestrova");
    XFree(hint.res_name);
    XFree(hint.res_class);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, native, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                       &items, &after, &data);
    ASSERT_EQ(items, 1u);
    // Xlib hands out format-32 data as an array of long, also where long has 64 bits, so it has to
    // be read as long and not as a 32-bit type.
    EXPECT_EQ(reinterpret_cast<long*>(data)[0], static_cast<long>(getpid()));
    XFree(data);
    // One byte is held back because gethostname need not terminate a name it cuts short; the zero
    // fill then ends the string.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(TextProperty(d, native, "WM_CLIENT_MACHINE").first, host);
}

INSTANTIATE_TEST_SUITE_P(Desks, X11IdentityTest, testing::Values(TDesk::Bare), DeskLabel);

// ---- input -----------------------------------------------------------------------------------------

class X11InputTest : public X11Test {};

TEST_P(X11InputTest, MotionAndClicksArriveInScreenCoordinates) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), true);
    TPicture picture(160, 120);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
    System->PresentLayered(w, TPoint{200, 150}, TSize{160, 120}, picture.View(), TPoint{}, 255, 1.0);
    // Relative to the window at (200, 150) this is (50, 40), so an event in window coordinates
    // would not pass the check for (250, 190).
    Session->Xdotool({"mousemove", "250", "190"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Position == TPoint{250, 190};
    }));
    struct TCase {
        const char* XButton;
        TMouseButton Button;
    };
    for (const TCase& c : {TCase{"1", mbLeft}, TCase{"2", mbMiddle}, TCase{"3", mbRight}}) {
        // Each click is counted by itself; without the clear the second button would already find
        // two presses.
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
    // The press is inside the window, which covers (200, 150) to (360, 270). From then on X sends
    // the pointer's events to that window until the button goes up, even from outside.
    Session->Xdotool({"mousemove", "220", "170", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    Session->Xdotool({"mousemove", "600", "500"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Position == TPoint{600, 500};
    }));
    EXPECT_TRUE(Of(TEventKind::PointerLeave).empty()) << "no leave while the button holds the pointer";
    Session->Xdotool({"mouseup", "1"});
    // The leave is held back until the release, when the pointer is found outside. The release
    // itself still has to arrive at (600, 500) before it.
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
    // No button is down here, so nothing but this capture keeps motion coming from (700, 650), far
    // outside the window.
    System->SetCapture(w);
    Session->Xdotool({"mousemove", "700", "650"});
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) {
        return e.Kind == TEventKind::PointerMove && e.Window == w && e.Position == TPoint{700, 650};
    }));
    EXPECT_TRUE(Of(TEventKind::PointerLeave).empty()) << "no leave while the capture is held";
    System->ReleaseCapture();
    // The pointer already left while the capture was held, so the release is what brings the
    // leave.
    EXPECT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::PointerLeave && e.Window == w; }));
}

TEST_P(X11InputTest, LeavingWithoutButtonsReportsLeave) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    Session->Xdotool({"mousemove", "220", "170"});
    // Wait until System knows that the pointer is inside; a pointer that never entered has nothing
    // to leave.
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::PointerMove; }));
    Session->Xdotool({"mousemove", "700", "700"});
    ASSERT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::PointerLeave && e.Window == w; }));
}

TEST_P(X11InputTest, MoveLoopFollowsThePointerUntilRelease) {
    const TRect start = Bounds(200, 150, 160, 120);
    const TWindowHandle w = Show(start, true);
    TPicture picture(160, 120);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 255);
    System->PresentLayered(w, TPoint{200, 150}, TSize{160, 120}, picture.View(), TPoint{}, 255, 1.0);
    // The press is 20 right of and 10 below the window's corner. The drag ends at (420, 310), a
    // way of (200, 150), so the corner must go from (200, 150) to (400, 300).
    Session->Xdotool({"mousemove", "220", "160", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    // The user's hand, on a thread of its own while this one runs the loop: with a manager it moves
    // once the manager has taken the pointer (its grab cursor shows), and lets go once the window
    // has arrived.
    const bool manager = Session->WindowManagerRunning();
    const unsigned long cursorBefore = CursorSerial(Probe());
    const std::string display = Session->Name();
    const Window native = System->NativeWindow(w);
    // The hand thread writes both and the test reads them after join, so they need no lock. taken
    // starts true because without a manager there is no grab to wait for.
    bool taken = true, arrived = false;
    std::thread hand([&] {
        // A connection for this thread alone, as Probe belongs to the test's thread, and two
        // threads may not share a Display without Xlib's thread support.
        Display* own = XOpenDisplay(display.c_str());
        if (manager) taken = Within([&] { return CursorSerial(own) != cursorBefore; });
        Session->Xdotool({"mousemove", "260", "200"});
        Session->Xdotool({"mousemove", "420", "310"});
        arrived = Within([&] {
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(own, native, DefaultRootWindow(own), 0, 0, &x, &y, &child);
            return x == 400 && y == 300;
        });
        // Releasing the button ends the move, so it waits until the window has arrived. If it does
        // not arrive in time the button is released all the same, so the loop is not left waiting.
        Session->Xdotool({"mouseup", "1"});
        XCloseDisplay(own);
    });
    std::vector<TWindowEvent> during;
    // Gives the pointer up before the loop, because a manager cannot grab it while another client
    // holds it.
    System->ReleaseCapture();
    System->RunMoveLoop(w, [&](const TWindowEvent& e) { during.push_back(e); });
    hand.join();
    EXPECT_TRUE(taken) << "the manager showed no move cursor";
    EXPECT_TRUE(arrived);
    const TRect moved = Bounds(400, 300, 160, 120);
    // The move reaches the caller as configure events, during the loop or right after it.
    auto lastConfigure = [&] {
        TRect last;
        // The loop's own events come first and those pumped after it second, so the last match is
        // the latest report.
        for (const auto* list : {&during, &Events})
            for (const auto& e : *list)
                if (e.Kind == TEventKind::Configure) last = e.Bounds;
        return last;
    };
    EXPECT_TRUE(WaitFor([&] { return ServerBounds(w) == moved && lastConfigure() == moved; }, 3000))
        << ServerBounds(w).Left << "," << ServerBounds(w).Top;
}

TEST_P(X11InputTest, MoveLoopReturnsAtOnceWithoutAHeldButton) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    // No release would ever come to end the loop, so it has to notice by itself that no button is
    // down.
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
    // Takes the cursor shown at a place as a list of numbers, so two cursors can be compared by
    // value. It waits until the server has the pointer there, as before that the image could still
    // be that of the window it came from.
    auto image = [&](int x, int y) {
        System->Sync();
        Session->Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        WaitFor([&] {
            Window r = 0, child = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(d, DefaultRootWindow(d), &r, &child, &rx, &ry, &wx, &wy, &mask);
            return rx == x && ry == y;
        });
        XFixesCursorImage* c = XFixesGetCursorImage(d);
        std::vector<unsigned long> pixels(c->pixels, c->pixels + c->width * c->height);
        // The width tells apart images with the same number of pixels but another shape, and the
        // hot spot tells apart equal images that point elsewhere.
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
        // Guards the comparison above: if neither window had changed its cursor, the two images
        // would be equal as well.
        EXPECT_NE(ours, plain) << c.Cursor;
        // Frees the client's id; the server keeps the cursor itself for as long as the reference
        // window uses it.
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
    // A panel keeps the top 40 rows: announced by a dock's strut that the manager turns into the
    // work area, or, without a manager, by the work area itself.
    Display* d = Probe();
    const Window root = DefaultRootWindow(d);
    const Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
    // The screen is 1280 by 1024, so 40 rows for the panel leave 984.
    const TRect area = Bounds(0, 40, 1280, 984);
    if (GetParam() == TDesk::Managed) {
        const Window dock = XCreateSimpleWindow(d, root, 0, 0, 1280, 40, 0, 0, 0);
        // The type and the strut are set before the window is mapped, since the manager reads them
        // when it takes the window in.
        const Atom dockType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dockType), 1);
        // The order is left, right, top, bottom, so this reserves 40 rows at the top. Format-32
        // properties are passed to Xlib as long.
        const long strut[4] = {0, 0, 40, 0};
        XChangeProperty(d, dock, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 4);
        XMapWindow(d, dock);
        XSync(d, False);
    } else {
        const long value[4] = {0, 40, 1280, 984};
        XChangeProperty(d, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 4);
        XSync(d, False);
    }
    ASSERT_TRUE(WaitFor([&] { return System->WorkArea() == area; })) << System->WorkArea().Top;
    const TRect start = Bounds(200, 150, 300, 200);
    const TWindowHandle w = Show(start, true);
    System->SetWindowState(w, wsMaximized);
    auto reached = [&](const TRect& bounds) {
        return WaitFor([&] {
            // Checks the report and the server together: the window must be there and the program
            // must know it. A maximize is asked for without bounds, so the resulting ones are
            // reported even though the caller started the change.
            const auto configures = Of(TEventKind::Configure);
            return !configures.empty() && configures.back().Bounds == bounds && ServerBounds(w) == bounds;
        });
    };
    EXPECT_TRUE(reached(area));
    // Drops the report of the maximize, so that the restore has to bring one of its own.
    Events.clear();
    System->SetWindowState(w, wsNormal);
    EXPECT_TRUE(reached(start));
    Drain();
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
        // Fatal, because the next line reads through the pointer. The first value of WM_STATE is
        // the state; the second is the icon window.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<long*>(data)[0], IconicState);
        XFree(data);
    }
    System->SetWindowState(w, wsNormal);
    EXPECT_TRUE(WaitFor([&] { return Viewable(w); }));
    Drain();
    EXPECT_TRUE(Of(TEventKind::StateChange).empty());
}

INSTANTIATE_TEST_SUITE_P(Desks, X11StateTest, testing::Values(TDesk::Bare, TDesk::Managed),
                         DeskLabel);

class X11ManagedTest : public X11Test {};

TEST_P(X11ManagedTest, StateChangesFromTheWindowManagerAreReported) {
    const TWindowHandle w = Show(Bounds(200, 150, 300, 200), false);
    Session->Xdotool({"windowminimize", std::to_string(System->NativeWindow(w))});
    // The minimize comes from outside, so it must be reported, unlike the same change made through
    // SetWindowState.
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
        // Both windows have a client area of 200 by 150, so a parent larger than that in either
        // direction must be a frame with borders or a title bar.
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
    // A window the user may not size has equal minimum and maximum sizes, and a manager holds
    // requests to them. The limits therefore have to move to 260 by 190 along with the request.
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

TEST_P(X11ManagedTest, MoveHandedToABusyManagerAndReleasedBeforeItLooksLeavesItNoGrab) {
    const TWindowHandle w = Show(Bounds(200, 150, 160, 120), false);
    Session->Xdotool({"mousemove", "220", "160", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    // The manager reads the request to move only after the button went up (a quick click on a
    // caption while it is busy): it would then start a move and hold the pointer.
    Session->PauseWindowManager(true);
    // Started without waiting, so the button goes up beside the loop while the stopped manager
    // cannot react to anything.
    const pid_t release = Session->XdotoolAsync({"mouseup", "1"});
    System->ReleaseCapture();
    System->RunMoveLoop(w, [](const TWindowEvent&) {});
    // The button has to be up before the manager runs again, or the test would not produce the
    // late look it is about. This also collects the process.
    EXPECT_EQ(TXSession::WaitXdotool(release), 0);
    Session->PauseWindowManager(false);
    // The next click (the second of a double click) reaches the window, not the manager.
    Events.clear();
    Session->Xdotool({"click", "1"});
    EXPECT_TRUE(Pump([&](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown && e.Window == w; }, 3000))
        << "the manager took the click";
    // The manager must have dropped the move altogether: a window that followed the pointer would
    // be elsewhere.
    EXPECT_EQ(ServerBounds(w), Bounds(200, 150, 160, 120));
}

TEST_P(X11ManagedTest, CornerDragIsAManagerResizeThatStopsAtTheMinimum) {
    const TWindowHandle w = Show(Bounds(200, 150, 300, 200), true);
    System->SetMinimumSize(w, TSize{250, 180});
    System->Sync();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Probe(), System->NativeWindow(w), &hints, &supplied));
    EXPECT_EQ(hints.flags & PMinSize, PMinSize);
    EXPECT_EQ(hints.min_width, 250);
    EXPECT_EQ(hints.min_height, 180);
    // Without a manager that can take over sizing, the loop below would not be handed on and the
    // rest would prove nothing.
    ASSERT_TRUE(System->Capabilities().ManagerMoveSize);

    // Three pixels inside the bottom-right corner at (500, 350). The drag to (397, 287) takes 100
    // off the width and 60 off the height, which would give 200 by 140, so the minimum of 250 by
    // 180 has to stop it in both directions.
    Session->Xdotool({"mousemove", "497", "347", "mousedown", "1"});
    ASSERT_TRUE(Pump([](const TWindowEvent& e) { return e.Kind == TEventKind::ButtonDown; }));
    // The drag goes on once the manager has taken the pointer, which shows as its sizing cursor;
    // a thread of its own watches for that and for the size, while this one runs the loop.
    const std::string display = Session->Name();
    const Window native = System->NativeWindow(w);
    const unsigned long before = CursorSerial(Probe());
    bool shrunk = false, grabbed = false;
    std::thread user([&] {
        Display* own = XOpenDisplay(display.c_str());
        grabbed = Within([&] { return CursorSerial(own) != before; });
        Session->Xdotool({"mousemove", "397", "287"});
        shrunk = Within([&] {
            XWindowAttributes a{};
            XGetWindowAttributes(own, native, &a);
            return a.width == 250 && a.height == 180;
        });
        Session->Xdotool({"mouseup", "1"});
        XCloseDisplay(own);
    });
    std::vector<TWindowEvent> during;
    const bool handed = System->RunSizeLoop(w, TSizeEdge::BottomRight, [&](const TWindowEvent& e) { during.push_back(e); });
    user.join();
    EXPECT_TRUE(handed);
    EXPECT_TRUE(grabbed) << "the manager showed no sizing cursor";
    EXPECT_TRUE(shrunk) << "the manager did not size the window down to its minimum";
    // The drag is on the bottom-right corner, so the top-left one must not move while the size
    // shrinks.
    const TRect sized = Bounds(200, 150, 250, 180);
    auto lastConfigure = [&] {
        TRect last;
        for (const auto* list : {&during, &Events})
            for (const auto& e : *list)
                if (e.Kind == TEventKind::Configure) last = e.Bounds;
        return last;
    };
    EXPECT_TRUE(WaitFor([&] { return ServerBounds(w) == sized && lastConfigure() == sized; }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ManagedTest, testing::Values(TDesk::Managed),
                         DeskLabel);

TEST(X11Capabilities, FollowTheDesktop) {
    if (!TXSession::ServerInstalled()) GTEST_FAIL() << TXSession::NotInstalledMessage;
    TXSession session;
    TX11WindowSystem system(session.Name());
    auto now = [&] {
        TWindowEvent e;
        // Lets System take in what has arrived, since it learns of a new or lost manager or
        // compositor from the connection. One call handles little, so the checks are repeated
        // through within.
        system.NextEvent(e, 0);
        return system.Capabilities();
    };
    auto within = [&](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    };
    EXPECT_FALSE(now().WindowManager);
    EXPECT_FALSE(now().ManagerMoveSize);
    EXPECT_FALSE(now().Compositor);
    session.StartWindowManager();
    EXPECT_TRUE(within([&] { return now().WindowManager && now().ManagerMoveSize; }));
    session.StartCompositor();
    EXPECT_TRUE(within([&] { return now().Compositor; }));
    session.StopCompositor();
    EXPECT_TRUE(within([&] { return !now().Compositor; }));
}

// ---- errors ----------------------------------------------------------------------------------------

class X11ErrorTest : public X11Test {};

TEST_P(X11ErrorTest, AnErrorOnOneWindowIsReportedAndTheOthersKeepWorking) {
    const TWindowHandle gone = Show(Bounds(100, 100, 50, 50), false);
    const TWindowHandle kept = Show(Bounds(300, 100, 64, 48), false);
    // Pull one window away behind the backend's back; its next requests fail on the server.
    XDestroyWindow(Probe(), System->NativeWindow(gone));
    // Makes sure the server has destroyed the window before System's requests for it arrive;
    // otherwise they could still succeed.
    XSync(Probe(), False);
    TPicture picture = Gradient(64, 48);
    // The requests for the two windows are mixed on purpose, so that the failing ones stand right
    // before those that must still work.
    System->SetTitle(gone, "gone");
    System->PresentOrdinary(gone, picture.View(), 1.0);
    System->PresentOrdinary(kept, picture.View(), 1.0);
    System->SetTitle(kept, "kept");
    System->Sync();
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors.front().find("BadWindow"), std::string::npos) << Errors.front();
    Errors.clear();
    const auto got = ReadPixels(Probe(), System->NativeWindow(kept), 0, 0, 64, 48);
    const std::uint8_t* p = picture.At(10, 20);
    // Pixel (10, 20) of the gradient has red 37, green 14 and blue 55, so the window must show
    // 0x250E37 there. This proves that the present after the failed one was carried out.
    EXPECT_EQ(got.at(20 * 64 + 10), std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    EXPECT_EQ(TextProperty(Probe(), System->NativeWindow(kept), "_NET_WM_NAME").first, "kept");
}

TEST_P(X11ErrorTest, LostServerIsReportedAndEndsTheEventLoop) {
    const TWindowHandle w = Show(Bounds(100, 100, 50, 50), true);
    // Probe's connection dies with the server as well, so from here on the test works through
    // System alone.
    Session->StopServer();
    // The loop learns of it at its next look at the connection, and says so instead of waiting.
    std::string failure;
    TWindowEvent e;
    // Ends at the first exception and otherwise gives up after 20 waits of 500 ms, so a loss that
    // goes unnoticed fails the test instead of hanging it.
    for (int i = 0; i < 20 && failure.empty(); ++i) {
        try {
            System->NextEvent(e, 500);
        } catch (const EX11Error& error) {
            failure = error.what();
        }
    }
    EXPECT_NE(failure.find("X connection lost"), std::string::npos) << failure;
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors.front().find("X connection lost"), std::string::npos) << Errors.front();
    // What the program does while it ends neither hangs nor crashes.
    PresentOpaque(w, Bounds(100, 100, 50, 50));
    System->SetTitle(w, "after");
    System->SetWindowState(w, wsMaximized);
    System->DestroyNativeWindow(w);
    // A negative timeout waits without limit, so on a dead connection the call has to throw again
    // at once; it could not come back otherwise.
    EXPECT_THROW(System->NextEvent(e, -1), EX11Error);
    // The loss was expected and has been checked, and TearDown accepts no remaining errors.
    Errors.clear();
}

INSTANTIATE_TEST_SUITE_P(Desks, X11ErrorTest, testing::Values(TDesk::Bare),
                         DeskLabel);

TEST(X11Connection, UnknownDisplayIsAnError) {
    // The failure comes from the constructor, so there is no half-connected object to deal with.
    // This test starts no server and so runs where none is installed.
    EXPECT_THROW(TX11WindowSystem(":9999"), EX11Error);
}
