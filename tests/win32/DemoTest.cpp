// SPDX-License-Identifier: MIT
// The demo end to end on Wine: Project1.exe starts as a plain window, a click on "Enable
// KestrovaLib" turns it into the layered skinned window whose caption shows the time, and a click
// on the skinned close button ends the program with status 0. Input comes through SendInput, as
// from a hand; the program runs as its own process.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <thread>

#include <kestrova/gfx/PNGObject.h>

#include "tests/win32/DemoProcess.h"

namespace {

using namespace KestrovaTest;

void Click(int x, int y) {
    const auto input = [](int px, int py, DWORD flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((px * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = static_cast<LONG>((py * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        ::SendInput(1, &in, sizeof in);
    };
    input(x - 1, y, 0);
    std::this_thread::sleep_for(100ms);
    input(x, y, 0);
    std::this_thread::sleep_for(100ms);
    input(x, y, MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(100ms);
    input(x, y, MOUSEEVENTF_LEFTUP);
}

// Writes the screen around rect to a PNG, for looking at what the program showed.
void SaveScreen(const RECT& rect, const std::string& file) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    Kestrova::Platform::TPNGObject png;
    png.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = png.ScanLineForWrite(y);
        std::memcpy(row, static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(w) * 4);
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
    png.SaveToFile(file);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

TEST(Demo, EnableSkinsTheWindowTheCaptionShowsTheTimeAndCloseEndsWithStatusZero) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "needs an X server for Wine (DISPLAY): scripts/test-windows.sh starts Xvfb";
    const TDemoProcess demo;
    ASSERT_TRUE(demo.Started());
    const HWND window = demo.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // Plain at first: a framed window without per-pixel alpha.
    EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_NE(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION, 0);

    // "Enable KestrovaLib" lies at 64,208 (225 x 41) in the form's client area.
    POINT button{64 + 225 / 2, 208 + 41 / 2};
    ::ClientToScreen(window, &button);
    // The program has drawn its ordinary picture (the form's grey) before it is clicked.
    const auto shown = [&] {
        HDC screen = ::GetDC(nullptr);
        const COLORREF c = ::GetPixel(screen, button.x - 120, button.y);
        ::ReleaseDC(nullptr, screen);
        return c != CLR_INVALID && c != RGB(0, 0, 0);
    };
    EXPECT_TRUE(WaitFor(shown));
    if (std::getenv("KESTROVA_DEMO_DEBUG") != nullptr) {
        RECT plain{};
        ::GetWindowRect(window, &plain);
        SaveScreen(plain, "plain.png");
    }
    Click(button.x, button.y);
    // Losing its frame re-creates the form's window: the skinned one is found anew.
    const HWND skinned = demo.WaitForWindow([](HWND w) { return (::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; });
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(skinned, GWL_STYLE) & WS_CAPTION, 0);

    // The timer writes "Текущее время: hh:mm:ss" into the caption twice a second.
    const std::wstring prefix = L"\x0422\x0435\x043A\x0443\x0449\x0435\x0435 \x0432\x0440\x0435\x043C\x044F: ";
    std::wstring caption;
    EXPECT_TRUE(WaitFor([&] {
        caption = Title(skinned);
        return caption.size() == prefix.size() + 8 && caption.compare(0, prefix.size(), prefix) == 0 &&
               std::iswdigit(caption[prefix.size()]) && caption[prefix.size() + 2] == L':';
    }, 5s));
    std::this_thread::sleep_for(700ms);  // one more tick, so that the screen shows the newest caption
    RECT rect{};
    ::GetWindowRect(skinned, &rect);
    if (const char* shot = std::getenv("KESTROVA_DEMO_SCREENSHOT")) {
        SaveScreen(RECT{rect.left - 20, rect.top - 20, rect.right + 20, rect.bottom + 20}, shot);
    }

    // The skinned close button: 28 x 20 at (width - 34, 6).
    Click(rect.right - 34 + 14, rect.top + 6 + 10);
    ASSERT_EQ(::WaitForSingleObject(demo.Handle(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(demo.ExitStatus(), 0u);
}

}  // namespace
