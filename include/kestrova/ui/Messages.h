// Messages: the record every control's window procedure receives, the message numbers the library
// and the platform exchange, and the packing of mouse positions into a message's LParam.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

#include <kestrova/core/Types.h>

#include <kestrova/core/SystemMacrosBegin.h>

namespace Kestrova::Platform {

struct KESTROVA_API TMessage {
    std::uint32_t Msg = 0;
    std::uint32_t WParam = 0;
    std::int32_t LParam = 0;
    std::int32_t Result = 0;
};

// Window messages.
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_UPDATEUISTATE = 0x0128;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;

// Component messages.
inline constexpr std::uint32_t CM_BASE = 0xB000;
inline constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 12;   // 0xB00C
inline constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 14;      // 0xB00E
inline constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 18;      // 0xB012
inline constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;       // 0xB013
inline constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;       // 0xB014
inline constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 22;   // 0xB016
inline constexpr std::uint32_t CM_RECREATEWND = CM_BASE + 51;      // 0xB033

// WM_SIZE kinds (WParam).
inline constexpr std::uint32_t SIZE_RESTORED = 0;
inline constexpr std::uint32_t SIZE_MINIMIZED = 1;
inline constexpr std::uint32_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND commands (WParam; the low four bits carry the hit-test code of a mouse command).
inline constexpr std::uint32_t SC_SIZE = 0xF000;
inline constexpr std::uint32_t SC_MOVE = 0xF010;
inline constexpr std::uint32_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint32_t SC_CLOSE = 0xF060;
inline constexpr std::uint32_t SC_RESTORE = 0xF120;
inline constexpr std::uint32_t SC_KEYMENU = 0xF100;
inline constexpr std::uint32_t HTCAPTION = 2;
// The edge an SC_SIZE command pulls (its low four bits). With SC_SIZE the message's Result is 1 when
// the window system took the drag, 0 when the sender has to size the window itself.
inline constexpr std::uint32_t WMSZ_LEFT = 1;
inline constexpr std::uint32_t WMSZ_RIGHT = 2;
inline constexpr std::uint32_t WMSZ_TOP = 3;
inline constexpr std::uint32_t WMSZ_TOPLEFT = 4;
inline constexpr std::uint32_t WMSZ_TOPRIGHT = 5;
inline constexpr std::uint32_t WMSZ_BOTTOM = 6;
inline constexpr std::uint32_t WMSZ_BOTTOMLEFT = 7;
inline constexpr std::uint32_t WMSZ_BOTTOMRIGHT = 8;

// Key message LParam bits: the repeat count in the low 16 bits, then these flags.
inline constexpr std::int32_t KF_ALTDOWN_LPARAM = 1 << 29;   // Alt held (the context code)
inline constexpr std::int32_t KF_REPEAT_LPARAM = 1 << 30;    // the key was already down
inline constexpr std::uint32_t KF_UP_LPARAM = 1u << 31;      // the key is being released

// Mouse-key flags (WParam of mouse messages).
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;

// Window-long indices and extended styles.
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr std::int32_t WS_EX_LAYERED = 0x00080000;

// A point packed as a mouse message carries it: x in the low, y in the high signed 16 bits.
constexpr std::int32_t PointToLParam(TPoint p) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.Y)) << 16) |
                                     static_cast<std::uint16_t>(p.X));
}

constexpr TPoint LParamToPoint(std::int32_t lParam) {
    const auto bits = static_cast<std::uint32_t>(lParam);
    return TPoint{static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

// Two unsigned 16-bit halves, as WM_SIZE carries a width and a height.
constexpr std::int32_t MakeLParam(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int32_t>(((high & 0xFFFF) << 16) | (low & 0xFFFF));
}

}  // namespace Kestrova::Platform

#include <kestrova/core/SystemMacrosEnd.h>
