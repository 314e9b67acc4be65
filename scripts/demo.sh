#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the demo program and the default skin, then runs the demo from a folder that holds
# "skin.kvs": in a window when a display or compositor is available, otherwise (saying so) as the
# scripted tour on the headless screen, whose pictures land in build/release/skins/kestrova-tour/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target Project1 default_skin
cd build/release/skins
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${KESTROVA_BACKEND:-}" ] && [ "$#" -eq 0 ]; then
  echo "demo.sh: no DISPLAY or WAYLAND_DISPLAY: running the demo's tour on the headless screen" >&2
  exec ../demo/Project1 --tour kestrova-tour
fi
exec ../demo/Project1 "$@"
