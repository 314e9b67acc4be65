// SPDX-License-Identifier: MIT
// TWin32WindowSystem shows the platform's top-level windows as Win32 windows: ordinary framed
// windows, layered windows updated in one UpdateLayeredWindow call with a premultiplied picture,
// mouse and key input, capture, the system's own move and size loops, its cursors, and a wait that
// drives timers (MsgWaitForMultipleObjects). Wide (...W) calls only. The header keeps windows.h out.
// The process is aware of each monitor's DPI: what goes to and comes from the system is in device
// pixels at the window's scale (its monitor's DPI / 96), what the platform sees is logical.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kestrova/platform/WindowSystemBase.h>

namespace Kestrova::Platform {

struct TWin32Window;
struct TWin32Dpi;

class TWin32WindowSystem : public TWindowSystemBase {
public:
    TWin32WindowSystem();
    ~TWin32WindowSystem() override;
    TWin32WindowSystem(const TWin32WindowSystem&) = delete;
    TWin32WindowSystem& operator=(const TWin32WindowSystem&) = delete;

    std::string Name() const override { return "win32"; }
    TRect WorkArea() const override;
    // The system frames, moves, sizes and blends layered windows itself, puts windows where the
    // program says, and knows the pointer everywhere.
    TWindowSystemCapabilities Capabilities() const override {
        return {.WindowManager = true,
                .ManagerMoveSize = true,
                .Compositor = true,
                .PlacesWindows = true,
                .GlobalPointer = true};
    }

    void SetBounds(TWindowHandle window, const TRect& bounds) override;
    void SetWindowState(TWindowHandle window, TWindowState state) override;
    void SetLayered(TWindowHandle window, bool layered) override;
    void Activate(TWindowHandle window) override;

    void PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) override;
    void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                        TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) override;

    void SetCapture(TWindowHandle window) override;
    void ReleaseCapture() override;
    TPoint CursorPos() const override;

    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override;
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override;

    bool NextEvent(TWindowEvent& event, int timeoutMs) override;
    // Event handles (see TWindowSystem::WatchDescriptor) the wait wakes for.
    void WatchDescriptor(int descriptor) override;
    void UnwatchDescriptor(int descriptor) override;
    std::uint64_t TickCount() const override;

    std::uintptr_t NativeHandle(TWindowHandle window) const override;
    void SetAccessibleObjectRequest(TAccessibleObjectRequest request) override { FObjectRequest = std::move(request); }

    // The native window (HWND) showing window; null if none.
    void* NativeWindow(TWindowHandle window) const;

    // The window procedure's way in; not for callers. Each family of messages has its handler;
    // what none of them answers goes to the system's default handling.
    std::intptr_t HandleMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

protected:
    std::unique_ptr<TWindowRecord> NewWindow() override;
    void CreateNative(TWindowRecord& window) override;
    void DestroyNative(TWindowRecord& window) override;
    void ApplyTitle(TWindowRecord& window) override;
    void ApplyVisible(TWindowRecord& window) override;
    void ApplyCursor(TWindowRecord& window) override;

private:
    // Message families: the answer to give, or none for the system's default handling.
    std::optional<std::intptr_t> PointerMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam);
    std::optional<std::intptr_t> KeyMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam);
    std::optional<std::intptr_t> FrameMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam);
    std::optional<std::intptr_t> DpiMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam);
    std::optional<std::intptr_t> PaintMessage(TWin32Window& w, unsigned message);

    TWin32Window* Find(TWindowHandle window) const;
    // Queues event, or hands it straight to the dispatch of a system loop that runs.
    void Report(TWindowEvent event);
    void ReportBounds(TWin32Window& w);
    void ReportState(TWin32Window& w);
    // The window's client area on the screen, in logical coordinates at its scale.
    TRect ClientBounds(const TWin32Window& w) const;
    // The window's outer rectangle on the screen, in device pixels, for a logical client area.
    TRect OuterRect(const TWin32Window& w, const TRect& client) const;
    // The scale of the monitor the window is on, as the system tells it.
    double NativeScale(const TWin32Window& w) const;
    void RunSystemLoop(TWin32Window& w, std::uintptr_t command,
                       const std::function<void(const TWindowEvent&)>& dispatch);
    void Pump();

    std::unique_ptr<TWin32Dpi> FDpi;
    // While a system loop runs, events go straight to its dispatch instead of the queue.
    const std::function<void(const TWindowEvent&)>* FLoopDispatch = nullptr;
    TWindowHandle FLoopWindow = NoWindow;
    std::vector<void*> FWatched;
    TAccessibleObjectRequest FObjectRequest;
};

}  // namespace Kestrova::Platform
