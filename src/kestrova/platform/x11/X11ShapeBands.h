// The cut-out of a layered window whose alpha the X server does not blend: the pixels with alpha
// above zero as y-x banded rectangles, ready for the Shape extension.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

#include <kestrova/gfx/PixelView.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

// Rectangles covering exactly the pixels of picture whose alpha byte is not 0. Rows with the same
// runs are merged into one band; bands are ordered top to bottom and runs left to right.
KESTROVA_API std::vector<TRect> OpaqueBands(const TPixelView& picture);

}  // namespace Kestrova::Platform
