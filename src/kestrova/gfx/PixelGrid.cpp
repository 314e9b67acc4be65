// SPDX-License-Identifier: MIT
#include <kestrova/gfx/PixelGrid.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrova::Platform {

// Converts between logical coordinates and device pixels at a scale that is sanitized once, on
// construction. Edge maps a logical edge to a pixel position relative to the rounded origin, and
// Floor inverts it by searching on Edge itself, so the two agree on where a unit starts.
TPixelGrid::TPixelGrid(double scale, TPoint origin) : FScale(Sanitize(scale)), FOrigin(origin) {}

double TPixelGrid::Sanitize(double scale) {
    // std::clamp would let a NaN through, so non-finite scales are caught first.
    if (!std::isfinite(scale)) return 1.0;
    return std::clamp(scale, MinScale, MaxScale);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
std::int32_t TPixelGrid::Round(double value) {
    // Coordinates reach at most 2^31 x MaxScale, which a double holds with room for the fraction.
    const double r = std::floor(value + 0.5);
    // The negated test is also true for NaN, which must not reach the cast.
    if (!(r > static_cast<double>(std::numeric_limits<std::int32_t>::min()))) return std::numeric_limits<std::int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

std::int32_t TPixelGrid::Scaled(std::int64_t length, double scale) {
    if (scale == 1.0) return Saturate32(length);
    return Round(static_cast<double>(length) * scale);
}

// Positions are rounded, not lengths, so neighbours share an edge. At scale 1.5 and origin 1 the
// base is 2, and edges 1 and 2 land on 1 and 3.
std::int32_t TPixelGrid::Edge(std::int64_t c, std::int32_t origin) const {
    if (FScale == 1.0) return Saturate32(c);
    const std::int64_t base = Round(static_cast<double>(origin) * FScale);
    return Saturate32(std::int64_t{Round(static_cast<double>(origin + c) * FScale)} - base);
}

// Finds the last x whose Edge is at most d. At scale 1.25 and origin 0, pixel 1 first guesses 0,
// then steps to 1 because Edge(1) is 1.
std::int64_t TPixelGrid::Floor(std::int64_t d, std::int32_t origin) const {
    if (FScale == 1.0) return d;
    const std::int64_t base = Round(static_cast<double>(origin) * FScale);
    std::int64_t x = static_cast<std::int64_t>(std::floor(static_cast<double>(d + base) / FScale)) - origin;
    // The guess is at most one off either way where the rounding of an edge moved it.
    while (Edge(x, origin) > d) --x;
    while (Edge(x + 1, origin) <= d) ++x;
    return x;
}

TRect TPixelGrid::LogicalCover(TSize device) const { return LogicalCover(TRect{0, 0, device.cx, device.cy}); }

TRect TPixelGrid::LogicalCover(const TRect& device) const {
    if (device.IsEmpty()) return TRect{};
    // Right and Bottom are exclusive, so the last pixel inside is looked up and 1 added to its
    // unit.
    return SaturatedRect(FloorX(device.Left), FloorY(device.Top), FloorX(std::int64_t{device.Right} - 1) + 1,
                         FloorY(std::int64_t{device.Bottom} - 1) + 1);
}

}  // namespace Kestrova::Platform
