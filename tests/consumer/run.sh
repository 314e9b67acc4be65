#!/usr/bin/env bash
# Installs the build in BUILD_DIR into a temporary prefix, then builds two programs of someone
# else's against that install and runs them: one through find_package(Kestrova), one through
# pkg-config. Each attaches the installed default skin to a form on the headless screen and checks
# that the layered picture it pushes is not empty.
#   tests/consumer/run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
echo "consumer: installed into a temporary prefix: $(cd "$prefix" && find . -type f | wc -l) files"

echo "consumer: find_package(Kestrova)"
cmake -S "$here" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/skinned_form" "$(find "$prefix" -name default.kvs)"

echo "consumer: pkg-config kestrova"
pcdir=$(dirname "$(find "$prefix" -name kestrova.pc)")
export PKG_CONFIG_PATH=$pcdir
# shellcheck disable=SC2046
# The run path lets a shared build's program find the libraries; a static build does not need it.
c++ "$here/SkinnedForm.cpp" -o "$work/skinned_form_pc" $(pkg-config --cflags kestrova) $(pkg-config --libs kestrova) \
  -Wl,-rpath,"$(pkg-config --variable=libdir kestrova)"
"$work/skinned_form_pc" "$(pkg-config --variable=default_skin kestrova)"
