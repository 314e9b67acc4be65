#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds everything for Windows with MinGW-w64 and runs the Windows tests under Wine:
#   scripts/test-windows.sh BUILD_DIR [LINUX_BUILD_DIR]
# The headless suites, kvs.exe against the Linux build's kvs (when LINUX_BUILD_DIR is given), and the
# backend and demo tests on real Wine windows on an Xvfb server of its own. The Wine prefix lives in
# BUILD_DIR/wine; the X server and the prefix's wineserver are stopped on the way out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$1
linux=${2:-}
jobs=${KESTROVA_JOBS:-$(nproc)}

# Optimised as the release build, without debug information (which costs MinGW build time).
args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DKESTROVA_WERROR=ON
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DKESTROVA_INSTALL=OFF)
[ -n "$linux" ] && args+=(-DKESTROVA_LINUX_BUILD="$(cd "$linux" && pwd)")
cmake -S . -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

source "$root/scripts/xvfb.sh"
cleanup() {
  WINEPREFIX="$(cd "$build" && pwd)/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
# A display of its own.
start_xvfb 1024x768 test-windows
ctest --test-dir "$build" --output-on-failure -j "$jobs"
