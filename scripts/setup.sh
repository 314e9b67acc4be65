#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package that the build, the tests, the benchmarks and the tools need.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  # libraries
  zlib1g-dev libpng-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev
  libx11-dev libxext-dev libxfixes-dev libxcomposite-dev
  # fonts for captions and controls (Latin, Cyrillic, Greek, Arabic, Hebrew), and a small CJK face
  # that the text tests reach through fallback
  fontconfig fonts-dejavu-core fonts-liberation fonts-wqy-microhei
  # the reference manual (the docs target and its test)
  doxygen
  # tests and benchmarks (python3 runs the benchmarks' isolation and comparison scripts)
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev python3
  # the Windows build (public headers after windows.h, the cross build, its zlib and GoogleTest
  # sources) and Wine to run it
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64
  # tools/hostile-cases.sh
  time bc
  # the X11 backend's end-to-end tests
  xvfb xdotool x11-utils openbox xcompmgr
  # accessibility: libdbus-1's header for the AT-SPI bridge (the library is opened at run time), and
  # for its tests a session bus, the accessibility bus with its registry, and a Python AT-SPI client
  libdbus-1-dev dbus at-spi2-core python3-pyatspi
  # the Wayland backend, and weston for its end-to-end tests
  libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev libdecor-0-plugin-1-cairo weston
  # the ARM64 build: the cross compiler, qemu to run its programs, and the target's libraries as
  # Debian's arm64 packages (GoogleTest is built from the googletest sources above)
  g++-aarch64-linux-gnu qemu-user
  zlib1g-dev:arm64 libpng-dev:arm64 libfreetype-dev:arm64 libfontconfig-dev:arm64 libharfbuzz-dev:arm64
  libfribidi-dev:arm64
)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The arm64 packages install beside the machine's own (multiarch) once dpkg knows the architecture;
# the package lists are then read again below, since the arm64 packages are missing.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
