// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TWindowSystem
/// The one narrow interface between the platform and a window system: top-level windows, the pictures
/// they show, the pointer, and the event stream. Backends: headless (tests, snapshots), x11, wayland
/// and win32, each built on TWindowSystemBase. Everything above the platform reaches the window
/// system only through the platform's forms.
///
/// The application owns its window system and calls it from the thread that runs the message loop;
/// positions and sizes are in the window system's pixels. Backend errors (a server gone, a request
/// refused) are thrown as the backend's own exception classes.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

using TWindowHandle = std::uintptr_t;  ///< 0 stands for no window
/// The handle of no window.
inline constexpr TWindowHandle NoWindow = 0;

/// A top-level window's state.
enum TWindowState : std::uint8_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
/// A mouse button.
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
/// The edge or corner of a window that a size drag pulls.
enum class TSizeEdge : std::uint8_t { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

/// What CreateNativeWindow makes: bounds, title and kind of a top-level window.
struct KESTROVA_API TWindowParams {
    TRect Bounds;            ///< the client area in screen coordinates; decorations lie outside
    std::string Title;       ///< UTF-8
    bool Decorated = true;   ///< false: no frame or title bar from the window system
    bool Sizeable = true;    ///< the window system's frame may size the window
    bool Layered = false;    ///< shows pictures with per-pixel alpha through PresentLayered
    /// Whether the window is shown at once.
    bool Visible = false;
};

/// What a TWindowEvent reports; the fields each kind carries follow its name.
enum class TEventKind : std::uint8_t {
    PointerMove,   ///< Position: the pointer, in screen coordinates (see GlobalPointer)
    ButtonDown,    ///< Position, Button
    ButtonUp,      ///< Position, Button
    PointerLeave,  ///< the pointer left the window (no capture held)
    Activate,      ///< the window became the active one
    Deactivate,
    Configure,     ///< Bounds: the window's new bounds, moved or sized from outside
    StateChange,   ///< State: minimized, maximized or restored from outside
    CloseRequest,  ///< the user asked the window system to close the window
    PaintRequest,        ///< an ordinary window needs its picture again
    KeyDown,       ///< Key, Modifiers, Repeat: a key went down (or repeats while held)
    KeyUp,         ///< Key, Modifiers
    TextInput,     ///< Text, Modifiers: characters typed, composed characters and dead keys resolved
    ScaleChange,   ///< Scale: the window's scale changed (it moved to another screen, or the setting changed)
};

/// Modifier keys held during a key event (bits of TWindowEvent::Modifiers).
/// @{
inline constexpr std::uint8_t kmShift = 0x01;
inline constexpr std::uint8_t kmCtrl = 0x02;
inline constexpr std::uint8_t kmAlt = 0x04;
inline constexpr std::uint8_t kmSuper = 0x08;
/// @}

/// One event from the window system; which fields count depends on Kind.
struct KESTROVA_API TWindowEvent {
    /// What happened.
    TEventKind Kind = TEventKind::PointerMove;
    /// The window it happened to.
    TWindowHandle Window = NoWindow;
    /// The pointer's position, for pointer events (screen coordinates with a global pointer, else the window's own).
    TPoint Position;
    /// The button, for ButtonDown and ButtonUp.
    TMouseButton Button = mbLeft;
    /// The new bounds, for Configure.
    TRect Bounds;
    /// The new state, for StateChange.
    TWindowState State = wsNormal;
    std::uint64_t Time = 0;  ///< milliseconds on the backend's clock (TickCount)
    /// Key events: the platform-independent key code (the vk numbers of KeyCodes.h), the modifiers
    /// held, whether a key down is the auto-repeat of a held key, and the UTF-8 text typed.
    std::uint16_t Key = 0;
    /// Bits kmShift, kmCtrl, kmAlt, kmSuper, for key events.
    std::uint8_t Modifiers = 0;
    /// True when a KeyDown repeats a held key.
    bool Repeat = false;
    /// The UTF-8 text of TextInput.
    std::string Text;
    double Scale = 1.0;  ///< ScaleChange: the window's new scale (device pixels a logical pixel)
};

/// What the desktop around the program does by itself, and what the window system lets a program
/// know and do, as a backend declares it (with named initialisers). The layers above ask these instead
/// of each backend deciding them anew inside every call, or making up what it cannot know.
struct TWindowSystemCapabilities {
    bool WindowManager = false;    ///< a manager frames, places, focuses, minimizes and maximizes windows
    bool ManagerMoveSize = false;  ///< a move or size started with the pointer can be handed to the manager
    bool Compositor = false;       ///< the per-pixel alpha of layered windows is blended with what lies below
    /// Windows show where the program puts them, and the window system tells where the user moved
    /// them: the positions of SetBounds and PresentLayered are applied, and Configure reports true
    /// positions. Without it the window system places windows itself and tells no one where: only
    /// sizes count, Configure carries the size with Left and Top 0, and the layers above keep the
    /// positions they set as the origin of each window's own coordinates.
    bool PlacesWindows = false;
    /// The pointer's place on the whole screen is known: CursorPos answers it wherever the pointer
    /// is, and pointer events carry screen positions. Without it pointer events (and the position of
    /// ShowWindowMenu) are in their window's own coordinates, the client area's top-left corner
    /// being 0, 0, and CursorPos means nothing.
    bool GlobalPointer = false;
};

class KESTROVA_API TWindowSystem {
public:
    virtual ~TWindowSystem() = default;

    /// The backend's name: "headless", "x11", "wayland" or "win32".
    virtual std::string Name() const = 0;
    /// The area windows are maximized into, in screen coordinates.
    virtual TRect WorkArea() const = 0;
    /// What the desktop currently provides; it may change while the program runs (a manager or a
    /// compositor starting or stopping).
    virtual TWindowSystemCapabilities Capabilities() const = 0;

    /// Makes a top-level window as params describe and returns its handle (never NoWindow).
    virtual TWindowHandle CreateNativeWindow(const TWindowParams& params) = 0;
    /// Destroys window; its handle is invalid afterwards.
    virtual void DestroyNativeWindow(TWindowHandle window) = 0;
    /// Moves and sizes window; bounds are its client area in screen coordinates.
    virtual void SetBounds(TWindowHandle window, const TRect& bounds) = 0;
    /// Sets the title (UTF-8).
    virtual void SetTitle(TWindowHandle window, const std::string& title) = 0;
    /// Shows or hides window.
    virtual void SetVisible(TWindowHandle window, bool visible) = 0;
    /// Minimizes, maximizes or restores window.
    virtual void SetWindowState(TWindowHandle window, TWindowState state) = 0;
    /// Switches per-pixel alpha on or off; the handle stays valid (a backend may re-create its
    /// native window underneath, keeping bounds and visibility).
    virtual void SetLayered(TWindowHandle window, bool layered) = 0;
    /// Makes window the active one (the one receiving keys), where the window system allows it.
    virtual void Activate(TWindowHandle window) = 0;

    /// The window's scale: how many device pixels of its screen show one logical pixel (1 on an
    /// ordinary screen, 2 on a HiDPI one, fractions such as 1.25 or 1.5 where the window system has
    /// them). Every coordinate of this interface is logical; pictures are device pixels, made at the
    /// scale the window last reported through a ScaleChange event (or had when it was created).
    /// 1 for a window the backend does not know. Called on the thread that runs the message loop.
    virtual double WindowScale(TWindowHandle window) const {
        (void)window;
        return 1.0;
    }

    /// Shows an opaque picture as the content of an ordinary window (row 0 at the top). The picture
    /// is in device pixels at scale, round(logical size x scale) a side; the caller keeps it.
    virtual void PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) = 0;
    /// Moves and sizes a layered window and shows picture, whose colours are premultiplied by its
    /// alpha, in one step. position and size are logical; the picture is in device pixels at scale,
    /// and its round(size x scale) pixels from sourceOrigin (a device pixel) fill the window.
    /// constantAlpha scales the whole picture (255 leaves it as it is).
    virtual void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) = 0;

    /// Shows cursor while the pointer is over window.
    virtual void SetCursor(TWindowHandle window, TCursor cursor) = 0;
    /// Pointer capture: while held, pointer events go to this window wherever the pointer is.
    virtual void SetCapture(TWindowHandle window) = 0;
    /// Releases the pointer capture, if any window holds it.
    virtual void ReleaseCapture() = 0;
    /// The pointer's position in screen coordinates (meaningless without Capabilities().GlobalPointer).
    virtual TPoint CursorPos() const = 0;

    /// The system move loop of a caption drag: the window follows the pointer until the left button
    /// is released, then the call returns. Events that arrive meanwhile (Configure for every move
    /// among them) are passed to dispatch as they come.
    virtual void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) = 0;
    /// A size drag of edge started by the left button, handed to the window manager (which may
    /// constrain, tile and snap it) when one takes it (Capabilities().ManagerMoveSize); events as in
    /// RunMoveLoop until the release. False, at once, when it could not be handed over (no such
    /// manager, or the button is already up): the caller then sizes the window itself.
    virtual bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                             const std::function<void(const TWindowEvent&)>& dispatch) = 0;
    /// The smallest size the user may size window to, for a window manager that sizes it (0 x 0:
    /// no limit beyond one pixel).
    virtual void SetMinimumSize(TWindowHandle window, TSize size) = 0;
    /// Where the visible frame of window lies inside its bounds: extents holds the widths of the
    /// margin around it on each side (Left, Top, Right and Bottom), which the window's picture fills
    /// with what the user does not take for the window, such as a shadow. The window system is told
    /// where it can be (it then snaps, tiles and maximizes by the visible frame), and a maximized
    /// window it sizes keeps the margin outside the work area. All 0: the whole window is visible frame.
    virtual void SetFrameExtents(TWindowHandle window, const TRect& extents) = 0;

    /// Opens the window manager's menu for window (move, size, close...) at position, in screen
    /// coordinates (the window's own without a global pointer); false when no window manager offers one.
    virtual bool ShowWindowMenu(TWindowHandle window, TPoint position) {
        (void)window;
        (void)position;
        return false;
    }

    /// The next event, waiting at most timeoutMs milliseconds (0: do not wait; -1: wait without a
    /// limit). False when none came in time.
    virtual bool NextEvent(TWindowEvent& event, int timeoutMs) = 0;
    /// File descriptors the wait in NextEvent also wakes for (an accessibility bus): while one is
    /// readable, NextEvent returns false at once and the caller serves it. On Windows the descriptor
    /// is the handle of an auto-reset event object (kernel handles keep their value in 32 bits), and
    /// NextEvent returns false once it is signalled. A backend that waits on no descriptor of its own
    /// ignores them, and its caller serves them on every round.
    virtual void WatchDescriptor(int descriptor) { (void)descriptor; }
    /// Stops the wait in NextEvent waking for descriptor, which WatchDescriptor added; a descriptor
    /// not watched is ignored. The caller keeps owning the descriptor. Called on the application's
    /// thread; throws nothing.
    virtual void UnwatchDescriptor(int descriptor) { (void)descriptor; }
    /// Milliseconds on the backend's clock; timers and double clicks are measured with it.
    virtual std::uint64_t TickCount() const = 0;

    /// The window system's own handle of window (an HWND on Windows); 0 for a window it does not
    /// know, and on window systems whose accessibility bridge needs none.
    virtual std::uintptr_t NativeHandle(TWindowHandle window) const {
        (void)window;
        return 0;
    }
    /// Where a window system that asks each window for its accessibility object (Windows'
    /// WM_GETOBJECT, whose wParam and lParam it is given) gets the answer: the message's result, or
    /// nothing for the system's own default object. Installed by the accessibility bridge, and
    /// called on the application's thread from inside NextEvent.
    using TAccessibleObjectRequest =
        std::function<std::optional<std::intptr_t>(TWindowHandle window, std::uintptr_t wParam, std::intptr_t lParam)>;
    /// Sets the handler of accessibility-object requests (an empty one: the system's default answer
    /// again). Window systems that never ask ignore it.
    virtual void SetAccessibleObjectRequest(TAccessibleObjectRequest request) { (void)request; }
};

}  // namespace Kestrova::Platform
