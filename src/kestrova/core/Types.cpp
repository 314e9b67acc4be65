// SPDX-License-Identifier: MIT
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

std::uint32_t ColorToRGB(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & 0xFF000000u) != 0xFF000000u) {
        return value & 0x00FFFFFFu;
    }
    // A light grey desktop theme; values are 0x00BBGGRR.
    switch (value & 0xFFu) {
        case 0x05: return 0xFFFFFF;  // window
        case 0x08: return 0x000000;  // window text
        case 0x0D: return 0xD77800;  // highlight
        case 0x0F: return 0xF0F0F0;  // button face
        case 0x10: return 0xA0A0A0;  // button shadow
        case 0x11: return 0xA0A0A0;  // disabled text
        case 0x12: return 0x000000;  // button text
        case 0x14: return 0xFFFFFF;  // button highlight
        default: return 0x808080;
    }
}

}  // namespace Kestrova::Platform
