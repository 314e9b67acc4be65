#include <kestrova/platform/x11/X11WindowSystem.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include <kestrova/platform/x11/X11ErrorTrap.h>
#include <kestrova/platform/x11/X11Image.h>
#include <kestrova/platform/x11/X11Keyboard.h>
#include <kestrova/platform/x11/X11ShapeBands.h>

namespace Kestrova::Platform {

namespace {

constexpr std::int32_t MaxSide = 32767;  // X carries window sizes as 16-bit values
constexpr long NetWmStateRemove = 0;
constexpr long NetWmStateAdd = 1;
constexpr long NetWmMoveResizeMove = 8;
constexpr int CompositorCheckMs = 500;
constexpr std::uint64_t ExpectedConfigureMs = 2000;  // how long a requested geometry waits for its answer   // how often an idle loop looks for a compositor coming or going
constexpr long EventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                           PropertyChangeMask | KeyPressMask | KeyReleaseMask;
constexpr unsigned GrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

TRect ClampBounds(const TRect& r) {
    const std::int32_t w = std::clamp(r.Width(), 1, MaxSide);
    const std::int32_t h = std::clamp(r.Height(), 1, MaxSide);
    return Bounds(r.Left, r.Top, w, h);
}

// v * a / 255, rounded to nearest, for bytes.
inline std::uint8_t ScaleByte(std::uint32_t v, std::uint32_t a) {
    const std::uint32_t t = v * a + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Motif's hint block: only the decorations field is used, and 0 there asks for none.
struct TMotifHints {
    unsigned long Flags = 2;  // decorations field present
    unsigned long Functions = 0;
    unsigned long Decorations = 0;
    long InputMode = 0;
    unsigned long InputStatus = 0;
};

}  // namespace

struct TX11Atoms {
    Atom WmProtocols, WmDeleteWindow, WmState, WmChangeState, MotifWmHints, NetWmName, Utf8String, NetWmState,
        NetWmStateMaxVert, NetWmStateMaxHorz, NetWmStateHidden, NetWmMoveResize, NetSupportingWmCheck,
        NetSupported, NetActiveWindow, NetWorkArea, NetWmCm;
};

struct TX11Window {
    TWindowHandle Handle = NoWindow;
    Window Native = 0;
    Colormap Map = 0;  // layered windows own a colormap for their 32-bit visual
    GC Gc = nullptr;
    Visual* Vis = nullptr;
    int Depth = 0;
    bool Layered = false;
    bool Decorated = true;
    bool Sizeable = true;
    TSize HintedSize;  // the size the WM_NORMAL_HINTS last fixed for a window that is not sizeable
    bool Visible = false;
    bool Mapped = false;
    bool MapAsked = false;  // we asked for the window to be mapped (and not unmapped since)
    bool FocusWhenMapped = false;  // asked to take the focus (no window manager) before it was viewable
    bool Active = false;
    bool PointerInside = false;
    bool Shaped = false;
    TRect Bounds;
    TRect RestoreBounds;  // bounds before a maximize done without a window manager
    std::string Title;
    TCursor Cursor = crDefault;
    TWindowState State = wsNormal;
    // Until this time the window manager is still carrying out a state we asked for; the states
    // it passes through on the way are not changes from outside.
    std::uint64_t StateSettles = 0;
    Window Parent = 0;
    // Bounds we asked for whose configure events are still to come, each with the time after which
    // it is no longer waited for (a request that changes nothing may never be answered).
    std::vector<std::pair<TRect, std::uint64_t>> Expected;
    std::unique_ptr<TX11Image> Image;
    TSize Shown;                  // the size of the picture last pushed
    std::vector<std::uint8_t> Composed;  // BGRA copy of the last layered picture when the image is not BGRA
    std::vector<TRect> ShapeBands;       // the cut-out in force, so that an unchanged one is not sent again
};

TX11WindowSystem::TX11WindowSystem(const std::string& displayName) {
    FDisplay = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!FDisplay) {
        const char* env = std::getenv("DISPLAY");
        throw EX11Error("X display \"" + (displayName.empty() ? std::string(env ? env : "") : displayName) +
                        "\" cannot be opened");
    }
    FTrap = std::make_unique<TX11ErrorTrap>(FDisplay);
    FTrap->OnConnectionLost = [this](const std::string& message) {
        if (OnError) OnError(message);
    };
    FScreen = DefaultScreen(FDisplay);
    FRoot = RootWindow(FDisplay, FScreen);

    const std::string cm = "_NET_WM_CM_S" + std::to_string(FScreen);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "WM_STATE",
                           "WM_CHANGE_STATE",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_MOVERESIZE",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_SUPPORTED",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WORKAREA",
                           cm.c_str()};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count];
    XInternAtoms(FDisplay, const_cast<char**>(names), count, False, atoms);
    FAtoms = std::make_unique<TX11Atoms>(TX11Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
                                                   atoms[6], atoms[7], atoms[8], atoms[9], atoms[10], atoms[11],
                                                   atoms[12], atoms[13], atoms[14], atoms[15], atoms[16]});

    XVisualInfo info{};
    if (XMatchVisualInfo(FDisplay, FScreen, 32, TrueColor, &info)) FArgbVisual = info.visual;
    int shapeEvent = 0, shapeError = 0;
    FHasShape = XShapeQueryExtension(FDisplay, &shapeEvent, &shapeError) == True;
    // The root's property changes tell when a window manager comes or goes.
    XSelectInput(FDisplay, FRoot, PropertyChangeMask);
    FCompositor = XGetSelectionOwner(FDisplay, FAtoms->NetWmCm) != None;
    FLastCompositorCheck = NowMs();
    FKeyboard = std::make_unique<TX11Keyboard>(FDisplay);
}

TX11WindowSystem::~TX11WindowSystem() {
    for (auto& [handle, w] : FWindows) DestroyNative(*w);
    FWindows.clear();
    for (auto& [shape, cursor] : FCursors) XFreeCursor(FDisplay, cursor);
    FKeyboard.reset();
    XCloseDisplay(FDisplay);
    FTrap.reset();
}

// ---- lookups and helpers ---------------------------------------------------------------------------

TX11Window* TX11WindowSystem::Find(TWindowHandle window) const {
    const auto it = FWindows.find(window);
    return it == FWindows.end() ? nullptr : it->second.get();
}

TX11Window* TX11WindowSystem::FindNative(unsigned long native) const {
    for (const auto& [handle, w] : FWindows)
        if (w->Native == native) return w.get();
    return nullptr;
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

void TX11WindowSystem::Push(TWindowEvent event) {
    event.Time = TickCount();
    FPending.push_back(event);
}

std::uint64_t TX11WindowSystem::TickCount() const { return NowMs(); }

bool TX11WindowSystem::WindowManagerPresent() const {
    // A valid check window names itself in its own _NET_SUPPORTING_WM_CHECK; a stale one may be gone,
    // so the BadWindow that reading it can raise is expected and dropped.
    auto readWindow = [this](Window from, Window& result) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const std::size_t before = FTrap->Count();
        const int status = XGetWindowProperty(FDisplay, from, FAtoms->NetSupportingWmCheck, 0, 1, False, XA_WINDOW,
                                              &type, &format, &items, &after, &data);
        FTrap->Truncate(before);
        const bool ok = status == Success && type == XA_WINDOW && format == 32 && items == 1 && data;
        if (ok) result = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
        if (data) XFree(data);
        return ok;
    };
    Window check = 0, self = 0;
    return readWindow(FRoot, check) && check != 0 && readWindow(check, self) && self == check;
}

bool TX11WindowSystem::SupportsNet(unsigned long atom) const {
    if (!WindowManagerPresent()) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(FDisplay, FRoot, FAtoms->NetSupported, 0, 4096, False, XA_ATOM, &type, &format, &items,
                           &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* list = reinterpret_cast<unsigned long*>(data);
        found = std::find(list, list + items, atom) != list + items;
    }
    if (data) XFree(data);
    return found;
}

bool TX11WindowSystem::CompositorPresent() const { return XGetSelectionOwner(FDisplay, FAtoms->NetWmCm) != None; }

TRect TX11WindowSystem::WorkArea() const {
    const TRect screen = Bounds(0, 0, DisplayWidth(FDisplay, FScreen), DisplayHeight(FDisplay, FScreen));
    if (!WindowManagerPresent()) return screen;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    TRect area = screen;
    if (XGetWindowProperty(FDisplay, FRoot, FAtoms->NetWorkArea, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && items >= 4) {
        const auto* v = reinterpret_cast<long*>(data);
        const TRect r = Bounds(static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                               static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3]));
        if (!IntersectRect(r, screen).IsEmpty()) area = IntersectRect(r, screen);
    }
    if (data) XFree(data);
    return area;
}

// ---- native windows --------------------------------------------------------------------------------

void TX11WindowSystem::CreateNative(TX11Window& w) {
    const TRect b = ClampBounds(w.Bounds);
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
    w.Shaped = false;
    w.ShapeBands.clear();
    w.Mapped = false;
    w.MapAsked = false;
    w.PointerInside = false;
    w.Expected.clear();

    ApplySizeHints(w, b);

    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = w.State == wsMinimized ? IconicState : NormalState;
    XSetWMHints(FDisplay, w.Native, hints);
    XFree(hints);

    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("kestrova");
    classHint->res_class = const_cast<char*>("Kestrova");
    XSetClassHint(FDisplay, w.Native, classHint);
    XFree(classHint);

    Atom protocols[] = {FAtoms->WmDeleteWindow};
    XSetWMProtocols(FDisplay, w.Native, protocols, 1);
    if (!w.Decorated || w.Layered) {
        TMotifHints motif;
        XChangeProperty(FDisplay, w.Native, FAtoms->MotifWmHints, FAtoms->MotifWmHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&motif), 5);
    }
    if (w.State == wsMaximized) ApplyNetState(w, true);
    ApplyTitle(w);
    ApplyCursor(w);
}

void TX11WindowSystem::DestroyNative(TX11Window& w) {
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

void TX11WindowSystem::ApplyTitle(TX11Window& w) {
    XStoreName(FDisplay, w.Native, w.Title.c_str());
    XChangeProperty(FDisplay, w.Native, FAtoms->NetWmName, FAtoms->Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(w.Title.data()), static_cast<int>(w.Title.size()));
}

unsigned long TX11WindowSystem::FontCursor(unsigned shape) {
    auto it = FCursors.find(shape);
    if (it == FCursors.end()) it = FCursors.emplace(shape, XCreateFontCursor(FDisplay, shape)).first;
    return it->second;
}

void TX11WindowSystem::ApplyCursor(TX11Window& w) {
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

void TX11WindowSystem::ApplyNetState(TX11Window& w, bool maximized) {
    // Before the window is mapped the window manager reads the property itself.
    if (maximized) {
        Atom states[] = {FAtoms->NetWmStateMaxVert, FAtoms->NetWmStateMaxHorz};
        XChangeProperty(FDisplay, w.Native, FAtoms->NetWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), 2);
    } else {
        XDeleteProperty(FDisplay, w.Native, FAtoms->NetWmState);
    }
}

void TX11WindowSystem::SendNetState(TX11Window& w, bool add) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w.Native;
    e.xclient.message_type = FAtoms->NetWmState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? NetWmStateAdd : NetWmStateRemove;
    e.xclient.data.l[1] = static_cast<long>(FAtoms->NetWmStateMaxVert);
    e.xclient.data.l[2] = static_cast<long>(FAtoms->NetWmStateMaxHorz);
    e.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(FDisplay, FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(FDisplay);
}

void TX11WindowSystem::MapNative(TX11Window& w) {
    XMapRaised(FDisplay, w.Native);
    w.MapAsked = true;
}

void TX11WindowSystem::SendActivate(TX11Window& w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w.Native;
    e.xclient.message_type = FAtoms->NetActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // a normal application asks
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void TX11WindowSystem::ApplySizeHints(TX11Window& w, const TRect& b) {
    // Static gravity keeps the client area where it was asked to be, outside any frame.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
    size->x = b.Left;
    size->y = b.Top;
    size->width = b.Width();
    size->height = b.Height();
    size->win_gravity = StaticGravity;
    // A window the user may not size is held at its size; the program still sizes it, so the
    // limits follow every size the program asks for.
    if (!w.Sizeable) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = b.Width();
        size->min_height = size->max_height = b.Height();
    }
    XSetWMNormalHints(FDisplay, w.Native, size);
    XFree(size);
    w.HintedSize = TSize{b.Width(), b.Height()};
}

void TX11WindowSystem::MoveResizeNative(TX11Window& w, const TRect& bounds, bool expected) {
    const TRect b = ClampBounds(bounds);
    // A window manager holds a window to its fixed size hints even against the program's own
    // requests, so they change first.
    if (!w.Sizeable && (w.HintedSize.cx != b.Width() || w.HintedSize.cy != b.Height())) ApplySizeHints(w, b);
    if (expected) {
        w.Bounds = bounds;
        if (w.Expected.size() >= 32) w.Expected.erase(w.Expected.begin());
        w.Expected.emplace_back(b, NowMs() + ExpectedConfigureMs);
    }
    XMoveResizeWindow(FDisplay, w.Native, b.Left, b.Top, static_cast<unsigned>(b.Width()),
                      static_cast<unsigned>(b.Height()));
    XFlush(FDisplay);
}

// ---- the interface ---------------------------------------------------------------------------------

TWindowHandle TX11WindowSystem::CreateNativeWindow(const TWindowParams& params) {
    auto w = std::make_unique<TX11Window>();
    w->Handle = FNextHandle++;
    w->Bounds = params.Bounds;
    w->Title = params.Title;
    w->Decorated = params.Decorated;
    w->Sizeable = params.Sizeable;
    w->Layered = params.Layered;
    CreateNative(*w);
    TX11Window& ref = *w;
    FWindows.emplace(w->Handle, std::move(w));
    if (params.Visible) SetVisible(ref.Handle, true);
    XFlush(FDisplay);
    return ref.Handle;
}

void TX11WindowSystem::DestroyNativeWindow(TWindowHandle window) {
    TX11Window* w = Find(window);
    if (!w) return;
    if (FCapture == window) ReleaseCapture();
    DestroyNative(*w);
    FWindows.erase(window);
    std::erase_if(FPending, [window](const TWindowEvent& e) { return e.Window == window; });
}

void TX11WindowSystem::SetBounds(TWindowHandle window, const TRect& bounds) {
    TX11Window* w = Find(window);
    if (!w || w->Bounds == bounds) return;
    MoveResizeNative(*w, bounds, true);
}

void TX11WindowSystem::SetTitle(TWindowHandle window, const std::string& title) {
    TX11Window* w = Find(window);
    if (!w || w->Title == title) return;
    w->Title = title;
    ApplyTitle(*w);
    XFlush(FDisplay);
}

void TX11WindowSystem::SetVisible(TWindowHandle window, bool visible) {
    TX11Window* w = Find(window);
    if (!w || w->Visible == visible) return;
    w->Visible = visible;
    if (visible) {
        const bool wm = WindowManagerPresent();
        // Without a window manager a minimized window stays unmapped until it is restored.
        // A layered window shows nothing before its first picture, so it is mapped with that
        // picture; mapped earlier it would show a black block wherever no compositor blends it.
        if ((wm || w->State != wsMinimized) && (!w->Layered || w->Shown.cx > 0)) MapNative(*w);
    } else {
        XWithdrawWindow(FDisplay, w->Native, FScreen);
        w->MapAsked = false;
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::SetWindowState(TWindowHandle window, TWindowState state) {
    TX11Window* w = Find(window);
    if (!w || w->State == state) return;
    const TWindowState old = w->State;
    w->State = state;
    w->StateSettles = NowMs() + ExpectedConfigureMs;
    if (WindowManagerPresent()) {
        if (!w->Visible) {
            // The window manager reads both hints when the window is shown.
            XWMHints* hints = XAllocWMHints();
            hints->flags = InputHint | StateHint;
            hints->input = True;
            hints->initial_state = state == wsMinimized ? IconicState : NormalState;
            XSetWMHints(FDisplay, w->Native, hints);
            XFree(hints);
            if (state != wsMinimized) ApplyNetState(*w, state == wsMaximized);
        } else if (state == wsMinimized) {
            XIconifyWindow(FDisplay, w->Native, FScreen);
        } else {
            if (old == wsMinimized) {
                // Mapping de-iconifies by the ICCCM; EWMH managers also de-iconify on activation.
                MapNative(*w);
                SendActivate(*w);
            }
            if (state == wsMaximized || old == wsMaximized) SendNetState(*w, state == wsMaximized);
        }
    } else {
        // No one else manages the window: minimizing hides it, maximizing sizes it to the screen.
        if (old == wsNormal) w->RestoreBounds = w->Bounds;
        if (state == wsMinimized) {
            if (w->Visible) XUnmapWindow(FDisplay, w->Native);
            w->MapAsked = false;
        } else {
            if (old == wsMinimized && w->Visible && (!w->Layered || w->Shown.cx > 0)) MapNative(*w);
            const TRect target = state == wsMaximized ? WorkArea() : w->RestoreBounds;
            // Not marked as expected: the configure event reports the new bounds upwards, as it
            // does when a window manager maximizes or restores.
            if (target != w->Bounds) MoveResizeNative(*w, target, false);
        }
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
    DestroyNative(*w);
    w->Layered = layered;
    w->Visible = false;
    w->Active = false;
    CreateNative(*w);
    if (visible) SetVisible(window, true);
    if (visible && active) Activate(window);
    XFlush(FDisplay);
}

void TX11WindowSystem::Activate(TWindowHandle window) {
    TX11Window* w = Find(window);
    if (!w || !w->Visible) return;
    if (WindowManagerPresent()) {
        SendActivate(*w);
    } else {
        XRaiseWindow(FDisplay, w->Native);
        // Focus can only go to a viewable window; wait for the map to be done first.
        XSync(FDisplay, False);
        XWindowAttributes attributes{};
        w->FocusWhenMapped = !(XGetWindowAttributes(FDisplay, w->Native, &attributes) && attributes.map_state == IsViewable);
        if (!w->FocusWhenMapped) XSetInputFocus(FDisplay, w->Native, RevertToPointerRoot, CurrentTime);
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::SetUseSharedMemory(bool value) {
    if (FUseShm == value) return;
    FUseShm = value;
    for (auto& [handle, w] : FWindows) {
        w->Image->SetUseSharedMemory(value);
        w->Shown = {};
    }
}

void TX11WindowSystem::PresentOrdinary(TWindowHandle window, const TPixelView& picture) {
    TX11Window* w = Find(window);
    if (!w || picture.Empty()) return;
    const std::int32_t width = std::min(picture.Width, w->Bounds.Width());
    const std::int32_t height = std::min(picture.Height, w->Bounds.Height());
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

void TX11WindowSystem::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                      TPoint sourceOrigin, std::uint8_t constantAlpha) {
    TX11Window* w = Find(window);
    if (!w || size.cx <= 0 || size.cy <= 0 || size.cx > MaxSide || size.cy > MaxSide) return;
    if (!w->Image->Reserve(size.cx, size.cy)) return;

    // The target is the X image itself when it stores BGRA words, else a BGRA copy converted after.
    TPixelView dst;
    if (w->Image->Direct()) {
        dst = w->Image->View();
    } else {
        w->Composed.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy) * 4, 0);
        dst = TPixelView{w->Composed.data(), size.cx, size.cy, static_cast<std::ptrdiff_t>(size.cx) * 4};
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
    for (std::int32_t y = 0; y < size.cy; ++y) {
        std::uint8_t* d = dst.Row(y);
        if (!any || y < y0 || y >= y1) {
            std::memset(d, 0, rowBytes);
            continue;
        }
        std::memset(d, 0, leftBytes);
        std::memset(d + leftBytes + midBytes, 0, rowBytes - leftBytes - midBytes);
        const std::uint8_t* s = picture.Row(static_cast<std::int32_t>(sourceOrigin.Y + y)) +
                                (static_cast<std::ptrdiff_t>(sourceOrigin.X) + x0) * 4;
        std::uint8_t* o = d + leftBytes;
        if (constantAlpha == 255) {
            std::memcpy(o, s, midBytes);
        } else {
            for (std::size_t i = 0; i < midBytes; ++i) o[i] = ScaleByte(s[i], constantAlpha);
        }
    }
    if (!w->Image->Direct()) {
        for (std::int32_t y = 0; y < size.cy; ++y) {
            const std::uint8_t* s = dst.Row(y);
            for (std::int32_t x = 0; x < size.cx; ++x, s += 4)
                w->Image->PutPixel(x, y, (std::uint32_t{s[3]} << 24) | (std::uint32_t{s[2]} << 16) |
                                             (std::uint32_t{s[1]} << 8) | s[0]);
        }
    }
    w->Shown = size;

    const TRect target = Bounds(position.X, position.Y, size.cx, size.cy);
    if (target != w->Bounds) MoveResizeNative(*w, target, true);
    if (NowMs() - FLastCompositorCheck >= 100) CheckCompositor();
    ApplyShape(*w);
    if (w->Visible && !w->MapAsked && (w->State != wsMinimized || WindowManagerPresent())) MapNative(*w);
    w->Image->Put(w->Native, w->Gc, 0, 0, size.cx, size.cy);
    ReportErrors();
}

void TX11WindowSystem::ApplyShape(TX11Window& w) {
    if (!FHasShape || !w.Native) return;
    const bool wanted = w.Layered && !FCompositor && w.Shown.cx > 0;
    if (!wanted) {
        if (w.Shaped) XShapeCombineMask(FDisplay, w.Native, ShapeBounding, 0, 0, None, ShapeSet);
        w.Shaped = false;
        w.ShapeBands.clear();
        return;
    }
    TPixelView view = w.Image->Direct() ? w.Image->View()
                                        : TPixelView{w.Composed.data(), w.Shown.cx, w.Shown.cy,
                                                     static_cast<std::ptrdiff_t>(w.Shown.cx) * 4};
    view.Width = w.Shown.cx;
    view.Height = w.Shown.cy;
    std::vector<TRect> bands = OpaqueBands(view);
    if (w.Shaped && bands == w.ShapeBands) return;
    std::vector<XRectangle> rects(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i)
        rects[i] = XRectangle{static_cast<short>(bands[i].Left), static_cast<short>(bands[i].Top),
                              static_cast<unsigned short>(bands[i].Width()),
                              static_cast<unsigned short>(bands[i].Height())};
    XShapeCombineRectangles(FDisplay, w.Native, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
    w.Shaped = true;
    w.ShapeBands = std::move(bands);
}

void TX11WindowSystem::CheckCompositor() {
    FLastCompositorCheck = NowMs();
    const bool present = CompositorPresent();
    if (present == FCompositor) return;
    FCompositor = present;
    for (auto& [handle, w] : FWindows) {
        if (!w->Layered) continue;
        ApplyShape(*w);
        if (w->Shown.cx > 0) Repaint(*w);
    }
    XFlush(FDisplay);
}

void TX11WindowSystem::Repaint(TX11Window& w) {
    if (w.Shown.cx > 0 && w.Shown.cy > 0) w.Image->Put(w.Native, w.Gc, 0, 0, w.Shown.cx, w.Shown.cy);
}

void TX11WindowSystem::SetCursor(TWindowHandle window, TCursor cursor) {
    TX11Window* w = Find(window);
    if (!w || w->Cursor == cursor) return;
    w->Cursor = cursor;
    ApplyCursor(*w);
}

void TX11WindowSystem::SetCapture(TWindowHandle window) {
    TX11Window* w = Find(window);
    if (!w) return;
    const int status = XGrabPointer(FDisplay, w->Native, False, GrabMask, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime);
    FCapture = status == GrabSuccess ? window : NoWindow;
}

void TX11WindowSystem::ReleaseCapture() {
    // Also ends the implicit grab of a held button, as releasing the capture does on other systems.
    XUngrabPointer(FDisplay, CurrentTime);
    XFlush(FDisplay);
    FCapture = NoWindow;
}

TPoint TX11WindowSystem::CursorPos() const {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(FDisplay, FRoot, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return TPoint{rx, ry};
}

void TX11WindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    TX11Window* w = Find(window);
    if (!w || !w->Native) return;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(FDisplay, FRoot, &root, &child, &rx, &ry, &wx, &wy, &mask);
    // A move loop follows a held left button; with none held there is nothing to follow.
    if (!(mask & Button1Mask)) return;
    auto buttonHeld = [this] {
        Window r = 0, c = 0;
        int a = 0, b = 0, cc = 0, d = 0;
        unsigned m = 0;
        XQueryPointer(FDisplay, FRoot, &r, &c, &a, &b, &cc, &d, &m);
        return (m & Button1Mask) != 0;
    };
    auto drain = [&] {
        TWindowEvent e;
        while (!FPending.empty() || XPending(FDisplay)) {
            if (!NextEvent(e, 0)) break;
            if (dispatch) dispatch(e);
        }
    };
    drain();

    if (SupportsNet(FAtoms->NetWmMoveResize)) {
        // The window manager can only take the pointer once our grab is gone.
        XUngrabPointer(FDisplay, CurrentTime);
        FCapture = NoWindow;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w->Native;
        e.xclient.message_type = FAtoms->NetWmMoveResize;
        e.xclient.format = 32;
        e.xclient.data.l[0] = rx;
        e.xclient.data.l[1] = ry;
        e.xclient.data.l[2] = NetWmMoveResizeMove;
        e.xclient.data.l[3] = Button1;
        e.xclient.data.l[4] = 1;  // a normal application asks
        XSendEvent(FDisplay, FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(FDisplay);
        // The window manager holds the pointer until the button goes up; follow it from here.
        while (buttonHeld()) {
            TWindowEvent event;
            if (NextEvent(event, 15) && dispatch) dispatch(event);
        }
        XSync(FDisplay, False);
        drain();
    } else {
        const TPoint offset{rx - w->Bounds.Left, ry - w->Bounds.Top};
        const int status = XGrabPointer(FDisplay, w->Native, False, GrabMask, GrabModeAsync, GrabModeAsync, None, None,
                                        CurrentTime);
        const Window native = w->Native;
        bool done = false;
        while (!done) {
            while (!done && XPending(FDisplay)) {
                XEvent e;
                XNextEvent(FDisplay, &e);
                if (e.type == MotionNotify) {
                    // Only the latest position matters.
                    while (XCheckTypedEvent(FDisplay, MotionNotify, &e)) {
                    }
                    w = Find(window);
                    if (!w || w->Native != native) {
                        done = true;
                        break;
                    }
                    const TRect moved = Bounds(e.xmotion.x_root - offset.X, e.xmotion.y_root - offset.Y,
                                               w->Bounds.Width(), w->Bounds.Height());
                    if (moved != w->Bounds) {
                        MoveResizeNative(*w, moved, true);
                        TWindowEvent configure;
                        configure.Kind = TEventKind::Configure;
                        configure.Window = window;
                        configure.Bounds = moved;
                        configure.Time = TickCount();
                        if (dispatch) dispatch(configure);
                    }
                } else if (e.type == ButtonRelease && e.xbutton.button == Button1) {
                    FButtonsDown &= ~(1u << Button1);
                    done = true;
                } else {
                    Translate(e);
                    while (!FPending.empty()) {
                        const TWindowEvent event = FPending.front();
                        FPending.pop_front();
                        if (dispatch) dispatch(event);
                    }
                }
            }
            if (done) break;
            ReportErrors();
            // Ends the loop also when the release went elsewhere (the grab may have been refused).
            if (status != GrabSuccess && !buttonHeld()) break;
            pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
            XFlush(FDisplay);
            if (poll(&fd, 1, 50) == 0 && !buttonHeld()) break;
        }
        XUngrabPointer(FDisplay, CurrentTime);
        XFlush(FDisplay);
        FCapture = NoWindow;
    }
    FButtonsDown &= ~(1u << Button1);
    ReportErrors();
}

// ---- events ----------------------------------------------------------------------------------------

TRect TX11WindowSystem::ReadBounds(const TX11Window& w, const XEvent& configure) const {
    const XConfigureEvent& e = configure.xconfigure;
    // Synthetic events from a window manager and events of unparented windows carry root positions;
    // a reparented window's real event is relative to its frame.
    if (e.send_event || w.Parent == FRoot) return Bounds(e.x, e.y, e.width, e.height);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(FDisplay, w.Native, FRoot, 0, 0, &x, &y, &child);
    return Bounds(x, y, e.width, e.height);
}

TWindowState TX11WindowSystem::ReadState(const TX11Window& w) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long wmState = -1;
    if (XGetWindowProperty(FDisplay, w.Native, FAtoms->WmState, 0, 2, False, FAtoms->WmState, &type, &format, &items,
                           &after, &data) == Success &&
        data && format == 32 && items >= 1)
        wmState = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    if (wmState == IconicState) return wsMinimized;
    if (wmState != NormalState) return w.State;  // withdrawn: the state stays what it was
    data = nullptr;
    int maximized = 0;
    if (XGetWindowProperty(FDisplay, w.Native, FAtoms->NetWmState, 0, 64, False, XA_ATOM, &type, &format, &items,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* list = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < items; ++i)
            if (list[i] == FAtoms->NetWmStateMaxVert || list[i] == FAtoms->NetWmStateMaxHorz) ++maximized;
    }
    if (data) XFree(data);
    return maximized == 2 ? wsMaximized : wsNormal;
}

void TX11WindowSystem::Translate(XEvent& e) {
    if (FKeyboard->Filter(e)) return;  // part of a compose sequence the input method took
    if (e.xany.window == FRoot) return;
    TX11Window* w = FindNative(e.xany.window);
    if (!w) return;  // a window we destroyed or re-created; its late events mean nothing now
    TWindowEvent out;
    out.Window = w->Handle;
    auto button = [](unsigned b, TMouseButton& result) {
        if (b == Button1) result = mbLeft;
        else if (b == Button2) result = mbMiddle;
        else if (b == Button3) result = mbRight;
        else return false;
        return true;
    };
    switch (e.type) {
        case Expose:
            if (e.xexpose.count != 0) break;
            if (w->Layered) {
                Repaint(*w);
            } else {
                out.Kind = TEventKind::PaintRequest;
                Push(out);
            }
            break;
        case MotionNotify:
            w->PointerInside = true;
            out.Kind = TEventKind::PointerMove;
            out.Position = TPoint{e.xmotion.x_root, e.xmotion.y_root};
            Push(out);
            break;
        case ButtonPress:
            if (!button(e.xbutton.button, out.Button)) break;
            FButtonsDown |= 1u << e.xbutton.button;
            // Without a window manager nobody else gives a clicked window the focus.
            if (!w->Active && !WindowManagerPresent())
                XSetInputFocus(FDisplay, w->Native, RevertToPointerRoot, e.xbutton.time);
            out.Kind = TEventKind::ButtonDown;
            out.Position = TPoint{e.xbutton.x_root, e.xbutton.y_root};
            Push(out);
            break;
        case ButtonRelease:
            if (!button(e.xbutton.button, out.Button)) break;
            FButtonsDown &= ~(1u << e.xbutton.button);
            out.Kind = TEventKind::ButtonUp;
            out.Position = TPoint{e.xbutton.x_root, e.xbutton.y_root};
            Push(out);
            // A release outside the window ends the grab that kept its events coming: the pointer
            // has left it.
            if (FButtonsDown == 0 && FCapture == NoWindow && w->PointerInside &&
                !PtInRect(w->Bounds, out.Position)) {
                w->PointerInside = false;
                TWindowEvent leave;
                leave.Kind = TEventKind::PointerLeave;
                leave.Window = w->Handle;
                Push(leave);
            }
            break;
        case EnterNotify:
            if (e.xcrossing.detail == NotifyInferior) break;
            if (e.xcrossing.mode == NotifyNormal || e.xcrossing.mode == NotifyUngrab) {
                w->PointerInside = true;
                out.Kind = TEventKind::PointerMove;
                out.Position = TPoint{e.xcrossing.x_root, e.xcrossing.y_root};
                Push(out);
            }
            break;
        case LeaveNotify:
            if (e.xcrossing.detail == NotifyInferior || e.xcrossing.mode == NotifyGrab) break;
            if (FButtonsDown != 0 || FCapture != NoWindow || !w->PointerInside) break;
            w->PointerInside = false;
            out.Kind = TEventKind::PointerLeave;
            Push(out);
            break;
        case KeyPress:
        case KeyRelease: FKeyboard->Translate(e, w->Handle, [this](TWindowEvent k) { Push(std::move(k)); }); break;
        case FocusIn:
        case FocusOut: {
            FKeyboard->Translate(e, w->Handle, [this](TWindowEvent k) { Push(std::move(k)); });
            if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) break;
            if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) break;
            const bool active = e.type == FocusIn;
            if (active == w->Active) break;
            w->Active = active;
            out.Kind = active ? TEventKind::Activate : TEventKind::Deactivate;
            Push(out);
            break;
        }
        case ConfigureNotify: {
            const TRect b = ReadBounds(*w, e);
            const std::uint64_t now = NowMs();
            std::erase_if(w->Expected, [now](const auto& entry) { return entry.second < now; });
            const auto hit = std::find_if(w->Expected.begin(), w->Expected.end(),
                                          [&b](const auto& entry) { return entry.first == b; });
            if (hit != w->Expected.end()) {
                w->Expected.erase(w->Expected.begin(), hit + 1);
                break;
            }
            if (b == w->Bounds) break;
            w->Bounds = b;
            out.Kind = TEventKind::Configure;
            out.Bounds = b;
            Push(out);
            break;
        }
        case ReparentNotify:
            w->Parent = e.xreparent.parent;
            break;
        case MapNotify:
            w->Mapped = true;
            if (std::exchange(w->FocusWhenMapped, false) && !WindowManagerPresent())
                XSetInputFocus(FDisplay, w->Native, RevertToPointerRoot, CurrentTime);
            break;
        case UnmapNotify:
            w->Mapped = false;
            break;
        case PropertyNotify:
            if (e.xproperty.atom == FAtoms->WmState || e.xproperty.atom == FAtoms->NetWmState) {
                const TWindowState state = ReadState(*w);
                if (state == w->State) {
                    w->StateSettles = 0;
                    break;
                }
                if (NowMs() < w->StateSettles) break;
                if (w->State == wsNormal && state != wsNormal) w->RestoreBounds = w->Bounds;
                w->State = state;
                out.Kind = TEventKind::StateChange;
                out.State = state;
                Push(out);
            }
            break;
        case ClientMessage:
            if (e.xclient.message_type == FAtoms->WmProtocols && e.xclient.format == 32 &&
                static_cast<Atom>(e.xclient.data.l[0]) == FAtoms->WmDeleteWindow) {
                out.Kind = TEventKind::CloseRequest;
                Push(out);
            }
            break;
        default:
            break;
    }
}

bool TX11WindowSystem::NextEvent(TWindowEvent& event, int timeoutMs) {
    const std::uint64_t start = NowMs();
    for (;;) {
        while (FPending.empty() && XPending(FDisplay)) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            Translate(e);
        }
        ReportErrors();
        if (!FPending.empty()) {
            event = FPending.front();
            FPending.pop_front();
            return true;
        }
        const std::uint64_t now = NowMs();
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
        const bool anyLayered =
            std::any_of(FWindows.begin(), FWindows.end(), [](const auto& entry) { return entry.second->Layered; });
        if (anyLayered) {
            const std::int64_t untilCheck = static_cast<std::int64_t>(FLastCompositorCheck + CompositorCheckMs) -
                                            static_cast<std::int64_t>(now);
            wait = wait < 0 ? untilCheck : std::min(wait, untilCheck);
        }
        pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
        XFlush(FDisplay);
        poll(&fd, 1, wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
    }
}

}  // namespace Kestrova::Platform
