// SPDX-License-Identifier: MIT
// The part of a layered window's picture that is not fully transparent, as y-x banded rectangles:
// what a window system that does not blend alpha shows of it (X11's bounding shape), and where it
// takes the pointer (X11's input shape, Wayland's input region).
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
