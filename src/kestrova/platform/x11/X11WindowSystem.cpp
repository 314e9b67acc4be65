// SPDX-License-Identifier: MIT
// The core of the X11 backend: the connection, the capabilities of the desktop, the window table,
// native windows and the event loop. The window-manager protocol, events, move loops and pictures
// live in their own files.
#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <kestrova/platform/x11/X11Calls.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <kestrova/platform/x11/X11Atoms.h>
#include <kestrova/platform/x11/X11ErrorTrap.h>
#include <kestrova/platform/x11/X11Image.h>
#include <kestrova/platform/x11/X11Property.h>
#include <kestrova/platform/x11/X11Keyboard.h>
#include <kestrova/platform/x11/X11Window.h>

namespace Kestrova::Platform {

namespace {

constexpr int CompositorCheckMs = 500;  // how often an idle loop looks for a compositor coming or going
constexpr long EventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                           PropertyChangeMask | KeyPressMask | KeyReleaseMask;

}  // namespace

TX11WindowSystem::TX11WindowSystem(const std::string& displayName) : FLibrary(TX11Library::Acquire()) {
    FDisplay = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!FDisplay) {
        const char* env = std::getenv("DISPLAY");
        throw EX11Error("X display \"" + (displayName.empty() ? std::string(env ? env : "") : displayName) +
                        "\" cannot be opened: no X server answers there, or it refuses this program. Set "
                        "DISPLAY to a running X server, or KESTROVA_BACKEND=headless to draw on an off-screen "
                        "screen");
    }
    FTrap = std::make_unique<TX11ErrorTrap>(FDisplay);
    FTrap->OnConnectionLost = [this](const std::string& message) {
        if (OnError) OnError(message);
    };
    FScreen = DefaultScreen(FDisplay);
    FRoot = RootWindow(FDisplay, FScreen);
    FAtoms = std::make_unique<TX11Atoms>(FDisplay, FScreen);

    XVisualInfo info{};
    if (XMatchVisualInfo(FDisplay, FScreen, 32, TrueColor, &info)) FArgbVisual = info.visual;
    int shapeEvent = 0, shapeError = 0;
    FHasShape = XShapeQueryExtension(FDisplay, &shapeEvent, &shapeError) == True;
    int shapeMajor = 0, shapeMinor = 0;
    FHasInputShape = FHasShape && XShapeQueryVersion(FDisplay, &shapeMajor, &shapeMinor) &&
                     (shapeMajor > 1 || (shapeMajor == 1 && shapeMinor >= 1));
    // The root's property changes tell when a window manager comes or goes, and when the resources
    // that set the scale change.
    XSelectInput(FDisplay, FRoot, PropertyChangeMask);
    RefreshCapabilities();
    // KESTROVA_SCALE fixes the scale; a value that is not a scale is reported, and the server sets it.
    const char* fixed = std::getenv("KESTROVA_SCALE");
    const std::optional<double> own = fixed != nullptr ? TX11Scale::FromOverride(fixed) : std::nullopt;
    if (own) {
        FScale = TX11Scale(*own);
        FScaleFixed = true;
    } else {
        if (fixed != nullptr && *fixed != '\0')
            std::fprintf(stderr, "kestrova: KESTROVA_SCALE=\"%s\" is not a scale from %g to %g; the X server's Xft.dpi sets it\n",
                         fixed, TPixelGrid::MinScale, TPixelGrid::MaxScale);
        FScale = TX11Scale(ReadServerScale().value_or(1.0));
    }
    FKeyboard = std::make_unique<TX11Keyboard>(FDisplay);
}

TX11WindowSystem::~TX11WindowSystem() {
    DestroyAllWindows();
    for (auto& [shape, cursor] : FCursors) XFreeCursor(FDisplay, cursor);
    FKeyboard.reset();
    XCloseDisplay(FDisplay);
    FTrap.reset();
}

// ---- lookups, reporting and capabilities -----------------------------------------------------------

TX11Window* TX11WindowSystem::Find(TWindowHandle window) const {
    return static_cast<TX11Window*>(FindRecord(window));
}

TX11Window* TX11WindowSystem::FindNative(unsigned long native) const {
    return FindRecordIf<TX11Window>([native](const TX11Window& w) { return w.Native == native; });
}

unsigned long TX11WindowSystem::NativeWindow(TWindowHandle window) const {
    const TX11Window* w = Find(window);
    return w ? w->Native : 0;
}

void TX11WindowSystem::ReportErrors() {
    for (TX11Error& error : FTrap->Take()) {
        if (OnError) {
            OnError(error.Text);
        } else {
            std::fprintf(stderr, "kestrova: %s\n", error.Text.c_str());
        }
    }
}

void TX11WindowSystem::Sync() {
    XSync(FDisplay, False);
    ReportErrors();
}

std::uint64_t TX11WindowSystem::TickCount() const { return X11NowMs(); }

bool TX11WindowSystem::ReadWindowManagerPresent() {
    // A valid check window names itself in its own _NET_SUPPORTING_WM_CHECK; a stale one may be gone,
    // so the BadWindow that reading it can raise is expected and dropped.
    const unsigned long first = NextRequest(FDisplay);
    const TX11Property check(FDisplay, FRoot, FAtoms->NetSupportingWmCheck, XA_WINDOW, 1);
    const Window checkWindow = check.Count() == 1 ? check[0] : 0;
    bool valid = false;
    if (checkWindow != 0) {
        const TX11Property self(FDisplay, checkWindow, FAtoms->NetSupportingWmCheck, XA_WINDOW, 1);
        valid = self.Count() == 1 && self[0] == checkWindow;
    }
    if (valid && checkWindow != FManagerCheck) {
        // The manager's check window goes when the manager does; its destruction is the signal.
        XSelectInput(FDisplay, checkWindow, StructureNotifyMask);
        FManagerCheck = checkWindow;
    }
    XSync(FDisplay, False);
    FTrap->DropSince(first);
    if (!valid) FManagerCheck = 0;
    return valid;
}

void TX11WindowSystem::RefreshCapabilities() {
    const bool manager = ReadWindowManagerPresent();
    bool managerMoveSize = false;
    if (manager) {
        const TX11Property supported(FDisplay, FRoot, FAtoms->NetSupported, XA_ATOM, 4096);
        managerMoveSize = supported.Contains(FAtoms->NetWmMoveResize);
        FManagerFrameExtents = supported.Contains(FAtoms->GtkFrameExtents);
    } else {
        FManagerFrameExtents = false;
    }
    // X places windows where they are asked to be (a manager honours the program's position hints)
    // and tells where the pointer is on the whole screen.
    FCapabilities = {.WindowManager = manager,
                     .ManagerMoveSize = managerMoveSize,
                     .Compositor = CompositorOwned(),
                     .PlacesWindows = true,
                     .GlobalPointer = true};
    FLastCompositorCheck = X11NowMs();
}

bool TX11WindowSystem::CompositorOwned() const { return XGetSelectionOwner(FDisplay, FAtoms->NetWmCm) != None; }

TRect TX11WindowSystem::WorkArea() const { return FScale.ToLogical(DeviceWorkArea()); }

TRect TX11WindowSystem::DeviceWorkArea() const {
    const TRect screen = Bounds(0, 0, DisplayWidth(FDisplay, FScreen), DisplayHeight(FDisplay, FScreen));
    // Panels and docks announce the space they keep through _NET_WORKAREA (kept up by a manager,
    // or set by a desktop that runs without one); without it the whole screen is the work area.
    const TX11Property area(FDisplay, FRoot, FAtoms->NetWorkArea, XA_CARDINAL, 4);
    if (area.Count() < 4) return screen;
    auto at = [&area](std::size_t i) { return static_cast<std::int32_t>(static_cast<long>(area[i])); };
    const TRect r = IntersectRect(Bounds(at(0), at(1), at(2), at(3)), screen);
    return r.IsEmpty() ? screen : r;
}

std::optional<double> TX11WindowSystem::ReadServerScale() const {
    // The resource string is text of any length; a megabyte is far more than any desktop sets.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(FDisplay, FRoot, XA_RESOURCE_MANAGER, 0, 1 << 18, False, XA_STRING, &type,
                                          &format, &items, &after, &data);
    std::optional<double> scale;
    if (status == Success && data != nullptr && type == XA_STRING && format == 8)
        scale = TX11Scale::FromResources(std::string_view(reinterpret_cast<const char*>(data), items));
    if (data != nullptr) XFree(data);
    return scale;
}

void TX11WindowSystem::ChangeAllScales(double scale) {
    const TX11Scale next(scale);
    if (next.Value() == FScale.Value()) return;
    FScale = next;
    // Every window keeps its logical size, so its device size follows (an ordinary window's picture
    // and a layered one's next push are made at the new scale), and its place on the screen: only
    // its size changes on the server (a move and a resize at once would reach a window manager's
    // frame in two steps, and the step between would read as a move from outside). Its logical
    // position is then the device one over the new scale, reported before the ScaleChange so that
    // the picture made for the new scale goes where the window is.
    ForEachRecord<TX11Window>([this](TX11Window& w) {
        if (!w.Native) {
            ChangeScale(w, FScale.Value());
            return;
        }
        const TRect corner = FScale.ToLogical(w.Device);
        const TRect bounds = Bounds(corner.Left, corner.Top, w.Bounds.Width(), w.Bounds.Height());
        const TRect device = X11ClampBounds(
            Bounds(w.Device.Left, w.Device.Top, FScale.Length(bounds.Width()), FScale.Length(bounds.Height())));
        const bool moved = bounds != w.Bounds;
        if (device != w.Device) {
            MoveResizeDevice(w, device, bounds, true);
        } else {
            w.Bounds = bounds;
        }
        ApplySizeHints(w, w.Device);
        WriteFrameExtents(w);
        if (moved) {
            TWindowEvent configure;
            configure.Kind = TEventKind::Configure;
            configure.Window = w.Handle;
            configure.Bounds = bounds;
            Push(configure);
        }
        ChangeScale(w, FScale.Value());
    });
    XFlush(FDisplay);
}

// ---- native windows --------------------------------------------------------------------------------

void TX11WindowSystem::OpenNative(TX11Window& w) {
    const TRect b = X11ClampBounds(FScale.Follow(w.Bounds, w.Bounds, w.Device));
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel | CWBitGravity;
    attributes.event_mask = EventMask;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    if (w.Layered && FArgbVisual) {
        // A visual other than the root's needs its own colormap and an explicit border pixel.
        w.Vis = static_cast<Visual*>(FArgbVisual);
        w.Depth = 32;
        w.Map = XCreateColormap(FDisplay, FRoot, w.Vis, AllocNone);
        attributes.colormap = w.Map;
        mask |= CWColormap;
    } else {
        w.Vis = DefaultVisual(FDisplay, FScreen);
        w.Depth = DefaultDepth(FDisplay, FScreen);
        attributes.background_pixel = WhitePixel(FDisplay, FScreen);
    }
    w.Native = XCreateWindow(FDisplay, FRoot, b.Left, b.Top, static_cast<unsigned>(b.Width()),
                             static_cast<unsigned>(b.Height()), 0, w.Depth, InputOutput, w.Vis, mask, &attributes);
    w.Parent = FRoot;
    w.Gc = XCreateGC(FDisplay, w.Native, 0, nullptr);
    w.Image = std::make_unique<TX11Image>(FDisplay, w.Vis, w.Depth, *FTrap);
    w.Image->SetUseSharedMemory(FUseShm);
    w.Shown = {};
    w.ShapeKind = -1;
    w.ShapeBands.clear();
    w.AlphaChanged = true;
    w.Mapped = false;
    w.MapAsked = false;
    w.PointerInside = false;
    w.Expected.clear();
    w.Device = b;

    ApplySizeHints(w, b);
    ApplyWmHints(w, w.State);
    ApplyIdentity(w);
    if (w.State == wsMaximized) ApplyNetState(w, !w.OwnMaximize);
    WriteFrameExtents(w);
    WriteTitle(w);
    DefineCursor(w);
}

void TX11WindowSystem::CloseNative(TX11Window& w) {
    if (!w.Native) return;
    w.Image.reset();
    if (w.Gc) XFreeGC(FDisplay, w.Gc);
    FKeyboard->Forget(w.Native);
    XDestroyWindow(FDisplay, w.Native);
    if (w.Map) XFreeColormap(FDisplay, w.Map);
    w.Gc = nullptr;
    w.Map = 0;
    w.Native = 0;
    w.Composed.clear();
    XFlush(FDisplay);
}

void TX11WindowSystem::MapNative(TX11Window& w) {
    XMapRaised(FDisplay, w.Native);
    w.MapAsked = true;
}

void TX11WindowSystem::MoveResizeNative(TX11Window& w, const TRect& bounds, bool expected) {
    MoveResizeDevice(w, X11ClampBounds(FScale.Follow(bounds, w.Bounds, w.Device)), bounds, expected);
}

void TX11WindowSystem::MoveResizeDevice(TX11Window& w, const TRect& device, const TRect& logical, bool expected) {
    const TRect b = X11ClampBounds(device);
    // A window manager holds a window to its fixed size hints even against the program's own
    // requests, so they change first.
    if (!w.Sizeable && (w.HintedSize.cx != b.Width() || w.HintedSize.cy != b.Height())) ApplySizeHints(w, b);
    if (expected) {
        w.Bounds = logical;
        w.Device = b;
        if (w.Expected.size() >= 32) w.Expected.erase(w.Expected.begin());
        w.Expected.emplace_back(b, X11NowMs() + X11ExpectedConfigureMs);
    }
    XMoveResizeWindow(FDisplay, w.Native, b.Left, b.Top, static_cast<unsigned>(b.Width()),
                      static_cast<unsigned>(b.Height()));
    XFlush(FDisplay);
}

unsigned long TX11WindowSystem::FontCursor(unsigned shape) {
    auto it = FCursors.find(shape);
    if (it == FCursors.end()) it = FCursors.emplace(shape, XCreateFontCursor(FDisplay, shape)).first;
    return it->second;
}

void TX11WindowSystem::DefineCursor(TX11Window& w) {
    unsigned shape = 0;
    switch (w.Cursor) {
        case crSizeNWSE: shape = XC_bottom_right_corner; break;
        case crSizeNESW: shape = XC_bottom_left_corner; break;
        case crSizeNS: shape = XC_sb_v_double_arrow; break;
        case crSizeWE: shape = XC_sb_h_double_arrow; break;
        case crArrow: shape = XC_left_ptr; break;
        default: break;  // crDefault and unknown identifiers: the root's cursor
    }
    if (shape == 0 && w.Cursor != crArrow) {
        XUndefineCursor(FDisplay, w.Native);
    } else {
        XDefineCursor(FDisplay, w.Native, FontCursor(shape));
    }
    XFlush(FDisplay);
}

TPoint TX11WindowSystem::QueryPointer(unsigned& buttons) const {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    buttons = 0;
    XQueryPointer(FDisplay, FRoot, &root, &child, &rx, &ry, &wx, &wy, &buttons);
    return TPoint{rx, ry};  // device pixels
}

// ---- the interface ---------------------------------------------------------------------------------

std::unique_ptr<TWindowRecord> TX11WindowSystem::NewWindow() { return std::make_unique<TX11Window>(); }

void TX11WindowSystem::CreateNative(TWindowRecord& window) {
    // Every window has the scale of the screen (X has one for all) from the start.
    window.Scale = FScale.Value();
    OpenNative(static_cast<TX11Window&>(window));
    XFlush(FDisplay);
}

void TX11WindowSystem::DestroyNative(TWindowRecord& window) {
    if (FCapture == window.Handle) ReleaseCapture();
    CloseNative(static_cast<TX11Window&>(window));
}

void TX11WindowSystem::SetBounds(TWindowHandle window, const TRect& bounds) {
    TX11Window* w = Find(window);
    if (!w || w->Bounds == bounds) return;
    MoveResizeNative(*w, bounds, true);
}

void TX11WindowSystem::ApplyTitle(TWindowRecord& window) {
    WriteTitle(static_cast<TX11Window&>(window));
    XFlush(FDisplay);
}

void TX11WindowSystem::ApplyVisible(TWindowRecord& window) {
    auto& w = static_cast<TX11Window&>(window);
    if (w.Visible) {
        // Without a window manager a minimized window stays unmapped until it is restored.
        // A layered window shows nothing before its first picture, so it is mapped with that
        // picture; mapped earlier it would show a black block wherever no compositor blends it.
        if ((FCapabilities.WindowManager || w.State != wsMinimized) && (!w.Layered || w.Shown.cx > 0)) MapNative(w);
    } else {
        XWithdrawWindow(FDisplay, w.Native, FScreen);
        w.MapAsked = false;
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::SetLayered(TWindowHandle window, bool layered) {
    TX11Window* w = Find(window);
    if (!w || w->Layered == layered) return;
    const bool visible = w->Visible;
    // The focus may have been given to the window before its FocusIn came back to us.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    const bool active = w->Active || focus == w->Native;
    if (FCapture == window) ReleaseCapture();
    CloseNative(*w);
    w->Layered = layered;
    w->Visible = false;
    w->Active = false;
    OpenNative(*w);
    if (visible) SetVisible(window, true);
    if (visible && active) Activate(window);
    XFlush(FDisplay);
}

void TX11WindowSystem::Activate(TWindowHandle window) {
    TX11Window* w = Find(window);
    if (!w || !w->Visible) return;
    if (FCapabilities.WindowManager) {
        SendActivate(*w);
    } else {
        XRaiseWindow(FDisplay, w->Native);
        // Focus can only go to a viewable window; wait for the map to be done first.
        XSync(FDisplay, False);
        XWindowAttributes attributes{};
        w->FocusWhenMapped =
            !(XGetWindowAttributes(FDisplay, w->Native, &attributes) && attributes.map_state == IsViewable);
        if (!w->FocusWhenMapped) XSetInputFocus(FDisplay, w->Native, RevertToPointerRoot, CurrentTime);
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::ApplyCursor(TWindowRecord& window) { DefineCursor(static_cast<TX11Window&>(window)); }

void TX11WindowSystem::SetCapture(TWindowHandle window) {
    TX11Window* w = Find(window);
    if (!w) return;
    const int status = XGrabPointer(FDisplay, w->Native, False, X11GrabMask, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    FCapture = status == GrabSuccess ? window : NoWindow;
}

void TX11WindowSystem::ReleaseCapture() {
    // Also ends the implicit grab of a held button, as releasing the capture does on other systems.
    XUngrabPointer(FDisplay, CurrentTime);
    XFlush(FDisplay);
    FCapture = NoWindow;
}

TPoint TX11WindowSystem::CursorPos() const {
    unsigned buttons = 0;
    return FScale.ToLogical(QueryPointer(buttons));
}

// ---- the event loop --------------------------------------------------------------------------------

namespace {
// X events translated before the queue is looked at: enough for a burst of motion to be compressed,
// few enough that one turn of the loop stays short.
constexpr int MaxTranslatedPerTurn = 1024;
}  // namespace

bool TX11WindowSystem::NextEvent(TWindowEvent& event, int timeoutMs) {
    const std::uint64_t start = X11NowMs();
    for (;;) {
        // A lost connection delivers nothing more: the program has to end, and this says why.
        if (FTrap->ConnectionLost()) throw EX11Error("X connection lost: the X server went away");
        // Everything the server has sent is translated (up to a bound per turn), so that a run of
        // pointer moves lies in the queue together and only its latest position is handled.
        for (int n = 0; n < MaxTranslatedPerTurn && XPending(FDisplay); ++n) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            Translate(e);
        }
        ReportErrors();
        if (TakeEvent(event)) return true;
        const std::uint64_t now = X11NowMs();
        if (now - FLastCompositorCheck >= CompositorCheckMs) {
            CheckCompositor();
            continue;
        }
        if (timeoutMs == 0) return false;
        std::int64_t wait = -1;
        if (timeoutMs > 0) {
            const std::int64_t left = static_cast<std::int64_t>(start + static_cast<std::uint64_t>(timeoutMs)) -
                                      static_cast<std::int64_t>(now);
            if (left <= 0) return false;
            wait = left;
        }
        // Layered windows need to notice a compositor coming or going even while the loop is idle.
        const bool anyLayered = FindRecordIf<TX11Window>([](const TX11Window& w) { return w.Layered; }) != nullptr;
        if (anyLayered) {
            const std::int64_t untilCheck = static_cast<std::int64_t>(FLastCompositorCheck + CompositorCheckMs) -
                                            static_cast<std::int64_t>(now);
            wait = wait < 0 ? untilCheck : std::min(wait, untilCheck);
        }
        std::vector<pollfd> fds{pollfd{ConnectionNumber(FDisplay), POLLIN, 0}};
        for (int watched : FWatched) fds.push_back(pollfd{watched, POLLIN, 0});
        XFlush(FDisplay);
        // A hang-up or error on the socket is read by XPending on the next round, which reports it.
        poll(fds.data(), fds.size(), wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
        // A watched descriptor with something to read: the caller serves it.
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents != 0) return false;
    }
}

void TX11WindowSystem::WatchDescriptor(int descriptor) {
    if (descriptor >= 0 && std::find(FWatched.begin(), FWatched.end(), descriptor) == FWatched.end()) FWatched.push_back(descriptor);
}

void TX11WindowSystem::UnwatchDescriptor(int descriptor) { std::erase(FWatched, descriptor); }

}  // namespace Kestrova::Platform
