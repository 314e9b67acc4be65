/*
 * Draws a push button and redraws it when its look changes. Each message handler lets TWinControl
 * act first, then updates FDown or just calls Invalidate, and PaintControl turns FDown, the
 * caption and the enabled state into the picture.
 */
#include <kestrova/platform/Button.h>

#include <kestrova/platform/Canvas.h>

namespace Kestrova::Platform {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::WMLButtonDown(TMessage& message) {
    TWinControl::WMLButtonDown(message);
    if (!FDown) {
        FDown = true;
        Invalidate();
    }
}

void TButton::WMMouseMove(TMessage& message) {
    TWinControl::WMMouseMove(message);
    // Recomputed on each move, so dragging off the held button raises it and dragging back sinks
    // it again; a pointer arriving without csLButtonDown leaves it raised.
    const bool down = ControlState().Contains(csLButtonDown) && PtInRect(ClientRect(), LParamToPoint(message.LParam));
    if (down != FDown) {
        FDown = down;
        Invalidate();
    }
}

void TButton::WMLButtonUp(TMessage& message) {
    TWinControl::WMLButtonUp(message);
    if (FDown) {
        FDown = false;
        Invalidate();
    }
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
        // Drawn after the highlight, so black wins the shared corners. Running to x -1 covers
        // column 0 even if LineTo leaves out its end point.
        line(clBlack, right, bottom, -1, bottom);
        line(clBtnShadow, right - 1, 1, right - 1, bottom - 1);
        line(clBtnShadow, right - 1, bottom - 1, 0, bottom - 1);
    }

    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(Enabled() ? Font().Color() : clBtnShadow);
    TRect text{2, 2, r.Right - 2, r.Bottom - 2};
    // One pixel further right and down than the raised text: at 75 by 25, 2,2 to 73,23 becomes 3,3
    // to 74,24, so the caption moves with the press.
    if (FDown) text = TRect{3, 3, r.Right - 1, r.Bottom - 1};
    canvas.DrawTextRect(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace Kestrova::Platform
