// The classic spellings of the library's constants: VK_ESCAPE for vkEscape, WM_SIZE for wmSize,
// SC_CLOSE for scClose, DT_CENTER for dtCenter and so on, for code written with them. Opt in by
// including this header; no other header of the library declares these names.
//
// Most of them are macros in windows.h, with the same values. This header works whether windows.h
// comes before or after it: a name windows.h has already defined is left to windows.h (and its value
// checked here); any other is declared in Kestrova::Platform. Write the names unqualified (with
// `using namespace Kestrova::Platform;`), since a qualified Kestrova::Platform::WM_SIZE cannot be
// written where WM_SIZE is a macro.
#pragma once

#include <kestrova/core/Config.h>

#include <kestrova/gfx/Canvas.h>
#include <kestrova/gfx/Font.h>
#include <kestrova/platform/KeyCodes.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Messages.h>

namespace Kestrova::Platform {

// Key codes (KeyCodes.h).
#ifdef VK_BACK
static_assert(VK_BACK == vkBack, "windows.h and Kestrova disagree on VK_BACK");
#else
inline constexpr auto VK_BACK = vkBack;
#endif
#ifdef VK_TAB
static_assert(VK_TAB == vkTab, "windows.h and Kestrova disagree on VK_TAB");
#else
inline constexpr auto VK_TAB = vkTab;
#endif
#ifdef VK_RETURN
static_assert(VK_RETURN == vkReturn, "windows.h and Kestrova disagree on VK_RETURN");
#else
inline constexpr auto VK_RETURN = vkReturn;
#endif
#ifdef VK_SHIFT
static_assert(VK_SHIFT == vkShift, "windows.h and Kestrova disagree on VK_SHIFT");
#else
inline constexpr auto VK_SHIFT = vkShift;
#endif
#ifdef VK_CONTROL
static_assert(VK_CONTROL == vkControl, "windows.h and Kestrova disagree on VK_CONTROL");
#else
inline constexpr auto VK_CONTROL = vkControl;
#endif
#ifdef VK_MENU
static_assert(VK_MENU == vkMenu, "windows.h and Kestrova disagree on VK_MENU");
#else
inline constexpr auto VK_MENU = vkMenu;
#endif
#ifdef VK_PAUSE
static_assert(VK_PAUSE == vkPause, "windows.h and Kestrova disagree on VK_PAUSE");
#else
inline constexpr auto VK_PAUSE = vkPause;
#endif
#ifdef VK_CAPITAL
static_assert(VK_CAPITAL == vkCapital, "windows.h and Kestrova disagree on VK_CAPITAL");
#else
inline constexpr auto VK_CAPITAL = vkCapital;
#endif
#ifdef VK_ESCAPE
static_assert(VK_ESCAPE == vkEscape, "windows.h and Kestrova disagree on VK_ESCAPE");
#else
inline constexpr auto VK_ESCAPE = vkEscape;
#endif
#ifdef VK_SPACE
static_assert(VK_SPACE == vkSpace, "windows.h and Kestrova disagree on VK_SPACE");
#else
inline constexpr auto VK_SPACE = vkSpace;
#endif
#ifdef VK_PRIOR
static_assert(VK_PRIOR == vkPrior, "windows.h and Kestrova disagree on VK_PRIOR");
#else
inline constexpr auto VK_PRIOR = vkPrior;
#endif
#ifdef VK_NEXT
static_assert(VK_NEXT == vkNext, "windows.h and Kestrova disagree on VK_NEXT");
#else
inline constexpr auto VK_NEXT = vkNext;
#endif
#ifdef VK_END
static_assert(VK_END == vkEnd, "windows.h and Kestrova disagree on VK_END");
#else
inline constexpr auto VK_END = vkEnd;
#endif
#ifdef VK_HOME
static_assert(VK_HOME == vkHome, "windows.h and Kestrova disagree on VK_HOME");
#else
inline constexpr auto VK_HOME = vkHome;
#endif
#ifdef VK_LEFT
static_assert(VK_LEFT == vkLeft, "windows.h and Kestrova disagree on VK_LEFT");
#else
inline constexpr auto VK_LEFT = vkLeft;
#endif
#ifdef VK_UP
static_assert(VK_UP == vkUp, "windows.h and Kestrova disagree on VK_UP");
#else
inline constexpr auto VK_UP = vkUp;
#endif
#ifdef VK_RIGHT
static_assert(VK_RIGHT == vkRight, "windows.h and Kestrova disagree on VK_RIGHT");
#else
inline constexpr auto VK_RIGHT = vkRight;
#endif
#ifdef VK_DOWN
static_assert(VK_DOWN == vkDown, "windows.h and Kestrova disagree on VK_DOWN");
#else
inline constexpr auto VK_DOWN = vkDown;
#endif
#ifdef VK_INSERT
static_assert(VK_INSERT == vkInsert, "windows.h and Kestrova disagree on VK_INSERT");
#else
inline constexpr auto VK_INSERT = vkInsert;
#endif
#ifdef VK_DELETE
static_assert(VK_DELETE == vkDelete, "windows.h and Kestrova disagree on VK_DELETE");
#else
inline constexpr auto VK_DELETE = vkDelete;
#endif
#ifdef VK_LWIN
static_assert(VK_LWIN == vkLWin, "windows.h and Kestrova disagree on VK_LWIN");
#else
inline constexpr auto VK_LWIN = vkLWin;
#endif
#ifdef VK_RWIN
static_assert(VK_RWIN == vkRWin, "windows.h and Kestrova disagree on VK_RWIN");
#else
inline constexpr auto VK_RWIN = vkRWin;
#endif
#ifdef VK_APPS
static_assert(VK_APPS == vkApps, "windows.h and Kestrova disagree on VK_APPS");
#else
inline constexpr auto VK_APPS = vkApps;
#endif
#ifdef VK_NUMPAD0
static_assert(VK_NUMPAD0 == vkNumpad0, "windows.h and Kestrova disagree on VK_NUMPAD0");
#else
inline constexpr auto VK_NUMPAD0 = vkNumpad0;
#endif
#ifdef VK_MULTIPLY
static_assert(VK_MULTIPLY == vkMultiply, "windows.h and Kestrova disagree on VK_MULTIPLY");
#else
inline constexpr auto VK_MULTIPLY = vkMultiply;
#endif
#ifdef VK_ADD
static_assert(VK_ADD == vkAdd, "windows.h and Kestrova disagree on VK_ADD");
#else
inline constexpr auto VK_ADD = vkAdd;
#endif
#ifdef VK_SUBTRACT
static_assert(VK_SUBTRACT == vkSubtract, "windows.h and Kestrova disagree on VK_SUBTRACT");
#else
inline constexpr auto VK_SUBTRACT = vkSubtract;
#endif
#ifdef VK_DECIMAL
static_assert(VK_DECIMAL == vkDecimal, "windows.h and Kestrova disagree on VK_DECIMAL");
#else
inline constexpr auto VK_DECIMAL = vkDecimal;
#endif
#ifdef VK_DIVIDE
static_assert(VK_DIVIDE == vkDivide, "windows.h and Kestrova disagree on VK_DIVIDE");
#else
inline constexpr auto VK_DIVIDE = vkDivide;
#endif
#ifdef VK_F1
static_assert(VK_F1 == vkF1, "windows.h and Kestrova disagree on VK_F1");
#else
inline constexpr auto VK_F1 = vkF1;
#endif
#ifdef VK_F4
static_assert(VK_F4 == vkF4, "windows.h and Kestrova disagree on VK_F4");
#else
inline constexpr auto VK_F4 = vkF4;
#endif
#ifdef VK_F10
static_assert(VK_F10 == vkF10, "windows.h and Kestrova disagree on VK_F10");
#else
inline constexpr auto VK_F10 = vkF10;
#endif
#ifdef VK_F24
static_assert(VK_F24 == vkF24, "windows.h and Kestrova disagree on VK_F24");
#else
inline constexpr auto VK_F24 = vkF24;
#endif
#ifdef VK_NUMLOCK
static_assert(VK_NUMLOCK == vkNumLock, "windows.h and Kestrova disagree on VK_NUMLOCK");
#else
inline constexpr auto VK_NUMLOCK = vkNumLock;
#endif
#ifdef VK_SCROLL
static_assert(VK_SCROLL == vkScroll, "windows.h and Kestrova disagree on VK_SCROLL");
#else
inline constexpr auto VK_SCROLL = vkScroll;
#endif
#ifdef VK_OEM_1
static_assert(VK_OEM_1 == vkOem1, "windows.h and Kestrova disagree on VK_OEM_1");
#else
inline constexpr auto VK_OEM_1 = vkOem1;
#endif
#ifdef VK_OEM_PLUS
static_assert(VK_OEM_PLUS == vkOemPlus, "windows.h and Kestrova disagree on VK_OEM_PLUS");
#else
inline constexpr auto VK_OEM_PLUS = vkOemPlus;
#endif
#ifdef VK_OEM_COMMA
static_assert(VK_OEM_COMMA == vkOemComma, "windows.h and Kestrova disagree on VK_OEM_COMMA");
#else
inline constexpr auto VK_OEM_COMMA = vkOemComma;
#endif
#ifdef VK_OEM_MINUS
static_assert(VK_OEM_MINUS == vkOemMinus, "windows.h and Kestrova disagree on VK_OEM_MINUS");
#else
inline constexpr auto VK_OEM_MINUS = vkOemMinus;
#endif
#ifdef VK_OEM_PERIOD
static_assert(VK_OEM_PERIOD == vkOemPeriod, "windows.h and Kestrova disagree on VK_OEM_PERIOD");
#else
inline constexpr auto VK_OEM_PERIOD = vkOemPeriod;
#endif
#ifdef VK_OEM_2
static_assert(VK_OEM_2 == vkOem2, "windows.h and Kestrova disagree on VK_OEM_2");
#else
inline constexpr auto VK_OEM_2 = vkOem2;
#endif
#ifdef VK_OEM_3
static_assert(VK_OEM_3 == vkOem3, "windows.h and Kestrova disagree on VK_OEM_3");
#else
inline constexpr auto VK_OEM_3 = vkOem3;
#endif
#ifdef VK_OEM_4
static_assert(VK_OEM_4 == vkOem4, "windows.h and Kestrova disagree on VK_OEM_4");
#else
inline constexpr auto VK_OEM_4 = vkOem4;
#endif
#ifdef VK_OEM_5
static_assert(VK_OEM_5 == vkOem5, "windows.h and Kestrova disagree on VK_OEM_5");
#else
inline constexpr auto VK_OEM_5 = vkOem5;
#endif
#ifdef VK_OEM_6
static_assert(VK_OEM_6 == vkOem6, "windows.h and Kestrova disagree on VK_OEM_6");
#else
inline constexpr auto VK_OEM_6 = vkOem6;
#endif
#ifdef VK_OEM_7
static_assert(VK_OEM_7 == vkOem7, "windows.h and Kestrova disagree on VK_OEM_7");
#else
inline constexpr auto VK_OEM_7 = vkOem7;
#endif
#ifdef VK_OEM_102
static_assert(VK_OEM_102 == vkOem102, "windows.h and Kestrova disagree on VK_OEM_102");
#else
inline constexpr auto VK_OEM_102 = vkOem102;
#endif

// Window messages, their WParam values and flags (Messages.h).
#ifdef WM_MOVE
static_assert(WM_MOVE == wmMove, "windows.h and Kestrova disagree on WM_MOVE");
#else
inline constexpr auto WM_MOVE = wmMove;
#endif
#ifdef WM_SIZE
static_assert(WM_SIZE == wmSize, "windows.h and Kestrova disagree on WM_SIZE");
#else
inline constexpr auto WM_SIZE = wmSize;
#endif
#ifdef WM_ACTIVATE
static_assert(WM_ACTIVATE == wmActivate, "windows.h and Kestrova disagree on WM_ACTIVATE");
#else
inline constexpr auto WM_ACTIVATE = wmActivate;
#endif
#ifdef WM_SETFOCUS
static_assert(WM_SETFOCUS == wmSetFocus, "windows.h and Kestrova disagree on WM_SETFOCUS");
#else
inline constexpr auto WM_SETFOCUS = wmSetFocus;
#endif
#ifdef WM_KILLFOCUS
static_assert(WM_KILLFOCUS == wmKillFocus, "windows.h and Kestrova disagree on WM_KILLFOCUS");
#else
inline constexpr auto WM_KILLFOCUS = wmKillFocus;
#endif
#ifdef WM_CLOSE
static_assert(WM_CLOSE == wmClose, "windows.h and Kestrova disagree on WM_CLOSE");
#else
inline constexpr auto WM_CLOSE = wmClose;
#endif
#ifdef WM_NCACTIVATE
static_assert(WM_NCACTIVATE == wmNCActivate, "windows.h and Kestrova disagree on WM_NCACTIVATE");
#else
inline constexpr auto WM_NCACTIVATE = wmNCActivate;
#endif
#ifdef WM_KEYDOWN
static_assert(WM_KEYDOWN == wmKeyDown, "windows.h and Kestrova disagree on WM_KEYDOWN");
#else
inline constexpr auto WM_KEYDOWN = wmKeyDown;
#endif
#ifdef WM_KEYUP
static_assert(WM_KEYUP == wmKeyUp, "windows.h and Kestrova disagree on WM_KEYUP");
#else
inline constexpr auto WM_KEYUP = wmKeyUp;
#endif
#ifdef WM_CHAR
static_assert(WM_CHAR == wmChar, "windows.h and Kestrova disagree on WM_CHAR");
#else
inline constexpr auto WM_CHAR = wmChar;
#endif
#ifdef WM_SYSKEYDOWN
static_assert(WM_SYSKEYDOWN == wmSysKeyDown, "windows.h and Kestrova disagree on WM_SYSKEYDOWN");
#else
inline constexpr auto WM_SYSKEYDOWN = wmSysKeyDown;
#endif
#ifdef WM_SYSKEYUP
static_assert(WM_SYSKEYUP == wmSysKeyUp, "windows.h and Kestrova disagree on WM_SYSKEYUP");
#else
inline constexpr auto WM_SYSKEYUP = wmSysKeyUp;
#endif
#ifdef WM_SYSCHAR
static_assert(WM_SYSCHAR == wmSysChar, "windows.h and Kestrova disagree on WM_SYSCHAR");
#else
inline constexpr auto WM_SYSCHAR = wmSysChar;
#endif
#ifdef WM_SYSCOMMAND
static_assert(WM_SYSCOMMAND == wmSysCommand, "windows.h and Kestrova disagree on WM_SYSCOMMAND");
#else
inline constexpr auto WM_SYSCOMMAND = wmSysCommand;
#endif
#ifdef WM_UPDATEUISTATE
static_assert(WM_UPDATEUISTATE == wmUpdateUIState, "windows.h and Kestrova disagree on WM_UPDATEUISTATE");
#else
inline constexpr auto WM_UPDATEUISTATE = wmUpdateUIState;
#endif
#ifdef WM_TIMER
static_assert(WM_TIMER == wmTimer, "windows.h and Kestrova disagree on WM_TIMER");
#else
inline constexpr auto WM_TIMER = wmTimer;
#endif
#ifdef WM_MOUSEMOVE
static_assert(WM_MOUSEMOVE == wmMouseMove, "windows.h and Kestrova disagree on WM_MOUSEMOVE");
#else
inline constexpr auto WM_MOUSEMOVE = wmMouseMove;
#endif
#ifdef WM_LBUTTONDOWN
static_assert(WM_LBUTTONDOWN == wmLButtonDown, "windows.h and Kestrova disagree on WM_LBUTTONDOWN");
#else
inline constexpr auto WM_LBUTTONDOWN = wmLButtonDown;
#endif
#ifdef WM_LBUTTONUP
static_assert(WM_LBUTTONUP == wmLButtonUp, "windows.h and Kestrova disagree on WM_LBUTTONUP");
#else
inline constexpr auto WM_LBUTTONUP = wmLButtonUp;
#endif
#ifdef WM_LBUTTONDBLCLK
static_assert(WM_LBUTTONDBLCLK == wmLButtonDblClk, "windows.h and Kestrova disagree on WM_LBUTTONDBLCLK");
#else
inline constexpr auto WM_LBUTTONDBLCLK = wmLButtonDblClk;
#endif
#ifdef WM_RBUTTONDOWN
static_assert(WM_RBUTTONDOWN == wmRButtonDown, "windows.h and Kestrova disagree on WM_RBUTTONDOWN");
#else
inline constexpr auto WM_RBUTTONDOWN = wmRButtonDown;
#endif
#ifdef WM_RBUTTONUP
static_assert(WM_RBUTTONUP == wmRButtonUp, "windows.h and Kestrova disagree on WM_RBUTTONUP");
#else
inline constexpr auto WM_RBUTTONUP = wmRButtonUp;
#endif
#ifdef WM_MBUTTONDOWN
static_assert(WM_MBUTTONDOWN == wmMButtonDown, "windows.h and Kestrova disagree on WM_MBUTTONDOWN");
#else
inline constexpr auto WM_MBUTTONDOWN = wmMButtonDown;
#endif
#ifdef WM_MBUTTONUP
static_assert(WM_MBUTTONUP == wmMButtonUp, "windows.h and Kestrova disagree on WM_MBUTTONUP");
#else
inline constexpr auto WM_MBUTTONUP = wmMButtonUp;
#endif
#ifdef SIZE_RESTORED
static_assert(SIZE_RESTORED == skRestored, "windows.h and Kestrova disagree on SIZE_RESTORED");
#else
inline constexpr auto SIZE_RESTORED = skRestored;
#endif
#ifdef SIZE_MINIMIZED
static_assert(SIZE_MINIMIZED == skMinimized, "windows.h and Kestrova disagree on SIZE_MINIMIZED");
#else
inline constexpr auto SIZE_MINIMIZED = skMinimized;
#endif
#ifdef SIZE_MAXIMIZED
static_assert(SIZE_MAXIMIZED == skMaximized, "windows.h and Kestrova disagree on SIZE_MAXIMIZED");
#else
inline constexpr auto SIZE_MAXIMIZED = skMaximized;
#endif
#ifdef SC_SIZE
static_assert(SC_SIZE == scSize, "windows.h and Kestrova disagree on SC_SIZE");
#else
inline constexpr auto SC_SIZE = scSize;
#endif
#ifdef SC_MOVE
static_assert(SC_MOVE == scMove, "windows.h and Kestrova disagree on SC_MOVE");
#else
inline constexpr auto SC_MOVE = scMove;
#endif
#ifdef SC_MINIMIZE
static_assert(SC_MINIMIZE == scMinimize, "windows.h and Kestrova disagree on SC_MINIMIZE");
#else
inline constexpr auto SC_MINIMIZE = scMinimize;
#endif
#ifdef SC_MAXIMIZE
static_assert(SC_MAXIMIZE == scMaximize, "windows.h and Kestrova disagree on SC_MAXIMIZE");
#else
inline constexpr auto SC_MAXIMIZE = scMaximize;
#endif
#ifdef SC_CLOSE
static_assert(SC_CLOSE == scClose, "windows.h and Kestrova disagree on SC_CLOSE");
#else
inline constexpr auto SC_CLOSE = scClose;
#endif
#ifdef SC_RESTORE
static_assert(SC_RESTORE == scRestore, "windows.h and Kestrova disagree on SC_RESTORE");
#else
inline constexpr auto SC_RESTORE = scRestore;
#endif
#ifdef SC_KEYMENU
static_assert(SC_KEYMENU == scKeyMenu, "windows.h and Kestrova disagree on SC_KEYMENU");
#else
inline constexpr auto SC_KEYMENU = scKeyMenu;
#endif
#ifdef HTCAPTION
static_assert(HTCAPTION == htCaption, "windows.h and Kestrova disagree on HTCAPTION");
#else
inline constexpr auto HTCAPTION = htCaption;
#endif
#ifdef WMSZ_LEFT
static_assert(WMSZ_LEFT == seLeft, "windows.h and Kestrova disagree on WMSZ_LEFT");
#else
inline constexpr auto WMSZ_LEFT = seLeft;
#endif
#ifdef WMSZ_RIGHT
static_assert(WMSZ_RIGHT == seRight, "windows.h and Kestrova disagree on WMSZ_RIGHT");
#else
inline constexpr auto WMSZ_RIGHT = seRight;
#endif
#ifdef WMSZ_TOP
static_assert(WMSZ_TOP == seTop, "windows.h and Kestrova disagree on WMSZ_TOP");
#else
inline constexpr auto WMSZ_TOP = seTop;
#endif
#ifdef WMSZ_TOPLEFT
static_assert(WMSZ_TOPLEFT == seTopLeft, "windows.h and Kestrova disagree on WMSZ_TOPLEFT");
#else
inline constexpr auto WMSZ_TOPLEFT = seTopLeft;
#endif
#ifdef WMSZ_TOPRIGHT
static_assert(WMSZ_TOPRIGHT == seTopRight, "windows.h and Kestrova disagree on WMSZ_TOPRIGHT");
#else
inline constexpr auto WMSZ_TOPRIGHT = seTopRight;
#endif
#ifdef WMSZ_BOTTOM
static_assert(WMSZ_BOTTOM == seBottom, "windows.h and Kestrova disagree on WMSZ_BOTTOM");
#else
inline constexpr auto WMSZ_BOTTOM = seBottom;
#endif
#ifdef WMSZ_BOTTOMLEFT
static_assert(WMSZ_BOTTOMLEFT == seBottomLeft, "windows.h and Kestrova disagree on WMSZ_BOTTOMLEFT");
#else
inline constexpr auto WMSZ_BOTTOMLEFT = seBottomLeft;
#endif
#ifdef WMSZ_BOTTOMRIGHT
static_assert(WMSZ_BOTTOMRIGHT == seBottomRight, "windows.h and Kestrova disagree on WMSZ_BOTTOMRIGHT");
#else
inline constexpr auto WMSZ_BOTTOMRIGHT = seBottomRight;
#endif
#ifdef MK_LBUTTON
static_assert(MK_LBUTTON == mkLButton, "windows.h and Kestrova disagree on MK_LBUTTON");
#else
inline constexpr auto MK_LBUTTON = mkLButton;
#endif
#ifdef MK_RBUTTON
static_assert(MK_RBUTTON == mkRButton, "windows.h and Kestrova disagree on MK_RBUTTON");
#else
inline constexpr auto MK_RBUTTON = mkRButton;
#endif
#ifdef MK_MBUTTON
static_assert(MK_MBUTTON == mkMButton, "windows.h and Kestrova disagree on MK_MBUTTON");
#else
inline constexpr auto MK_MBUTTON = mkMButton;
#endif

// Component messages (Messages.h).
#ifdef CM_BASE
static_assert(CM_BASE == cmBase, "windows.h and Kestrova disagree on CM_BASE");
#else
inline constexpr auto CM_BASE = cmBase;
#endif
#ifdef CM_ENABLEDCHANGED
static_assert(CM_ENABLEDCHANGED == cmEnabledChanged, "windows.h and Kestrova disagree on CM_ENABLEDCHANGED");
#else
inline constexpr auto CM_ENABLEDCHANGED = cmEnabledChanged;
#endif
#ifdef CM_FONTCHANGED
static_assert(CM_FONTCHANGED == cmFontChanged, "windows.h and Kestrova disagree on CM_FONTCHANGED");
#else
inline constexpr auto CM_FONTCHANGED = cmFontChanged;
#endif
#ifdef CM_TEXTCHANGED
static_assert(CM_TEXTCHANGED == cmTextChanged, "windows.h and Kestrova disagree on CM_TEXTCHANGED");
#else
inline constexpr auto CM_TEXTCHANGED = cmTextChanged;
#endif
#ifdef CM_MOUSEENTER
static_assert(CM_MOUSEENTER == cmMouseEnter, "windows.h and Kestrova disagree on CM_MOUSEENTER");
#else
inline constexpr auto CM_MOUSEENTER = cmMouseEnter;
#endif
#ifdef CM_MOUSELEAVE
static_assert(CM_MOUSELEAVE == cmMouseLeave, "windows.h and Kestrova disagree on CM_MOUSELEAVE");
#else
inline constexpr auto CM_MOUSELEAVE = cmMouseLeave;
#endif
#ifdef CM_VISIBLECHANGED
static_assert(CM_VISIBLECHANGED == cmVisibleChanged, "windows.h and Kestrova disagree on CM_VISIBLECHANGED");
#else
inline constexpr auto CM_VISIBLECHANGED = cmVisibleChanged;
#endif
#ifdef CM_RECREATEWND
static_assert(CM_RECREATEWND == cmRecreateWnd, "windows.h and Kestrova disagree on CM_RECREATEWND");
#else
inline constexpr auto CM_RECREATEWND = cmRecreateWnd;
#endif

// Key message LParam bits (Messages.h); these are the library's own names, not the system's.
#ifdef KF_ALTDOWN_LPARAM
static_assert(KF_ALTDOWN_LPARAM == kfAltDown, "windows.h and Kestrova disagree on KF_ALTDOWN_LPARAM");
#else
inline constexpr auto KF_ALTDOWN_LPARAM = kfAltDown;
#endif
#ifdef KF_REPEAT_LPARAM
static_assert(KF_REPEAT_LPARAM == kfRepeat, "windows.h and Kestrova disagree on KF_REPEAT_LPARAM");
#else
inline constexpr auto KF_REPEAT_LPARAM = kfRepeat;
#endif
#ifdef KF_UP_LPARAM
static_assert(KF_UP_LPARAM == kfUp, "windows.h and Kestrova disagree on KF_UP_LPARAM");
#else
inline constexpr auto KF_UP_LPARAM = kfUp;
#endif

// Extended window styles and layered-window flags (Messages.h, CustomForm.h).
#ifdef GWL_EXSTYLE
static_assert(GWL_EXSTYLE == wlExStyle, "windows.h and Kestrova disagree on GWL_EXSTYLE");
#else
inline constexpr auto GWL_EXSTYLE = wlExStyle;
#endif
#ifdef WS_EX_LAYERED
static_assert(WS_EX_LAYERED == exLayered, "windows.h and Kestrova disagree on WS_EX_LAYERED");
#else
inline constexpr auto WS_EX_LAYERED = exLayered;
#endif
#ifdef AC_SRC_OVER
static_assert(AC_SRC_OVER == acSrcOver, "windows.h and Kestrova disagree on AC_SRC_OVER");
#else
inline constexpr auto AC_SRC_OVER = acSrcOver;
#endif
#ifdef AC_SRC_ALPHA
static_assert(AC_SRC_ALPHA == acSrcAlpha, "windows.h and Kestrova disagree on AC_SRC_ALPHA");
#else
inline constexpr auto AC_SRC_ALPHA = acSrcAlpha;
#endif
#ifdef ULW_ALPHA
static_assert(ULW_ALPHA == ulAlpha, "windows.h and Kestrova disagree on ULW_ALPHA");
#else
inline constexpr auto ULW_ALPHA = ulAlpha;
#endif

// Font character sets (Font.h).
#ifdef ANSI_CHARSET
static_assert(ANSI_CHARSET == fcAnsi, "windows.h and Kestrova disagree on ANSI_CHARSET");
#else
inline constexpr auto ANSI_CHARSET = fcAnsi;
#endif
#ifdef DEFAULT_CHARSET
static_assert(DEFAULT_CHARSET == fcDefault, "windows.h and Kestrova disagree on DEFAULT_CHARSET");
#else
inline constexpr auto DEFAULT_CHARSET = fcDefault;
#endif
#ifdef RUSSIAN_CHARSET
static_assert(RUSSIAN_CHARSET == fcRussian, "windows.h and Kestrova disagree on RUSSIAN_CHARSET");
#else
inline constexpr auto RUSSIAN_CHARSET = fcRussian;
#endif

// DrawTextRect flags (Canvas.h).
#ifdef DT_LEFT
static_assert(DT_LEFT == dtLeft, "windows.h and Kestrova disagree on DT_LEFT");
#else
inline constexpr auto DT_LEFT = dtLeft;
#endif
#ifdef DT_CENTER
static_assert(DT_CENTER == dtCenter, "windows.h and Kestrova disagree on DT_CENTER");
#else
inline constexpr auto DT_CENTER = dtCenter;
#endif
#ifdef DT_RIGHT
static_assert(DT_RIGHT == dtRight, "windows.h and Kestrova disagree on DT_RIGHT");
#else
inline constexpr auto DT_RIGHT = dtRight;
#endif
#ifdef DT_VCENTER
static_assert(DT_VCENTER == dtVCenter, "windows.h and Kestrova disagree on DT_VCENTER");
#else
inline constexpr auto DT_VCENTER = dtVCenter;
#endif
#ifdef DT_BOTTOM
static_assert(DT_BOTTOM == dtBottom, "windows.h and Kestrova disagree on DT_BOTTOM");
#else
inline constexpr auto DT_BOTTOM = dtBottom;
#endif
#ifdef DT_WORDBREAK
static_assert(DT_WORDBREAK == dtWordBreak, "windows.h and Kestrova disagree on DT_WORDBREAK");
#else
inline constexpr auto DT_WORDBREAK = dtWordBreak;
#endif
#ifdef DT_SINGLELINE
static_assert(DT_SINGLELINE == dtSingleLine, "windows.h and Kestrova disagree on DT_SINGLELINE");
#else
inline constexpr auto DT_SINGLELINE = dtSingleLine;
#endif
#ifdef DT_CALCRECT
static_assert(DT_CALCRECT == dtCalcRect, "windows.h and Kestrova disagree on DT_CALCRECT");
#else
inline constexpr auto DT_CALCRECT = dtCalcRect;
#endif
#ifdef DT_NOPREFIX
static_assert(DT_NOPREFIX == dtNoPrefix, "windows.h and Kestrova disagree on DT_NOPREFIX");
#else
inline constexpr auto DT_NOPREFIX = dtNoPrefix;
#endif
#ifdef DT_END_ELLIPSIS
static_assert(DT_END_ELLIPSIS == dtEndEllipsis, "windows.h and Kestrova disagree on DT_END_ELLIPSIS");
#else
inline constexpr auto DT_END_ELLIPSIS = dtEndEllipsis;
#endif
#ifdef DT_WORD_ELLIPSIS
static_assert(DT_WORD_ELLIPSIS == dtWordEllipsis, "windows.h and Kestrova disagree on DT_WORD_ELLIPSIS");
#else
inline constexpr auto DT_WORD_ELLIPSIS = dtWordEllipsis;
#endif

}  // namespace Kestrova::Platform
