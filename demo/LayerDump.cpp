// SPDX-License-Identifier: MIT
#include "demo/LayerDump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova::Demo {

using namespace Kestrova::Platform;

// Wraps another window system and keeps a PNG of the latest layered picture. Calls go straight to
// FInner, which this object owns, with the caller's arguments and the inner system's window
// handles unchanged. Only PresentLayered does more: after the push it cuts out the part the window
// shows, applies the constant alpha and replaces the file.
TLayerDump::TLayerDump(std::unique_ptr<TWindowSystem> inner, std::string fileName)
    : FInner(std::move(inner)), FFileName(std::move(fileName)) {}

TWindowHandle TLayerDump::CreateNativeWindow(const TWindowParams& params) { return FInner->CreateNativeWindow(params); }
void TLayerDump::DestroyNativeWindow(TWindowHandle window) { FInner->DestroyNativeWindow(window); }
void TLayerDump::SetBounds(TWindowHandle window, const TRect& bounds) { FInner->SetBounds(window, bounds); }
void TLayerDump::SetTitle(TWindowHandle window, const std::string& title) { FInner->SetTitle(window, title); }
void TLayerDump::SetVisible(TWindowHandle window, bool visible) { FInner->SetVisible(window, visible); }
void TLayerDump::SetWindowState(TWindowHandle window, TWindowState state) { FInner->SetWindowState(window, state); }
void TLayerDump::SetLayered(TWindowHandle window, bool layered) { FInner->SetLayered(window, layered); }
void TLayerDump::Activate(TWindowHandle window) { FInner->Activate(window); }
double TLayerDump::WindowScale(TWindowHandle window) const { return FInner->WindowScale(window); }
// Ordinary pictures are passed on without being written.
void TLayerDump::PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) {
    FInner->PresentOrdinary(window, picture, scale);
}

void TLayerDump::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) {
    FInner->PresentLayered(window, position, size, picture, sourceOrigin, constantAlpha, scale);
    // The window shows its device size of pixels from sourceOrigin; what lies outside the picture
    // shows nothing.
    size = TPixelGrid::DeviceSize(size, scale);
    // An empty window or one beyond the PNG side limit is still pushed, but the file keeps its
    // previous picture.
    if (size.cx <= 0 || size.cy <= 0 || size.cx > TPNGObject::MaxSide || size.cy > TPNGObject::MaxSide) return;
    TPNGObject png;
    png.SetSize(size.cx, size.cy);
    // The span of target columns that the picture covers. With an origin of -10, a width of 50 and
    // a window of 100, left is 10 and right is 60, filled from source columns 0 to 49. Using left
    // as the lower bound for right makes a picture wholly outside give an empty span, not a
    // negative one.
    const int left = std::clamp(-sourceOrigin.X, 0, size.cx);
    const int right = std::clamp(picture.Width - sourceOrigin.X, left, size.cx);
    const int top = std::clamp(-sourceOrigin.Y, 0, size.cy);
    const int bottom = std::clamp(picture.Height - sourceOrigin.Y, top, size.cy);
    for (int y = top; y < bottom; ++y) {
        // Target row y shows source row y + sourceOrigin.Y, and columns shift the same way, at 4
        // bytes a pixel.
        const std::uint8_t* source = picture.Row(y + sourceOrigin.Y) + (left + sourceOrigin.X) * 4;
        std::uint8_t* target = png.ScanLineForWrite(y) + left * 4;
        // At 255 the scaling below would return every byte unchanged, so the row is copied whole.
        if (constantAlpha == 255) {
            std::memcpy(target, source, static_cast<std::size_t>(right - left) * 4);
            continue;
        }
        // The colours are premultiplied, so all four channels scale together and none ends up
        // above its alpha. Adding 127 rounds to nearest: 200 at alpha 128 is (25600 + 127) / 255 =
        // 100.
        for (int i = 0; i < (right - left) * 4; ++i)
            target[i] = static_cast<std::uint8_t>((source[i] * constantAlpha + 127) / 255);
    }
    // The temporary file sits beside the final one, so the rename stays within one folder. If
    // saving throws, the rename is not reached and the earlier file remains.
    const std::string temporary = FFileName + ".part";
    png.SaveToFile(temporary);
    std::rename(temporary.c_str(), FFileName.c_str());
}

void TLayerDump::SetCursor(TWindowHandle window, TCursor cursor) { FInner->SetCursor(window, cursor); }
void TLayerDump::SetCapture(TWindowHandle window) { FInner->SetCapture(window); }
void TLayerDump::ReleaseCapture() { FInner->ReleaseCapture(); }
TPoint TLayerDump::CursorPos() const { return FInner->CursorPos(); }
// The inner system calls dispatch directly; a layered picture presented through this object from
// inside it is written like any other.
void TLayerDump::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    FInner->RunMoveLoop(window, dispatch);
}
bool TLayerDump::RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                             const std::function<void(const TWindowEvent&)>& dispatch) {
    return FInner->RunSizeLoop(window, edge, dispatch);
}
void TLayerDump::SetMinimumSize(TWindowHandle window, TSize size) { FInner->SetMinimumSize(window, size); }
void TLayerDump::SetFrameExtents(TWindowHandle window, const TRect& extents) {
    FInner->SetFrameExtents(window, extents);
}
bool TLayerDump::NextEvent(TWindowEvent& event, int timeoutMs) { return FInner->NextEvent(event, timeoutMs); }
std::uint64_t TLayerDump::TickCount() const { return FInner->TickCount(); }

}  // namespace Kestrova::Demo
