// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TCustomForm
/// TCustomForm: a top-level window holding controls and components. Its bounds are the window's
/// bounds on the screen and its client area is the whole window (decorations of ordinary windows are
/// the window system's, outside the bounds). The window is created on demand; an ordinary form
/// paints its background and controls itself, a layered one shows what UpdateLayeredWindow gives it.
///
/// Forms are owned by the application (CreateForm) or another component and destroyed with it;
/// bounds are logical pixels in screen coordinates. Used from the application's thread; the
/// window-system calls it makes throw the backend's errors.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <kestrova/core/SystemColors.h>
#include <kestrova/ui/WinControl.h>

namespace Kestrova::Platform {

class TAccessiblePartsLink;
class TCanvas;
struct TBlendFunction;

/// The frame a form asks of the window system: none, fixed, sizeable, dialog or tool window.
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
/// A button of the title bar: the window menu and close, minimize, maximize, help.
enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
/// A set of title-bar buttons.
using TBorderIcons = TSet<TBorderIcon>;
/// What closing a form does, as OnClose decides: nothing, hide, free it once the current message is
/// handled, or minimize.
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
/// Raised by Close after OnCloseQuery allowed it; action starts as caHide.
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
/// Raised first by Close; setting canClose to false keeps the form open.
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class KESTROVA_API TCustomForm : public TWinControl {
public:
    /// A form owned by owner; its window is created on first need (Handle).
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    /// The frame asked of the window system (default bsSizeable).
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    /// Changing it re-creates an existing window through cmRecreateWnd.
    void SetBorderStyle(TFormBorderStyle value);
    /// The title-bar buttons (default window menu, minimize and maximize).
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    /// Sets the title-bar buttons.
    void SetBorderIcons(TBorderIcons value);
    /// Normal, minimized or maximized.
    TWindowState WindowState() const { return FWindowState; }
    /// Minimizes, maximizes (to the work area) or restores the form's window.
    void SetWindowState(TWindowState value);
    /// The smallest size the user may size the window to; a window manager that sizes it is told.
    TSize MinimumSize() const { return FMinimumSize; }
    /// Sets the minimum size.
    void SetMinimumSize(TSize value);
    /// How far the client area lies inside the window on each side (Left, Top, Right and Bottom
    /// hold widths, logical pixels), for a form whose frame is drawn inside its own window (a skinned
    /// one): aligned controls are laid out inside, the form's controls show and take the pointer only
    /// inside, and the frame around it keeps the pointer. Empty (all 0) by default.
    TRect ClientInsets() const { return FClientInsets; }
    /// Sets the client insets and lays out the aligned controls again.
    void SetClientInsets(const TRect& value);
    /// Narrows rect by the client insets.
    void AdjustClientRect(TRect& rect) const override;
    /// The margin of the window's picture around what the user sees as the window, on each side
    /// (Left, Top, Right and Bottom hold widths, logical pixels): a shadow. The window system is told
    /// where the visible frame is, and a maximized form's visible frame fills the work area with the
    /// margin outside it. Empty (all 0) by default.
    TRect FrameExtents() const { return FFrameExtents; }
    /// Sets the frame extents and tells the window system when the window exists.
    void SetFrameExtents(const TRect& value);
    /// The bounds a maximized form takes: the work area, widened by the frame extents.
    TRect MaximizedBounds() const;
    /// Sets the cursor, and the window's when it exists.
    void SetCursor(TCursor value) override;
    /// Sets the caption, and the window's title when it exists.
    void SetText(const std::string& value) override;
    /// The form's client area starts at its window's top-left corner on the screen.
    TPoint ClientOrigin() const override { return TPoint{Left(), Top()}; }

    /// What the system colours stand for in everything the form paints: its background and its
    /// plain controls. A skinned form gives it the skin's palette while attached.
    const TSystemColors& SystemColors() const { return FSystemColors; }
    /// Sets the system colours and repaints the form and its plain controls in them.
    void SetSystemColors(const TSystemColors& value);

    /// The window, created on first use.
    TWindowHandle Handle();
    /// True once the window exists.
    bool HandleAllocated() const { return FHandle != NoWindow; }
    /// Destroys the window and creates a new one from the current settings (same bounds, state,
    /// title and visibility) with the default extended style.
    void RecreateWnd();

    /// The extended window style; exLayered switches the window to per-pixel alpha.
    std::int32_t ExStyle() const { return FExStyle; }
    /// Sets the extended style; switching exLayered switches an existing window (TWindowSystem::SetLayered).
    void SetExStyle(std::int32_t value);
    /// True when the extended style has exLayered.
    bool Layered() const { return (FExStyle & exLayered) != 0; }

    /// Asks the form to close: OnCloseQuery, OnClose, then hide (or end the application for the
    /// main form, or free or minimize as OnClose decides).
    void Close();
    /// True while the form's window is the active one.
    bool Active() const { return FActive; }
    /// The control holding the keyboard focus; nullptr when the form itself has it.
    TWinControl* ActiveControl() const { return FActiveControl; }
    /// Moves the focus; the control that loses it hears wmKillFocus and OnExit, the one that gains
    /// it wmSetFocus and OnEnter.
    void SetActiveControl(TWinControl* control);
    /// The form's OnKeyDown, OnKeyPress and OnKeyUp run before the focused control's.
    bool KeyPreview() const { return FKeyPreview; }
    /// Sets KeyPreview.
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    /// Focus cues show once the keyboard has been used on the form; until then no control draws one.
    bool FocusCuesShown() const { return FFocusCues; }
    /// Starts showing focus cues; the focused control hears wmUpdateUIState.
    void ShowFocusCues();
    /// Moves the focus to the next (or previous) control in tab order that has TabStop and can take
    /// the focus, from current (null: from the start or the end), wrapping around.
    void SelectNext(TWinControl* current, bool forward);
    /// The keys the form handles when the focused control did not: Tab and Shift+Tab, Enter for the
    /// Default button, Esc for the Cancel button, Alt with a mnemonic, Alt+F4, and Alt+Space or
    /// Shift+F10 for the window menu. True when the key was used.
    bool DialogKey(std::uint16_t key, TShiftState shift);
    /// Asks the window system for its window menu under the form's top-left corner.
    bool ShowWindowMenu();
    /// Visible and active.
    void BringToFront();

    /// The window's scale: device pixels a logical pixel on the screen it is on (1 on an ordinary
    /// screen, 2 on a HiDPI one, fractions such as 1.25 where the window system has them). Bounds,
    /// control positions and mouse positions stay logical; the pictures the form shows are made at
    /// this scale. It changes when the window system says so: the form repaints, sends itself
    /// wmDpiChanged and raises OnScaleChange.
    double Scale() const { return FScale; }

    /// Paints the form now when it is ordinary and showing and something changed since its last
    /// picture.
    void PaintIfNeeded();
    /// True when the form's picture must be painted again.
    bool PaintPending() const { return FPaintPending; }
    /// Marks the form's picture for painting at the next PaintIfNeeded.
    void InvalidateForm() { FPaintPending = true; }

    /// Handles one event of the window system for this form's window: bounds and state changes from
    /// outside, activation, close requests, exposure. Pointer events are routed by the application.
    void HandleWindowEvent(const TWindowEvent& event);
    /// Turns a key event of the window system into key messages for the focused control (the form
    /// itself when none has the focus).
    void HandleKeyEvent(const TWindowEvent& event);

    /// Accessibility: a window named by its caption, with its window states and the actions of its
    /// border icons; parts links add what a component draws of the form itself.
    TAccessibleRole AccessibleRole() const override { return arWindow; }
    TAccessibleStates AccessibleStates() const override;
    std::vector<TAccessibleAction> AccessibleActions() const override;
    bool DoAccessibleAction(TAccessibleAction action) override;
    /// Adds link's parts to the form's accessibility children, before its controls and after the
    /// parts of links added earlier, announcing each as a ChildAdded when anyone listens. Null, or a
    /// link added already, is ignored. The form does not own the link: its component must remove it
    /// before it is destroyed. Passes on what a listener throws.
    void AddAccessibleParts(TAccessiblePartsLink* link);
    /// Removes link's parts from the form's accessibility children, announcing each as a
    /// ChildRemoved (last part first) when anyone listens; a link not added is ignored.
    void RemoveAccessibleParts(TAccessiblePartsLink* link);
    /// The parts links added, in the order their parts come among the form's children. Owned by
    /// their components.
    const std::vector<TAccessiblePartsLink*>& AccessibleParts() const { return FAccessibleParts; }

    /// Raised once the form is created (by TApplication::CreateForm, after construction).
    TNotifyEvent OnCreate;
    /// Raised as the form is destroyed.
    TNotifyEvent OnDestroy;
    /// Raised when the form is shown.
    TNotifyEvent OnShow;
    /// Raised when the form is hidden.
    TNotifyEvent OnHide;
    /// Raised when the form's window becomes the active one.
    TNotifyEvent OnActivate;
    /// Raised when the form's window stops being the active one.
    TNotifyEvent OnDeactivate;
    /// Raised by Close; see TCloseEvent.
    TCloseEvent OnClose;
    /// Raised by Close before anything else; see TCloseQueryEvent.
    TCloseQueryEvent OnCloseQuery;
    /// Raised after the form's scale changed (and wmDpiChanged went through its window procedure),
    /// on the thread that runs the message loop; the form is the sender.
    TNotifyEvent OnScaleChange;

protected:
    void WndProc(TMessage& message) override;
    /// Shows or hides the form's window with the flag, activating it when shown.
    void ChangeVisible(bool value) override;
    void BoundsChanged(bool sized) override;
    std::uint32_t SizeKind() const override;
    /// wmSysCommand: move (caption drag), size, minimize, maximize, restore and close, from the window
    /// menu, the keyboard or a skinned title bar.
    virtual void WMSysCommand(TMessage& message);
    /// wmNCActivate: the window system draws ordinary frames, so the base only answers 1.
    virtual void WMNCActivate(TMessage& message);
    /// cmRecreateWnd: re-creates the window (RecreateWnd).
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
    // Paints control's children into view, each clipped to clip (logical, the window's coordinates).
    // windowPos is where control's client area starts in the window (logical), viewOrigin the
    // window's device pixel that view's (0, 0) shows.
    void PaintControls(TControl& control, TPoint windowPos, TPixelView& view, TPoint viewOrigin, const TRect& clip);
    // The client area as AdjustClientRect narrows it, in the form's coordinates.
    TRect InnerClientRect() const;

    TWindowHandle FHandle = NoWindow;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TWindowState FWindowState = wsNormal;
    TRect FRestoreBounds;  ///< the normal bounds while maximized
    TSize FMinimumSize;
    TRect FClientInsets;
    TRect FFrameExtents;
    std::int32_t FExStyle = 0;
    bool FActive = false;
    bool FPaintPending = true;
    bool FFromSystem = false;  ///< bounds or state being taken over from the window system
    TWinControl* FActiveControl = nullptr;
    bool FKeyPreview = false;
    bool FFocusCues = false;
    double FScale = 1.0;
    std::vector<std::uint8_t> FPixels;  ///< the ordinary picture, BGRA, top-down, device pixels
    TSystemColors FSystemColors;
    std::vector<TAccessiblePartsLink*> FAccessibleParts;
};

/// Extended-style access by index, as the library asks for it: wlExStyle only (other indices read
/// 0 and write nothing). SetFormWindowLong returns the previous value. Both create the window on demand.
KESTROVA_API std::int32_t GetFormWindowLong(TCustomForm& form, int index);
/// Sets the extended style by index (wlExStyle only), returning the previous value.
KESTROVA_API std::int32_t SetFormWindowLong(TCustomForm& form, int index, std::int32_t value);

/// BlendOp: the picture goes over what lies below.
inline constexpr std::uint8_t acSrcOver = 0;
/// AlphaFormat: the picture has per-pixel alpha.
inline constexpr std::uint8_t acSrcAlpha = 1;
/// UpdateLayeredWindow flag: apply SourceConstantAlpha.
inline constexpr std::uint32_t ulAlpha = 2;

/// How UpdateLayeredWindow blends a picture with what lies below.
struct KESTROVA_API TBlendFunction {
    /// Always acSrcOver.
    std::uint8_t BlendOp = acSrcOver;
    /// Unused; 0.
    std::uint8_t BlendFlags = 0;
    /// Scales the whole picture's alpha (255: as it is); applied with the ulAlpha flag.
    std::uint8_t SourceConstantAlpha = 255;
    /// acSrcAlpha: the picture has per-pixel alpha.
    std::uint8_t AlphaFormat = acSrcAlpha;
};

/// Moves and sizes a layered form's window and shows picture (colours premultiplied by alpha) in it,
/// the picture's sourcePoint at the window's top-left corner. Null position or size keep the form's.
/// position and size are logical; picture and sourcePoint are device pixels at the form's Scale, so
/// the window shows round(size x Scale) pixels of it. False (and nothing shown) when the form is not
/// layered or the picture does not cover the window from sourcePoint.
KESTROVA_API bool UpdateLayeredWindow(TCustomForm& form, const TPoint* position, const TSize* size, const TPixelView& picture,
                         TPoint sourcePoint, const TBlendFunction& blend, std::uint32_t flags = ulAlpha);

/// Ends the mouse capture, whoever holds it.
KESTROVA_API void ReleaseCapture();

}  // namespace Kestrova::Platform
