// SPDX-License-Identifier: MIT
#include <kestrova/window/KestrovaForm.h>

#include <algorithm>
#include <limits>

#include <kestrova/ui/Application.h>
#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/gfx/NineSlice.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/window/SystemButtonAccessible.h>
#include <kestrova/storage/SkinPicture.h>

namespace Kestrova {

using namespace Platform;

namespace {

// Frame pieces in the order of the frame-name table.
enum TFramePiece : int { fpLeftTop, fpRightTop, fpLeftBottom, fpRightBottom, fpLeft, fpRight, fpTop, fpBottom, fpBckg };

// Where each frame piece sits in the nine-slice grid.
constexpr TNinePiece FrameGridPiece[9] = {npLeftTop, npRightTop, npLeftBottom, npRightBottom, npLeft,
                                          npRight,   npTop,      npBottom,     npMiddle};
// The order the edge and corner pieces are drawn in; the tiled centre comes last.
constexpr TFramePiece FrameDrawOrder[8] = {fpLeftTop, fpTop,        fpRightTop,    fpLeft,
                                           fpRight,   fpLeftBottom, fpRightBottom, fpBottom};

constexpr std::uint32_t CaptionTextFlags = dtSingleLine | dtVCenter | dtWordBreak | dtWordEllipsis;

// Values of field 0 of "window_pos_caption_align"; any other value aligns the caption left.
enum TCaptionAlign : std::int32_t { caCenter = 2, caRight = 3 };

// The sizing steps an area starts: one horizontal and one vertical edge, either of which may be none.
enum THorizontalEdge : std::uint8_t { heNone, heLeft, heRight };
enum TVerticalEdge : std::uint8_t { veNone, veTop, veBottom };

// The sizing areas in the order they are tested, with the edge code, cursor and steps they start.
struct TSizingArea {
    const char* Name;
    std::int32_t Code;
    TCursor Cursor;
    THorizontalEdge Horizontal;
    TVerticalEdge Vertical;
    std::uint32_t SizeEdge;  // the edge a size drag handed to the window manager pulls (scSize + edge)
};
constexpr TSizingArea SizingAreas[] = {
    {"window_size_rightbottom", 1, crSizeNWSE, heRight, veBottom, seBottomRight},
    {"window_size_lefttop", 2, crSizeNWSE, heLeft, veTop, seTopLeft},
    {"window_size_leftbottom", 3, crSizeNESW, heLeft, veBottom, seBottomLeft},
    {"window_size_righttop", 4, crSizeNESW, heRight, veTop, seTopRight},
    {"window_size_top", 5, crSizeNS, heNone, veTop, seTop},
    {"window_size_bottom", 6, crSizeNS, heNone, veBottom, seBottom},
    {"window_size_right", 7, crSizeWE, heRight, veNone, seRight},
    {"window_size_left", 8, crSizeWE, heLeft, veNone, seLeft},
};

// A child's position moved by an offset, kept inside the 32-bit range.
TPoint MovedBy(const TControl& child, std::int64_t dx, std::int64_t dy) {
    return TPoint{Saturate32(child.Left() + dx), Saturate32(child.Top() + dy)};
}

// The sizing area with this code, or nullptr (code 0: no sizing area).
const TSizingArea* SizingAreaOf(std::int32_t code) {
    for (const TSizingArea& area : SizingAreas)
        if (area.Code == code) return &area;
    return nullptr;
}

// Whether a window can be sized from area: by the window manager where it takes size drags, else by
// the form's own steps, which move the left or top edge only where the window system puts windows
// where the program says.
bool CanSizeFrom(const TSizingArea& area, const TWindowSystemCapabilities& capabilities) {
    if (capabilities.ManagerMoveSize || capabilities.PlacesWindows) return true;
    return area.Horizontal != heLeft && area.Vertical != veTop;
}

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
    if (TCustomForm* form = OwnerForm()) form->RemoveAccessibleParts(this);
    FreeSkinnedControls();
    if (FKLibrary != nullptr) FKLibrary->RemoveFreeNotification(this);
}

void TKestrovaForm::ReadState(TReader& reader) {
    TComponent::ReadState(reader);
    if (FAutoInit && !Designing()) Attach();
}

void TKestrovaForm::SetKLibrary(TKestrovaLib* value) {
    if (FKLibrary == value) return;
    // An attached form shows the new library's skin at once: detached from the old one (its
    // children back where they were, its own frame style restored) and attached to the new one,
    // whose frame may be wider or narrower.
    const bool reattach = FAttached;
    if (reattach) Detach();
    if (FKLibrary != nullptr) FKLibrary->RemoveFreeNotification(this);
    FKLibrary = value;
    // The library may live elsewhere and go first; we are told and drop the reference then.
    if (FKLibrary != nullptr) FKLibrary->FreeNotification(this);
    if (reattach) Attach();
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
    const TRect edges = FKLibrary->Opened() ? FrameEdges() : TRect{};
    const TRect shadow = FKLibrary->Opened() ? ShadowExtents() : TRect{};
    FReattaching = false;

    // A re-attachment after a window re-creation keeps the style and colours saved by the first
    // Attach.
    if (!reattaching) {
        FSavedBorderStyle = form->BorderStyle();
        FSavedSystemColors = form->SystemColors();
    }
    form->SetBorderStyle(bsNone);

    FOldWindowProc = form->WindowProc;
    form->WindowProc = [this](TMessage& message) { HookWndProc(message); };

    SetFormWindowLong(*form, wlExStyle, GetFormWindowLong(*form, wlExStyle) | exLayered);

    const TBorderIcons icons = form->BorderIcons();
    const bool framed = FSavedBorderStyle != bsNone;
    const bool minMaxStyle = FSavedBorderStyle == bsSingle || FSavedBorderStyle == bsSizeable;
    constexpr std::uint8_t StateByAvailability[2] = {bsDisableState, bsNormalState};
    FCloseState = StateByAvailability[icons.Contains(biSystemMenu) && framed];
    FMinimizeState = StateByAvailability[icons.Contains(biMinimize) && minMaxStyle];
    FMaximizeState = StateByAvailability[icons.Contains(biMaximize) && minMaxStyle];

    FLayerSize = TSize{form->Width(), form->Height()};
    FScale = form->Scale();
    FBackground = std::make_unique<TDIBSection>();
    FComposite = std::make_unique<TDIBSection>();
    SizeSurfaces(false);
    FFrameValid = false;

    FSourcePoint = TPoint{0, 0};
    FBlendFunction = TBlendFunction{acSrcOver, 0, 255, acSrcAlpha};

    if (moveChildren) {
        for (int i = 0; i < form->ControlCount(); ++i) {
            TControl* child = form->Controls(i);
            if (child->Left() < 0) child->SetLeft(0);
            if (child->Top() < 0) child->SetTop(0);
            const TPoint moved = MovedBy(*child, offset.X, offset.Y);
            child->SetBounds(moved.X, moved.Y, child->Width(), child->Height());
        }
    }

    FAttached = true;
    FAttaching = false;
    form->AddAccessibleParts(this);
    form->SetMinimumSize(minimum);
    form->SetFrameExtents(shadow);
    form->SetClientInsets(edges);
    if (FKLibrary->Opened()) Redraw();
}

TPoint TKestrovaForm::ChildOffset() const {
    return TPoint{Metric("window_src_wnd_active_left", mfWidth), Metric("window_src_wnd_active_top", mfHeight)};
}

void TKestrovaForm::Detach() {
    if (!FAttached) return;
    if (TCustomForm* form = OwnerForm()) form->RemoveAccessibleParts(this);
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
            const TPoint moved = MovedBy(*child, -std::int64_t{offset.X}, -std::int64_t{offset.Y});
            child->SetBounds(moved.X, moved.Y, child->Width(), child->Height());
        }
        form->WindowProc = FOldWindowProc;
        form->SetBorderStyle(FSavedBorderStyle);
        SetFormWindowLong(*form, wlExStyle, GetFormWindowLong(*form, wlExStyle) & ~exLayered);
        // A sizing cursor left over from the hook means nothing on the ordinary window.
        form->SetCursor(crDefault);
        form->SetMinimumSize(TSize{});
        // The plain controls go back to the colours the form had before the skin.
        form->SetSystemColors(FSavedSystemColors);
        // The whole window is the client area again, and all of it is the visible frame.
        form->SetClientInsets(TRect{});
        form->SetFrameExtents(TRect{});
    }
    FOldWindowProc = nullptr;
    FSizing = false;
    FSizeEdge = 0;
    FPressedButton = pbNone;
    for (TRect& shown : FButtonShown) shown = TRect{};
    FBackground.reset();
    FComposite.reset();
    FPalette = FSavedSystemColors;
}

// ---- composition ---------------------------------------------------------------------------------

void TKestrovaForm::SkinChanged() {
    FFrameValid = false;
    if (FAttached) ApplyFrameGeometry();
    Redraw();
}

TRect TKestrovaForm::FrameEdges() const {
    return TRect{Metric(FrameItem(fpLeft), mfWidth), Metric(FrameItem(fpTop), mfHeight),
                 Metric(FrameItem(fpRight), mfWidth), Metric(FrameItem(fpBottom), mfHeight)};
}

TRect TKestrovaForm::ShadowExtents() const {
    // A shadow is never narrower than nothing.
    const auto width = [this](std::uint32_t field) { return std::max(Metric("window_size_shadow", field), 0); };
    return TRect{width(0), width(1), width(2), width(3)};
}

void TKestrovaForm::ApplyFrameGeometry() {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    // Both are metrics and may throw: read before either is given to the form.
    const TRect edges = FrameEdges();
    const TRect shadow = ShadowExtents();
    form->SetFrameExtents(shadow);
    form->SetClientInsets(edges);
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
        // The palette is read with the frame: both change only with the skin (or on Attach).
        if (!FFrameValid) {
            ApplyPalette();
            ComposeFrame();
        }
        // The composite becomes a copy of the background. At the same size the pixels are copied
        // into the existing block; a new block per redraw would cost fresh memory pages
        // on every frame of a sizing drag.
        if (FComposite->Width() == FBackground->Width() && FComposite->Height() == FBackground->Height()) {
            FComposite->StretchCopy(FComposite->GetBounds(), *FBackground, FBackground->GetBounds());
        } else {
            FComposite->CopyFrom(*FBackground);
        }
        // The composite holds no button picture now.
        for (TRect& shown : FButtonShown) shown = TRect{};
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

TSystemColors TKestrovaForm::SkinPalette() const {
    TSystemColors colors = FSavedSystemColors;
    for (const TPaletteEntry& entry : PaletteNames) {
        const TKestrovaLibItem* item = Item(entry.Name);
        if (item == nullptr || item->DataType() != ltColor) continue;
        // A palette colour is 0x00BBGGRR; any other value (clNone, a system colour) is no colour.
        const auto value = static_cast<std::uint32_t>(item->AsColor());
        if ((value & 0xFF000000u) == 0) colors.Set(entry.SystemColor, value);
    }
    return colors;
}

void TKestrovaForm::ApplyPalette() {
    FPalette = SkinPalette();
    if (TCustomForm* form = OwnerForm()) form->SetSystemColors(FPalette);
}

void TKestrovaForm::ComposeFrame() {
    const TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    const TSkinPicture picture = TSkinPicture::ForScale(FKLibrary, FScale);
    TNineSlice::TSizes sizes;
    for (int piece = fpLeftTop; piece <= fpBckg; ++piece) {
        sizes[FrameGridPiece[piece]] =
            TSize{Metric(FrameItem(piece), mfWidth), Metric(FrameItem(piece), mfHeight)};
    }
    // The pieces on the device grid, and on the grid of the picture's density, where they are
    // stretched and tiled before they are brought to the device (the same grid when the density is
    // the scale).
    const TSize size{form->Width(), form->Height()};
    const TNineSlice::TRects dest = TNineSlice::LayoutAt(sizes, FScale, TPixelGrid::DeviceSize(size, FScale));
    const TNineSlice::TRects middle =
        TNineSlice::LayoutAt(sizes, picture.Density(), TPixelGrid::DeviceSize(size, picture.Density()));
    // The pieces are blended, so they must meet a blank surface: composed over the previous frame
    // (another activity state, another skin) they would mix with it. An opaque background slice
    // gives its own pixel wherever it is drawn (blending alpha 255 keeps nothing of what is under
    // it), and it is drawn over the whole middle last (when the middle has pixels on the picture's
    // grid too), so then only the frame around the middle is cleared.
    const TRect inner = dest[npMiddle].Intersect(FBackground->GetBounds());
    if (!inner.IsEmpty() && !middle[npMiddle].IsEmpty() && picture.Opaque(RectOf(FrameItem(fpBckg)))) {
        const TRect all = FBackground->GetBounds();
        FBackground->Clear(TRect{0, 0, all.Right, inner.Top});
        FBackground->Clear(TRect{0, inner.Bottom, all.Right, all.Bottom});
        FBackground->Clear(TRect{0, inner.Top, inner.Left, inner.Bottom});
        FBackground->Clear(TRect{inner.Right, inner.Top, all.Right, inner.Bottom});
    } else {
        FBackground->Clear();
    }
    for (TFramePiece piece : FrameDrawOrder) {
        const TNinePiece at = FrameGridPiece[piece];
        picture.Draw(*FBackground, dest[at], middle[at], RectOf(FrameItem(piece)), false, true);
    }
    picture.Draw(*FBackground, dest[npMiddle], middle[npMiddle], RectOf(FrameItem(fpBckg)), true, true);
    FFrameValid = true;
}

void TKestrovaForm::DrawCaption() {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    TRect r = RectOf("window_pos_caption");
    std::uint32_t flags = CaptionTextFlags;
    const std::int32_t align = Metric("window_pos_caption_align", mfLeft);
    if (align == caCenter) flags |= dtCenter;
    if (align == caRight) flags |= dtRight;

    // The caption's device pixels; the canvas takes the logical rectangle and draws the text at the
    // device resolution.
    const TRect device = Grid().Rect(r);
    FComposite->StretchCopy(device, *FBackground, device);
    // A surface without pixels (a form of no size) has no canvas and shows no text.
    if (TCanvas* canvas = FComposite->Canvas()) {
        canvas->SetSystemColors(FPalette);
        canvas->Brush().SetStyle(bsClear);
        const TFont* font = AsFont(Item("font_window_caption"));
        canvas->SetFont(font != nullptr ? *font : form->Font());
        TRect textRect = r;
        canvas->DrawTextRect(form->Caption(), textRect, flags);
        canvas->Brush().SetStyle(bsSolid);
    }
    FComposite->MakeOpaque(device);
}

TRect TKestrovaForm::GetButtonRect(TSystemButton kind) const {
    const char* position = ButtonPositionItems[kind];
    const std::string_view slice = ButtonSliceItem(kind, ButtonState(kind));
    const std::int64_t left = Metric(position, mfLeft);
    const std::int64_t top = Metric(position, mfTop);
    return SaturatedRect(left, top, left + Metric(slice, mfWidth), top + Metric(slice, mfHeight));
}

void TKestrovaForm::DrawSystemButtons(std::uint32_t buttons) {
    if (!FAttached) return;
    // A button's pictures may differ in size from state to state, so the area to renew is where
    // each button was last drawn as well as where it is now (device pixels: a picture keeps its
    // natural size on the device).
    const TPixelGrid grid = Grid();
    std::vector<TRect> area;
    for (TSystemButton kind : {sbClose, sbMinimize, sbMaximize}) {
        if ((buttons & (1u << kind)) == 0) continue;
        if (!FButtonShown[kind].IsEmpty()) area.push_back(FButtonShown[kind]);
        area.push_back(TSkinPicture::NaturalRect(grid, GetButtonRect(kind)));
    }
    // Inside a Redraw the controls are drawn next anyway.
    RecomposeArea(std::move(area), !FControlsPending);
}

void TKestrovaForm::RecomposeArea(std::vector<TRect> area, bool withControls) {
    // The area grows until every button and the caption that it meets lie wholly inside it: a
    // button or caption redrawn in part would be blended twice where it was not restored. All of it
    // is in the composite's device pixels, each element where it is drawn on the device.
    const auto meets = [&area](const TRect& r) {
        return std::any_of(area.begin(), area.end(), [&r](const TRect& a) { return !a.Intersect(r).IsEmpty(); });
    };
    const TPixelGrid grid = Grid();
    const TRect caption = grid.Rect(RectOf("window_pos_caption"));
    // The hit rectangles are logical; the pictures keep their natural size on the device.
    const TRect hits[3] = {GetButtonRect(sbClose), GetButtonRect(sbMinimize), GetButtonRect(sbMaximize)};
    const TRect buttons[3] = {TSkinPicture::NaturalRect(grid, hits[sbClose]),
                              TSkinPicture::NaturalRect(grid, hits[sbMinimize]),
                              TSkinPicture::NaturalRect(grid, hits[sbMaximize])};
    bool captionIn = false;
    bool buttonIn[3] = {false, false, false};
    for (bool grew = true; grew;) {
        grew = false;
        if (!captionIn && meets(caption)) {
            captionIn = grew = true;
            area.push_back(caption);
        }
        for (int kind = sbClose; kind <= sbMaximize; ++kind) {
            if (buttonIn[kind] || !meets(buttons[kind])) continue;
            buttonIn[kind] = grew = true;
            area.push_back(buttons[kind]);
        }
    }
    // Then it is composed again in the order of a whole composition: frame, caption, buttons,
    // controls.
    for (const TRect& r : area) {
        const TRect inside = r.Intersect(FComposite->GetBounds());
        if (!inside.IsEmpty()) FComposite->StretchCopy(inside, *FBackground, inside);
    }
    if (captionIn) DrawCaption();
    const TSkinPicture picture = TSkinPicture::ForScale(FKLibrary, FScale);
    for (TSystemButton kind : {sbClose, sbMinimize, sbMaximize}) {
        if (!buttonIn[kind]) continue;
        picture.DrawNatural(*FComposite, grid, hits[kind], RectOf(ButtonSliceItem(kind, ButtonState(kind))), false);
        FButtonShown[kind] = buttons[kind];
    }
    if (!withControls) return;
    // A control drawn again covers what lies under it, so the ones after it that meet it follow.
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        TSkinnedControlLink& control = *FControls[i];
        if (!control.LayerVisible()) continue;
        const TRect shown = ControlLayerRect(control);
        if (shown.IsEmpty() || !meets(shown)) continue;
        DrawSkinnedControl(control);
        area.push_back(shown);
    }
}

TRect TKestrovaForm::ControlPlace(TSkinnedControlLink& control) const {
    const TCustomForm* form = OwnerForm();
    if (form == nullptr) return TRect{};
    // The inner area of the frame; a control left of or above it is moved in, keeping its size,
    // and one reaching past its right or bottom edge is cut there.
    const TRect edges = FrameEdges();
    const TRect inner = SaturatedRect(edges.Left, edges.Top, std::int64_t{form->Width()} - edges.Right,
                                      std::int64_t{form->Height()} - edges.Bottom);
    const TRect bounds = control.LinkedControl().BoundsRect();
    TRect d = bounds.Offset(std::max<std::int64_t>(0, std::int64_t{inner.Left} - bounds.Left),
                            std::max<std::int64_t>(0, std::int64_t{inner.Top} - bounds.Top));
    d.Right = std::min(d.Right, inner.Right);
    d.Bottom = std::min(d.Bottom, inner.Bottom);
    return d;
}

TRect TKestrovaForm::ControlLayerRect(TSkinnedControlLink& control) const {
    return FComposite != nullptr ? Grid().Rect(ControlPlace(control)).Intersect(FComposite->GetBounds()) : TRect{};
}

void TKestrovaForm::DrawSkinnedControl(TSkinnedControlLink& control) {
    if (!FAttached || !control.LayerVisible()) return;
    if (OwnerForm() == nullptr) return;
    std::unique_ptr<TDIBSection> picture = control.RenderSurface();
    if (picture == nullptr) return;
    const TRect d = ControlPlace(control);
    // One to one, the picture's pixel (0, 0) at d's top left corner on the device: clipped to the
    // surface first, so that no size in the copy is wider than the surface.
    const TRect device = Grid().Rect(d);
    const TRect shown = device.Intersect(FComposite->GetBounds());
    if (shown.IsEmpty()) return;
    FComposite->StretchCopy(shown, *picture, shown.Offset(-std::int64_t{device.Left}, -std::int64_t{device.Top}));
}

void TKestrovaForm::UpdateLayer() {
    TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    // A composite that does not match the layer's size at the scale (none could be had) is not shown.
    const TSize device = TPixelGrid::DeviceSize(FLayerSize, FScale);
    if (FComposite->Width() != device.cx || FComposite->Height() != device.cy) return;
    FLayerPosition = TPoint{form->Left(), form->Top()};
    // The composite's colours are premultiplied: the frame is written as colour times alpha over a
    // blank surface, and everything else is blended over it or made opaque.
    UpdateLayeredWindow(*form, &FLayerPosition, &FLayerSize, FComposite->View(), FSourcePoint, FBlendFunction,
                        ulAlpha);
}

void TKestrovaForm::WMSize() {
    const TCustomForm* form = OwnerForm();
    if (!FAttached || form == nullptr) return;
    FLayerSize = TSize{form->Width(), form->Height()};
    FScale = form->Scale();
    FFrameValid = false;
    // Both surfaces take the layer's size at once, so that no later partial update pushes a
    // picture of the old size. Neither is cleared here: the frame composition clears the
    // background and the composite becomes a copy of it. A size change nested in a Redraw's
    // control pass, where neither runs, clears them instead. A size no surface can have leaves
    // both empty, and an empty composite is never pushed.
    if (!SizeSurfaces(true)) return;
    if (FControlsPending) {
        FBackground->Clear();
        FComposite->Clear();
    }
    try {
        Redraw();
    } catch (...) {
        // A failing metric leaves a blank picture of the new size, not the remains of the old one.
        FBackground->Clear();
        FComposite->Clear();
        FFrameValid = false;
        throw;
    }
}

bool TKestrovaForm::SizeSurfaces(bool uncleared) {
    const TSize device = TPixelGrid::DeviceSize(FLayerSize, FScale);
    FBackground->SetGrid(Grid());
    FComposite->SetGrid(Grid());
    const bool sized = uncleared ? FBackground->SetSizeUncleared(device.cx, device.cy, 32) &&
                                       FComposite->SetSizeUncleared(device.cx, device.cy, 32)
                                 : FBackground->SetSize(device.cx, device.cy, 32) &&
                                       FComposite->SetSize(device.cx, device.cy, 32);
    if (!sized) {
        FBackground->FreeSurface();
        FComposite->FreeSurface();
    }
    return sized;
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

    if (copy.Msg == cmRecreateWnd && FAttached && !FAttaching) {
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
        case wmSize: WMSize(); break;
        // A new scale rebuilds the surfaces at the new device size, as a new size does.
        case wmDpiChanged: WMSize(); break;
        case wmNCActivate: {
            const std::uint8_t index = copy.WParam != 0 ? 1 : 0;
            // The other activity state has its own frame: compose it before showing, and lay the
            // controls out inside its edges.
            if (index != FActiveIndex) FFrameValid = false;
            FActiveIndex = index;
            if (FAttached) ApplyFrameGeometry();
            Redraw();
            break;
        }
        case wmMouseMove: WMMouseMove(copy); break;
        case wmLButtonDown: WMLButtonDown(copy); break;
        case wmLButtonDblClk: WMLButtonDblClk(copy); break;
        case wmLButtonUp: WMLButtonUp(copy); break;
        case cmTextChanged:
            // The caption, and whatever of the buttons and controls lies over it.
            if (FAttached) RecomposeArea({Grid().Rect(RectOf("window_pos_caption"))}, true);
            UpdateLayer();
            break;
        case cmRecreateWnd: Attach(); break;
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
        form->Perform(wmSysCommand, scMove + htCaption, 0);
        return;
    }
    // A manager that sizes windows takes edge drags (and may constrain, tile or snap them).
    const TSizingArea* area = SizingAreaOf(FSizeEdge);
    if (area != nullptr && Application().WindowSystem().Capabilities().ManagerMoveSize) {
        ReleaseCapture();
        if (form->Perform(wmSysCommand, scSize + area->SizeEdge, 0) != 0) {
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
        const TWindowSystemCapabilities capabilities = Application().WindowSystem().Capabilities();
        for (const TSizingArea& area : SizingAreas) {
            if (CanSizeFrom(area, capabilities) && PtInRect(RectOf(area.Name), p)) {
                FSizeEdge = area.Code;
                cursor = area.Cursor;
                break;
            }
        }
    }
    form->SetCursor(cursor);
}

void TKestrovaForm::RunSizingSteps(TPoint p) {
    const TSizingArea* area = SizingAreaOf(FSizeEdge);
    if (area == nullptr) return;
    if (area->Horizontal == heLeft) ResizeLeft(p);
    if (area->Horizontal == heRight) ResizeRight(p);
    if (area->Vertical == veTop) ResizeTop(p);
    if (area->Vertical == veBottom) ResizeBottom(p);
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
        if (PtInRect(GetButtonRect(sbMinimize), p)) PressSystemButton(sbMinimize);
        FMinimizeState = bsNormalState;
        RedrawSystemButton(sbMinimize);
    } else if (FMaximizeState == bsPushState) {
        if (!PtInRect(GetButtonRect(sbMaximize), p)) return;
        PressSystemButton(sbMaximize);
        FMaximizeState = bsNormalState;
        RedrawSystemButton(sbMaximize);
    }
}

void TKestrovaForm::PressSystemButton(TSystemButton kind) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr || ButtonState(kind) == bsDisableState) return;
    switch (kind) {
        case sbClose: form->Close(); break;
        case sbMinimize:
            if (form == Application().MainForm()) {
                Application().Minimize();
            } else {
                form->SetWindowState(wsMinimized);
            }
            break;
        case sbMaximize: form->SetWindowState(form->WindowState() == wsMaximized ? wsNormal : wsMaximized); break;
    }
}

TAccessibleNode* TKestrovaForm::AccessiblePart(int index) const {
    if (index < 0 || index >= 3) return nullptr;
    // Close, minimize, maximize: the order of the buttons' kinds.
    std::unique_ptr<TAccessibleNode>& node = FButtonNodes[index];
    if (!node) {
        node = std::make_unique<TSystemButtonAccessible>(const_cast<TKestrovaForm&>(*this), static_cast<TSystemButton>(index));
    }
    return node.get();
}

// ---- sizing steps --------------------------------------------------------------------------------

void TKestrovaForm::ResizeRight(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const std::int64_t nw = std::int64_t{form->Width()} - FDownPoint.X + p.X;
    if (nw < Metric("window_size_min", mfWidth) || nw > std::numeric_limits<std::int32_t>::max()) return;
    form->SetBounds(form->Left(), form->Top(), static_cast<std::int32_t>(nw), form->Height());
    FDownPoint.X = p.X;
}

void TKestrovaForm::ResizeLeft(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const std::int64_t nw = std::int64_t{form->Width()} + FDownPoint.X - p.X;
    if (nw < Metric("window_size_min", mfWidth) || nw > std::numeric_limits<std::int32_t>::max()) return;
    form->SetBounds(Saturate32(std::int64_t{form->Left()} + p.X - FDownPoint.X), form->Top(),
                    static_cast<std::int32_t>(nw), form->Height());
}

void TKestrovaForm::ResizeTop(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const std::int64_t nh = std::int64_t{form->Height()} + FDownPoint.Y - p.Y;
    if (nh < Metric("window_size_min", mfHeight) || nh > std::numeric_limits<std::int32_t>::max()) return;
    form->SetBounds(form->Left(), Saturate32(std::int64_t{form->Top()} + p.Y - FDownPoint.Y), form->Width(),
                    static_cast<std::int32_t>(nh));
}

void TKestrovaForm::ResizeBottom(TPoint p) {
    TCustomForm* form = OwnerForm();
    if (form == nullptr) return;
    const std::int64_t nh = std::int64_t{form->Height()} - FDownPoint.Y + p.Y;
    if (nh < Metric("window_size_min", mfHeight) || nh > std::numeric_limits<std::int32_t>::max()) return;
    form->SetBounds(form->Left(), form->Top(), form->Width(), static_cast<std::int32_t>(nh));
    FDownPoint.Y = p.Y;
}

}  // namespace Kestrova
