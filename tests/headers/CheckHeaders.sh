#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the public headers of the library against a system's headers whose macros share names
# with constants a program may use, as a program that includes both would meet them:
#   CheckHeaders.sh xlib    INCLUDE_DIR CXX   Xlib.h, Xutil.h, Xatom.h and cursorfont.h
#   CheckHeaders.sh windows INCLUDE_DIR CXX   windows.h and windowsx.h (UNICODE), with MinGW
#   CheckHeaders.sh cxx17   INCLUDE_DIR CXX   at C++17: the first error names C++20
# With a system's headers: every header of ours compiles after them and before them, and in both
# orders the library's names (qualified and, through ClassicNames.h, the classic spellings) can be
# used afterwards; and no header but ClassicNames.h declares a name that those headers define as a
# macro, which would turn every later use of the name into the macro's value.
# Prints what fails with its first errors; exits 1 if anything did.
set -uo pipefail
mode=$1 include=$2 cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $mode in
  xlib) prologue=$'#include <X11/Xlib.h>\n#include <X11/Xutil.h>\n#include <X11/Xatom.h>\n#include <X11/cursorfont.h>' ;;
  windows) prologue=$'#define UNICODE\n#define _UNICODE\n#include <windows.h>\n#include <windowsx.h>' ;;
  cxx17) prologue='' ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac

headers=$(cd "$include" && find kestrova -name '*.h' ! -path '*/x11/*' ! -path '*/wayland/*' ! -path '*/win32/*' | sort)
count=$(echo "$headers" | wc -l)
fail=0

# Uses of the names after every include: the prefixed ones qualified, the classic ones unqualified
# as ClassicNames.h asks. Both must have the values the window messages and flags have on Windows.
uses='
namespace check {
static_assert(Kestrova::Platform::vkEscape == 0x1B && Kestrova::Platform::vkF1 == 0x70);
static_assert(Kestrova::Platform::wmSize == 0x0005 && Kestrova::Platform::wmKeyDown == 0x0100);
static_assert(Kestrova::Platform::scClose == 0xF060 && Kestrova::Platform::htCaption == 2);
static_assert(Kestrova::Platform::skMaximized == 2 && Kestrova::Platform::seBottomRight == 8);
static_assert(Kestrova::Platform::mkLButton == 1 && Kestrova::Platform::exLayered == 0x00080000);
static_assert(Kestrova::Platform::dtCenter == 1 && Kestrova::Platform::dtWordEllipsis == 0x40000);
static_assert(Kestrova::Platform::fcDefault == 1 && Kestrova::Platform::cmTextChanged == 0xB012);

using namespace Kestrova::Platform;
static_assert(VK_ESCAPE == vkEscape && VK_OEM_102 == vkOem102 && WM_LBUTTONDBLCLK == wmLButtonDblClk);
static_assert(SC_SIZE == scSize && WMSZ_TOPLEFT == seTopLeft && SIZE_MINIMIZED == skMinimized);
static_assert(DT_END_ELLIPSIS == dtEndEllipsis && DEFAULT_CHARSET == fcDefault && ULW_ALPHA == ulAlpha);
static_assert(GWL_EXSTYLE == wlExStyle && WS_EX_LAYERED == exLayered && CM_RECREATEWND == cmRecreateWnd);

inline std::uint32_t Handle(TMessage& message) {
    switch (message.Msg) {
        case WM_SIZE: return message.WParam == SIZE_MAXIMIZED ? 1 : 0;
        case WM_SYSCOMMAND: return (message.WParam & 0xFFF0) == SC_CLOSE ? 2 : 0;
        case WM_KEYDOWN: return message.WParam == VK_ESCAPE ? 3 : 0;
        case wmMouseMove: return (message.WParam & MK_LBUTTON) != 0 ? 4 : 0;
        default: return DT_CENTER | DT_SINGLELINE | dtNoPrefix;
    }
}
}  // namespace check
'

# The identifiers a header declares or uses, comments left out.
identifiers() { "$cxx" -fpreprocessed -dD -E -P "$1" 2>/dev/null | grep -o '\b[A-Za-z_][A-Za-z0-9_]*\b' | sort -u; }
# The macros a unit defines.
macros() { "$cxx" -std=c++20 -dM -E -I"$include" "$1" | awk '{ sub(/\(.*/, "", $2); print $2 }' | sort -u; }

compiles() {  # compiles() NAME FILE: prints the first errors and sets fail when FILE does not compile
  if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$include" "$2" 2>"$work/err"; then
    echo "$mode: $1"
    grep -m10 'error' "$work/err"
    fail=1
  fi
}

if [ "$mode" = cxx17 ]; then
  # Each header on its own: the first error a C++17 program meets must say what to do.
  for header in $headers; do
    printf '#include <%s>\n' "$header" >"$work/h.cpp"
    # Only the first error counts, so the compiler stops there instead of parsing the rest at C++17.
    "$cxx" -std=c++17 -fsyntax-only -Wfatal-errors -I"$include" "$work/h.cpp" 2>"$work/err"
    first=$(grep -m1 'error' "$work/err")
    case $first in
      *C++20*|"") ;;  # told, or it compiles
      *) echo "cxx17: <$header>: the first error does not name C++20: $first"; fail=1 ;;
    esac
  done
else
  ours=$(for header in $headers; do echo "#include <$header>"; done)
  { echo "$prologue"; echo "$ours"; echo "$uses"; } >"$work/before.cpp"
  compiles "the headers or the names do not compile with the system's headers first" "$work/before.cpp"
  { echo "$ours"; echo "$prologue"; echo "$uses"; } >"$work/after.cpp"
  compiles "the headers or the names do not compile with the system's headers last" "$work/after.cpp"

  # Names only the system's headers define as macros (the standard library's own macros, which our
  # headers bring in too, are left out), against every identifier of ours.
  echo "$prologue" >"$work/system.cpp"
  echo "$ours" >"$work/ours.cpp"
  comm -23 <(macros "$work/system.cpp") <(macros "$work/ours.cpp") >"$work/system.macros"
  for header in $headers; do
    [ "$header" = kestrova/ui/ClassicNames.h ] && continue
    clashes=$(comm -12 <(identifiers "$include/$header") "$work/system.macros" | tr '\n' ' ')
    if [ -n "$clashes" ]; then
      echo "$mode: <$header> declares names the system's headers define as macros: $clashes"
      fail=1
    fi
  done
fi
echo "$mode: $count headers checked"
exit $fail
