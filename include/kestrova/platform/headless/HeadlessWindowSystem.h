// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::THeadlessWindowSystem
/// THeadlessWindowSystem: a virtual screen for tests and snapshots. It keeps every window's state and
/// last pictures for reading back, takes input that tests queue (each at a tick of a virtual clock
/// that only moves when the program waits or a test advances it), and composes the whole screen into
/// a picture that can be saved as PNG. Layered windows take the pointer where their picture is not
/// fully transparent. It can also stand for a window system that places windows itself and keeps the
/// pointer's place on the screen to itself, as Wayland does.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <kestrova/platform/WindowSystemBase.h>

namespace Kestrova::Platform {

/// A picture held by the virtual screen: BGRA, row 0 at the top, rows packed.
struct KESTROVA_API THeadlessPicture {
    /// The width in pixels.
    std::int32_t Width = 0;
    /// The height in pixels.
    std::int32_t Height = 0;
    /// Width * Height * 4 bytes.
    std::vector<std::uint8_t> Pixels;

    /// True when the picture has no pixel.
    bool Empty() const { return Width <= 0 || Height <= 0; }
    /// The four bytes of pixel (x, y). No range check.
    const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return Pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
    }
};

/// A window of the virtual screen: the record every backend keeps, and the last pictures it was given.
struct KESTROVA_API THeadlessWindow : TWindowRecord {
    THeadlessPicture Ordinary;       ///< the last picture of PresentOrdinary, device pixels
    THeadlessPicture LayeredPicture; ///< the last picture of PresentLayered, premultiplied, device pixels
    double PictureScale = 1.0;       ///< the scale the last picture was made at
    /// The constant alpha of the last PresentLayered.
    std::uint8_t ConstantAlpha = 255;
    /// How many times PresentOrdinary was called for the window.
    int OrdinaryPresents = 0;
    /// How many times PresentLayered was called for the window.
    int LayeredPresents = 0;
    TPoint Placed;  ///< where a screen that places windows itself put the window while not maximized
};

/// What a THeadlessInput does: pointer, window, key or text input.
enum class THeadlessInputKind : std::uint8_t {
    Move, Press, Release, Activate, Deactivate, Close, Bounds, State, KeyDown, KeyUp, Text
};

/// One input a test queues on the virtual screen; which fields count depends on Kind.
struct KESTROVA_API THeadlessInput {
    /// What the input does.
    THeadlessInputKind Kind = THeadlessInputKind::Move;
    std::uint64_t Due = 0;  ///< the clock tick at which it happens
    /// Move, Press, Release: the pointer's position on the screen.
    TPoint Position;
    /// Press, Release: the button.
    TMouseButton Button = mbLeft;
    /// Window inputs: the window.
    TWindowHandle Window = NoWindow;
    TRect Bounds;                 ///< Bounds: the window's new bounds
    TWindowState State = wsNormal;  ///< State: the window's new state
    std::uint16_t Key = 0;          ///< KeyDown, KeyUp: the key code
    std::uint8_t Modifiers = 0;     ///< key inputs: kmShift, kmCtrl, kmAlt, kmSuper
    bool Repeat = false;            ///< KeyDown: an auto-repeat
    std::string Text;               ///< Text: UTF-8
};

/// An input for window (activation, close, bounds, state) or for the pointer (move, press, release),
/// happening at tick due.
inline THeadlessInput WindowInput(THeadlessInputKind kind, std::uint64_t due, TWindowHandle window) {
    THeadlessInput input;
    input.Kind = kind;
    input.Due = due;
    input.Window = window;
    return input;
}

/// An input for the pointer (move, press, release) at position, happening at tick due.
inline THeadlessInput PointerInput(THeadlessInputKind kind, std::uint64_t due, TPoint position,
                                   TMouseButton button = mbLeft) {
    THeadlessInput input;
    input.Kind = kind;
    input.Due = due;
    input.Position = position;
    input.Button = button;
    return input;
}

/// How the virtual screen behaves where window systems differ.
enum class THeadlessPlacement : std::uint8_t {
    ByProgram,  ///< windows show where the program puts them; the pointer is known everywhere
    /// The screen places windows itself (new ones at PlacedOrigin, moved only by the user) and
    /// tells the program neither where they are nor where the pointer is outside its windows.
    ByScreen,
};

class KESTROVA_API THeadlessWindowSystem : public TWindowSystemBase {
public:
    /// A virtual screen of screenSize pixels, behaving as placement says. Made by the test or program
    /// that uses it, which hands it to TApplication.
    explicit THeadlessWindowSystem(TSize screenSize = TSize{1024, 768},
                                   THeadlessPlacement placement = THeadlessPlacement::ByProgram);
    ~THeadlessWindowSystem() override;

    std::string Name() const override { return "headless"; }
    TRect WorkArea() const override { return TRect{0, 0, FScreenSize.cx, FScreenSize.cy}; }
    /// The virtual screen blends layered windows itself and has no manager to hand moves to.
    TWindowSystemCapabilities Capabilities() const override {
        const bool byProgram = FPlacement == THeadlessPlacement::ByProgram;
        return {.WindowManager = false,
                .ManagerMoveSize = false,
                .Compositor = true,
                .PlacesWindows = byProgram,
                .GlobalPointer = byProgram};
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
    TPoint CursorPos() const override { return FCursorPos; }
    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override;
    /// No manager sizes windows here: the program sizes them itself.
    bool RunSizeLoop(TWindowHandle, TSizeEdge, const std::function<void(const TWindowEvent&)>&) override {
        return false;
    }
    bool NextEvent(TWindowEvent& event, int timeoutMs) override;
    std::uint64_t TickCount() const override { return FClock; }

    /// Where the screen puts a new window when it places windows itself.
    static constexpr TPoint PlacedOrigin{37, 23};

    /// Reading back.
    const THeadlessWindow* Window(TWindowHandle window) const;
    /// Windows in stacking order, bottom first.
    std::vector<TWindowHandle> Windows() const;
    /// The window that receives keys; NoWindow when none does.
    TWindowHandle ActiveWindow() const { return FActive; }
    /// The window holding the pointer capture; NoWindow when none does.
    TWindowHandle CaptureWindow() const { return FCapture; }
    /// The size of the virtual screen in pixels.
    TSize ScreenSize() const { return FScreenSize; }

    /// The screen's scale: new windows start at it, and the snapshot shows the screen at it (logical
    /// positions and sizes times the scale, each window's picture as it was given). 1 by default.
    double ScreenScale() const { return FScreenScale; }
    /// Sets the screen's scale (brought into the range a pixel grid takes) for the windows created
    /// from now on and for the snapshot.
    void SetScreenScale(double scale);
    /// The window moves to a screen of another scale: its scale changes and the program is told
    /// (ScaleChange), as a window system tells it.
    void SetWindowScale(TWindowHandle window, double scale);

    /// Input, queued at the current tick (or at tick, for the At forms) and handed out by NextEvent.
    void Queue(const THeadlessInput& input);
    /// Moves the pointer to p (screen coordinates).
    void MovePointer(TPoint p);
    /// Presses button at p.
    void PressButton(TPoint p, TMouseButton button = mbLeft);
    /// Releases button at p.
    void ReleaseButton(TPoint p, TMouseButton button = mbLeft);
    /// A press and a release at p.
    void Click(TPoint p);
    /// Two clicks at p at the same tick.
    void DoubleClick(TPoint p);
    /// The user activates window.
    void ActivateWindow(TWindowHandle window);
    /// The user deactivates window.
    void DeactivateWindow(TWindowHandle window);
    /// The user asks to close window (the close button of its frame).
    void RequestClose(TWindowHandle window);
    /// The user moves or sizes the window with the window system's frame, or minimizes, maximizes
    /// or restores it from outside the program.
    void UserSetBounds(TWindowHandle window, const TRect& bounds);
    /// The user minimizes, maximizes or restores window from outside the program.
    void UserSetState(TWindowHandle window, TWindowState state);
    /// RequestClose, happening at tick.
    void RequestCloseAt(TWindowHandle window, std::uint64_t tick);
    /// Keyboard input, delivered to the active window (none: dropped, as a real keyboard's would be
    /// with no window focused).
    void KeyDown(std::uint16_t key, std::uint8_t modifiers = 0, bool repeat = false);
    /// A key released.
    void KeyUp(std::uint16_t key, std::uint8_t modifiers = 0);
    /// Characters typed (UTF-8), as a TextInput event.
    void TypeText(const std::string& text, std::uint8_t modifiers = 0);
    /// A key pressed and released, with the text a US layout gives it in between (letters, digits,
    /// space, Enter, Tab, Esc and Backspace; none while Ctrl is held).
    void KeyStroke(std::uint16_t key, std::uint8_t modifiers = 0);
    /// Window-menu requests the program made, as (window, position); the virtual screen shows none.
    const std::vector<std::pair<TWindowHandle, TPoint>>& WindowMenuRequests() const { return FMenuRequests; }
    bool ShowWindowMenu(TWindowHandle window, TPoint position) override;
    /// True while queued input or events wait for NextEvent.
    bool InputPending() const { return !FInputs.empty() || EventsQueued(); }

    /// Moves the clock forward; timers that come due fire at the program's next look at its events.
    void AdvanceClock(std::uint64_t ms) { FClock += ms; }

    /// The whole screen: windows over the desktop colour in stacking order, ordinary decorated ones
    /// with a simple frame and title bar, layered ones blended by their alpha. Opaque BGRA.
    THeadlessPicture Snapshot() const;
    /// Writes Snapshot() to fileName as PNG; throws EPNGError when the file cannot be written.
    void SaveSnapshot(const std::string& fileName) const;
    /// The colour of the screen behind the windows (0x00BBGGRR).
    TColor DesktopColor = 0x806000;
    /// Height of the title bar drawn above a decorated window.
    static constexpr int TitleBarHeight = 22;
    /// The frame's thickness around a decorated window.
    static constexpr int FrameWidth = 1;

    /// A move loop that runs out of queued input asks this for more (a test's hand, which queues the
    /// next step and answers true); without it, or when it answers false, that counts as the release.
    std::function<bool()> OnInputWanted;

protected:
    std::unique_ptr<TWindowRecord> NewWindow() override;
    void CreateNative(TWindowRecord& window) override;
    void DestroyNative(TWindowRecord& window) override;
    /// Shows or hides the window on the virtual screen.
    void ApplyVisible(TWindowRecord& window) override;
    void ApplyFrameExtents(TWindowRecord& window) override;

private:
    THeadlessWindow* Find(TWindowHandle window) const;
    // The window the pointer reaches at p: the topmost showing one that takes it there.
    TWindowHandle WindowAt(TPoint p) const;
    static bool TakesPointerAt(const THeadlessWindow& w, TPoint p);
    void Raise(TWindowHandle window);
    void Emit(TEventKind kind, TWindowHandle window, std::uint64_t time);
    /// A screen point as the program is told it for window: unchanged where the program places
    /// windows, else in the window's own coordinates.
    TPoint Reported(TPoint p, TWindowHandle window) const;
    /// Where a screen that places windows itself shows w: the work area's corner when maximized.
    TPoint ScreenPlace(const THeadlessWindow& w) const;
    /// Turns one input into the events it causes, queued for NextEvent.
    void Translate(const THeadlessInput& input);

    TSize FScreenSize;
    double FScreenScale = 1.0;
    THeadlessPlacement FPlacement = THeadlessPlacement::ByProgram;
    std::vector<TWindowHandle> FStack;  ///< stacking order, bottom first
    TWindowHandle FActive = NoWindow;
    TWindowHandle FCapture = NoWindow;
    TWindowHandle FHover = NoWindow;
    TPoint FCursorPos;
    std::uint64_t FClock = 0;
    std::deque<THeadlessInput> FInputs;  ///< sorted by Due, stable
    std::vector<std::pair<TWindowHandle, TPoint>> FMenuRequests;
};

}  // namespace Kestrova::Platform
