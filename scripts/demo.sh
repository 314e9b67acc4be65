#!/usr/bin/env bash
# Builds the demo program and the default skin, then runs the demo from a folder that holds
# "skin.kvs": in a window when a display is available, otherwise as a scripted headless tour.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target Project1 default_skin
cd build/release/skins
exec ../demo/Project1 "$@"
