// SPDX-License-Identifier: MIT
// The key table the X11 and Wayland backends share, against the keysym names of X11's own header
// (xkbcommon's XKB_KEY_ names carry the same numbers): the ends of every range, a key of every kind,
// and keysyms that name no key.
#include <gtest/gtest.h>

#include <kestrova/platform/XkbKeyTable.h>

#include <X11/keysym.h>

namespace Kestrova::Platform {
namespace {

TEST(XkbKeyTableTest, KeysymsOfTheSystemHeaderGiveTheirKeys) {
    struct TCase {
        unsigned long Keysym;
        std::uint16_t Key;
    };
    const TCase cases[] = {
        {XK_a, 'A'},           {XK_z, 'Z'},           {XK_A, 'A'},           {XK_Z, 'Z'},
        {XK_0, '0'},           {XK_9, '9'},           {XK_F1, vkF1},        {XK_F24, vkF24},
        {XK_KP_0, vkNumpad0}, {XK_KP_9, vkNumpad0 + 9}, {XK_BackSpace, vkBack}, {XK_ISO_Left_Tab, vkTab},
        {XK_KP_Enter, vkReturn}, {XK_Meta_R, vkMenu}, {XK_Caps_Lock, vkCapital}, {XK_KP_Prior, vkPrior},
        {XK_KP_Down, vkDown}, {XK_Delete, vkDelete}, {XK_KP_Delete, vkDelete}, {XK_Super_R, vkRWin},
        {XK_Menu, vkApps},    {XK_KP_Divide, vkDivide}, {XK_Num_Lock, vkNumLock}, {XK_Scroll_Lock, vkScroll},
        {XK_semicolon, vkOem1}, {XK_grave, vkOem3}, {XK_apostrophe, vkOem7}, {XK_less, vkOem102},
        // Keysyms of no key code: a letter of another script, a dead key, the space after the ranges.
        {XK_Cyrillic_a, 0},    {XK_dead_acute, 0},    {XK_F24 + 1, 0},       {XK_KP_9 + 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Keysym);
        EXPECT_EQ(TXkbKeyTable::KeyFromKeysym(static_cast<std::uint32_t>(c.Keysym)), c.Key);
    }
    // Letters and digits by place, for layouts without Latin keysyms: the evdev keycodes of Q, M, 1
    // and 0; Escape (9) names no letter.
    EXPECT_EQ(TXkbKeyTable::KeyFromKeycode(24), 'Q');
    EXPECT_EQ(TXkbKeyTable::KeyFromKeycode(58), 'M');
    EXPECT_EQ(TXkbKeyTable::KeyFromKeycode(10), '1');
    EXPECT_EQ(TXkbKeyTable::KeyFromKeycode(19), '0');
    EXPECT_EQ(TXkbKeyTable::KeyFromKeycode(9), 0);
}

}  // namespace
}  // namespace Kestrova::Platform
