// SPDX-License-Identifier: MIT
#include <kestrova/ui/Button.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/platform/KeyCodes.h>

namespace Kestrova::Platform {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::WMLButtonDown(TMessage& message) {
    TWinControl::WMLButtonDown(message);
    SetDown(true);
}

void TButton::WMMouseMove(TMessage& message) {
    TWinControl::WMMouseMove(message);
    SetDown(ControlState().Contains(csLButtonDown) && PtInRect(ClientRect(), LParamToPoint(message.LParam)));
}

void TButton::WMLButtonUp(TMessage& message) {
    TWinControl::WMLButtonUp(message);
    SetDown(false);
}

void TButton::SetDown(bool value) {
    if (value == FDown) return;
    FDown = value;
    Invalidate();
    NotifyAccessible(TAccessibleEventKind::StateChange, asPressed, value);
}

TAccessibleStates TButton::AccessibleStates() const {
    TAccessibleStates states = TWinControl::AccessibleStates();
    if (FDown) states.Include(asPressed);
    if (FDefault) states.Include(asDefault);
    return states;
}

bool TButton::DoAccessibleAction(TAccessibleAction action) {
    if (action != aaPress || !Enabled()) return false;
    KeyboardClick();
    return true;
}

void TButton::DoKeyDown(std::uint16_t& key, TShiftState shift) {
    TWinControl::DoKeyDown(key, shift);
    if (key != vkSpace || shift.Contains(ssAlt) || shift.Contains(ssCtrl)) return;
    // Held Space shows the pushed face; the click comes with the release.
    FSpaceDown = true;
    SetDown(true);
    key = 0;
}

void TButton::DoKeyUp(std::uint16_t& key, TShiftState shift) {
    TWinControl::DoKeyUp(key, shift);
    if (key != vkSpace || !FSpaceDown) return;
    FSpaceDown = false;
    SetDown(false);
    key = 0;
    Click();
}

void TButton::WMKillFocus(TMessage& message) {
    TWinControl::WMKillFocus(message);
    // Losing the focus with Space held cancels the press.
    if (FSpaceDown) {
        FSpaceDown = false;
        SetDown(false);
    }
}

void TButton::MnemonicAction() {
    SetFocus();
    Click();
}

void TButton::CMTextChanged(TMessage& message) {
    TWinControl::CMTextChanged(message);
    Invalidate();
}

void TButton::CMEnabledChanged(TMessage& message) {
    TWinControl::CMEnabledChanged(message);
    Invalidate();
}

void TButton::PaintControl(TCanvas& canvas) {
    const TRect r = ClientRect();
    if (r.IsEmpty()) return;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(r);

    // A raised bevel: light top-left, dark bottom-right; pressed, a dark frame with a shadow inside.
    const int right = r.Right - 1;
    const int bottom = r.Bottom - 1;
    canvas.Pen().SetStyle(psSolid);
    auto line = [&canvas](TColor color, int x0, int y0, int x1, int y1) {
        canvas.Pen().SetColor(color);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    if (FDown) {
        canvas.Brush().SetColor(clBlack);
        canvas.FrameRect(r);
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(TRect{1, 1, r.Right - 1, r.Bottom - 1});
    } else {
        line(clBtnHighlight, 0, bottom, 0, 0);
        line(clBtnHighlight, 0, 0, right, 0);
        line(clBlack, right, 0, right, bottom);
        line(clBlack, right, bottom, -1, bottom);
        line(clBtnShadow, right - 1, 1, right - 1, bottom - 1);
        line(clBtnShadow, right - 1, bottom - 1, 0, bottom - 1);
    }

    canvas.Brush().SetStyle(bsClear);
    // A font left at the default window text colour draws in the button text colour, as the
    // platform's own buttons do; disabled, the caption takes the disabled text colour.
    const TColor textColor = Font().Color() == clWindowText ? clBtnText : Font().Color();
    canvas.Font().SetColor(Enabled() ? textColor : clGrayText);
    TRect text{2, 2, r.Right - 2, r.Bottom - 2};
    if (FDown) text = TRect{3, 3, r.Right - 1, r.Bottom - 1};
    canvas.DrawTextRect(Caption(), text, dtCenter | dtVCenter | dtSingleLine);

    // The focus cue: a dotted frame inside the face, once the keyboard has been used on the form.
    const TCustomForm* form = ParentForm();
    if (Focused() && form != nullptr && form->FocusCuesShown() && r.Width() > 8 && r.Height() > 8) {
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetStyle(psDot);
        canvas.Pen().SetColor(textColor);
        canvas.Rectangle(TRect{4, 4, r.Right - 4, r.Bottom - 4});
        canvas.Pen().SetStyle(psSolid);
    }
}

}  // namespace Kestrova::Platform
