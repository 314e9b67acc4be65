#include <kestrova/window/KestrovaForm.h>

#include <algorithm>

#include <kestrova/platform/Application.h>
#include <kestrova/platform/Canvas.h>
#include <kestrova/raster/DIBSection.h>
#include <kestrova/storage/ItemCatalogue.h>

namespace Kestrova {

using namespace Platform;

namespace {

// Frame pieces in the order of the frame-name table.
enum TFramePiece : int { fpLeftTop, fpRightTop, fpLeftBottom, fpRightBottom, fpLeft, fpRight, fpTop, fpBottom, fpBckg };

constexpr std::uint32_t CaptionTextFlags = DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS;

// The sizing areas in the order they are tested, with the edge code, cursor and steps they start.
struct TSizingArea {
    const char* Name;
    std::int32_t Code;
    TCursor Cursor;
};
constexpr TSizingArea SizingAreas[] = {
    {"window_size_rightbottom", 1, crSizeNWSE}, {"window_size_lefttop", 2, crSizeNWSE},
    {"window_size_leftbottom", 3, crSizeNESW},  {"window_size_righttop", 4, crSizeNESW},
    {"window_size_top", 5, crSizeNS},           {"window_size_bottom", 6, crSizeNS},
    {"window_size_right", 7, crSizeWE},         {"window_size_left", 8, crSizeWE},
};

// The size command of each sizing area's code (index 0: none).
constexpr std::uint32_t SizeCommandEdges[] = {0,          WMSZ_BOTTOMRIGHT, WMSZ_TOPLEFT, WMSZ_BOTTOMLEFT, WMSZ_TOPRIGHT,
                                              WMSZ_TOP,   WMSZ_BOTTOM,      WMSZ_RIGHT,   WMSZ_LEFT};

constexpr const char* ButtonPositionItems[] = {"window_pos_button_close", "window_pos_button_minimize",
                                               "window_pos_button_maximize"};

std::string_view ButtonSliceItem(TSystemButton kind, std::uint8_t state) {
    switch (kind) {
        case sbClose: return CloseButtonNames[state & 3];
        case sbMinimize: return MinimizeButtonNames[state & 3];
        case sbMaximize: return MaximizeButtonNames[state & 3];
    }
    return CloseButtonNames[0];
}

// Clears a flag when the scope ends, also when a metric expression throws while drawing, so the
// form never stays half-guarded.
class TFlagReset {
public:
    explicit TFlagReset(bool& flag) : FFlag(flag) {}
    TFlagReset(const TFlagReset&) = delete;
    TFlagReset& operator=(const TFlagReset&) = delete;
    ~TFlagReset() { FFlag = false; }

private:
    bool& FFlag;
};

}  // namespace

TKestrovaForm::TKestrovaForm(TComponent* owner) : TComponent(owner) {}

TKestrovaForm::~TKestrovaForm() {
    Detach();
    FreeSkinnedControls();
    if (FKLibrary != nullptr) FKLibrary->RemoveFreeNotification(this);
}

void TKestrovaForm::ReadState(TReader& reader) {
    TComponent::ReadState(reader);
    if (FAutoInit && !Designing()) Attach();
}

void TKestrovaForm::SetKLibrary(TKestrovaLib* value) {
    if (FKLibrary == value) return;
    if (FKLibrary != nullptr) FKLibrary->RemoveFreeNotification(this);
    FKLibrary = value;
    // The library may live elsewhere and go first; we are told and drop the reference then.
    if (FKLibrary != nullptr) FKLibrary->FreeNotification(this);
}

void TKestrovaForm::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component != nullptr && component == FKLibrary) FKLibrary = nullptr;
}

TCustomForm* TKestrovaForm::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

TKestrovaLibItem* TKestrovaForm::Item(std::string_view name) const {
    return FKLibrary != nullptr ? FKLibrary->Items()->Find(std::string(name)) : nullptr;
}

std::int32_t TKestrovaForm::Metric(std::string_view name, std::uint32_t field) const {
    return GetMetric(Item(name), field);
}

TRect TKestrovaForm::RectOf(std::string_view name) const { return GetRect(Item(name)); }

const TPNGObject* TKestrovaForm::SourceImage() const { return AsImage(Item("src_image")); }

std::string_view TKestrovaForm::FrameItem(int piece) const { return WindowFrameNames[2 * piece + FActiveIndex]; }

std::uint8_t& TKestrovaForm::StateField(TSystemButton kind) {
    switch (kind) {
        case sbMinimize: return FMinimizeState;
        case sbMaximize: return FMaximizeState;
        case sbClose: break;
    }
    return FCloseState;
}

std::uint8_t TKestrovaForm::ButtonState(TSystemButton kind) const {
    switch (kind) {
        case sbMinimize: return FMinimizeState;
        case sbMaximize: return FMaximizeState;
        case sbClose: break;
    }
    return FCloseState;
}

// ---- attach and detach -------------------------------------------------------------------------

void TKestrovaForm::Attach() {
    TCustomForm* form = OwnerForm();
    if (FAttached || FAttaching || Designing() || FKLibrary == nullptr || form == nullptr) return;
    FAttaching = true;
    TFlagReset attaching(FAttaching);
    const bool reattaching = FReattaching;
    // The child offsets are metrics and may throw; evaluate them before anything is changed so that
    // a failing skin leaves the form detached and unhooked instead of half attached.
    const bool moveChildren = FKLibrary->Opened() && !reattaching;
    const TPoint offset = moveChildren ? ChildOffset() : TPoint{0, 0};
    const TSize minimum = FKLibrary->Opened() ? MinimumSize() : TSize{};
    FReattaching = false;

    // A re-attachment after a window re-creation keeps the style saved by the first Attach.
    if (!reattaching) FSavedBorderStyle = form->BorderStyle();
    form->SetBorderStyle(bsNone);

    FOldWindowProc = form->WindowProc;
    form->WindowProc = [this](TMessage& message) { HookWndProc(message); };

    SetFormWindowLong(*form, GWL_EXSTYLE, GetFormWindowLong(*form, GWL_EXSTYLE) | WS_EX_LAYERED);

    const TBorderIcons icons = form->BorderIcons();
    const bool framed = FSavedBorderStyle != bsNone;
    const bool minMaxStyle = FSavedBorderStyle == bsSingle || FSavedBorderStyle == bsSizeable;
    constexpr std::uint8_t StateByAvailability[2] = {bsDisableState, bsNormalState};
    FCloseState = StateByAvailability[icons.Contains(biSystemMenu) && framed];
    FMinimizeState = StateByAvailability[icons.Contains(biMinimize) && minMaxStyle];
    FMaximizeState = StateByAvailability[icons.Contains(biMaximize) && minMaxStyle];

    FBackground = std::make_unique<TDIBSection>();
    FBackground->SetSize(form->Width(), form->Height(), 32);
    FComposite = std::make_unique<TDIBSection>();
    FComposite->SetSize(form->Width(), form->Height(), 32);
    FFrameValid = false;

    FLayerSize = TSize{form->Width(), form->Height()};
    FSourcePoint = TPoint{0, 0};
    FBlendFunction = TBlendFunction{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

    if (moveChildren) {
        for (int i = 0; i < form->ControlCount(); ++i) {
            TControl* child = form->Controls(i);
            if (child->Left() < 0) child->SetLeft(0);
            if (child->Top() < 0) child->SetTop(0);
            child->SetBounds(child->Left() + offset.X, child->Top() + offset.Y, child->Width(), child->Height());
        }
    }

    FAttached = true;
    FAttaching = false;
    form->SetMinimumSize(minimum);
    if (FKLibrary->Opened()) Redraw();
}

TPoint TKestrovaForm::ChildOffset() const {
    return TPoint{Metric("window_src_wnd_active_left", 2), Metric("window_src_wnd_active_top", 3)};
}

void TKestrovaForm::Detach() {
    if (!FAttached) return;
    FAttached = false;
    if (TCustomForm* form = OwnerForm()) {
        // A failing offset metric moves the children by nothing rather than leaving the form hooked.
        TPoint offset{0, 0};
        try {
            offset = ChildOffset();
        } catch (...) {
            offset = TPoint{0, 0};
        }
        for (int i = 0; i < form->ControlCount(); ++i) {
            TControl* child = form->Controls(i);
            child->SetBounds(child->Left() - offset.X, child->Top() - offset.Y, child->Width(), child->Height());
        }
        form->WindowProc = FOldWindowProc;
        form->SetBorderStyle(FSavedBorderStyle);
        SetFormWindowLong(*form, GWL_EXSTYLE, GetFormWindowLong(*form, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        // A sizing cursor left over from the hook means nothing on the ordinary window.
        form->SetCursor(crDefault);
        form->SetMinimumSize(TSize{});
    }
    FOldWindowProc = nullptr;
    FSizing = false;
    FSizeEdge = 0;
    FPressedButton = pbNone;
    FBackground.reset();
    FComposite.reset();
}

// ---- composition ---------------------------------------------------------------------------------

void TKestrovaForm::SkinChanged() {
    FFrameValid = false;
    Redraw();
}

void TKestrovaForm::Redraw() {
    ComposeBackground();
    DrawControls();
    UpdateLayer();
}

void TKestrovaForm::ComposeBackground() {
    if (FControlsPending || !FAttached) return;
    FControlsPending = true;
    try {
        if (!FFrameValid) ComposeFrame();
        // The composite becomes a copy of the background. At the same size the pixels are copied
        // into the existing block; a new block per redraw would cost fresh memory pages
        // on every frame of a sizing drag.
        if (FComposite->Width() == FBackground->Width() && FComposite->Height() == FBackground->Height()) {
            FComposite->StretchCopy(FComposite->GetBounds(), *FBackground, FBackground->GetBounds());
        } else {
            FComposite->CopyFrom(*FBackground);
        }
        DrawCaption();
        DrawSystemButtons(SystemButtonsAll);
    } catch (...) {
        // A failing metric must not leave the guard set, or the form would never redraw again.
        FControlsPending = false;
        throw;
    }
}

void TKestrovaForm::DrawControls() {
    if (!FControlsPending) return;
    TFlagReset pending(FControlsPending);
    // Index loop: a control may leave the list while it is drawn.
    for (std::size_t i = 0; i < FControls.size(); ++i) DrawSkinnedControl(*FControls[i]);
}

void TKestrovaForm::ComposeFrame() {
    const TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    const TPNGObject* image = SourceImage();
    const int W = form->Width();
    const int H = form->Height();
    auto w = [&](int piece) { return Metric(FrameItem(piece), 2); };
    auto h = [&](int piece) { return Metric(FrameItem(piece), 3); };
    auto draw = [&](int piece, const TRect& dest) {
        FBackground->StretchDrawPNG(dest, image, RectOf(FrameItem(piece)), true);
    };
    draw(fpLeftTop, Rect(0, 0, w(fpLeftTop), h(fpLeftTop)));
    draw(fpTop, Rect(w(fpLeftTop), 0, W - w(fpRightTop), h(fpTop)));
    draw(fpRightTop, Rect(W - w(fpRightTop), 0, W, h(fpRightTop)));
    draw(fpLeft, Rect(0, h(fpLeftTop), w(fpLeft), H - h(fpLeftBottom)));
    draw(fpRight, Rect(W - w(fpRight), h(fpRightTop), W, H - h(fpRightBottom)));
    draw(fpLeftBottom, Rect(0, H - h(fpLeftBottom), w(fpLeftBottom), H));
    draw(fpRightBottom, Rect(W - w(fpRightBottom), H - h(fpRightBottom), W, H));
    draw(fpBottom, Rect(w(fpLeftBottom), H - h(fpBottom), W - w(fpRightBottom), H));
    FBackground->TileDrawPNG(Rect(w(fpLeft), h(fpTop), W - w(fpRight), H - h(fpBottom)), image,
                             RectOf(FrameItem(fpBckg)), true);
    FFrameValid = true;
}

void TKestrovaForm::DrawCaption() {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    TRect r = RectOf("window_pos_caption");
    std::uint32_t flags = CaptionTextFlags;
    const std::int32_t align = Metric("window_pos_caption_align", 0);
    if (align == 2) flags |= DT_CENTER;
    if (align == 3) flags |= DT_RIGHT;

    FComposite->StretchCopy(r, *FBackground, r);
    // A surface without pixels (a form of no size) has no canvas and shows no text.
    if (TCanvas* canvas = FComposite->Canvas()) {
        canvas->Brush().SetStyle(bsClear);
        const TFont* font = AsFont(Item("font_window_caption"));
        canvas->SetFont(font != nullptr ? *font : form->Font());
        TRect textRect = r;
        canvas->DrawTextRect(form->Caption(), textRect, flags);
        canvas->Brush().SetStyle(bsSolid);
    }
    FComposite->MakeOpaque(r);
}

TRect TKestrovaForm::GetButtonRect(TSystemButton kind) const {
    const char* position = ButtonPositionItems[kind];
    const std::string_view slice = ButtonSliceItem(kind, ButtonState(kind));
    const int left = Metric(position, 0);
    const int top = Metric(position, 1);
    return Rect(left, top, left + Metric(slice, 2), top + Metric(slice, 3));
}

void TKestrovaForm::DrawSystemButtons(std::uint32_t buttons) {
    if (!FAttached) return;
    const TPNGObject* image = SourceImage();
    for (TSystemButton kind : {sbClose, sbMinimize, sbMaximize}) {
        if ((buttons & (1u << kind)) == 0) continue;
        const TRect r = GetButtonRect(kind);
        FComposite->StretchCopy(r, *FBackground, r);
        FComposite->StretchDrawPNG(r, image, RectOf(ButtonSliceItem(kind, ButtonState(kind))), false);
    }
}

void TKestrovaForm::DrawSkinnedControl(TSkinnedControlLink& control) {
    if (!FAttached || !control.LayerVisible()) return;
    const TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    std::unique_ptr<TDIBSection> picture = control.RenderSurface();
    if (picture == nullptr) return;
    const int W = form->Width();
    const int H = form->Height();
    const int left = Metric(FrameItem(fpLeft), 2);
    const int top = Metric(FrameItem(fpTop), 3);
    const int right = Metric(FrameItem(fpRight), 2);
    const int bottom = Metric(FrameItem(fpBottom), 3);

    const TControl& bounds = control.LinkedControl();
    TRect d = bounds.BoundsRect();
    if (d.Left < left) {
        d.Left = left;
        d.Right = left + bounds.Width();
    }
    if (d.Top < top) {
        d.Top = top;
        d.Bottom = top + bounds.Height();
    }
    if (d.Right >= W - right) d.Right = W - right;
    if (d.Bottom >= H - bottom) d.Bottom = H - bottom;
    FComposite->StretchCopy(d, *picture, Rect(0, 0, d.Right - d.Left, d.Bottom - d.Top));
}

void TKestrovaForm::UpdateLayer() {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    FLayerPosition = TPoint{form->Left(), form->Top()};
    // The composite's colours are premultiplied: the frame is written as colour times alpha over a
    // blank surface, and everything else is blended over it or made opaque.
    UpdateLayeredWindow(*form, &FLayerPosition, &FLayerSize, FComposite->View(), FSourcePoint, FBlendFunction,
                        ULW_ALPHA);
}

void TKestrovaForm::WMSize() {
    const TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    FLayerSize = TSize{form->Width(), form->Height()};
    FBackground->SetSize(form->Width(), form->Height(), 32);
    // The Redraw below makes the composite a full copy of the new background, so clearing it first
    // would be wasted on every step of a sizing drag. Only a size change nested in a Redraw's control
    // pass, where that copy does not run, sizes it here.
    if (FControlsPending) FComposite->SetSize(form->Width(), form->Height(), 32);
    FFrameValid = false;
    Redraw();
}

// ---- registry ------------------------------------------------------------------------------------

void TKestrovaForm::AddSkinnedControl(TSkinnedControlLink* control) {
    InsertSkinnedControl(SkinnedControlCount(), control);
}

void TKestrovaForm::InsertSkinnedControl(int index, TSkinnedControlLink* control) {
    if (control == nullptr) return;
    if (control->KestrovaForm() != this) {
        // The control's setter leaves its previous form and comes back here to be appended.
        control->SetKestrovaForm(this);
        return;
    }
    if (std::find(FControls.begin(), FControls.end(), control) != FControls.end()) return;
    index = std::clamp(index, 0, SkinnedControlCount());
    FControls.insert(FControls.begin() + index, control);
}

void TKestrovaForm::RemoveSkinnedControl(TSkinnedControlLink* control) {
    const auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it != FControls.end()) FControls.erase(it);
}

void TKestrovaForm::FreeSkinnedControls() {
    while (!FControls.empty()) {
        TSkinnedControlLink* last = FControls.back();
        const std::size_t before = FControls.size();
        last->LinkedControl().Free();
        // A control always leaves the list when destroyed; make sure of it all the same.
        if (FControls.size() == before && FControls.back() == last) FControls.pop_back();
    }
}

// ---- the window hook -----------------------------------------------------------------------------

void TKestrovaForm::HookWndProc(TMessage& message) {
    const TMessage copy = message;

    if (copy.Msg == CM_RECREATEWND && FAttached && !FAttaching) {
        FAttached = false;
        if (TCustomForm* form = OwnerForm()) {
            form->WindowProc = FOldWindowProc;
            form->SetCursor(crDefault);
        }
        FSizeEdge = 0;
        FSizing = false;
        FBackground.reset();
        FComposite.reset();
        FReattaching = true;
    }

    // The saved procedure may be gone after the pre-step replaced it; keep a copy to call.
    const std::function<void(TMessage&)> old = FOldWindowProc;
    if (old) old(message);

    switch (copy.Msg) {
        case WM_SIZE: WMSize(); break;
        case WM_NCACTIVATE: {
            const std::uint8_t index = copy.WParam != 0 ? 1 : 0;
            // The other activity state has its own frame: compose it before showing.
            if (index != FActiveIndex) FFrameValid = false;
            FActiveIndex = index;
            Redraw();
            break;
        }
        case WM_MOUSEMOVE: WMMouseMove(copy); break;
        case WM_LBUTTONDOWN: WMLButtonDown(copy); break;
        case WM_LBUTTONDBLCLK: WMLButtonDblClk(copy); break;
        case WM_LBUTTONUP: WMLButtonUp(copy); break;
        case CM_TEXTCHANGED:
            DrawCaption();
            UpdateLayer();
            break;
        case CM_RECREATEWND: Attach(); break;
        default: break;
    }
}

void TKestrovaForm::RedrawSystemButton(TSystemButton kind) {
    DrawSystemButtons(1u << kind);
    UpdateLayer();
}

bool TKestrovaForm::HitSystemButton(TSystemButton kind, std::uint8_t& state, TPoint p) {
    if (state == bsDisableState) return false;
    if (!PtInRect(GetButtonRect(kind), p)) return false;
    if (state != bsPushState) {
        state = bsPushState;
        RedrawSystemButton(kind);
    }
    return true;
}

void TKestrovaForm::HoverSystemButton(TSystemButton kind, std::uint8_t& state, std::int32_t code, TPoint p) {
    if (state == bsDisableState) return;
    if (PtInRect(GetButtonRect(kind), p)) {
        if (FPressedButton == pbNone && state != bsHoverState) {
            state = bsHoverState;
            RedrawSystemButton(kind);
        } else if (FPressedButton == code && state != bsPushState) {
            state = bsPushState;
            RedrawSystemButton(kind);
        }
    } else if (state != bsNormalState) {
        state = bsNormalState;
        RedrawSystemButton(kind);
    }
}

void TKestrovaForm::WMLButtonDown(const TMessage& message) {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    FPressedButton = pbNone;
    const TPoint p = LParamToPoint(message.LParam);
    if (HitSystemButton(sbClose, FCloseState, p)) {
        FPressedButton = pbClose;
        return;
    }
    if (HitSystemButton(sbMinimize, FMinimizeState, p)) {
        FPressedButton = pbMinimize;
        return;
    }
    if (HitSystemButton(sbMaximize, FMaximizeState, p)) {
        FPressedButton = pbMaximize;
        return;
    }
    if (form->WindowState() == wsNormal && FSizeEdge == 0 && PtInRect(RectOf("window_size_caption"), p)) {
        ReleaseCapture();
        form->Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
        return;
    }
    // A manager that sizes windows takes edge drags (and may constrain, tile or snap them).
    if (FSizeEdge != 0 && Application().WindowSystem().Capabilities().ManagerMoveSize) {
        ReleaseCapture();
        if (form->Perform(WM_SYSCOMMAND, SC_SIZE + SizeCommandEdges[FSizeEdge], 0) != 0) {
            FSizeEdge = 0;
            return;
        }
    }
    FDownPoint = p;
    FSizing = true;
}

void TKestrovaForm::WMLButtonDblClk(const TMessage& message) {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    const TPoint p = LParamToPoint(message.LParam);
    // A double click on the caption maximizes or restores a form that may be maximized; anywhere
    // else, and on the system buttons, it is a second press.
    const bool onButton = PtInRect(GetButtonRect(sbClose), p) || PtInRect(GetButtonRect(sbMinimize), p) ||
                          PtInRect(GetButtonRect(sbMaximize), p);
    if (onButton || FMaximizeState == bsDisableState || form->WindowState() == wsMinimized ||
        !PtInRect(RectOf("window_size_caption"), p)) {
        WMLButtonDown(message);
        return;
    }
    form->SetWindowState(form->WindowState() == wsMaximized ? wsNormal : wsMaximized);
    FMaximizeState = bsNormalState;
    RedrawSystemButton(sbMaximize);
}

TSize TKestrovaForm::MinimumSize() const {
    return TSize{Metric("window_size_min", 2), Metric("window_size_min", 3)};
}

void TKestrovaForm::WMMouseMove(const TMessage& message) {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    const TPoint p = LParamToPoint(message.LParam);
    HoverSystemButton(sbClose, FCloseState, pbClose, p);
    HoverSystemButton(sbMinimize, FMinimizeState, pbMinimize, p);
    HoverSystemButton(sbMaximize, FMaximizeState, pbMaximize, p);
    if (FSavedBorderStyle != bsSizeable) return;
    if (FSizing) {
        RunSizingSteps(p);
        return;
    }
    FSizeEdge = 0;
    TCursor cursor = crDefault;
    if (form->WindowState() == wsNormal) {
        for (const TSizingArea& area : SizingAreas) {
            if (PtInRect(RectOf(area.Name), p)) {
                FSizeEdge = area.Code;
                cursor = area.Cursor;
                break;
            }
        }
    }
    form->SetCursor(cursor);
}

void TKestrovaForm::RunSizingSteps(TPoint p) {
    switch (FSizeEdge) {
        case 1: ResizeRight(p); ResizeBottom(p); break;
        case 2: ResizeLeft(p); ResizeTop(p); break;
        case 3: ResizeLeft(p); ResizeBottom(p); break;
        case 4: ResizeRight(p); ResizeTop(p); break;
        case 5: ResizeTop(p); break;
        case 6: ResizeBottom(p); break;
        case 7: ResizeRight(p); break;
        case 8: ResizeLeft(p); break;
        default: break;
    }
}

void TKestrovaForm::WMLButtonUp(const TMessage& message) {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    FSizing = false;
    const TPoint p = LParamToPoint(message.LParam);
    FPressedButton = pbNone;
    if (FCloseState == bsPushState) {
        if (PtInRect(GetButtonRect(sbClose), p)) {
            form->Close();
            FCloseState = bsHoverState;
        } else {
            FCloseState = bsNormalState;
        }
        RedrawSystemButton(sbClose);
    } else if (FMinimizeState == bsPushState) {
        if (PtInRect(GetButtonRect(sbMinimize), p)) {
            if (form == Application().MainForm()) {
                Application().Minimize();
            } else {
                form->SetWindowState(wsMinimized);
            }
        }
        FMinimizeState = bsNormalState;
        RedrawSystemButton(sbMinimize);
    } else if (FMaximizeState == bsPushState) {
        if (!PtInRect(GetButtonRect(sbMaximize), p)) return;
        form->SetWindowState(form->WindowState() == wsMaximized ? wsNormal : wsMaximized);
        FMaximizeState = bsNormalState;
        RedrawSystemButton(sbMaximize);
    }
}

// ---- sizing steps --------------------------------------------------------------------------------

void TKestrovaForm::ResizeRight(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const int nw = form->Width() - FDownPoint.X + p.X;
    if (nw < Metric("window_size_min", 2)) return;
    form->SetBounds(form->Left(), form->Top(), nw, form->Height());
    FDownPoint.X = p.X;
}

void TKestrovaForm::ResizeLeft(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const int nw = form->Width() + FDownPoint.X - p.X;
    if (nw < Metric("window_size_min", 2)) return;
    form->SetBounds(form->Left() + p.X - FDownPoint.X, form->Top(), nw, form->Height());
}

void TKestrovaForm::ResizeTop(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const int nh = form->Height() + FDownPoint.Y - p.Y;
    if (nh < Metric("window_size_min", 3)) return;
    form->SetBounds(form->Left(), form->Top() + p.Y - FDownPoint.Y, form->Width(), nh);
}

void TKestrovaForm::ResizeBottom(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const int nh = form->Height() - FDownPoint.Y + p.Y;
    if (nh < Metric("window_size_min", 3)) return;
    form->SetBounds(form->Left(), form->Top(), form->Width(), nh);
    FDownPoint.Y = p.Y;
}

}  // namespace Kestrova
