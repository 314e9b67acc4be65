// SPDX-License-Identifier: MIT
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

/// \class Kestrova::Platform::TPixelGrid
/// TPixelGrid: how logical coordinates become device pixels on a surface at a scale. Everything above
/// the window system works in logical pixels; a window with a scale of 2 shows two device pixels for
/// every logical one, and fractional scales (1.25, 1.5) show a logical pixel as one or two device
/// pixels. A logical edge coordinate c becomes round((origin + c) x scale) - round(origin x scale),
/// halves rounded up: edges are converted, never sizes, so two rectangles that share an edge still
/// share it on the device, with no gap and no overlap at any scale. The origin is the logical point of
/// a window that the surface's device pixel (0, 0) stands for (a control's corner, say), so that a
/// control's picture lines up with the window's grid.
///
/// A value type, copied freely; every member is a pure computation, safe on any thread.
class KESTROVA_API TPixelGrid {
public:
    /// The scales a grid accepts; others are brought into this range (a scale that is not a number
    /// reads as 1).
    /// @{
    static constexpr double MinScale = 0.5;
    static constexpr double MaxScale = 8.0;
    /// @}

    /// The identity grid: scale 1, origin (0, 0).
    TPixelGrid() = default;
    /// A grid at scale (sanitized as Sanitize does) whose device pixel (0, 0) shows the window's
    /// logical point origin.
    explicit TPixelGrid(double scale, TPoint origin = TPoint{});

    /// Device pixels a logical pixel.
    double Scale() const { return FScale; }
    /// The window's logical point that device pixel (0, 0) shows.
    TPoint Origin() const { return FOrigin; }
    /// At scale 1 every logical pixel is one device pixel, whatever the origin.
    bool Identity() const { return FScale == 1.0; }

    /// The device column (row) of a logical edge; saturated to 32 bits.
    /// @{
    std::int32_t X(std::int64_t x) const { return Edge(x, FOrigin.X); }
    std::int32_t Y(std::int64_t y) const { return Edge(y, FOrigin.Y); }
    /// @}
    /// A logical point's device pixel.
    TPoint Point(TPoint p) const { return TPoint{X(p.X), Y(p.Y)}; }
    /// A rectangle's edges on the device.
    TRect Rect(const TRect& r) const { return TRect{X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; }
    /// The device length of a size measured from an edge of its own (a corner's width, a picture's
    /// height): round(length x scale), the same wherever it is placed.
    std::int32_t Length(std::int64_t length) const { return Scaled(length, FScale); }
    /// The logical pixel whose device pixels hold device column (row) d: the largest logical x with
    /// X(x) <= d.
    /// @{
    std::int64_t FloorX(std::int64_t d) const { return Floor(d, FOrigin.X); }
    std::int64_t FloorY(std::int64_t d) const { return Floor(d, FOrigin.Y); }
    /// @}
    /// The logical pixels that show on a device area of the given size.
    TRect LogicalCover(TSize device) const;
    /// The logical pixels any device pixel of the rectangle lies in (empty for an empty one).
    TRect LogicalCover(const TRect& device) const;

    /// A scale brought into [MinScale, MaxScale]; 1 for one that is not a number.
    static double Sanitize(double scale);
    /// value rounded to the nearest integer, halves up, saturated to 32 bits.
    static std::int32_t Round(double value);
    /// round(length x scale), saturated.
    static std::int32_t Scaled(std::int64_t length, double scale);
    /// A logical size at a scale: round(cx x scale) by round(cy x scale).
    static TSize DeviceSize(TSize logical, double scale) {
        return TSize{Scaled(logical.cx, scale), Scaled(logical.cy, scale)};
    }

    /// Equal scale and origin.
    friend bool operator==(const TPixelGrid&, const TPixelGrid&) = default;

private:
    std::int32_t Edge(std::int64_t c, std::int32_t origin) const;
    std::int64_t Floor(std::int64_t d, std::int32_t origin) const;

    double FScale = 1.0;
    TPoint FOrigin;
};

}  // namespace Kestrova::Platform
