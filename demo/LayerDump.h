// SPDX-License-Identifier: MIT
// TLayerDump passes every call on to the window system it wraps and writes each picture a layered
// window is given to a PNG file, as pushed (premultiplied BGRA, the window-sized part only, in device
// pixels), so the
// pixels the screen shows can be checked against what the program composed.
#pragma once

#include <memory>
#include <string>

#include <kestrova/platform/WindowSystem.h>

namespace Kestrova::Demo {

class TLayerDump : public Platform::TWindowSystem {
public:
    TLayerDump(std::unique_ptr<Platform::TWindowSystem> inner, std::string fileName);

    std::string Name() const override { return FInner->Name(); }
    Platform::TRect WorkArea() const override { return FInner->WorkArea(); }
    Platform::TWindowSystemCapabilities Capabilities() const override { return FInner->Capabilities(); }
    Platform::TWindowHandle CreateNativeWindow(const Platform::TWindowParams& params) override;
    void DestroyNativeWindow(Platform::TWindowHandle window) override;
    void SetBounds(Platform::TWindowHandle window, const Platform::TRect& bounds) override;
    void SetTitle(Platform::TWindowHandle window, const std::string& title) override;
    void SetVisible(Platform::TWindowHandle window, bool visible) override;
    void SetWindowState(Platform::TWindowHandle window, Platform::TWindowState state) override;
    void SetLayered(Platform::TWindowHandle window, bool layered) override;
    void Activate(Platform::TWindowHandle window) override;
    double WindowScale(Platform::TWindowHandle window) const override;
    void PresentOrdinary(Platform::TWindowHandle window, const Platform::TPixelView& picture, double scale) override;
    // Pushes first, then writes the file under a temporary name and renames it into place, so a
    // reader never sees half a file.
    void PresentLayered(Platform::TWindowHandle window, Platform::TPoint position, Platform::TSize size,
                        const Platform::TPixelView& picture, Platform::TPoint sourceOrigin,
                        std::uint8_t constantAlpha, double scale) override;
    void SetCursor(Platform::TWindowHandle window, Platform::TCursor cursor) override;
    void SetCapture(Platform::TWindowHandle window) override;
    void ReleaseCapture() override;
    Platform::TPoint CursorPos() const override;
    void RunMoveLoop(Platform::TWindowHandle window,
                     const std::function<void(const Platform::TWindowEvent&)>& dispatch) override;
    bool RunSizeLoop(Platform::TWindowHandle window, Platform::TSizeEdge edge,
                     const std::function<void(const Platform::TWindowEvent&)>& dispatch) override;
    void SetMinimumSize(Platform::TWindowHandle window, Platform::TSize size) override;
    void SetFrameExtents(Platform::TWindowHandle window, const Platform::TRect& extents) override;
    bool NextEvent(Platform::TWindowEvent& event, int timeoutMs) override;
    std::uint64_t TickCount() const override;

private:
    std::unique_ptr<Platform::TWindowSystem> FInner;
    std::string FFileName;
};

}  // namespace Kestrova::Demo
