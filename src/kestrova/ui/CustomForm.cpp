// SPDX-License-Identifier: MIT
#include <kestrova/ui/CustomForm.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <kestrova/ui/AccessiblePartsLink.h>
#include <kestrova/ui/Application.h>
#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/gfx/TextLayout.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/ui/PushButtonLink.h>
#include <kestrova/ui/Screen.h>

namespace Kestrova::Platform {

namespace {

// Pictures larger than this on either side are not painted: no window system shows them, and the
// memory they would take is not bounded otherwise.
constexpr int MaxPaintSide = 16384;

// Fills a view with one opaque colour (0x00BBGGRR).
void FillView(const TPixelView& view, std::uint32_t rgb) {
    const std::uint8_t px[4] = {ColorBlue(rgb), ColorGreen(rgb), ColorRed(rgb), 255};
    for (std::int32_t y = 0; y < view.Height; ++y) {
        std::uint8_t* row = view.Row(y);
        for (std::int32_t x = 0; x < view.Width; ++x) std::memcpy(row + 4 * x, px, 4);
    }
}

// Every windowed control under parent in tab order, depth first, containers before their children.
void CollectTabOrder(const TWinControl& parent, std::vector<TWinControl*>& out) {
    for (TWinControl* c : parent.TabList()) {
        out.push_back(c);
        CollectTabOrder(*c, out);
    }
}

// The character an '&' in text marks, upper-cased when it is an ASCII letter; 0 for none.
char32_t MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        const char c = text[i + 1];
        if (c == '&') {
            ++i;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) return 0;
        return static_cast<char32_t>(u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u);
    }
    return 0;
}

}  // namespace

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    TControl::ChangeVisible(false);
    StoreBounds(Bounds(100, 100, 320, 240));
    Application().Screen().InsertForm(this);
}

TCustomForm::~TCustomForm() {
    if (OnDestroy) OnDestroy(this);
    // Owned components may still call back into the form while they are destroyed.
    DestroyComponents();
    while (ControlCount() > 0) Controls(ControlCount() - 1)->SetParent(nullptr);
    // A form on its way out hears no more messages.
    FActive = false;
    WindowProc = nullptr;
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

TWindowHandle TCustomForm::Handle() {
    if (FHandle == NoWindow) CreateHandle();
    return FHandle;
}

void TCustomForm::CreateHandle() {
    TWindowSystem& ws = Application().WindowSystem();
    FHandle = ws.CreateNativeWindow(CreateParams());
    // A new window may be on a screen of another scale than the one it replaces.
    ScaleChanged(ws.WindowScale(FHandle));
    if (FWindowState != wsNormal) ws.SetWindowState(FHandle, FWindowState);
    if (Cursor() != crDefault) ws.SetCursor(FHandle, Cursor());
    if (FMinimumSize.cx > 0 || FMinimumSize.cy > 0) ws.SetMinimumSize(FHandle, FMinimumSize);
    if (FFrameExtents != TRect{}) ws.SetFrameExtents(FHandle, FFrameExtents);
    FPaintPending = true;
}

void TCustomForm::SetMinimumSize(TSize value) {
    if (value == FMinimumSize) return;
    FMinimumSize = value;
    if (FHandle != NoWindow) Application().WindowSystem().SetMinimumSize(FHandle, value);
}

void TCustomForm::SetClientInsets(const TRect& value) {
    if (value == FClientInsets) return;
    FClientInsets = value;
    AlignControls();
    FPaintPending = true;
}

void TCustomForm::AdjustClientRect(TRect& rect) const {
    // Insets wider than the window leave an empty area at its left or top edge, never an inverted one.
    const std::int64_t left = std::int64_t{rect.Left} + std::max(FClientInsets.Left, 0);
    const std::int64_t top = std::int64_t{rect.Top} + std::max(FClientInsets.Top, 0);
    const std::int64_t right = std::int64_t{rect.Right} - std::max(FClientInsets.Right, 0);
    const std::int64_t bottom = std::int64_t{rect.Bottom} - std::max(FClientInsets.Bottom, 0);
    rect = SaturatedRect(left, top, std::max(left, right), std::max(top, bottom));
}

TRect TCustomForm::InnerClientRect() const {
    TRect r = ClientRect();
    AdjustClientRect(r);
    return r;
}

void TCustomForm::SetFrameExtents(const TRect& value) {
    if (value == FFrameExtents) return;
    FFrameExtents = value;
    if (FHandle != NoWindow) Application().WindowSystem().SetFrameExtents(FHandle, value);
    // A maximized form keeps its visible frame on the work area.
    if (FWindowState == wsMaximized && !FFromSystem) SetBoundsRect(MaximizedBounds());
}

TRect TCustomForm::MaximizedBounds() const {
    const TRect area = Application().WindowSystem().WorkArea();
    return SaturatedRect(std::int64_t{area.Left} - FFrameExtents.Left, std::int64_t{area.Top} - FFrameExtents.Top,
                         std::int64_t{area.Right} + FFrameExtents.Right,
                         std::int64_t{area.Bottom} + FFrameExtents.Bottom);
}

void TCustomForm::DestroyHandle() {
    if (FHandle == NoWindow) return;
    const TWindowHandle handle = FHandle;
    FHandle = NoWindow;
    SetActive(false);
    Application().WindowSystem().DestroyNativeWindow(handle);
}

void TCustomForm::RecreateWnd() {
    if (FHandle == NoWindow) return;
    DestroyHandle();
    // The new window starts with the default extended style.
    FExStyle = 0;
    CreateHandle();
    if (Visible()) Application().WindowSystem().Activate(FHandle);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    if (FHandle != NoWindow) Perform(cmRecreateWnd, 0, 0);
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (value == FWindowState) return;
    const TWindowState previous = FWindowState;
    if (value == wsMaximized && previous == wsNormal) FRestoreBounds = BoundsRect();
    FWindowState = value;
    if (FHandle != NoWindow && !FFromSystem) Application().WindowSystem().SetWindowState(FHandle, value);
    // Minimizing keeps the bounds (and the picture) for the restore.
    if (value == wsMaximized) {
        SetBoundsRect(MaximizedBounds());
    } else if (value == wsNormal && previous == wsMaximized) {
        SetBoundsRect(FRestoreBounds);
    }
    if (previous == wsMaximized || value == wsMaximized) {
        NotifyAccessible(TAccessibleEventKind::StateChange, asMaximized, value == wsMaximized);
    }
    if (previous == wsMinimized || value == wsMinimized) {
        NotifyAccessible(TAccessibleEventKind::StateChange, asMinimized, value == wsMinimized);
    }
}

std::uint32_t TCustomForm::SizeKind() const {
    switch (FWindowState) {
        case wsMaximized: return skMaximized;
        case wsMinimized: return skMinimized;
        case wsNormal: break;
    }
    return skRestored;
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
    TControl::ChangeVisible(value);
    if (value) {
        TWindowSystem& ws = Application().WindowSystem();
        const TWindowHandle handle = Handle();
        ws.SetVisible(handle, true);
        NotifyAccessible(TAccessibleEventKind::WindowShown);
        ws.Activate(handle);
        FPaintPending = true;
        if (OnShow) OnShow(this);
    } else {
        if (FHandle != NoWindow) Application().WindowSystem().SetVisible(FHandle, false);
        SetActive(false);
        NotifyAccessible(TAccessibleEventKind::WindowHidden);
        if (OnHide) OnHide(this);
    }
}

void TCustomForm::BringToFront() {
    Show();
    Application().WindowSystem().Activate(Handle());
}

void TCustomForm::BoundsChanged(bool sized) {
    // The window follows first, so that the size message finds it already in place.
    if (FHandle != NoWindow && !FFromSystem) Application().WindowSystem().SetBounds(FHandle, BoundsRect());
    if (sized) FPaintPending = true;
    TWinControl::BoundsChanged(sized);
}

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
        if (!Layered()) FPaintPending = true;
    }
}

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
        case caFree: Application().ReleaseForm(this); break;
        default: Hide(); break;
    }
}

void TCustomForm::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    TScreen& screen = Application().Screen();
    if (value) {
        screen.SetActiveForm(this);
    } else if (screen.ActiveForm() == this) {
        screen.SetActiveForm(nullptr);
    }
    Perform(wmNCActivate, value ? 1 : 0, 0);
    NotifyAccessible(value ? TAccessibleEventKind::Activate : TAccessibleEventKind::Deactivate, asActive, value);
    // The focus comes back with the window: to its focused control, or to the window itself.
    if (value && FActiveControl != nullptr) {
        FActiveControl->NotifyAccessible(TAccessibleEventKind::Focus, asFocused, true);
    } else if (value) {
        NotifyAccessible(TAccessibleEventKind::Focus, asFocused, true);
    }
    if (value && OnActivate) OnActivate(this);
    if (!value && OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    TWinControl* previous = FActiveControl;
    FActiveControl = control;
    if (previous != nullptr) {
        previous->Perform(wmKillFocus, 0, 0);
        if (FActive) previous->NotifyAccessible(TAccessibleEventKind::StateChange, asFocused, false);
        previous->DoExit();
    }
    // A handler may have moved the focus on already.
    if (control != nullptr && FActiveControl == control) {
        control->Perform(wmSetFocus, 0, 0);
        if (FActive && FActiveControl == control) control->NotifyAccessible(TAccessibleEventKind::Focus, asFocused, true);
        if (FActiveControl == control) control->DoEnter();
    }
}

TAccessibleStates TCustomForm::AccessibleStates() const {
    TAccessibleStates states = TWinControl::AccessibleStates();
    states.Include(asFocusable);
    if (FActive) states.Include(asActive);
    if (FActive && FActiveControl == nullptr) states.Include(asFocused);
    if (FWindowState == wsMaximized) states.Include(asMaximized);
    if (FWindowState == wsMinimized) states.Include(asMinimized);
    return states;
}

std::vector<TAccessibleAction> TCustomForm::AccessibleActions() const {
    std::vector<TAccessibleAction> actions;
    if (FBorderIcons.Contains(biSystemMenu)) actions.push_back(aaClose);
    if (FBorderIcons.Contains(biMinimize) && FWindowState != wsMinimized) actions.push_back(aaMinimize);
    if (FBorderIcons.Contains(biMaximize) && FWindowState != wsMaximized) actions.push_back(aaMaximize);
    if (FWindowState != wsNormal) actions.push_back(aaRestore);
    return actions;
}

bool TCustomForm::DoAccessibleAction(TAccessibleAction action) {
    const std::vector<TAccessibleAction> offered = AccessibleActions();
    if (std::find(offered.begin(), offered.end(), action) == offered.end()) return false;
    // As the window menu's commands: through the window procedure, where a skin may take them.
    switch (action) {
        case aaClose: Perform(wmSysCommand, scClose, 0); break;
        case aaMinimize: Perform(wmSysCommand, scMinimize, 0); break;
        case aaMaximize: Perform(wmSysCommand, scMaximize, 0); break;
        case aaRestore: Perform(wmSysCommand, scRestore, 0); break;
        default: return false;
    }
    return true;
}

void TCustomForm::AddAccessibleParts(TAccessiblePartsLink* link) {
    if (link == nullptr || std::find(FAccessibleParts.begin(), FAccessibleParts.end(), link) != FAccessibleParts.end()) return;
    FAccessibleParts.push_back(link);
    TAccessibility& accessibility = Application().Accessibility();
    if (!accessibility.Listening()) return;
    int index = 0;
    for (TAccessiblePartsLink* l : FAccessibleParts) {
        for (int i = 0; i < l->AccessiblePartCount(); ++i, ++index) {
            if (l != link) continue;
            TAccessibleEvent event;
            event.Kind = TAccessibleEventKind::ChildAdded;
            event.Node = &Accessible();
            event.Child = l->AccessiblePart(i);
            event.Index = index;
            accessibility.Notify(event);
        }
    }
}

void TCustomForm::RemoveAccessibleParts(TAccessiblePartsLink* link) {
    const auto at = std::find(FAccessibleParts.begin(), FAccessibleParts.end(), link);
    if (at == FAccessibleParts.end()) return;
    TAccessibility& accessibility = Application().Accessibility();
    if (accessibility.Listening()) {
        int first = 0;
        for (auto it = FAccessibleParts.begin(); it != at; ++it) first += (*it)->AccessiblePartCount();
        // From the last part back, so that every index is right when it is told.
        for (int i = link->AccessiblePartCount() - 1; i >= 0; --i) {
            TAccessibleEvent event;
            event.Kind = TAccessibleEventKind::ChildRemoved;
            event.Node = &Accessible();
            event.Child = link->AccessiblePart(i);
            event.Index = first + i;
            accessibility.Notify(event);
        }
    }
    FAccessibleParts.erase(std::find(FAccessibleParts.begin(), FAccessibleParts.end(), link));
}

void TCustomForm::ShowFocusCues() {
    if (FFocusCues) return;
    FFocusCues = true;
    if (FActiveControl != nullptr) FActiveControl->Perform(wmUpdateUIState, 0, 0);
}

void TCustomForm::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> order;
    CollectTabOrder(*this, order);
    std::vector<TWinControl*> stops;
    for (TWinControl* c : order) {
        if (c == current || (c->TabStop() && c->CanFocus())) stops.push_back(c);
    }
    if (stops.empty()) return;
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), current);
    std::ptrdiff_t i = at == stops.end() ? (forward ? -1 : n) : at - stops.begin();
    // The current control may itself be no stop; every other one is tried once.
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        TWinControl* c = stops[static_cast<std::size_t>(i)];
        if (c == current) return;
        if (c->TabStop() && c->CanFocus()) {
            c->SetFocus();
            return;
        }
    }
}

bool TCustomForm::ShowWindowMenu() {
    if (FHandle == NoWindow) return false;
    // At the window's top-left corner, in the frame of pointer positions.
    TWindowSystem& ws = Application().WindowSystem();
    return ws.ShowWindowMenu(FHandle, ws.Capabilities().GlobalPointer ? TPoint{Left(), Top()} : TPoint{0, 0});
}

bool TCustomForm::DialogKey(std::uint16_t key, TShiftState shift) {
    const bool alt = shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    const bool plain = !shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    // The windowed controls of the form, for default, cancel and mnemonic lookups.
    const auto find = [this](const std::function<bool(TWinControl&)>& match) -> TWinControl* {
        std::vector<TWinControl*> order;
        CollectTabOrder(*this, order);
        for (TWinControl* c : order) {
            if (c->CanFocus() && match(*c)) return c;
        }
        return nullptr;
    };
    if (key == vkTab && plain) {
        SelectNext(FActiveControl, !shift.Contains(ssShift));
        return true;
    }
    if (key == vkReturn && plain) {
        auto* focused = dynamic_cast<TPushButtonLink*>(FActiveControl);
        if (focused != nullptr && focused->ClicksOnEnter() && FActiveControl->CanFocus()) {
            focused->KeyboardClick();
            return true;
        }
        TWinControl* button = find([](TWinControl& c) {
            const auto* b = dynamic_cast<TPushButtonLink*>(&c);
            return b != nullptr && b->Default();
        });
        if (button == nullptr) return false;
        dynamic_cast<TPushButtonLink*>(button)->KeyboardClick();
        return true;
    }
    if (key == vkEscape && plain) {
        TWinControl* button = find([](TWinControl& c) {
            const auto* b = dynamic_cast<TPushButtonLink*>(&c);
            return b != nullptr && b->Cancel();
        });
        if (button == nullptr) return false;
        dynamic_cast<TPushButtonLink*>(button)->KeyboardClick();
        return true;
    }
    if (key == vkF4 && alt && !shift.Contains(ssShift)) {
        // With a window manager its own binding closes the window before the key reaches us.
        Perform(wmSysCommand, scClose, 0);
        return true;
    }
    if ((key == vkSpace && alt) || (key == vkF10 && shift == TShiftState{ssShift})) {
        ShowWindowMenu();
        return true;
    }
    if (alt && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        TWinControl* target = find([key](TWinControl& c) { return MnemonicOf(c.Caption()) == key; });
        if (target == nullptr) return false;
        target->MnemonicAction();
        return true;
    }
    return false;
}

void TCustomForm::HandleKeyEvent(const TWindowEvent& event) {
    const bool alt = (event.Modifiers & kmAlt) != 0 && (event.Modifiers & kmCtrl) == 0;
    TWinControl* target = FActiveControl != nullptr ? FActiveControl : this;
    switch (event.Kind) {
        case TEventKind::KeyDown: {
            ShowFocusCues();
            target = FActiveControl != nullptr ? FActiveControl : this;
            std::int32_t lParam = 1;
            if (alt) lParam |= kfAltDown;
            if (event.Repeat) lParam |= kfRepeat;
            // Alt chords and F10 are system keys, as the menu keys of a window.
            const bool system = alt || event.Key == vkF10 || event.Key == vkMenu;
            target->Perform(system ? wmSysKeyDown : wmKeyDown, event.Key, lParam);
            break;
        }
        case TEventKind::KeyUp: {
            std::uint32_t lParam = 1u | static_cast<std::uint32_t>(kfRepeat) | kfUp;
            if (alt) lParam |= static_cast<std::uint32_t>(kfAltDown);
            const bool system = alt || event.Key == vkF10 || event.Key == vkMenu;
            target->Perform(system ? wmSysKeyUp : wmKeyUp, event.Key, static_cast<std::int32_t>(lParam));
            break;
        }
        case TEventKind::TextInput:
            for (const char32_t c : DecodeUtf8(event.Text)) {
                // A handler may move the focus (or free the control) between characters.
                target = FActiveControl != nullptr ? FActiveControl : this;
                target->Perform(alt ? wmSysChar : wmChar, static_cast<std::uint32_t>(c), 1);
            }
            break;
        default: break;
    }
}

void TCustomForm::HandleWindowEvent(const TWindowEvent& event) {
    switch (event.Kind) {
        case TEventKind::Configure: {
            // A window system that places windows itself tells the size only: the form keeps the
            // place the program gave it, the origin of its own coordinates.
            const TRect bounds = Application().WindowSystem().Capabilities().PlacesWindows
                                     ? event.Bounds
                                     : Bounds(Left(), Top(), event.Bounds.Width(), event.Bounds.Height());
            if (bounds != BoundsRect()) SetBoundsFromSystem(bounds);
            break;
        }
        case TEventKind::StateChange:
            if (event.State != FWindowState) {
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
        case TEventKind::PaintRequest: FPaintPending = true; break;
        case TEventKind::ScaleChange: ScaleChanged(event.Scale); break;
        default: break;
    }
}

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case wmSysCommand: WMSysCommand(message); break;
        case wmNCActivate: WMNCActivate(message); break;
        case cmRecreateWnd: CMRecreateWnd(message); break;
        default: TWinControl::WndProc(message); break;
    }
}

void TCustomForm::WMSysCommand(TMessage& message) {
    switch (message.WParam & 0xFFF0) {
        case scMove: Application().RunMoveLoop(*this); break;
        case scSize: message.Result = Application().RunSizeLoop(*this, message.WParam & 0xF) ? 1 : 0; break;
        case scMinimize:
            if (Application().MainForm() == this) {
                Application().Minimize();
            } else {
                SetWindowState(wsMinimized);
            }
            break;
        case scMaximize: SetWindowState(wsMaximized); break;
        case scRestore: SetWindowState(wsNormal); break;
        case scClose: Close(); break;
        default: break;
    }
}

void TCustomForm::WMNCActivate(TMessage& message) {
    // The window system draws the frame of an ordinary window; the platform only confirms.
    message.Result = 1;
}

void TCustomForm::CMRecreateWnd(TMessage&) { RecreateWnd(); }

void TCustomForm::SetSystemColors(const TSystemColors& value) {
    if (value == FSystemColors) return;
    FSystemColors = value;
    // An ordinary form paints again; a layered one shows its controls in the new colours with the
    // next picture it is given.
    InvalidateForm();
}

void TCustomForm::PaintIfNeeded() {
    if (!FPaintPending || FHandle == NoWindow || !Visible() || Layered() || FWindowState == wsMinimized) return;
    FPaintPending = false;
    const TSize device = TPixelGrid::DeviceSize(TSize{std::max(Width(), 0), std::max(Height(), 0)}, FScale);
    const int w = device.cx;
    const int h = device.cy;
    if (w <= 0 || h <= 0 || w > MaxPaintSide || h > MaxPaintSide) return;
    FPixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    TPixelView view{FPixels.data(), w, h, static_cast<std::ptrdiff_t>(w) * 4};
    FillView(view, FSystemColors.ToRGB(Color()));
    PaintControls(*this, TPoint{0, 0}, view, TPoint{0, 0}, InnerClientRect());
    // Text drawing leaves alpha 0 where it paints; an ordinary window is opaque everywhere.
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = view.Row(y);
        for (std::int32_t x = 0; x < w; ++x) row[4 * x + 3] = 255;
    }
    Application().WindowSystem().PresentOrdinary(FHandle, view, FScale);
}

void TCustomForm::PaintControls(TControl& control, TPoint windowPos, TPixelView& view, TPoint viewOrigin,
                                const TRect& clip) {
    auto* parent = dynamic_cast<TWinControl*>(&control);
    if (parent == nullptr) return;
    const TPixelGrid grid(FScale);
    // The clip's device pixels in the view.
    const TRect shown = IntersectRect(grid.Rect(clip).Offset(-std::int64_t{viewOrigin.X}, -std::int64_t{viewOrigin.Y}),
                                      TRect{0, 0, view.Width, view.Height});
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (!child->Visible() || child->Width() > MaxPaintSide || child->Height() > MaxPaintSide) continue;
        const TRect logical =
            Bounds(windowPos.X + child->Left(), windowPos.Y + child->Top(), child->Width(), child->Height());
        // Where the child's device pixels lie in the view: its edges on the window's grid.
        const TRect where = grid.Rect(logical).Offset(-std::int64_t{viewOrigin.X}, -std::int64_t{viewOrigin.Y});
        const TRect visible = IntersectRect(where, shown);
        if (visible.IsEmpty() || where.Width() > MaxPaintSide || where.Height() > MaxPaintSide) continue;
        // The child paints into a picture of its own size that starts as what lies under it, so
        // that its canvas coordinates start at its corner even where the form clips it.
        const int cw = where.Width();
        const int ch = where.Height();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4, 0);
        TPixelView own{pixels.data(), cw, ch, static_cast<std::ptrdiff_t>(cw) * 4};
        const int dx = visible.Left - where.Left;
        const int dy = visible.Top - where.Top;
        const std::size_t bytes = static_cast<std::size_t>(visible.Width()) * 4;
        for (int y = 0; y < visible.Height(); ++y) {
            std::memcpy(own.Row(dy + y) + 4 * dx, view.Row(visible.Top + y) + 4 * visible.Left, bytes);
        }
        TCanvas canvas;
        canvas.SetHandle(own);
        canvas.SetSystemColors(FSystemColors);
        // The child's corner is the canvas's origin, on the window's grid.
        canvas.SetGrid(TPixelGrid(FScale, TPoint{logical.Left, logical.Top}));
        canvas.SetFont(child->Font());
        child->PaintControl(canvas);
        canvas.SetHandle(TPixelView{});
        for (int y = 0; y < visible.Height(); ++y) {
            std::memcpy(view.Row(visible.Top + y) + 4 * visible.Left, own.Row(dy + y) + 4 * dx, bytes);
        }
        PaintControls(*child, TPoint{logical.Left, logical.Top}, view, viewOrigin, clip);
    }
}

void TCustomForm::ScaleChanged(double scale) {
    scale = TPixelGrid::Sanitize(scale);
    if (scale == FScale) return;
    FScale = scale;
    FPaintPending = true;
    const std::uint32_t dpi = static_cast<std::uint32_t>(TPixelGrid::Scaled(96, scale)) & 0xFFFF;
    Perform(wmDpiChanged, dpi | (dpi << 16), 0);
    if (OnScaleChange) OnScaleChange(this);
}

std::int32_t GetFormWindowLong(TCustomForm& form, int index) {
    form.Handle();
    return index == wlExStyle ? form.ExStyle() : 0;
}

std::int32_t SetFormWindowLong(TCustomForm& form, int index, std::int32_t value) {
    form.Handle();
    if (index != wlExStyle) return 0;
    const std::int32_t previous = form.ExStyle();
    form.SetExStyle(value);
    return previous;
}

// Paints the form's controls over the part of picture the window shows (extent logical pixels,
// device pixels at the form's scale from sourcePoint). Only the rectangle holding the visible
// controls is painted, into a copy that starts opaque: the canvas leaves alpha 0 on every pixel it
// touches, so those pixels were painted and become opaque. When no control painted anything the
// result is empty and picture is shown as it is (skinned controls paint nothing of their own);
// otherwise shown receives the composed picture. paint draws the form's controls into a view whose
// (0, 0) shows the given device pixel of the window.
static TPixelView PaintControlsOverLayer(const TCustomForm& form, TSize extent, const TPixelView& picture,
                                         TPoint sourcePoint, std::vector<std::uint8_t>& shown,
                                         const std::function<void(TPoint, TPixelView&)>& paint) {
    // Controls show inside the form's client area only: the frame around it is the layer's.
    TRect client = TRect{0, 0, extent.cx, extent.cy};
    form.AdjustClientRect(client);
    TRect logical;
    for (int i = 0; i < form.ControlCount(); ++i) {
        const TControl* child = form.Controls(i);
        if (!child->Visible()) continue;
        const TRect r = IntersectRect(child->BoundsRect(), client);
        if (r.IsEmpty()) continue;
        logical = logical.IsEmpty() ? r : TRect{std::min(logical.Left, r.Left), std::min(logical.Top, r.Top),
                                                std::max(logical.Right, r.Right), std::max(logical.Bottom, r.Bottom)};
    }
    if (logical.IsEmpty()) return TPixelView{};
    const TSize device = TPixelGrid::DeviceSize(extent, form.Scale());
    const TRect area = IntersectRect(TPixelGrid(form.Scale()).Rect(logical), TRect{0, 0, device.cx, device.cy});
    if (area.IsEmpty() || area.Width() > MaxPaintSide || area.Height() > MaxPaintSide) return TPixelView{};

    const std::int32_t aw = area.Width();
    const std::int32_t ah = area.Height();
    const std::size_t areaBytes = static_cast<std::size_t>(aw) * 4;
    std::vector<std::uint8_t> painted(areaBytes * static_cast<std::size_t>(ah));
    TPixelView view{painted.data(), aw, ah, static_cast<std::ptrdiff_t>(areaBytes)};
    for (std::int32_t y = 0; y < ah; ++y) {
        const std::uint8_t* src = picture.Row(sourcePoint.Y + area.Top + y) + 4 * (sourcePoint.X + area.Left);
        std::uint8_t* dst = view.Row(y);
        std::memcpy(dst, src, areaBytes);
        for (std::int32_t x = 0; x < aw; ++x) dst[4 * x + 3] = 255;
    }
    paint(TPoint{area.Left, area.Top}, view);
    bool any = false;
    for (std::size_t i = 3; i < painted.size() && !any; i += 4) any = painted[i] == 0;
    if (!any) return TPixelView{};

    const std::size_t bytes = static_cast<std::size_t>(device.cx) * 4;
    shown.resize(bytes * static_cast<std::size_t>(device.cy));
    TPixelView out{shown.data(), device.cx, device.cy, static_cast<std::ptrdiff_t>(bytes)};
    for (std::int32_t y = 0; y < device.cy; ++y) {
        std::memcpy(out.Row(y), picture.Row(sourcePoint.Y + y) + 4 * sourcePoint.X, bytes);
    }
    for (std::int32_t y = 0; y < ah; ++y) {
        const std::uint8_t* src = view.Row(y);
        std::uint8_t* dst = out.Row(area.Top + y) + 4 * area.Left;
        for (std::int32_t x = 0; x < aw; ++x, src += 4, dst += 4) {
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
    const TPoint at = position != nullptr ? *position : TPoint{form.Left(), form.Top()};
    const TSize extent = size != nullptr ? *size : TSize{form.Width(), form.Height()};
    if (extent.cx <= 0 || extent.cy <= 0 || picture.Empty() || sourcePoint.X < 0 || sourcePoint.Y < 0) return false;
    const double scale = form.Scale();
    const TSize device = TPixelGrid::DeviceSize(extent, scale);
    if (static_cast<std::int64_t>(sourcePoint.X) + device.cx > picture.Width ||
        static_cast<std::int64_t>(sourcePoint.Y) + device.cy > picture.Height) {
        return false;
    }
    const std::uint8_t constantAlpha = (flags & ulAlpha) != 0 ? blend.SourceConstantAlpha : 255;
    // The form's controls are child windows and show over the layer, opaque where they paint.
    std::vector<std::uint8_t> shown;
    const TPixelView overlaid = PaintControlsOverLayer(
        form, extent, picture, sourcePoint, shown,
        [&form](TPoint viewOrigin, TPixelView& view) {
            form.PaintControls(form, TPoint{0, 0}, view, viewOrigin, form.InnerClientRect());
        });
    if (!overlaid.Empty()) {
        Application().WindowSystem().PresentLayered(form.Handle(), at, extent, overlaid, TPoint{0, 0}, constantAlpha, scale);
    } else {
        Application().WindowSystem().PresentLayered(form.Handle(), at, extent, picture, sourcePoint, constantAlpha, scale);
    }
    // The window now has these bounds; the form takes them over without a size message.
    form.StoreBounds(Bounds(at.X, at.Y, extent.cx, extent.cy));
    return true;
}

void ReleaseCapture() { Application().SetCaptureControl(nullptr); }

}  // namespace Kestrova::Platform
