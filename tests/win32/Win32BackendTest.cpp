// SPDX-License-Identifier: MIT
// The Win32 backend on real windows (Wine on an X server): a skinned form is shown as a layered
// window, and input is injected through SendInput as a user's hand would give it. The screen is
// read back through the screen's device context. The behaviour cases every backend shares run here
// through TWin32Driver. The suite runs at the DPI of its Wine prefix (96, and 192 in a prefix of its
// own): the hand and the shown bounds go through the screen's scale, the pictures stay device pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/platform/win32/Win32WindowSystem.h>

#include "tests/platform/behaviour/BehaviourCases.h"

using namespace Kestrova;
using namespace Kestrova::Platform;

namespace KestrovaTest {
namespace {

// Moves the pointer to (x, y) on the screen, with the left button as given (down, up or as it is).
void Inject(int x, int y, DWORD buttons = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>((y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    ::SendInput(1, &in, sizeof in);
}

// Waits on the hand's thread until condition holds, at most 10 s.
bool Within(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The screen's DPI as the program sees it (the backend made the process DPI-aware).
int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

TRect WindowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// The screen's pixels in r, top-down BGRA, read through the screen's device context.
std::vector<std::uint8_t> ScreenPixels(const TRect& r) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()) * 4);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.Width();
    info.bmiHeader.biHeight = -r.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
    ::GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size());
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// The pointer messages the program's thread takes from its queue, for saying where a press went
// when a drag does not start.
class TPointerMessageLog {
public:
    explicit TPointerMessageLog(DWORD thread) {
        Current = this;
        FHook = ::SetWindowsHookExW(WH_GETMESSAGE, &TPointerMessageLog::Hook, nullptr, thread);
    }
    ~TPointerMessageLog() {
        if (FHook != nullptr) ::UnhookWindowsHookEx(FHook);
        Current = nullptr;
    }
    TPointerMessageLog(const TPointerMessageLog&) = delete;
    TPointerMessageLog& operator=(const TPointerMessageLog&) = delete;

    std::string Text() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FText.empty() ? "none" : FText;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && Current != nullptr && msg->message >= WM_MOUSEFIRST &&
            msg->message <= WM_MOUSELAST) {
            const char* name = msg->message == WM_MOUSEMOVE     ? "move"
                               : msg->message == WM_LBUTTONDOWN ? "down"
                               : msg->message == WM_LBUTTONUP   ? "up"
                               : msg->message == WM_LBUTTONDBLCLK ? "double"
                                                                  : "other";
            std::lock_guard<std::mutex> lock(Current->FMutex);
            Current->FText += std::string(name) + " at " + std::to_string(msg->pt.x) + "," + std::to_string(msg->pt.y) +
                              " to " + std::to_string(reinterpret_cast<std::uintptr_t>(msg->hwnd)) + "; ";
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline TPointerMessageLog* Current = nullptr;
    HHOOK FHook = nullptr;
    std::mutex FMutex;
    std::string FText;
};

// What the system says of the program's thread and the screen at a point, for failure messages.
std::string InputState(DWORD thread, HWND hwnd, TPoint at) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(thread, &info);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const HWND under = ::WindowFromPoint(POINT{at.X, at.Y});
    const auto name = [](HWND w) { return std::to_string(reinterpret_cast<std::uintptr_t>(w)); };
    const TRect shown = WindowRect(hwnd);
    return "window " + name(hwnd) + " at " + std::to_string(shown.Left) + "," + std::to_string(shown.Top) + "; flags " + std::to_string(info.flags) + ", active " + name(info.hwndActive) +
           ", focus " + name(info.hwndFocus) + ", capture " + name(info.hwndCapture) + ", foreground " +
           name(::GetForegroundWindow()) + "; under " + std::to_string(at.X) + "," + std::to_string(at.Y) + ": " +
           name(under) + "; cursor " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + "; button " +
           ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 ? "down" : "up");
}

class TWin32Driver : public TBehaviourDriver {
public:
    TWin32Driver() : FThread(::GetCurrentThreadId()) {
        if (std::getenv("DISPLAY") == nullptr) {
            ADD_FAILURE() << "needs an X server for Wine (DISPLAY): scripts/test-windows.sh starts Xvfb";
            return;
        }
        auto system = std::make_unique<TWin32WindowSystem>();
        FSystem = system.get();
        FApp = std::make_unique<TApplication>(std::move(system));
        // A run at another DPI names it, lest a prefix that did not take it pass as one that did.
        if (const char* want = std::getenv("KESTROVA_TEST_DPI"); want != nullptr && std::atoi(want) != ScreenDpi())
            ADD_FAILURE() << "the screen's DPI is " << ScreenDpi() << ", not " << want;
        // The hand works in whole device pixels a logical one.
        FScale = ScreenDpi() / USER_DEFAULT_SCREEN_DPI;
        if (FScale < 1 || ScreenDpi() % USER_DEFAULT_SCREEN_DPI != 0) ADD_FAILURE() << "the screen's DPI " << ScreenDpi() << " is no multiple of 96";
        FScale = std::max(FScale, 1);
    }
    ~TWin32Driver() override { FApp.reset(); }

    bool Opened() const { return FApp != nullptr; }
    TApplication& App() override { return *FApp; }
    HWND Hwnd() { return static_cast<HWND>(FSystem->NativeWindow(Form().Handle())); }
    TWin32WindowSystem& System() { return *FSystem; }
    int Scale() const { return FScale; }

    // The device pixel of the screen that shows the window's logical point at (of the window shown at b).
    TPoint DevicePoint(const TRect& b, TPoint at) const { return TPoint{b.Left + at.X * FScale, b.Top + at.Y * FScale}; }
    // A device rectangle in logical coordinates; one whose edges are not all whole logical pixels
    // is shown wrong, and answers as empty at -1, -1 so that it equals no expectation.
    TRect Logical(const TRect& d) const {
        if (d.Left % FScale != 0 || d.Top % FScale != 0 || d.Right % FScale != 0 || d.Bottom % FScale != 0) return TRect{-1, -1, -1, -1};
        return TRect{d.Left / FScale, d.Top / FScale, d.Right / FScale, d.Bottom / FScale};
    }

    void MoveTo(TPoint at) override {
        FPointer = DevicePoint(DeviceBounds(), at);
        Inject(FPointer.X, FPointer.Y);
    }
    void Press() override { Inject(FPointer.X, FPointer.Y, MOUSEEVENTF_LEFTDOWN); }
    void Release() override { Inject(FPointer.X, FPointer.Y, MOUSEEVENTF_LEFTUP); }

    // The hand works on a thread of its own while this one runs the program, which the system's
    // move or size loop holds from the press to the release.
    bool Drag(TPoint from, const std::vector<TDragStop>& path) override {
        const TRect b = DeviceBounds();
        const HWND hwnd = Hwnd();
        const auto inLoop = [this] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return ::GetGUIThreadInfo(FThread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
        };
        std::atomic<bool> finished{false};
        bool arrived = true;
        // The first wait that runs out, and what the system said then.
        std::string failed;
        TPointerMessageLog log(FThread);
        const auto fail = [&](const char* what, TPoint at) {
            if (failed.empty()) failed = std::string(what) + ": " + InputState(FThread, hwnd, at);
            arrived = false;
        };
        std::thread hand([&] {
            const TPoint start = DevicePoint(b, from);
            Inject(start.X - 1, start.Y);
            Inject(start.X, start.Y);
            Inject(start.X, start.Y, MOUSEEVENTF_LEFTDOWN);
            TPoint last = start;
            if (!Within(inLoop)) fail("the press started no move or size loop", last);
            for (const TDragStop& stop : path) {
                last = DevicePoint(b, stop.At);
                Inject(last.X, last.Y);
                if (stop.Arrived && !Within([&] { return stop.Arrived(Logical(WindowRect(hwnd))); }))
                    fail("the window did not follow the pointer", last);
            }
            Inject(last.X, last.Y, MOUSEEVENTF_LEFTUP);
            if (!Within([&] { return !inLoop(); })) fail("the release did not end the loop", last);
            FPointer = last;
            finished = true;
        });
        const bool done = Until([&] { return finished.load(); }, 60000);
        hand.join();
        if (!failed.empty()) ADD_FAILURE() << failed << "; messages taken: " << log.Text();
        return done && arrived;
    }

    void DoubleClick(TPoint at) override {
        MoveTo(at);
        INPUT in[4]{};
        for (int i = 0; i < 4; ++i) {
            in[i].type = INPUT_MOUSE;
            in[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        }
        ::SendInput(4, in, sizeof in[0]);
    }

    // Where the screen shows the window, in logical coordinates (the program's).
    TRect ShownBounds() override { return Logical(DeviceBounds()); }
    // Where the screen shows the window, in its device pixels.
    TRect DeviceBounds() { return WindowRect(Hwnd()); }

    // Opaque pixels of the composite show as they are whatever lies below; the others blend with it.
    ::testing::AssertionResult ShowsComposite() override {
        std::string difference;
        const bool same = Until(
            [&] {
                const TDIBSection* c = Skinned().Composite();
                const TRect b = DeviceBounds();
                if (c == nullptr || b.Width() != c->Width() || b.Height() != c->Height()) {
                    difference = "the window's size is not the composite's";
                    return false;
                }
                const std::vector<std::uint8_t> shown = ScreenPixels(b);
                for (int y = 0; y < c->Height(); ++y) {
                    const std::uint8_t* want = c->ScanLine(y);
                    const std::uint8_t* got = shown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c->Width()) * 4;
                    for (int x = 0; x < c->Width(); ++x) {
                        if (want[x * 4 + 3] != 255 || std::memcmp(want + x * 4, got + x * 4, 3) == 0) continue;
                        difference = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
                        return false;
                    }
                }
                return true;
            },
            5000);
        if (same) return ::testing::AssertionSuccess();
        // What the screen showed instead, for looking at.
        const TRect b = DeviceBounds();
        if (b.Width() > 0 && b.Height() > 0) {
            const std::vector<std::uint8_t> shown = ScreenPixels(b);
            TPNGObject png;
            png.SetSize(b.Width(), b.Height());
            for (int y = 0; y < b.Height(); ++y) {
                std::uint8_t* row = png.ScanLineForWrite(y);
                std::memcpy(row, shown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.Width()) * 4,
                            static_cast<std::size_t>(b.Width()) * 4);
                for (int x = 0; x < b.Width(); ++x) row[x * 4 + 3] = 255;
            }
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            png.SaveToFile(name + ".png");
        }
        return ::testing::AssertionFailure() << "the screen does not show the composite: " << difference;
    }

protected:
    void Shown() override {
        ASSERT_TRUE(Until([&] { return ::IsWindowVisible(Hwnd()) != FALSE && Form().Active(); }));
        ASSERT_TRUE(ShowsComposite());
    }
    void Wait() override { ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); }

private:
    DWORD FThread = 0;
    TWin32WindowSystem* FSystem = nullptr;
    std::unique_ptr<TApplication> FApp;
    int FScale = 1;
    TPoint FPointer;  // on the screen, in device pixels
};

class Win32Behaviour : public ::testing::TestWithParam<TBehaviourCase> {};

TEST_P(Win32Behaviour, Holds) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    GetParam().Run(driver);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32Behaviour, ::testing::ValuesIn(Behaviour::Cases), CaseName);

TEST(Win32Backend, LayeredWindowShowsThePushedCompositeWithTheSkinsFrame) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    driver.Start(Bounds(100, 80, 320, 240));
    if (::testing::Test::HasFatalFailure()) return;
    const HWND hwnd = driver.Hwnd();
    EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(driver.ShownBounds(), Bounds(100, 80, 320, 240));
    // Most of the skinned window is opaque, so that the comparison says something.
    const TDIBSection& composite = *driver.Skinned().Composite();
    int opaque = 0;
    for (int y = 0; y < composite.Height(); ++y)
        for (int x = 0; x < composite.Width(); ++x) opaque += composite.ScanLine(y)[x * 4 + 3] == 255;
    EXPECT_GT(opaque, 320 * 200);
    EXPECT_TRUE(driver.ShowsComposite());
}

TEST(Win32Backend, MaximizedTheVisibleFrameFillsTheWorkAreaAndTheShadowLiesOutside) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    driver.Start(Bounds(100, 80, 320, 240), KESTROVA_DUSK_SKIN);
    if (::testing::Test::HasFatalFailure()) return;
    // dusk's shadow: 10 on the left and right, 6 above, 14 below.
    const TRect area = driver.App().WindowSystem().WorkArea();
    const TRect want{area.Left - 10, area.Top - 6, area.Right + 10, area.Bottom + 14};
    driver.Form().SetWindowState(wsMaximized);
    EXPECT_TRUE(driver.Until([&] { return driver.ShownBounds() == want && driver.Form().BoundsRect() == want; }))
        << driver.ShownBounds().Left << "," << driver.ShownBounds().Top << " " << driver.ShownBounds().Width() << "x"
        << driver.ShownBounds().Height();
    driver.Form().SetWindowState(wsNormal);
    EXPECT_TRUE(driver.Until([&] { return driver.ShownBounds() == Bounds(100, 80, 320, 240); }));
}

// The window's scale is its monitor's DPI over 96, told by the system to a process that is aware of
// every monitor's DPI: the pushed picture is the composite in device pixels, exactly as large as the
// window on the screen, and the logical minimum size reaches the system as device pixels.
TEST(Win32Backend, TheWindowsScaleIsItsMonitorsDpiAndItShowsTheDeviceComposite) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    driver.Start(Bounds(100, 80, 320, 240));
    if (::testing::Test::HasFatalFailure()) return;
    const HWND hwnd = driver.Hwnd();
    const int s = driver.Scale();
    // Per monitor: v2 where the system has it; Wine 8 refuses v2 (ERROR_INVALID_PARAMETER) and takes v1.
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetWindowDpiAwarenessContext(hwnd)), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(::GetDpiForWindow(hwnd), static_cast<UINT>(ScreenDpi()));
    EXPECT_EQ(driver.App().WindowSystem().WindowScale(driver.Form().Handle()), s);
    EXPECT_EQ(driver.Form().Scale(), s);
    EXPECT_EQ(driver.Form().BoundsRect(), Bounds(100, 80, 320, 240));
    EXPECT_EQ(driver.DeviceBounds(), Bounds(100 * s, 80 * s, 320 * s, 240 * s));
    ASSERT_EQ(driver.Skinned().Composite()->Width(), 320 * s);
    ASSERT_EQ(driver.Skinned().Composite()->Height(), 240 * s);
    EXPECT_TRUE(driver.ShowsComposite());

    const TSize minimum = driver.Form().MinimumSize();
    ASSERT_GT(minimum.cx, 0);
    MINMAXINFO info{};
    ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, minimum.cx * s);
    EXPECT_EQ(info.ptMinTrackSize.y, minimum.cy * s);
}

// Logical bounds reach the screen as device pixels and come back as they were, however often they
// go, and a pointer anywhere on a logical pixel's device pixels is on that logical pixel.
TEST(Win32Backend, BoundsAndThePointerGoBetweenLogicalAndDevicePixelsWithoutDrift) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    driver.Start(Bounds(100, 80, 320, 240));
    if (::testing::Test::HasFatalFailure()) return;
    const int s = driver.Scale();
    const TRect cases[] = {Bounds(101, 83, 321, 243), Bounds(37, 41, 333, 251), Bounds(37, 41, 333, 251), Bounds(100, 80, 320, 240)};
    for (const TRect& r : cases) {
        driver.Form().SetBounds(r.Left, r.Top, r.Width(), r.Height());
        EXPECT_TRUE(driver.Until([&] {
            return driver.DeviceBounds() == Bounds(r.Left * s, r.Top * s, r.Width() * s, r.Height() * s) &&
                   driver.Form().BoundsRect() == r && driver.Skinned().Composite()->Width() == r.Width() * s;
        })) << "at " << r.Left << "," << r.Top << " " << r.Width() << " x " << r.Height() << ": form "
            << driver.Form().Left() << "," << driver.Form().Top() << " " << driver.Form().Width() << " x " << driver.Form().Height();
    }
    EXPECT_TRUE(driver.ShowsComposite());

    const TRect b = driver.DeviceBounds();
    for (const int corner : {0, s - 1}) {
        SCOPED_TRACE(corner);
        Inject(b.Left + 50 * s + corner, b.Top + 60 * s + corner);
        EXPECT_TRUE(driver.Until([&] { return driver.App().CursorPos() == TPoint{100 + 50, 80 + 60}; }))
            << driver.App().CursorPos().X << "," << driver.App().CursorPos().Y;
    }
}

// WM_DPICHANGED, as the system sends it when the window reaches a monitor of another DPI: the form
// learns the new scale once, the window takes the suggested rectangle (the same logical bounds
// there) and shows the composite made at the new scale; back at the screen's DPI all is as before.
TEST(Win32Backend, DpiChangeTakesTheNewScaleAndTheSuggestedRectangle) {
    TWin32Driver driver;
    if (!driver.Opened()) return;
    const TRect logical = Bounds(100, 80, 320, 240);
    driver.Start(logical);
    if (::testing::Test::HasFatalFailure()) return;
    int changes = 0;
    driver.Form().OnScaleChange = [&changes](TObject*) { ++changes; };
    for (const int dpi : {144, 192, ScreenDpi()}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        const auto device = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
        const int before = changes;
        const bool change = driver.Form().Scale() != scale;
        RECT suggested{device(logical.Left), device(logical.Top), device(logical.Left) + device(logical.Width()),
                       device(logical.Top) + device(logical.Height())};
        ::SendMessageW(driver.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_TRUE(driver.Until([&] {
            const TDIBSection* c = driver.Skinned().Composite();
            return driver.Form().Scale() == scale && c != nullptr && c->Width() == device(logical.Width()) &&
                   c->Height() == device(logical.Height());
        }));
        EXPECT_EQ(changes - before, change ? 1 : 0);
        EXPECT_EQ(driver.App().WindowSystem().WindowScale(driver.Form().Handle()), scale);
        EXPECT_EQ(driver.DeviceBounds(), (TRect{suggested.left, suggested.top, suggested.right, suggested.bottom}));
        EXPECT_EQ(driver.Form().BoundsRect(), logical);
        EXPECT_TRUE(driver.ShowsComposite());
    }
}

}  // namespace
}  // namespace KestrovaTest
