// SPDX-License-Identifier: MIT
// TSkinPicture: the picture a skin's slices are cut from, at the density that suits a window's scale.
// A skin holds "src_image" and may hold the same picture at 2x and 3x; slices are always given in
// the pixels of "src_image", so a slice of a picture of density d is the slice's rectangle times d.
// The picture chosen for a scale is the one of the lowest density at or above it, else the one of
// the highest density: pictures are only ever enlarged where no denser one exists.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/core/Types.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/gfx/PNGObject.h>

namespace Kestrova {

class TDIBSection;
class TKestrovaLib;

class KESTROVA_API TSkinPicture {
public:
    TSkinPicture() = default;
    TSkinPicture(const Platform::TPNGObject* image, int density) : FImage(image), FDensity(density) {}

    // The picture of library for a window at scale. A denser picture whose size is not exactly its
    // density times that of "src_image" (or that is no image) is passed over; without "src_image"
    // there is no picture at all.
    static TSkinPicture ForScale(const TKestrovaLib* library, double scale);

    const Platform::TPNGObject* Image() const { return FImage; }
    int Density() const { return FDensity; }
    // The rectangle of this picture that holds slice, given in the pixels of "src_image".
    Platform::TRect Source(const Platform::TRect& slice) const;
    // Whether slice lies inside this picture and every one of its pixels is opaque: drawn, it then
    // covers its place whatever was there.
    bool Opaque(const Platform::TRect& slice) const;
    // Draws slice into deviceRect of surface. middleRect is where the piece lies on the picture's own
    // grid (the layout at a scale of the density): the piece is stretched (tiled) there by the
    // surface's rules and brought to the device rectangle by nearest neighbour. Where the two have
    // one size (the density is the window's scale) the piece is drawn straight into deviceRect.
    void Draw(TDIBSection& surface, const Platform::TRect& deviceRect, const Platform::TRect& middleRect,
              const Platform::TRect& slice, bool tiled, bool writeAlpha) const;
    // A piece drawn at its natural size into the logical rectangle dest of a surface on grid: its
    // device rectangle starts at dest's device corner and is round(size x scale) a side; on the
    // picture's grid it is dest's size times the density. At scale 1 with "src_image" this is
    // StretchDrawPNG into dest.
    void DrawNatural(TDIBSection& surface, const Platform::TPixelGrid& grid, const Platform::TRect& dest,
                     const Platform::TRect& slice, bool writeAlpha) const;
    // The device rectangle DrawNatural fills for dest.
    static Platform::TRect NaturalRect(const Platform::TPixelGrid& grid, const Platform::TRect& dest);

private:
    const Platform::TPNGObject* FImage = nullptr;
    int FDensity = 1;
};

}  // namespace Kestrova
