// TWin32WindowSystem shows the platform's top-level windows as Win32 windows: ordinary framed
// windows, layered windows updated in one UpdateLayeredWindow call with a premultiplied picture,
// mouse and key input, capture, the system's own move and size loops, its cursors, and a wait that
// drives timers (MsgWaitForMultipleObjects). Wide (...W) calls only. The header keeps windows.h out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Platform {

struct TWin32Window;

class TWin32WindowSystem : public TWindowSystem {
public:
    TWin32WindowSystem();
    ~TWin32WindowSystem() override;
    TWin32WindowSystem(const TWin32WindowSystem&) = delete;
    TWin32WindowSystem& operator=(const TWin32WindowSystem&) = delete;

    std::string Name() const override { return "win32"; }
    TRect WorkArea() const override;
    // The system frames, moves, sizes and blends layered windows itself.
    TWindowSystemCapabilities Capabilities() const override { return TWindowSystemCapabilities{true, true, true}; }

    TWindowHandle CreateNativeWindow(const TWindowParams& params) override;
    void DestroyNativeWindow(TWindowHandle window) override;
    void SetBounds(TWindowHandle window, const TRect& bounds) override;
    void SetTitle(TWindowHandle window, const std::string& title) override;
    void SetVisible(TWindowHandle window, bool visible) override;
    void SetWindowState(TWindowHandle window, TWindowState state) override;
    void SetLayered(TWindowHandle window, bool layered) override;
    void Activate(TWindowHandle window) override;

    void PresentOrdinary(TWindowHandle window, const TPixelView& picture) override;
    void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                        TPoint sourceOrigin, std::uint8_t constantAlpha) override;

    void SetCursor(TWindowHandle window, TCursor cursor) override;
    void SetCapture(TWindowHandle window) override;
    void ReleaseCapture() override;
    TPoint CursorPos() const override;

    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override;
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override;
    void SetMinimumSize(TWindowHandle window, TSize size) override;

    bool NextEvent(TWindowEvent& event, int timeoutMs) override;
    std::uint64_t TickCount() const override;

    // The native window (HWND) showing window; null if none.
    void* NativeWindow(TWindowHandle window) const;

    // The window procedure's way in; not for callers.
    std::intptr_t HandleMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    TWin32Window* Find(TWindowHandle window) const;
    void Push(TWindowEvent event);
    void ReportBounds(TWin32Window& w);
    void ReportState(TWin32Window& w);
    TRect ClientBounds(const TWin32Window& w) const;
    TRect OuterRect(const TWin32Window& w, const TRect& client) const;
    void RunSystemLoop(TWin32Window& w, std::uintptr_t command,
                       const std::function<void(const TWindowEvent&)>& dispatch);
    void Pump();

    std::map<TWindowHandle, std::unique_ptr<TWin32Window>> FWindows;
    std::deque<TWindowEvent> FEvents;
    // While a system loop runs, events go straight to its dispatch instead of the queue.
    const std::function<void(const TWindowEvent&)>* FLoopDispatch = nullptr;
    TWindowHandle FLoopWindow = NoWindow;
    TWindowHandle FNextHandle = 1;
};

}  // namespace Kestrova::Platform
