// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TCanvas
/// TCanvas: drawing onto a 32-bit BGRA pixel block with a font, a brush and a pen, at 96 pixels per
/// inch. Like the host drawing it stands for, every pixel it paints gets alpha 0; callers that need
/// those pixels visible make them opaque afterwards.
///
/// Coordinates are logical pixels: the canvas's grid turns them into the block's device pixels (one
/// to one at scale 1), and text is shaped and drawn at the device resolution, its font height
/// multiplied by the scale, so that it is sharp at any scale.
///
/// A canvas draws in the pixels of its pixel block and owns its font, brush and pen; it does not
/// own the block.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string>

#include <kestrova/gfx/Font.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/SystemColors.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

class TTextFace;

/// DrawTextRect flags.
/// Left-aligned (the default, no bit).
inline constexpr std::uint32_t dtLeft = 0x0;
/// Centred horizontally.
inline constexpr std::uint32_t dtCenter = 0x1;
/// Right-aligned.
inline constexpr std::uint32_t dtRight = 0x2;
/// Centred vertically (single line).
inline constexpr std::uint32_t dtVCenter = 0x4;
/// Aligned to the bottom (single line).
inline constexpr std::uint32_t dtBottom = 0x8;
/// Breaks lines at word boundaries to fit the rectangle's width.
inline constexpr std::uint32_t dtWordBreak = 0x10;
/// One line: line breaks in the text are not honoured.
inline constexpr std::uint32_t dtSingleLine = 0x20;
/// Measures only: nothing is drawn and the rectangle is set to fit the text.
inline constexpr std::uint32_t dtCalcRect = 0x400;
/// '&' is drawn as it stands instead of marking an accelerator.
inline constexpr std::uint32_t dtNoPrefix = 0x800;
/// Ends a line that does not fit with an ellipsis.
inline constexpr std::uint32_t dtEndEllipsis = 0x8000;
/// Ends a word that does not fit with an ellipsis.
inline constexpr std::uint32_t dtWordEllipsis = 0x40000;

/// How a brush fills: solid in its colour, or not at all.
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };
/// How a pen draws lines: solid, dashed, dotted, or not at all.
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psClear };

/// The fill colour and style of a TCanvas. Owned by the canvas.
class KESTROVA_API TBrush : public TPersistent {
public:
    /// The fill colour (default clWhite).
    TColor Color() const { return FColor; }
    /// Sets the fill colour.
    void SetColor(TColor value) { FColor = value; }
    /// Solid or clear (default bsSolid).
    TBrushStyle Style() const { return FStyle; }
    /// Sets the fill style.
    void SetStyle(TBrushStyle value) { FStyle = value; }
    void Assign(const TPersistent& source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

/// The line colour, style and width of a TCanvas. Owned by the canvas.
class KESTROVA_API TPen : public TPersistent {
public:
    /// The line colour (default clBlack).
    TColor Color() const { return FColor; }
    /// Sets the line colour.
    void SetColor(TColor value) { FColor = value; }
    /// The line style (default psSolid).
    TPenStyle Style() const { return FStyle; }
    /// Sets the line style.
    void SetStyle(TPenStyle value) { FStyle = value; }
    /// The line width in pixels, at least 1.
    int Width() const { return FWidth; }
    /// Sets the line width; values below 1 become 1.
    void SetWidth(int value) { FWidth = value < 1 ? 1 : value; }
    void Assign(const TPersistent& source) override;

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

class KESTROVA_API TCanvas : public TObject {
public:
    TCanvas() = default;

    /// The pixel block drawn into. An empty view detaches the canvas: drawing then does nothing and
    /// measuring still works.
    const TPixelView& Handle() const { return FHandle; }
    /// Attaches the canvas to view; the caller keeps the pixels alive while the canvas draws into them.
    void SetHandle(const TPixelView& view) { FHandle = view; }
    /// How the logical coordinates given to the canvas become the block's device pixels (identity by
    /// default).
    const TPixelGrid& Grid() const { return FGrid; }
    /// Sets the grid the canvas draws and measures on; a copy is kept.
    void SetGrid(const TPixelGrid& grid) { FGrid = grid; }

    /// The font text is drawn and measured with; owned by the canvas.
    TFont& Font() { return FFont; }
    /// Copies font's attributes into the canvas's font.
    void SetFont(const TFont& font) { FFont.Assign(font); }
    /// The brush; owned by the canvas.
    TBrush& Brush() { return FBrush; }
    /// The pen; owned by the canvas.
    TPen& Pen() { return FPen; }
    /// What the system colours of the font, brush and pen stand for; the light theme until set.
    const TSystemColors& SystemColors() const { return FSystemColors; }
    /// Sets what the system colours stand for in what the canvas draws next.
    void SetSystemColors(const TSystemColors& value) { FSystemColors = value; }
    /// The drawable area, in logical pixels: those that show on the block through the canvas's grid
    /// (the whole block at scale 1).
    TRect ClipRect() const;

    /// Text is UTF-8. Widths and heights are in logical pixels for the current font (the device
    /// measure divided by the scale, rounded up).
    int TextWidth(const std::string& text);
    /// The height of one line of text in the current font, in pixels.
    int TextHeight(const std::string& text);
    /// The width and line height of text in the current font, in pixels.
    TSize TextExtent(const std::string& text);
    /// Draws one line with its top-left at (x, y); with a solid brush the text cell is filled first.
    void TextOutAt(int x, int y, const std::string& text);
    /// Formats text in rect by flags (the dt constants). Returns the height of the text drawn. With dtCalcRect
    /// nothing is drawn and rect's right and bottom are set to fit the text.
    int DrawTextRect(const std::string& text, TRect& rect, std::uint32_t flags);

    /// Fills rect with the brush colour (nothing with a clear brush).
    void FillRect(const TRect& rect);
    /// Outlines rect with the pen and fills its inside with the brush.
    void Rectangle(const TRect& rect);
    /// A frame one logical pixel wide in the brush colour.
    void FrameRect(const TRect& rect);
    /// Moves the pen position to (x, y) without drawing.
    void MoveTo(int x, int y);
    /// A line from the pen position to (x, y), excluding the end point; the pen position moves there.
    void LineTo(int x, int y);

private:
    // A face for the text drawn: the canvas's font with its colour resolved through SystemColors,
    // its height scaled to the block's device pixels.
    std::unique_ptr<TTextFace> OpenDrawingFace() const;
    // The device pixels of the whole block, and the face of the font as the block's scale measures it.
    TRect DeviceClip() const { return TRect{0, 0, FHandle.Width, FHandle.Height}; }
    std::unique_ptr<TTextFace> OpenFace() const;
    // Gives font the height it has on the block's device pixels (unchanged at scale 1).
    void ScaleToDevice(TFont& font) const;
    // A device length as the logical one the callers measure in.
    std::int32_t LogicalLength(std::int64_t device) const;

    TPixelView FHandle;
    TPixelGrid FGrid;
    TFont FFont;
    TBrush FBrush;
    TPen FPen;
    TPoint FPenPos;
    TSystemColors FSystemColors;
};

}  // namespace Kestrova::Platform
