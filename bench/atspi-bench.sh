#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs accessibility_bench on a private session bus with the accessibility bus and its registry.
# Usage: bench/atspi-bench.sh BUILD/bench/accessibility_bench [benchmark options...]
set -u
if [ -z "${A11Y_INSIDE_SESSION:-}" ]; then
    export A11Y_INSIDE_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && break
    sleep 0.1
done
"$@"
