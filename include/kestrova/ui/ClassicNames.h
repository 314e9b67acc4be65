// SPDX-License-Identifier: MIT
/// \file
/// The classic spellings of the library's constants: VK_ESCAPE for vkEscape, WM_SIZE for wmSize,
/// SC_CLOSE for scClose, DT_CENTER for dtCenter and so on, for code written with them. Opt in by
/// including this header; no other header of the library declares these names.
///
/// Most of them are macros in windows.h, with the same values. This header works whether windows.h
/// comes before or after it: a name windows.h has already defined is left to windows.h (and its value
/// checked here); any other is declared in Kestrova::Platform. Write the names unqualified (with
/// `using namespace Kestrova::Platform;`), since a qualified Kestrova::Platform::WM_SIZE cannot be
/// written where WM_SIZE is a macro.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/Font.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Messages.h>

namespace Kestrova::Platform {

/// Key codes (KeyCodes.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef VK_BACK
static_assert(VK_BACK == vkBack, "the system header's VK_BACK differs from Kestrova's");
#else
// With auto the name takes the type of the library's constant, whereas the windows.h macro is a
// plain integer literal. Overload resolution and template deduction can therefore choose
// differently in the two branches even though the values agree. Being inline, the constant is one
// object across all the sources that include this header.
inline constexpr auto VK_BACK = vkBack;
#endif
#ifdef VK_TAB
// In this branch nothing is declared: the name stays the system's macro and the assertion compares
// the two values while compiling, at no run-time cost. A wrong pairing of names stops a build in
// which windows.h comes first; a build without windows.h never reaches this line, so a new or
// changed entry should be compiled both ways.
static_assert(VK_TAB == vkTab, "the system header's VK_TAB differs from Kestrova's");
#else
// As a constexpr value it works in case labels and template arguments, as the macro does. The
// preprocessor can't see it, though: after this branch, #ifdef VK_TAB is still false, and #if
// VK_TAB == 9 reads the name as 0.
inline constexpr auto VK_TAB = vkTab;
#endif
#ifdef VK_RETURN
static_assert(VK_RETURN == vkReturn, "the system header's VK_RETURN differs from Kestrova's");
#else
// The #ifdef is decided once, at the point where this header is read. If windows.h follows, its
// macro takes over the spelling from there on, so later uses of VK_RETURN expand to the literal
// and the constant declared here is no longer reached by that name.
inline constexpr auto VK_RETURN = vkReturn;
#endif
#ifdef VK_SHIFT
static_assert(VK_SHIFT == vkShift, "the system header's VK_SHIFT differs from Kestrova's");
#else
// On Windows, key messages carry this general code for either Shift key, and the same holds for
// Ctrl and Alt. The separate left and right codes have no classic spelling in this header.
inline constexpr auto VK_SHIFT = vkShift;
#endif
#ifdef VK_CONTROL
static_assert(VK_CONTROL == vkControl, "the system header's VK_CONTROL differs from Kestrova's");
#else
inline constexpr auto VK_CONTROL = vkControl;
#endif
#ifdef VK_MENU
static_assert(VK_MENU == vkMenu, "the system header's VK_MENU differs from Kestrova's");
#else
// MENU is the system's word for the Alt key, not for the key that opens a context menu; that one
// is VK_APPS further down.
inline constexpr auto VK_MENU = vkMenu;
#endif
#ifdef VK_PAUSE
static_assert(VK_PAUSE == vkPause, "the system header's VK_PAUSE differs from Kestrova's");
#else
inline constexpr auto VK_PAUSE = vkPause;
#endif
#ifdef VK_CAPITAL
static_assert(VK_CAPITAL == vkCapital, "the system header's VK_CAPITAL differs from Kestrova's");
#else
// This is Caps Lock, the key itself. A capital letter typed by the user is not reported through
// this code.
inline constexpr auto VK_CAPITAL = vkCapital;
#endif
#ifdef VK_ESCAPE
static_assert(VK_ESCAPE == vkEscape, "the system header's VK_ESCAPE differs from Kestrova's");
#else
inline constexpr auto VK_ESCAPE = vkEscape;
#endif
#ifdef VK_SPACE
static_assert(VK_SPACE == vkSpace, "the system header's VK_SPACE differs from Kestrova's");
#else
inline constexpr auto VK_SPACE = vkSpace;
#endif
#ifdef VK_PRIOR
static_assert(VK_PRIOR == vkPrior, "the system header's VK_PRIOR differs from Kestrova's");
#else
// PRIOR is Page Up and NEXT, the entry after it, is Page Down. On Windows the codes from here to
// VK_DOWN run without a gap, 0x21 to 0x28, so a range test from VK_PRIOR to VK_DOWN covers the
// paging keys, End, Home and the four arrows, but not Insert or Delete.
inline constexpr auto VK_PRIOR = vkPrior;
#endif
#ifdef VK_NEXT
static_assert(VK_NEXT == vkNext, "the system header's VK_NEXT differs from Kestrova's");
#else
inline constexpr auto VK_NEXT = vkNext;
#endif
#ifdef VK_END
static_assert(VK_END == vkEnd, "the system header's VK_END differs from Kestrova's");
#else
inline constexpr auto VK_END = vkEnd;
#endif
#ifdef VK_HOME
static_assert(VK_HOME == vkHome, "the system header's VK_HOME differs from Kestrova's");
#else
inline constexpr auto VK_HOME = vkHome;
#endif
#ifdef VK_LEFT
static_assert(VK_LEFT == vkLeft, "the system header's VK_LEFT differs from Kestrova's");
#else
// The arrows are numbered left, up, right, down (0x25 to 0x28), not in opposite pairs, so VK_LEFT
// + 1 is VK_UP and VK_LEFT + 2 is VK_RIGHT.
inline constexpr auto VK_LEFT = vkLeft;
#endif
#ifdef VK_UP
static_assert(VK_UP == vkUp, "the system header's VK_UP differs from Kestrova's");
#else
inline constexpr auto VK_UP = vkUp;
#endif
#ifdef VK_RIGHT
static_assert(VK_RIGHT == vkRight, "the system header's VK_RIGHT differs from Kestrova's");
#else
inline constexpr auto VK_RIGHT = vkRight;
#endif
#ifdef VK_DOWN
static_assert(VK_DOWN == vkDown, "the system header's VK_DOWN differs from Kestrova's");
#else
inline constexpr auto VK_DOWN = vkDown;
#endif
#ifdef VK_INSERT
static_assert(VK_INSERT == vkInsert, "the system header's VK_INSERT differs from Kestrova's");
#else
inline constexpr auto VK_INSERT = vkInsert;
#endif
#ifdef VK_DELETE
static_assert(VK_DELETE == vkDelete, "the system header's VK_DELETE differs from Kestrova's");
#else
// This is the Delete key, 0x2E. It is easily confused with VK_BACK, which is Backspace, 0x08; 0x2E
// is also the character code of a full stop, so key codes and WM_CHAR characters must not be
// mixed.
inline constexpr auto VK_DELETE = vkDelete;
#endif
#ifdef VK_LWIN
static_assert(VK_LWIN == vkLWin, "the system header's VK_LWIN differs from Kestrova's");
#else
inline constexpr auto VK_LWIN = vkLWin;
#endif
#ifdef VK_RWIN
static_assert(VK_RWIN == vkRWin, "the system header's VK_RWIN differs from Kestrova's");
#else
inline constexpr auto VK_RWIN = vkRWin;
#endif
#ifdef VK_APPS
static_assert(VK_APPS == vkApps, "the system header's VK_APPS differs from Kestrova's");
#else
inline constexpr auto VK_APPS = vkApps;
#endif
#ifdef VK_NUMPAD0
static_assert(VK_NUMPAD0 == vkNumpad0, "the system header's VK_NUMPAD0 differs from Kestrova's");
#else
// The other keypad digits have no name here and are reached by adding to this one: keypad 7 is
// VK_NUMPAD0 + 7, or 0x60 + 7 = 0x67. The digits of the main row have different codes, equal to
// the characters '0' to '9'.
inline constexpr auto VK_NUMPAD0 = vkNumpad0;
#endif
#ifdef VK_MULTIPLY
static_assert(VK_MULTIPLY == vkMultiply, "the system header's VK_MULTIPLY differs from Kestrova's");
#else
inline constexpr auto VK_MULTIPLY = vkMultiply;
#endif
#ifdef VK_ADD
static_assert(VK_ADD == vkAdd, "the system header's VK_ADD differs from Kestrova's");
#else
inline constexpr auto VK_ADD = vkAdd;
#endif
#ifdef VK_SUBTRACT
static_assert(VK_SUBTRACT == vkSubtract, "the system header's VK_SUBTRACT differs from Kestrova's");
#else
// VK_ADD is 0x6B and this is 0x6D: the code between them is the separator key, which has no entry
// here. The operator keys therefore can't be counted off one by one from VK_MULTIPLY.
inline constexpr auto VK_SUBTRACT = vkSubtract;
#endif
#ifdef VK_DECIMAL
static_assert(VK_DECIMAL == vkDecimal, "the system header's VK_DECIMAL differs from Kestrova's");
#else
inline constexpr auto VK_DECIMAL = vkDecimal;
#endif
#ifdef VK_DIVIDE
static_assert(VK_DIVIDE == vkDivide, "the system header's VK_DIVIDE differs from Kestrova's");
#else
inline constexpr auto VK_DIVIDE = vkDivide;
#endif
#ifdef VK_F1
static_assert(VK_F1 == vkF1, "the system header's VK_F1 differs from Kestrova's");
#else
// Function keys without an entry are found by offset, as the codes are consecutive: F5 is VK_F1 +
// 4, or 0x70 + 4 = 0x74. VK_F24, 0x87, closes the range, so the test key >= VK_F1 && key <= VK_F24
// takes in all 24 keys.
inline constexpr auto VK_F1 = vkF1;
#endif
#ifdef VK_F4
static_assert(VK_F4 == vkF4, "the system header's VK_F4 differs from Kestrova's");
#else
inline constexpr auto VK_F4 = vkF4;
#endif
#ifdef VK_F10
static_assert(VK_F10 == vkF10, "the system header's VK_F10 differs from Kestrova's");
#else
// Windows reports F10 as WM_SYSKEYDOWN even when Alt is up, because the key activates the menu
// bar. Code that looks for it under WM_KEYDOWN alone doesn't see it there.
inline constexpr auto VK_F10 = vkF10;
#endif
#ifdef VK_F24
static_assert(VK_F24 == vkF24, "the system header's VK_F24 differs from Kestrova's");
#else
inline constexpr auto VK_F24 = vkF24;
#endif
#ifdef VK_NUMLOCK
static_assert(VK_NUMLOCK == vkNumLock, "the system header's VK_NUMLOCK differs from Kestrova's");
#else
inline constexpr auto VK_NUMLOCK = vkNumLock;
#endif
#ifdef VK_SCROLL
static_assert(VK_SCROLL == vkScroll, "the system header's VK_SCROLL differs from Kestrova's");
#else
inline constexpr auto VK_SCROLL = vkScroll;
#endif
#ifdef VK_OEM_1
static_assert(VK_OEM_1 == vkOem1, "the system header's VK_OEM_1 differs from Kestrova's");
#else
// The numbered OEM codes stand for keys whose character depends on the keyboard layout; on a US
// layout this one is the semicolon key. Text input should be taken from WM_CHAR rather than worked
// out from these codes.
inline constexpr auto VK_OEM_1 = vkOem1;
#endif
#ifdef VK_OEM_PLUS
static_assert(VK_OEM_PLUS == vkOemPlus, "the system header's VK_OEM_PLUS differs from Kestrova's");
#else
// Unlike the numbered OEM codes, the plus, comma, minus and period codes name the same character
// on any layout. They belong to the main keyboard; the keypad's plus and minus are VK_ADD and
// VK_SUBTRACT.
inline constexpr auto VK_OEM_PLUS = vkOemPlus;
#endif
#ifdef VK_OEM_COMMA
static_assert(VK_OEM_COMMA == vkOemComma, "the system header's VK_OEM_COMMA differs from Kestrova's");
#else
inline constexpr auto VK_OEM_COMMA = vkOemComma;
#endif
#ifdef VK_OEM_MINUS
static_assert(VK_OEM_MINUS == vkOemMinus, "the system header's VK_OEM_MINUS differs from Kestrova's");
#else
inline constexpr auto VK_OEM_MINUS = vkOemMinus;
#endif
#ifdef VK_OEM_PERIOD
static_assert(VK_OEM_PERIOD == vkOemPeriod, "the system header's VK_OEM_PERIOD differs from Kestrova's");
#else
inline constexpr auto VK_OEM_PERIOD = vkOemPeriod;
#endif
#ifdef VK_OEM_2
static_assert(VK_OEM_2 == vkOem2, "the system header's VK_OEM_2 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_2 = vkOem2;
#endif
#ifdef VK_OEM_3
static_assert(VK_OEM_3 == vkOem3, "the system header's VK_OEM_3 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_3 = vkOem3;
#endif
#ifdef VK_OEM_4
static_assert(VK_OEM_4 == vkOem4, "the system header's VK_OEM_4 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_4 = vkOem4;
#endif
#ifdef VK_OEM_5
static_assert(VK_OEM_5 == vkOem5, "the system header's VK_OEM_5 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_5 = vkOem5;
#endif
#ifdef VK_OEM_6
static_assert(VK_OEM_6 == vkOem6, "the system header's VK_OEM_6 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_6 = vkOem6;
#endif
#ifdef VK_OEM_7
static_assert(VK_OEM_7 == vkOem7, "the system header's VK_OEM_7 differs from Kestrova's");
#else
inline constexpr auto VK_OEM_7 = vkOem7;
#endif
#ifdef VK_OEM_102
static_assert(VK_OEM_102 == vkOem102, "the system header's VK_OEM_102 differs from Kestrova's");
#else
// This is the extra key of 102-key keyboards, beside the left Shift, which a standard US keyboard
// lacks. A shortcut placed on it can't be typed by everyone.
inline constexpr auto VK_OEM_102 = vkOem102;
#endif
///@}

/// Window messages, their WParam values and flags (Messages.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef WM_MOVE
static_assert(WM_MOVE == wmMove, "the system header's WM_MOVE differs from Kestrova's");
#else
inline constexpr auto WM_MOVE = wmMove;
#endif
#ifdef WM_SIZE
static_assert(WM_SIZE == wmSize, "the system header's WM_SIZE differs from Kestrova's");
#else
// On Windows the WParam of this message is one of the SIZE_ values below, and the new client size
// is packed in LParam, width in the low word and height in the high word.
inline constexpr auto WM_SIZE = wmSize;
#endif
#ifdef WM_ACTIVATE
static_assert(WM_ACTIVATE == wmActivate, "the system header's WM_ACTIVATE differs from Kestrova's");
#else
inline constexpr auto WM_ACTIVATE = wmActivate;
#endif
#ifdef WM_SETFOCUS
static_assert(WM_SETFOCUS == wmSetFocus, "the system header's WM_SETFOCUS differs from Kestrova's");
#else
inline constexpr auto WM_SETFOCUS = wmSetFocus;
#endif
#ifdef WM_KILLFOCUS
static_assert(WM_KILLFOCUS == wmKillFocus, "the system header's WM_KILLFOCUS differs from Kestrova's");
#else
inline constexpr auto WM_KILLFOCUS = wmKillFocus;
#endif
#ifdef WM_CLOSE
static_assert(WM_CLOSE == wmClose, "the system header's WM_CLOSE differs from Kestrova's");
#else
// On Windows this is a request to close, which the window may refuse by not passing it on to
// default handling. It is a message number, and not to be confused with SC_CLOSE, which is a
// WParam value of WM_SYSCOMMAND.
inline constexpr auto WM_CLOSE = wmClose;
#endif
#ifdef WM_NCACTIVATE
static_assert(WM_NCACTIVATE == wmNCActivate, "the system header's WM_NCACTIVATE differs from Kestrova's");
#else
inline constexpr auto WM_NCACTIVATE = wmNCActivate;
#endif
#ifdef WM_KEYDOWN
static_assert(WM_KEYDOWN == wmKeyDown, "the system header's WM_KEYDOWN differs from Kestrova's");
#else
inline constexpr auto WM_KEYDOWN = wmKeyDown;
#endif
#ifdef WM_KEYUP
static_assert(WM_KEYUP == wmKeyUp, "the system header's WM_KEYUP differs from Kestrova's");
#else
inline constexpr auto WM_KEYUP = wmKeyUp;
#endif
#ifdef WM_CHAR
static_assert(WM_CHAR == wmChar, "the system header's WM_CHAR differs from Kestrova's");
#else
// Windows makes this message from a key press while translating it, and its WParam is a character,
// not a VK_ code. For the A key without Shift, WM_KEYDOWN carries 0x41 and WM_CHAR carries 0x61.
inline constexpr auto WM_CHAR = wmChar;
#endif
#ifdef WM_SYSKEYDOWN
static_assert(WM_SYSKEYDOWN == wmSysKeyDown, "the system header's WM_SYSKEYDOWN differs from Kestrova's");
#else
// The SYS key messages replace the plain ones while Alt is held, and their numbers lie 4 above
// them: 0x100 + 4 = 0x104 here, likewise for WM_SYSKEYUP and WM_SYSCHAR. A handler for Alt
// combinations such as Alt+F4 must listen to this one.
inline constexpr auto WM_SYSKEYDOWN = wmSysKeyDown;
#endif
#ifdef WM_SYSKEYUP
static_assert(WM_SYSKEYUP == wmSysKeyUp, "the system header's WM_SYSKEYUP differs from Kestrova's");
#else
inline constexpr auto WM_SYSKEYUP = wmSysKeyUp;
#endif
#ifdef WM_SYSCHAR
static_assert(WM_SYSCHAR == wmSysChar, "the system header's WM_SYSCHAR differs from Kestrova's");
#else
inline constexpr auto WM_SYSCHAR = wmSysChar;
#endif
#ifdef WM_SYSCOMMAND
static_assert(WM_SYSCOMMAND == wmSysCommand, "the system header's WM_SYSCOMMAND differs from Kestrova's");
#else
// Windows uses the low four bits of this message's WParam for itself, so mask them off before
// comparing with an SC_ value: 0xF012 & 0xFFF0 is 0xF010, which is SC_MOVE. Comparing the raw
// WParam would miss that case.
inline constexpr auto WM_SYSCOMMAND = wmSysCommand;
#endif
#ifdef WM_UPDATEUISTATE
static_assert(WM_UPDATEUISTATE == wmUpdateUIState, "the system header's WM_UPDATEUISTATE differs from Kestrova's");
#else
inline constexpr auto WM_UPDATEUISTATE = wmUpdateUIState;
#endif
#ifdef WM_TIMER
static_assert(WM_TIMER == wmTimer, "the system header's WM_TIMER differs from Kestrova's");
#else
inline constexpr auto WM_TIMER = wmTimer;
#endif
#ifdef WM_DPICHANGED
static_assert(WM_DPICHANGED == wmDpiChanged, "the system header's WM_DPICHANGED differs from Kestrova's");
#else
// The system headers define some names only when the build targets a recent enough Windows, and
// this is one of them. With windows.h included but an older target set, the name is still
// undefined, and this branch supplies it.
inline constexpr auto WM_DPICHANGED = wmDpiChanged;
#endif
#ifdef WM_MOUSEMOVE
static_assert(WM_MOUSEMOVE == wmMouseMove, "the system header's WM_MOUSEMOVE differs from Kestrova's");
#else
inline constexpr auto WM_MOUSEMOVE = wmMouseMove;
#endif
#ifdef WM_LBUTTONDOWN
static_assert(WM_LBUTTONDOWN == wmLButtonDown, "the system header's WM_LBUTTONDOWN differs from Kestrova's");
#else
inline constexpr auto WM_LBUTTONDOWN = wmLButtonDown;
#endif
#ifdef WM_LBUTTONUP
static_assert(WM_LBUTTONUP == wmLButtonUp, "the system header's WM_LBUTTONUP differs from Kestrova's");
#else
inline constexpr auto WM_LBUTTONUP = wmLButtonUp;
#endif
#ifdef WM_LBUTTONDBLCLK
static_assert(WM_LBUTTONDBLCLK == wmLButtonDblClk, "the system header's WM_LBUTTONDBLCLK differs from Kestrova's");
#else
// On Windows this takes the place of the second WM_LBUTTONDOWN, so a double click arrives as down,
// up, double click, up. It is sent to windows whose class asks for double clicks; code that counts
// presses must handle it as a press too.
inline constexpr auto WM_LBUTTONDBLCLK = wmLButtonDblClk;
#endif
#ifdef WM_RBUTTONDOWN
static_assert(WM_RBUTTONDOWN == wmRButtonDown, "the system header's WM_RBUTTONDOWN differs from Kestrova's");
#else
inline constexpr auto WM_RBUTTONDOWN = wmRButtonDown;
#endif
#ifdef WM_RBUTTONUP
static_assert(WM_RBUTTONUP == wmRButtonUp, "the system header's WM_RBUTTONUP differs from Kestrova's");
#else
inline constexpr auto WM_RBUTTONUP = wmRButtonUp;
#endif
#ifdef WM_MBUTTONDOWN
static_assert(WM_MBUTTONDOWN == wmMButtonDown, "the system header's WM_MBUTTONDOWN differs from Kestrova's");
#else
// The middle button starts at 0x207, not 0x206: the number between is the right button's double
// click, which has no entry here. Adding 3 to a left-button message gives the right-button one,
// and adding 6 the middle one.
inline constexpr auto WM_MBUTTONDOWN = wmMButtonDown;
#endif
#ifdef WM_MBUTTONUP
static_assert(WM_MBUTTONUP == wmMButtonUp, "the system header's WM_MBUTTONUP differs from Kestrova's");
#else
inline constexpr auto WM_MBUTTONUP = wmMButtonUp;
#endif
#ifdef SIZE_RESTORED
static_assert(SIZE_RESTORED == skRestored, "the system header's SIZE_RESTORED differs from Kestrova's");
#else
// The SIZE_ values are plain numbers, 0, 1 and 2, not flags. Compare WParam with ==, since testing
// this one with & always gives 0.
inline constexpr auto SIZE_RESTORED = skRestored;
#endif
#ifdef SIZE_MINIMIZED
static_assert(SIZE_MINIMIZED == skMinimized, "the system header's SIZE_MINIMIZED differs from Kestrova's");
#else
inline constexpr auto SIZE_MINIMIZED = skMinimized;
#endif
#ifdef SIZE_MAXIMIZED
static_assert(SIZE_MAXIMIZED == skMaximized, "the system header's SIZE_MAXIMIZED differs from Kestrova's");
#else
inline constexpr auto SIZE_MAXIMIZED = skMaximized;
#endif
#ifdef SC_SIZE
static_assert(SC_SIZE == scSize, "the system header's SC_SIZE differs from Kestrova's");
#else
// To start sizing from code on Windows, a WMSZ_ edge is added to this value: 0xF000 + 8
// (WMSZ_BOTTOMRIGHT) is 0xF008. The edge then sits in the low four bits that the masking of
// WM_SYSCOMMAND removes.
inline constexpr auto SC_SIZE = scSize;
#endif
#ifdef SC_MOVE
static_assert(SC_MOVE == scMove, "the system header's SC_MOVE differs from Kestrova's");
#else
inline constexpr auto SC_MOVE = scMove;
#endif
#ifdef SC_MINIMIZE
static_assert(SC_MINIMIZE == scMinimize, "the system header's SC_MINIMIZE differs from Kestrova's");
#else
inline constexpr auto SC_MINIMIZE = scMinimize;
#endif
#ifdef SC_MAXIMIZE
static_assert(SC_MAXIMIZE == scMaximize, "the system header's SC_MAXIMIZE differs from Kestrova's");
#else
inline constexpr auto SC_MAXIMIZE = scMaximize;
#endif
#ifdef SC_CLOSE
static_assert(SC_CLOSE == scClose, "the system header's SC_CLOSE differs from Kestrova's");
#else
inline constexpr auto SC_CLOSE = scClose;
#endif
#ifdef SC_RESTORE
static_assert(SC_RESTORE == scRestore, "the system header's SC_RESTORE differs from Kestrova's");
#else
inline constexpr auto SC_RESTORE = scRestore;
#endif
#ifdef SC_KEYMENU
static_assert(SC_KEYMENU == scKeyMenu, "the system header's SC_KEYMENU differs from Kestrova's");
#else
inline constexpr auto SC_KEYMENU = scKeyMenu;
#endif
#ifdef HTCAPTION
static_assert(HTCAPTION == htCaption, "the system header's HTCAPTION differs from Kestrova's");
#else
// This is a hit-test result, the answer to which part of a window lies under the pointer. Other
// hit-test codes have no classic spelling here, so code that needs them must use the library's
// names or windows.h.
inline constexpr auto HTCAPTION = htCaption;
#endif
#ifdef WMSZ_LEFT
static_assert(WMSZ_LEFT == seLeft, "the system header's WMSZ_LEFT differs from Kestrova's");
#else
// The edges are numbered 1 to 8 and are not bit flags. A corner is the sum of its two sides, so
// top 3 + left 1 is WMSZ_TOPLEFT, 4, while 3 | 1 is 3, still WMSZ_TOP.
inline constexpr auto WMSZ_LEFT = seLeft;
#endif
#ifdef WMSZ_RIGHT
static_assert(WMSZ_RIGHT == seRight, "the system header's WMSZ_RIGHT differs from Kestrova's");
#else
inline constexpr auto WMSZ_RIGHT = seRight;
#endif
#ifdef WMSZ_TOP
static_assert(WMSZ_TOP == seTop, "the system header's WMSZ_TOP differs from Kestrova's");
#else
inline constexpr auto WMSZ_TOP = seTop;
#endif
#ifdef WMSZ_TOPLEFT
static_assert(WMSZ_TOPLEFT == seTopLeft, "the system header's WMSZ_TOPLEFT differs from Kestrova's");
#else
inline constexpr auto WMSZ_TOPLEFT = seTopLeft;
#endif
#ifdef WMSZ_TOPRIGHT
static_assert(WMSZ_TOPRIGHT == seTopRight, "the system header's WMSZ_TOPRIGHT differs from Kestrova's");
#else
inline constexpr auto WMSZ_TOPRIGHT = seTopRight;
#endif
#ifdef WMSZ_BOTTOM
static_assert(WMSZ_BOTTOM == seBottom, "the system header's WMSZ_BOTTOM differs from Kestrova's");
#else
inline constexpr auto WMSZ_BOTTOM = seBottom;
#endif
#ifdef WMSZ_BOTTOMLEFT
static_assert(WMSZ_BOTTOMLEFT == seBottomLeft, "the system header's WMSZ_BOTTOMLEFT differs from Kestrova's");
#else
inline constexpr auto WMSZ_BOTTOMLEFT = seBottomLeft;
#endif
#ifdef WMSZ_BOTTOMRIGHT
static_assert(WMSZ_BOTTOMRIGHT == seBottomRight, "the system header's WMSZ_BOTTOMRIGHT differs from Kestrova's");
#else
// Bottom 6 + right 2 gives this value, 8, which is the highest edge.
inline constexpr auto WMSZ_BOTTOMRIGHT = seBottomRight;
#endif
#ifdef MK_LBUTTON
static_assert(MK_LBUTTON == mkLButton, "the system header's MK_LBUTTON differs from Kestrova's");
#else
// These are bit flags in the WParam of mouse messages, so several can be set at once and must be
// tested with &. With left and right both held, WParam contains 1 | 2 = 3, and an == test against
// either would fail.
inline constexpr auto MK_LBUTTON = mkLButton;
#endif
#ifdef MK_RBUTTON
static_assert(MK_RBUTTON == mkRButton, "the system header's MK_RBUTTON differs from Kestrova's");
#else
inline constexpr auto MK_RBUTTON = mkRButton;
#endif
#ifdef MK_MBUTTON
static_assert(MK_MBUTTON == mkMButton, "the system header's MK_MBUTTON differs from Kestrova's");
#else
// The value is 0x10 and not 4, because the bits 4 and 8 of the same WParam report Shift and Ctrl.
inline constexpr auto MK_MBUTTON = mkMButton;
#endif
///@}

/// Component messages (Messages.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef CM_BASE
static_assert(CM_BASE == cmBase, "the system header's CM_BASE differs from Kestrova's");
#else
// The guard notices macros and nothing else. If another library declares CM_BASE as a constant or
// enumerator in the global namespace, both names exist, and unqualified use under the using
// directive becomes ambiguous. The same goes for the other CM_ names.
inline constexpr auto CM_BASE = cmBase;
#endif
#ifdef CM_ENABLEDCHANGED
static_assert(CM_ENABLEDCHANGED == cmEnabledChanged, "the system header's CM_ENABLEDCHANGED differs from Kestrova's");
#else
inline constexpr auto CM_ENABLEDCHANGED = cmEnabledChanged;
#endif
#ifdef CM_FONTCHANGED
static_assert(CM_FONTCHANGED == cmFontChanged, "the system header's CM_FONTCHANGED differs from Kestrova's");
#else
inline constexpr auto CM_FONTCHANGED = cmFontChanged;
#endif
#ifdef CM_TEXTCHANGED
static_assert(CM_TEXTCHANGED == cmTextChanged, "the system header's CM_TEXTCHANGED differs from Kestrova's");
#else
inline constexpr auto CM_TEXTCHANGED = cmTextChanged;
#endif
#ifdef CM_MOUSEENTER
static_assert(CM_MOUSEENTER == cmMouseEnter, "the system header's CM_MOUSEENTER differs from Kestrova's");
#else
inline constexpr auto CM_MOUSEENTER = cmMouseEnter;
#endif
#ifdef CM_MOUSELEAVE
static_assert(CM_MOUSELEAVE == cmMouseLeave, "the system header's CM_MOUSELEAVE differs from Kestrova's");
#else
inline constexpr auto CM_MOUSELEAVE = cmMouseLeave;
#endif
#ifdef CM_VISIBLECHANGED
static_assert(CM_VISIBLECHANGED == cmVisibleChanged, "the system header's CM_VISIBLECHANGED differs from Kestrova's");
#else
inline constexpr auto CM_VISIBLECHANGED = cmVisibleChanged;
#endif
#ifdef CM_RECREATEWND
static_assert(CM_RECREATEWND == cmRecreateWnd, "the system header's CM_RECREATEWND differs from Kestrova's");
#else
inline constexpr auto CM_RECREATEWND = cmRecreateWnd;
#endif
///@}

/// Key message LParam bits (Messages.h); these are the library's own names, not the system's. Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef KF_ALTDOWN_LPARAM
static_assert(KF_ALTDOWN_LPARAM == kfAltDown, "the system header's KF_ALTDOWN_LPARAM differs from Kestrova's");
#else
// The suffix keeps this name apart from KF_ALTDOWN of windows.h, which is meant for the high word
// of LParam. There the flag is 0x2000; moved up 16 bits to its place in the whole LParam it is
// 0x20000000, so the two names are not interchangeable.
inline constexpr auto KF_ALTDOWN_LPARAM = kfAltDown;
#endif
#ifdef KF_REPEAT_LPARAM
static_assert(KF_REPEAT_LPARAM == kfRepeat, "the system header's KF_REPEAT_LPARAM differs from Kestrova's");
#else
inline constexpr auto KF_REPEAT_LPARAM = kfRepeat;
#endif
#ifdef KF_UP_LPARAM
static_assert(KF_UP_LPARAM == kfUp, "the system header's KF_UP_LPARAM differs from Kestrova's");
#else
inline constexpr auto KF_UP_LPARAM = kfUp;
#endif
///@}

/// Extended window styles and layered-window flags (Messages.h, CustomForm.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef GWL_EXSTYLE
static_assert(GWL_EXSTYLE == wlExStyle, "the system header's GWL_EXSTYLE differs from Kestrova's");
#else
// On Windows this is an index, -20, telling the window-long functions which value to read or
// write. It is not a style bit and must not be combined with WS_EX_ flags; being negative, it also
// needs a signed type.
inline constexpr auto GWL_EXSTYLE = wlExStyle;
#endif
#ifdef WS_EX_LAYERED
static_assert(WS_EX_LAYERED == exLayered, "the system header's WS_EX_LAYERED differs from Kestrova's");
#else
inline constexpr auto WS_EX_LAYERED = exLayered;
#endif
#ifdef AC_SRC_OVER
static_assert(AC_SRC_OVER == acSrcOver, "the system header's AC_SRC_OVER differs from Kestrova's");
#else
// This is 0 and names the blend operation, while AC_SRC_ALPHA, 1, names the alpha format. In the
// Windows blend structure they go into separate fields, so they are not combined with |.
inline constexpr auto AC_SRC_OVER = acSrcOver;
#endif
#ifdef AC_SRC_ALPHA
static_assert(AC_SRC_ALPHA == acSrcAlpha, "the system header's AC_SRC_ALPHA differs from Kestrova's");
#else
inline constexpr auto AC_SRC_ALPHA = acSrcAlpha;
#endif
#ifdef ULW_ALPHA
static_assert(ULW_ALPHA == ulAlpha, "the system header's ULW_ALPHA differs from Kestrova's");
#else
inline constexpr auto ULW_ALPHA = ulAlpha;
#endif
///@}

/// Font character sets (Font.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef ANSI_CHARSET
static_assert(ANSI_CHARSET == fcAnsi, "the system header's ANSI_CHARSET differs from Kestrova's");
#else
// The value is 0, so a font description that is merely zero-filled asks for the ANSI set, not for
// DEFAULT_CHARSET, which is 1 and has to be set explicitly.
inline constexpr auto ANSI_CHARSET = fcAnsi;
#endif
#ifdef DEFAULT_CHARSET
static_assert(DEFAULT_CHARSET == fcDefault, "the system header's DEFAULT_CHARSET differs from Kestrova's");
#else
inline constexpr auto DEFAULT_CHARSET = fcDefault;
#endif
#ifdef RUSSIAN_CHARSET
static_assert(RUSSIAN_CHARSET == fcRussian, "the system header's RUSSIAN_CHARSET differs from Kestrova's");
#else
inline constexpr auto RUSSIAN_CHARSET = fcRussian;
#endif
///@}

/// DrawTextRect flags (Canvas.h). Each is the library's constant of the same meaning and value,
/// spelled as the system spells it.
///@{
#ifdef DT_LEFT
static_assert(DT_LEFT == dtLeft, "the system header's DT_LEFT differs from Kestrova's");
#else
// Left alignment is 0, the absence of DT_CENTER and DT_RIGHT. It adds nothing to a combination,
// and flags & DT_LEFT can never be true.
inline constexpr auto DT_LEFT = dtLeft;
#endif
#ifdef DT_CENTER
static_assert(DT_CENTER == dtCenter, "the system header's DT_CENTER differs from Kestrova's");
#else
inline constexpr auto DT_CENTER = dtCenter;
#endif
#ifdef DT_RIGHT
static_assert(DT_RIGHT == dtRight, "the system header's DT_RIGHT differs from Kestrova's");
#else
inline constexpr auto DT_RIGHT = dtRight;
#endif
#ifdef DT_VCENTER
static_assert(DT_VCENTER == dtVCenter, "the system header's DT_VCENTER differs from Kestrova's");
#else
// Flags are combined with |: centring both ways is DT_CENTER | DT_VCENTER | DT_SINGLELINE, or 1 |
// 4 | 0x20 = 0x25. Windows honours vertical centring, like DT_BOTTOM, for single-line text alone,
// so the last flag is needed.
inline constexpr auto DT_VCENTER = dtVCenter;
#endif
#ifdef DT_BOTTOM
static_assert(DT_BOTTOM == dtBottom, "the system header's DT_BOTTOM differs from Kestrova's");
#else
inline constexpr auto DT_BOTTOM = dtBottom;
#endif
#ifdef DT_WORDBREAK
static_assert(DT_WORDBREAK == dtWordBreak, "the system header's DT_WORDBREAK differs from Kestrova's");
#else
inline constexpr auto DT_WORDBREAK = dtWordBreak;
#endif
#ifdef DT_SINGLELINE
static_assert(DT_SINGLELINE == dtSingleLine, "the system header's DT_SINGLELINE differs from Kestrova's");
#else
inline constexpr auto DT_SINGLELINE = dtSingleLine;
#endif
#ifdef DT_CALCRECT
static_assert(DT_CALCRECT == dtCalcRect, "the system header's DT_CALCRECT differs from Kestrova's");
#else
// On Windows this flag makes the call measure the text and adjust the rectangle instead of
// drawing, so a second call without it is needed to draw.
inline constexpr auto DT_CALCRECT = dtCalcRect;
#endif
#ifdef DT_NOPREFIX
static_assert(DT_NOPREFIX == dtNoPrefix, "the system header's DT_NOPREFIX differs from Kestrova's");
#else
// Without this flag Windows takes & as the mark of an underlined access key: "A&B" is drawn as AB
// with the B underlined. Set it for text that isn't a caption, such as file names.
inline constexpr auto DT_NOPREFIX = dtNoPrefix;
#endif
#ifdef DT_END_ELLIPSIS
static_assert(DT_END_ELLIPSIS == dtEndEllipsis, "the system header's DT_END_ELLIPSIS differs from Kestrova's");
#else
inline constexpr auto DT_END_ELLIPSIS = dtEndEllipsis;
#endif
#ifdef DT_WORD_ELLIPSIS
static_assert(DT_WORD_ELLIPSIS == dtWordEllipsis, "the system header's DT_WORD_ELLIPSIS differs from Kestrova's");
#else
inline constexpr auto DT_WORD_ELLIPSIS = dtWordEllipsis;
#endif
///@}

}  // namespace Kestrova::Platform
