#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test twice: once as shipped (static libraries, warnings are
# errors), once as shared libraries linked with -z defs (every library and program resolves all
# its symbols at link time) under AddressSanitizer and UndefinedBehaviorSanitizer. Between the two
# it runs the Windows build's tests under Wine and the ARM64 build's headless suites under qemu;
# after each of the two it installs the build into a temporary prefix and builds and runs programs
# and a plugin against that install. Installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=${KESTROVA_JOBS:-$(nproc)}

# Each section's heading says how long the command has run so far.
section() { printf '== %s  [%d:%02d]\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
trap 'section "end"' EXIT

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKESTROVA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # No retries: every X server test waits on the event it needs with a deadline, so a test that
  # fails now and then is a fault to find. A test without a time limit of its own gets ten
  # minutes, so that none can hold the run up for good.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

section "build and test: release"
# The release build requires Doxygen: its reference test fails the command on an undocumented name.
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_DOCS=ON
section "build and test: Windows (MinGW + Wine)"
bash scripts/test-windows.sh build/windows build/release
section "build and test: ARM64 (cross build, headless suites under qemu)"
bash scripts/test-arm64.sh build/arm64
section "install the static build, and build programs and a plugin against it (find_package and pkg-config)"
bash tests/consumer/run.sh build/release
# The sanitized build is the shared one: GCC links the sanitizers' run time into shared libraries,
# so -z defs holds for them too.
section "build and test: shared libraries linked with -z defs, address and undefined-behaviour sanitizers"
defs=-Wl,-z,defs
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_SHARED_LINKER_FLAGS=$defs -DCMAKE_MODULE_LINKER_FLAGS=$defs -DCMAKE_EXE_LINKER_FLAGS=$defs
section "install the shared build, and build programs and a plugin against it (find_package and pkg-config)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 bash tests/consumer/run.sh build/asan
