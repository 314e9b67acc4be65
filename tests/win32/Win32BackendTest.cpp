// The Win32 backend on real windows (Wine on an X server): a skinned form is shown as a layered
// window, and input is injected through SendInput as a user's hand would give it. The screen is
// read back through the screen's device context.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/platform/win32/Win32WindowSystem.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/window/KestrovaForm.h>

using namespace Kestrova;
using namespace Kestrova::Platform;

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

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "needs an X server for Wine (DISPLAY): scripts/test-windows.sh starts Xvfb";
        auto system = std::make_unique<TWin32WindowSystem>();
        FSystem = system.get();
        FApplication = std::make_unique<TApplication>(std::move(system));
        FForm = FApplication->CreateForm<TForm>();
        FForm->SetBorderStyle(bsSizeable);
        FForm->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
        FForm->SetBounds(100, 80, 320, 240);
        FForm->SetCaption("");
        FLibrary = FForm->Create<TKestrovaLib>();
        FLibrary->LoadFromFile(KESTROVA_DEFAULT_SKIN);
        ASSERT_GT(FLibrary->Items()->Count(), 0);
        FSkinned = FForm->Create<TKestrovaForm>();
        FSkinned->SetKLibrary(FLibrary);
        FForm->Show();
        FSkinned->Attach();
        ASSERT_TRUE(FSkinned->Attached());
        FApplication->ProcessMessages();
        ASSERT_TRUE(RunUntil([&] { return ::IsWindowVisible(Hwnd()) != FALSE; }));
    }

    HWND Hwnd() const { return static_cast<HWND>(FSystem->NativeWindow(FForm->Handle())); }

    // Runs the message loop until done() holds, at most for the deadline.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            FApplication->ProcessMessages();
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }

    // A press at from, moves to to in steps, a release there, given from another thread as a hand
    // would while the program runs its loops; returns when the program has seen the release.
    bool Drag(POINT from, POINT to) {
        std::atomic<bool> finished{false};
        std::thread hand([&] {
            Inject(from.x, from.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Inject(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            constexpr int Steps = 10;
            for (int i = 1; i <= Steps; ++i) {
                Inject(from.x + (to.x - from.x) * i / Steps, from.y + (to.y - from.y) * i / Steps);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Inject(to.x, to.y, MOUSEEVENTF_LEFTUP);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        });
        const bool done = RunUntil([&] { return finished.load(); }, std::chrono::seconds(20));
        hand.join();
        FApplication->ProcessMessages();
        return done;
    }

    TWin32WindowSystem* FSystem = nullptr;
    std::unique_ptr<TApplication> FApplication;
    TForm* FForm = nullptr;
    TKestrovaLib* FLibrary = nullptr;
    TKestrovaForm* FSkinned = nullptr;
};

TEST_F(Win32Backend, LayeredWindowShowsThePushedComposite) {
    const HWND hwnd = Hwnd();
    EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ASSERT_EQ(r.right - r.left, 320);
    ASSERT_EQ(r.bottom - r.top, 240);
    const TDIBSection& composite = *FSkinned->Composite();

    // The screen's pixels under the window, read through the screen's device context.
    const auto matches = [&]() {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 320;
        info.bmiHeader.biHeight = -240;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, 320, 240, screen, r.left, r.top, SRCCOPY);
        ::GdiFlush();
        int opaque = 0;
        int different = 0;
        for (int y = 0; y < 240; ++y) {
            const std::uint8_t* want = composite.ScanLine(y);
            const std::uint8_t* got = static_cast<const std::uint8_t*>(bits) + y * 320 * 4;
            for (int x = 0; x < 320; ++x) {
                // Opaque pixels show as they are whatever lies below; others blend with it.
                if (want[x * 4 + 3] != 255) continue;
                ++opaque;
                if (std::memcmp(want + x * 4, got + x * 4, 3) != 0) ++different;
            }
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return opaque > 320 * 200 && different == 0;
    };
    EXPECT_TRUE(RunUntil(matches, std::chrono::seconds(5)));
}

TEST_F(Win32Backend, CaptionDragMovesTheWindowByThePointersTravel) {
    const TRect before = FForm->BoundsRect();
    const POINT from{before.Left + 60, before.Top + 15};
    ASSERT_TRUE(Drag(from, POINT{from.x + 130, from.y + 70}));
    ASSERT_TRUE(RunUntil([&] { return FForm->BoundsRect() != before; }));
    const TRect after = FForm->BoundsRect();
    EXPECT_EQ(after.Left - before.Left, 130);
    EXPECT_EQ(after.Top - before.Top, 70);
    EXPECT_EQ(after.Width(), before.Width());
    RECT r{};
    ::GetWindowRect(Hwnd(), &r);
    EXPECT_EQ(r.left, after.Left);
    EXPECT_EQ(r.top, after.Top);
}

TEST_F(Win32Backend, EdgeDragSizesTheWindowButNotBelowTheSkinsMinimum) {
    const TRect before = FForm->BoundsRect();
    // The right edge, half way down: wider by the travel.
    ASSERT_TRUE(Drag(POINT{before.Right - 2, before.Top + 120}, POINT{before.Right + 58, before.Top + 120}));
    ASSERT_TRUE(RunUntil([&] { return FForm->Width() != before.Width(); }));
    EXPECT_EQ(FForm->Width(), before.Width() + 60);
    EXPECT_EQ(FForm->Height(), before.Height());
    EXPECT_EQ(FSkinned->Composite()->Width(), FForm->Width());
    // Far to the left: the skin's minimum width (200) holds. The press starts a pixel away from
    // where the last drag ended, so that the form sees the pointer arrive on its edge.
    const TRect wide = FForm->BoundsRect();
    ASSERT_TRUE(Drag(POINT{wide.Right - 3, wide.Top + 120}, POINT{wide.Left + 20, wide.Top + 120}));
    ASSERT_TRUE(RunUntil([&] { return FForm->Width() != wide.Width(); }));
    EXPECT_EQ(FForm->Width(), 200);
    EXPECT_EQ(FForm->Left(), wide.Left);
}

TEST_F(Win32Backend, CloseButtonClosesTheForm) {
    const TRect close = FSkinned->GetButtonRect(sbClose);
    const TRect bounds = FForm->BoundsRect();
    const POINT p{bounds.Left + (close.Left + close.Right) / 2, bounds.Top + (close.Top + close.Bottom) / 2};
    ASSERT_TRUE(Drag(p, p));
    // Closing the main form ends the application's loop.
    EXPECT_TRUE(RunUntil([&] { return FApplication->Terminated(); }));
}

}  // namespace
