# SPDX-License-Identifier: MIT
# Cross-builds Kestrova for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu),
# against the target's libraries from Debian's multiarch packages (libpng-dev:arm64 and friends, in
# /usr/lib/aarch64-linux-gnu). Programs the build runs (kvs packing the skins, the tests) run under
# qemu-user; the loader and C library come from the target's libc6.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTROVA_CROSS_TRIPLET aarch64-linux-gnu CACHE STRING "Target triplet of the cross compilers")
set(CMAKE_C_COMPILER ${KESTROVA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KESTROVA_CROSS_TRIPLET}-g++)

# Multiarch: the target's libraries live beside the build machine's, in the triplet's folder under
# /usr/lib, and its headers in /usr/include; only the programs come from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${KESTROVA_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE /usr/bin/${KESTROVA_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# No binfmt registration is needed: the build hands every target program to the emulator itself.
find_program(KESTROVA_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_QEMU_AARCH64} -L /usr/${KESTROVA_CROSS_TRIPLET})
