/*
 * Keeps a top-level form in step with its native window and paints its controls into pixels the
 * window system presents. The window is made on first need by Handle(), and setters called earlier
 * just store values that CreateHandle applies. Changes reported by the system enter through
 * HandleWindowEvent, with FFromSystem set while bounds or state are taken over so that they are
 * not sent back. Ordinary forms are marked with FPaintPending and drawn by PaintIfNeeded; layered
 * forms get their picture through UpdateLayeredWindow instead. Both ways draw the child controls
 * with PaintControls.
 */
#include <kestrova/platform/CustomForm.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <kestrova/platform/Application.h>
#include <kestrova/platform/Canvas.h>
#include <kestrova/platform/Screen.h>

namespace Kestrova::Platform {

namespace {

// Pictures larger than this on either side are not painted: no window system shows them, and the
// memory they would take is not bounded otherwise.
constexpr int MaxPaintSide = 16384;

// Fills a view with one opaque colour.
void FillView(const TPixelView& view, TColor color) {
    const std::uint32_t rgb = ColorToRGB(color);
    // Pixels are stored as blue, green, red, alpha, so pure red becomes 0, 0, 255, 255.
    const std::uint8_t px[4] = {ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb), 255};
    for (std::int32_t y = 0; y < view.Height; ++y) {
        std::uint8_t* row = view.Row(y);
        for (std::int32_t x = 0; x < view.Width; ++x) std::memcpy(row + 4 * x, px, 4);
    }
}

}  // namespace

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // The qualified call goes past the form's own ChangeVisible, which deals with the window,
    // activation and OnHide.
    TControl::ChangeVisible(false);
    StoreBounds(Bounds(100, 100, 320, 240));
    Application().Screen().InsertForm(this);
}

TCustomForm::~TCustomForm() {
    // Runs first, while the form's components, controls and any window still exist for the handler
    // to use.
    if (OnDestroy) OnDestroy(this);
    // Owned components may still call back into the form while they are destroyed.
    DestroyComponents();
    while (ControlCount() > 0) Controls(ControlCount() - 1)->SetParent(nullptr);
    // A form on its way out hears no more messages.
    FActive = false;
    WindowProc = nullptr;
    // FActive is already false, so the SetActive(false) inside returns at once and no OnDeactivate
    // is raised from here.
    DestroyHandle();
    Application().FormDestroying(this);
}

TWindowParams TCustomForm::CreateParams() const {
    TWindowParams params;
    params.Bounds = BoundsRect();
    params.Title = Text();
    params.Decorated = FBorderStyle != bsNone;
    params.Sizeable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    params.Layered = Layered();
    params.Visible = Visible();
    return params;
}

// Not a plain getter: the first call makes the native window, so code that must not create one
// tests FHandle against NoWindow instead.
TWindowHandle TCustomForm::Handle() {
    if (FHandle == NoWindow) CreateHandle();
    return FHandle;
}

// State, cursor and minimum size are not part of CreateParams, so those that differ from their
// defaults are sent once the handle exists. A property added to the form has to be applied here
// too, or it is lost when the window is recreated.
void TCustomForm::CreateHandle() {
    TWindowSystem& ws = Application().WindowSystem();
    FHandle = ws.CreateNativeWindow(CreateParams());
    if (FWindowState != wsNormal) ws.SetWindowState(FHandle, FWindowState);
    if (Cursor() != crDefault) ws.SetCursor(FHandle, Cursor());
    if (FMinimumSize.cx > 0 || FMinimumSize.cy > 0) ws.SetMinimumSize(FHandle, FMinimumSize);
    FPaintPending = true;
}

void TCustomForm::SetMinimumSize(TSize value) {
    if (value == FMinimumSize) return;
    FMinimumSize = value;
    if (FHandle != NoWindow) Application().WindowSystem().SetMinimumSize(FHandle, value);
}

void TCustomForm::DestroyHandle() {
    if (FHandle == NoWindow) return;
    const TWindowHandle handle = FHandle;
    // Cleared before anything else runs, so handlers called through SetActive(false) no longer
    // find the old window in FHandle, and a nested DestroyHandle returns early.
    FHandle = NoWindow;
    SetActive(false);
    Application().WindowSystem().DestroyNativeWindow(handle);
}

void TCustomForm::RecreateWnd() {
    if (FHandle == NoWindow) return;
    DestroyHandle();
    // The new window starts with the default extended style.
    FExStyle = 0;
    // Comes after the style reset because CreateParams reads Layered().
    CreateHandle();
    if (Visible()) Application().WindowSystem().Activate(FHandle);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // The frame is chosen in CreateParams, so a live window has to be replaced. Without one the
    // stored style is picked up at creation.
    if (FHandle != NoWindow) Perform(CM_RECREATEWND, 0, 0);
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (value == FWindowState) return;
    const TWindowState previous = FWindowState;
    // Taken before SetBoundsRect below overwrites the bounds. A form at 100,100 sized 320 by 240
    // fills the work area when maximized and gets exactly those bounds back on wsNormal.
    if (value == wsMaximized && previous == wsNormal) FRestoreBounds = BoundsRect();
    // Stored before the bounds change, so SizeKind already answers for the new state while
    // SetBoundsRect runs.
    FWindowState = value;
    // A change that came from the system is not sent back to it; FFromSystem also stops
    // BoundsChanged from sending the bounds set below.
    if (FHandle != NoWindow && !FFromSystem) Application().WindowSystem().SetWindowState(FHandle, value);
    // Minimizing keeps the bounds (and the picture) for the restore.
    if (value == wsMaximized) {
        SetBoundsRect(Application().WindowSystem().WorkArea());
    } else if (value == wsNormal && previous == wsMaximized) {
        SetBoundsRect(FRestoreBounds);
    }
}

std::uint32_t TCustomForm::SizeKind() const {
    switch (FWindowState) {
        case wsMaximized: return SIZE_MAXIMIZED;
        case wsMinimized: return SIZE_MINIMIZED;
        case wsNormal: break;
    }
    return SIZE_RESTORED;
}

void TCustomForm::SetCursor(TCursor value) {
    if (value == Cursor()) return;
    TControl::SetCursor(value);
    if (FHandle != NoWindow) Application().WindowSystem().SetCursor(FHandle, value);
}

void TCustomForm::SetText(const std::string& value) {
    if (value == Text()) return;
    TControl::SetText(value);
    if (FHandle != NoWindow) Application().WindowSystem().SetTitle(FHandle, Text());
}

void TCustomForm::ChangeVisible(bool value) {
    if (value == Visible()) return;
    // The flag is set before Handle(), so a window made by this very call gets Visible as true in
    // its parameters. OnShow comes last, when the window exists and has been asked to show and
    // activate.
    TControl::ChangeVisible(value);
    if (value) {
        TWindowSystem& ws = Application().WindowSystem();
        const TWindowHandle handle = Handle();
        ws.SetVisible(handle, true);
        ws.Activate(handle);
        FPaintPending = true;
        if (OnShow) OnShow(this);
    } else {
        // Hiding keeps the native window for the next show, and a form that has no window does not
        // get one just to be hidden.
        if (FHandle != NoWindow) Application().WindowSystem().SetVisible(FHandle, false);
        SetActive(false);
        if (OnHide) OnHide(this);
    }
}

void TCustomForm::BringToFront() {
    Show();
    // ChangeVisible returns at once for a form already visible, so activation is asked for here as
    // well.
    Application().WindowSystem().Activate(Handle());
}

void TCustomForm::BoundsChanged(bool sized) {
    // The window follows first, so that the size message finds it already in place.
    if (FHandle != NoWindow && !FFromSystem) Application().WindowSystem().SetBounds(FHandle, BoundsRect());
    // A mere move keeps the picture; a new size needs pixels of new dimensions.
    if (sized) FPaintPending = true;
    TWinControl::BoundsChanged(sized);
}

// The guard clears the flag on every way out, including an exception from a handler run by the
// bounds change. Left set, it would keep later moves made by the program from reaching the window.
void TCustomForm::SetBoundsFromSystem(const TRect& r) {
    FFromSystem = true;
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{FFromSystem};
    SetBoundsRect(r);
}

void TCustomForm::SetExStyle(std::int32_t value) {
    if (value == FExStyle) return;
    const bool wasLayered = Layered();
    FExStyle = value;
    if (FHandle != NoWindow && wasLayered != Layered()) {
        Application().WindowSystem().SetLayered(FHandle, Layered());
        // Back to ordinary, the form must draw itself again, since its last picture came from
        // UpdateLayeredWindow. The other direction needs no mark because PaintIfNeeded skips
        // layered forms.
        if (!Layered()) FPaintPending = true;
    }
}

// OnCloseQuery can refuse, then OnClose may change the default caHide. For the main form every
// action but caNone ends the application, even caHide or caMinimize.
void TCustomForm::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application().MainForm() == this) {
        // Closing the main form ends the application.
        Application().Terminate();
        return;
    }
    switch (action) {
        case caMinimize: SetWindowState(wsMinimized); break;
        // Application takes over the freeing, and nothing after this call in Close touches the
        // form.
        case caFree: Application().ReleaseForm(this); break;
        default: Hide(); break;
    }
}

void TCustomForm::SetActive(bool value) {
    if (value == FActive) return;
    // Set before the message and events below, so a handler asking for the same state again
    // returns at once.
    FActive = value;
    TScreen& screen = Application().Screen();
    if (value) {
        screen.SetActiveForm(this);
    } else if (screen.ActiveForm() == this) {
        screen.SetActiveForm(nullptr);
    }
    Perform(WM_NCACTIVATE, value ? 1 : 0, 0);
    if (value && OnActivate) OnActivate(this);
    if (!value && OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    TWinControl* previous = FActiveControl;
    FActiveControl = control;
    if (previous != nullptr) previous->DoExit();
    // DoExit may run code that moves the focus again. Going from A to B, if A's exit picks C, the
    // nested call enters C and this test then skips B.
    if (control != nullptr && FActiveControl == control) control->DoEnter();
}

void TCustomForm::HandleWindowEvent(const TWindowEvent& event) {
    switch (event.Kind) {
        case TEventKind::Configure:
            // An event that repeats the present bounds, such as an echo of the form's own
            // SetBounds, is dropped here.
            if (event.Bounds != BoundsRect()) SetBoundsFromSystem(event.Bounds);
            break;
        case TEventKind::StateChange:
            if (event.State != FWindowState) {
                // Set around the whole call, so neither the state nor the bounds that
                // SetWindowState changes go back to the window system.
                FFromSystem = true;
                struct TGuard {
                    bool& Flag;
                    ~TGuard() { Flag = false; }
                } guard{FFromSystem};
                SetWindowState(event.State);
            }
            break;
        case TEventKind::Activate: SetActive(true); break;
        case TEventKind::Deactivate: SetActive(false); break;
        case TEventKind::CloseRequest: Close(); break;
        // Only marks the form, so several requests before the next PaintIfNeeded cost one
        // painting.
        case TEventKind::PaintRequest: FPaintPending = true; break;
        default: break;
    }
}

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SYSCOMMAND: WMSysCommand(message); break;
        case WM_NCACTIVATE: WMNCActivate(message); break;
        case CM_RECREATEWND: CMRecreateWnd(message); break;
        default: TWinControl::WndProc(message); break;
    }
}

void TCustomForm::WMSysCommand(TMessage& message) {
    // The low four bits are not part of the command; for SC_SIZE they tell the size loop what to
    // drag. SC_SIZE + 8 matches SC_SIZE here and passes 8 on.
    switch (message.WParam & 0xFFF0) {
        case SC_MOVE: Application().RunMoveLoop(*this); break;
        case SC_SIZE: message.Result = Application().RunSizeLoop(*this, message.WParam & 0xF) ? 1 : 0; break;
        case SC_MINIMIZE:
            // Minimizing the main form is handed to Application, while any other form changes just
            // its own state.
            if (Application().MainForm() == this) {
                Application().Minimize();
            } else {
                SetWindowState(wsMinimized);
            }
            break;
        case SC_MAXIMIZE: SetWindowState(wsMaximized); break;
        case SC_RESTORE: SetWindowState(wsNormal); break;
        case SC_CLOSE: Close(); break;
        default: break;
    }
}

void TCustomForm::WMNCActivate(TMessage& message) {
    // The window system draws the frame of an ordinary window; the platform only confirms.
    message.Result = 1;
}

void TCustomForm::CMRecreateWnd(TMessage&) { RecreateWnd(); }

void TCustomForm::PaintIfNeeded() {
    // These returns leave FPaintPending set, so a form that is hidden, minimized or without a
    // window is painted once it can be shown.
    if (!FPaintPending || FHandle == NoWindow || !Visible() || Layered() || FWindowState == wsMinimized) return;
    // Cleared before painting, so a request made while the controls paint stays pending for the
    // next call. An empty or oversized form also ends up cleared and waits for a new request.
    FPaintPending = false;
    const int w = std::max(Width(), 0);
    const int h = std::max(Height(), 0);
    if (w == 0 || h == 0 || w > MaxPaintSide || h > MaxPaintSide) return;
    // Four bytes a pixel without row padding: 320 by 240 takes 307200 bytes with a stride of 1280.
    // The size is computed in size_t, and both sides were limited just above.
    FPixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    TPixelView view{FPixels.data(), w, h, static_cast<std::ptrdiff_t>(w) * 4};
    FillView(view, Color());
    PaintControls(*this, TPoint{0, 0}, view);
    // Text drawing leaves alpha 0 where it paints; an ordinary window is opaque everywhere.
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = view.Row(y);
        for (std::int32_t x = 0; x < w; ++x) row[4 * x + 3] = 255;
    }
    Application().WindowSystem().PresentOrdinary(FHandle, view);
}

// Paints depth first in index order: a later sibling covers an earlier one, and a control's
// children cover the control itself. A control that is not a TWinControl has no children and ends
// the recursion.
void TCustomForm::PaintControls(TControl& control, TPoint origin, TPixelView& view) {
    auto* parent = dynamic_cast<TWinControl*>(&control);
    if (parent == nullptr) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        // Skipping here also skips everything inside the child, as the recursion comes at the end
        // of the loop body.
        if (!child->Visible() || child->Width() > MaxPaintSide || child->Height() > MaxPaintSide) continue;
        const TRect where = Bounds(origin.X + child->Left(), origin.Y + child->Top(), child->Width(), child->Height());
        const TRect visible = IntersectRect(where, TRect{0, 0, view.Width, view.Height});
        if (visible.IsEmpty()) continue;
        // The child paints into a picture of its own size that starts as what lies under it, so
        // that its canvas coordinates start at its corner even where the form clips it.
        const int cw = child->Width();
        const int ch = child->Height();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4, 0);
        TPixelView own{pixels.data(), cw, ch, static_cast<std::ptrdiff_t>(cw) * 4};
        // How far the clipped part starts inside the child. A child 50 wide at left -10 covers -10
        // to 40, so 0 to 40 is visible, dx is 10, and view column 0 pairs with the child's column
        // 10.
        const int dx = visible.Left - where.Left;
        const int dy = visible.Top - where.Top;
        const std::size_t bytes = static_cast<std::size_t>(visible.Width()) * 4;
        for (int y = 0; y < visible.Height(); ++y) {
            std::memcpy(own.Row(dy + y) + 4 * dx, view.Row(visible.Top + y) + 4 * visible.Left, bytes);
        }
        TCanvas canvas;
        canvas.SetHandle(own);
        canvas.SetFont(child->Font());
        child->PaintControl(canvas);
        // Detaches the canvas from the pixels before they are copied back and the buffer goes
        // away.
        canvas.SetHandle(TPixelView{});
        for (int y = 0; y < visible.Height(); ++y) {
            std::memcpy(view.Row(visible.Top + y) + 4 * visible.Left, own.Row(dy + y) + 4 * dx, bytes);
        }
        // Passes the child's corner in view coordinates, so offsets add up: a button at 5,5 on a
        // panel at 20,30 paints at 25,35.
        PaintControls(*child, TPoint{where.Left, where.Top}, view);
    }
}

std::int32_t GetFormWindowLong(TCustomForm& form, int index) {
    form.Handle();
    return index == GWL_EXSTYLE ? form.ExStyle() : 0;
}

std::int32_t SetFormWindowLong(TCustomForm& form, int index, std::int32_t value) {
    // Makes sure a window exists first, so a change of the layered bit is passed to it by
    // SetExStyle straight away. An index other than GWL_EXSTYLE changes nothing and gives 0.
    form.Handle();
    if (index != GWL_EXSTYLE) return 0;
    const std::int32_t previous = form.ExStyle();
    form.SetExStyle(value);
    return previous;
}

// Paints the form's controls over the part of picture the window shows (extent pixels from
// sourcePoint). Only the rectangle holding the visible controls is painted, into a copy that starts
// opaque: the canvas leaves alpha 0 on every pixel it touches, so those pixels were painted and
// become opaque. When no control painted anything the result is empty and picture is shown as it is
// (skinned controls paint nothing of their own); otherwise shown receives the composed picture.
// paint draws the form's controls with the form's corner at the given point of the view.
static TPixelView PaintControlsOverLayer(const TCustomForm& form, TSize extent, const TPixelView& picture,
                                         TPoint sourcePoint, std::vector<std::uint8_t>& shown,
                                         const std::function<void(TPoint, TPixelView&)>& paint) {
    TRect area;
    for (int i = 0; i < form.ControlCount(); ++i) {
        const TControl* child = form.Controls(i);
        if (!child->Visible()) continue;
        const TRect r = IntersectRect(child->BoundsRect(), TRect{0, 0, extent.cx, extent.cy});
        if (r.IsEmpty()) continue;
        // The first rectangle is taken as it is, since joining it with the empty one would stretch
        // the area to 0,0. Then 10,10 to 60,30 and 40,50 to 90,80 give 10,10 to 90,80.
        area = area.IsEmpty() ? r : TRect{std::min(area.Left, r.Left), std::min(area.Top, r.Top),
                                          std::max(area.Right, r.Right), std::max(area.Bottom, r.Bottom)};
    }
    if (area.IsEmpty() || area.Width() > MaxPaintSide || area.Height() > MaxPaintSide) return TPixelView{};

    const std::int32_t aw = area.Width();
    const std::int32_t ah = area.Height();
    const std::size_t areaBytes = static_cast<std::size_t>(aw) * 4;
    std::vector<std::uint8_t> painted(areaBytes * static_cast<std::size_t>(ah));
    TPixelView view{painted.data(), aw, ah, static_cast<std::ptrdiff_t>(areaBytes)};
    for (std::int32_t y = 0; y < ah; ++y) {
        // Stays inside the picture because area is clipped to extent and the caller has checked
        // that sourcePoint plus extent fits.
        const std::uint8_t* src = picture.Row(sourcePoint.Y + area.Top + y) + 4 * (sourcePoint.X + area.Left);
        std::uint8_t* dst = view.Row(y);
        std::memcpy(dst, src, areaBytes);
        for (std::int32_t x = 0; x < aw; ++x) dst[4 * x + 3] = 255;
    }
    // The negative origin puts the area's corner at 0,0 of the view: with the area at 10,10, a
    // child at 40,50 paints at 30,40.
    paint(TPoint{-area.Left, -area.Top}, view);
    bool any = false;
    // Looks at alpha bytes alone, from index 3 in steps of 4, and stops at the first zero.
    for (std::size_t i = 3; i < painted.size() && !any; i += 4) any = painted[i] == 0;
    if (!any) return TPixelView{};

    const std::size_t bytes = static_cast<std::size_t>(extent.cx) * 4;
    // The returned view points into shown, so the caller must keep that vector alive and unchanged
    // until the picture is presented.
    shown.resize(bytes * static_cast<std::size_t>(extent.cy));
    TPixelView out{shown.data(), extent.cx, extent.cy, static_cast<std::ptrdiff_t>(bytes)};
    for (std::int32_t y = 0; y < extent.cy; ++y) {
        std::memcpy(out.Row(y), picture.Row(sourcePoint.Y + y) + 4 * sourcePoint.X, bytes);
    }
    for (std::int32_t y = 0; y < ah; ++y) {
        const std::uint8_t* src = view.Row(y);
        std::uint8_t* dst = out.Row(area.Top + y) + 4 * area.Left;
        for (std::int32_t x = 0; x < aw; ++x, src += 4, dst += 4) {
            // An untouched pixel keeps the picture's own alpha, already in out, instead of the 255
            // forced into the working copy.
            if (src[3] != 0) continue;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
    return out;
}

bool UpdateLayeredWindow(TCustomForm& form, const TPoint* position, const TSize* size, const TPixelView& picture,
                         TPoint sourcePoint, const TBlendFunction& blend, std::uint32_t flags) {
    if (!form.Layered()) return false;
    // A null position or size means the form's present one.
    const TPoint at = position != nullptr ? *position : TPoint{form.Left(), form.Top()};
    const TSize extent = size != nullptr ? *size : TSize{form.Width(), form.Height()};
    if (extent.cx <= 0 || extent.cy <= 0 || picture.Empty() || sourcePoint.X < 0 || sourcePoint.Y < 0) return false;
    // Summed in 64 bits so that large values cannot wrap past the test. With a picture 400 wide,
    // sourcePoint.X 100 and an extent of 320 need 420 and are refused.
    if (static_cast<std::int64_t>(sourcePoint.X) + extent.cx > picture.Width ||
        static_cast<std::int64_t>(sourcePoint.Y) + extent.cy > picture.Height) {
        return false;
    }
    // Without ULW_ALPHA the blend's constant is ignored and 255 adds no fading.
    const std::uint8_t constantAlpha = (flags & ULW_ALPHA) != 0 ? blend.SourceConstantAlpha : 255;
    // The form's controls are child windows and show over the layer, opaque where they paint.
    std::vector<std::uint8_t> shown;
    const TPixelView overlaid = PaintControlsOverLayer(
        form, extent, picture, sourcePoint, shown,
        [&form](TPoint origin, TPixelView& view) { form.PaintControls(form, origin, view); });
    if (!overlaid.Empty()) {
        // The composed picture is already cut to extent, so its source point is 0,0 and not
        // sourcePoint.
        Application().WindowSystem().PresentLayered(form.Handle(), at, extent, overlaid, TPoint{0, 0}, constantAlpha);
    } else {
        Application().WindowSystem().PresentLayered(form.Handle(), at, extent, picture, sourcePoint, constantAlpha);
    }
    // The window now has these bounds; the form takes them over without a size message.
    form.StoreBounds(Bounds(at.X, at.Y, extent.cx, extent.cy));
    return true;
}

void ReleaseCapture() { Application().SetCaptureControl(nullptr); }

}  // namespace Kestrova::Platform
