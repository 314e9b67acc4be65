#!/usr/bin/env bash
# Builds everything and runs every test twice: once as shipped (warnings are errors), once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Between the two it runs the Windows build's tests
# under Wine and the ARM64 build's headless suites under qemu, installs the shipped build into a
# temporary prefix and builds and runs two programs against that install. Installs what it needs
# first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=${KESTROVA_JOBS:-$(nproc)}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKESTROVA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # No retries: every X server test waits on the event it needs with a deadline, so a test that
  # fails now and then is a fault to find.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== build and test: release"
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build and test: Windows (MinGW + Wine)"
bash scripts/test-windows.sh build/windows build/release
echo "== build and test: ARM64 (cross build, headless suites under qemu)"
bash scripts/test-arm64.sh build/arm64
echo "== install, and build two programs against the install (find_package and pkg-config)"
bash tests/consumer/run.sh build/release
echo "== build and test: address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON
