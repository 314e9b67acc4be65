// SPDX-License-Identifier: MIT
// TWaylandWindowSystem shows the platform's top-level windows on a Wayland compositor: xdg-shell
// toplevels showing shared-memory pictures with premultiplied alpha, input from the first seat
// (pointer, and keyboard through xkbcommon), cursors from the cursor theme, moves and edge sizing
// handed to the compositor, and frames for ordinary windows from the compositor (xdg-decoration) or
// from libdecor.
//
// Wayland tells no client where its windows are, nor where the pointer is on the screen, and the
// capabilities say so (PlacesWindows and GlobalPointer false): the positions the program gives are
// not applied, Configure carries sizes only, and pointer positions (and CursorPos, the last of them)
// are in the window's own coordinates. Nothing depends on where the compositor really shows a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include <kestrova/platform/WindowSystemBase.h>
#include <kestrova/platform/wayland/WaylandError.h>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_array;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct libdecor;

namespace Kestrova::Platform {

class TWaylandWindow;
class TWaylandCursors;
class TWaylandKeyboard;
class TWaylandClientLibrary;
class TXkbCommonLibrary;
class TDecorLibrary;

// What one window's pictures cost and look like on the way to the compositor (tests, benchmarks).
struct TWaylandWindowFigures {
    std::uint64_t Commits = 0;   // pictures committed
    std::size_t Buffers = 0;     // shared-memory buffers its pool holds
    TRect LastDamage;            // the damage of the last commit, in window coordinates (logical)
    TSize BufferSize;            // the last committed buffer's size in device pixels (0 x 0: none)
    std::int32_t BufferScale = 1; // and the buffer scale it was committed with
    bool PictureWaiting = false; // a picture waits for the compositor's next frame
    bool FramePending = false;   // the compositor has not yet asked for the next picture
    bool ServerSideFrame = false;
    bool ClientSideFrame = false;
    TRect Geometry;              // the window geometry the compositor was told (empty: none)
    TSize Destination;           // the viewport's destination, logical (0 x 0: none)
    bool InputRegion = false;    // an input region narrower than the whole surface is in force
};

class KESTROVA_API TWaylandWindowSystem : public TWindowSystemBase {
public:
    // Loads the Wayland libraries and connects to displayName (empty: WAYLAND_DISPLAY, else
    // "wayland-0"); EWaylandError when a library is missing, no compositor answers there or it lacks
    // wl_compositor, wl_shm or xdg_wm_base.
    explicit TWaylandWindowSystem(const std::string& displayName = {});
    ~TWaylandWindowSystem() override;
    TWaylandWindowSystem(const TWaylandWindowSystem&) = delete;
    TWaylandWindowSystem& operator=(const TWaylandWindowSystem&) = delete;

    std::string Name() const override { return "wayland"; }
    // The logical size of the first output; Wayland shows no client where panels are.
    TRect WorkArea() const override;
    TWindowSystemCapabilities Capabilities() const override;

    // Sizes take effect with the next picture; Left and Top are not applied.
    void SetBounds(TWindowHandle window, const TRect& bounds) override;
    void SetWindowState(TWindowHandle window, TWindowState state) override;
    void SetLayered(TWindowHandle window, bool layered) override;
    // A Wayland client cannot take the focus by itself: the compositor decides. Does nothing.
    void Activate(TWindowHandle window) override;

    void PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) override;
    void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                        TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) override;

    // The compositor keeps pointer events with the window while a button is held; capture beyond
    // that does not exist on Wayland, so it is only recorded.
    void SetCapture(TWindowHandle window) override;
    void ReleaseCapture() override;
    TPoint CursorPos() const override;

    // Both hand the drag of the held left button to the compositor and return at once: the
    // compositor moves or sizes the window until the release, which no client is told of. Sizes
    // come as Configure events through NextEvent meanwhile.
    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override;
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override;
    bool ShowWindowMenu(TWindowHandle window, TPoint position) override;

    bool NextEvent(TWindowEvent& event, int timeoutMs) override;
    void WatchDescriptor(int descriptor) override;
    void UnwatchDescriptor(int descriptor) override;
    std::uint64_t TickCount() const override;

    // Waits until the compositor has handled every request sent so far (and queues what it sent back).
    void Roundtrip();
    TWaylandWindowFigures Figures(TWindowHandle window) const;
    // The cursor-theme image shown for cursor ("" when the theme has none).
    std::string CursorImageName(TCursor cursor);
    // Whether the compositor draws frames (xdg-decoration).
    bool ServerSideDecorations() const { return FDecorations != nullptr; }
    // Whether windows take the compositor's fractional scales (wp_fractional_scale_v1 with
    // wp_viewporter, both offered).
    bool FractionalScales() const { return FViewporter != nullptr && FFractionalScale != nullptr; }
    // The scales of the compositor's outputs, in the order they were announced.
    std::vector<std::int32_t> OutputScales() const;

protected:
    std::unique_ptr<TWindowRecord> NewWindow() override;
    void CreateNative(TWindowRecord& window) override;
    void DestroyNative(TWindowRecord& window) override;
    void ApplyTitle(TWindowRecord& window) override;
    void ApplyVisible(TWindowRecord& window) override;
    void ApplyCursor(TWindowRecord& window) override;
    void ApplyMinimumSize(TWindowRecord& window) override;
    void ApplyFrameExtents(TWindowRecord& window) override;

private:
    TWaylandWindow* Find(TWindowHandle window) const;
    TWaylandWindow* FindSurface(wl_surface* surface) const;
    void CheckConnection();
    void DispatchQueued();
    libdecor* Decor();

    // One of the compositor's outputs: its integer scale and current mode, each taken at done.
    struct TOutput {
        wl_output* Output = nullptr;
        std::uint32_t Name = 0;  // the registry's name, for its removal
        std::int32_t Scale = 1;
        std::int32_t PendingScale = 1;
        TSize Size;
        TSize PendingSize;
    };
    TOutput* FindOutput(wl_output* output);
    static void ReleaseOutput(wl_output* output);
    // A window's scale: the one the compositor prefers for it where it tells fractional scales (1
    // until it has), else the highest scale of the outputs its surface is on (1 on none).
    void UpdateScale(TWaylandWindow& window);

    // Listeners: registry, wm base, seat, pointer, keyboard, output.
    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void OnPing(void* data, xdg_wm_base* base, std::uint32_t serial);
    static void OnSeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps);
    static void OnSeatName(void* data, wl_seat* seat, const char* name);
    static void OnPointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                               std::int32_t x, std::int32_t y);
    static void OnPointerLeave(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface);
    static void OnPointerMotion(void* data, wl_pointer* pointer, std::uint32_t time, std::int32_t x, std::int32_t y);
    static void OnPointerButton(void* data, wl_pointer* pointer, std::uint32_t serial, std::uint32_t time,
                                std::uint32_t button, std::uint32_t state);
    static void OnKeymap(void* data, wl_keyboard* keyboard, std::uint32_t format, int fd, std::uint32_t size);
    static void OnKeyboardEnter(void* data, wl_keyboard* keyboard, std::uint32_t serial, wl_surface* surface,
                                wl_array* keys);
    static void OnKeyboardLeave(void* data, wl_keyboard* keyboard, std::uint32_t serial, wl_surface* surface);
    static void OnKey(void* data, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
                      std::uint32_t state);
    static void OnModifiers(void* data, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t depressed,
                            std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    static void OnRepeatInfo(void* data, wl_keyboard* keyboard, std::int32_t rate, std::int32_t delay);
    static void OnOutputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                             std::int32_t height, std::int32_t refresh);
    static void OnOutputScale(void* data, wl_output* output, std::int32_t factor);
    static void OnOutputDone(void* data, wl_output* output);

    // The libraries, held while this object lives: they go last, after the connection is closed.
    std::shared_ptr<const TWaylandClientLibrary> FClientLibrary;
    std::shared_ptr<const TXkbCommonLibrary> FXkbCommonLibrary;
    std::shared_ptr<const TDecorLibrary> FDecorLibrary;
    wl_display* FDisplay = nullptr;
    // Descriptors NextEvent's wait also wakes for.
    std::vector<int> FWatched;
    wl_registry* FRegistry = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_shm* FShm = nullptr;
    xdg_wm_base* FWmBase = nullptr;
    zxdg_decoration_manager_v1* FDecorations = nullptr;
    wp_viewporter* FViewporter = nullptr;
    wp_fractional_scale_manager_v1* FFractionalScale = nullptr;
    wl_seat* FSeat = nullptr;
    wl_pointer* FPointer = nullptr;
    wl_keyboard* FKeyboardDevice = nullptr;
    std::vector<TOutput> FOutputs;
    libdecor* FDecor = nullptr;
    std::unique_ptr<TWaylandCursors> FCursors;
    std::unique_ptr<TWaylandKeyboard> FKeyboard;

    TWindowHandle FCapture = NoWindow;
    TWindowHandle FPointerWindow = NoWindow;   // the window under the pointer
    TWindowHandle FKeyboardWindow = NoWindow;  // the window with the keyboard focus
    std::uint32_t FEnterSerial = 0;            // the pointer's entry, for setting its cursor
    std::uint32_t FPressSerial = 0;            // the last button press, for moves and sizes
    unsigned FButtonsDown = 0;                 // bit n: button n held (0 left, 1 right, 2 middle)
    TPoint FCursorPos;  // the pointer's last place, in the coordinates of the window it was over
};

}  // namespace Kestrova::Platform
