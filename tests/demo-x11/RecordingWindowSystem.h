// SPDX-License-Identifier: MIT
// TRecordingWindowSystem passes every call on to a real window system and keeps a copy of the last
// picture each window was given, so a test can compare what the server shows with what was pushed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/platform/WindowSystem.h>

namespace KestrovaTest {

using namespace Kestrova::Platform;

// Stands between the program and a real window system: calls go through to the inner one, while
// pushed pictures are copied and some events counted on the way. Both Present calls go through
// Keep, which stores the visible pixels per window before the inner system gets them, and Last
// hands that copy to the test. NextEvent and the two loop calls feed the counters and the last
// pointer position, from which a test can tell how far the program has come with its input.
struct TPushedPicture {
    bool Layered = false;
    std::int32_t Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;  // B | G << 8 | R << 16 | A << 24 per pixel, as pushed
    // Does not check the range. Rows follow each other without padding, so with a Width of 10,
    // At(2, 1) reads index 12.
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

class TRecordingWindowSystem : public TWindowSystem {
public:
    // Takes ownership of inner, which must not be null, since the calls use it without a check.
    explicit TRecordingWindowSystem(std::unique_ptr<TWindowSystem> inner) : FInner(std::move(inner)) {}

    TWindowSystem& Inner() { return *FInner; }
    // The last picture pushed to window; null if none was.
    const TPushedPicture* Last(TWindowHandle window) const {
        // The pointer leads into the map: the next push to the same window overwrites the picture
        // in place, and destroying the window ends it. Copy the pixels to compare two pushes.
        auto it = FPictures.find(window);
        return it == FPictures.end() ? nullptr : &it->second;
    }
    int Pushes(TWindowHandle window) const {
        auto it = FCounts.find(window);
        return it == FCounts.end() ? 0 : it->second;
    }

    std::string Name() const override { return FInner->Name(); }
    TRect WorkArea() const override { return FInner->WorkArea(); }
    TWindowSystemCapabilities Capabilities() const override { return FInner->Capabilities(); }
    TWindowHandle CreateNativeWindow(const TWindowParams& params) override { return FInner->CreateNativeWindow(params); }
    void DestroyNativeWindow(TWindowHandle window) override {
        // Only the picture goes; the count in FCounts stays, so Pushes still answers for a
        // destroyed window while Last gives null.
        FPictures.erase(window);
        FInner->DestroyNativeWindow(window);
    }
    void SetBounds(TWindowHandle window, const TRect& bounds) override { FInner->SetBounds(window, bounds); }
    void SetTitle(TWindowHandle window, const std::string& title) override { FInner->SetTitle(window, title); }
    void SetVisible(TWindowHandle window, bool visible) override { FInner->SetVisible(window, visible); }
    void SetWindowState(TWindowHandle window, TWindowState state) override { FInner->SetWindowState(window, state); }
    void SetLayered(TWindowHandle window, bool layered) override { FInner->SetLayered(window, layered); }
    void Activate(TWindowHandle window) override { FInner->Activate(window); }
    double WindowScale(TWindowHandle window) const override { return FInner->WindowScale(window); }

    void PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) override {
        Keep(window, picture, TPoint{}, TSize{picture.Width, picture.Height}, false);
        FInner->PresentOrdinary(window, picture, scale);
    }
    void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                        TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) override {
        // The picture is in device pixels, so size is converted with scale before it is used to
        // cut out the visible part. The constant alpha is not worked into the copy.
        Keep(window, picture, sourceOrigin, TPixelGrid::DeviceSize(size, scale), true);
        FInner->PresentLayered(window, position, size, picture, sourceOrigin, constantAlpha, scale);
    }

    void SetCursor(TWindowHandle window, TCursor cursor) override { FInner->SetCursor(window, cursor); }
    void SetCapture(TWindowHandle window) override { FInner->SetCapture(window); }
    void ReleaseCapture() override { FInner->ReleaseCapture(); }
    TPoint CursorPos() const override { return FInner->CursorPos(); }
    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override {
        FInner->RunMoveLoop(window, dispatch);
        ++FLoopsEnded;
    }
    bool ShowWindowMenu(TWindowHandle window, TPoint position) override {
        return FInner->ShowWindowMenu(window, position);
    }
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override {
        const bool ran = FInner->RunSizeLoop(window, edge, dispatch);
        // A false return means no loop ran, so counting it would report the end of a drag that
        // never started.
        if (ran) ++FLoopsEnded;
        return ran;
    }
    void SetMinimumSize(TWindowHandle window, TSize size) override { FInner->SetMinimumSize(window, size); }
    void SetFrameExtents(TWindowHandle window, const TRect& extents) override {
        FInner->SetFrameExtents(window, extents);
    }
    bool NextEvent(TWindowEvent& event, int timeoutMs) override {
        const bool got = FInner->NextEvent(event, timeoutMs);
        // The event is looked at only when one was taken. Events a loop hands to its dispatch do
        // not come through here, so they change neither the release count nor the pointer
        // position.
        if (got && event.Kind == TEventKind::ButtonUp) ++FButtonUps;
        if (got && event.Kind == TEventKind::PointerMove) FLastPointer = event.Position;
        return got;
    }
    // Where the last pointer move the program has taken put the pointer, in screen coordinates.
    TPoint LastPointer() const { return FLastPointer; }
    // How many button releases the program has taken so far, and how many move or size loops
    // (which take the release of their drag themselves) have ended.
    int ButtonUps() const { return FButtonUps; }
    int LoopsEnded() const { return FLoopsEnded; }
    std::uint64_t TickCount() const override { return FInner->TickCount(); }

private:
    // Copies the part of picture the window shows: size pixels from origin, zero outside the picture.
    void Keep(TWindowHandle window, const TPixelView& picture, TPoint origin, TSize size, bool layered) {
        // The first push makes the entry and later ones reuse it, so only the newest picture is
        // kept per window.
        TPushedPicture& kept = FPictures[window];
        ++FCounts[window];
        kept.Layered = layered;
        kept.Width = size.cx;
        kept.Height = size.cy;
        // Zeroing everything first clears the previous picture and leaves 0 wherever the loops
        // below skip a pixel.
        kept.Pixels.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy), 0);
        for (int y = 0; y < size.cy; ++y) {
            const int sy = y + origin.Y;
            if (sy < 0 || sy >= picture.Height) continue;
            const std::uint8_t* row = picture.Row(sy);
            for (int x = 0; x < size.cx; ++x) {
                // With an origin of -2, columns 0 and 1 fall outside the picture and stay 0, and
                // column 2 takes the picture's column 0.
                const int sx = x + origin.X;
                if (sx < 0 || sx >= picture.Width) continue;
                const std::uint8_t* p = row + sx * 4;
                // Built from single bytes, so the value does not depend on the machine's byte
                // order: 0x99, 0x66, 0x33, 0xFF become 0xFF336699.
                kept.Pixels[static_cast<std::size_t>(y * size.cx + x)] =
                    std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            }
        }
    }

    std::unique_ptr<TWindowSystem> FInner;
    int FButtonUps = 0;
    int FLoopsEnded = 0;
    // Stays at (-1, -1) until NextEvent has delivered a first pointer move.
    TPoint FLastPointer{-1, -1};
    std::map<TWindowHandle, TPushedPicture> FPictures;
    std::map<TWindowHandle, int> FCounts;
};

}  // namespace KestrovaTest
