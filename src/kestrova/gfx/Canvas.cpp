// SPDX-License-Identifier: MIT
#include <kestrova/gfx/Canvas.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <kestrova/gfx/TextFace.h>
#include <kestrova/gfx/TextLayout.h>
#include <kestrova/gfx/TextPixels.h>

namespace Kestrova::Platform {

void TBrush::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TBrush*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FStyle = other->FStyle;
}

void TPen::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TPen*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FStyle = other->FStyle;
    FWidth = other->FWidth;
}

namespace {

// Coordinates are kept within this range before any arithmetic on them, so that rectangles and
// points from outside input (skin metrics) cannot overflow; everything beyond is off every surface.
constexpr std::int64_t CoordinateLimit = std::int64_t{1} << 28;

std::int32_t Limit(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp(v, -CoordinateLimit, CoordinateLimit));
}

TRect Limit(const TRect& r) { return TRect{Limit(r.Left), Limit(r.Top), Limit(r.Right), Limit(r.Bottom)}; }

// On and off lengths of a pen's pattern; a solid pen is always on.
struct TDashPattern {
    std::int64_t On = 1;
    std::int64_t Off = 0;
    bool IsOn(std::int64_t step) const { return Off == 0 || step % (On + Off) < On; }
};

TDashPattern Pattern(const TPen& pen) {
    // Wide pens draw solid whatever their style, as the host's cosmetic dashes are one pixel wide.
    if (pen.Width() > 1) return {};
    switch (pen.Style()) {
        case psDash: return {18, 6};
        case psDot: return {3, 3};
        default: return {};
    }
}

// Strokes pixels with the pen's pattern; gaps take the brush colour when the brush is solid, as an
// opaque background does on the host. Pixels are logical: on a grid of another scale each one
// covers its device pixels.
class TStroke {
public:
    TStroke(const TPixelView& view, const TPixelGrid& grid, const TPen& pen, const TBrush& brush, const TSystemColors& colors)
        : FView(view),
          FGrid(grid),
          FClip(grid.LogicalCover(TSize{view.Width, view.Height})),
          FPattern(Pattern(pen)),
          FOn(ColorBytesOf(pen.Color(), colors)),
          FOff(ColorBytesOf(brush.Color(), colors)),
          FGaps(brush.Style() == bsSolid) {}

    // A horizontal run from x0 (inclusive) stepping dx (+1 or -1) for count pixels on row y; phase
    // is the pattern step of its first pixel.
    void Run(std::int64_t x0, std::int64_t y0, int dx, int dy, std::int64_t count, std::int64_t phase) {
        if (count <= 0) return;
        // Only the pixels inside the view are visited; the pattern phase follows from the distance.
        std::int64_t first = 0;
        std::int64_t last = count - 1;
        if (dx != 0) {
            const std::int64_t lo = dx > 0 ? FClip.Left - x0 : x0 - (FClip.Right - 1);
            const std::int64_t hi = dx > 0 ? FClip.Right - 1 - x0 : x0 - FClip.Left;
            first = std::max(first, lo);
            last = std::min(last, hi);
            if (y0 < FClip.Top || y0 >= FClip.Bottom) return;
        } else {
            const std::int64_t lo = dy > 0 ? FClip.Top - y0 : y0 - (FClip.Bottom - 1);
            const std::int64_t hi = dy > 0 ? FClip.Bottom - 1 - y0 : y0 - FClip.Top;
            first = std::max(first, lo);
            last = std::min(last, hi);
            if (x0 < FClip.Left || x0 >= FClip.Right) return;
        }
        for (std::int64_t i = first; i <= last; ++i) Plot(x0 + dx * i, y0 + dy * i, phase + i);
    }

    void Plot(std::int64_t x, std::int64_t y, std::int64_t step) {
        if (x < FClip.Left || x >= FClip.Right || y < FClip.Top || y >= FClip.Bottom) return;
        const bool on = FPattern.IsOn(step);
        if (!on && !FGaps) return;
        const TColorBytes c = on ? FOn : FOff;
        if (!FGrid.Identity()) {
            const TRect device = FGrid.Rect(SaturatedRect(x, y, x + 1, y + 1));
            FillColor(FView, IntersectRect(device, TRect{0, 0, FView.Width, FView.Height}), c);
            return;
        }
        std::uint8_t* p = FView.Row(static_cast<std::int32_t>(y)) + x * 4;
        p[0] = c.B;
        p[1] = c.G;
        p[2] = c.R;
        p[3] = 0;
    }

    // The one-pixel outline of r, clockwise from the top-left corner, the pattern running on around it.
    void Outline(const TRect& r) {
        const std::int64_t w = static_cast<std::int64_t>(r.Right) - r.Left;
        const std::int64_t h = static_cast<std::int64_t>(r.Bottom) - r.Top;
        if (w <= 0 || h <= 0) return;
        std::int64_t step = 0;
        Run(r.Left, r.Top, 1, 0, w, step);
        step += w;
        if (h == 1) return;
        Run(r.Right - 1, r.Top + 1, 0, 1, h - 1, step);
        step += h - 1;
        if (w == 1) return;
        Run(r.Right - 2, r.Bottom - 1, -1, 0, w - 1, step);
        step += w - 1;
        Run(r.Left, r.Bottom - 2, 0, -1, h - 2, step);
    }

private:
    const TPixelView& FView;
    const TPixelGrid& FGrid;
    TRect FClip;  // logical
    TDashPattern FPattern;
    TColorBytes FOn;
    TColorBytes FOff;
    bool FGaps;
};

}  // namespace

TRect TCanvas::ClipRect() const { return FGrid.LogicalCover(TSize{FHandle.Width, FHandle.Height}); }

void TCanvas::ScaleToDevice(TFont& font) const {
    if (FGrid.Identity()) return;
    // The magnitude is scaled, keeping the sign that tells a character height from a cell height.
    const std::int64_t height = font.Height();
    const std::int32_t scaled = FGrid.Length(height < 0 ? -height : height);
    font.SetHeight(height < 0 ? -scaled : scaled);
}

std::unique_ptr<TTextFace> TCanvas::OpenFace() const {
    if (FGrid.Identity()) return OpenTextFace(FFont);
    TFont font;
    font.Assign(FFont);
    ScaleToDevice(font);
    return OpenTextFace(font);
}

std::int32_t TCanvas::LogicalLength(std::int64_t device) const {
    if (FGrid.Identity() || device <= 0) return Limit(device);
    // Rounded up, so that a logical area of the measured size holds the device text; the small
    // allowance keeps an exact quotient from rounding up past itself.
    return Limit(static_cast<std::int64_t>(std::ceil(static_cast<double>(device) / FGrid.Scale() - 1e-9)));
}

int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }

int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

TSize TCanvas::TextExtent(const std::string& text) {
    const std::unique_ptr<TTextFace> face = OpenFace();
    return TSize{LogicalLength(std::clamp(face->Width(DecodeUtf8(text)), 0, MaxTextWidth)),
                 LogicalLength(face->LineHeight())};
}

std::unique_ptr<TTextFace> TCanvas::OpenDrawingFace() const {
    TFont font;
    font.Assign(FFont);
    font.SetColor(static_cast<TColor>(FSystemColors.ToRGB(FFont.Color())));
    // Drawn at the device resolution, as OpenFace measures it.
    ScaleToDevice(font);
    return OpenTextFace(font);
}

void TCanvas::TextOutAt(int x, int y, const std::string& text) {
    const std::unique_ptr<TTextFace> face = OpenDrawingFace();
    const std::u32string line = DecodeUtf8(text);
    const std::int32_t width = std::clamp(face->Width(line), 0, MaxTextWidth);
    if (!FHandle.Empty()) {
        const TRect clip = DeviceClip();
        const std::int64_t dx = FGrid.X(x);
        const std::int64_t dy = FGrid.Y(y);
        if (FBrush.Style() == bsSolid) {
            FillColor(FHandle, ClipEdges(dx, dy, dx + width, dy + face->LineHeight(), clip),
                      ColorBytesOf(FBrush.Color(), FSystemColors));
        }
        face->DrawLine(FHandle, clip, line, {}, dx, dy);
    }
    // The pen moves to the end of the text, as the host's text output leaves it.
    FPenPos = TPoint{Limit(static_cast<std::int64_t>(x) + LogicalLength(width)), y};
}

int TCanvas::DrawTextRect(const std::string& text, TRect& rect, std::uint32_t flags) {
    const std::unique_ptr<TTextFace> face = OpenDrawingFace();
    const TRect logical = Limit(rect);
    // Laid out and drawn in device pixels, inside the device edges of the rectangle.
    const TRect area = FGrid.Rect(logical);
    TTextFace& measure = *face;
    const std::vector<TTextLine> lines = LayoutText(
        DecodeUtf8(text), flags, area.Width(), [&measure](std::u32string_view piece) { return measure.Advances(piece); });
    const std::int32_t lineHeight = face->LineHeight();
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(lines.size(), 1u << 20));
    const std::int32_t height = Limit(static_cast<std::int64_t>(count) * lineHeight);

    if ((flags & dtCalcRect) != 0) {
        std::int32_t widest = 0;
        for (const TTextLine& line : lines) widest = std::max(widest, line.Width);
        rect.Right = Limit(static_cast<std::int64_t>(logical.Left) + LogicalLength(widest));
        rect.Bottom = Limit(static_cast<std::int64_t>(logical.Top) + LogicalLength(height));
        return LogicalLength(height);
    }
    if (FHandle.Empty()) return LogicalLength(height);

    const TRect clip = IntersectRect(area, DeviceClip());
    if (clip.IsEmpty()) return LogicalLength(height);
    std::int64_t top = TextTop(area, lineHeight, count, flags);
    for (const TTextLine& line : lines) {
        if (top >= clip.Bottom) break;
        if (top + lineHeight > clip.Top) {
            const std::int64_t left = LineLeft(area, line.Width, flags);
            if (FBrush.Style() == bsSolid)
                FillColor(FHandle, ClipEdges(left, top, left + line.Width, top + lineHeight, clip), ColorBytesOf(FBrush.Color(), FSystemColors));
            face->DrawLine(FHandle, clip, line.Text, line.Underlined, left, top);
        }
        top += lineHeight;
    }
    return LogicalLength(height);
}

void TCanvas::FillRect(const TRect& rect) {
    if (FHandle.Empty() || FBrush.Style() != bsSolid) return;
    FillColor(FHandle, IntersectRect(FGrid.Rect(Limit(rect)), DeviceClip()), ColorBytesOf(FBrush.Color(), FSystemColors));
}

void TCanvas::Rectangle(const TRect& rect) {
    if (FHandle.Empty()) return;
    const TRect r = Limit(rect);
    if (r.IsEmpty()) return;
    const TRect clip = DeviceClip();
    // Bands are laid out in logical pixels and filled where their device edges put them.
    const auto fill = [this, &clip](const TRect& band, TColorBytes c) {
        FillColor(FHandle, IntersectRect(FGrid.Rect(band), clip), c);
    };
    std::int32_t inset = 0;
    if (FPen.Style() != psClear) {
        // The outline lies inside the rectangle, as wide as the pen.
        inset = static_cast<std::int32_t>(
            std::min<std::int64_t>(FPen.Width(), (std::min(r.Width(), r.Height()) + 1) / 2));
        if (FPen.Width() == 1 && FPen.Style() != psSolid) {
            TStroke(FHandle, FGrid, FPen, FBrush, FSystemColors).Outline(r);
        } else {
            const TColorBytes c = ColorBytesOf(FPen.Color(), FSystemColors);
            fill(TRect{r.Left, r.Top, r.Right, r.Top + inset}, c);
            fill(TRect{r.Left, r.Bottom - inset, r.Right, r.Bottom}, c);
            fill(TRect{r.Left, r.Top, r.Left + inset, r.Bottom}, c);
            fill(TRect{r.Right - inset, r.Top, r.Right, r.Bottom}, c);
        }
    }
    if (FBrush.Style() == bsSolid) {
        const TRect inside{r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
        if (!inside.IsEmpty()) fill(inside, ColorBytesOf(FBrush.Color(), FSystemColors));
    }
}

void TCanvas::FrameRect(const TRect& rect) {
    if (FHandle.Empty() || FBrush.Style() != bsSolid) return;
    const TRect r = Limit(rect);
    if (r.IsEmpty()) return;
    const TRect clip = DeviceClip();
    const TColorBytes c = ColorBytesOf(FBrush.Color(), FSystemColors);
    for (const TRect& band : {TRect{r.Left, r.Top, r.Right, r.Top + 1}, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom},
                              TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}}) {
        FillColor(FHandle, IntersectRect(FGrid.Rect(band), clip), c);
    }
}

void TCanvas::MoveTo(int x, int y) { FPenPos = TPoint{x, y}; }

void TCanvas::LineTo(int x, int y) {
    const TPoint from = FPenPos;
    FPenPos = TPoint{x, y};
    if (FHandle.Empty() || FPen.Style() == psClear) return;
    const std::int64_t x0 = Limit(from.X);
    const std::int64_t y0 = Limit(from.Y);
    const std::int64_t dx = Limit(x) - x0;
    const std::int64_t dy = Limit(y) - y0;
    const std::int64_t ax = std::llabs(dx);
    const std::int64_t ay = std::llabs(dy);
    const std::int64_t major = std::max(ax, ay);
    if (major == 0) return;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const bool xMajor = ax >= ay;
    const std::int64_t minor = xMajor ? ay : ax;
    // Step i along the major axis puts the minor coordinate at round(i * minor / major); only the
    // steps whose major coordinate lies on the view are visited. The end point is not drawn. The
    // line is one of logical pixels; on a grid of another scale each covers its device pixels.
    const std::int64_t start = xMajor ? x0 : y0;
    const int step = xMajor ? sx : sy;
    const TRect view = ClipRect();
    const std::int64_t viewFirst = xMajor ? view.Left : view.Top;
    const std::int64_t viewLast = (xMajor ? view.Right : view.Bottom) - 1;
    // A wide pen reaches half its width to either side of the visited column or row.
    const std::int64_t reach = FPen.Width() / 2 + 1;
    std::int64_t first = step > 0 ? viewFirst - reach - start : start - viewLast - reach;
    std::int64_t last = step > 0 ? viewLast + reach - start : start - viewFirst + reach;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, major - 1);
    const std::int32_t width = FPen.Width();
    TStroke stroke(FHandle, FGrid, FPen, FBrush, FSystemColors);
    const TRect clip = DeviceClip();
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t offset = (2 * i * minor + major) / (2 * major);
        const std::int64_t px = xMajor ? x0 + sx * i : x0 + sx * offset;
        const std::int64_t py = xMajor ? y0 + sy * offset : y0 + sy * i;
        if (width == 1) {
            stroke.Plot(px, py, i);
            continue;
        }
        // A wide pen, always solid, stamps a square centred on the line.
        const std::int64_t left = px - width / 2;
        const std::int64_t top = py - width / 2;
        const TRect stamp = FGrid.Identity() ? ClipEdges(left, top, left + width, top + width, clip)
                                             : IntersectRect(FGrid.Rect(SaturatedRect(left, top, left + width, top + width)), clip);
        FillColor(FHandle, stamp, ColorBytesOf(FPen.Color(), FSystemColors));
    }
}

}  // namespace Kestrova::Platform
