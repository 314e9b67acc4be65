// SPDX-License-Identifier: MIT
/// \file
/// Geometry, colours and the small value types that every layer shares.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <limits>

namespace Kestrova::Platform {

/// A point in pixels; signed so that positions left of or above a window can be expressed.
struct KESTROVA_API TPoint {
    /// Horizontal position, growing to the right.
    std::int32_t X = 0;
    /// Vertical position, growing downwards.
    std::int32_t Y = 0;
    /// Equal when both coordinates are.
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// A width and a height in pixels.
struct KESTROVA_API TSize {
    /// The width.
    std::int32_t cx = 0;
    /// The height.
    std::int32_t cy = 0;
    /// Equal when both extents are.
    friend bool operator==(const TSize&, const TSize&) = default;
};

/// The nearest 32-bit value: rectangle arithmetic is done in 64 bits and brought back this way, so
/// that extreme coordinates give an edge at the end of the range instead of a wrapped one.
constexpr std::int32_t Saturate32(std::int64_t value) {
    constexpr std::int64_t Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < Lowest ? Lowest : value > Highest ? Highest : value);
}

/// A rectangle with exclusive right and bottom edges. Width or height may be zero or negative.
struct KESTROVA_API TRect {
    /// The left edge, inside the rectangle.
    std::int32_t Left = 0;
    /// The top edge, inside the rectangle.
    std::int32_t Top = 0;
    /// The right edge, just outside the rectangle.
    std::int32_t Right = 0;
    /// The bottom edge, just outside the rectangle.
    std::int32_t Bottom = 0;

    /// Exact for any edges.
    constexpr std::int64_t Width64() const { return std::int64_t{Right} - Left; }
    /// Exact for any edges.
    constexpr std::int64_t Height64() const { return std::int64_t{Bottom} - Top; }
    /// Saturated to 32 bits where the exact value does not fit.
    constexpr std::int32_t Width() const { return Saturate32(Width64()); }
    /// Saturated to 32 bits where the exact value does not fit.
    constexpr std::int32_t Height() const { return Saturate32(Height64()); }
    /// True when the rectangle has no area (zero or negative width or height).
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    /// Left and top inclusive, right and bottom exclusive: an empty rectangle contains no point.
    constexpr bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    /// The common part of both; the all-zero rectangle when they do not overlap.
    constexpr TRect Intersect(const TRect& other) const {
        const TRect r{Left > other.Left ? Left : other.Left, Top > other.Top ? Top : other.Top,
                      Right < other.Right ? Right : other.Right, Bottom < other.Bottom ? Bottom : other.Bottom};
        return r.IsEmpty() ? TRect{} : r;
    }
    /// Moved by (dx, dy); edges that would leave the 32-bit range stop at its end.
    constexpr TRect Offset(std::int64_t dx, std::int64_t dy) const {
        return TRect{Saturate32(Left + dx), Saturate32(Top + dy), Saturate32(Right + dx), Saturate32(Bottom + dy)};
    }
    /// Equal when all four edges are.
    friend bool operator==(const TRect&, const TRect&) = default;
};

/// A rectangle from its four edges.
constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return TRect{left, top, right, bottom};
}

/// A rectangle from edges computed in 64 bits, each saturated to 32 bits.
constexpr TRect SaturatedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return TRect{Saturate32(left), Saturate32(top), Saturate32(right), Saturate32(bottom)};
}

/// A rectangle from its top-left corner and its size; edges beyond the 32-bit range stop at its end.
constexpr TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return SaturatedRect(left, top, std::int64_t{left} + width, std::int64_t{top} + height);
}

/// True when the rectangle contains the point (see TRect::Contains).
constexpr bool PtInRect(const TRect& r, const TPoint& p) { return r.Contains(p); }

/// The common part of two rectangles (see TRect::Intersect).
constexpr TRect IntersectRect(const TRect& a, const TRect& b) { return a.Intersect(b); }

/// A colour value: 0x00BBGGRR for plain colours; the high byte marks special values.
using TColor = std::int32_t;

/// Plain colours, 0x00BBGGRR (blue in the high byte: clRed is 0x0000FF).
/// @{
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;
/// No colour: what a colour item of a skin reads as when it is missing or not a colour.
inline constexpr TColor clNone = 0x1FFFFFFF;
/// "The default colour", a value the library defines but never draws with.
inline constexpr TColor clDefault = 0x20000000;
/// @}

/// System colours carry 0xFF in the high byte and an index in the low byte; ColorToRGB resolves them.
/// @{
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
/// @}

/// Resolves system colours to plain 0x00BBGGRR values of the platform's fixed light theme.
KESTROVA_API std::uint32_t ColorToRGB(TColor color);

/// The red component of a plain 0x00BBGGRR colour.
constexpr std::uint8_t ColorRed(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb); }
/// The green component of a plain 0x00BBGGRR colour.
constexpr std::uint8_t ColorGreen(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 8); }
/// The blue component of a plain 0x00BBGGRR colour.
constexpr std::uint8_t ColorBlue(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 16); }

/// Cursor identifiers, signed 16-bit as the window system knows them.
using TCursor = std::int16_t;
/// No cursor of the control's own: a windowed control shows the arrow, any other its parent's cursor.
inline constexpr TCursor crDefault = 0;
/// The arrow.
inline constexpr TCursor crArrow = -2;
/// Sizing arrows: north-east to south-west.
inline constexpr TCursor crSizeNESW = -6;
/// Sizing arrows: north to south.
inline constexpr TCursor crSizeNS = -7;
/// Sizing arrows: north-west to south-east.
inline constexpr TCursor crSizeNWSE = -8;
/// Sizing arrows: west to east.
inline constexpr TCursor crSizeWE = -9;

/// Horizontal alignment of text in its rectangle.
enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

/// How a control is placed in its parent: not aligned, or docked to an edge or the whole client area.
enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

}  // namespace Kestrova::Platform
