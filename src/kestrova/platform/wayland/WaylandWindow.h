// SPDX-License-Identifier: MIT
// TWaylandWindow: the Wayland backend's native part of a top-level window (the record every backend
// keeps comes from TWindowRecord): a wl_surface with the xdg_toplevel role, the pictures it shows (shared-memory buffers from its own pool, committed at most once per
// frame of the compositor, damage limited to what changed), the configure handshake that turns
// compositor-driven sizes and states into the platform's events, and the moves and sizes it hands to
// the compositor. Internal to the backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/platform/WindowSystemBase.h>
#include <kestrova/platform/wayland/WaylandBufferPool.h>
#include <kestrova/platform/wayland/WaylandHandle.h>

#include <kestrova/platform/wayland/WaylandCalls.h>

struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;

namespace Kestrova::Platform {

class TWaylandWindow;

struct TDestroyXdgSurface {
    void operator()(xdg_surface* p) const { xdg_surface_destroy(p); }
};
struct TDestroyXdgToplevel {
    void operator()(xdg_toplevel* p) const { xdg_toplevel_destroy(p); }
};
struct TDestroyZxdgToplevelDecorationV1 {
    void operator()(zxdg_toplevel_decoration_v1* p) const { zxdg_toplevel_decoration_v1_destroy(p); }
};
struct TDestroyWlCallback {
    void operator()(wl_callback* p) const { wl_callback_destroy(p); }
};
struct TDestroyWpViewport {
    void operator()(wp_viewport* p) const { wp_viewport_destroy(p); }
};
struct TDestroyWpFractionalScaleV1 {
    void operator()(wp_fractional_scale_v1* p) const { wp_fractional_scale_v1_destroy(p); }
};

// The compositor's globals a window needs.
struct TWaylandGlobals {
    wl_display* Display = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    zxdg_decoration_manager_v1* Decorations = nullptr;  // null: the compositor draws no frames
    wl_seat* Seat = nullptr;
    // Both or neither: windows take the compositor's fractional scale and show buffers of that many
    // device pixels, scaled to their logical size by a viewport.
    wp_viewporter* Viewporter = nullptr;
    wp_fractional_scale_manager_v1* FractionalScale = nullptr;
    // Client-side frames for decorated windows where the compositor draws none; made on first need.
    std::function<libdecor*()> Decor;
    // The surface entered or left an output, or the compositor prefers another fractional scale for
    // it: its scale may have changed.
    std::function<void(TWaylandWindow&)> ScaleMayChange;
};

// The record's fields are the window's state as the platform sees it; Bounds' Left and Top are
// never applied (Wayland places windows itself), only its size.
class TWaylandWindow : public TWindowRecord {
public:
    using TSink = std::function<void(TWindowEvent)>;

    TWaylandWindow(const TWaylandGlobals& globals, TSink sink);
    ~TWaylandWindow() override;

    // Makes the surface, once the record holds the window's parameters; Destroy lets it go.
    void Create();
    void Destroy();
    wl_surface* Surface() const { return FSurface.Get(); }
    void SetBounds(const TRect& bounds);
    // Apply the record's title, visibility and minimum size.
    void ApplyTitle();
    void ApplyVisible();
    void ApplyLimits();
    // Tells the compositor where the visible frame lies (the window geometry), inside the margin of
    // the record's FrameExtents; sizes the compositor asks for and limits it is given are the
    // visible frame's.
    void ApplyFrameExtents();
    void SetLayered(bool layered);
    void SetState(TWindowState state);
    bool Active() const { return FActive; }
    // Whether the frame around the content comes from libdecor (drawn by this program).
    bool ClientSideFrame() const { return FFrame != nullptr; }
    bool ServerSideFrame() const { return FServerFrame; }

    // Shows the size.cx x size.cy device pixels of picture from origin, made at scale (device pixels
    // a logical pixel), its colours scaled by alpha (255: as they are); opaque pictures go into
    // buffers without alpha. With integer scales the scale, rounded, is the surface's buffer scale and
    // the surface's logical size is the picture's size divided by it (a remainder is cut off); with
    // fractional scales (Fractional) the buffer scale is 1 and the viewport shows the picture at
    // logical. Committed now when the compositor is ready for a frame, else at its next frame
    // callback (a later picture replaces this one).
    void Present(const TPixelView& picture, TPoint origin, TSize size, TSize logical, double scale,
                 std::uint8_t alpha, bool opaque);

    // Whether the surface has a viewport and the compositor's fractional scale; the scale the
    // compositor last preferred for it, in 120ths (0: none yet).
    bool Fractional() const { return static_cast<bool>(FViewport); }
    std::uint32_t PreferredScale() const { return FPreferredScale; }

    // The outputs the surface is on (wl_surface.enter and leave), in the order it entered them.
    const std::vector<wl_output*>& Outputs() const { return FOutputs; }
    // An output that is gone: the surface is no longer on it.
    void ForgetOutput(wl_output* output);

    // Hands a move or a size drag of the press serial on seat to the compositor; false when the
    // window has no toplevel to hand it over (hidden).
    bool Move(wl_seat* seat, std::uint32_t serial);
    bool Resize(wl_seat* seat, std::uint32_t serial, TSizeEdge edge);
    // Opens the compositor's window menu at at (window coordinates) for the press serial.
    bool ShowMenu(wl_seat* seat, std::uint32_t serial, TPoint at);

    // Figures for tests and benchmarks: buffers in the pool, commits sent, the damage of the last one.
    std::size_t BufferCount() const { return FPool.Count(); }
    std::uint64_t Commits() const { return FCommits; }
    // The damage of the last commit, in logical window coordinates.
    TRect LastDamage() const { return FLastDamage; }
    // The last committed buffer's size in device pixels and its buffer scale (0 x 0 and 1: none yet).
    TSize ShownBufferSize() const { return FShown != nullptr ? FShown->Size() : TSize{}; }
    std::int32_t ShownBufferScale() const { return FBufferScale; }
    // The viewport's destination in force (0 x 0: none).
    TSize Destination() const { return FDestination; }
    // The window geometry in force (empty: never sent), and whether an input region narrower than
    // the surface is.
    TRect SentGeometry() const { return FGeometry; }
    bool InputRegionSet() const { return FInputRegion; }
    // Whether a picture waits for the compositor's next frame.
    bool PictureWaiting() const { return FNext != nullptr; }
    bool FramePending() const { return static_cast<bool>(FFrameCallback); }

private:
    // The visible frame of a surface of the given size, at least one pixel each way; the surface
    // whose visible frame has the given size.
    TRect Geometry(TSize surface) const;
    TSize SurfaceSize(TSize frame) const;
    // Sends the window geometry of a surface of size, when it differs from the one in force.
    void SendGeometry(TSize size);
    // Sends the input region of the picture in buffer, where its alpha is not 0, in logical pixels
    // of a buffer at scale (a logical pixel takes the pointer where any of its device pixels would).
    void SendInputRegion(const TWaylandShmBuffer& buffer, double scale);
    void CreateRole();
    void DestroyRole();
    void CreateToplevel();
    void CreateFrame();
    void CommitNext();
    void AckIfDue(TSize committed);
    void Emit(TEventKind kind);
    void TakeConfigure(TSize size, bool maximized, bool activated, bool resizing);
    void ConfigureDone(std::uint32_t serial);

    static void OnSurfaceEnter(void* data, wl_surface* surface, wl_output* output);
    static void OnSurfaceLeave(void* data, wl_surface* surface, wl_output* output);
    static void OnXdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void OnToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                    wl_array* states);
    static void OnToplevelClose(void* data, xdg_toplevel* toplevel);
    static void OnDecorationConfigure(void* data, zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode);
    static void OnPreferredScale(void* data, wp_fractional_scale_v1* fractional, std::uint32_t scale);
    static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t time);
    static void OnFrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void OnFrameClose(libdecor_frame* frame, void* data);
    static void OnFrameCommit(libdecor_frame* frame, void* data);

    TWaylandGlobals FGlobals;
    TSink FSink;
    bool FActive = false;

    TWaylandHandle<wl_surface, TDestroyWlSurface> FSurface;
    TWaylandHandle<xdg_surface, TDestroyXdgSurface> FXdgSurface;
    TWaylandHandle<xdg_toplevel, TDestroyXdgToplevel> FToplevel;
    TWaylandHandle<zxdg_toplevel_decoration_v1, TDestroyZxdgToplevelDecorationV1> FDecoration;
    TWaylandHandle<wl_callback, TDestroyWlCallback> FFrameCallback;
    TWaylandHandle<wp_viewport, TDestroyWpViewport> FViewport;
    TWaylandHandle<wp_fractional_scale_v1, TDestroyWpFractionalScaleV1> FFractionalScale;
    std::uint32_t FPreferredScale = 0;  // in 120ths; 0: none yet
    TSize FDestination;                 // the viewport's destination in force (0 x 0: none)
    libdecor_frame* FFrame = nullptr;  // owned: unreferenced in DestroyRole
    bool FServerFrame = false;

    // The configure handshake: the first configure allows the first buffer; a size the compositor
    // asks for is acknowledged with the commit of a picture of that size.
    bool FConfigured = false;
    bool FAckPending = false;
    std::uint32_t FAckSerial = 0;
    TSize FConfiguredSize;  // the size the last configure asked for (0 x 0: the window's choice)
    bool FConfiguredMaximized = false;
    bool FMaximizeAsked = false;   // set_maximized sent, its configure not yet come
    bool FAckedMaximized = false;  // the configure last acknowledged: the state the window is in
    TSize FAckedSize;
    bool FPendingMaximized = false;  // from the toplevel's configure, applied at the surface's one
    bool FPendingActivated = false;
    bool FPendingResizing = false;
    // A size drag the program handed over runs: a window of fixed size may be sized meanwhile. It
    // ends with the first configure without the resizing state after one with it.
    bool FCompositorSizing = false;
    bool FSawResizing = false;
    TSize FPendingSize;
    TSize FRestoreSize;  // the size of the last picture shown while not maximized
    bool FConfiguredMaximizedBefore = false; // the previous configure had the maximized state

    TWaylandBufferPool FPool;
    TWaylandShmBuffer* FShown = nullptr;  // the buffer last committed
    TWaylandShmBuffer* FNext = nullptr;   // the picture waiting for the next frame
    std::int32_t FNextBufferScale = 1;    // its buffer scale
    double FNextScale = 1.0;              // the scale it was made at
    TSize FNextLogical;                   // and the surface's logical size it shows
    std::int32_t FBufferScale = 1;        // the buffer scale the surface was last given (its shown buffer's)
    double FShownScale = 1.0;             // the scale the shown buffer was made at
    std::vector<wl_output*> FOutputs;     // the outputs the surface is on
    TRect FNextDamage;                    // in buffer (device) pixels
    bool FNextAlphaChanged = false;  // the waiting picture's alpha differs from the one shown
    TRect FGeometry;                 // the window geometry in force (empty: never sent)
    bool FInputRegion = false;       // an input region other than the whole surface is in force
    bool FHasContent = false;  // a buffer is attached: commits without a new one are allowed
    std::uint64_t FCommits = 0;
    TRect FLastDamage;
};

}  // namespace Kestrova::Platform
