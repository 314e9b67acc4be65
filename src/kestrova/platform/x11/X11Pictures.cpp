// SPDX-License-Identifier: MIT
// Pictures of the X11 backend: opaque pushes to ordinary windows, premultiplied pushes to layered
// ones (through MIT-SHM or XPutImage), and the cut-out that stands in for alpha without a compositor.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <kestrova/platform/x11/X11Calls.h>

#include <algorithm>
#include <cstring>

#include <kestrova/platform/OpaqueBands.h>
#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

// v * a / 255, rounded to nearest, for bytes.
inline std::uint8_t ScaleByte(std::uint32_t v, std::uint32_t a) {
    const std::uint32_t t = v * a + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// The alpha bytes of two BGRA pixels in a 64-bit word, whatever the byte order.
std::uint64_t AlphaMask() {
    constexpr std::uint8_t bytes[8] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    std::uint64_t mask = 0;
    std::memcpy(&mask, bytes, 8);
    return mask;
}

// Copies n bytes of BGRA pixels (n a multiple of 4) from s over d; true when an alpha byte differed.
// A row equal to what it replaces (the usual case: most of a picture stays) costs one compare;
// another is compared in blocks of 64 bytes, a fixed length the compiler turns into vector code.
bool CopyNoticingAlpha(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    if (std::memcmp(d, s, n) == 0) return false;
    std::uint64_t diff = 0;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint64_t before[8], after[8];
        std::memcpy(before, d + i, 64);
        std::memcpy(after, s + i, 64);
        for (int k = 0; k < 8; ++k) diff |= before[k] ^ after[k];
    }
    bool changed = (diff & AlphaMask()) != 0;
    for (; i < n; i += 4) changed |= d[i + 3] != s[i + 3];
    std::memcpy(d, s, n);
    return changed;
}

// Clears n bytes of BGRA pixels; true when one of them was not fully transparent.
bool ClearNoticingAlpha(std::uint8_t* d, std::size_t n) {
    bool changed = false;
    for (std::size_t i = 3; i < n; i += 4) changed |= d[i] != 0;
    std::memset(d, 0, n);
    return changed;
}

// Scales n bytes of BGRA pixels from s by alpha into d; true when an alpha byte differed.
bool ScaleNoticingAlpha(std::uint8_t* d, const std::uint8_t* s, std::size_t n, std::uint8_t alpha) {
    bool changed = false;
    for (std::size_t i = 0; i < n; i += 4) {
        const std::uint8_t a = ScaleByte(s[i + 3], alpha);
        changed |= d[i + 3] != a;
        d[i] = ScaleByte(s[i], alpha);
        d[i + 1] = ScaleByte(s[i + 1], alpha);
        d[i + 2] = ScaleByte(s[i + 2], alpha);
        d[i + 3] = a;
    }
    return changed;
}

}  // namespace

void TX11WindowSystem::SetUseSharedMemory(bool value) {
    if (FUseShm == value) return;
    FUseShm = value;
    ForEachRecord<TX11Window>([value](TX11Window& w) {
        w.Image->SetUseSharedMemory(value);
        w.Shown = {};
    });
}

void TX11WindowSystem::PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) {
    (void)scale;  // the picture is in device pixels, as the window is
    TX11Window* w = Find(window);
    if (!w || picture.Empty()) return;
    const std::int32_t width = std::min(picture.Width, w->Device.Width());
    const std::int32_t height = std::min(picture.Height, w->Device.Height());
    if (width <= 0 || height <= 0 || !w->Image->Reserve(width, height)) return;
    if (w->Image->Direct()) {
        const TPixelView dst = w->Image->View();
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(dst.Row(y), picture.Row(y), static_cast<std::size_t>(width) * 4);
    } else {
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* s = picture.Row(y);
            for (std::int32_t x = 0; x < width; ++x, s += 4)
                w->Image->PutPixel(x, y, 0xFF000000u | (std::uint32_t{s[2]} << 16) | (std::uint32_t{s[1]} << 8) | s[0]);
        }
    }
    w->Shown = TSize{width, height};
    w->Image->Put(w->Native, w->Gc, 0, 0, width, height);
    ReportErrors();
}

bool TX11WindowSystem::ComposeLayered(TX11Window& w, TSize size, const TPixelView& picture, TPoint sourceOrigin,
                                      std::uint8_t constantAlpha) {
    const std::uint8_t* before = w.Image->Direct() ? w.Image->View().Top : nullptr;
    if (!w.Image->Reserve(size.cx, size.cy)) return false;
    // The target is the X image itself when it stores BGRA words, else a BGRA copy converted after.
    // It still holds the last picture when its size and memory stayed, so comparing with it tells
    // whether the alpha changed.
    TPixelView dst;
    bool changed = true;
    if (w.Image->Direct()) {
        dst = w.Image->View();
        changed = before != dst.Top || size.cx != w.Shown.cx || size.cy != w.Shown.cy;
    } else {
        w.Composed.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy) * 4, 0);
        dst = TPixelView{w.Composed.data(), size.cx, size.cy, static_cast<std::ptrdiff_t>(size.cx) * 4};
    }
    // Clip the source once: rows and columns of the window that the picture covers; the rest is
    // fully transparent.
    const std::int64_t x0 = std::clamp<std::int64_t>(-std::int64_t{sourceOrigin.X}, 0, size.cx);
    const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{picture.Width} - sourceOrigin.X, x0, size.cx);
    const std::int64_t y0 = std::clamp<std::int64_t>(-std::int64_t{sourceOrigin.Y}, 0, size.cy);
    const std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t{picture.Height} - sourceOrigin.Y, y0, size.cy);
    const bool any = !picture.Empty() && x1 > x0 && y1 > y0;
    const std::size_t rowBytes = static_cast<std::size_t>(size.cx) * 4;
    const std::size_t leftBytes = static_cast<std::size_t>(x0) * 4;
    const std::size_t midBytes = static_cast<std::size_t>(x1 - x0) * 4;
    bool differs = false;
    for (std::int32_t y = 0; y < size.cy; ++y) {
        std::uint8_t* d = dst.Row(y);
        if (!any || y < y0 || y >= y1) {
            differs |= ClearNoticingAlpha(d, rowBytes);
            continue;
        }
        differs |= ClearNoticingAlpha(d, leftBytes);
        differs |= ClearNoticingAlpha(d + leftBytes + midBytes, rowBytes - leftBytes - midBytes);
        const std::uint8_t* s = picture.Row(static_cast<std::int32_t>(sourceOrigin.Y + y)) +
                                (static_cast<std::ptrdiff_t>(sourceOrigin.X) + x0) * 4;
        differs |= constantAlpha == 255 ? CopyNoticingAlpha(d + leftBytes, s, midBytes)
                                        : ScaleNoticingAlpha(d + leftBytes, s, midBytes, constantAlpha);
    }
    if (changed || differs) w.AlphaChanged = true;
    if (!w.Image->Direct()) {
        for (std::int32_t y = 0; y < size.cy; ++y) {
            const std::uint8_t* s = dst.Row(y);
            for (std::int32_t x = 0; x < size.cx; ++x, s += 4)
                w.Image->PutPixel(x, y, (std::uint32_t{s[3]} << 24) | (std::uint32_t{s[2]} << 16) |
                                            (std::uint32_t{s[1]} << 8) | s[0]);
        }
    }
    return true;
}

void TX11WindowSystem::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                      TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) {
    (void)scale;
    TX11Window* w = Find(window);
    if (!w || size.cx <= 0 || size.cy <= 0) return;
    // The window's device size is round(size x scale) a side at the window's scale, the size of a
    // picture made at it. One made before a ScaleChange was handled is shown from its corner, cut
    // or filled with transparent pixels, never stretched; the next one fits again.
    const TRect logical = Bounds(position.X, position.Y, size.cx, size.cy);
    const TRect device = FScale.Follow(logical, w->Bounds, w->Device);
    if (device.Width() > X11MaxSide || device.Height() > X11MaxSide) return;
    if (!ComposeLayered(*w, TSize{device.Width(), device.Height()}, picture, sourceOrigin, constantAlpha)) return;
    w->Shown = TSize{device.Width(), device.Height()};
    if (logical != w->Bounds || device != w->Device) MoveResizeDevice(*w, device, logical, true);
    if (X11NowMs() - FLastCompositorCheck >= 100) CheckCompositor();
    ApplyShape(*w);
    if (w->Visible && !w->MapAsked && (w->State != wsMinimized || FCapabilities.WindowManager)) MapNative(*w);
    w->Image->Put(w->Native, w->Gc, 0, 0, w->Shown.cx, w->Shown.cy);
    ReportErrors();
}

void TX11WindowSystem::ApplyShape(TX11Window& w) {
    if (!FHasShape || !w.Native) return;
    // Without a compositor the window is cut to its visible pixels; with one it is blended, and
    // takes input only where it is not fully transparent, so clicks there reach what lies below.
    int kind = -1;
    if (w.Layered && w.Shown.cx > 0) kind = !FCapabilities.Compositor ? ShapeBounding : FHasInputShape ? ShapeInput : -1;
    if (kind != w.ShapeKind) {
        if (w.ShapeKind >= 0) XShapeCombineMask(FDisplay, w.Native, w.ShapeKind, 0, 0, None, ShapeSet);
        w.ShapeKind = -1;
        w.ShapeBands.clear();
        w.AlphaChanged = true;
    }
    if (kind < 0 || !w.AlphaChanged) return;
    TPixelView view = w.Image->Direct() ? w.Image->View()
                                        : TPixelView{w.Composed.data(), w.Shown.cx, w.Shown.cy,
                                                     static_cast<std::ptrdiff_t>(w.Shown.cx) * 4};
    view.Width = w.Shown.cx;
    view.Height = w.Shown.cy;
    std::vector<TRect> bands = OpaqueBands(view);
    w.AlphaChanged = false;
    if (w.ShapeKind == kind && bands == w.ShapeBands) return;
    std::vector<XRectangle> rects(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i)
        rects[i] = XRectangle{static_cast<short>(bands[i].Left), static_cast<short>(bands[i].Top),
                              static_cast<unsigned short>(bands[i].Width()),
                              static_cast<unsigned short>(bands[i].Height())};
    XShapeCombineRectangles(FDisplay, w.Native, kind, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                            YXBanded);
    w.ShapeKind = kind;
    w.ShapeBands = std::move(bands);
}

void TX11WindowSystem::CheckCompositor() {
    FLastCompositorCheck = X11NowMs();
    const bool present = CompositorOwned();
    if (present == FCapabilities.Compositor) return;
    FCapabilities.Compositor = present;
    ForEachRecord<TX11Window>([this](TX11Window& w) {
        if (!w.Layered) return;
        ApplyShape(w);
        if (w.Shown.cx > 0) Repaint(w);
    });
    XFlush(FDisplay);
}

void TX11WindowSystem::Repaint(TX11Window& w) {
    if (w.Shown.cx > 0 && w.Shown.cy > 0) w.Image->Put(w.Native, w.Gc, 0, 0, w.Shown.cx, w.Shown.cy);
}

}  // namespace Kestrova::Platform
