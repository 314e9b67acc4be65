// TCanvas: drawing onto a 32-bit BGRA pixel block with a font, a brush and a pen, at 96 pixels per
// inch. Like the host drawing it stands for, every pixel it paints gets alpha 0; callers that need
// those pixels visible make them opaque afterwards. Coordinates are logical pixels: the canvas's grid
// turns them into the block's device pixels (one to one at scale 1), and text is shaped and drawn at
// the device resolution, its font height multiplied by the scale, so that it is sharp at any scale.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string>

#include <kestrova/gfx/Font.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

class TTextFace;

// DrawTextRect flags.
inline constexpr std::uint32_t dtLeft = 0x0;
inline constexpr std::uint32_t dtCenter = 0x1;
inline constexpr std::uint32_t dtRight = 0x2;
inline constexpr std::uint32_t dtVCenter = 0x4;
inline constexpr std::uint32_t dtBottom = 0x8;
inline constexpr std::uint32_t dtWordBreak = 0x10;
inline constexpr std::uint32_t dtSingleLine = 0x20;
inline constexpr std::uint32_t dtCalcRect = 0x400;
inline constexpr std::uint32_t dtNoPrefix = 0x800;
inline constexpr std::uint32_t dtEndEllipsis = 0x8000;
inline constexpr std::uint32_t dtWordEllipsis = 0x40000;

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psClear };

class KESTROVA_API TBrush : public TPersistent {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value) { FStyle = value; }
    void Assign(const TPersistent& source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class KESTROVA_API TPen : public TPersistent {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value) { FStyle = value; }
    int Width() const { return FWidth; }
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

    // The pixel block drawn into. An empty view detaches the canvas: drawing then does nothing and
    // measuring still works.
    const TPixelView& Handle() const { return FHandle; }
    void SetHandle(const TPixelView& view) { FHandle = view; }
    // How the logical coordinates given to the canvas become the block's pixels (identity by default).
    const TPixelGrid& Grid() const { return FGrid; }
    void SetGrid(const TPixelGrid& grid) { FGrid = grid; }

    TFont& Font() { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }
    TBrush& Brush() { return FBrush; }
    TPen& Pen() { return FPen; }
    // The drawable area: the logical pixels that show on the block.
    TRect ClipRect() const;

    // Text is UTF-8. Widths and heights are in logical pixels for the current font (the device
    // measure divided by the scale, rounded up).
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TSize TextExtent(const std::string& text);
    // Draws one line with its top-left at (x, y); with a solid brush the text cell is filled first.
    void TextOutAt(int x, int y, const std::string& text);
    // Formats text in rect by flags (the dt constants). Returns the height of the text drawn. With dtCalcRect
    // nothing is drawn and rect's right and bottom are set to fit the text.
    int DrawTextRect(const std::string& text, TRect& rect, std::uint32_t flags);

    // Fills rect with the brush colour (nothing with a clear brush).
    void FillRect(const TRect& rect);
    // Outlines rect with the pen and fills its inside with the brush.
    void Rectangle(const TRect& rect);
    // A frame one logical pixel wide in the brush colour.
    void FrameRect(const TRect& rect);
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), excluding the end point; the pen position moves there.
    void LineTo(int x, int y);

private:
    // The device pixels of the whole block, and the face of the font as the block's scale draws it.
    TRect DeviceClip() const { return TRect{0, 0, FHandle.Width, FHandle.Height}; }
    std::unique_ptr<TTextFace> OpenFace() const;
    // A device length as the logical one the callers measure in.
    std::int32_t LogicalLength(std::int64_t device) const;

    TPixelView FHandle;
    TPixelGrid FGrid;
    TFont FFont;
    TBrush FBrush;
    TPen FPen;
    TPoint FPenPos;
};

}  // namespace Kestrova::Platform
