#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the library and its headless test suites for 64-bit ARM Linux with Debian's cross
# compiler and runs them under qemu-user (no binfmt registration needed):
#   scripts/test-arm64.sh BUILD_DIR
# Only what the suites need, optimised and without debug information, which keeps the emulated
# part of the test command short: the X11 and Wayland backends are left out (the suites run on the
# headless screen), and so are the tool, header and hostile-case tests, which are about the build
# machine. Each suite runs as one test. The target's libraries are Debian's arm64 packages, the
# same versions as the build machine's, so the golden pictures of text hold there too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$1
jobs=${KESTROVA_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
      -DKESTROVA_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
      -DKESTROVA_X11=OFF -DKESTROVA_WAYLAND=OFF -DKESTROVA_INSTALL=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target kestrova_test_suites
ctest --test-dir "$build" --output-on-failure -j "$jobs"
