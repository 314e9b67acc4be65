// SPDX-License-Identifier: MIT
#include "skins/generator/Painter.h"

#include <algorithm>
#include <cmath>

#include <kestrova/gfx/PNGObject.h>

namespace Kestrova::SkinArt {

// Colour, distance and picture arithmetic for drawing anti-aliased shapes. The distance functions
// measure in logical pixels, Coverage turns a distance into a weight from 0 to 1, and Blend
// composites a weighted colour into the pixel array. Colours are premultiplied from Colour onward,
// so Mix, Over, Add and Scale can treat alpha like any other component. SavePNG alone divides the
// alpha back out.
TPixel Colour(std::uint32_t rgb, float opacity) {
    const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
    return {r * opacity, g * opacity, b * opacity, opacity};
}

TPixel Mix(const TPixel& a, const TPixel& b, float t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

TPixel Over(const TPixel& src, const TPixel& dst) {
    const float k = 1.0f - src.A;
    return {src.R + dst.R * k, src.G + dst.G * k, src.B + dst.B * k, src.A + dst.A * k};
}

TPixel Add(const TPixel& a, const TPixel& b) { return {a.R + b.R, a.G + b.G, a.B + b.B, a.A + b.A}; }

TPixel Scale(const TPixel& p, float coverage) {
    return {p.R * coverage, p.G * coverage, p.B * coverage, p.A * coverage};
}

float RoundRectDistance(float px, float py, float left, float top, float right, float bottom, float rTop,
                        float rBottom) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hx = (right - left) / 2, hy = (bottom - top) / 2;
    // The half of the rectangle the point lies in picks the radius, so top and bottom corners can
    // differ.
    const float r = py < cy ? rTop : rBottom;
    // Measured from the rectangle shrunk by r. For a 10 x 10 square with r 2, the point (5, 0)
    // gives qx -3 and qy 2, so the result is 2 + 0 - 2 = 0, on the outline; the centre gives 0 - 3
    // - 2 = -5.
    const float qx = std::fabs(px - cx) - (hx - r);
    const float qy = std::fabs(py - cy) - (hy - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float CircleDistance(float px, float py, float cx, float cy, float radius) {
    return std::hypot(px - cx, py - cy) - radius;
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1, float halfWidth) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length keeps t at 0, which avoids dividing by zero and leaves a disc
    // around its one point.
    const float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - halfWidth;
}

TPainter::TPainter(int width, int height, int density)
    : FWidth(width * density), FHeight(height * density), FDensity(density),
      FPixels(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight)) {}

float TPainter::Coverage(float d) const {
    // Scaling by the density keeps the ramp one device pixel wide: at density 2 a distance of 0.25
    // already gives 0, while the outline itself gives 0.5.
    return std::clamp(0.5f - d * static_cast<float>(FDensity), 0.0f, 1.0f);
}

void TPainter::Blend(int x, int y, const TPixel& p) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    TPixel& d = FPixels[Index(x, y)];
    d = Over(p, d);
}

void TPainter::SavePNG(const std::string& fileName) const {
    Platform::TPNGObject png;
    png.SetSize(FWidth, FHeight);
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* row = png.ScanLineForWrite(y);
        for (int x = 0; x < FWidth; ++x) {
            const TPixel& p = FPixels[Index(x, y)];
            // Testing the rounded alpha also keeps the division below away from zero.
            const std::uint8_t a = byte(p.A);
            // Straight alpha: divide the premultiplied colour back out; invisible pixels are stored black.
            const float k = a == 0 ? 0.0f : 1.0f / p.A;
            // Bytes are stored blue, green, red, alpha.
            row[x * 4 + 0] = byte(p.B * k);
            row[x * 4 + 1] = byte(p.G * k);
            row[x * 4 + 2] = byte(p.R * k);
            row[x * 4 + 3] = a;
        }
    }
    png.SaveToFile(fileName);
}

}  // namespace Kestrova::SkinArt
