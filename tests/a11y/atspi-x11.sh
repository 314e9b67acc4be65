#!/bin/bash
# The demo on Xvfb read by an AT-SPI client: a private session bus, the accessibility bus and its
# registry, the demo, and atspi_demo_client.py. Exit status 0 when the client's checks hold and the
# demo, closed through its close button, ends with status 0.
# Usage: atspi-x11.sh PROJECT1 SKIN CLIENT
set -u
if [ -z "${A11Y_INSIDE_SESSION:-}" ]; then
    export A11Y_INSIDE_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
demo=$1 skin=$2 client=$3
work=$(mktemp -d)
cleanup() {
    [ -n "${demo_pid:-}" ] && kill "$demo_pid" 2>/dev/null
    [ -n "${launcher_pid:-}" ] && kill "$launcher_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "true" && break
    sleep 0.1
done

cp "$skin" "$work/skin.kvs"
(cd "$work" && exec "$demo" --skin skin.kvs) >"$work/demo.log" 2>&1 &
demo_pid=$!

/usr/bin/python3 "$client" "$demo_pid" "${@:4}"
client_status=$?
status=1
if [ $client_status -eq 0 ]; then
    # The close action ends the demo: its status is the test's.
    for _ in $(seq 200); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
    wait "$demo_pid"
    status=$?
    echo "demo ended with status $status"
    demo_pid=
fi
[ $client_status -eq 0 ] && [ $status -eq 0 ] || { cat "$work/demo.log"; exit 1; }
