// SPDX-License-Identifier: MIT
#include <kestrova/core/SystemColors.h>

namespace Kestrova::Platform {

namespace {

constexpr std::uint32_t SystemMark = 0xFF000000u;

}  // namespace

TSystemColors::TSystemColors() {
    for (std::size_t i = 0; i < Count; ++i) FColors[i] = ColorToRGB(static_cast<TColor>(SystemMark | i));
}

std::uint32_t TSystemColors::ToRGB(TColor color) const {
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & SystemMark) != SystemMark) return value & 0x00FFFFFFu;
    // The low byte is the index, as ColorToRGB reads it; one past the table reads the theme's grey.
    const std::uint32_t index = value & 0xFFu;
    return index < Count ? FColors[index] : ColorToRGB(color);
}

void TSystemColors::Set(TColor systemColor, std::uint32_t rgb) {
    const auto value = static_cast<std::uint32_t>(systemColor);
    if ((value & SystemMark) != SystemMark) return;
    const std::uint32_t index = value & 0xFFu;
    if (index < Count) FColors[index] = rgb & 0x00FFFFFFu;
}

}  // namespace Kestrova::Platform
