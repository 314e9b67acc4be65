// SPDX-License-Identifier: MIT
#include <kestrova/gfx/DIBSection.h>

#include <cstring>
#include <limits>

#include <kestrova/core/Extended.h>
#include <kestrova/gfx/BlendKernels.h>

namespace Kestrova {

using Platform::TPNGObject;
using Platform::TRect;

namespace {

constexpr std::size_t BlockAlignment = 64;

// The scale factor of one axis: destination over source size as a double, 1.0 when either is 0.
double AxisFactor(std::int64_t destSize, std::int64_t sourceSize) {
    if (destSize == 0 || sourceSize == 0) return 1.0;
    return static_cast<double>(destSize) / static_cast<double>(sourceSize);
}

// The source offset destination index i selects: i divided by the stored double factor with a
// 64-bit significand, truncated toward zero. Rounding the quotient can reach the next integer
// where the exact quotient stays below it, which is why this is not i * source div dest. The
// processor divides where its long double is the x87 format; elsewhere TExtended does.
inline std::int64_t SelectOffset(std::int64_t i, double factor) {
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        return static_cast<std::int64_t>(static_cast<long double>(i) / static_cast<long double>(factor));
    } else {
        return (TExtended(i) / TExtended(factor)).Trunc();
    }
}

// The most pixels DrawPNGThrough keeps gathered for a tiled piece, one row per image row of its
// slice (4 MiB).
constexpr std::int64_t MaxGatheredPixels = 1 << 20;

// How much of the next image row a one-to-one draw fetches ahead; the kernels fetch the rest of a
// row ahead of themselves as they go.
constexpr std::int32_t PrefetchBytes = 1024;

// Puts a run of image pixels onto a surface row by the blend rule. A picture known to be opaque
// is copied instead: blending alpha 255 gives the source colour, and the source alpha 255 where
// the alpha is written, so the copy gives the same bytes without the per-pixel tests.
class TRowPut {
public:
    TRowPut(const TPNGObject& image, bool writeAlpha)
        : FKernels(RowKernels()), FOpaque(image.Opaque()), FWriteAlpha(writeAlpha) {}
    void operator()(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) const {
        if (!FOpaque) {
            FKernels.BlendRow(dst, src, count, FWriteAlpha);
        } else if (FWriteAlpha) {
            std::memcpy(dst, src, static_cast<std::size_t>(count) * 4);
        } else {
            FKernels.CopyColorRow(dst, src, count);
        }
    }

private:
    const TRowKernels& FKernels;
    bool FOpaque;
    bool FWriteAlpha;
};

}  // namespace

// Destination indices [First, Last) whose selected source index lies inside the source. With
// Identity the source index is SourceStart + i; otherwise the map holds it for First onward.
struct TDIBSection::TSpan {
    std::int64_t First = 0;
    std::int64_t Last = 0;
    bool Identity = false;
    std::int64_t Count() const { return Last - First; }
};

TDIBSection::~TDIBSection() { FreeSurface(); }

Platform::TPixelView TDIBSection::View() const {
    if (!FBits) return {};
    return Platform::TPixelView{ScanLine(0), FWidth, FHeight, -static_cast<std::ptrdiff_t>(FWidth) * 4};
}

bool TDIBSection::SetSize(std::int32_t width, std::int32_t height, std::int32_t bitCount) {
    return Allocate(width, height, bitCount, true);
}

bool TDIBSection::SetSizeUncleared(std::int32_t width, std::int32_t height, std::int32_t bitCount) {
    return Allocate(width, height, bitCount, false);
}

void TDIBSection::Clear() {
    if (FBits) std::memset(FBits, 0, static_cast<std::size_t>(ImageSize()));
}

void TDIBSection::Clear(TRect rect) {
    if (!FBits) return;
    const TRect r = Platform::IntersectRect(rect, GetBounds());
    if (r.IsEmpty()) return;
    if (r.Left == 0 && r.Right == FWidth) {
        // Whole rows lie next to each other in memory, bottom row first.
        std::memset(ScanLine(r.Bottom - 1), 0, static_cast<std::size_t>(r.Height()) * static_cast<std::size_t>(FWidth) * 4);
        return;
    }
    for (std::int32_t y = r.Top; y < r.Bottom; ++y)
        std::memset(ScanLine(y) + std::ptrdiff_t{r.Left} * 4, 0, static_cast<std::size_t>(r.Width()) * 4);
}

bool TDIBSection::Allocate(std::int32_t width, std::int32_t height, std::int32_t bitCount, bool zeroFill) {
    if (bitCount != 32 || width <= 0 || height <= 0) return false;
    if (width > MaxSide || height > MaxSide || std::int64_t{width} * height > MaxPixels) return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // A block that holds the new size is kept, so that a window being resized does not pay for
    // fresh pages on every step; one much larger than needed is given back instead.
    const bool keep = FBlock && bytes <= FCapacity && bytes >= FCapacity / 4;
    if (FCanvas) FCanvas->SetHandle(Platform::TPixelView{});
    FCanvas.reset();
    if (keep) {
        if (zeroFill) std::memset(FBits, 0, bytes);
    } else {
        FreeSurface();
        // calloc hands out zero pages for large blocks; the extra bytes let the block start on a cache line.
        void* block = zeroFill ? std::calloc(bytes + BlockAlignment, 1) : std::malloc(bytes + BlockAlignment);
        if (!block) return false;
        FBlock.reset(block);
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        FBits = static_cast<std::uint8_t*>(block) + ((BlockAlignment - address % BlockAlignment) % BlockAlignment);
        FCapacity = bytes;
    }
    FWidth = width;
    FHeight = height;
    FBitCount = bitCount;
    FCanvas = std::make_unique<Platform::TCanvas>();
    FCanvas->SetHandle(View());
    FCanvas->SetGrid(FGrid);
    return true;
}

void TDIBSection::SetGrid(const Platform::TPixelGrid& grid) {
    FGrid = grid;
    if (FCanvas) FCanvas->SetGrid(grid);
}

void TDIBSection::FreeSurface() {
    if (!FCanvas && !FBlock) return;
    if (FCanvas) FCanvas->SetHandle(Platform::TPixelView{});
    FCanvas.reset();
    FBits = nullptr;
    FBlock.reset();
    FCapacity = 0;
    FWidth = 0;
    FHeight = 0;
    FBitCount = 0;
}

std::uint8_t* TDIBSection::ScanLine(std::int32_t row) const {
    if (!FBits) return nullptr;
    return FBits + static_cast<std::ptrdiff_t>(FBitCount / 8) * FWidth * (FHeight - row - 1);
}

std::int64_t TDIBSection::ImageSize() const { return std::int64_t{FWidth} * FHeight * (FBitCount / 8); }

TRect TDIBSection::GetBounds() const { return TRect{0, 0, FWidth, FHeight}; }

void TDIBSection::CopyFrom(const TDIBSection& source) {
    // Copying a surface onto itself would clear it first; it is already its own copy.
    if (&source == this) return;
    // Every byte is overwritten by the copy, so the new block is not cleared first.
    if (!Allocate(source.FWidth, source.FHeight, source.FBitCount, false)) return;
    SetGrid(source.FGrid);
    StretchCopy(GetBounds(), source, source.GetBounds());
}

TDIBSection::TSpan TDIBSection::SelectSpan(std::int64_t first, std::int64_t last, double factor,
                                           std::int64_t sourceStart, std::int64_t limit,
                                           std::vector<std::int32_t>& map) const {
    TSpan span;
    if (last <= first) return span;
    if (factor == 1.0) {
        // i / 1.0 is i exactly: a one-to-one run needs no table.
        span.Identity = true;
        span.First = std::max(first, -sourceStart);
        span.Last = std::min(last, limit - sourceStart);
        if (span.Last < span.First) span.Last = span.First;
        return span;
    }
    // The selection is monotonic in i, so the indices that land inside the source are one run.
    std::int64_t i = first;
    for (; i < last; ++i) {
        const std::int64_t s = sourceStart + SelectOffset(i, factor);
        if (s >= 0 && s < limit) break;
    }
    span.First = i;
    map.resize(static_cast<std::size_t>(last - i));
    std::int32_t* out = map.data();
    for (; i < last; ++i) {
        const std::int64_t s = sourceStart + SelectOffset(i, factor);
        if (s < 0 || s >= limit) break;
        *out++ = static_cast<std::int32_t>(s);
    }
    span.Last = i;
    return span;
}

void TDIBSection::StretchCopy(TRect destRect, const TDIBSection& source, TRect sourceRect) {
    if (!FBits || !source.FBits) return;
    if (&source == this) {
        // Reading and writing one block would let early writes feed later reads.
        TDIBSection snapshot;
        snapshot.CopyFrom(*this);
        if (snapshot.FBits) StretchCopy(destRect, snapshot, sourceRect);
        return;
    }
    const std::int64_t dw = std::int64_t{destRect.Right} - destRect.Left;
    const std::int64_t dh = std::int64_t{destRect.Bottom} - destRect.Top;
    if (dw <= 0 || dh <= 0) return;
    const double fx = AxisFactor(dw, std::int64_t{sourceRect.Right} - sourceRect.Left);
    const double fy = AxisFactor(dh, std::int64_t{sourceRect.Bottom} - sourceRect.Top);

    const TSpan cols = SelectSpan(std::max<std::int64_t>(0, -std::int64_t{destRect.Left}),
                                  std::min<std::int64_t>(dw, std::int64_t{FWidth} - destRect.Left), fx,
                                  sourceRect.Left, source.FWidth, FColumns);
    if (cols.Count() <= 0) return;
    const TSpan rows = SelectSpan(std::max<std::int64_t>(0, -std::int64_t{destRect.Top}),
                                  std::min<std::int64_t>(dh, std::int64_t{FHeight} - destRect.Top), fy,
                                  sourceRect.Top, source.FHeight, FRows);
    const std::size_t count = static_cast<std::size_t>(cols.Count());
    const std::int32_t* columns = FColumns.data();
    const std::int64_t destLeft = destRect.Left + cols.First;
    const std::int64_t sourceLeft = sourceRect.Left + cols.First;
    // Rows go bottom to top, the order they lie in memory; each destination pixel is written once,
    // so the order does not change the result.
    std::int64_t previousRow = -1;
    std::uint8_t* previousDest = nullptr;
    for (std::int64_t i = rows.Last - 1; i >= rows.First; --i) {
        const std::int64_t y =
            rows.Identity ? sourceRect.Top + i : FRows[static_cast<std::size_t>(i - rows.First)];
        std::uint8_t* dest = ScanLine(static_cast<std::int32_t>(destRect.Top + i)) + destLeft * 4;
        if (y == previousRow) {
            // A source row selected again gives the same destination run as the row before.
            std::memcpy(dest, previousDest, count * 4);
            continue;
        }
        const std::uint8_t* src = source.ScanLine(static_cast<std::int32_t>(y));
        if (cols.Identity) {
            std::memcpy(dest, src + sourceLeft * 4, count * 4);
        } else {
            for (std::size_t k = 0; k < count; ++k) std::memcpy(dest + k * 4, src + std::size_t(columns[k]) * 4, 4);
        }
        previousRow = y;
        previousDest = dest;
    }
}

void TDIBSection::StretchDrawPNG(TRect destRect, const TPNGObject* image, TRect sourceRect, bool writeAlpha) {
    if (!FBits || !image || image->Empty()) return;
    const std::int64_t dw = std::int64_t{destRect.Right} - destRect.Left;
    const std::int64_t dh = std::int64_t{destRect.Bottom} - destRect.Top;
    if (dw <= 0 || dh <= 0) return;
    const std::int64_t sh = std::int64_t{sourceRect.Bottom} - sourceRect.Top;
    const double fx = AxisFactor(dw, std::int64_t{sourceRect.Right} - sourceRect.Left);
    const double fy = AxisFactor(dh, sh);
    // The draw stops at the first row that selects an image row at or below the image's height.
    // Rows select downward (the first row is at or past it only if all are) unless the source
    // height is negative: then the first row selects sourceRect.Top and decides alone.
    if (fy < 0 && sourceRect.Top >= image->Height()) return;

    const TSpan cols = SelectSpan(std::max<std::int64_t>(0, -std::int64_t{destRect.Left}),
                                  std::min<std::int64_t>(dw, std::int64_t{FWidth} - destRect.Left), fx,
                                  sourceRect.Left, image->Width(), FColumns);
    if (cols.Count() <= 0) return;
    const TSpan rows = SelectSpan(std::max<std::int64_t>(0, -std::int64_t{destRect.Top}),
                                  std::min<std::int64_t>(dh, std::int64_t{FHeight} - destRect.Top), fy,
                                  sourceRect.Top, image->Height(), FRows);
    const std::int32_t count = static_cast<std::int32_t>(cols.Count());
    const TRowPut put(*image, writeAlpha);
    const std::int64_t destLeft = destRect.Left + cols.First;
    const std::int64_t sourceLeft = sourceRect.Left + cols.First;
    if (!cols.Identity) FGathered.resize(static_cast<std::size_t>(count));
    const std::int32_t* columns = FColumns.data();
    // Bottom to top, in memory order, as in StretchCopy.
    std::int64_t gatheredRow = -1;
    for (std::int64_t i = rows.Last - 1; i >= rows.First; --i) {
        const std::int64_t y =
            rows.Identity ? sourceRect.Top + i : FRows[static_cast<std::size_t>(i - rows.First)];
        std::uint8_t* dest = ScanLine(static_cast<std::int32_t>(destRect.Top + i)) + destLeft * 4;
        const std::uint8_t* src = image->ScanLine(static_cast<std::int32_t>(y));
        if (cols.Identity) {
            // The image's rows are stored top down and are visited bottom up here, a direction the
            // processor's own prefetch does not follow across rows: the start of the next one is
            // fetched ahead while this one is put.
            if (rows.Identity && i > rows.First) {
                const std::uint8_t* next = image->ScanLine(static_cast<std::int32_t>(y - 1)) + sourceLeft * 4;
                for (std::int32_t o = 0; o < count * 4 && o < PrefetchBytes; o += 64) __builtin_prefetch(next + o);
            }
            put(dest, src + sourceLeft * 4, count);
            continue;
        }
        // Scaled rows gather the selected pixels once per image row, then blend as a plain run.
        if (y != gatheredRow) {
            std::uint32_t* gathered = FGathered.data();
            for (std::int32_t k = 0; k < count; ++k) std::memcpy(gathered + k, src + std::size_t(columns[k]) * 4, 4);
            gatheredRow = y;
        }
        put(dest, reinterpret_cast<const std::uint8_t*>(FGathered.data()), count);
    }
}

void TDIBSection::TileDrawPNG(TRect destRect, const TPNGObject* image, TRect sourceRect, bool writeAlpha) {
    if (!FBits || !image || image->Empty()) return;
    const std::int64_t tw = std::int64_t{sourceRect.Right} - sourceRect.Left;
    const std::int64_t th = std::int64_t{sourceRect.Bottom} - sourceRect.Top;
    if (tw <= 0 || th <= 0) return;
    // The tiles repeat from the destination's top left corner: pixel (x, y) shows tile pixel
    // ((x - Left) mod tw, (y - Top) mod th), drawn only where that lies inside the image.
    const std::int64_t dl = destRect.Left, dt = destRect.Top;
    const std::int64_t left = std::max<std::int64_t>(dl, 0);
    const std::int64_t right = std::min<std::int64_t>(destRect.Right, FWidth);
    const std::int64_t top = std::max<std::int64_t>(dt, 0);
    const std::int64_t bottom = std::min<std::int64_t>(destRect.Bottom, FHeight);
    if (right <= left || bottom <= top) return;
    // Tile offsets whose image column / row exists: one run [first, last) per axis.
    const std::int64_t colFirst = std::max<std::int64_t>(0, -std::int64_t{sourceRect.Left});
    const std::int64_t colLast = std::min<std::int64_t>(tw, std::int64_t{image->Width()} - sourceRect.Left);
    const std::int64_t rowFirst = std::max<std::int64_t>(0, -std::int64_t{sourceRect.Top});
    const std::int64_t rowLast = std::min<std::int64_t>(th, std::int64_t{image->Height()} - sourceRect.Top);
    if (colLast <= colFirst || rowLast <= rowFirst) return;

    // One destination-wide row of tile pixels per image row, built once and blended as a plain
    // run. The rows are cached in slots (direct-mapped by tile row), as many as fit a bounded
    // scratch, so a small tile builds each row once per call.
    const std::int64_t count = right - left;
    constexpr std::int64_t ScratchPixels = std::int64_t{1} << 18;
    const std::int64_t slots = std::max<std::int64_t>(1, std::min(rowLast - rowFirst, ScratchPixels / count));
    FGathered.resize(static_cast<std::size_t>(slots * count));
    FSlotRows.assign(static_cast<std::size_t>(slots), -1);
    const std::int64_t startOffset = (left - dl) % tw;
    const bool wholeTile = colFirst == 0 && colLast == tw;
    const TRowPut put(*image, writeAlpha);
    std::uint32_t* gatheredBase = FGathered.data();
    std::int64_t* slotRows = FSlotRows.data();

    for (std::int64_t y = bottom - 1; y >= top; --y) {
        const std::int64_t offset = (y - dt) % th;
        if (offset < rowFirst || offset >= rowLast) continue;
        const std::int64_t slot = (offset - rowFirst) % slots;
        std::uint32_t* gathered = gatheredBase + slot * count;
        if (slotRows[slot] != offset) {
            const std::uint8_t* src = image->ScanLine(static_cast<std::int32_t>(sourceRect.Top + offset)) +
                                      std::int64_t{sourceRect.Left} * 4;
            // Columns outside the image are filled too but never blended.
            std::int64_t o = startOffset;
            for (std::int64_t k = 0; k < count; ++k) {
                if (o >= colFirst && o < colLast) std::memcpy(gathered + k, src + o * 4, 4);
                if (++o == tw) o = 0;
            }
            slotRows[slot] = offset;
        }
        std::uint8_t* dest = ScanLine(static_cast<std::int32_t>(y)) + left * 4;
        const auto* gatheredBytes = reinterpret_cast<const std::uint8_t*>(gathered);
        if (wholeTile) {
            put(dest, gatheredBytes, static_cast<std::int32_t>(count));
            continue;
        }
        // Runs of columns inside the image, one per tile period.
        for (std::int64_t period = left - startOffset; period < right; period += tw) {
            const std::int64_t a = std::max(left, period + colFirst);
            const std::int64_t b = std::min(right, period + colLast);
            if (b <= a) continue;
            put(dest + (a - left) * 4, gatheredBytes + (a - left) * 4, static_cast<std::int32_t>(b - a));
        }
    }
}

void TDIBSection::DrawPNGThrough(TRect destRect, Platform::TSize middleSize, const TPNGObject* image,
                                 TRect sourceRect, bool tiled, bool writeAlpha) {
    const std::int64_t dw = destRect.Width64();
    const std::int64_t dh = destRect.Height64();
    if (dw == middleSize.cx && dh == middleSize.cy) {
        if (tiled) {
            TileDrawPNG(destRect, image, sourceRect, writeAlpha);
        } else {
            StretchDrawPNG(destRect, image, sourceRect, writeAlpha);
        }
        return;
    }
    if (!FBits || !image || image->Empty() || dw <= 0 || dh <= 0 || middleSize.cx <= 0 || middleSize.cy <= 0) return;
    const std::int64_t sw = sourceRect.Width64();
    const std::int64_t sh = sourceRect.Height64();
    if (tiled && (sw <= 0 || sh <= 0)) return;

    // One axis: for destination indices [first, last) the image index through the middle picture,
    // or -1 where it lies outside the image.
    const auto mapAxis = [tiled](std::int64_t first, std::int64_t last, std::int64_t destSize, std::int64_t middle,
                                 std::int64_t sourceStart, std::int64_t sourceSize, std::int64_t limit,
                                 std::vector<std::int32_t>& map) {
        const double toMiddle = AxisFactor(destSize, middle);
        const double toSource = AxisFactor(middle, sourceSize);
        map.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, last - first)));
        for (std::int64_t i = first; i < last; ++i) {
            const std::int64_t m = std::min(SelectOffset(i, toMiddle), middle - 1);
            const std::int64_t s = sourceStart + (tiled ? m % sourceSize : SelectOffset(m, toSource));
            map[static_cast<std::size_t>(i - first)] = s >= 0 && s < limit ? static_cast<std::int32_t>(s) : -1;
        }
    };
    const std::int64_t colFirst = std::max<std::int64_t>(0, -std::int64_t{destRect.Left});
    const std::int64_t colLast = std::min<std::int64_t>(dw, std::int64_t{FWidth} - destRect.Left);
    const std::int64_t rowFirst = std::max<std::int64_t>(0, -std::int64_t{destRect.Top});
    const std::int64_t rowLast = std::min<std::int64_t>(dh, std::int64_t{FHeight} - destRect.Top);
    if (colLast <= colFirst || rowLast <= rowFirst) return;
    mapAxis(colFirst, colLast, dw, middleSize.cx, sourceRect.Left, sw, image->Width(), FColumns);
    mapAxis(rowFirst, rowLast, dh, middleSize.cy, sourceRect.Top, sh, image->Height(), FRows);

    const std::int32_t count = static_cast<std::int32_t>(colLast - colFirst);
    const std::int32_t* columns = FColumns.data();
    // The runs of columns whose image pixel exists, as [begin, end) pairs, found once for all rows.
    FRuns.clear();
    for (std::int32_t k = 0; k < count;) {
        if (columns[k] < 0) {
            ++k;
            continue;
        }
        std::int32_t end = k + 1;
        while (end < count && columns[end] >= 0) ++end;
        FRuns.push_back(k);
        FRuns.push_back(end);
        k = end;
    }
    // A gathered row depends only on its image row. A tiled piece has as many image rows as its
    // slice is high, each met again and again down the piece, so each is gathered once into a slot
    // of its own (while the slots stay small); otherwise the last row gathered is reused while
    // the image row stays the same.
    const bool slots = tiled && sh * count <= MaxGatheredPixels;
    FGathered.resize(static_cast<std::size_t>(slots ? sh * count : count));
    FGatheredDone.assign(static_cast<std::size_t>(slots ? sh : 0), 0);
    const TRowPut put(*image, writeAlpha);
    std::int64_t gatheredRow = -1;
    for (std::int64_t i = rowLast - 1; i >= rowFirst; --i) {
        const std::int32_t y = FRows[static_cast<std::size_t>(i - rowFirst)];
        if (y < 0) continue;
        std::uint32_t* gathered = FGathered.data();
        bool gather = y != gatheredRow;
        if (slots) {
            const std::size_t slot = static_cast<std::size_t>(y - sourceRect.Top);
            gathered += slot * static_cast<std::size_t>(count);
            gather = FGatheredDone[slot] == 0;
            FGatheredDone[slot] = 1;
        }
        if (gather) {
            const std::uint8_t* src = image->ScanLine(y);
            for (std::size_t r = 0; r < FRuns.size(); r += 2)
                for (std::int32_t k = FRuns[r]; k < FRuns[r + 1]; ++k) std::memcpy(gathered + k, src + std::size_t(columns[k]) * 4, 4);
            gatheredRow = y;
        }
        std::uint8_t* dest = ScanLine(static_cast<std::int32_t>(destRect.Top + i)) + (destRect.Left + colFirst) * 4;
        const auto* gatheredBytes = reinterpret_cast<const std::uint8_t*>(gathered);
        for (std::size_t r = 0; r < FRuns.size(); r += 2)
            put(dest + std::size_t(FRuns[r]) * 4, gatheredBytes + std::size_t(FRuns[r]) * 4, FRuns[r + 1] - FRuns[r]);
    }
}

void TDIBSection::MakeOpaque(TRect rect) {
    if (!FBits) return;
    const TRect r = Platform::IntersectRect(rect, GetBounds());
    if (r.IsEmpty()) return;
    const TRowKernels& kernels = RowKernels();
    for (std::int32_t y = r.Bottom - 1; y >= r.Top; --y) kernels.MakeOpaqueRow(ScanLine(y) + std::ptrdiff_t{r.Left} * 4, r.Width());
}

}  // namespace Kestrova
