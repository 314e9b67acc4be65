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

source "$(dirname "$0")/../../scripts/xvfb.sh"
cleanup() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$screen" RunAtDpi

# The program checks that it runs at the DPI asked for.
export KESTROVA_TEST_DPI=$dpi
"$runner" "$prefix" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
bash "$(dirname "$0")/RunUnmanaged.sh" "$runner" "$prefix" "$@"
