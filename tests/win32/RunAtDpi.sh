#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows test program under Wine at another screen DPI, on an X server of its own:
#   RunAtDpi.sh DPI SCREEN WINE_RUN PREFIX PROGRAM [ARGS...]   (SCREEN: WIDTHxHEIGHT)
# Wine takes the system's DPI from the prefix's HKCU\Control Panel\Desktop LogPixels when a program
# starts, so the run has a prefix of its own and the other Windows tests keep 96. The screen is its
# own too, as large as windows at that scale need, with no window manager (the program's windows are
# unmanaged, as RunUnmanaged.sh sets). The X server and the prefix's wineserver stop on the way out.
set -euo pipefail
dpi=$1
screen=$2
runner=$3
prefix=$(realpath -m "$4")
shift 4

xvfb=
displayfile=$(mktemp)
cleanup() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -f "$displayfile"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
xvfb=$!
# The display's number is complete once its line ends.
deadline=$((SECONDS + 60))
until grep -q . "$displayfile" && [ "$(tail -c1 "$displayfile" | od -An -c | tr -d ' ')" = '\n' ]; do
  kill -0 "$xvfb" 2>/dev/null || { echo "RunAtDpi: Xvfb did not start" >&2; exit 1; }
  [ $SECONDS -lt $deadline ] || { echo "RunAtDpi: Xvfb gave no display within 60 s" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$displayfile")"

# The program checks that it runs at the DPI asked for.
export KESTROVA_TEST_DPI=$dpi
"$runner" "$prefix" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
bash "$(dirname "$0")/RunUnmanaged.sh" "$runner" "$prefix" "$@"
