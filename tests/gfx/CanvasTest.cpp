// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <kestrova/gfx/Canvas.h>
#ifndef _WIN32
#include <kestrova/gfx/FontEngine.h>
#endif
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/TextLayout.h>

using namespace Kestrova::Platform;

namespace {

// A BGRA pixel block with guard bytes on every side, so that a write outside the view shows.
class TBuffer {
public:
    // The constructor fills the whole block with this byte before it sets the pixels of the view,
    // and GuardsIntact looks for it afterwards.
    static constexpr std::uint8_t Guard = 0xA5;
    static constexpr int Pad = 16;  // pixels of guard left, right, above and below

    // The stride covers the guards on both sides: 8 pixels wide gives (8 + 32) * 4 = 160 bytes,
    // and 6 rows give 160 * 38 = 6080 bytes in all. FBytes is sized from FStride, so FStride must
    // stay declared before it. The pixels start as opaque white unless a test asks for another
    // colour.
    TBuffer(int width, int height, std::uint32_t bgra = 0xFFFFFFFF)
        : FWidth(width), FHeight(height), FStride((width + 2 * Pad) * 4),
          FBytes(static_cast<std::size_t>(FStride) * (height + 2 * Pad), Guard) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, bgra);
    }

    // The first pixel lies Pad rows and Pad pixels into the block. For a view 8 pixels wide that
    // is 16 * 160 + 64 = 2624 bytes from the start.
    TPixelView View() { return TPixelView{FBytes.data() + Pad * FStride + Pad * 4, FWidth, FHeight, FStride}; }
    // The same block addressed bottom-up, as the surfaces store their rows.
    TPixelView BottomUpView() { return TPixelView{At(0, FHeight - 1), FWidth, FHeight, -FStride}; }
    // Coordinates count from the view's corner and may run from -Pad up to Pad - 1 beyond the far
    // edge, which is how GuardsIntact reaches the guards.
    std::uint8_t* At(int x, int y) { return FBytes.data() + (Pad + y) * FStride + (Pad + x) * 4; }
    std::uint32_t Get(int x, int y) {
        const std::uint8_t* p = At(x, y);
        // Blue is the lowest byte and alpha the highest. The cast on alpha keeps values of 0x80
        // and above from being shifted into the sign bit of an int.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    // The reverse of Get: 0xFF0A0B0C is stored as the bytes 0C, 0B, 0A, FF.
    void Set(int x, int y, std::uint32_t bgra) {
        std::uint8_t* p = At(x, y);
        p[0] = bgra & 0xFF, p[1] = (bgra >> 8) & 0xFF, p[2] = (bgra >> 16) & 0xFF, p[3] = bgra >> 24;
    }
    // Drawing on the canvas leaves alpha 0 behind, and the tests start from opaque pixels, so
    // alpha 0 is their mark for "painted".
    std::uint8_t Alpha(int x, int y) { return At(x, y)[3]; }

    bool GuardsIntact() {
        for (int y = -Pad; y < FHeight + Pad; ++y)
            for (int x = -Pad; x < FWidth + Pad; ++x) {
                // Pixels of the view are skipped, so drawing inside it does not count against the
                // guards.
                if (x >= 0 && x < FWidth && y >= 0 && y < FHeight) continue;
                const std::uint8_t* p = At(x, y);
                if (p[0] != Guard || p[1] != Guard || p[2] != Guard || p[3] != Guard) return false;
            }
        return true;
    }

    // The smallest rectangle holding every pixel of alpha 0 (empty when there is none).
    TRect AlphaZeroBox() {
        // The box starts inside out, so the first match sets all four sides. Right and Bottom are
        // exclusive: a single pixel at (3, 2) gives {3, 2, 4, 3}.
        TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                if (Alpha(x, y) == 0) {
                    box.Left = std::min(box.Left, x), box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1), box.Bottom = std::max(box.Bottom, y + 1);
                }
        // When nothing matched, the box is still inside out. It is turned into TRect{} so that
        // tests can compare it with an empty rectangle.
        return box.IsEmpty() ? TRect{} : box;
    }

    // Makes alpha-0 pixels opaque, as callers do after drawing text, and saves the picture,
    // optionally enlarged so that single pixels can be inspected.
    void SavePNG(const std::string& fileName, int scale = 1) {
        TPNGObject png;
        png.SetSize(FWidth * scale, FHeight * scale);
        for (int y = 0; y < FHeight * scale; ++y) {
            std::uint8_t* row = png.ScanLineForWrite(y);
            for (int x = 0; x < FWidth * scale; ++x) {
                // Each pixel becomes a square of scale by scale, because the division maps a run
                // of columns to one source column: at scale 4, columns 0 to 3 come from column 0.
                std::copy_n(At(x / scale, y / scale), 4, row + x * 4);
                // Only the copy in the picture is made opaque. The buffer keeps its alpha of 0 and
                // can still be checked after saving.
                if (row[x * 4 + 3] == 0) row[x * 4 + 3] = 255;
            }
        }
        png.SaveToFile(fileName);
    }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    int FWidth;
    int FHeight;
    // Bytes from one row to the next, guards included.
    int FStride;
    std::vector<std::uint8_t> FBytes;
};

// BGRA as the buffer stores it, from a 0x00BBGGRR colour and an alpha.
std::uint32_t Pixel(std::uint32_t rgb, std::uint8_t alpha) {
    // Red and blue change places: 0x332211 with alpha 0 becomes 0x00112233, whose lowest byte is
    // the blue 0x33.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | static_cast<std::uint32_t>(alpha) << 24;
}

// The demo form's face at a size and style, black.
void SetSans(TFont& font, int points = 8, TFontStyles style = {}) {
    font.SetName("MS Sans Serif");
    font.SetSize(points);
    // The colour is set on each call, so a test that wants another one has to set it after calling
    // SetSans.
    font.SetColor(clBlack);
    font.SetStyle(style);
}

// One line, centred vertically and cut at a word with an ellipsis when it is too long. Tests add
// dtCenter or dtRight to place it horizontally.
constexpr std::uint32_t Caption = dtWordEllipsis | dtSingleLine | dtWordBreak | dtVCenter;

}  // namespace

TEST(Canvas, FillRectPaintsTheBrushColourWithAlphaZeroInsideTheView) {
    // Painted is the part of Rect that lies in the 8 by 6 view, and it is empty where nothing may
    // change. The last case spans the whole int range, so its width does not fit in an int and
    // clipping must not depend on Right - Left.
    struct {
        TRect Rect;
        TColor Color;
        TRect Painted;
    } const cases[] = {
        {{1, 1, 3, 4}, 0x332211, {1, 1, 3, 4}},
        {{-3, -2, 4, 3}, 0x332211, {0, 0, 4, 3}},     // partly outside: clipped
        {{5, 4, 100, 100}, clBtnFace, {5, 4, 8, 6}},  // system colours resolve
        {{-10, -10, -1, -1}, 0x332211, {}},            // wholly outside
        {{4, 4, 2, 2}, 0x332211, {}},                  // inverted
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0x010203, {0, 0, 8, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << "," << c.Rect.Bottom);
        TBuffer buffer(8, 6, 0xFF0A0B0C);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        canvas.Brush().SetColor(c.Color);
        canvas.FillRect(c.Rect);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = PtInRect(c.Painted, TPoint{x, y});
                // Each pixel is compared, so this catches paint outside the rectangle as well as
                // gaps inside it.
                EXPECT_EQ(buffer.Get(x, y), inside ? Pixel(ColorToRGB(c.Color), 0) : 0xFF0A0B0Cu) << x << "," << y;
            }
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// Two separate reasons to paint nothing: first a clear brush on a live view, then a solid brush
// with no view at all. The buffer starts opaque, so a single painted pixel would give AlphaZeroBox
// something to find.
TEST(Canvas, ClearBrushAndDetachedCanvasPaintNothing) {
    TBuffer buffer(8, 6, 0xFF0A0B0C);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    canvas.Brush().SetStyle(bsClear);
    canvas.FillRect({0, 0, 8, 6});
    canvas.FrameRect({0, 0, 8, 6});
    // An empty view detaches the canvas from the buffer, and the calls below must cope with having
    // no pixels.
    canvas.SetHandle(TPixelView{});
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect({0, 0, 8, 6});
    canvas.Rectangle({0, 0, 8, 6});
    canvas.TextOutAt(0, 0, "Hello");
    TRect r{0, 0, 8, 6};
    canvas.DrawTextRect("Hello", r, Caption);
    EXPECT_EQ(buffer.AlphaZeroBox(), TRect{});
    // Measuring still works without pixels.
    EXPECT_GT(canvas.TextWidth("Hello"), 0);
    EXPECT_GT(canvas.TextHeight("W"), 0);
}

TEST(Canvas, DashedRectangleOutlinesWithThePenAndFillsWithTheBrush) {
    TBuffer buffer(40, 10, 0xFF000000);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Pen().SetStyle(psDash);
    canvas.Rectangle(canvas.ClipRect());
    const std::uint32_t pen = Pixel(ColorToRGB(clBtnShadow), 0);
    const std::uint32_t white = Pixel(0xFFFFFF, 0);
    // Dashes of 18 on and 6 off run clockwise from the top-left corner; gaps show the brush.
    struct {
        int X, Y;
        std::uint32_t Expected;
    } const cases[] = {
        {0, 0, pen},   {17, 0, pen},   {18, 0, white}, {23, 0, white}, {24, 0, pen}, {39, 0, pen},
        {39, 1, pen},  {39, 9, pen},   {38, 9, pen},   {22, 9, pen},   {21, 9, white}, {16, 9, white},
        {15, 9, pen},  {0, 8, pen},    {0, 7, pen},    {0, 6, white},  {0, 1, white},  {5, 5, white},
        {38, 8, white},
    };
    // Number the outline pixels clockwise from (0, 0): number n has the pen's colour when n mod 24
    // is below 18. (39, 1) is number 40, remainder 16, so pen; (21, 9) is number 66, remainder 18,
    // so a gap. The pattern runs on around the corners instead of starting again on each side.
    for (const auto& c : cases) EXPECT_EQ(buffer.Get(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
    EXPECT_EQ(buffer.AlphaZeroBox(), (TRect{0, 0, 40, 10}));
    // The box above shows only the extent. This loop shows that the gaps and the inside were
    // painted too, with no opaque pixel left between them.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(buffer.Alpha(x, y), 0);
}

TEST(Canvas, RectangleWithClearBrushAndWidePenLeavesTheInside) {
    TBuffer buffer(10, 10, 0xFF000000);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetWidth(2);
    canvas.Pen().SetColor(0x0000FF);
    // The two-pixel outline lies within the rectangle: it takes columns 1 and 2 on the left and 7
    // and 8 on the right. The untouched inside therefore runs from 3 to 6, the two corners checked
    // below.
    canvas.Rectangle({1, 1, 9, 9});
    EXPECT_EQ(buffer.Get(0, 0), 0xFF000000u);
    EXPECT_EQ(buffer.Get(1, 1), Pixel(0x0000FF, 0));
    EXPECT_EQ(buffer.Get(2, 5), Pixel(0x0000FF, 0));
    EXPECT_EQ(buffer.Get(7, 7), Pixel(0x0000FF, 0));
    EXPECT_EQ(buffer.Get(3, 3), 0xFF000000u);
    EXPECT_EQ(buffer.Get(6, 6), 0xFF000000u);
    EXPECT_EQ(buffer.AlphaZeroBox(), (TRect{1, 1, 9, 9}));
}

TEST(Canvas, LineToStopsBeforeTheEndPointAndStaysInTheView) {
    struct {
        TPoint From, To;
        std::vector<TPoint> Painted;
        // The wide-pen case overrides this default. Its line covers the centres 1 and 2, and the 3
        // by 3 squares around them join into columns 0 to 3 of rows 0 to 2, which makes 12 pixels.
        int Width = 1;
    } const cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{3, 4}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{-2, 2}, {2, 2}, {{0, 2}, {1, 2}}},
        {{INT_MIN, 0}, {INT_MAX, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        // A three-pixel pen stamps squares centred on the line, clipped to the view.
        {{1, 1}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}, 3},
    };
    for (const auto& c : cases) {
        TBuffer buffer(6, 5, 0xFF000000);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        canvas.Pen().SetWidth(c.Width);
        // The line begins at the point set here. That pixel is painted if it lies in the view,
        // while the end point given to LineTo is not.
        canvas.MoveTo(c.From.X, c.From.Y);
        canvas.LineTo(c.To.X, c.To.Y);
        int painted = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) painted += buffer.Alpha(x, y) == 0;
        // The count and the loop below work together: if the number is right and each listed pixel
        // is painted, no pixel outside the list can be.
        EXPECT_EQ(painted, static_cast<int>(c.Painted.size()));
        for (const TPoint& p : c.Painted) EXPECT_EQ(buffer.Get(p.X, p.Y), Pixel(0, 0)) << p.X << "," << p.Y;
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

TEST(Canvas, TextTouchesOnlyPixelsItGivesAlphaZero) {
    TBuffer buffer(80, 20, 0xFFFFFFFF);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font());
    // With a clear brush only the glyphs are drawn. A solid one would also give the background of
    // the cell alpha 0 and hide what this test looks for.
    canvas.Brush().SetStyle(bsClear);
    TRect r{2, 2, 78, 18};
    canvas.DrawTextRect("Hello, world", r, Caption);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t p = buffer.Get(x, y);
            // The first half of the rule: a pixel whose colour changed must have alpha 0. The
            // check below it covers the other half, that pixels of alpha 0 lie inside the
            // rectangle.
            if ((p & 0xFFFFFF) != 0xFFFFFF) {
                EXPECT_EQ(p >> 24, 0u) << x << "," << y;
            }
            if ((p >> 24) == 0) {
                ++ink;
                EXPECT_TRUE(PtInRect(r, TPoint{x, y}));
                // Black over white: the three bytes blend alike.
                EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
            }
        }
    // Without a lower limit the test would also pass when no text was drawn.
    EXPECT_GT(ink, 20);
    EXPECT_EQ(buffer.Get(0, 0), 0xFFFFFFFFu);
}

TEST(Canvas, TextIsClippedToTheRectangleAndTheView) {
    const std::string text = "Clipped text that is far too long";
    struct {
        TRect Rect;
        std::uint32_t Flags;
    } const cases[] = {
        {{10, 5, 40, 12}, dtSingleLine},                     // narrower and lower than the text
        {{-30, -6, 20, 8}, dtSingleLine},                    // reaches out of the view
        {{50, 10, 200, 60}, dtWordBreak | dtCenter},        // right and bottom out of the view
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Caption | dtCenter},
    };
    for (const auto& c : cases) {
        TBuffer buffer(60, 20, 0xFFFFFFFF);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        SetSans(canvas.Font(), 10);
        canvas.Brush().SetStyle(bsClear);
        // DrawTextRect takes the rectangle by reference and can write to it, so it gets a copy.
        // Without dtCalcRect the copy has to come back unchanged, which is checked at the end of
        // the loop.
        TRect r = c.Rect;
        canvas.DrawTextRect(text, r, c.Flags);
        const TRect box = buffer.AlphaZeroBox();
        EXPECT_FALSE(box.IsEmpty());
        // The intersection equals the box only when the box lies wholly inside the rectangle.
        EXPECT_EQ(IntersectRect(box, c.Rect), box);
        EXPECT_TRUE(buffer.GuardsIntact());
        EXPECT_EQ(r, c.Rect);
    }
    // TextOutAt is clipped to the view only, however large the text.
    TBuffer buffer(30, 10, 0xFFFFFFFF);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font(), 12);
    canvas.TextOutAt(-5, -4, text);
    // A start this close to the ends of the int range would overflow if the text's width were
    // simply added to it.
    canvas.TextOutAt(INT_MAX - 3, INT_MIN, text);
    canvas.Font().SetHeight(-400);
    // Glyphs 400 pixels high start far above and to the left of a 30 by 10 view, so each of them
    // has to be cut on several sides.
    canvas.TextOutAt(-100, -150, "W&");
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_EQ(buffer.Alpha(0, 0), 0);  // the solid brush filled the cell
}

TEST(Canvas, DrawTextAlignsTheLineInTheRectangle) {
    const TRect r{4, 3, 124, 27};
    struct {
        std::uint32_t Flags;
    } const cases[] = {{dtLeft}, {dtCenter}, {dtRight}};
    // The three flags share the caption's vertical centring, so only the horizontal placement
    // differs from round to round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        TBuffer buffer(128, 30, 0xFFFFFFFF);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        SetSans(canvas.Font(), 9);
        canvas.Brush().SetStyle(bsClear);
        TRect rect = r;
        const int height = canvas.DrawTextRect("HIH", rect, c.Flags | Caption);
        const int lineHeight = canvas.TextHeight("W");
        EXPECT_EQ(height, lineHeight);
        const TRect box = buffer.AlphaZeroBox();
        const int width = canvas.TextWidth("HIH");
        // The expected cell comes from the layout helpers LineLeft and TextTop, and the ink found
        // in the buffer is then held against it.
        const int cellLeft = LineLeft(r, width, c.Flags);
        const int cellTop = TextTop(r, lineHeight, 1, c.Flags | Caption);
        // The rectangle is 24 high, so a line height of 13 would leave (24 - 13) / 2 = 5 rows
        // above the text and put the cell's top at 3 + 5 = 8.
        EXPECT_EQ(cellTop, r.Top + (r.Height() - lineHeight) / 2);
        // The ink lies in the line's cell; "H" and "I" have small, even side bearings.
        EXPECT_GE(box.Left, cellLeft);
        EXPECT_LE(box.Right, cellLeft + width);
        EXPECT_GE(box.Top, cellTop);
        EXPECT_LE(box.Bottom, cellTop + lineHeight);
        if (c.Flags == dtLeft) {
            EXPECT_LE(box.Left - r.Left, 2);
        }
        if (c.Flags == dtRight) {
            EXPECT_LE(r.Right - box.Right, 2);
        }
        if (c.Flags == dtCenter) {
            // The sum of both edges is twice the middle, so a difference of 2 here means the text
            // is at most one pixel off centre.
            EXPECT_LE(std::abs((box.Left + box.Right) - (r.Left + r.Right)), 2);
        }
    }
}

#ifndef _WIN32
// Measures with the FreeType engine, the Linux text face.
TEST(Canvas, WordEllipsisFitsTheRectangleAndEndsWithDots) {
    TCanvas canvas;
    SetSans(canvas.Font(), 8, {fsBold});
    const auto instance = FontEngine().Instance(canvas.Font());
    TFontInstance& font = *instance;
    // The lambda holds a reference to the font, which stays valid because instance keeps the font
    // alive until the end of the test.
    const TAdvanceFunction advance = [&font](char32_t c) { return font.Advance(c); };
    const std::string text = "Switch the skin on and off again";
    const int full = canvas.TextWidth(text);
    // The widths go from one pixel short of the full text down to hardly more than the dots. The
    // fourth is one pixel too narrow for the first word with its dots, so there the cut has to
    // fall inside a word.
    for (const int width : {full - 1, full / 2, full / 4, canvas.TextWidth("Switch...") - 1,
                            canvas.TextWidth("...") + 1}) {
        SCOPED_TRACE(width);
        const auto lines = LayoutText(DecodeUtf8(text), Caption, width, advance);
        ASSERT_EQ(lines.size(), 1u);
        const std::u32string& shown = lines[0].Text;
        EXPECT_LE(lines[0].Width, width);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), U"...");
        const std::u32string kept = shown.substr(0, shown.size() - 3);
        const std::u32string whole = DecodeUtf8(text);
        // What stands before the dots must be the unchanged beginning of the text.
        EXPECT_EQ(whole.substr(0, kept.size()), kept);
        // Whole words are kept where at least one fits.
        if (width >= canvas.TextWidth("Switch...")) {
            // If the next character of the full text is the space, the cut came right after a
            // complete word.
            EXPECT_EQ(whole[kept.size()], U' ');
        }

        TBuffer buffer(200, 20, 0xFFFFFFFF);
        canvas.SetHandle(buffer.View());
        canvas.Brush().SetStyle(bsClear);
        TRect r{0, 0, width, 20};
        canvas.DrawTextRect(text, r, Caption);
        EXPECT_LE(buffer.AlphaZeroBox().Right, width);
        // The canvas outlives the buffer, which ends with this round, so it must let go of the
        // pixels before measuring goes on.
        canvas.SetHandle(TPixelView{});
    }
    // The canvas measures shaped text (kerned), as DrawTextRect lays it out.
    TRect measured{0, 0, 1000, 20};
    canvas.DrawTextRect(text, measured, dtSingleLine | dtCalcRect);
    EXPECT_EQ(full, measured.Right);
}
#endif

TEST(Canvas, CalcRectMeasuresWithoutDrawing) {
    TBuffer buffer(100, 60, 0xFFFFFFFF);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font());
    const int lineHeight = canvas.TextHeight("W");
    // The rectangle starts without any size. Left and Top stay where they are, and the measured
    // width and height are added to them.
    TRect r{5, 7, 5, 7};
    EXPECT_EQ(canvas.DrawTextRect("One line", r, dtSingleLine | dtCalcRect), lineHeight);
    EXPECT_EQ(r, (TRect{5, 7, 5 + canvas.TextWidth("One line"), 7 + lineHeight}));
    // The width holds exactly two words, so the four words below need two lines. The height of 0
    // does not limit the result.
    TRect wrap{0, 0, canvas.TextWidth("alpha beta"), 0};
    EXPECT_EQ(canvas.DrawTextRect("alpha beta alpha beta", wrap, dtWordBreak | dtCalcRect), 2 * lineHeight);
    EXPECT_EQ(wrap.Bottom, 2 * lineHeight);
    EXPECT_LE(wrap.Right, canvas.TextWidth("alpha beta"));
    // The canvas had live pixels all the time, so this shows that dtCalcRect kept the calls from
    // drawing.
    EXPECT_EQ(buffer.AlphaZeroBox(), TRect{});
}

TEST(Canvas, SolidBrushFillsTheTextCell) {
    TBuffer buffer(60, 20, 0xFF000000);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font());
    canvas.Font().SetColor(clWhite);
    canvas.Brush().SetColor(0x0000FF);
    canvas.TextOutAt(3, 2, "Ab");
    const TRect cell = Bounds(3, 2, canvas.TextWidth("Ab"), canvas.TextHeight("Ab"));
    // Equality, and not mere containment: the brush has to reach each edge of the measured cell
    // without going past it.
    EXPECT_EQ(buffer.AlphaZeroBox(), cell);
    EXPECT_EQ(buffer.Get(cell.Left, cell.Top), Pixel(0x0000FF, 0));
    // Clear brush: only ink.
    TBuffer clear(60, 20, 0xFF000000);
    canvas.SetHandle(clear.View());
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOutAt(3, 2, "Ab");
    const TRect ink = clear.AlphaZeroBox();
    EXPECT_FALSE(ink.IsEmpty());
    // Ink that covered the whole cell would mean the background had been painted in spite of the
    // clear brush.
    EXPECT_NE(ink, cell);
    EXPECT_EQ(IntersectRect(ink, cell), ink);
}

TEST(Canvas, UnderlineAndStrikeOutDrawLinesAcrossTheText) {
    for (const TFontStyle style : {fsUnderline, fsStrikeOut}) {
        TBuffer buffer(80, 20, 0xFFFFFFFF);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        SetSans(canvas.Font(), 10, {style});
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOutAt(2, 1, "a b c");
        const int width = canvas.TextWidth("a b c");
        // Some row is fully inked across the text's advance, gaps between letters included.
        bool line = false;
        for (int y = 0; y < 20 && !line; ++y) {
            bool full = true;
            // The text has spaces, and letters leave their columns empty. Only a drawn line can
            // make a row pure ink over the full width.
            for (int x = 2; x < 2 + width; ++x) full = full && buffer.Get(x, y) == Pixel(0, 0);
            line = full;
        }
        EXPECT_TRUE(line) << style;
    }
    // A '&' prefix underlines its character only.
    TBuffer buffer(80, 20, 0xFFFFFFFF);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font(), 10);
    canvas.Brush().SetStyle(bsClear);
    TRect r{0, 0, 80, 20};
    // The two spaces after "W" leave room to see where the underline stops.
    canvas.DrawTextRect("&W  x", r, dtSingleLine);
    const int w = canvas.TextWidth("W");
    bool under = false;
    for (int y = 0; y < 20 && !under; ++y) {
        bool full = true;
        for (int x = 0; x < w; ++x) full = full && buffer.Get(x, y) == Pixel(0, 0);
        // The row must be inked across the whole of "W" and still be untouched two pixels further
        // on, inside the spaces. A line under the entire text would fail the second part.
        under = full && buffer.Alpha(w + 2, y) != 0;
    }
    EXPECT_TRUE(under);
}

#ifndef _WIN32
// The FreeType engine and its fontconfig matching: the Linux text face.
TEST(Canvas, MetricsFollowTheFontHeight) {
    TCanvas canvas;
    SetSans(canvas.Font(), 8);
    // At the usual 96 dots per inch, 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
    EXPECT_EQ(FontEngine().Instance(canvas.Font())->PixelSize(), 11);
    const int h8 = canvas.TextHeight("W");
    EXPECT_GE(h8, 12);
    EXPECT_LE(h8, 15);
    // A positive height is the cell height.
    canvas.Font().SetHeight(20);
    EXPECT_NEAR(canvas.TextHeight("W"), 20, 1);
    canvas.Font().SetHeight(-22);
    EXPECT_GT(canvas.TextWidth("Hello"), 0);
    // A tolerance of 0 asks for equal widths: doubling the text exactly doubles its measure.
    EXPECT_NEAR(canvas.TextWidth("HelloHello"), 2 * canvas.TextWidth("Hello"), 0);
    // Bold text is wider, whether the face is bold or emboldened.
    SetSans(canvas.Font(), 8);
    const int regular = canvas.TextWidth("Example text");
    SetSans(canvas.Font(), 8, {fsBold});
    EXPECT_GT(canvas.TextWidth("Example text"), regular);
    // A hostile size is bounded.
    canvas.Font().SetHeight(INT_MIN + 1);
    EXPECT_EQ(FontEngine().Instance(canvas.Font())->PixelSize(), TFontEngine::MaxPixelSize);
    canvas.Font().SetHeight(INT_MAX);
    // A positive height counts the whole cell, so the pixel size derived from it may end up below
    // the limit. That is why this check is "at most" while the one before asks for equality.
    EXPECT_LE(FontEngine().Instance(canvas.Font())->PixelSize(), TFontEngine::MaxPixelSize);
    EXPECT_GT(canvas.TextWidth("x"), 0);
}

TEST(FontEngine, ResolvesWindowsFaceNamesToAnInstalledSansFace) {
    for (const char* name : {"MS Sans Serif", "Tahoma", "Arial", "No Such Face Anywhere"}) {
        SCOPED_TRACE(name);
        for (const bool bold : {false, true}) {
            const TFaceMatch match = FontEngine().Resolve(name, bold, false);
            EXPECT_TRUE(std::filesystem::exists(match.File)) << match.File;
            // The name is looked up as a plain piece of text, so any family with "Serif" in it
            // fails, "Sans Serif" included.
            EXPECT_EQ(match.Family.find("Serif"), std::string::npos) << match.Family;
            TFont font;
            font.SetName(name);
            font.SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
            EXPECT_TRUE(FontEngine().Instance(font)->Valid());
        }
    }
    // Italic comes from an italic face or is slanted.
    const TFaceMatch italic = FontEngine().Resolve("Tahoma", false, true);
    // Either the upright file is reused and marked as oblique, or a different file was found.
    EXPECT_TRUE(italic.Oblique || italic.File != FontEngine().Resolve("Tahoma", false, false).File);
}

// Italic text leans and bold text is heavier on every machine, whether the installed fonts hold
// such faces or the engine has to slant or embolden the upright regular one. Measured on the ink of
// a tall "l": the mean column of its top rows against its bottom rows, and its ink count.
TEST(FontEngine, ItalicLeansAndBoldIsHeavierWithOrWithoutSuchFaces) {
    struct TInk {
        double Lean = 0;  // mean ink column of the top quarter minus that of the bottom quarter
        int Count = 0;    // pixels of ink
    };
    auto ink = [](TFontStyles style) {
        TBuffer buffer(60, 80);
        TCanvas canvas;
        canvas.SetHandle(buffer.View());
        SetSans(canvas.Font(), 40, style);
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOutAt(10, 0, "l");
        // First and last row with ink. They start crossed over, so a blank picture is recognised
        // below by bottom being less than top.
        int top = INT_MAX, bottom = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x)
                if (buffer.Alpha(x, y) == 0) top = std::min(top, y), bottom = std::max(bottom, y);
        TInk result;
        // A blank picture returns a count of 0, which the ASSERT after the three measurements
        // reports as a missing font.
        if (bottom < top) return result;
        // At least one row, so that very low ink is still measured. Ink 40 rows high is compared
        // over its top 10 and bottom 10 rows.
        const int quarter = std::max(1, (bottom - top + 1) / 4);
        auto meanColumn = [&](int from, int to) {
            double sum = 0;
            int n = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < 60; ++x)
                    if (buffer.Alpha(x, y) == 0) sum += x, ++n;
            return n == 0 ? 0.0 : sum / n;
        };
        // Positive means that the top lies further right than the bottom. The upper ends are
        // exclusive, hence bottom + 1.
        result.Lean = meanColumn(top, top + quarter) - meanColumn(bottom + 1 - quarter, bottom + 1);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x) result.Count += buffer.Alpha(x, y) == 0;
        return result;
    };
    const TInk regular = ink({});
    const TInk italic = ink({fsItalic});
    const TInk bold = ink({fsBold});
    ASSERT_GT(regular.Count, 0) << "no sans face is installed (scripts/setup.sh installs fonts-dejavu-core)";
    EXPECT_LT(std::abs(regular.Lean), 1.0);
    EXPECT_GT(italic.Lean, 4.0) << "italic text is upright";
    // The limit is worked out in whole numbers: 200 pixels of regular ink ask for more than 250 in
    // bold.
    EXPECT_GT(bold.Count, regular.Count * 5 / 4) << "bold text is no heavier than regular";
}

TEST(FontEngine, AHeldFaceOutlivesTheCacheTurningOver) {
    TFont font;
    SetSans(font, 8);
    const auto held = FontEngine().Instance(font);
    const std::int32_t advance = held->Advance(U'W');
    // Heights from -60 to -11 request fifty other sizes, enough to push older entries out of the
    // cache while held is still in use.
    for (int height = -60; height < -10; ++height) {
        TFont other;
        other.SetHeight(height);
        EXPECT_GT(FontEngine().Instance(other)->Advance(U'W'), 0);
    }
    EXPECT_EQ(held->Advance(U'W'), advance);
    // The face is asked for again, so a newly built instance must give the same advance as the one
    // that was held.
    EXPECT_EQ(FontEngine().Instance(font)->Advance(U'W'), advance);
}

TEST(FontEngine, RendersCyrillicWithRealGlyphs) {
    TFont font;
    SetSans(font, 8, {fsBold});
    const auto held = FontEngine().Instance(font);
    TFontInstance& instance = *held;
    for (const char32_t c : DecodeUtf8("Текущее время: 12:34:56 ЁЖЩЯ ёжщя")) {
        const TGlyph& g = instance.Glyph(c);
        EXPECT_NE(g.Index, 0u) << static_cast<std::uint32_t>(c);
        EXPECT_GT(g.Advance, 0);
        // A space has an advance but no ink, so it is left out of the coverage check.
        if (c != U' ') {
            EXPECT_TRUE(std::any_of(g.Coverage.begin(), g.Coverage.end(), [](auto v) { return v > 0; }));
        }
    }
}
#endif

#ifndef _WIN32
// A golden picture of FreeType text; GDI text on Windows has none.
TEST(Canvas, CaptionOverAGradient) {
    const int width = 180;
    const int height = 20;
    TBuffer buffer(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The value rises from 40 at the left to 40 + 179 * 160 / 180 = 199 at the right.
            const auto v = static_cast<std::uint32_t>(40 + x * 160 / width);
            // Red follows the value and green half of it, while blue falls from 180 to 101. The
            // text is therefore blended over a different colour in each part of the picture.
            buffer.Set(x, y, 0xFF000000u | (v << 16) | ((v / 2) << 8) | (200 - v / 2));
        }
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    SetSans(canvas.Font(), 8, {fsBold});
    canvas.Font().SetColor(clWhite);
    canvas.Brush().SetStyle(bsClear);
    TRect r{4, 0, width - 4, height};
    canvas.DrawTextRect("Текущее время: 12:34:56", r, Caption | dtCenter);
    const TRect box = buffer.AlphaZeroBox();
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_LE(std::abs((box.Left + box.Right) - (r.Left + r.Right)), 3);
    // The pictures are saved before the comparison, so they can be looked at when it fails. The
    // enlarged one is not compared with anything.
    buffer.SavePNG("caption.png");
    buffer.SavePNG("caption-x4.png", 4);

    // The picture depends on the installed fonts and FreeType: it is compared with the golden only
    // where the caption resolves to the face the golden was made with.
    const std::string golden = std::string(KESTROVA_FIXTURES) + "/gfx/caption.png";
    if (const std::string family = FontEngine().Instance(canvas.Font())->Match().Family; family != "DejaVu Sans")
        GTEST_FAIL() << "the golden was made with DejaVu Sans, but the caption face is " << family
                     << " (fonts-dejavu-core, installed by scripts/setup.sh)";
    TPNGObject expected;
    expected.LoadFromFile(golden);
    ASSERT_EQ(expected.Width(), width);
    ASSERT_EQ(expected.Height(), height);
    TPNGObject actual;
    // The saved file is read back, so both sides of the comparison have been through the same
    // picture format.
    actual.LoadFromFile("caption.png");
    int differing = 0;
    for (int y = 0; y < height; ++y)
        differing += !std::equal(actual.ScanLine(y), actual.ScanLine(y) + width * 4, expected.ScanLine(y));
    EXPECT_EQ(differing, 0);
}
#endif

TEST(Canvas, DesignPlaceholderAndTextSampler) {
    // The design-time placeholder: a dashed white rectangle with the control's name centred.
    TBuffer buffer(160, 120, 0xFFF0F0F0);
    TCanvas canvas;
    canvas.SetHandle(buffer.View());
    const TRect control{0, 0, 120, 25};
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Pen().SetStyle(psDash);
    // The canvas still has its solid white brush here, so the frame's inside and the gaps between
    // the dashes turn white.
    canvas.Rectangle(control);
    SetSans(canvas.Font());
    const int th = canvas.TextHeight("W");
    const int tw = canvas.TextWidth("KestrovaButton1");
    // The name is centred by its measured size, using whole pixels.
    canvas.TextOutAt((control.Width() - tw) / 2, (control.Height() - th) / 2, "KestrovaButton1");
    // The solid brush painted the text cell over the white fill: the cell is inside the frame.
    EXPECT_EQ(buffer.Get((control.Width() - tw) / 2, (control.Height() - th) / 2), Pixel(0xFFFFFF, 0));

    // Wrapped, cut, underlined and prefixed text below it, for the eye.
    canvas.Brush().SetStyle(bsClear);
    TRect wrap{2, 30, 100, 70};
    canvas.DrawTextRect("Word wrapping keeps whole words together", wrap, dtWordBreak);
    TRect cut{2, 72, 100, 86};
    canvas.DrawTextRect("An ellipsis cuts this long line", cut, Caption);
    SetSans(canvas.Font(), 9, {fsUnderline});
    canvas.TextOutAt(2, 88, "Underlined");
    SetSans(canvas.Font(), 9, {fsItalic, fsStrikeOut});
    canvas.TextOutAt(80, 88, "Struck");
    SetSans(canvas.Font(), 9);
    TRect prefix{2, 104, 158, 120};
    canvas.DrawTextRect("&Open && close", prefix, dtSingleLine | dtRight);
    // The prefixed line is aligned to the right in a rectangle that ends at 158, which makes it
    // the text that comes closest to this limit.
    EXPECT_LE(buffer.AlphaZeroBox().Right, 158);
    buffer.SavePNG("sampler-x3.png", 3);
}

TEST(Canvas, BottomUpRowsGetTheSamePicture) {
    TBuffer topDown(70, 16);
    TBuffer bottomUp(70, 16);
    for (TBuffer* buffer : {&topDown, &bottomUp}) {
        TCanvas canvas;
        // Both views cover the same kind of block, but the second starts at the last row in memory
        // and steps backwards with a negative stride.
        canvas.SetHandle(buffer == &topDown ? buffer->View() : buffer->BottomUpView());
        SetSans(canvas.Font(), 8, {fsUnderline});
        canvas.Brush().SetStyle(bsClear);
        // The rectangle begins above and to the left of the view, so the clipping is compared for
        // both row orders as well.
        TRect r{-3, -2, 60, 14};
        canvas.DrawTextRect("Ёлка gyp", r, Caption | dtCenter);
        canvas.MoveTo(0, 15);
        // The line climbs across the whole view. A canvas that mixed up the row order would draw
        // it falling.
        canvas.LineTo(70, 0);
        EXPECT_TRUE(buffer->GuardsIntact());
    }
    const TPixelView a = topDown.View();
    const TPixelView b = bottomUp.BottomUpView();
    // Row(y) counts from the top of the picture in both views, so equal rows mean equal pictures
    // although the bytes lie in opposite order in memory.
    for (int y = 0; y < 16; ++y) EXPECT_TRUE(std::equal(a.Row(y), a.Row(y) + 70 * 4, b.Row(y))) << y;
    // Two blank pictures would be equal too, so this makes sure something was drawn.
    EXPECT_FALSE(topDown.AlphaZeroBox().IsEmpty());
}
