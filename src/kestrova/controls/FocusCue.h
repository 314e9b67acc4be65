// SPDX-License-Identifier: MIT
// The focus cue of skinned controls: a dotted one-pixel frame drawn inside a control's picture, as
// desktop toolkits mark the control that has the keyboard focus. It needs no skin item.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/core/Types.h>

namespace Kestrova {

class TDIBSection;

// Draws the cue along the inside of rect (clipped to the surface): every other pixel of its outline
// in colour, opaque.
KESTROVA_API void DrawFocusCue(TDIBSection& surface, const Platform::TRect& rect, Platform::TColor color);

}  // namespace Kestrova
