#!/usr/bin/env bash
# Compiles every public header of the library on its own after a system's headers, as a program
# that includes those first would:
#   CheckHeaders.sh xlib    INCLUDE_DIR CXX       after Xlib.h, Xutil.h, Xatom.h and cursorfont.h
#   CheckHeaders.sh windows INCLUDE_DIR CXX       after windows.h and windowsx.h (UNICODE), with MinGW
#   CheckHeaders.sh cxx17   INCLUDE_DIR CXX       at C++17: the first error names C++20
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
if [ "$mode" = cxx17 ]; then
  # Each header on its own: the first error a C++17 program meets must say what to do.
  for header in $headers; do
    printf '#include <%s>\n' "$header" >"$work/h.cpp"
    "$cxx" -std=c++17 -fsyntax-only -I"$include" "$work/h.cpp" 2>"$work/err"
    first=$(grep -m1 'error' "$work/err")
    case $first in
      *C++20*|"") ;;  # told, or it compiles
      *) echo "cxx17: <$header>: the first error does not name C++20: $first"; fail=1 ;;
    esac
  done
else
  # One unit: the system's headers, then every header of ours, each seeing the system's macros.
  { echo "$prologue"; for header in $headers; do echo "#include <$header>"; done; } >"$work/all.cpp"
  if ! "$cxx" -std=c++20 -fsyntax-only -I"$include" "$work/all.cpp" 2>"$work/err"; then
    echo "$mode: the headers do not compile after the system's"
    grep -m10 'error' "$work/err"
    fail=1
  fi
fi
echo "$mode: $count headers checked"
exit $fail
