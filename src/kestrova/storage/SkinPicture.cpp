// SPDX-License-Identifier: MIT
#include <kestrova/storage/SkinPicture.h>

#include <kestrova/gfx/DIBSection.h>
#include <kestrova/gfx/PixelGrid.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova {

using namespace Platform;

// Chooses which density of a skin's source picture suits a window scale, then measures and draws
// slices of it. ForScale is the entry point: it returns a small value holding a plain pointer to
// an image found in the library, plus its density. Source maps a slice from base pixels onto that
// image, and both Opaque and Draw go through it. DrawNatural works out a device and a middle
// rectangle and hands them to Draw, except at density 1 on an identity grid, where it stretches
// directly.
TSkinPicture TSkinPicture::ForScale(const TKestrovaLib* library, double scale) {
    if (library == nullptr) return {};
    const TPNGObject* base = AsImage(library->Items()->Find("src_image"));
    if (base == nullptr || base->Empty()) return TSkinPicture(base, 1);
    TSkinPicture chosen(base, 1);
    // The densities are listed lowest first: the first one at or above the scale ends the search,
    // and below the scale each one present replaces a lower one.
    for (const TDensityPicture& density : SourceImageDensities) {
        // At scale 1.5 with 2x and 3x pictures present, density 1 is too low, 2x is taken, and the
        // next pass stops here before 3x.
        if (chosen.FDensity >= scale) break;
        const TPNGObject* image = AsImage(library->Items()->Find(std::string(density.Name)));
        // For a 100x40 base the 2x picture must be exactly 200x80, since Source only multiplies
        // coordinates. The products are 64-bit so that they cannot overflow.
        if (image == nullptr || std::int64_t{image->Width()} != std::int64_t{base->Width()} * density.Density ||
            std::int64_t{image->Height()} != std::int64_t{base->Height()} * density.Density) {
            continue;
        }
        chosen = TSkinPicture(image, density.Density);
    }
    return chosen;
}

TRect TSkinPicture::Source(const TRect& slice) const {
    if (FDensity == 1) return slice;
    const std::int64_t d = FDensity;
    return SaturatedRect(slice.Left * d, slice.Top * d, slice.Right * d, slice.Bottom * d);
}

bool TSkinPicture::Opaque(const TRect& slice) const {
    if (FImage == nullptr || FImage->Empty()) return false;
    const TRect s = Source(slice);
    // The bounds are checked before the pixel loop, which indexes rows directly.
    if (s.IsEmpty() || s.Left < 0 || s.Top < 0 || s.Right > FImage->Width() || s.Bottom > FImage->Height()) return false;
    if (FImage->Opaque()) return true;
    for (std::int32_t y = s.Top; y < s.Bottom; ++y) {
        const std::uint8_t* row = FImage->ScanLine(y);
        for (std::int32_t x = s.Left; x < s.Right; ++x)
            if (row[std::size_t(x) * 4 + 3] != 255) return false;
    }
    return true;
}

void TSkinPicture::Draw(TDIBSection& surface, const TRect& deviceRect, const TRect& middleRect, const TRect& slice,
                        bool tiled, bool writeAlpha) const {
    // Where the two rectangles have one size, DrawPNGThrough is the plain stretch or tile.
    surface.DrawPNGThrough(deviceRect, TSize{middleRect.Width(), middleRect.Height()}, FImage, Source(slice), tiled,
                           writeAlpha);
}

void TSkinPicture::DrawNatural(TDIBSection& surface, const TPixelGrid& grid, const TRect& dest, const TRect& slice,
                               bool writeAlpha) const {
    if (grid.Identity() && FDensity == 1) {
        surface.StretchDrawPNG(dest, FImage, slice, writeAlpha);
        return;
    }
    const std::int64_t d = FDensity;
    const TRect middle = SaturatedRect(0, 0, dest.Width64() * d, dest.Height64() * d);
    Draw(surface, NaturalRect(grid, dest), middle, slice, false, writeAlpha);
}

TRect TSkinPicture::NaturalRect(const TPixelGrid& grid, const TRect& dest) {
    if (grid.Identity()) return dest;
    const std::int64_t left = grid.X(dest.Left);
    const std::int64_t top = grid.Y(dest.Top);
    // The size is scaled on its own, not taken from a rounded far corner, so equal pieces stay
    // equal in size wherever they start.
    return SaturatedRect(left, top, left + grid.Length(dest.Width64()), top + grid.Length(dest.Height64()));
}

}  // namespace Kestrova
