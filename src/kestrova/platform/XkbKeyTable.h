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
        {0xFFBE, 0xFFD5, VK_F1},      // F1 .. F24
        {0xFFB0, 0xFFB9, VK_NUMPAD0}, // KP_0 .. KP_9
    };

    static constexpr TEntry Keysyms[] = {
        {0xFF08, VK_BACK},       // BackSpace
        {0xFF09, VK_TAB},        // Tab
        {0xFE20, VK_TAB},        // ISO_Left_Tab (Shift+Tab)
        {0xFF0D, VK_RETURN},     // Return
        {0xFF8D, VK_RETURN},     // KP_Enter
        {0xFFE1, VK_SHIFT},      // Shift_L
        {0xFFE2, VK_SHIFT},      // Shift_R
        {0xFFE3, VK_CONTROL},    // Control_L
        {0xFFE4, VK_CONTROL},    // Control_R
        {0xFFE9, VK_MENU},       // Alt_L
        {0xFFEA, VK_MENU},       // Alt_R
        {0xFFE7, VK_MENU},       // Meta_L
        {0xFFE8, VK_MENU},       // Meta_R
        {0xFF13, VK_PAUSE},      // Pause
        {0xFFE5, VK_CAPITAL},    // Caps_Lock
        {0xFF1B, VK_ESCAPE},     // Escape
        {0x0020, VK_SPACE},      // space
        {0xFF55, VK_PRIOR},      // Prior (Page Up)
        {0xFF9A, VK_PRIOR},      // KP_Prior
        {0xFF56, VK_NEXT},       // Next (Page Down)
        {0xFF9B, VK_NEXT},       // KP_Next
        {0xFF57, VK_END},        // End
        {0xFF9C, VK_END},        // KP_End
        {0xFF50, VK_HOME},       // Home
        {0xFF95, VK_HOME},       // KP_Home
        {0xFF51, VK_LEFT},       // Left
        {0xFF96, VK_LEFT},       // KP_Left
        {0xFF52, VK_UP},         // Up
        {0xFF97, VK_UP},         // KP_Up
        {0xFF53, VK_RIGHT},      // Right
        {0xFF98, VK_RIGHT},      // KP_Right
        {0xFF54, VK_DOWN},       // Down
        {0xFF99, VK_DOWN},       // KP_Down
        {0xFF63, VK_INSERT},     // Insert
        {0xFF9E, VK_INSERT},     // KP_Insert
        {0xFFFF, VK_DELETE},     // Delete
        {0xFF9F, VK_DELETE},     // KP_Delete
        {0xFFEB, VK_LWIN},       // Super_L
        {0xFFEC, VK_RWIN},       // Super_R
        {0xFF67, VK_APPS},       // Menu
        {0xFFAA, VK_MULTIPLY},   // KP_Multiply
        {0xFFAB, VK_ADD},        // KP_Add
        {0xFFAD, VK_SUBTRACT},   // KP_Subtract
        {0xFFAE, VK_DECIMAL},    // KP_Decimal
        {0xFFAF, VK_DIVIDE},     // KP_Divide
        {0xFF7F, VK_NUMLOCK},    // Num_Lock
        {0xFF14, VK_SCROLL},     // Scroll_Lock
        {0x003B, VK_OEM_1},      // semicolon
        {0x003D, VK_OEM_PLUS},   // equal
        {0x002C, VK_OEM_COMMA},  // comma
        {0x002D, VK_OEM_MINUS},  // minus
        {0x002E, VK_OEM_PERIOD}, // period
        {0x002F, VK_OEM_2},      // slash
        {0x0060, VK_OEM_3},      // grave
        {0x005B, VK_OEM_4},      // bracketleft
        {0x005C, VK_OEM_5},      // backslash
        {0x005D, VK_OEM_6},      // bracketright
        {0x0027, VK_OEM_7},      // apostrophe
        {0x003C, VK_OEM_102},    // less (the extra key of ISO keyboards)
    };

    static constexpr TEntry Keycodes[] = {
        {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'},
        {19, '0'}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
        {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'},
        {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    };
};

}  // namespace Kestrova::Platform
