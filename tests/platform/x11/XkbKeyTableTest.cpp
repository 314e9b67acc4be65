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
        {XK_0, '0'},           {XK_9, '9'},           {XK_F1, VK_F1},        {XK_F24, VK_F24},
        {XK_KP_0, VK_NUMPAD0}, {XK_KP_9, VK_NUMPAD0 + 9}, {XK_BackSpace, VK_BACK}, {XK_ISO_Left_Tab, VK_TAB},
        {XK_KP_Enter, VK_RETURN}, {XK_Meta_R, VK_MENU}, {XK_Caps_Lock, VK_CAPITAL}, {XK_KP_Prior, VK_PRIOR},
        {XK_KP_Down, VK_DOWN}, {XK_Delete, VK_DELETE}, {XK_KP_Delete, VK_DELETE}, {XK_Super_R, VK_RWIN},
        {XK_Menu, VK_APPS},    {XK_KP_Divide, VK_DIVIDE}, {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
        {XK_semicolon, VK_OEM_1}, {XK_grave, VK_OEM_3}, {XK_apostrophe, VK_OEM_7}, {XK_less, VK_OEM_102},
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
