#!/bin/bash
# SPDX-License-Identifier: MIT
# The demo read by an AT-SPI client, on Xvfb or on weston inside Xvfb: a private session bus, the
# accessibility bus and its registry, the demo, and atspi_demo_client.py. Exit status 0 when the
# client's checks hold and the demo, closed through its close button, ends with status 0.
# Usage: atspi-demo.sh x11|wayland PROJECT1 SKIN CLIENT [LEAK-SUPPRESSIONS]
set -u
# The whole run has 100 s, within the test's own 120: timeout then stops every process of the run
# (they share its process group), so that none outlives the test holding the runner's output open.
if [ -z "${A11Y_INSIDE_SESSION:-}" ]; then
    export A11Y_INSIDE_SESSION=1
    timeout --kill-after=5 100 dbus-run-session -- bash "$0" "$@"
    status=$?
    [ $status -eq 124 ] && echo "atspi-demo.sh: the run did not end within 100 s, and was stopped"
    exit $status
fi
mode=$1 demo=$2 skin=$3 client=$4 suppressions=${5:-}
work=$(mktemp -d)
chmod 0700 "$work"
# Each server is waited for: a test after this one must not start its X server while this one's is
# still going away.
cleanup() {
    local pid
    for pid in ${demo_pid:-} ${launcher_pid:-} ${weston_pid:-} ${xvfb_pid:-}; do
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

if [ "$mode" = wayland ]; then
    # weston in a window of the Xvfb screen; the demo finds it by WAYLAND_DISPLAY.
    export XDG_RUNTIME_DIR="$work"
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' \
        >"$work/weston.ini"
    weston --backend=x11-backend.so --use-pixman --socket=kestrova-a11y --width=800 --height=600 \
        --config="$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
    weston_pid=$!
    for _ in $(seq 200); do [ -S "$work/kestrova-a11y" ] && break; sleep 0.1; done
    export WAYLAND_DISPLAY=kestrova-a11y
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "true" && break
    sleep 0.1
done

cp "$skin" "$work/skin.kvs"
# The leak checker, when the demo is built with it, skips what the given file names (libdecor's).
if [ -n "$suppressions" ]; then
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$suppressions"
fi
(cd "$work" && exec "$demo" --skin skin.kvs) >"$work/demo.log" 2>&1 &
demo_pid=$!

# The client types through the registry, which reaches the keyboard through the X server.
env -u WAYLAND_DISPLAY /usr/bin/python3 -X faulthandler "$client" "$demo_pid" "$mode"
client_status=$?
status=1
if [ $client_status -eq 0 ]; then
    # The close action ends the demo: its status is the test's.
    for _ in $(seq 200); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$demo_pid" 2>/dev/null; then
        echo "the demo did not end within 10 s of its close action"
    else
        wait "$demo_pid"
        status=$?
        echo "demo ended with status $status"
        demo_pid=
    fi
fi
[ $client_status -eq 0 ] && [ $status -eq 0 ] || { cat "$work/demo.log"; [ -s "$work/xvfb.log" ] && cat "$work/xvfb.log"; exit 1; }
