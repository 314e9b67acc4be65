// SPDX-License-Identifier: MIT
#include <kestrova/platform/win32/Win32WindowSystem.h>

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <kestrova/core/Utf8.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/gfx/TextLayout.h>

namespace Kestrova::Platform {

// The calls of per-monitor DPI, which older systems lack: looked up once when the backend starts,
// each null where the system has none.
struct TWin32Dpi {
    using TForWindow = UINT(WINAPI*)(HWND);
    using TAdjustRect = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    TForWindow ForWindow = nullptr;    // GetDpiForWindow
    TAdjustRect AdjustRect = nullptr;  // AdjustWindowRectExForDpi
};

// The native part of a window: its HWND and what the backend keeps of it beside the record every
// backend keeps (whose Bounds is the client area in screen coordinates, as last reported).
struct TWin32Window : TWindowRecord {
    HWND Native = nullptr;
    bool TrackingLeave = false;
    int Quiet = 0;                // nonzero while the backend itself moves or sizes the window
    std::vector<std::uint8_t> Picture;  // the ordinary window's last picture, top-down BGRA
    TSize PictureSize;
    HDC LayerDC = nullptr;        // the layered window's picture, kept between pushes
    HBITMAP LayerBitmap = nullptr;
    HGDIOBJ LayerPrevious = nullptr;
    void* LayerBits = nullptr;
    TSize LayerSize;
};

namespace {

constexpr wchar_t ClassName[] = L"KestrovaWindow";
constexpr UINT_PTR LoopTimer = 0x4B53;  // ticks timers while the system's move or size loop runs

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

DWORD StyleOf(const TWin32Window& w) {
    if (!w.Decorated) return WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if (w.Sizeable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return style;
}

DWORD ExStyleOf(const TWin32Window& w) { return (w.Decorated ? 0 : WS_EX_APPWINDOW) | (w.Layered ? WS_EX_LAYERED : 0); }

LPCWSTR CursorName(TCursor cursor) {
    switch (cursor) {
        case crSizeNESW: return IDC_SIZENESW;
        case crSizeNS: return IDC_SIZENS;
        case crSizeNWSE: return IDC_SIZENWSE;
        case crSizeWE: return IDC_SIZEWE;
        default: return IDC_ARROW;
    }
}

std::uint8_t Modifiers() {
    std::uint8_t m = 0;
    if (::GetKeyState(VK_SHIFT) < 0) m |= kmShift;
    if (::GetKeyState(VK_CONTROL) < 0) m |= kmCtrl;
    if (::GetKeyState(VK_MENU) < 0) m |= kmAlt;
    if (::GetKeyState(VK_LWIN) < 0 || ::GetKeyState(VK_RWIN) < 0) m |= kmSuper;
    return m;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* w = reinterpret_cast<TWin32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* system = reinterpret_cast<TWin32WindowSystem*>(::GetPropW(hwnd, L"KestrovaSystem"));
    if (w == nullptr || system == nullptr || w->Native != hwnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return static_cast<LRESULT>(system->HandleMessage(*w, message, static_cast<std::uintptr_t>(wParam),
                                                      static_cast<std::intptr_t>(lParam)));
}

void FreeLayer(TWin32Window& w) {
    if (w.LayerDC == nullptr) return;
    ::SelectObject(w.LayerDC, w.LayerPrevious);
    ::DeleteObject(w.LayerBitmap);
    ::DeleteDC(w.LayerDC);
    w.LayerDC = nullptr;
    w.LayerBitmap = nullptr;
    w.LayerBits = nullptr;
    w.LayerSize = TSize{};
}

// A system call by name, null where the system lacks it.
template <class T>
T SystemCall(const wchar_t* module, const char* name) {
    HMODULE handle = ::GetModuleHandleW(module);
    // Through void*: a FARPROC is no function type of its own that the call's type could be cast from.
    return handle != nullptr ? reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(handle, name))) : nullptr;
}

// Makes the process aware of every monitor's DPI, so that the system neither stretches its pictures
// nor shifts its coordinates: per monitor, v2 where the system has it (its frames scale too), else v1,
// else (before Windows 8.1) aware of the system's DPI.
// The first setting wins (an application's manifest, or an earlier backend); a later one fails harmlessly.
void BecomeDpiAware() {
    using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using TSetAware = BOOL(WINAPI*)();
    if (auto set = SystemCall<TSetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        for (DPI_AWARENESS_CONTEXT context : {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE})
            if (set(context) != FALSE || ::GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (auto set = SystemCall<TSetAware>(L"user32.dll", "SetProcessDPIAware")) set();
}

// The DPI of the system (of the primary monitor, where windows start).
UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The work area of the primary monitor, in device pixels.
TRect DeviceWorkArea() {
    RECT r{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return TRect{r.left, r.top, r.right, r.bottom};
}

double ScaleOfDpi(UINT dpi) { return TPixelGrid::Sanitize(static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI); }

// Where logical coordinates meet the system's device pixels, at one scale. A position goes on the
// pixel grid (round(c x scale)) and a size as a length (round(size x scale)), so that a window of a
// logical size is exactly as large as the picture pushed for it. Back from the device, a position is
// the logical pixel that holds it and a size the nearest logical length: every device value that came
// from a logical one gives that one back (at scales of 1 and more), so nothing drifts on round trips.
class TDeviceMap {
public:
    explicit TDeviceMap(double scale) : FGrid(scale) {}

    TPoint Device(TPoint p) const { return FGrid.Point(p); }
    std::int32_t Device(std::int32_t length) const { return FGrid.Length(length); }
    TRect Device(const TRect& r) const {
        const TPoint at = Device(TPoint{r.Left, r.Top});
        return Bounds(at.X, at.Y, Device(r.Width()), Device(r.Height()));
    }
    TPoint Logical(TPoint d) const { return TPoint{Saturate32(FGrid.FloorX(d.X)), Saturate32(FGrid.FloorY(d.Y))}; }
    std::int32_t Logical(std::int32_t length) const {
        return FGrid.Identity() ? length : TPixelGrid::Round(static_cast<double>(length) / FGrid.Scale());
    }
    TRect Logical(const TRect& d) const {
        const TPoint at = Logical(TPoint{d.Left, d.Top});
        return Bounds(at.X, at.Y, Logical(d.Width()), Logical(d.Height()));
    }

private:
    TPixelGrid FGrid;
};

// Holds the window's reports back while the backend itself changes it.
struct TQuiet {
    TWin32Window& W;
    explicit TQuiet(TWin32Window& w) : W(w) { ++W.Quiet; }
    ~TQuiet() { --W.Quiet; }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;
};

}  // namespace

TWin32WindowSystem::TWin32WindowSystem() : FDpi(std::make_unique<TWin32Dpi>()) {
    BecomeDpiAware();
    FDpi->ForWindow = SystemCall<TWin32Dpi::TForWindow>(L"user32.dll", "GetDpiForWindow");
    FDpi->AdjustRect = SystemCall<TWin32Dpi::TAdjustRect>(L"user32.dll", "AdjustWindowRectExForDpi");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = nullptr;  // the cursor is set on WM_SETCURSOR
    wc.hbrBackground = nullptr;
    wc.lpszClassName = ClassName;
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("win32: cannot register the window class");
    }
}

TWin32WindowSystem::~TWin32WindowSystem() { DestroyAllWindows(); }

TRect TWin32WindowSystem::WorkArea() const {
    // At the primary monitor's scale, where windows start and maximize.
    return TDeviceMap(ScaleOfDpi(SystemDpi())).Logical(DeviceWorkArea());
}

double TWin32WindowSystem::NativeScale(const TWin32Window& w) const {
    const UINT dpi = FDpi->ForWindow != nullptr ? FDpi->ForWindow(w.Native) : 0;
    return ScaleOfDpi(dpi != 0 ? dpi : SystemDpi());
}

TWin32Window* TWin32WindowSystem::Find(TWindowHandle window) const {
    return static_cast<TWin32Window*>(FindRecord(window));
}

void* TWin32WindowSystem::NativeWindow(TWindowHandle window) const {
    const TWin32Window* w = Find(window);
    return w != nullptr ? w->Native : nullptr;
}

std::uintptr_t TWin32WindowSystem::NativeHandle(TWindowHandle window) const {
    return reinterpret_cast<std::uintptr_t>(NativeWindow(window));
}

TRect TWin32WindowSystem::OuterRect(const TWin32Window& w, const TRect& client) const {
    const TRect device = TDeviceMap(w.Scale).Device(client);
    RECT r{device.Left, device.Top, device.Right, device.Bottom};
    // The frame's metrics at the window's own DPI, where the system has them.
    if (FDpi->AdjustRect != nullptr) {
        FDpi->AdjustRect(&r, StyleOf(w), FALSE, ExStyleOf(w), static_cast<UINT>(TPixelGrid::Scaled(USER_DEFAULT_SCREEN_DPI, w.Scale)));
    } else {
        ::AdjustWindowRectEx(&r, StyleOf(w), FALSE, ExStyleOf(w));
    }
    return TRect{r.left, r.top, r.right, r.bottom};
}

TRect TWin32WindowSystem::ClientBounds(const TWin32Window& w) const {
    RECT r{};
    ::GetClientRect(w.Native, &r);
    POINT origin{0, 0};
    ::ClientToScreen(w.Native, &origin);
    return TDeviceMap(w.Scale).Logical(Bounds(origin.x, origin.y, r.right, r.bottom));
}

std::unique_ptr<TWindowRecord> TWin32WindowSystem::NewWindow() { return std::make_unique<TWin32Window>(); }

void TWin32WindowSystem::CreateNative(TWindowRecord& window) {
    auto& w = static_cast<TWin32Window&>(window);
    // At the primary monitor's scale first; the window's own is known once it is there.
    w.Scale = ScaleOfDpi(SystemDpi());
    const TRect outer = OuterRect(w, w.Bounds);
    const std::wstring title = Wide(w.Title);
    // The procedure finds the record through the creation parameter, and reports for it once
    // Native is set.
    HWND hwnd = ::CreateWindowExW(ExStyleOf(w), ClassName, title.c_str(), StyleOf(w), outer.Left, outer.Top,
                                  outer.Width(), outer.Height(), nullptr, nullptr, ::GetModuleHandleW(nullptr), &w);
    if (hwnd == nullptr) throw std::runtime_error("win32: cannot create a window");
    ::SetPropW(hwnd, L"KestrovaSystem", this);
    w.Native = hwnd;
    const double scale = NativeScale(w);
    if (scale != w.Scale) {
        // It came up on a monitor of another scale: the same logical bounds there.
        w.Scale = scale;
        TQuiet quiet(w);
        const TRect placed = OuterRect(w, w.Bounds);
        ::SetWindowPos(hwnd, nullptr, placed.Left, placed.Top, placed.Width(), placed.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    w.Bounds = ClientBounds(w);
}

void TWin32WindowSystem::DestroyNative(TWindowRecord& window) {
    auto& w = static_cast<TWin32Window&>(window);
    HWND hwnd = w.Native;
    w.Native = nullptr;  // the procedure no longer reports for it
    ::RemovePropW(hwnd, L"KestrovaSystem");
    ::DestroyWindow(hwnd);
    FreeLayer(w);
}

void TWin32WindowSystem::SetBounds(TWindowHandle window, const TRect& bounds) {
    TWin32Window* w = Find(window);
    if (w == nullptr) return;
    TQuiet quiet(*w);
    if (w->State != wsNormal) {
        // A minimized or maximized window keeps the bounds for its restore.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(w->Native, &placement);
        const TRect outer = OuterRect(*w, bounds);
        const TRect work = DeviceWorkArea();
        placement.rcNormalPosition = RECT{outer.Left - work.Left, outer.Top - work.Top, outer.Right - work.Left,
                                          outer.Bottom - work.Top};
        ::SetWindowPlacement(w->Native, &placement);
        return;
    }
    const TRect outer = OuterRect(*w, bounds);
    ::SetWindowPos(w->Native, nullptr, outer.Left, outer.Top, outer.Width(), outer.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    w->Bounds = ClientBounds(*w);
}

void TWin32WindowSystem::ApplyTitle(TWindowRecord& window) {
    auto& w = static_cast<TWin32Window&>(window);
    ::SetWindowTextW(w.Native, Wide(w.Title).c_str());
}

void TWin32WindowSystem::ApplyVisible(TWindowRecord& window) {
    auto& w = static_cast<TWin32Window&>(window);
    TQuiet quiet(w);
    if (!w.Visible) {
        ::ShowWindow(w.Native, SW_HIDE);
        return;
    }
    ::ShowWindow(w.Native, w.State == wsMinimized ? SW_SHOWMINIMIZED : w.State == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    w.Bounds = ClientBounds(w);
}

void TWin32WindowSystem::SetWindowState(TWindowHandle window, TWindowState state) {
    TWin32Window* w = Find(window);
    if (w == nullptr || w->State == state) return;
    w->State = state;
    TQuiet quiet(*w);
    const bool visible = ::IsWindowVisible(w->Native) != FALSE;
    const int command = state == wsMinimized ? (visible ? SW_MINIMIZE : SW_SHOWMINNOACTIVE)
                        : state == wsMaximized ? SW_MAXIMIZE
                                               : SW_RESTORE;
    if (visible || state != wsNormal) {
        if (visible) {
            ::ShowWindow(w->Native, command);
        } else {
            // A hidden window only remembers the state it will show in.
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            ::GetWindowPlacement(w->Native, &placement);
            placement.showCmd = SW_HIDE;
            ::SetWindowPlacement(w->Native, &placement);
        }
    }
    w->Bounds = ClientBounds(*w);
}

void TWin32WindowSystem::SetLayered(TWindowHandle window, bool layered) {
    TWin32Window* w = Find(window);
    if (w == nullptr || w->Layered == layered) return;
    w->Layered = layered;
    // The extended style switches in place: the window keeps its bounds, visibility, state, title
    // and cursor; without it the system asks for an ordinary picture again.
    ::SetWindowLongPtrW(w->Native, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleOf(*w)));
    if (!layered) {
        FreeLayer(*w);
        ::RedrawWindow(w->Native, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    }
}

void TWin32WindowSystem::Activate(TWindowHandle window) {
    if (TWin32Window* w = Find(window)) {
        ::SetForegroundWindow(w->Native);
        ::SetActiveWindow(w->Native);
    }
}

void TWin32WindowSystem::PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) {
    (void)scale;
    TWin32Window* w = Find(window);
    if (w == nullptr || picture.Empty()) return;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 4;
    w->Picture.resize(rowBytes * static_cast<std::size_t>(picture.Height));
    for (std::int32_t y = 0; y < picture.Height; ++y)
        std::memcpy(w->Picture.data() + rowBytes * static_cast<std::size_t>(y), picture.Row(y), rowBytes);
    w->PictureSize = TSize{picture.Width, picture.Height};
    ::InvalidateRect(w->Native, nullptr, FALSE);
    ::UpdateWindow(w->Native);
}

void TWin32WindowSystem::PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                                        TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) {
    TWin32Window* w = Find(window);
    if (w == nullptr || size.cx <= 0 || size.cy <= 0 || !w->Layered) return;
    // The window takes the picture's device size, at the picture's own scale.
    const TRect device = TDeviceMap(scale).Device(Bounds(position.X, position.Y, size.cx, size.cy));
    position = TPoint{device.Left, device.Top};
    size = TSize{device.Width(), device.Height()};
    if (w->LayerDC == nullptr || w->LayerSize != size) {
        FreeLayer(*w);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.cx;
        info.bmiHeader.biHeight = -size.cy;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        w->LayerDC = ::CreateCompatibleDC(nullptr);
        w->LayerBitmap = ::CreateDIBSection(w->LayerDC, &info, DIB_RGB_COLORS, &w->LayerBits, nullptr, 0);
        if (w->LayerBitmap == nullptr || w->LayerBits == nullptr) {
            ::DeleteDC(w->LayerDC);
            w->LayerDC = nullptr;
            w->LayerBitmap = nullptr;
            w->LayerBits = nullptr;
            return;
        }
        w->LayerPrevious = ::SelectObject(w->LayerDC, w->LayerBitmap);
        w->LayerSize = size;
    }
    // The window's pixels are the picture's from sourceOrigin on; what lies outside it is clear.
    auto* bits = static_cast<std::uint8_t*>(w->LayerBits);
    const std::size_t rowBytes = static_cast<std::size_t>(size.cx) * 4;
    std::memset(bits, 0, rowBytes * static_cast<std::size_t>(size.cy));
    const std::int64_t x0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(sourceOrigin.X));
    const std::int64_t x1 = std::min<std::int64_t>(size.cx, static_cast<std::int64_t>(picture.Width) - sourceOrigin.X);
    const std::int64_t y0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(sourceOrigin.Y));
    const std::int64_t y1 = std::min<std::int64_t>(size.cy, static_cast<std::int64_t>(picture.Height) - sourceOrigin.Y);
    if (!picture.Empty() && x0 < x1) {
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::uint8_t* from = picture.Row(static_cast<std::int32_t>(y + sourceOrigin.Y)) + (x0 + sourceOrigin.X) * 4;
            std::memcpy(bits + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x0) * 4, from,
                        static_cast<std::size_t>(x1 - x0) * 4);
        }
    }
    ::GdiFlush();
    POINT target{position.X, position.Y};
    SIZE extent{size.cx, size.cy};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    TQuiet quiet(*w);
    ::UpdateLayeredWindow(w->Native, nullptr, &target, &extent, w->LayerDC, &origin, 0, &blend, ULW_ALPHA);
    w->Bounds = ClientBounds(*w);
}

void TWin32WindowSystem::ApplyCursor(TWindowRecord& window) {
    auto& w = static_cast<TWin32Window&>(window);
    POINT p{};
    ::GetCursorPos(&p);
    if (::WindowFromPoint(p) == w.Native) ::SetCursor(::LoadCursorW(nullptr, CursorName(w.Cursor)));
}

void TWin32WindowSystem::SetCapture(TWindowHandle window) {
    if (TWin32Window* w = Find(window)) ::SetCapture(w->Native);
}

void TWin32WindowSystem::ReleaseCapture() { ::ReleaseCapture(); }

TPoint TWin32WindowSystem::CursorPos() const {
    POINT p{};
    ::GetCursorPos(&p);
    // At the scale of the window that has the pointer (captured, or under it), as its pointer events
    // are; at the primary monitor's elsewhere.
    HWND over = ::GetCapture();
    if (over == nullptr) over = ::WindowFromPoint(p);
    const TWin32Window* w = FindRecordIf<TWin32Window>([over](const TWin32Window& r) { return r.Native == over; });
    return TDeviceMap(w != nullptr ? w->Scale : ScaleOfDpi(SystemDpi())).Logical(TPoint{p.x, p.y});
}

void TWin32WindowSystem::RunSystemLoop(TWin32Window& w, std::uintptr_t command,
                                       const std::function<void(const TWindowEvent&)>& dispatch) {
    // What is queued happened before the loop began.
    DeliverQueued(dispatch);
    const auto* previous = FLoopDispatch;
    const TWindowHandle previousWindow = FLoopWindow;
    FLoopDispatch = &dispatch;
    FLoopWindow = w.Handle;
    HWND hwnd = w.Native;
    ::SetTimer(hwnd, LoopTimer, 10, nullptr);
    ::ReleaseCapture();
    // The system's own modal loop: it follows the pointer until the button is released.
    ::SendMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
    if (::IsWindow(hwnd)) ::KillTimer(hwnd, LoopTimer);
    FLoopDispatch = previous;
    FLoopWindow = previousWindow;
}

void TWin32WindowSystem::RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) {
    TWin32Window* w = Find(window);
    if (w == nullptr) return;
    RunSystemLoop(*w, SC_MOVE | HTCAPTION, dispatch);
}

bool TWin32WindowSystem::RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                                     const std::function<void(const TWindowEvent&)>& dispatch) {
    TWin32Window* w = Find(window);
    if (w == nullptr || ::GetAsyncKeyState(::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) >= 0) return false;
    std::uintptr_t side = WMSZ_BOTTOMRIGHT;
    switch (edge) {
        case TSizeEdge::Left: side = WMSZ_LEFT; break;
        case TSizeEdge::Right: side = WMSZ_RIGHT; break;
        case TSizeEdge::Top: side = WMSZ_TOP; break;
        case TSizeEdge::Bottom: side = WMSZ_BOTTOM; break;
        case TSizeEdge::TopLeft: side = WMSZ_TOPLEFT; break;
        case TSizeEdge::TopRight: side = WMSZ_TOPRIGHT; break;
        case TSizeEdge::BottomLeft: side = WMSZ_BOTTOMLEFT; break;
        case TSizeEdge::BottomRight: side = WMSZ_BOTTOMRIGHT; break;
    }
    RunSystemLoop(*w, SC_SIZE | side, dispatch);
    return true;
}

void TWin32WindowSystem::Report(TWindowEvent event) {
    if (FLoopDispatch == nullptr) {
        Push(std::move(event));
        return;
    }
    event.Time = TickCount();
    (*FLoopDispatch)(event);
}

void TWin32WindowSystem::ReportBounds(TWin32Window& w) {
    // A minimized window keeps the bounds it will be restored to.
    if (w.Quiet > 0 || ::IsIconic(w.Native)) return;
    const TRect bounds = ClientBounds(w);
    if (bounds == w.Bounds) return;
    w.Bounds = bounds;
    TWindowEvent e;
    e.Kind = TEventKind::Configure;
    e.Window = w.Handle;
    e.Bounds = bounds;
    Report(e);
}

void TWin32WindowSystem::ReportState(TWin32Window& w) {
    const TWindowState state = ::IsIconic(w.Native) ? wsMinimized : ::IsZoomed(w.Native) ? wsMaximized : wsNormal;
    if (w.Quiet > 0 || state == w.State) {
        w.State = state;
        return;
    }
    w.State = state;
    TWindowEvent e;
    e.Kind = TEventKind::StateChange;
    e.Window = w.Handle;
    e.State = state;
    Report(e);
}

std::intptr_t TWin32WindowSystem::HandleMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) {
    std::optional<std::intptr_t> answer = PointerMessage(w, message, wParam, lParam);
    if (!answer) answer = DpiMessage(w, message, wParam, lParam);
    if (!answer) answer = KeyMessage(w, message, wParam, lParam);
    if (!answer) answer = FrameMessage(w, message, wParam, lParam);
    if (!answer) answer = PaintMessage(w, message);
    if (answer) return *answer;
    return static_cast<std::intptr_t>(::DefWindowProcW(w.Native, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)));
}

std::optional<std::intptr_t> TWin32WindowSystem::PointerMessage(TWin32Window& w, unsigned message, std::uintptr_t,
                                                                std::intptr_t lParam) {
    const auto pointerEvent = [&](TEventKind kind, TMouseButton button) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(w.Native, &p);
        TWindowEvent e;
        e.Kind = kind;
        e.Window = w.Handle;
        e.Position = TDeviceMap(w.Scale).Logical(TPoint{p.x, p.y});
        e.Button = button;
        Report(e);
        return std::intptr_t{0};
    };
    switch (message) {
        case WM_MOUSEMOVE:
            if (!w.TrackingLeave) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, w.Native, 0};
                w.TrackingLeave = ::TrackMouseEvent(&track) != FALSE;
            }
            return pointerEvent(TEventKind::PointerMove, mbLeft);
        case WM_MOUSELEAVE: {
            w.TrackingLeave = false;
            TWindowEvent e;
            e.Kind = TEventKind::PointerLeave;
            e.Window = w.Handle;
            Report(e);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return pointerEvent(TEventKind::ButtonDown, mbLeft);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: return pointerEvent(TEventKind::ButtonDown, mbRight);
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: return pointerEvent(TEventKind::ButtonDown, mbMiddle);
        case WM_LBUTTONUP: return pointerEvent(TEventKind::ButtonUp, mbLeft);
        case WM_RBUTTONUP: return pointerEvent(TEventKind::ButtonUp, mbRight);
        case WM_MBUTTONUP: return pointerEvent(TEventKind::ButtonUp, mbMiddle);
        case WM_SETCURSOR:
            // The client area shows the window's cursor; the frame's edges show the system's.
            if (LOWORD(lParam) != HTCLIENT) return std::nullopt;
            ::SetCursor(::LoadCursorW(nullptr, CursorName(w.Cursor)));
            return TRUE;
        default: return std::nullopt;
    }
}

std::optional<std::intptr_t> TWin32WindowSystem::KeyMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                                            std::intptr_t lParam) {
    const auto keyEvent = [&](TEventKind kind) {
        TWindowEvent e;
        e.Kind = kind;
        e.Window = w.Handle;
        e.Key = static_cast<std::uint16_t>(wParam);
        e.Modifiers = Modifiers();
        e.Repeat = kind == TEventKind::KeyDown && (lParam & (1 << 30)) != 0;
        Report(e);
    };
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            keyEvent(TEventKind::KeyDown);
            // Alt+F4 closes through the system, as everywhere on the desktop.
            if (message == WM_SYSKEYDOWN && wParam == VK_F4) return std::nullopt;
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: keyEvent(TEventKind::KeyUp); return 0;
        case WM_CHAR:
        case WM_SYSCHAR: {
            // Characters beyond the first plane come as two UTF-16 units, the high one first.
            static thread_local wchar_t high = 0;
            const auto unit = static_cast<wchar_t>(wParam);
            if (unit >= 0xD800 && unit < 0xDC00) {
                high = unit;
                return 0;
            }
            char32_t c = unit;
            if (unit >= 0xDC00 && unit < 0xE000) {
                if (high == 0) return 0;
                c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
            }
            high = 0;
            // Control characters come as key events already.
            if (c < 0x20 || c == 0x7F) return 0;
            TWindowEvent e;
            e.Kind = TEventKind::TextInput;
            e.Window = w.Handle;
            e.Modifiers = Modifiers();
            AppendUtf8(e.Text, c);
            Report(e);
            return 0;
        }
        default: return std::nullopt;
    }
}

std::optional<std::intptr_t> TWin32WindowSystem::FrameMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                                              std::intptr_t lParam) {
    switch (message) {
        case WM_ACTIVATE: {
            TWindowEvent e;
            e.Kind = LOWORD(wParam) == WA_INACTIVE ? TEventKind::Deactivate : TEventKind::Activate;
            e.Window = w.Handle;
            Report(e);
            return std::nullopt;  // the system moves the focus
        }
        case WM_CLOSE: {
            TWindowEvent e;
            e.Kind = TEventKind::CloseRequest;
            e.Window = w.Handle;
            Report(e);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // In device pixels: the logical minimum and margin at the window's scale.
            if (w.MinimumSize.cx > 0 || w.MinimumSize.cy > 0) {
                const TRect outer = OuterRect(w, TRect{0, 0, std::max(w.MinimumSize.cx, 1), std::max(w.MinimumSize.cy, 1)});
                info->ptMinTrackSize.x = outer.Width();
                info->ptMinTrackSize.y = outer.Height();
            }
            if (!w.Decorated) {
                // A window without a frame maximizes into the work area, not over the task bar: its
                // visible frame does, the margin around it (a shadow) lying outside.
                const TRect work = DeviceWorkArea();
                const TDeviceMap map(w.Scale);
                const TRect e{map.Device(w.FrameExtents.Left), map.Device(w.FrameExtents.Top), map.Device(w.FrameExtents.Right),
                              map.Device(w.FrameExtents.Bottom)};
                info->ptMaxPosition = POINT{-e.Left, -e.Top};
                info->ptMaxSize = POINT{work.Width() + e.Left + e.Right, work.Height() + e.Top + e.Bottom};
                info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMaxSize.x);
                info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMaxSize.y);
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED:
            ReportState(w);
            ReportBounds(w);
            return 0;  // no WM_SIZE or WM_MOVE: the backend reports from here
        case WM_GETOBJECT:
            // An assistive technology asks for the window's accessibility object: the bridge
            // answers, or the system gives its default one.
            if (FObjectRequest) return FObjectRequest(w.Handle, wParam, lParam);
            return std::nullopt;
        case WM_TIMER: {
            if (wParam != LoopTimer || FLoopDispatch == nullptr) return std::nullopt;
            // Lets the platform's timers run while the system loop owns the thread.
            TWindowEvent e;
            e.Kind = TEventKind::Configure;
            e.Window = w.Handle;
            e.Bounds = w.Bounds;
            Report(e);
            return 0;
        }
        default: return std::nullopt;
    }
}

std::optional<std::intptr_t> TWin32WindowSystem::DpiMessage(TWin32Window& w, unsigned message, std::uintptr_t wParam,
                                                            std::intptr_t lParam) {
    if (message != WM_DPICHANGED) return std::nullopt;
    // The window reached a monitor of another DPI (or the setting changed): the platform learns the
    // new scale first, so that what it pushes next is made for it, then the window takes the
    // rectangle the system suggests, which keeps its logical size there.
    ChangeScale(w, ScaleOfDpi(LOWORD(wParam)));
    if (FLoopDispatch != nullptr) DeliverQueued(*FLoopDispatch);
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(w.Native, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

std::optional<std::intptr_t> TWin32WindowSystem::PaintMessage(TWin32Window& w, unsigned message) {
    if (message == WM_ERASEBKGND) return 1;  // the picture covers the whole client area
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(w.Native, &ps);
    RECT client{};
    ::GetClientRect(w.Native, &client);
    if (!w.Layered && !w.Picture.empty()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w.PictureSize.cx;
        info.bmiHeader.biHeight = -w.PictureSize.cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w.PictureSize.cx), static_cast<DWORD>(w.PictureSize.cy), 0, 0, 0,
                            static_cast<UINT>(w.PictureSize.cy), w.Picture.data(), &info, DIB_RGB_COLORS);
    }
    ::EndPaint(w.Native, &ps);
    if (!w.Layered && (w.PictureSize.cx != client.right || w.PictureSize.cy != client.bottom)) {
        // The picture no longer fits the window: the platform paints a new one.
        TWindowEvent e;
        e.Kind = TEventKind::PaintRequest;
        e.Window = w.Handle;
        Report(e);
    }
    return 0;
}

void TWin32WindowSystem::Pump() {
    MSG msg;
    while (!EventsQueued() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool TWin32WindowSystem::NextEvent(TWindowEvent& event, int timeoutMs) {
    const std::uint64_t start = TickCount();
    for (;;) {
        Pump();
        if (TakeEvent(event)) return true;
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const std::uint64_t passed = TickCount() - start;
            if (passed >= static_cast<std::uint64_t>(timeoutMs)) return false;
            wait = static_cast<DWORD>(static_cast<std::uint64_t>(timeoutMs) - passed);
        }
        // Wakes for any input or message, for a watched event, or when the platform's next timer is
        // due; a watched event ends the wait for the caller to serve it.
        const auto count = static_cast<DWORD>(FWatched.size());
        const DWORD woken = ::MsgWaitForMultipleObjectsEx(count, reinterpret_cast<const HANDLE*>(FWatched.data()), wait,
                                                          QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken < WAIT_OBJECT_0 + count) return false;
    }
}

void TWin32WindowSystem::WatchDescriptor(int descriptor) {
    // A kernel handle keeps its value in 32 bits: sign-extending gives it back.
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
    if (descriptor == -1 || std::find(FWatched.begin(), FWatched.end(), handle) != FWatched.end()) return;
    if (FWatched.size() + 1 >= MAXIMUM_WAIT_OBJECTS) return;
    FWatched.push_back(handle);
}

void TWin32WindowSystem::UnwatchDescriptor(int descriptor) {
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
    FWatched.erase(std::remove(FWatched.begin(), FWatched.end(), handle), FWatched.end());
}

std::uint64_t TWin32WindowSystem::TickCount() const { return ::GetTickCount64(); }

}  // namespace Kestrova::Platform
