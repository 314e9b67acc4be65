// SPDX-License-Identifier: MIT
// The demo as a process of its own for the Windows tests that drive it from outside: started with
// the default skin on its real window system, found by its visible window, and ended (terminated if
// it still runs) when the test is done with it.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace KestrovaTest {

using namespace std::chrono_literals;

// Polls condition until it holds, at most for the deadline, serving this thread's messages between
// polls (replies to a client's COM calls come through them).
template <class F>
bool WaitFor(F condition, std::chrono::milliseconds deadline = 20s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// A window's title.
inline std::wstring Title(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

class TDemoProcess {
public:
    // Starts Project1 with the default skin; Started() says whether it did.
    TDemoProcess() {
        std::wstring command = L"\"" KESTROVA_PROJECT1 L"\" --skin \"" KESTROVA_DEFAULT_SKIN L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // The demo picks its real window system: the test's choice of the virtual screen is not its own.
        ::SetEnvironmentVariableW(L"KESTROVA_BACKEND", nullptr);
        FStarted = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &FInfo) != FALSE;
    }
    ~TDemoProcess() {
        if (!FStarted) return;
        if (::WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(FInfo.hProcess, 99);
        ::CloseHandle(FInfo.hThread);
        ::CloseHandle(FInfo.hProcess);
    }
    TDemoProcess(const TDemoProcess&) = delete;
    TDemoProcess& operator=(const TDemoProcess&) = delete;

    bool Started() const { return FStarted; }
    HANDLE Handle() const { return FInfo.hProcess; }
    DWORD Id() const { return FInfo.dwProcessId; }

    // The demo's visible top-level window; null while it has none.
    HWND VisibleWindow() const {
        struct TFind {
            DWORD Process;
            HWND Window;
        } find{FInfo.dwProcessId, nullptr};
        ::EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* f = reinterpret_cast<TFind*>(param);
                DWORD process = 0;
                ::GetWindowThreadProcessId(hwnd, &process);
                if (process != f->Process || !::IsWindowVisible(hwnd)) return TRUE;
                f->Window = hwnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.Window;
    }
    // Waits until the demo has a visible window that holds condition (a layered one, say); null
    // when none did before the deadline.
    template <class F>
    HWND WaitForWindow(F condition) const {
        HWND window = nullptr;
        const bool found = WaitFor([&] {
            window = VisibleWindow();
            return window != nullptr && condition(window);
        });
        return found ? window : nullptr;
    }
    HWND WaitForWindow() const {
        return WaitForWindow([](HWND) { return true; });
    }
    // The exit status once the demo has ended; 1 while it runs.
    DWORD ExitStatus() const {
        DWORD status = 1;
        ::GetExitCodeProcess(FInfo.hProcess, &status);
        return status;
    }

private:
    bool FStarted = false;
    PROCESS_INFORMATION FInfo{};
};

}  // namespace KestrovaTest
