// TCustomForm: a top-level window holding controls and components. Its bounds are the window's
// bounds on the screen and its client area is the whole window (decorations of ordinary windows are
// the window system's, outside the bounds). The window is created on demand; an ordinary form
// paints its background and controls itself, a layered one shows what UpdateLayeredWindow gives it.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

class TCanvas;
struct TBlendFunction;

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class KESTROVA_API TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    // Changing it re-creates an existing window through cmRecreateWnd.
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    // The smallest size the user may size the window to; a window manager that sizes it is told.
    TSize MinimumSize() const { return FMinimumSize; }
    void SetMinimumSize(TSize value);
    void SetCursor(TCursor value) override;
    void SetText(const std::string& value) override;
    TPoint ClientOrigin() const override { return TPoint{Left(), Top()}; }

    // The window, created on first use.
    TWindowHandle Handle();
    bool HandleAllocated() const { return FHandle != NoWindow; }
    // Destroys the window and creates a new one from the current settings (same bounds, state,
    // title and visibility) with the default extended style.
    void RecreateWnd();

    // The extended window style; exLayered switches the window to per-pixel alpha.
    std::int32_t ExStyle() const { return FExStyle; }
    void SetExStyle(std::int32_t value);
    bool Layered() const { return (FExStyle & exLayered) != 0; }

    // Asks the form to close: OnCloseQuery, OnClose, then hide (or end the application for the
    // main form, or free or minimize as OnClose decides).
    void Close();
    bool Active() const { return FActive; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    // Moves the focus; the control that loses it hears wmKillFocus and OnExit, the one that gains
    // it wmSetFocus and OnEnter.
    void SetActiveControl(TWinControl* control);
    // The form's OnKeyDown, OnKeyPress and OnKeyUp run before the focused control's.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    // Focus cues show once the keyboard has been used on the form; until then no control draws one.
    bool FocusCuesShown() const { return FFocusCues; }
    void ShowFocusCues();
    // Moves the focus to the next (or previous) control in tab order that has TabStop and can take
    // the focus, from current (null: from the start or the end), wrapping around.
    void SelectNext(TWinControl* current, bool forward);
    // The keys the form handles when the focused control did not: Tab and Shift+Tab, Enter for the
    // Default button, Esc for the Cancel button, Alt with a mnemonic, Alt+F4, and Alt+Space or
    // Shift+F10 for the window menu. True when the key was used.
    bool DialogKey(std::uint16_t key, TShiftState shift);
    // Asks the window system for its window menu under the form's top-left corner.
    bool ShowWindowMenu();
    // Visible and active.
    void BringToFront();

    // The window's scale: device pixels a logical pixel on the screen it is on (1 on an ordinary
    // screen, 2 on a HiDPI one, fractions such as 1.25 where the window system has them). Bounds,
    // control positions and mouse positions stay logical; the pictures the form shows are made at
    // this scale. It changes when the window system says so: the form repaints, sends itself
    // wmDpiChanged and raises OnScaleChange.
    double Scale() const { return FScale; }

    // Paints the form now when it is ordinary and showing and something changed since its last
    // picture.
    void PaintIfNeeded();
    bool PaintPending() const { return FPaintPending; }
    void InvalidateForm() { FPaintPending = true; }

    // Handles one event of the window system for this form's window: bounds and state changes from
    // outside, activation, close requests, exposure. Pointer events are routed by the application.
    void HandleWindowEvent(const TWindowEvent& event);
    // Turns a key event of the window system into key messages for the focused control (the form
    // itself when none has the focus).
    void HandleKeyEvent(const TWindowEvent& event);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // Raised after the form's scale changed (and wmDpiChanged went through its window procedure).
    TNotifyEvent OnScaleChange;

protected:
    void WndProc(TMessage& message) override;
    // Shows or hides the form's window with the flag, activating it when shown.
    void ChangeVisible(bool value) override;
    void BoundsChanged(bool sized) override;
    std::uint32_t SizeKind() const override;
    virtual void WMSysCommand(TMessage& message);
    virtual void WMNCActivate(TMessage& message);
    virtual void CMRecreateWnd(TMessage& message);

private:
    friend class TApplication;
    friend bool UpdateLayeredWindow(TCustomForm&, const TPoint*, const TSize*, const TPixelView&, TPoint,
                                    const TBlendFunction&, std::uint32_t);

    TWindowParams CreateParams() const;
    void CreateHandle();
    void DestroyHandle();
    void SetActive(bool value);
    void ApplyWindowState();
    void SetBoundsFromSystem(const TRect& r);
    // Takes the window system's scale for the window.
    void ScaleChanged(double scale);
    // Paints control's children into view. windowPos is where control's client area starts in the
    // window (logical), viewOrigin the window's device pixel that view's (0, 0) shows.
    void PaintControls(TControl& control, TPoint windowPos, TPixelView& view, TPoint viewOrigin);

    TWindowHandle FHandle = NoWindow;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TWindowState FWindowState = wsNormal;
    TRect FRestoreBounds;  // the normal bounds while maximized
    TSize FMinimumSize;
    std::int32_t FExStyle = 0;
    bool FActive = false;
    bool FPaintPending = true;
    bool FFromSystem = false;  // bounds or state being taken over from the window system
    TWinControl* FActiveControl = nullptr;
    bool FKeyPreview = false;
    bool FFocusCues = false;
    double FScale = 1.0;
    std::vector<std::uint8_t> FPixels;  // the ordinary picture, BGRA, top-down, device pixels
};

// Extended-style access by index, as the library asks for it: wlExStyle only (other indices read
// 0 and write nothing). SetFormWindowLong returns the previous value. Both create the window on demand.
KESTROVA_API std::int32_t GetFormWindowLong(TCustomForm& form, int index);
KESTROVA_API std::int32_t SetFormWindowLong(TCustomForm& form, int index, std::int32_t value);

inline constexpr std::uint8_t acSrcOver = 0;
inline constexpr std::uint8_t acSrcAlpha = 1;
inline constexpr std::uint32_t ulAlpha = 2;

struct KESTROVA_API TBlendFunction {
    std::uint8_t BlendOp = acSrcOver;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = acSrcAlpha;
};

// Moves and sizes a layered form's window and shows picture (colours premultiplied by alpha) in it,
// the picture's sourcePoint at the window's top-left corner. Null position or size keep the form's.
// position and size are logical; picture and sourcePoint are device pixels at the form's Scale, so
// the window shows round(size x Scale) pixels of it. False (and nothing shown) when the form is not
// layered or the picture does not cover the window from sourcePoint.
KESTROVA_API bool UpdateLayeredWindow(TCustomForm& form, const TPoint* position, const TSize* size, const TPixelView& picture,
                         TPoint sourcePoint, const TBlendFunction& blend, std::uint32_t flags = ulAlpha);

// Ends the mouse capture, whoever holds it.
KESTROVA_API void ReleaseCapture();

}  // namespace Kestrova::Platform
