#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build in BUILD_DIR into a temporary prefix, then builds programs of someone else's
# against that install and runs them, once through find_package(Kestrova) and once through
# pkg-config: skinned_form, which attaches the installed default skin to a form on the headless
# screen and checks the layered picture it pushes, and a plugin doing the same (a shared library
# linked with -z defs) loaded with dlopen by a host that links nothing of Kestrova. A static install
# is linked with pkg-config --static; a sanitized build's consumers are sanitized too (its libraries
# need the sanitizers' run time loaded first).
#   tests/consumer/run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
kind=static static=--static
case $(cache_value BUILD_SHARED_LIBS) in ON|on|1|TRUE|true|YES|yes) kind=shared static= ;; esac
flags=""
case $(cache_value KESTROVA_SANITIZE) in ON|on|1|TRUE|true|YES|yes) flags="-fsanitize=address,undefined" ;; esac

cmake --install "$build" --prefix "$prefix" >/dev/null
echo "consumer: installed a $kind build into a temporary prefix: $(cd "$prefix" && find . -type f | wc -l) files"
skin=$(find "$prefix" -name default.kvs)

# kestrova.pc holds nothing but -I, -L and -l flags; what they need comes from other packages.
pc=$(find "$prefix" -name kestrova.pc)
odd=$(sed -n 's/^\(Cflags\|Libs\|Libs\.private\):[[:space:]]*//p' "$pc" | tr ' ' '\n' | grep -v -E '^(-[ILl]|$)' || true)
if [ -n "$odd" ]; then
  echo "consumer: kestrova.pc holds flags other than -I, -L and -l: $odd"
  exit 1
fi

echo "consumer: find_package(Kestrova)"
cmake -S "$here" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
"$work/cmake/skinned_form" "$skin"
KESTROVA_BACKEND=headless "$work/cmake/plugin_host" "$(find "$work/cmake" -name '*skin_plugin.so')" "$skin"

echo "consumer: pkg-config kestrova"
export PKG_CONFIG_PATH=$(dirname "$pc")
# The run path lets a shared build's programs find the libraries; a static build does not need it.
# shellcheck disable=SC2046,SC2086
read -r -a kestrova <<<"$(pkg-config --cflags kestrova) $(pkg-config $static --libs kestrova) \
  -Wl,-rpath,$(pkg-config --variable=libdir kestrova)"
# shellcheck disable=SC2086
c++ -std=c++20 $flags "$here/SkinnedForm.cpp" "$here/SkinnedFormCheck.cpp" -o "$work/skinned_form_pc" "${kestrova[@]}"
# shellcheck disable=SC2086
c++ -std=c++20 $flags -shared -fPIC -fvisibility=hidden "$here/SkinPlugin.cpp" "$here/SkinnedFormCheck.cpp" \
  -o "$work/skin_plugin_pc.so" "${kestrova[@]}" -Wl,-z,defs
# shellcheck disable=SC2086
c++ -std=c++20 $flags "$here/PluginHost.cpp" -o "$work/plugin_host_pc" -ldl
"$work/skinned_form_pc" "$skin"
KESTROVA_BACKEND=headless "$work/plugin_host_pc" "$work/skin_plugin_pc.so" "$skin"

echo "consumer: the Runtime and Development components, and uninstall"
runtime=$work/runtime development=$work/development
cmake --install "$build" --prefix "$runtime" --component Runtime >/dev/null
cmake --install "$build" --prefix "$development" --component Development >/dev/null
fail() { echo "consumer: $*"; exit 1; }
has() { [ -n "$(find "$1" \( -type f -o -type l \) -name "$2" -print -quit)" ]; }
has "$runtime" kvs || fail "the Runtime component has no kvs"
has "$runtime" kestrova-demo || fail "the Runtime component has no kestrova-demo"
has "$runtime" dusk.kvs || fail "the Runtime component has no skins"
for f in '*.h' kestrova.pc KestrovaConfig.cmake '*.a'; do
  ! has "$runtime" "$f" || fail "the Runtime component holds $f, which only building a program needs"
done
for f in Application.h kestrova.pc KestrovaConfig.cmake; do
  has "$development" "$f" || fail "the Development component has no $f"
done
! has "$development" kvs || fail "the Development component holds kvs"
if [ "$kind" = shared ]; then
  has "$runtime" 'libkestrova_core.so.*' || fail "the Runtime component has no shared libraries"
  ! has "$runtime" libkestrova_core.so || fail "the Runtime component holds the link name libkestrova_core.so"
  has "$development" libkestrova_core.so || fail "the Development component has no link name libkestrova_core.so"
else
  has "$development" libkestrova_core.a || fail "the Development component has no static libraries"
fi
# The uninstall target removes what the install into $prefix listed in its manifest, and nothing
# the user put beside it.
echo mine >"$(dirname "$skin")/mine.kvs"
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sort)
[ "$left" = "./share/kestrova/skins/mine.kvs" ] || fail "after uninstall the prefix holds: ${left:-nothing}"
echo "consumer: uninstall removed every installed file and kept the one of the user's"
