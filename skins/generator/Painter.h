// SPDX-License-Identifier: MIT
// TPainter: a small floating-point picture with premultiplied colour, used by the skin generator to
// draw anti-aliased shapes from signed distances and to write the result as a straight-alpha PNG.
// A painter has a density: the art is drawn in the logical pixels of the 1x picture, and a painter
// of density 2 samples every shape at twice the resolution (2 x 2 pixels a logical pixel, edges
// anti-aliased over one of its own pixels), so the 2x picture is drawn, not enlarged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrova::SkinArt {

// A premultiplied colour with components in 0..1.
struct TPixel {
    float R = 0, G = 0, B = 0, A = 0;
};

// A straight colour given as 0xRRGGBB plus an opacity, turned into a premultiplied pixel.
TPixel Colour(std::uint32_t rgb, float opacity = 1.0f);
// Linear mix of two premultiplied pixels: t = 0 gives a, t = 1 gives b.
TPixel Mix(const TPixel& a, const TPixel& b, float t);
// Porter-Duff "over" of a premultiplied source onto a premultiplied destination.
TPixel Over(const TPixel& src, const TPixel& dst);
// Sum of two pixels that cover disjoint parts of one pixel (an inside and the rim around it).
TPixel Add(const TPixel& a, const TPixel& b);
// The pixel scaled by a coverage in 0..1.
TPixel Scale(const TPixel& p, float coverage);

// Signed distance from (px, py) to a rectangle (left, top, right, bottom) whose top corners are
// rounded with radius rTop and bottom corners with radius rBottom.
float RoundRectDistance(float px, float py, float left, float top, float right, float bottom, float rTop,
                        float rBottom);
float CircleDistance(float px, float py, float cx, float cy, float radius);
// Distance to a line segment of half thickness halfWidth (a stroke with round caps).
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1, float halfWidth);

class TPainter {
public:
    // A picture of width x height logical pixels at the given density: density times as many
    // pixels each way.
    TPainter(int width, int height, int density = 1);

    // The picture's size in its own pixels.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Density() const { return FDensity; }

    // Coverage of a pixel by a shape whose signed distance (in logical pixels) at the pixel centre
    // is d, negative inside: a ramp one pixel of this picture wide, centred on the outline.
    float Coverage(float d) const;

    TPixel Get(int x, int y) const { return FPixels[Index(x, y)]; }
    void Set(int x, int y, const TPixel& p) { FPixels[Index(x, y)] = p; }
    // Composites p over the pixel at (x, y); points outside the picture are ignored.
    void Blend(int x, int y, const TPixel& p);

    // Calls shade(px, py) for every pixel centre of the logical rectangle (x, y, w, h), clipped to
    // the picture, with the centre in logical coordinates, and stores its premultiplied result over
    // what is there.
    template <class F>
    void Paint(int x, int y, int w, int h, F shade) {
        const int d = FDensity;
        const float step = static_cast<float>(d);
        const int top = std::max(y * d, 0), bottom = std::min((y + h) * d, FHeight);
        const int left = std::max(x * d, 0), right = std::min((x + w) * d, FWidth);
        for (int row = top; row < bottom; ++row)
            for (int col = left; col < right; ++col)
                Blend(col, row,
                      shade((static_cast<float>(col) + 0.5f) / step, (static_cast<float>(row) + 0.5f) / step));
    }

    // Writes the picture as an 8-bit straight-alpha PNG.
    void SavePNG(const std::string& fileName) const;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x);
    }

    int FWidth = 0;
    int FHeight = 0;
    int FDensity = 1;
    std::vector<TPixel> FPixels;
};

}  // namespace Kestrova::SkinArt
