// SPDX-License-Identifier: MIT
/// \file
/// Messages: the record every control's window procedure receives, the message numbers the library
/// and the platform exchange, and the packing of mouse positions into a message's LParam. The names
/// carry two-letter lower-case prefixes (wm, cm, sc, ...), which no system header defines;
/// <kestrova/ui/ClassicNames.h> adds the classic WM_, CM_, SC_ ... spellings.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

/// The record a control's window procedure receives: the message number, its two parameters and the
/// result the handler leaves for the sender.
struct KESTROVA_API TMessage {
    /// The message number (wm..., cm...).
    std::uint32_t Msg = 0;
    /// The first parameter; its meaning depends on the message.
    std::uint32_t WParam = 0;
    /// The second parameter; mouse messages carry the position here (see PointToLParam).
    std::int32_t LParam = 0;
    /// The handler's answer to the sender; 0 unless the message says otherwise.
    std::int32_t Result = 0;
};

/// Window messages.
/// @{
inline constexpr std::uint32_t wmMove = 0x0003;
inline constexpr std::uint32_t wmSize = 0x0005;
inline constexpr std::uint32_t wmActivate = 0x0006;
inline constexpr std::uint32_t wmSetFocus = 0x0007;
inline constexpr std::uint32_t wmKillFocus = 0x0008;
inline constexpr std::uint32_t wmClose = 0x0010;
inline constexpr std::uint32_t wmNCActivate = 0x0086;
inline constexpr std::uint32_t wmKeyDown = 0x0100;
inline constexpr std::uint32_t wmKeyUp = 0x0101;
inline constexpr std::uint32_t wmChar = 0x0102;
inline constexpr std::uint32_t wmSysKeyDown = 0x0104;
inline constexpr std::uint32_t wmSysKeyUp = 0x0105;
inline constexpr std::uint32_t wmSysChar = 0x0106;
inline constexpr std::uint32_t wmSysCommand = 0x0112;
inline constexpr std::uint32_t wmUpdateUIState = 0x0128;
inline constexpr std::uint32_t wmTimer = 0x0113;
/// The form's scale changed: both words of WParam hold the new scale as dots per inch (96 x Scale,
/// rounded); TCustomForm::Scale holds it exactly.
inline constexpr std::uint32_t wmDpiChanged = 0x02E0;
inline constexpr std::uint32_t wmMouseMove = 0x0200;
inline constexpr std::uint32_t wmLButtonDown = 0x0201;
inline constexpr std::uint32_t wmLButtonUp = 0x0202;
inline constexpr std::uint32_t wmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t wmRButtonDown = 0x0204;
inline constexpr std::uint32_t wmRButtonUp = 0x0205;
inline constexpr std::uint32_t wmMButtonDown = 0x0207;
inline constexpr std::uint32_t wmMButtonUp = 0x0208;
/// @}

/// Component messages.
/// @{
inline constexpr std::uint32_t cmBase = 0xB000;
inline constexpr std::uint32_t cmEnabledChanged = cmBase + 12;  ///< 0xB00C
inline constexpr std::uint32_t cmFontChanged = cmBase + 14;     ///< 0xB00E
inline constexpr std::uint32_t cmTextChanged = cmBase + 18;     ///< 0xB012
inline constexpr std::uint32_t cmMouseEnter = cmBase + 19;      ///< 0xB013
inline constexpr std::uint32_t cmMouseLeave = cmBase + 20;      ///< 0xB014
inline constexpr std::uint32_t cmVisibleChanged = cmBase + 22;  ///< 0xB016
inline constexpr std::uint32_t cmRecreateWnd = cmBase + 51;     ///< 0xB033
/// @}

/// wmSize kinds (WParam): the size kinds.
/// @{
inline constexpr std::uint32_t skRestored = 0;
inline constexpr std::uint32_t skMinimized = 1;
inline constexpr std::uint32_t skMaximized = 2;
/// @}

/// wmSysCommand commands (WParam; the low four bits carry the hit-test code of a mouse command).
/// @{
inline constexpr std::uint32_t scSize = 0xF000;
inline constexpr std::uint32_t scMove = 0xF010;
inline constexpr std::uint32_t scMinimize = 0xF020;
inline constexpr std::uint32_t scMaximize = 0xF030;
inline constexpr std::uint32_t scClose = 0xF060;
inline constexpr std::uint32_t scRestore = 0xF120;
inline constexpr std::uint32_t scKeyMenu = 0xF100;
/// @}
/// The hit-test code of the caption: scMove + htCaption is a caption drag.
inline constexpr std::uint32_t htCaption = 2;
/// The edge an scSize command pulls (its low four bits): the size edges. With scSize the message's Result is 1 when
/// the window system took the drag, 0 when the sender has to size the window itself.
/// @{
inline constexpr std::uint32_t seLeft = 1;
inline constexpr std::uint32_t seRight = 2;
inline constexpr std::uint32_t seTop = 3;
inline constexpr std::uint32_t seTopLeft = 4;
inline constexpr std::uint32_t seTopRight = 5;
inline constexpr std::uint32_t seBottom = 6;
inline constexpr std::uint32_t seBottomLeft = 7;
inline constexpr std::uint32_t seBottomRight = 8;
/// @}

/// Key message LParam bits: the repeat count in the low 16 bits, then these flags.
inline constexpr std::int32_t kfAltDown = 1 << 29;  ///< Alt held (the context code)
inline constexpr std::int32_t kfRepeat = 1 << 30;   ///< the key was already down
inline constexpr std::uint32_t kfUp = 1u << 31;     ///< the key is being released

/// Mouse-key flags (WParam of mouse messages).
/// @{
inline constexpr std::uint32_t mkLButton = 0x0001;
inline constexpr std::uint32_t mkRButton = 0x0002;
inline constexpr std::uint32_t mkMButton = 0x0010;
/// @}

/// Window-long indices and extended styles.
/// The index of the extended style among a window's longs.
inline constexpr int wlExStyle = -20;
/// The extended style of a window with per-pixel alpha.
inline constexpr std::int32_t exLayered = 0x00080000;

/// A point packed as a mouse message carries it: x in the low, y in the high signed 16 bits.
constexpr std::int32_t PointToLParam(TPoint p) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.Y)) << 16) |
                                     static_cast<std::uint16_t>(p.X));
}

/// The point PointToLParam packed: x from the low, y from the high signed 16 bits.
constexpr TPoint LParamToPoint(std::int32_t lParam) {
    const auto bits = static_cast<std::uint32_t>(lParam);
    return TPoint{static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

/// Two unsigned 16-bit halves, as wmSize carries a width and a height.
constexpr std::int32_t MakeLParam(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int32_t>(((high & 0xFFFF) << 16) | (low & 0xFFFF));
}

}  // namespace Kestrova::Platform
