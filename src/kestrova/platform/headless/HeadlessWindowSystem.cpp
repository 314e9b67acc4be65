// SPDX-License-Identifier: MIT
#include <kestrova/platform/headless/HeadlessWindowSystem.h>

#include <kestrova/platform/KeyCodes.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova::Platform {

namespace {

// Copies the part of picture at origin that lies inside it, up to size, into a packed picture of
// that size; pixels outside the source stay transparent black.
// Makes target a copy of the size-sized part of picture at origin, zero where the picture has no
// pixels. The target's pixel vector is reused, so that a window presenting every frame of a drag
// does not get a fresh, cleared block each time.
void CopyPicture(THeadlessPicture& target, const TPixelView& picture, TPoint origin, TSize size) {
    // An empty size also drops the old pixels. The test must come first, since a negative side
    // would become a huge byte count below.
    if (size.cx <= 0 || size.cy <= 0) {
        target = THeadlessPicture{};
        return;
    }
    target.Width = size.cx;
    target.Height = size.cy;
    const std::size_t rowBytes = static_cast<std::size_t>(size.cx) * 4;
    // Resizing keeps the old bytes, so what the copy does not overwrite has to be cleared further
    // down.
    target.Pixels.resize(rowBytes * static_cast<std::size_t>(size.cy));
    // The wanted area cut to the picture, in picture coordinates. For origin (-2, 0), size 10 x 4
    // and an 8 x 4 picture it is columns 0 to 7, which land in target columns 2 to 9 while columns
    // 0 and 1 become zero.
    const TRect source = picture.Empty() ? TRect{}
                                         : IntersectRect(Bounds(origin.X, origin.Y, size.cx, size.cy),
                                                         TRect{0, 0, picture.Width, picture.Height});
    // True when the picture fills the whole target. Every byte is then overwritten, and the
    // clearing can be left out.
    const bool covered = !source.IsEmpty() && source.Left == origin.X && source.Top == origin.Y &&
                         source.Width() == size.cx && source.Height() == size.cy;
    if (!covered) std::fill(target.Pixels.begin(), target.Pixels.end(), std::uint8_t{0});
    if (source.IsEmpty()) return;
    const std::size_t bytes = static_cast<std::size_t>(source.Width()) * 4;
    for (std::int32_t y = source.Top; y < source.Bottom; ++y) {
        // Target rows are packed, while the source is reached through Row, so the two may have
        // different strides.
        std::uint8_t* dst = target.Pixels.data() + static_cast<std::size_t>(y - origin.Y) * rowBytes +
                            static_cast<std::size_t>(source.Left - origin.X) * 4;
        std::memcpy(dst, picture.Row(y) + 4 * source.Left, bytes);
    }
}

// Drawing operations on a picture it refers to but does not own. Each one clips its area first,
// because At checks nothing.
struct TScreenBuffer {
    THeadlessPicture& Picture;

    std::uint8_t* At(std::int32_t x, std::int32_t y) {
        return Picture.Pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Picture.Width) + static_cast<std::size_t>(x)) * 4;
    }
    TRect Clip(const TRect& r) const { return IntersectRect(r, TRect{0, 0, Picture.Width, Picture.Height}); }

    void Fill(const TRect& r, TColor color) {
        const TRect c = Clip(r);
        const std::uint32_t rgb = ColorToRGB(color);
        // Bytes lie in the order blue, green, red, alpha: clRed, 0x0000FF, becomes 0, 0, 255, 255.
        const std::uint8_t px[4] = {ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb), 255};
        for (std::int32_t y = c.Top; y < c.Bottom; ++y) {
            // An area wholly off the screen is clipped to the zero rectangle, so neither loop
            // runs.
            std::uint8_t* row = At(c.Left, y);
            for (std::int32_t x = 0; x < c.Width(); ++x) std::memcpy(row + 4 * x, px, 4);
        }
    }

    // Draws an opaque picture with its top-left corner at (left, top).
    void Copy(const THeadlessPicture& picture, std::int32_t left, std::int32_t top) {
        const TRect c = Clip(Bounds(left, top, picture.Width, picture.Height));
        if (c.IsEmpty()) return;
        for (std::int32_t y = c.Top; y < c.Bottom; ++y) {
            // Screen coordinates are turned back into picture coordinates: with left at -5, the
            // first visible column 0 comes from picture column 5.
            const std::uint8_t* src = picture.Pixel(c.Left - left, y - top);
            std::uint8_t* dst = At(c.Left, y);
            for (std::int32_t x = 0; x < c.Width(); ++x) {
                dst[4 * x] = src[4 * x];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x + 2];
                // The source alpha is ignored, so an ordinary window covers what lies below
                // whatever its alpha bytes hold.
                dst[4 * x + 3] = 255;
            }
        }
    }

    // Blends a premultiplied picture, scaled by constantAlpha, over the screen.
    void Blend(const THeadlessPicture& picture, std::int32_t left, std::int32_t top, std::uint8_t constantAlpha) {
        const TRect c = Clip(Bounds(left, top, picture.Width, picture.Height));
        if (c.IsEmpty()) return;
        const unsigned ca = constantAlpha;
        for (std::int32_t y = c.Top; y < c.Bottom; ++y) {
            const std::uint8_t* src = picture.Pixel(c.Left - left, y - top);
            std::uint8_t* dst = At(c.Left, y);
            for (std::int32_t x = 0; x < c.Width(); ++x) {
                // Adding 127 before dividing by 255 rounds to the nearest value: alpha 128 under a
                // constant alpha of 128 gives 16511 / 255 = 64.
                const unsigned a = (src[4 * x + 3] * ca + 127) / 255;
                for (int k = 0; k < 3; ++k) {
                    // The colour is already multiplied by its own alpha, so only the constant
                    // alpha is applied. Channel 100 with alpha 128 and constant alpha 255 stays
                    // 100; over a screen value of 200 the rest is 200 * 127 / 255, rounded to 100,
                    // and the sum is 200.
                    const unsigned s = (src[4 * x + k] * ca + 127) / 255;
                    const unsigned d = (dst[4 * x + k] * (255 - a) + 127) / 255;
                    // The limit matters for pixels whose colour is larger than their alpha: colour
                    // 200 with alpha 0 over 100 would otherwise wrap at 300.
                    dst[4 * x + k] = static_cast<std::uint8_t>(std::min(255u, s + d));
                }
                dst[4 * x + 3] = 255;
            }
        }
    }
};

}  // namespace

// Simulates a screen in memory, with a clock that moves only as events are asked for. Simulated
// input waits in FInputs, sorted by due tick; Translate turns it into window events on the base
// class queue, and NextEvent hands those out. Windows are stacked in FStack, bottom first, which
// decides both who gets the pointer and how Snapshot paints. Under ByScreen placement the screen
// chooses positions, and the program is told sizes and window-relative points only.
THeadlessWindowSystem::THeadlessWindowSystem(TSize screenSize, THeadlessPlacement placement)
    : FScreenSize(screenSize), FPlacement(placement) {
    // A side of 16384 is still accepted; 0 and 16385 are refused.
    if (FScreenSize.cx <= 0 || FScreenSize.cy <= 0 || FScreenSize.cx > 16384 || FScreenSize.cy > 16384) {
        throw std::invalid_argument("Headless screen size out of range");
    }
}

// Has to happen here: once the base destructor runs, DestroyNative no longer reaches this class.
THeadlessWindowSystem::~THeadlessWindowSystem() { DestroyAllWindows(); }

THeadlessWindow* THeadlessWindowSystem::Find(TWindowHandle window) const {
    // The cast holds because NewWindow makes nothing but THeadlessWindow records. An unknown
    // handle stays null.
    return static_cast<THeadlessWindow*>(FindRecord(window));
}

const THeadlessWindow* THeadlessWindowSystem::Window(TWindowHandle window) const { return Find(window); }

// A copy, from the bottom window to the top one.
std::vector<TWindowHandle> THeadlessWindowSystem::Windows() const { return FStack; }

std::unique_ptr<TWindowRecord> THeadlessWindowSystem::NewWindow() { return std::make_unique<THeadlessWindow>(); }

void THeadlessWindowSystem::CreateNative(TWindowRecord& window) {
    auto& w = static_cast<THeadlessWindow&>(window);
    // Set directly and not through ChangeScale, so a new window starts at the screen's scale
    // without a ScaleChange event.
    w.Scale = FScreenScale;
    // The requested position is dropped and only the size kept. Placed remembers where the window
    // belongs when it is not maximized.
    if (FPlacement == THeadlessPlacement::ByScreen) {
        w.Placed = PlacedOrigin;
        w.Bounds = Bounds(PlacedOrigin.X, PlacedOrigin.Y, w.Bounds.Width(), w.Bounds.Height());
    }
    FStack.push_back(w.Handle);
}

// With a work area starting at (0, 0) and margins of 8 pixels, a maximized window is placed at
// (-8, -8).
TPoint THeadlessWindowSystem::ScreenPlace(const THeadlessWindow& w) const {
    // A maximized window's visible frame lies on the work area, its margin outside.
    if (w.State == wsMaximized) return TPoint{WorkArea().Left - w.FrameExtents.Left, WorkArea().Top - w.FrameExtents.Top};
    return w.Placed;
}

void THeadlessWindowSystem::ApplyFrameExtents(TWindowRecord& window) {
    auto& w = static_cast<THeadlessWindow&>(window);
    // Only a maximized window's place depends on its margins. The new extents are already in the
    // record here, so ScreenPlace uses them.
    if (FPlacement == THeadlessPlacement::ByProgram || w.State != wsMaximized) return;
    const TPoint at = ScreenPlace(w);
    w.Bounds = Bounds(at.X, at.Y, w.Bounds.Width(), w.Bounds.Height());
}

// Clears the handle wherever it is kept, so that no later input is sent to a window that is gone.
// No leave or deactivation is emitted, as the caller removes the window's queued events anyway.
void THeadlessWindowSystem::DestroyNative(TWindowRecord& window) {
    const TWindowHandle handle = window.Handle;
    if (FCapture == handle) FCapture = NoWindow;
    if (FHover == handle) FHover = NoWindow;
    if (FActive == handle) FActive = NoWindow;
    std::erase(FStack, handle);
}

// Under ByScreen a point is given relative to the window: (130, 60) over a window at (100, 50) is
// reported as (30, 10). Under ByProgram, or for an unknown window, it stays in screen coordinates.
TPoint THeadlessWindowSystem::Reported(TPoint p, TWindowHandle window) const {
    const THeadlessWindow* w = Find(window);
    if (FPlacement == THeadlessPlacement::ByProgram || w == nullptr) return p;
    return TPoint{p.X - w->Bounds.Left, p.Y - w->Bounds.Top};
}

// A change made by the program itself, so no Configure event follows; UserSetBounds is the path
// that reports one.
void THeadlessWindowSystem::SetBounds(TWindowHandle window, const TRect& bounds) {
    THeadlessWindow* w = Find(window);
    if (w == nullptr) return;
    // A screen that places windows itself takes the size only.
    const TPoint at = FPlacement == THeadlessPlacement::ByProgram ? TPoint{bounds.Left, bounds.Top} : ScreenPlace(*w);
    w->Bounds = Bounds(at.X, at.Y, bounds.Width(), bounds.Height());
}

void THeadlessWindowSystem::ApplyVisible(TWindowRecord& window) {
    // The record already holds the new visibility. Hiding the active window leaves no window
    // active, and no other one is chosen in its place.
    if (!window.Visible && FActive == window.Handle) {
        FActive = NoWindow;
        Emit(TEventKind::Deactivate, window.Handle, FClock);
    }
}

void THeadlessWindowSystem::SetWindowState(TWindowHandle window, TWindowState state) {
    THeadlessWindow* w = Find(window);
    if (w == nullptr) return;
    // Set by the program, so no StateChange event is sent. The size is kept; under ByScreen the
    // window moves to the work area when maximized and back to Placed otherwise.
    w->State = state;
    if (FPlacement == THeadlessPlacement::ByProgram) return;
    const TPoint at = ScreenPlace(*w);
    w->Bounds = Bounds(at.X, at.Y, w->Bounds.Width(), w->Bounds.Height());
}

void THeadlessWindowSystem::SetLayered(TWindowHandle window, bool layered) {
    THeadlessWindow* w = Find(window);
    if (w == nullptr || w->Layered == layered) return;
    w->Layered = layered;
    // The other kind of picture no longer applies.
    w->LayeredPicture = THeadlessPicture{};
    w->Ordinary = THeadlessPicture{};
}

void THeadlessWindowSystem::Raise(TWindowHandle window) {
    auto it = std::find(FStack.begin(), FStack.end(), window);
    if (it == FStack.end()) return;
    // Moves the window to the top and keeps the order of the others: raising B in A, B, C, D gives
    // A, C, D, B.
    std::rotate(it, it + 1, FStack.end());
}

// Acts at once, while ActivateWindow queues an input that ends up here. A window that is already
// active is neither raised nor told again.
void THeadlessWindowSystem::Activate(TWindowHandle window) {
    if (Find(window) == nullptr || FActive == window) return;
    const TWindowHandle previous = FActive;
    FActive = window;
    Raise(window);
    // The old window hears of its loss before the new one hears of its gain.
    if (previous != NoWindow) Emit(TEventKind::Deactivate, previous, FClock);
    Emit(TEventKind::Activate, window, FClock);
}

void THeadlessWindowSystem::PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) {
    THeadlessWindow* w = Find(window);
    if (w == nullptr) return;
    // The pixels are copied, so the caller may reuse its buffer as soon as this returns.
    CopyPicture(w->Ordinary, picture, TPoint{0, 0}, TSize{picture.Width, picture.Height});
    w->PictureScale = TPixelGrid::Sanitize(scale);
    ++w->OrdinaryPresents;
}

void THeadlessWindowSystem::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                           TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) {
    THeadlessWindow* w = Find(window);
    // All the refusals come before the first change, so a refused call leaves picture, bounds and
    // present count as they were.
    if (w == nullptr || size.cx <= 0 || size.cy <= 0) return;
    if (size.cx > 16384 || size.cy > 16384) return;
    scale = TPixelGrid::Sanitize(scale);
    // Bounds are kept in logical units but the picture in device pixels. A side of 16384 at scale
    // 2 just reaches the device limit of 32768.
    const TSize device = TPixelGrid::DeviceSize(size, scale);
    if (device.cx > 32768 || device.cy > 32768) return;
    if (FPlacement == THeadlessPlacement::ByScreen) position = ScreenPlace(*w);
    w->Bounds = Bounds(position.X, position.Y, size.cx, size.cy);
    CopyPicture(w->LayeredPicture, picture, sourceOrigin, device);
    w->PictureScale = scale;
    w->ConstantAlpha = constantAlpha;
    ++w->LayeredPresents;
}

// Applies to windows created later and to Snapshot; existing windows keep their scale until
// SetWindowScale changes it.
void THeadlessWindowSystem::SetScreenScale(double scale) { FScreenScale = TPixelGrid::Sanitize(scale); }

void THeadlessWindowSystem::SetWindowScale(TWindowHandle window, double scale) {
    if (THeadlessWindow* w = Find(window)) ChangeScale(*w, scale);
}

void THeadlessWindowSystem::SetCapture(TWindowHandle window) {
    // An unknown handle leaves the present capture in place.
    if (Find(window) != nullptr) FCapture = window;
}

void THeadlessWindowSystem::ReleaseCapture() { FCapture = NoWindow; }

void THeadlessWindowSystem::Queue(const THeadlessInput& input) {
    // Finds the place after the last input due at the same tick, so equal ticks keep their order
    // of arrival. Into 5, 10, 10, 20 a new 10 goes just before the 20. Click relies on this to
    // keep its press ahead of its release.
    auto it = std::upper_bound(FInputs.begin(), FInputs.end(), input.Due,
                               [](std::uint64_t due, const THeadlessInput& other) { return due < other.Due; });
    FInputs.insert(it, input);
}

void THeadlessWindowSystem::MovePointer(TPoint p) {
    // Due at the current tick, but nothing is translated until events are asked for. The button
    // has no meaning for a move and only fills the field.
    Queue(PointerInput(THeadlessInputKind::Move, FClock, p, mbLeft));
}

void THeadlessWindowSystem::PressButton(TPoint p, TMouseButton button) {
    Queue(PointerInput(THeadlessInputKind::Press, FClock, p, button));
}

void THeadlessWindowSystem::ReleaseButton(TPoint p, TMouseButton button) {
    Queue(PointerInput(THeadlessInputKind::Release, FClock, p, button));
}

void THeadlessWindowSystem::Click(TPoint p) {
    PressButton(p);
    ReleaseButton(p);
}

// Four inputs at one and the same tick. They arrive as plain button events; no separate event
// marks a double click.
void THeadlessWindowSystem::DoubleClick(TPoint p) {
    Click(p);
    Click(p);
}

void THeadlessWindowSystem::ActivateWindow(TWindowHandle window) {
    Queue(WindowInput(THeadlessInputKind::Activate, FClock, window));
}

void THeadlessWindowSystem::DeactivateWindow(TWindowHandle window) {
    Queue(WindowInput(THeadlessInputKind::Deactivate, FClock, window));
}

void THeadlessWindowSystem::RequestClose(TWindowHandle window) { RequestCloseAt(window, FClock); }

void THeadlessWindowSystem::RequestCloseAt(TWindowHandle window, std::uint64_t tick) {
    // The tick may lie ahead, in which case the request waits until the clock gets there.
    Queue(WindowInput(THeadlessInputKind::Close, tick, window));
}

void THeadlessWindowSystem::UserSetBounds(TWindowHandle window, const TRect& bounds) {
    // The window is looked up only on translation, so an input for one destroyed in the meantime
    // has no effect.
    THeadlessInput input = WindowInput(THeadlessInputKind::Bounds, FClock, window);
    input.Bounds = bounds;
    Queue(input);
}

void THeadlessWindowSystem::UserSetState(TWindowHandle window, TWindowState state) {
    THeadlessInput input = WindowInput(THeadlessInputKind::State, FClock, window);
    input.State = state;
    Queue(input);
}

void THeadlessWindowSystem::KeyDown(std::uint16_t key, std::uint8_t modifiers, bool repeat) {
    // No window is named: a key goes to whichever window is active when the input is translated,
    // not when it is queued.
    THeadlessInput input = WindowInput(THeadlessInputKind::KeyDown, FClock, NoWindow);
    input.Key = key;
    input.Modifiers = modifiers;
    input.Repeat = repeat;
    Queue(input);
}

void THeadlessWindowSystem::KeyUp(std::uint16_t key, std::uint8_t modifiers) {
    THeadlessInput input = WindowInput(THeadlessInputKind::KeyUp, FClock, NoWindow);
    input.Key = key;
    input.Modifiers = modifiers;
    Queue(input);
}

void THeadlessWindowSystem::TypeText(const std::string& text, std::uint8_t modifiers) {
    THeadlessInput input = WindowInput(THeadlessInputKind::Text, FClock, NoWindow);
    // The whole string travels as one input and arrives as one TextInput event.
    input.Text = text;
    input.Modifiers = modifiers;
    Queue(input);
}

// Queues key down, the text the key would type, and key up, in that order. Key 'A' types "a", or
// "A" with kmShift.
void THeadlessWindowSystem::KeyStroke(std::uint16_t key, std::uint8_t modifiers) {
    KeyDown(key, modifiers);
    std::string text;
    const bool shift = (modifiers & kmShift) != 0;
    // With kmCtrl held no text is typed, only the two key events. A shifted digit gives no text
    // either.
    if ((modifiers & kmCtrl) == 0) {
        if (key >= 'A' && key <= 'Z') {
            text = std::string(1, static_cast<char>(shift ? key : key - 'A' + 'a'));
        } else if (key >= '0' && key <= '9' && !shift) {
            text = std::string(1, static_cast<char>(key));
        } else if (key == vkSpace) {
            text = " ";
        } else if (key == vkReturn) {
            text = "\r";
        } else if (key == vkTab) {
            text = "\t";
        } else if (key == vkEscape) {
            text = "\x1b";
        } else if (key == vkBack) {
            text = "\b";
        }
    }
    if (!text.empty()) TypeText(text, modifiers);
    KeyUp(key, modifiers);
}

bool THeadlessWindowSystem::ShowWindowMenu(TWindowHandle window, TPoint position) {
    // Kept in a list with its position; no menu is drawn, and the answer is always false.
    FMenuRequests.emplace_back(window, position);
    return false;
}

TWindowHandle THeadlessWindowSystem::WindowAt(TPoint p) const {
    // Searches from the top of the stack down, so the uppermost window that accepts the point
    // wins. Find cannot give null here, since a handle leaves FStack before its record is erased.
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
        const THeadlessWindow* w = Find(*it);
        if (w->Visible && w->State != wsMinimized && PtInRect(w->Bounds, p) && TakesPointerAt(*w, p)) return w->Handle;
    }
    return NoWindow;
}

bool THeadlessWindowSystem::TakesPointerAt(const THeadlessWindow& w, TPoint p) {
    // A layered window takes the pointer only where its picture is not fully transparent, as on
    // every desktop: a click on a transparent pixel reaches what lies below.
    const THeadlessPicture& picture = w.LayeredPicture;
    // A layered window that has not been given a picture yet takes the pointer over all of its
    // bounds.
    if (!w.Layered || picture.Empty()) return true;
    // Widened to 64 bits so that the subtraction cannot overflow for points and bounds far apart.
    const std::int64_t x = std::int64_t{p.X} - w.Bounds.Left;
    const std::int64_t y = std::int64_t{p.Y} - w.Bounds.Top;
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return false;
    // An alpha of 1 is enough to take the pointer, while a constant alpha of 0 lets every point
    // through.
    return w.ConstantAlpha != 0 && picture.Pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))[3] != 0;
}

void THeadlessWindowSystem::Emit(TEventKind kind, TWindowHandle window, std::uint64_t time) {
    TWindowEvent e;
    e.Kind = kind;
    e.Window = window;
    // Events not caused by the pointer still carry its last known position.
    e.Position = Reported(FCursorPos, window);
    PushAt(std::move(e), time);
}

// Turns one input into events stamped with its due tick. An input may give none, for instance when
// its window is gone or no window is active, so callers must not count on an event.
void THeadlessWindowSystem::Translate(const THeadlessInput& input) {
    switch (input.Kind) {
        case THeadlessInputKind::Move:
        case THeadlessInputKind::Press:
        case THeadlessInputKind::Release: {
            FCursorPos = input.Position;
            const TWindowHandle under = WindowAt(input.Position);
            // Without a capture the window under the pointer gets the event; leaving a window is
            // reported to it first.
            if (FCapture == NoWindow && under != FHover) {
                if (FHover != NoWindow) Emit(TEventKind::PointerLeave, FHover, input.Due);
                // During a capture FHover is left alone, so a window the pointer has left
                // meanwhile is told with the first pointer input after the capture ends.
                FHover = under;
            }
            // The capturing window gets the event even when the pointer is over another window or
            // the empty desktop, so its relative position may be negative.
            const TWindowHandle target = FCapture != NoWindow ? FCapture : under;
            if (target == NoWindow) return;
            TWindowEvent e;
            e.Kind = input.Kind == THeadlessInputKind::Move    ? TEventKind::PointerMove
                     : input.Kind == THeadlessInputKind::Press ? TEventKind::ButtonDown
                                                               : TEventKind::ButtonUp;
            e.Window = target;
            e.Position = Reported(input.Position, target);
            e.Button = input.Button;
            PushAt(std::move(e), input.Due);
            return;
        }
        case THeadlessInputKind::KeyDown:
        case THeadlessInputKind::KeyUp:
        case THeadlessInputKind::Text: {
            // Without an active window, keys and text are dropped, not kept for later.
            if (FActive == NoWindow) return;
            TWindowEvent e;
            e.Kind = input.Kind == THeadlessInputKind::KeyDown ? TEventKind::KeyDown
                     : input.Kind == THeadlessInputKind::KeyUp ? TEventKind::KeyUp
                                                               : TEventKind::TextInput;
            e.Window = FActive;
            e.Position = Reported(FCursorPos, FActive);
            e.Key = input.Key;
            e.Modifiers = input.Modifiers;
            e.Repeat = input.Repeat;
            e.Text = input.Text;
            PushAt(std::move(e), input.Due);
            return;
        }
        case THeadlessInputKind::Activate: Activate(input.Window); return;
        case THeadlessInputKind::Deactivate:
            // The second test stops an input without a window from matching when no window is
            // active.
            if (FActive == input.Window && input.Window != NoWindow) {
                FActive = NoWindow;
                Emit(TEventKind::Deactivate, input.Window, input.Due);
            }
            return;
        case THeadlessInputKind::Close:
            // Only a request: the window stays until the program destroys it.
            if (Find(input.Window) != nullptr) Emit(TEventKind::CloseRequest, input.Window, input.Due);
            return;
        case THeadlessInputKind::Bounds:
            if (THeadlessWindow* w = Find(input.Window)) {
                w->Bounds = input.Bounds;
                // A maximized window's position is not its own, so Placed keeps the spot it
                // returns to when restored.
                if (w->State != wsMaximized) w->Placed = TPoint{input.Bounds.Left, input.Bounds.Top};
                TWindowEvent e;
                e.Kind = TEventKind::Configure;
                e.Window = input.Window;
                e.Position = Reported(FCursorPos, input.Window);
                // Where the screen places windows the program is told the size only.
                e.Bounds = FPlacement == THeadlessPlacement::ByProgram
                               ? input.Bounds
                               : Bounds(0, 0, input.Bounds.Width(), input.Bounds.Height());
                PushAt(std::move(e), input.Due);
            }
            return;
        case THeadlessInputKind::State:
            if (THeadlessWindow* w = Find(input.Window)) {
                w->State = input.State;
                // As in SetWindowState, only the position changes and the size stays. The program
                // hears of the state alone, with no Configure event.
                if (FPlacement == THeadlessPlacement::ByScreen) {
                    const TPoint at = ScreenPlace(*w);
                    w->Bounds = Bounds(at.X, at.Y, w->Bounds.Width(), w->Bounds.Height());
                }
                TWindowEvent e;
                e.Kind = TEventKind::StateChange;
                e.Window = input.Window;
                e.Position = Reported(FCursorPos, input.Window);
                e.State = input.State;
                PushAt(std::move(e), input.Due);
            }
            return;
    }
}

// Never really waits. At tick 100 with an input due at 130, a timeout of 50 moves the clock to 130
// and returns that input's event; a timeout of 20 moves it to 120 and returns false. Zero leaves
// the clock alone, and a negative timeout with no input queued returns false at once.
bool THeadlessWindowSystem::NextEvent(TWindowEvent& event, int timeoutMs) {
    for (;;) {
        if (TakeEvent(event)) return true;
        if (!FInputs.empty() && FInputs.front().Due <= FClock) {
            // Copied, because the entry is removed before Translate uses it. One input is
            // translated at a time and its events are handed out before the next, so separate
            // moves are not merged by TakeEvent.
            const THeadlessInput input = FInputs.front();
            FInputs.pop_front();
            Translate(input);
            continue;
        }
        // Waiting: the clock runs to the next queued input when it comes within the wait.
        if (!FInputs.empty() && (timeoutMs < 0 || FInputs.front().Due <= FClock + static_cast<std::uint64_t>(timeoutMs))) {
            FClock = FInputs.front().Due;
            continue;
        }
        // The wait passed without an event, so the whole timeout is added to the clock.
        if (timeoutMs > 0) FClock += static_cast<std::uint64_t>(timeoutMs);
        return false;
    }
}

// Plays the window system's own loop for dragging a window, and returns only when the left button
// is released, the input runs out or the window disappears.
void THeadlessWindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    THeadlessWindow* w = Find(window);
    if (w == nullptr) return;
    // Each new place is worked out from the starting pointer and bounds, not from the previous
    // step, so no error builds up.
    const TPoint start = FCursorPos;
    const TRect origin = w->Bounds;
    // From here on the loop reads the pointer itself, so no window may hold it.
    FCapture = NoWindow;
    // Events already translated are delivered first.
    DeliverQueued(dispatch);
    // The loop waits for input without limit; running out of input counts as the release.
    while (!FInputs.empty() || (OnInputWanted && OnInputWanted() && !FInputs.empty())) {
        const THeadlessInput input = FInputs.front();
        FInputs.pop_front();
        // The clock only moves forward; an input that is already due leaves it unchanged.
        if (input.Due > FClock) FClock = input.Due;
        if (input.Kind == THeadlessInputKind::Move || input.Kind == THeadlessInputKind::Release) {
            FCursorPos = input.Position;
            // Looked up again on every step, because a dispatched event may have destroyed the
            // window.
            THeadlessWindow* moving = Find(window);
            if (moving == nullptr) return;
            // With the drag begun at (110, 60) on a window at (100, 50), a pointer at (130, 55)
            // puts the window at (120, 45).
            const TRect moved = Bounds(origin.Left + input.Position.X - start.X, origin.Top + input.Position.Y - start.Y,
                                       origin.Width(), origin.Height());
            if (moved != moving->Bounds) {
                moving->Bounds = moved;
                // Placed follows the drag, so the window returns here after being maximized and
                // restored.
                moving->Placed = TPoint{moved.Left, moved.Top};
                // A screen that places windows itself tells no one where they went.
                if (FPlacement == THeadlessPlacement::ByProgram) {
                    TWindowEvent e;
                    e.Kind = TEventKind::Configure;
                    e.Window = window;
                    e.Bounds = moved;
                    e.Position = FCursorPos;
                    // The event is handed straight to dispatch without passing PushAt, so its time
                    // has to be set here.
                    e.Time = FClock;
                    dispatch(e);
                }
            }
            // Releasing another button moves the window but does not end the drag. Moves and
            // releases are used up by the loop, so the window gets no pointer events for them.
            if (input.Kind == THeadlessInputKind::Release && input.Button == mbLeft) break;
            continue;
        }
        // Other input, such as keys, presses or close requests, is handled as usual while the drag
        // goes on.
        Translate(input);
        DeliverQueued(dispatch);
    }
    // The hover is brought up to date without a PointerLeave, since moves during the drag did not
    // pass through Translate.
    FHover = WindowAt(FCursorPos);
}

THeadlessPicture THeadlessWindowSystem::Snapshot() const {
    // The screen at its scale: every logical position and size becomes device pixels on its grid.
    const TPixelGrid grid(FScreenScale);
    const TSize size = TPixelGrid::DeviceSize(FScreenSize, FScreenScale);
    THeadlessPicture screen;
    screen.Width = size.cx;
    screen.Height = size.cy;
    screen.Pixels.assign(static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(screen.Height) * 4, 0);
    TScreenBuffer buffer{screen};
    buffer.Fill(TRect{0, 0, screen.Width, screen.Height}, DesktopColor);
    TCanvas canvas;
    // The canvas and the buffer draw into the same pixels, so the vector must not be resized from
    // here on.
    canvas.SetHandle(TPixelView{screen.Pixels.data(), screen.Width, screen.Height, static_cast<std::ptrdiff_t>(screen.Width) * 4});
    canvas.SetGrid(grid);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetName("DejaVu Sans");
    canvas.Font().SetHeight(-12);
    canvas.Font().SetStyle(TFontStyles{fsBold});
    canvas.Font().SetColor(clWhite);
    // From the bottom up, so that higher windows paint over lower ones.
    for (const TWindowHandle handle : FStack) {
        const THeadlessWindow& w = *Find(handle);
        if (!w.Visible || w.State == wsMinimized) continue;
        const TRect shown = grid.Rect(w.Bounds);
        if (w.Layered) {
            // A layered window is drawn without a frame even if Decorated is set, and shows
            // nothing until a picture has been presented.
            if (!w.LayeredPicture.Empty()) buffer.Blend(w.LayeredPicture, shown.Left, shown.Top, w.ConstantAlpha);
            continue;
        }
        if (w.Decorated) {
            // The window system's frame lies outside the window's bounds.
            const TRect frame{w.Bounds.Left - FrameWidth, w.Bounds.Top - TitleBarHeight - FrameWidth,
                              w.Bounds.Right + FrameWidth, w.Bounds.Bottom + FrameWidth};
            buffer.Fill(grid.Rect(frame), 0x404040);
            const bool active = w.Handle == FActive;
            buffer.Fill(grid.Rect(TRect{w.Bounds.Left, w.Bounds.Top - TitleBarHeight, w.Bounds.Right, w.Bounds.Top}),
                        active ? TColor{0xA56E3A} : TColor{0xA0A0A0});
            // A close box at the right end of the title bar.
            const int box = TitleBarHeight - 6;
            const TRect close = Bounds(w.Bounds.Right - box - 3, w.Bounds.Top - TitleBarHeight + 3, box, box);
            buffer.Fill(grid.Rect(close), 0xC0C0C0);
            // Left in logical units, unlike the fills, because the canvas was given the grid. On a
            // very narrow window the rectangle is empty and no title is drawn.
            TRect title{w.Bounds.Left + 6, w.Bounds.Top - TitleBarHeight, close.Left - 4, w.Bounds.Top};
            if (!title.IsEmpty()) canvas.DrawTextRect(w.Title, title, dtLeft | dtVCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix);
        }
        if (!w.Ordinary.Empty()) {
            // Copied pixel for pixel at the picture's own size; it is not stretched when the
            // bounds have changed since it was presented.
            buffer.Copy(w.Ordinary, shown.Left, shown.Top);
        } else {
            // Nothing presented yet, so a plain light grey area stands in for the content.
            buffer.Fill(shown, 0xF0F0F0);
        }
    }
    // Text drawing leaves alpha 0 where it paints; the screen is opaque.
    for (std::size_t i = 3; i < screen.Pixels.size(); i += 4) screen.Pixels[i] = 255;
    return screen;
}

void THeadlessWindowSystem::SaveSnapshot(const std::string& fileName) const {
    const THeadlessPicture screen = Snapshot();
    TPNGObject png;
    png.SetSize(screen.Width, screen.Height);
    const std::size_t bytes = static_cast<std::size_t>(screen.Width) * 4;
    // Copied row by row, since each target row is fetched on its own. The bytes are not converted,
    // so both pictures must share the four-byte pixel layout.
    for (std::int32_t y = 0; y < screen.Height; ++y) std::memcpy(png.ScanLineForWrite(y), screen.Pixel(0, y), bytes);
    png.SaveToFile(fileName);
}

}  // namespace Kestrova::Platform
