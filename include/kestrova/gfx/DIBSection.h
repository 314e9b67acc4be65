// SPDX-License-Identifier: MIT
/// \class Kestrova::TDIBSection
/// TDIBSection: the 32-bit surface everything is composed on. Pixels are blue, green, red, alpha
/// bytes, rows are stored bottom-up, and the surface copies, scales, blends and tiles pictures into
/// itself; its canvas draws text into the same pixel block.
///
/// The surface owns its pixel block and its canvas; sizes and rectangles are in the surface's own
/// pixels (a form's composite surface is in device pixels). Not thread-safe.
#pragma once

#include <kestrova/core/Config.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/core/Object.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>

namespace Kestrova {

class KESTROVA_API TDIBSection : public Platform::TObject {
public:
    /// Largest surface accepted, per side and in all; larger requests are refused like invalid ones.
    static constexpr std::int32_t MaxSide = 32767;
    /// The largest number of pixels, width times height.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

    TDIBSection() = default;
    ~TDIBSection() override;

    /// The width in pixels; 0 while empty.
    std::int32_t Width() const { return FWidth; }
    /// The height in pixels; 0 while empty.
    std::int32_t Height() const { return FHeight; }
    /// Bits per pixel: 32 once sized, 0 while empty.
    std::int32_t BitCount() const { return FBitCount; }
    /// First byte of the pixel block (the bottom row); null while the surface is empty.
    std::uint8_t* Bits() const { return FBits; }
    /// The text canvas drawing into the pixel block; null while the surface is empty. It draws on the
    /// surface's grid.
    Platform::TCanvas* Canvas() const { return FCanvas.get(); }
    /// How logical coordinates become this surface's device pixels, for its canvas and for the callers
    /// that compose it (identity, the default, for a surface at scale 1). Kept through SetSize.
    const Platform::TPixelGrid& Grid() const { return FGrid; }
    /// Sets the grid the surface and its canvas draw on; the pixels are kept as they are.
    void SetGrid(const Platform::TPixelGrid& grid);
    /// The pixel block as a top-down view (negative stride); empty while the surface is empty.
    Platform::TPixelView View() const;

    /// Gives the surface a zero-filled block of width x height pixels (the current block is reused
    /// when it fits and is not much larger). Refuses (false, nothing changed) a
    /// bit count other than 32, a side of 0 or less, or a size beyond MaxSide / MaxPixels. When the
    /// memory cannot be had it returns false with the surface left empty.
    bool SetSize(std::int32_t width, std::int32_t height, std::int32_t bitCount);
    /// Sizes the surface like SetSize but leaves the pixels undefined, for a caller that clears or
    /// overwrites every one of them before they are read.
    bool SetSizeUncleared(std::int32_t width, std::int32_t height, std::int32_t bitCount);
    /// Sets every byte of the pixel block to 0 (transparent black).
    void Clear();
    /// Sets every pixel of rect, clipped to the surface, to 0 (transparent black).
    void Clear(Platform::TRect rect);
    /// Releases the pixel block and the canvas; the surface is empty afterwards.
    void FreeSurface();
    /// Address of row (0 = top); null while empty. Callers keep 0 <= row < Height().
    std::uint8_t* ScanLine(std::int32_t row) const;
    /// The size of the pixel block in bytes: Width() * Height() * 4.
    std::int64_t ImageSize() const;
    /// The whole surface as a rectangle: (0, 0, Width(), Height()).
    Platform::TRect GetBounds() const;

    /// Becomes a copy of source, size, pixels and grid; an empty source leaves the surface as it was.
    void CopyFrom(const TDIBSection& source);
    /// Copies the pixels of sourceRect, scaled nearest-neighbour, into destRect, alpha included.
    void StretchCopy(Platform::TRect destRect, const TDIBSection& source, Platform::TRect sourceRect);
    /// Blends the pixels of sourceRect of image, scaled nearest-neighbour, into destRect.
    void StretchDrawPNG(Platform::TRect destRect, const Platform::TPNGObject* image, Platform::TRect sourceRect,
                        bool writeAlpha);
    /// Fills destRect with unscaled copies of sourceRect of image, blended like StretchDrawPNG.
    void TileDrawPNG(Platform::TRect destRect, const Platform::TPNGObject* image, Platform::TRect sourceRect,
                     bool writeAlpha);
    /// Draws sourceRect of image into destRect (device pixels of this surface) by way of a picture of
    /// middleSize pixels, as a picture of one density is shown at another scale: each destination
    /// pixel takes the image pixel that StretchDrawPNG (TileDrawPNG when tiled) puts at the pixel of a
    /// middleSize picture which StretchCopy's selection picks for it, and blends it as StretchDrawPNG
    /// does. With middleSize twice the source and destRect twice that, every pixel of the stretched
    /// picture shows as 2 x 2. Image pixels outside the image are not drawn. When middleSize is
    /// destRect's size this is StretchDrawPNG (TileDrawPNG) itself. The image stays the caller's.
    void DrawPNGThrough(Platform::TRect destRect, Platform::TSize middleSize, const Platform::TPNGObject* image,
                        Platform::TRect sourceRect, bool tiled, bool writeAlpha);
    /// Gives alpha 255 to every pixel of rect whose alpha is 0.
    void MakeOpaque(Platform::TRect rect);

private:
    struct TBlockFree {
        void operator()(void* block) const { std::free(block); }
    };
    struct TSpan;

    /// SetSize, with the choice to leave the new block uncleared for a caller that overwrites it all.
    bool Allocate(std::int32_t width, std::int32_t height, std::int32_t bitCount, bool zeroFill);
    /// The source offsets of destination indices [first, last) that land inside [0, limit).
    TSpan SelectSpan(std::int64_t first, std::int64_t last, double factor, std::int64_t sourceStart,
                     std::int64_t limit, std::vector<std::int32_t>& map) const;

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::int32_t FBitCount = 0;
    std::uint8_t* FBits = nullptr;
    std::unique_ptr<void, TBlockFree> FBlock;
    std::size_t FCapacity = 0;  ///< usable bytes of FBlock from FBits
    std::unique_ptr<Platform::TCanvas> FCanvas;
    Platform::TPixelGrid FGrid;
    /// Scratch reused between calls so that drawing allocates nothing once warmed up.
    std::vector<std::int32_t> FColumns;
    std::vector<std::int32_t> FRows;
    std::vector<std::uint32_t> FGathered;
    std::vector<std::uint8_t> FGatheredDone;
    std::vector<std::int32_t> FRuns;
    std::vector<std::int64_t> FSlotRows;
};

}  // namespace Kestrova
