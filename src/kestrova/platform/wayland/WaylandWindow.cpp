// SPDX-License-Identifier: MIT
#include <kestrova/platform/wayland/WaylandWindow.h>

#include <kestrova/platform/wayland/WaylandCalls.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/platform/OpaqueBands.h>

namespace Kestrova::Platform {

namespace {

constexpr std::int32_t MaxSide = 16384;  // larger pictures are cut to this
// An input region of more rectangles than this (a picture of scattered alpha) is not sent: the whole
// surface takes the pointer instead, rather than a flood of requests.
constexpr std::size_t MaxRegionBands = 4096;

std::uint32_t XdgEdge(TSizeEdge edge) {
    switch (edge) {
        case TSizeEdge::Left: return XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
        case TSizeEdge::Right: return XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
        case TSizeEdge::Top: return XDG_TOPLEVEL_RESIZE_EDGE_TOP;
        case TSizeEdge::Bottom: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
        case TSizeEdge::TopLeft: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT;
        case TSizeEdge::TopRight: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT;
        case TSizeEdge::BottomLeft: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT;
        case TSizeEdge::BottomRight: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
    }
    return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
}

// The first and last column (inclusive) where two rows of width pixels differ; false when equal.
bool DifferingColumns(const std::uint32_t* a, const std::uint32_t* b, std::int32_t width, std::int32_t& first,
                      std::int32_t& last) {
    std::int32_t i = 0;
    while (i < width && a[i] == b[i]) ++i;
    if (i == width) return false;
    std::int32_t j = width - 1;
    while (a[j] == b[j]) --j;
    first = i;
    last = j;
    return true;
}

}  // namespace

TWaylandWindow::TWaylandWindow(const TWaylandGlobals& globals, TSink sink)
    : FGlobals(globals), FSink(std::move(sink)), FPool(globals.Shm) {}

TWaylandWindow::~TWaylandWindow() { Destroy(); }

void TWaylandWindow::Create() {
    static const wl_surface_listener surfaceListener = {.enter = &TWaylandWindow::OnSurfaceEnter,
                                                        .leave = &TWaylandWindow::OnSurfaceLeave};
    FSurface.Reset(wl_compositor_create_surface(FGlobals.Compositor));
    wl_surface_add_listener(FSurface.Get(), &surfaceListener, this);
    FBufferScale = 1;
    FShownScale = 1.0;
    FOutputs.clear();
    FPreferredScale = 0;
    FDestination = TSize{};
    if (FGlobals.Viewporter != nullptr && FGlobals.FractionalScale != nullptr) {
        static const wp_fractional_scale_v1_listener fractionalListener = {
            .preferred_scale = &TWaylandWindow::OnPreferredScale};
        FViewport.Reset(wp_viewporter_get_viewport(FGlobals.Viewporter, FSurface.Get()));
        FFractionalScale.Reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(FGlobals.FractionalScale, FSurface.Get()));
        wp_fractional_scale_v1_add_listener(FFractionalScale.Get(), &fractionalListener, this);
    }
}

void TWaylandWindow::OnPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* self = static_cast<TWaylandWindow*>(data);
    if (scale == 0 || scale == self->FPreferredScale) return;
    self->FPreferredScale = scale;
    if (self->FGlobals.ScaleMayChange) self->FGlobals.ScaleMayChange(*self);
}

void TWaylandWindow::OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<TWaylandWindow*>(data);
    if (output == nullptr || std::find(self->FOutputs.begin(), self->FOutputs.end(), output) != self->FOutputs.end())
        return;
    self->FOutputs.push_back(output);
    if (self->FGlobals.ScaleMayChange) self->FGlobals.ScaleMayChange(*self);
}

void TWaylandWindow::OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
    static_cast<TWaylandWindow*>(data)->ForgetOutput(output);
}

void TWaylandWindow::ForgetOutput(wl_output* output) {
    if (std::erase(FOutputs, output) == 0) return;
    if (FGlobals.ScaleMayChange) FGlobals.ScaleMayChange(*this);
}

void TWaylandWindow::Destroy() {
    DestroyRole();
    FNext = nullptr;
    FFractionalScale.Reset();
    FViewport.Reset();
    FSurface.Reset();
    FOutputs.clear();
}

// ---- the toplevel role -------------------------------------------------------------------------------

void TWaylandWindow::CreateRole() {
    FConfigured = false;
    FAckPending = false;
    FHasContent = false;
    FShown = nullptr;
    FGeometry = TRect{};
    // A decorated window gets its frame from the compositor where it offers one, else from libdecor.
    libdecor* decor = nullptr;
    if (Decorated && FGlobals.Decorations == nullptr && FGlobals.Decor) decor = FGlobals.Decor();
    if (decor != nullptr) {
        CreateFrame();
    } else {
        CreateToplevel();
    }
}

void TWaylandWindow::CreateToplevel() {
    static const xdg_surface_listener surfaceListener = {.configure = &TWaylandWindow::OnXdgConfigure};
    static const xdg_toplevel_listener toplevelListener = {.configure = &TWaylandWindow::OnToplevelConfigure,
                                                           .close = &TWaylandWindow::OnToplevelClose,
                                                           .configure_bounds = nullptr,
                                                           .wm_capabilities = nullptr};
    static const zxdg_toplevel_decoration_v1_listener decorationListener = {
        .configure = &TWaylandWindow::OnDecorationConfigure};
    FXdgSurface.Reset(xdg_wm_base_get_xdg_surface(FGlobals.WmBase, FSurface.Get()));
    xdg_surface_add_listener(FXdgSurface.Get(), &surfaceListener, this);
    FToplevel.Reset(xdg_surface_get_toplevel(FXdgSurface.Get()));
    xdg_toplevel_add_listener(FToplevel.Get(), &toplevelListener, this);
    xdg_toplevel_set_title(FToplevel.Get(), Title.c_str());
    xdg_toplevel_set_app_id(FToplevel.Get(), "kestrova");
    if (FGlobals.Decorations != nullptr) {
        // Skinned windows draw their own frame; ordinary ones ask the compositor for one.
        FDecoration.Reset(zxdg_decoration_manager_v1_get_toplevel_decoration(FGlobals.Decorations, FToplevel.Get()));
        zxdg_toplevel_decoration_v1_add_listener(FDecoration.Get(), &decorationListener, this);
        zxdg_toplevel_decoration_v1_set_mode(FDecoration.Get(), Decorated
                                                                    ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                    : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    ApplyLimits();
    if (State == wsMaximized) xdg_toplevel_set_maximized(FToplevel.Get());
    // The first commit has no buffer: it asks for the first configure.
    wl_surface_commit(FSurface.Get());
}

void TWaylandWindow::CreateFrame() {
    static libdecor_frame_interface frameInterface = {
        .configure = &TWaylandWindow::OnFrameConfigure,
        .close = &TWaylandWindow::OnFrameClose,
        .commit = &TWaylandWindow::OnFrameCommit,
        .dismiss_popup = nullptr,
        .reserved0 = nullptr, .reserved1 = nullptr, .reserved2 = nullptr, .reserved3 = nullptr,
        .reserved4 = nullptr, .reserved5 = nullptr, .reserved6 = nullptr, .reserved7 = nullptr,
        .reserved8 = nullptr, .reserved9 = nullptr};
    FFrame = libdecor_decorate(FGlobals.Decor(), FSurface.Get(), &frameInterface, this);
    libdecor_frame_set_title(FFrame, Title.c_str());
    libdecor_frame_set_app_id(FFrame, "kestrova");
    ApplyLimits();
    libdecor_frame_map(FFrame);
    if (State == wsMaximized) libdecor_frame_set_maximized(FFrame);
}

void TWaylandWindow::DestroyRole() {
    FFrameCallback.Reset();
    FDecoration.Reset();
    FToplevel.Reset();
    FXdgSurface.Reset();
    if (FFrame != nullptr) libdecor_frame_unref(std::exchange(FFrame, nullptr));
    FServerFrame = false;
    if (FSurface && FHasContent) {
        // Without a role the surface shows nothing; its buffer goes back to the pool.
        wl_surface_attach(FSurface.Get(), nullptr, 0, 0);
        wl_surface_commit(FSurface.Get());
    }
    FHasContent = false;
    FConfigured = false;
    FShown = nullptr;
    if (FActive) {
        FActive = false;
        Emit(TEventKind::Deactivate);
    }
}

void TWaylandWindow::ApplyLimits() {
    // The compositor is told the visible frame's limits; 0 stays no limit.
    const auto frame = [this](TSize s) {
        const TRect g = Geometry(s);
        return TSize{s.cx > 0 ? g.Width() : 0, s.cy > 0 ? g.Height() : 0};
    };
    TSize low = frame(MinimumSize);
    TSize high{0, 0};
    // A window the user may not size keeps its size, except in a size drag the program started
    // itself (a skinned window's own edges).
    if (!Sizeable && !FCompositorSizing) low = high = frame(TSize{Bounds.Width(), Bounds.Height()});
    if (FToplevel) {
        xdg_toplevel_set_min_size(FToplevel.Get(), std::max(low.cx, 0), std::max(low.cy, 0));
        xdg_toplevel_set_max_size(FToplevel.Get(), std::max(high.cx, 0), std::max(high.cy, 0));
    } else if (FFrame != nullptr) {
        libdecor_frame_set_min_content_size(FFrame, std::max(low.cx, 0), std::max(low.cy, 0));
        libdecor_frame_set_max_content_size(FFrame, std::max(high.cx, 0), std::max(high.cy, 0));
    }
}

TRect TWaylandWindow::Geometry(TSize surface) const {
    const TRect& e = FrameExtents;
    const std::int32_t w = std::max(surface.cx - e.Left - e.Right, 1);
    const std::int32_t h = std::max(surface.cy - e.Top - e.Bottom, 1);
    return Platform::Bounds(std::min(e.Left, std::max(surface.cx - 1, 0)), std::min(e.Top, std::max(surface.cy - 1, 0)), w, h);
}

TSize TWaylandWindow::SurfaceSize(TSize frame) const {
    const TRect& e = FrameExtents;
    return TSize{Saturate32(std::int64_t{frame.cx} + e.Left + e.Right), Saturate32(std::int64_t{frame.cy} + e.Top + e.Bottom)};
}

void TWaylandWindow::SendGeometry(TSize size) {
    // Without a margin the surface is the window, which a compositor assumes until told otherwise.
    if (!FXdgSurface || (FrameExtents == TRect{} && FGeometry.IsEmpty())) return;
    const TRect g = Geometry(size);
    if (g == FGeometry) return;
    xdg_surface_set_window_geometry(FXdgSurface.Get(), g.Left, g.Top, g.Width(), g.Height());
    FGeometry = g;
}

void TWaylandWindow::ApplyFrameExtents() {
    ApplyLimits();
    // Takes effect with the next commit; when no picture is on its way, with one of its own.
    SendGeometry(TSize{Bounds.Width(), Bounds.Height()});
    if (FHasContent && FNext == nullptr && !FFrameCallback) wl_surface_commit(FSurface.Get());
}

void TWaylandWindow::SendInputRegion(const TWaylandShmBuffer& buffer, double scale) {
    // The pointer passes through where the picture is fully transparent, as on other desktops.
    std::vector<TRect> bands = OpaqueBands(buffer.Pixels());
    const TPixelGrid grid(scale);
    for (TRect& r : bands) r = grid.LogicalCover(r);
    if (bands.size() > MaxRegionBands) {
        if (FInputRegion) wl_surface_set_input_region(FSurface.Get(), nullptr);
        FInputRegion = false;
        return;
    }
    wl_region* region = wl_compositor_create_region(FGlobals.Compositor);
    for (const TRect& r : bands) wl_region_add(region, r.Left, r.Top, r.Width(), r.Height());
    wl_surface_set_input_region(FSurface.Get(), region);
    wl_region_destroy(region);
    FInputRegion = true;
}

// ---- the interface ---------------------------------------------------------------------------------

void TWaylandWindow::SetBounds(const TRect& bounds) {
    const bool sized = bounds.Width() != Bounds.Width() || bounds.Height() != Bounds.Height();
    Bounds = bounds;
    if (!sized) return;
    if (!Sizeable) ApplyLimits();
    if (!Layered) Emit(TEventKind::PaintRequest);
}

void TWaylandWindow::ApplyTitle() {
    if (FToplevel) xdg_toplevel_set_title(FToplevel.Get(), Title.c_str());
    if (FFrame != nullptr) libdecor_frame_set_title(FFrame, Title.c_str());
}

void TWaylandWindow::ApplyVisible() {
    if (Visible) {
        CreateRole();
    } else {
        DestroyRole();
    }
}

void TWaylandWindow::SetLayered(bool layered) {
    if (layered == Layered) return;
    Layered = layered;
    if (!Layered) Emit(TEventKind::PaintRequest);
}

void TWaylandWindow::SetState(TWindowState state) {
    if (state == State) return;
    const TWindowState old = State;
    State = state;
    if (!FToplevel && FFrame == nullptr) return;  // applied when the window is shown
    if (state == wsMinimized) {
        if (FToplevel) xdg_toplevel_set_minimized(FToplevel.Get());
        if (FFrame != nullptr) libdecor_frame_set_minimized(FFrame);
    } else if (state == wsMaximized) {
        // The maximized picture waits for the configure that maximizes the window, and goes with it.
        FMaximizeAsked = FToplevel && !FConfiguredMaximized;
        if (FToplevel) xdg_toplevel_set_maximized(FToplevel.Get());
        if (FFrame != nullptr) libdecor_frame_set_maximized(FFrame);
    } else if (old == wsMaximized || FConfiguredMaximized) {
        if (FToplevel) xdg_toplevel_unset_maximized(FToplevel.Get());
        if (FFrame != nullptr) libdecor_frame_unset_maximized(FFrame);
    }
}

bool TWaylandWindow::Move(wl_seat* seat, std::uint32_t serial) {
    if (FToplevel) {
        xdg_toplevel_move(FToplevel.Get(), seat, serial);
    } else if (FFrame != nullptr) {
        libdecor_frame_move(FFrame, seat, serial);
    } else {
        return false;
    }
    return true;
}

bool TWaylandWindow::Resize(wl_seat* seat, std::uint32_t serial, TSizeEdge edge) {
    if (FToplevel && !Sizeable) {
        // The lifted limits reach the compositor with a commit before the request.
        FCompositorSizing = true;
        FSawResizing = false;
        ApplyLimits();
        wl_surface_commit(FSurface.Get());
    }
    if (FToplevel) {
        xdg_toplevel_resize(FToplevel.Get(), seat, serial, XdgEdge(edge));
    } else if (FFrame != nullptr) {
        libdecor_frame_resize(FFrame, seat, serial, static_cast<libdecor_resize_edge>(XdgEdge(edge)));
    } else {
        return false;
    }
    return true;
}

bool TWaylandWindow::ShowMenu(wl_seat* seat, std::uint32_t serial, TPoint at) {
    if (FToplevel) {
        xdg_toplevel_show_window_menu(FToplevel.Get(), seat, serial, at.X, at.Y);
    } else if (FFrame != nullptr) {
        libdecor_frame_show_window_menu(FFrame, seat, serial, at.X, at.Y);
    } else {
        return false;
    }
    return true;
}

void TWaylandWindow::Emit(TEventKind kind) {
    TWindowEvent event;
    event.Kind = kind;
    event.Window = Handle;
    FSink(std::move(event));
}

// ---- pictures ----------------------------------------------------------------------------------------

void TWaylandWindow::Present(const TPixelView& picture, TPoint origin, TSize size, TSize logical, double scale,
                             std::uint8_t alpha, bool opaque) {
    // Only the part of the picture that exists is shown.
    size.cx = std::min({size.cx, picture.Width - origin.X, MaxSide});
    size.cy = std::min({size.cy, picture.Height - origin.Y, MaxSide});
    scale = TPixelGrid::Sanitize(scale);
    // A viewport scales the buffer to the logical size, whatever the scale; otherwise the scale is a
    // whole buffer scale, a buffer's sides are whole multiples of it and the surface is that many
    // logical pixels.
    const std::int32_t bufferScale = Fractional() ? 1 : std::max(TPixelGrid::Round(scale), 1);
    if (!Fractional()) {
        scale = bufferScale;
        size.cx -= size.cx % bufferScale;
        size.cy -= size.cy % bufferScale;
        logical = TSize{size.cx / bufferScale, size.cy / bufferScale};
    }
    if (picture.Empty() || origin.X < 0 || origin.Y < 0 || size.cx <= 0 || size.cy <= 0 || logical.cx <= 0 ||
        logical.cy <= 0)
        return;
    const std::uint32_t format = opaque ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888;
    if (FNext != nullptr && (FNext->Size() != size || FNext->Format() != format)) FNext = nullptr;
    // A picture still waiting for its frame is replaced by this one.
    TWaylandShmBuffer& target = FNext != nullptr ? *FNext : FPool.Acquire(size, format, FShown);
    const TPixelView out = target.Pixels();
    // What differs from the picture on screen is the damage; everything is copied, since the target
    // may hold an older picture than the one shown.
    const bool compare = FShown != nullptr && FShown->Size() == size && FShown->Format() == format &&
                         FBufferScale == bufferScale && FShownScale == scale && alpha == 255;
    const TPixelView shown = compare ? FShown->Pixels() : TPixelView{};
    std::int32_t left = size.cx, right = -1, top = size.cy, bottom = -1;
    // Whether the input region, which follows the alpha, has to be sent again.
    bool alphaChanged = !compare;
    for (std::int32_t y = 0; y < size.cy; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(picture.Row(origin.Y + y)) + origin.X;
        auto* dst = reinterpret_cast<std::uint32_t*>(out.Row(y));
        if (compare) {
            std::int32_t first = 0, last = 0;
            const auto* before = reinterpret_cast<const std::uint32_t*>(shown.Row(y));
            if (DifferingColumns(src, before, size.cx, first, last)) {
                left = std::min(left, first);
                right = std::max(right, last);
                top = std::min(top, y);
                bottom = y;
                for (std::int32_t x = first; x <= last && !alphaChanged; ++x)
                    alphaChanged = ((src[x] ^ before[x]) & 0xFF000000u) != 0;
            }
        }
        if (alpha == 255) {
            if (dst != src) std::memcpy(dst, src, static_cast<std::size_t>(size.cx) * 4);
        } else {
            // Premultiplied colours scale with their alpha: every byte by the constant alpha.
            const auto* s = reinterpret_cast<const std::uint8_t*>(src);
            auto* d = reinterpret_cast<std::uint8_t*>(dst);
            for (std::int32_t i = 0; i < size.cx * 4; ++i)
                d[i] = static_cast<std::uint8_t>((s[i] * alpha + 127) / 255);
        }
    }
    if (compare && bottom < 0) {
        // The picture on screen already: nothing to commit, and a picture that waited is outdated.
        // (A commit that damages nothing makes no frame, so its frame callback would never come.)
        FNext = nullptr;
        return;
    }
    FNextDamage = compare ? TRect{left, top, right + 1, bottom + 1} : Platform::Bounds(0, 0, size.cx, size.cy);
    FNextAlphaChanged = !opaque && alphaChanged;
    FNext = &target;
    FNextBufferScale = bufferScale;
    FNextScale = scale;
    FNextLogical = logical;
    CommitNext();
}

void TWaylandWindow::CommitNext() {
    if (FNext == nullptr || !FConfigured || FFrameCallback) return;
    if (!FToplevel && FFrame == nullptr) return;
    static const wl_callback_listener frameListener = {.done = &TWaylandWindow::OnFrameDone};
    // Sizes the compositor and the platform see are logical.
    const std::int32_t bufferScale = FNextBufferScale;
    const double scale = FNextScale;
    const TSize size = FNextLogical;
    AckIfDue(size);
    // While the compositor holds the window maximized, only a picture of the maximized size may be
    // shown; one of another size (a restore the program asked for) waits for the configure that
    // ends the maximized state.
    if (FAckedMaximized && FAckedSize.cx > 0 && FAckedSize.cy > 0 && size != FAckedSize) return;
    if (FMaximizeAsked) return;
    TWaylandShmBuffer& buffer = *std::exchange(FNext, nullptr);
    // The size a restore left to the window returns to: the last one shown in the normal state
    // (not a maximized picture the program shows before the compositor's configure comes).
    if (!FAckedMaximized && State != wsMaximized) FRestoreSize = size;
    if (FFrame != nullptr && (size.cx != Bounds.Width() || size.cy != Bounds.Height())) {
        // libdecor sizes its frame around the content it is told of.
        libdecor_state* state = libdecor_state_new(size.cx, size.cy);
        libdecor_frame_commit(FFrame, state, nullptr);
        libdecor_state_free(state);
    }
    Bounds.Right = Bounds.Left + size.cx;
    Bounds.Bottom = Bounds.Top + size.cy;
    SendGeometry(size);
    if (buffer.Format() != WL_SHM_FORMAT_ARGB8888) {
        if (FInputRegion) wl_surface_set_input_region(FSurface.Get(), nullptr);
        FInputRegion = false;
    } else if (FNextAlphaChanged || bufferScale != FBufferScale || scale != FShownScale) {
        SendInputRegion(buffer, scale);
    }
    if (bufferScale != FBufferScale) {
        wl_surface_set_buffer_scale(FSurface.Get(), bufferScale);
        FBufferScale = bufferScale;
    }
    FShownScale = scale;
    if (FViewport && size != FDestination) {
        wp_viewport_set_destination(FViewport.Get(), size.cx, size.cy);
        FDestination = size;
    }
    wl_surface_attach(FSurface.Get(), buffer.Buffer(), 0, 0);
    // Damage is in buffer pixels, whatever the scale.
    if (!FNextDamage.IsEmpty()) {
        wl_surface_damage_buffer(FSurface.Get(), FNextDamage.Left, FNextDamage.Top, FNextDamage.Width(),
                                 FNextDamage.Height());
    }
    FLastDamage = TPixelGrid(scale).LogicalCover(FNextDamage);
    FFrameCallback.Reset(wl_surface_frame(FSurface.Get()));
    wl_callback_add_listener(FFrameCallback.Get(), &frameListener, this);
    wl_surface_commit(FSurface.Get());
    buffer.SetBusy();
    FShown = &buffer;
    FHasContent = true;
    ++FCommits;
}

void TWaylandWindow::AckIfDue(TSize committed) {
    if (!FAckPending || !FXdgSurface) return;
    // A maximized window must show the size it was given; any other size a compositor asks for is
    // a suggestion the picture may answer with another size.
    const bool asked = FConfiguredSize.cx > 0 && FConfiguredSize.cy > 0;
    if (FConfiguredMaximized && asked && committed != FConfiguredSize) return;
    xdg_surface_ack_configure(FXdgSurface.Get(), FAckSerial);
    FAckPending = false;
    FAckedMaximized = FConfiguredMaximized;
    FAckedSize = FConfiguredSize;
}

void TWaylandWindow::OnFrameDone(void* data, wl_callback*, std::uint32_t) {
    auto* self = static_cast<TWaylandWindow*>(data);
    self->FFrameCallback.Reset();
    self->CommitNext();
}

// ---- configure -----------------------------------------------------------------------------------------

void TWaylandWindow::OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                         wl_array* states) {
    auto* self = static_cast<TWaylandWindow*>(data);
    self->FPendingSize = TSize{width, height};
    self->FPendingMaximized = false;
    self->FPendingActivated = false;
    self->FPendingResizing = false;
    const auto* begin = static_cast<const std::uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(std::uint32_t);
    for (const auto* s = begin; s != end; ++s) {
        if (*s == XDG_TOPLEVEL_STATE_MAXIMIZED || *s == XDG_TOPLEVEL_STATE_FULLSCREEN) self->FPendingMaximized = true;
        if (*s == XDG_TOPLEVEL_STATE_ACTIVATED) self->FPendingActivated = true;
        if (*s == XDG_TOPLEVEL_STATE_RESIZING) self->FPendingResizing = true;
    }
}

void TWaylandWindow::OnXdgConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    auto* self = static_cast<TWaylandWindow*>(data);
    self->TakeConfigure(self->FPendingSize, self->FPendingMaximized, self->FPendingActivated,
                        self->FPendingResizing);
    self->ConfigureDone(serial);
}

void TWaylandWindow::TakeConfigure(TSize size, bool maximized, bool activated, bool resizing) {
    // The size asked for is the visible frame's; the surface holds the margin around it as well.
    if (size.cx > 0 && size.cy > 0) size = SurfaceSize(size);
    FConfiguredSize = size;
    // Not every compositor holds a size drag to the minimum size it was given (weston 10 does not);
    // the window never takes a size below it.
    if (!maximized && size.cx > 0 && size.cy > 0) {
        size.cx = std::max(size.cx, MinimumSize.cx);
        size.cy = std::max(size.cy, MinimumSize.cy);
    }
    if (resizing) FSawResizing = true;
    if (FCompositorSizing && FSawResizing && !resizing) {
        FCompositorSizing = false;
        FSawResizing = false;
        ApplyLimits();
    }
    FConfiguredMaximized = maximized;
    // A compositor that restores a window may leave its size to it (0 x 0): the size it had before.
    const bool restored = !maximized && FConfiguredMaximizedBefore;
    FConfiguredMaximizedBefore = maximized;
    if (restored && (size.cx <= 0 || size.cy <= 0) && FRestoreSize.cx > 0) size = FRestoreSize;
    // States first, so that a form maximized from outside takes its new size as a maximized one.
    if (maximized && State != wsMaximized) {
        State = wsMaximized;
        TWindowEvent event;
        event.Kind = TEventKind::StateChange;
        event.Window = Handle;
        event.State = wsMaximized;
        FSink(event);
    } else if (!maximized && State == wsMaximized && FConfigured) {
        State = wsNormal;
        TWindowEvent event;
        event.Kind = TEventKind::StateChange;
        event.Window = Handle;
        event.State = wsNormal;
        FSink(event);
    } else if (activated && State == wsMinimized) {
        // Wayland tells no client that it was minimized or restored; a minimized window that is
        // active again has been restored.
        State = wsNormal;
        TWindowEvent event;
        event.Kind = TEventKind::StateChange;
        event.Window = Handle;
        event.State = wsNormal;
        FSink(event);
    }
    if (size.cx > 0 && size.cy > 0 && (size.cx != Bounds.Width() || size.cy != Bounds.Height())) {
        TWindowEvent event;
        event.Kind = TEventKind::Configure;
        event.Window = Handle;
        // The compositor tells the size only: where the window is, no client learns.
        event.Bounds = Platform::Bounds(0, 0, size.cx, size.cy);
        FSink(event);
    }
    if (activated != FActive) {
        FActive = activated;
        Emit(activated ? TEventKind::Activate : TEventKind::Deactivate);
    }
}

void TWaylandWindow::ConfigureDone(std::uint32_t serial) {
    // Weston shows a maximized window at the output's corner only when the maximized state and its
    // picture arrive together, so a picture of the program's maximize waited for this configure.
    // Any configure answers the request (the compositor may refuse it).
    FMaximizeAsked = false;
    const bool first = !FConfigured;
    FConfigured = true;
    FAckSerial = serial;
    FAckPending = true;
    const bool resized = FConfiguredSize.cx > 0 && FConfiguredSize.cy > 0 &&
                         (FConfiguredSize.cx != Bounds.Width() || FConfiguredSize.cy != Bounds.Height());
    if (!resized && FNext == nullptr) {
        // Nothing new to show: the state change is taken with the picture already there, at once
        // (a commit without a new picture does not wait for a frame).
        AckIfDue(TSize{Bounds.Width(), Bounds.Height()});
        if (FHasContent) wl_surface_commit(FSurface.Get());
    }
    if (first && !Layered) Emit(TEventKind::PaintRequest);
    CommitNext();
}

void TWaylandWindow::OnToplevelClose(void* data, xdg_toplevel*) {
    static_cast<TWaylandWindow*>(data)->Emit(TEventKind::CloseRequest);
}

void TWaylandWindow::OnDecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    static_cast<TWaylandWindow*>(data)->FServerFrame = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

// ---- libdecor frames -----------------------------------------------------------------------------------

void TWaylandWindow::OnFrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* self = static_cast<TWaylandWindow*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = 0;
        height = 0;
    }
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    libdecor_configuration_get_window_state(configuration, &state);
    const bool maximized = (state & (LIBDECOR_WINDOW_STATE_MAXIMIZED | LIBDECOR_WINDOW_STATE_FULLSCREEN)) != 0;
    self->TakeConfigure(TSize{width, height}, maximized, (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0, false);
    // libdecor acknowledges the configure with this commit of the content size.
    const TSize size = width > 0 && height > 0 ? TSize{width, height} : TSize{self->Bounds.Width(), self->Bounds.Height()};
    libdecor_state* committed = libdecor_state_new(std::max(size.cx, 1), std::max(size.cy, 1));
    libdecor_frame_commit(frame, committed, configuration);
    libdecor_state_free(committed);
    const bool first = !self->FConfigured;
    self->FConfigured = true;
    if (first && !self->Layered) self->Emit(TEventKind::PaintRequest);
    // The frame's parts are subsurfaces: what libdecor changed in them (their input regions among
    // it) takes effect with a commit of this surface, which must not wait for the next picture.
    if (self->FHasContent && (self->FFrameCallback || self->FNext == nullptr)) wl_surface_commit(self->FSurface.Get());
    self->CommitNext();
}

void TWaylandWindow::OnFrameClose(libdecor_frame*, void* data) {
    static_cast<TWaylandWindow*>(data)->Emit(TEventKind::CloseRequest);
}

void TWaylandWindow::OnFrameCommit(libdecor_frame*, void* data) {
    auto* self = static_cast<TWaylandWindow*>(data);
    if (self->FHasContent) wl_surface_commit(self->FSurface.Get());
}

}  // namespace Kestrova::Platform
