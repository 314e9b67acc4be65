// SPDX-License-Identifier: MIT
// TX11Window: the X11 backend's native part of a top-level window (the record every backend keeps
// comes from TWindowRecord), and the small helpers that the backend's source files share. Internal
// to the backend.
#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kestrova/core/Types.h>
#include <kestrova/platform/WindowSystemBase.h>
#include <kestrova/platform/x11/X11Image.h>

namespace Kestrova::Platform {

inline constexpr std::int32_t X11MaxSide = 32767;               // X carries window sizes as 16-bit values
inline constexpr std::uint64_t X11ExpectedConfigureMs = 2000;  // how long a requested geometry waits for its answer
inline constexpr long X11GrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

inline std::uint64_t X11NowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

inline TRect X11ClampBounds(const TRect& r) {
    const std::int32_t w = std::clamp(r.Width(), 1, X11MaxSide);
    const std::int32_t h = std::clamp(r.Height(), 1, X11MaxSide);
    return Bounds(r.Left, r.Top, w, h);
}

struct TX11Window : TWindowRecord {
    Window Native = 0;
    Colormap Map = 0;  // layered windows own a colormap for their 32-bit visual
    GC Gc = nullptr;
    Visual* Vis = nullptr;
    int Depth = 0;
    TSize HintedSize;   // the size the WM_NORMAL_HINTS last fixed for a window that is not sizeable
    bool ManagerSizing = false;  // a size drag handed to the manager runs: the size is not held
    bool Mapped = false;
    bool MapAsked = false;  // we asked for the window to be mapped (and not unmapped since)
    bool FocusWhenMapped = false;  // asked to take the focus (no window manager) before it was viewable
    bool Active = false;
    bool PointerInside = false;
    TRect RestoreBounds;  // bounds before a maximize done without a window manager
    // Maximized by the program's own sizing, the window manager not asked: it does not know where
    // the visible frame lies and would fit the margin around it to the work area.
    bool OwnMaximize = false;
    // Until this time the window manager is still carrying out a state we asked for; the states
    // it passes through on the way are not changes from outside.
    std::uint64_t StateSettles = 0;
    Window Parent = 0;
    // Where the server shows the window, in device pixels (Bounds is its logical side): the geometry
    // last asked for or reported. Empty until the window is made.
    TRect Device;
    // Bounds we asked for whose configure events are still to come, each with the time after which
    // it is no longer waited for (a request that changes nothing may never be answered).
    std::vector<std::pair<TRect, std::uint64_t>> Expected;
    std::unique_ptr<TX11Image> Image;
    TSize Shown;                         // the size of the picture last pushed
    std::vector<std::uint8_t> Composed;  // BGRA copy of the last layered picture when the image is not BGRA
    // The shape in force: the bounding shape without a compositor, the input shape with one (-1:
    // none), with the bands it was made of so that an unchanged one is not sent again. The bands are
    // derived again only when a push changed the alpha (AlphaChanged).
    int ShapeKind = -1;
    std::vector<TRect> ShapeBands;
    bool AlphaChanged = true;
};

}  // namespace Kestrova::Platform
