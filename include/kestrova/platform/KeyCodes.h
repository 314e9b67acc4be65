// SPDX-License-Identifier: MIT
/// \file
/// Key codes: the platform-independent numbers every backend translates its keys into, the virtual-key
/// numbers that key messages carry in their WParam. Letters and digits are their upper-case ASCII codes.
/// The names carry the vk prefix, which no system header defines; <kestrova/ui/ClassicNames.h> adds
/// the classic VK_ spellings.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

namespace Kestrova::Platform {

/// A key code; the name says which key (vkBack is Backspace, vkCapital Caps Lock, vkScroll Scroll
/// Lock, vkLWin and vkRWin the Windows or Super keys).
///@{
inline constexpr std::uint16_t vkBack = 0x08;
inline constexpr std::uint16_t vkTab = 0x09;
inline constexpr std::uint16_t vkReturn = 0x0D;
inline constexpr std::uint16_t vkShift = 0x10;
inline constexpr std::uint16_t vkControl = 0x11;
inline constexpr std::uint16_t vkMenu = 0x12;  ///< Alt
inline constexpr std::uint16_t vkPause = 0x13;
inline constexpr std::uint16_t vkCapital = 0x14;
inline constexpr std::uint16_t vkEscape = 0x1B;
inline constexpr std::uint16_t vkSpace = 0x20;
inline constexpr std::uint16_t vkPrior = 0x21;  ///< Page Up
inline constexpr std::uint16_t vkNext = 0x22;   ///< Page Down
inline constexpr std::uint16_t vkEnd = 0x23;
inline constexpr std::uint16_t vkHome = 0x24;
inline constexpr std::uint16_t vkLeft = 0x25;
inline constexpr std::uint16_t vkUp = 0x26;
inline constexpr std::uint16_t vkRight = 0x27;
inline constexpr std::uint16_t vkDown = 0x28;
inline constexpr std::uint16_t vkInsert = 0x2D;
inline constexpr std::uint16_t vkDelete = 0x2E;
inline constexpr std::uint16_t vkLWin = 0x5B;
inline constexpr std::uint16_t vkRWin = 0x5C;
inline constexpr std::uint16_t vkApps = 0x5D;     ///< the context-menu key
inline constexpr std::uint16_t vkNumpad0 = 0x60;  ///< to vkNumpad0 + 9
inline constexpr std::uint16_t vkMultiply = 0x6A;
inline constexpr std::uint16_t vkAdd = 0x6B;
inline constexpr std::uint16_t vkSubtract = 0x6D;
inline constexpr std::uint16_t vkDecimal = 0x6E;
inline constexpr std::uint16_t vkDivide = 0x6F;
inline constexpr std::uint16_t vkF1 = 0x70;  ///< to vkF24: vkF1 + n - 1 is Fn
inline constexpr std::uint16_t vkF4 = 0x73;
inline constexpr std::uint16_t vkF10 = 0x79;
inline constexpr std::uint16_t vkF24 = 0x87;
inline constexpr std::uint16_t vkNumLock = 0x90;
inline constexpr std::uint16_t vkScroll = 0x91;
///@}
/// Punctuation keys of a US layout.
inline constexpr std::uint16_t vkOem1 = 0xBA;       ///< ;:
inline constexpr std::uint16_t vkOemPlus = 0xBB;    ///< =+
inline constexpr std::uint16_t vkOemComma = 0xBC;   ///< ,<
inline constexpr std::uint16_t vkOemMinus = 0xBD;   ///< -_
inline constexpr std::uint16_t vkOemPeriod = 0xBE;  ///< .>
inline constexpr std::uint16_t vkOem2 = 0xBF;       ///< /?
inline constexpr std::uint16_t vkOem3 = 0xC0;       ///< `~
inline constexpr std::uint16_t vkOem4 = 0xDB;       ///< [{
inline constexpr std::uint16_t vkOem5 = 0xDC;       ///< \|
inline constexpr std::uint16_t vkOem6 = 0xDD;       ///< ]}
inline constexpr std::uint16_t vkOem7 = 0xDE;       ///< '"
inline constexpr std::uint16_t vkOem102 = 0xE2;     ///< the extra key of ISO keyboards

}  // namespace Kestrova::Platform
