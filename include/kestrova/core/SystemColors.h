// SPDX-License-Identifier: MIT
/// \file
/// TSystemColors, what the system colours stand for.
#pragma once

#include <kestrova/core/Config.h>

#include <array>
#include <cstdint>

#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

/// What the system colours (clBtnFace, clWindowText and the other values with 0xFF in the high byte)
/// stand for. Every canvas resolves colours through one; a form hands its own to the controls it
/// paints, and a skinned form takes its colours from the skin's palette. A new one holds the
/// platform's light theme, the values ColorToRGB gives. A plain value, copied freely; used on the
/// application's thread like the canvases and forms that hold it.
class KESTROVA_API TSystemColors {
public:
    /// The platform's light theme.
    TSystemColors();

    /// The plain 0x00BBGGRR value of color: for a system colour the value held here, for any other
    /// colour its low three bytes.
    std::uint32_t ToRGB(TColor color) const;
    /// Makes a system colour stand for rgb (its top byte dropped). Other colours, and system colours
    /// past the last index held, are not held and are ignored.
    void Set(TColor systemColor, std::uint32_t rgb);

    /// True when both give every system colour the same value.
    bool operator==(const TSystemColors& other) const = default;

private:
    // The indices of every system colour there is; the ones with no value of their own read grey.
    static constexpr std::size_t Count = 32;
    std::array<std::uint32_t, Count> FColors{};
};

}  // namespace Kestrova::Platform
