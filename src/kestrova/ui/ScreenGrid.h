// SPDX-License-Identifier: MIT
// TScreenGrid: where a window's logical pixels lie among the screen's device pixels, for the
// accessibility bridges, whose clients measure in the screen's pixels while the tree measures in
// logical ones. A window at a scale other than 1 shows its logical pixels on its own pixel grid from
// the device corner the window system placed it at; the default grid is the identity. A value type,
// every member a pure computation.
#pragma once

#include <cstdint>

#include <kestrova/core/Types.h>
#include <kestrova/gfx/PixelGrid.h>

namespace Kestrova::Platform {

class TScreenGrid {
public:
    TScreenGrid() = default;
    // A window at scale whose logical corner shows at the screen's device pixel deviceCorner.
    TScreenGrid(double scale, TPoint logicalCorner, TPoint deviceCorner)
        : FGrid(scale), FLogical(logicalCorner), FDevice(deviceCorner) {}

    // A rectangle in the screen's logical coordinates as the screen's device pixels it covers.
    TRect ToScreen(const TRect& r) const {
        if (FGrid.Identity()) return r;
        return TRect{FDevice.X + FGrid.X(std::int64_t{r.Left} - FLogical.X), FDevice.Y + FGrid.Y(std::int64_t{r.Top} - FLogical.Y),
                     FDevice.X + FGrid.X(std::int64_t{r.Right} - FLogical.X),
                     FDevice.Y + FGrid.Y(std::int64_t{r.Bottom} - FLogical.Y)};
    }
    // The logical point whose device pixels hold the screen's device point p.
    TPoint FromScreen(TPoint p) const {
        if (FGrid.Identity()) return p;
        return TPoint{FLogical.X + static_cast<std::int32_t>(FGrid.FloorX(std::int64_t{p.X} - FDevice.X)),
                      FLogical.Y + static_cast<std::int32_t>(FGrid.FloorY(std::int64_t{p.Y} - FDevice.Y))};
    }

private:
    TPixelGrid FGrid;
    TPoint FLogical;
    TPoint FDevice;
};

}  // namespace Kestrova::Platform
