// SPDX-License-Identifier: MIT
// TX11WindowSystem shows the platform's top-level windows on an X server: managed ordinary windows,
// 32-bit ARGB layered windows (shaped from their alpha when no compositor blends them), input, the
// move loop, cursors and window states, with Xlib and the MIT-SHM and Shape extensions.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <kestrova/platform/BackendError.h>
#include <kestrova/platform/WindowSystemBase.h>
#include <kestrova/platform/x11/X11Scale.h>

struct _XDisplay;
union _XEvent;

namespace Kestrova::Platform {

class KESTROVA_API EX11Error : public EBackendError {
public:
    using EBackendError::EBackendError;
};

class TX11ErrorTrap;
class TX11Library;
class TX11Keyboard;
struct TX11Window;
struct TX11Atoms;

class KESTROVA_API TX11WindowSystem : public TWindowSystemBase {
public:
    // Loads libX11 and libXext, then opens displayName (empty: the DISPLAY environment variable);
    // EX11Error when either cannot be done.
    explicit TX11WindowSystem(const std::string& displayName = {});
    ~TX11WindowSystem() override;
    TX11WindowSystem(const TX11WindowSystem&) = delete;
    TX11WindowSystem& operator=(const TX11WindowSystem&) = delete;

    std::string Name() const override { return "x11"; }
    TRect WorkArea() const override;

    void SetBounds(TWindowHandle window, const TRect& bounds) override;
    void SetWindowState(TWindowHandle window, TWindowState state) override;
    void SetLayered(TWindowHandle window, bool layered) override;
    void Activate(TWindowHandle window) override;

    void PresentOrdinary(TWindowHandle window, const TPixelView& picture, double scale) override;
    void PresentLayered(TWindowHandle window, TPoint position, TSize size, const TPixelView& picture,
                        TPoint sourceOrigin, std::uint8_t constantAlpha, double scale) override;

    void SetCapture(TWindowHandle window) override;
    void ReleaseCapture() override;
    TPoint CursorPos() const override;

    void RunMoveLoop(TWindowHandle window, const std::function<void(const TWindowEvent&)>& dispatch) override;
    bool RunSizeLoop(TWindowHandle window, TSizeEdge edge,
                     const std::function<void(const TWindowEvent&)>& dispatch) override;
    TWindowSystemCapabilities Capabilities() const override { return FCapabilities; }
    // The window manager's window menu through _GTK_SHOW_WINDOW_MENU, where the manager supports it.
    bool ShowWindowMenu(TWindowHandle window, TPoint position) override;
    // Whether key text comes through an input method (else XLookupString without composing).
    bool HasInputMethod() const;

    bool NextEvent(TWindowEvent& event, int timeoutMs) override;
    void WatchDescriptor(int descriptor) override;
    void UnwatchDescriptor(int descriptor) override;
    std::uint64_t TickCount() const override;

    // Errors the X server reported, and a lost connection; without a handler they go to stderr. After
    // the connection is lost NextEvent throws EX11Error and every other call does nothing.
    std::function<void(const std::string&)> OnError;

    // The X window currently showing window (it changes when SetLayered re-creates it); 0 if none.
    unsigned long NativeWindow(TWindowHandle window) const;
    _XDisplay* XDisplay() const { return FDisplay; }
    // True when a window manager announces itself through a valid _NET_SUPPORTING_WM_CHECK.
    bool WindowManagerPresent() const { return FCapabilities.WindowManager; }
    // True when a compositing manager owns _NET_WM_CM_S<screen> and so blends layered windows.
    bool CompositorPresent() const { return FCapabilities.Compositor; }
    // Pushes go through MIT-SHM while this is on and the server allows it (the default).
    bool UseSharedMemory() const { return FUseShm; }
    void SetUseSharedMemory(bool value);
    // Waits until the server has handled every request sent so far, then reports its errors.
    void Sync();
    // The scale every window has: the X server's Xft.dpi over 96, or what KESTROVA_SCALE fixes.
    double Scale() const { return FScale.Value(); }
    // True when KESTROVA_SCALE fixes the scale, so that the server's setting is not followed.
    bool ScaleFixed() const { return FScaleFixed; }

protected:
    // The record's hooks (X11WindowSystem.cpp, titles and limits in X11WindowManager.cpp).
    std::unique_ptr<TWindowRecord> NewWindow() override;
    void CreateNative(TWindowRecord& window) override;
    void DestroyNative(TWindowRecord& window) override;
    void ApplyTitle(TWindowRecord& window) override;
    void ApplyVisible(TWindowRecord& window) override;
    void ApplyCursor(TWindowRecord& window) override;
    void ApplyMinimumSize(TWindowRecord& window) override;
    void ApplyFrameExtents(TWindowRecord& window) override;

private:
    // Lookups and reporting (X11WindowSystem.cpp).
    TX11Window* Find(TWindowHandle window) const;
    TX11Window* FindNative(unsigned long native) const;
    void ReportErrors();
    void RefreshCapabilities();
    bool ReadWindowManagerPresent();
    bool CompositorOwned() const;
    TRect DeviceWorkArea() const;  // WorkArea in device pixels
    // Native windows (X11WindowSystem.cpp).
    void OpenNative(TX11Window& w);
    void CloseNative(TX11Window& w);
    void MapNative(TX11Window& w);
    void MoveResizeNative(TX11Window& w, const TRect& bounds, bool expected);
    // Moves and sizes w to device on the server, its logical bounds becoming logical when expected.
    void MoveResizeDevice(TX11Window& w, const TRect& device, const TRect& logical, bool expected);
    // The scale (X11Scale.h): the server's setting, and a new one given to every window.
    std::optional<double> ReadServerScale() const;
    void ChangeAllScales(double scale);
    void DefineCursor(TX11Window& w);
    unsigned long FontCursor(unsigned shape);
    TPoint QueryPointer(unsigned& buttons) const;
    // The window-manager protocol (X11WindowManager.cpp).
    void ApplyIdentity(TX11Window& w);
    void WriteTitle(TX11Window& w);
    void ApplySizeHints(TX11Window& w, const TRect& bounds);
    void ApplyWmHints(TX11Window& w, TWindowState state);
    void ApplyNetState(TX11Window& w, bool maximized);
    void WriteFrameExtents(TX11Window& w);
    // Whether the window manager fits w to the screen by its visible frame: w has no margin around
    // it, or the manager reads _GTK_FRAME_EXTENTS.
    bool ManagerKnowsFrame(const TX11Window& w) const;
    void SendNetState(TX11Window& w, bool add);
    void SendActivate(TX11Window& w);
    void SendMoveResize(TX11Window& w, TPoint pointer, long direction);
    void ManagedSetState(TX11Window& w, TWindowState old, TWindowState state);
    void UnmanagedSetState(TX11Window& w, TWindowState old, TWindowState state);
    TWindowState ReadState(const TX11Window& w) const;
    // The move and size loops (X11MoveLoop.cpp).
    void ManagerMoveSizeLoop(TX11Window& w, TPoint pointer, long direction,
                             const std::function<void(const TWindowEvent&)>& dispatch);
    void GrabMoveLoop(TWindowHandle window, TPoint pointer, const std::function<void(const TWindowEvent&)>& dispatch);
    bool FollowGrabbedMotion(TWindowHandle window, unsigned long native, TPoint offset, _XEvent& e,
                             const std::function<void(const TWindowEvent&)>& dispatch);
    bool LeftButtonHeld() const;
    void DrainEvents(const std::function<void(const TWindowEvent&)>& dispatch);
    // Pictures (X11Pictures.cpp).
    bool ComposeLayered(TX11Window& w, TSize size, const TPixelView& picture, TPoint sourceOrigin,
                        std::uint8_t constantAlpha);
    void ApplyShape(TX11Window& w);
    void CheckCompositor();
    void Repaint(TX11Window& w);
    // Events (X11Events.cpp): one handler per X event type.
    void Translate(_XEvent& e);
    void OnRootProperty(const _XEvent& e);
    void OnExpose(TX11Window& w, const _XEvent& e);
    void OnMotion(TX11Window& w, const _XEvent& e);
    void OnButtonPress(TX11Window& w, const _XEvent& e);
    void OnButtonRelease(TX11Window& w, const _XEvent& e);
    void OnEnter(TX11Window& w, const _XEvent& e);
    void OnLeave(TX11Window& w, const _XEvent& e);
    void OnFocus(TX11Window& w, const _XEvent& e);
    void OnConfigure(TX11Window& w, const _XEvent& e);
    void OnProperty(TX11Window& w, const _XEvent& e);
    void OnClientMessage(TX11Window& w, const _XEvent& e);
    TRect ReadBounds(const TX11Window& w, const _XEvent& configure) const;

    // libX11 and libXext, held while this object lives: it goes last, after the display is closed.
    std::shared_ptr<const TX11Library> FLibrary;
    _XDisplay* FDisplay = nullptr;
    // Descriptors NextEvent's wait also wakes for.
    std::vector<int> FWatched;
    int FScreen = 0;
    unsigned long FRoot = 0;
    std::unique_ptr<TX11ErrorTrap> FTrap;
    std::unique_ptr<TX11Atoms> FAtoms;
    void* FArgbVisual = nullptr;  // Visual* of the 32-bit TrueColor visual; null when the server has none
    bool FHasShape = false;
    bool FHasInputShape = false;  // Shape 1.1 or later: the input shape can differ from the bounding one
    bool FManagerFrameExtents = false;  // the window manager reads _GTK_FRAME_EXTENTS
    bool FUseShm = true;
    TX11Scale FScale;
    bool FScaleFixed = false;  // KESTROVA_SCALE gave the scale
    TWindowSystemCapabilities FCapabilities;
    unsigned long FManagerCheck = 0;  // the manager's check window, watched for its destruction
    std::uint64_t FLastCompositorCheck = 0;
    TWindowHandle FCapture = NoWindow;
    unsigned FButtonsDown = 0;  // bit n: button n held, as the press and release events told
    TPoint FPressPosition;      // where the left button last went down, in root coordinates
    std::map<unsigned, unsigned long> FCursors;
    std::unique_ptr<TX11Keyboard> FKeyboard;
};

}  // namespace Kestrova::Platform
