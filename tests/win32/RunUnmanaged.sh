#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows test program under Wine with Wine placing and sizing its windows itself:
#   RunUnmanaged.sh WINE_RUN PREFIX PROGRAM [ARGS...]   (WINE_RUN: scripts/wine-run.sh)
# Wine leaves the placement of a "managed" window to the X server's window manager, and the test
# server has none: a window maximized through ShowWindow would keep its old size on the screen while
# the program is told it fills the work area. Unmanaged, as set here for this program only, Wine
# moves and sizes its X windows as Windows does.
set -euo pipefail
runner=$1
prefix=$2
program=$3
shift 3
"$runner" "$prefix" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")\\X11 Driver" \
  /v Managed /d N /f >/dev/null
exec "$runner" "$prefix" "$program" "$@"
