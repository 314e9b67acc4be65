// SPDX-License-Identifier: MIT
// TXkbKeyTable: the key codes of keysyms and XKB keycodes, shared by the X11 and Wayland backends.
// X11's XK_ and xkbcommon's XKB_KEY_ names stand for the same keysym numbers, so one table keyed by
// those numbers serves both, and neither system header is needed here. Internal to the backends;
// header-only, since each backend is built into its own object library.
#pragma once

#include <cstdint>

#include <kestrova/platform/KeyCodes.h>

namespace Kestrova::Platform {

struct TXkbKeyTable {
    // The platform key code of a keysym (0 when none): its own symbol names the key, unshifted.
    static constexpr std::uint16_t KeyFromKeysym(std::uint32_t keysym) {
        for (const TRange& r : Ranges)
            if (keysym >= r.First && keysym <= r.Last) return static_cast<std::uint16_t>(r.Key + (keysym - r.First));
        for (const TEntry& e : Keysyms)
            if (e.Keysym == keysym) return e.Key;
        return 0;
    }

    // The key code of an XKB keycode of the evdev rules (the kernel's key number plus 8) for the
    // letters and digits of a US keyboard, by position: used where a layout without Latin keysyms
    // gives none, so that shortcuts stay where they are.
    static constexpr std::uint16_t KeyFromKeycode(std::uint32_t keycode) {
        for (const TEntry& e : Keycodes)
            if (e.Keysym == keycode) return e.Key;
        return 0;
    }

private:
    struct TRange {
        std::uint32_t First, Last;
        std::uint16_t Key;  // the key code of First; the others follow in order
    };
    struct TEntry {
        std::uint32_t Keysym;  // or, in Keycodes, the XKB keycode
        std::uint16_t Key;
    };

    static constexpr TRange Ranges[] = {
        {0x0061, 0x007A, 'A'},        // a .. z
        {0x0041, 0x005A, 'A'},        // A .. Z
        {0x0030, 0x0039, '0'},        // 0 .. 9
        {0xFFBE, 0xFFD5, vkF1},      // F1 .. F24
        {0xFFB0, 0xFFB9, vkNumpad0}, // KP_0 .. KP_9
    };

    static constexpr TEntry Keysyms[] = {
        {0xFF08, vkBack},       // BackSpace
        {0xFF09, vkTab},        // Tab
        {0xFE20, vkTab},        // ISO_Left_Tab (Shift+Tab)
        {0xFF0D, vkReturn},     // Return
        {0xFF8D, vkReturn},     // KP_Enter
        {0xFFE1, vkShift},      // Shift_L
        {0xFFE2, vkShift},      // Shift_R
        {0xFFE3, vkControl},    // Control_L
        {0xFFE4, vkControl},    // Control_R
        {0xFFE9, vkMenu},       // Alt_L
        {0xFFEA, vkMenu},       // Alt_R
        {0xFFE7, vkMenu},       // Meta_L
        {0xFFE8, vkMenu},       // Meta_R
        {0xFF13, vkPause},      // Pause
        {0xFFE5, vkCapital},    // Caps_Lock
        {0xFF1B, vkEscape},     // Escape
        {0x0020, vkSpace},      // space
        {0xFF55, vkPrior},      // Prior (Page Up)
        {0xFF9A, vkPrior},      // KP_Prior
        {0xFF56, vkNext},       // Next (Page Down)
        {0xFF9B, vkNext},       // KP_Next
        {0xFF57, vkEnd},        // End
        {0xFF9C, vkEnd},        // KP_End
        {0xFF50, vkHome},       // Home
        {0xFF95, vkHome},       // KP_Home
        {0xFF51, vkLeft},       // Left
        {0xFF96, vkLeft},       // KP_Left
        {0xFF52, vkUp},         // Up
        {0xFF97, vkUp},         // KP_Up
        {0xFF53, vkRight},      // Right
        {0xFF98, vkRight},      // KP_Right
        {0xFF54, vkDown},       // Down
        {0xFF99, vkDown},       // KP_Down
        {0xFF63, vkInsert},     // Insert
        {0xFF9E, vkInsert},     // KP_Insert
        {0xFFFF, vkDelete},     // Delete
        {0xFF9F, vkDelete},     // KP_Delete
        {0xFFEB, vkLWin},       // Super_L
        {0xFFEC, vkRWin},       // Super_R
        {0xFF67, vkApps},       // Menu
        {0xFFAA, vkMultiply},   // KP_Multiply
        {0xFFAB, vkAdd},        // KP_Add
        {0xFFAD, vkSubtract},   // KP_Subtract
        {0xFFAE, vkDecimal},    // KP_Decimal
        {0xFFAF, vkDivide},     // KP_Divide
        {0xFF7F, vkNumLock},    // Num_Lock
        {0xFF14, vkScroll},     // Scroll_Lock
        {0x003B, vkOem1},      // semicolon
        {0x003D, vkOemPlus},   // equal
        {0x002C, vkOemComma},  // comma
        {0x002D, vkOemMinus},  // minus
        {0x002E, vkOemPeriod}, // period
        {0x002F, vkOem2},      // slash
        {0x0060, vkOem3},      // grave
        {0x005B, vkOem4},      // bracketleft
        {0x005C, vkOem5},      // backslash
        {0x005D, vkOem6},      // bracketright
        {0x0027, vkOem7},      // apostrophe
        {0x003C, vkOem102},    // less (the extra key of ISO keyboards)
    };

    static constexpr TEntry Keycodes[] = {
        {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'},
        {19, '0'}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
        {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'},
        {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    };
};

}  // namespace Kestrova::Platform
