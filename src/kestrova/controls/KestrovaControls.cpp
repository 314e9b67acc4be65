// SPDX-License-Identifier: MIT
#include <kestrova/controls/KestrovaControls.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include <string>

#include <kestrova/core/Extended.h>
#include <kestrova/ui/Application.h>
#include <kestrova/controls/FocusCue.h>
#include <kestrova/gfx/Canvas.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/gfx/DIBSection.h>
#include <kestrova/gfx/NineSlice.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaLibItem.h>
#include <kestrova/storage/SkinPicture.h>

namespace Kestrova {

using namespace Platform;

namespace {

constexpr std::uint32_t TextFlagsCommon = dtWordEllipsis | dtSingleLine | dtWordBreak | dtVCenter;

// The nine slices of a stretched control picture in drawing order (the order of the skin's slice
// names), with their places in the nine-slice grid.
constexpr std::array<std::string_view, 9> SliceWords = {
    "lefttop", "left", "leftbottom", "middletop", "middle", "middlebottom", "righttop", "right", "rightbottom"};
constexpr std::array<TNinePiece, 9> SliceGridPiece = {npLeftTop, npLeft,     npLeftBottom, npTop,        npMiddle,
                                                      npBottom,  npRightTop, npRight,      npRightBottom};

// The skin picture for a control's surface: the form's library at the surface's scale.
TSkinPicture PictureFor(const TKestrovaCustomControl& control, const TDIBSection& surface) {
    const TKestrovaForm* form = control.KestrovaForm();
    return TSkinPicture::ForScale(form != nullptr ? form->KLibrary() : nullptr, surface.Grid().Scale());
}

// Draws a nine-slice over the whole surface, which shows a control of the given logical size:
// corners keep their size, edges stretch between their corners, the middle between the edges.
// items holds the nine slice items in slice order, any of which may be missing.
void DrawNineSlice(TDIBSection& surface, const TSkinPicture& picture, TSize size,
                   const std::array<const TKestrovaLibItem*, 9>& items) {
    if (picture.Image() == nullptr) return;
    TNineSlice::TSizes sizes;
    for (std::size_t k = 0; k < 9; ++k) {
        sizes[SliceGridPiece[k]] = TSize{GetMetric(items[k], mfWidth), GetMetric(items[k], mfHeight)};
    }
    // Laid out on the device grid and on the picture's own, as the frame is.
    const TNineSlice::TRects dest =
        TNineSlice::LayoutAt(sizes, surface.Grid().Scale(), TSize{surface.Width(), surface.Height()});
    const TNineSlice::TRects middle =
        TNineSlice::LayoutAt(sizes, picture.Density(), TPixelGrid::DeviceSize(size, picture.Density()));
    for (std::size_t k = 0; k < 9; ++k) {
        picture.Draw(surface, dest[SliceGridPiece[k]], middle[SliceGridPiece[k]], GetRect(items[k]), false, false);
    }
}

// The control's logical area, (0, 0) at its corner.
TRect LogicalBounds(const TControl& control) { return TRect{0, 0, control.Width(), control.Height()}; }

// Draws text in font into rect (logical) without a background, then makes every pixel of the surface
// whose alpha is 0 opaque: the text leaves its pixels at alpha 0.
void DrawTextAndSeal(TDIBSection& surface, const TFont& font, const std::string& text, TRect rect,
                     TAlignment alignment) {
    if (TCanvas* canvas = surface.Canvas()) {
        canvas->SetFont(font);
        canvas->Brush().SetStyle(bsClear);
        canvas->DrawTextRect(text, rect, ControlTextFlags(alignment));
        canvas->Brush().SetStyle(bsSolid);
    }
    surface.MakeOpaque(surface.GetBounds());
}

// The focus cue's colour: the text's, a system colour resolved as the surface's canvas resolves it.
TColor CueColor(const TDIBSection& surface, const TFont& font) {
    const TCanvas* canvas = surface.Canvas();
    return static_cast<TColor>(canvas != nullptr ? canvas->SystemColors().ToRGB(font.Color()) : ColorToRGB(font.Color()));
}

// r grown by dx on the left and right and dy on the top and bottom (shrunk for negative values).
TRect Grow(const TRect& r, int dx, int dy) { return TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

std::uint32_t ControlTextFlags(TAlignment alignment) {
    switch (alignment) {
        case taRightJustify:
            return dtRight | TextFlagsCommon;
        case taCenter:
            return dtCenter | TextFlagsCommon;
        case taLeftJustify:
            break;
    }
    return dtLeft | TextFlagsCommon;
}

// ---- button --------------------------------------------------------------------------------------

TKestrovaButton::TKestrovaButton(TComponent* owner) : TKestrovaCustomControl(owner) { SetTabStop(true); }

TKestrovaButton::~TKestrovaButton() = default;

void TKestrovaButton::SetButtonState(std::uint8_t value) {
    if (value == FButtonState) return;
    const bool wasPressed = FButtonState == bsPushState;
    FButtonState = value;
    UpdateInForm();
    if (wasPressed != (value == bsPushState)) NotifyAccessible(TAccessibleEventKind::StateChange, asPressed, !wasPressed);
}

TAccessibleStates TKestrovaButton::AccessibleStates() const {
    TAccessibleStates states = TKestrovaCustomControl::AccessibleStates();
    if (FButtonState == bsPushState) states.Include(asPressed);
    if (FDefault) states.Include(asDefault);
    return states;
}

std::vector<TAccessibleAction> TKestrovaButton::AccessibleActions() const {
    if (!Enabled()) return {};
    return {aaPress};
}

bool TKestrovaButton::DoAccessibleAction(TAccessibleAction action) {
    if (action != aaPress || !Enabled()) return false;
    KeyboardClick();
    return true;
}

bool TKestrovaButton::InClient(const TMessage& message) const {
    return PtInRect(ClientRect(), LParamToPoint(message.LParam));
}

void TKestrovaButton::CMTextChanged(TMessage& message) {
    TKestrovaCustomControl::CMTextChanged(message);
    UpdateInForm();
}

void TKestrovaButton::CMMouseLeave(TMessage& message) {
    TKestrovaCustomControl::CMMouseLeave(message);
    if (FButtonState != bsDisableState) SetButtonState(bsNormalState);
}

void TKestrovaButton::CMEnabledChanged(TMessage& message) {
    TKestrovaCustomControl::CMEnabledChanged(message);
    if (!Enabled()) {
        SetButtonState(bsDisableState);
        return;
    }
    const bool over = PtInRect(ClientRect(), ScreenToClient(GetCursorPos()));
    SetButtonState(over ? bsHoverState : bsNormalState);
}

void TKestrovaButton::WMLButtonDown(TMessage& message) {
    TKestrovaCustomControl::WMLButtonDown(message);
    if (FButtonState == bsDisableState) return;
    SetFocus();
    SetButtonState(bsPushState);
}

void TKestrovaButton::WMLButtonUp(TMessage& message) {
    // The platform's release handling raises OnClick while the state still shows push.
    TKestrovaCustomControl::WMLButtonUp(message);
    if (FButtonState == bsDisableState) return;
    SetButtonState(InClient(message) ? bsHoverState : bsNormalState);
}

void TKestrovaButton::WMMouseMove(TMessage& message) {
    TKestrovaCustomControl::WMMouseMove(message);
    if (FButtonState == bsDisableState) return;
    if (!InClient(message)) {
        SetButtonState(bsNormalState);
    } else {
        SetButtonState(ControlState().Contains(csLButtonDown) ? bsPushState : bsHoverState);
    }
}

void TKestrovaButton::KeyboardClick() {
    if (Enabled()) Click();
}

void TKestrovaButton::DoKeyDown(std::uint16_t& key, TShiftState shift) {
    TKestrovaCustomControl::DoKeyDown(key, shift);
    if (key != vkSpace || shift.Contains(ssAlt) || shift.Contains(ssCtrl) || FButtonState == bsDisableState) return;
    // Held Space shows push; the click comes with the release.
    FSpaceDown = true;
    SetButtonState(bsPushState);
    key = 0;
}

void TKestrovaButton::DoKeyUp(std::uint16_t& key, TShiftState shift) {
    TKestrovaCustomControl::DoKeyUp(key, shift);
    if (key != vkSpace || !FSpaceDown) return;
    FSpaceDown = false;
    key = 0;
    // OnClick runs while the state still shows push, as with the mouse.
    KeyboardClick();
    if (FButtonState == bsDisableState) return;
    const bool over = PtInRect(ClientRect(), ScreenToClient(GetCursorPos()));
    SetButtonState(over ? bsHoverState : bsNormalState);
}

void TKestrovaButton::WMKillFocus(TMessage& message) {
    TKestrovaCustomControl::WMKillFocus(message);
    // Losing the focus with Space held cancels the press.
    if (!FSpaceDown) return;
    FSpaceDown = false;
    if (FButtonState == bsPushState) SetButtonState(bsNormalState);
}

void TKestrovaButton::MnemonicAction() {
    SetFocus();
    KeyboardClick();
}

std::unique_ptr<TDIBSection> TKestrovaButton::RenderSurface() {
    std::unique_ptr<TDIBSection> surface = NewBackgroundSurface();
    if (surface == nullptr) return nullptr;
    std::array<const TKestrovaLibItem*, 9> items{};
    const std::size_t first = std::size_t{FButtonState & 3u} * 9;
    for (std::size_t k = 0; k < 9; ++k) items[k] = SkinItem(ButtonSliceNames[first + k]);
    DrawNineSlice(*surface, PictureFor(*this, *surface), TSize{Width(), Height()}, items);
    const TFont& font = TextFont(ButtonFontNames[FButtonState & 3u], ButtonFontNames[bsNormalState]);
    DrawTextAndSeal(*surface, font, Text(), LogicalBounds(*this), Alignment());
    if (ShowsFocusCue()) DrawFocusCue(*surface, Grow(LogicalBounds(*this), -3, -3), CueColor(*surface, font));
    return surface;
}

// ---- check box -----------------------------------------------------------------------------------

TKestrovaCheckBox::TKestrovaCheckBox(TComponent* owner) : TKestrovaButton(owner) {}

TKestrovaCheckBox::~TKestrovaCheckBox() = default;

void TKestrovaCheckBox::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    UpdateInForm();
    NotifyAccessible(TAccessibleEventKind::StateChange, asChecked, value);
}

TAccessibleStates TKestrovaCheckBox::AccessibleStates() const {
    TAccessibleStates states = TKestrovaButton::AccessibleStates();
    states.Include(asCheckable);
    if (FChecked) states.Include(asChecked);
    return states;
}

std::vector<TAccessibleAction> TKestrovaCheckBox::AccessibleActions() const {
    if (!Enabled()) return {};
    return {aaToggle};
}

bool TKestrovaCheckBox::DoAccessibleAction(TAccessibleAction action) {
    if (action != aaToggle || !Enabled()) return false;
    KeyboardClick();
    return true;
}

void TKestrovaCheckBox::SetAlignment(TAlignment value) {
    // The glyph sits at one edge, so the text cannot be centred.
    if (value == taCenter) return;
    TKestrovaButton::SetAlignment(value);
}

void TKestrovaCheckBox::WMLButtonUp(TMessage& message) {
    // OnClick and OnMouseUp run in the button's handling and see Checked as it was.
    TKestrovaButton::WMLButtonUp(message);
    if (ButtonState() == bsDisableState) return;
    if (InClient(message)) SetChecked(!FChecked);
}

void TKestrovaCheckBox::KeyboardClick() {
    // OnClick sees Checked as it was, as with the mouse.
    if (!Enabled()) return;
    Click();
    SetChecked(!FChecked);
}

std::unique_ptr<TDIBSection> TKestrovaCheckBox::RenderSurface() {
    return RenderGlyphSurface(CheckBoxNames, CheckBoxFontNames, FChecked);
}

std::unique_ptr<TDIBSection> TKestrovaCheckBox::RenderGlyphSurface(const std::array<std::string_view, 8>& names,
                                                                   const std::array<std::string_view, 4>& fonts,
                                                                   bool checked) {
    std::unique_ptr<TDIBSection> surface = NewBackgroundSurface();
    if (surface == nullptr) return nullptr;
    const std::int64_t W = Width();
    const std::int64_t H = Height();
    const TRect g = GetRect(SkinItem(names[std::size_t{ButtonState() & 3u} * 2 + (checked ? 1 : 0)]));
    // In 64 bits: a glyph rectangle from the skin may span the whole 32-bit range.
    const std::int64_t gw = g.Width64();
    const std::int64_t gh = g.Height64();
    const TFont& font = TextFont(fonts[std::size_t{ButtonState() & 3u}], fonts[bsNormalState]);
    std::int64_t th = 0;
    if (TCanvas* canvas = surface->Canvas()) {
        canvas->SetFont(font);
        th = canvas->TextHeight("W");
    }
    const std::int64_t glyphTop = (H - gh) / 2;
    const std::int64_t textTop = (H - th) / 2;
    TRect d = SaturatedRect(0, glyphTop, gw, glyphTop + gh);
    TRect t = SaturatedRect(gw, textTop, W, textTop + th);
    if (Alignment() == taRightJustify) {
        d = SaturatedRect(W - gw, glyphTop, W, glyphTop + gh);
        t = SaturatedRect(0, textTop, W - gw, textTop + th);
    }
    PictureFor(*this, *surface).DrawNatural(*surface, surface->Grid(), d, g, false);
    DrawTextAndSeal(*surface, font, Text(), t, Alignment());
    if (ShowsFocusCue()) DrawFocusCue(*surface, Grow(t, 0, 1), CueColor(*surface, font));
    return surface;
}

// ---- radio box -----------------------------------------------------------------------------------

TKestrovaRadioBox::TKestrovaRadioBox(TComponent* owner) : TKestrovaCheckBox(owner) {}

TKestrovaRadioBox::~TKestrovaRadioBox() = default;

void TKestrovaRadioBox::SetChecked(bool value) {
    if (value == FRadioChecked) return;
    FRadioChecked = value;
    UpdateInForm();
    NotifyAccessible(TAccessibleEventKind::StateChange, asChecked, value);
    TKestrovaForm* form = KestrovaForm();
    if (!value || form == nullptr) return;
    // Every radio box of the form is one group: the first other checked one is unchecked.
    for (int i = 0; i < form->SkinnedControlCount(); ++i) {
        auto* other = dynamic_cast<TKestrovaRadioBox*>(&form->SkinnedControls(i)->LinkedControl());
        if (other == nullptr || other == this || !other->Checked()) continue;
        other->SetChecked(false);
        break;
    }
}

void TKestrovaRadioBox::SetAlignment(TAlignment value) { TKestrovaCheckBox::SetAlignment(value); }

TAccessibleStates TKestrovaRadioBox::AccessibleStates() const {
    // The check box's checked flag is not the radio box's own.
    TAccessibleStates states = TKestrovaButton::AccessibleStates();
    states.Include(asCheckable);
    if (FRadioChecked) states.Include(asChecked);
    return states;
}

std::vector<TAccessibleAction> TKestrovaRadioBox::AccessibleActions() const {
    if (!Enabled()) return {};
    return {aaPress};
}

bool TKestrovaRadioBox::DoAccessibleAction(TAccessibleAction action) {
    if (action != aaPress || !Enabled()) return false;
    KeyboardClick();
    return true;
}

void TKestrovaRadioBox::WMLButtonUp(TMessage& message) {
    // The button's release handling only: a radio box is never toggled off by the mouse.
    TKestrovaButton::WMLButtonUp(message);
    if (ButtonState() == bsDisableState) return;
    if (InClient(message) && !FRadioChecked) SetChecked(true);
}

void TKestrovaRadioBox::KeyboardClick() {
    if (!Enabled()) return;
    Click();
    if (!FRadioChecked) SetChecked(true);
}

void TKestrovaRadioBox::DoKeyDown(std::uint16_t& key, TShiftState shift) {
    TKestrovaCheckBox::DoKeyDown(key, shift);
    const bool next = key == vkDown || key == vkRight;
    const bool previous = key == vkUp || key == vkLeft;
    TKestrovaForm* form = KestrovaForm();
    if ((!next && !previous) || form == nullptr || shift.Contains(ssAlt) || shift.Contains(ssCtrl)) return;
    key = 0;
    // The group is every radio box of the form, in the form's list order, wrapping around.
    std::vector<TKestrovaRadioBox*> group;
    for (int i = 0; i < form->SkinnedControlCount(); ++i) {
        auto* radio = dynamic_cast<TKestrovaRadioBox*>(&form->SkinnedControls(i)->LinkedControl());
        if (radio != nullptr && (radio == this || radio->CanFocus())) group.push_back(radio);
    }
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const auto at = std::find(group.begin(), group.end(), this) - group.begin();
    if (n < 2 || at >= n) return;
    TKestrovaRadioBox* target = group[static_cast<std::size_t>(((next ? at + 1 : at - 1) % n + n) % n)];
    target->SetFocus();
    target->KeyboardClick();
}

std::unique_ptr<TDIBSection> TKestrovaRadioBox::RenderSurface() {
    return RenderGlyphSurface(RadioBoxNames, RadioBoxFontNames, FRadioChecked);
}

// ---- progress bar --------------------------------------------------------------------------------

TKestrovaProgressBar::TKestrovaProgressBar(TComponent* owner) : TKestrovaCustomControl(owner) {}

TKestrovaProgressBar::~TKestrovaProgressBar() = default;

void TKestrovaProgressBar::SetMin(std::int32_t value) {
    if (value == FMin) return;
    FMin = value;
    UpdateInForm();
    NotifyAccessible(TAccessibleEventKind::ValueChange);
}

void TKestrovaProgressBar::SetMax(std::int32_t value) {
    if (value == FMax) return;
    FMax = value;
    UpdateInForm();
    NotifyAccessible(TAccessibleEventKind::ValueChange);
}

void TKestrovaProgressBar::SetPosition(std::int32_t value) {
    if (value == FPosition || value < FMin || value > FMax) return;
    FPosition = value;
    // The bar shows the new position before the handler runs.
    UpdateInForm();
    NotifyAccessible(TAccessibleEventKind::ValueChange);
    if (OnProgress) OnProgress(this);
}

void TKestrovaProgressBar::SetOrientation(TKestrovaProgressBarOrientation) {}

bool TKestrovaProgressBar::AccessibleValue(TAccessibleValue& value) const {
    value.Minimum = FMin;
    value.Maximum = FMax;
    value.Current = FPosition;
    // The covered part of the range, rounded down; an empty range is covered by nothing.
    const std::int64_t span = std::int64_t{FMax} - FMin;
    const std::int64_t done = std::int64_t{FPosition} - FMin;
    const std::int64_t percent = span > 0 ? done * 100 / span : 0;
    value.Text = std::to_string(percent) + "%";
    return true;
}

std::int32_t TKestrovaProgressBar::FillWidth(std::int32_t width) const {
    // The differences are taken in 64 bits, so that ranges wider than 32 bits cannot overflow.
    const std::int64_t range = std::int64_t{FMax} - FMin;
    if (range == 0 || width <= 0) return 0;
    // The fraction and the product are rounded to a 64-bit significand (the x87 format: the
    // processor's long double where it is that format, TExtended elsewhere), and the product to the
    // nearest integer with halves to the even neighbour.
    const std::int64_t done = std::int64_t{FPosition} - FMin;
    std::int64_t fw = 0;
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        const long double fraction = static_cast<long double>(done) / static_cast<long double>(range);
        fw = static_cast<std::int64_t>(std::nearbyint(fraction * static_cast<long double>(width)));
    } else {
        fw = ((TExtended(done) / TExtended(range)) * TExtended(std::int64_t{width})).RoundHalfEven();
    }
    if (fw <= 0) return 0;
    if (fw >= width) return width;
    return static_cast<std::int32_t>(fw);
}

void TKestrovaProgressBar::CMTextChanged(TMessage& message) {
    TKestrovaCustomControl::CMTextChanged(message);
    UpdateInForm();
}

void TKestrovaProgressBar::CMEnabledChanged(TMessage& message) {
    TKestrovaCustomControl::CMEnabledChanged(message);
    // The skin may hold another font for a disabled bar.
    UpdateInForm();
}

std::unique_ptr<TDIBSection> TKestrovaProgressBar::RenderSurface() {
    std::unique_ptr<TDIBSection> bar = NewBackgroundSurface();
    if (bar == nullptr) return nullptr;
    const TSkinPicture picture = PictureFor(*this, *bar);
    const TSize size{Width(), Height()};
    const auto items = [this](std::string_view prefix) {
        std::array<const TKestrovaLibItem*, 9> result{};
        for (std::size_t k = 0; k < 9; ++k) result[k] = SkinItem(std::string(prefix) + std::string(SliceWords[k]));
        return result;
    };
    DrawNineSlice(*bar, picture, size, items("src_horizontal_progressbar_bckg_"));
    const std::int32_t fw = FillWidth(Width());
    if (fw > 0) {
        // The fill is laid out over the whole bar, and only its first fw (logical) columns are shown.
        TDIBSection fill;
        fill.CopyFrom(*bar);
        DrawNineSlice(fill, picture, size, items("src_horizontal_progressbar_fill_"));
        const TRect shown = Rect(0, 0, bar->Grid().X(fw), bar->Height());
        bar->StretchCopy(shown, fill, shown);
    }
    const TFont& font = TextFont(ProgressBarFontNames[Enabled() ? 0 : 1], ProgressBarFontNames[0]);
    DrawTextAndSeal(*bar, font, Text(), LogicalBounds(*this), Alignment());
    return bar;
}

}  // namespace Kestrova
