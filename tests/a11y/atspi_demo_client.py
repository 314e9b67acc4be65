#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads the demo's accessibility tree over AT-SPI as a screen reader would (pyatspi, on the bus the
# test started) and drives it: every step waits for an observable fact with a deadline.
# Usage: atspi_demo_client.py PID x11|wayland  (the demo's process id; exit status 0 when every
# check holds)
import faulthandler
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Stopped by the run's time limit, the client says where it was waiting.
faulthandler.register(signal.SIGTERM, chain=True)

PID = int(sys.argv[1])
WAYLAND = len(sys.argv) > 2 and sys.argv[2] == "wayland"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def pump(seconds=0.0):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(predicate, what, deadline=20.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        pump()
        try:
            value = predicate()
        except Exception:  # the tree may be changing under the question
            value = None
        if value:
            return value
        time.sleep(0.05)
    failures.append("timed out: " + what)
    print("FAIL: timed out:", what, flush=True)
    return None


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if app.get_process_id() != PID:
                continue
        except Exception:
            continue
        for child in app:
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                return child
    return None


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def by_name(node, name):
    for child in children(node):
        if child.name == name:
            return child
    return None


def states(node):
    return node.getState()


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    failures.append("no action %s on %s" % (name, node.name))
    return False


events = []


def on_event(event):
    events.append((event.type, event.source, event.detail1))


for kind in ("object:state-changed:focused", "object:property-change:accessible-name",
             "object:state-changed:checked", "object:children-changed"):
    pyatspi.Registry.registerEventListener(on_event, kind)

frame = wait_for(find_frame, "the demo's frame on the accessibility bus")
if frame is None:
    sys.exit(1)

# The unskinned form: its controls with roles, names and states.
check(frame.name != "", "the frame has a name")
enable = wait_for(lambda: by_name(frame, "Enable KestrovaLib"), "the platform button")
if enable is None:
    sys.exit(1)
check(enable.getRole() == pyatspi.ROLE_PUSH_BUTTON, "the platform button is a push button")
expected = {
    "Button1": (pyatspi.ROLE_PUSH_BUTTON, True, False),
    "CheckBox1": (pyatspi.ROLE_CHECK_BOX, True, False),
    "CheckBox4": (pyatspi.ROLE_CHECK_BOX, False, True),
    "RadioBox1": (pyatspi.ROLE_RADIO_BUTTON, True, True),
}
for name, (role, enabled, checked) in expected.items():
    node = by_name(frame, name)
    check(node is not None, "control %s listed" % name)
    if node is None:
        continue
    check(node.getRole() == role, "%s role %s" % (name, node.getRoleName()))
    s = states(node)
    check(s.contains(pyatspi.STATE_ENABLED) == enabled, "%s enabled %s" % (name, enabled))
    check(s.contains(pyatspi.STATE_CHECKED) == checked, "%s checked %s" % (name, checked))
bars = [c for c in children(frame) if c.getRole() == pyatspi.ROLE_PROGRESS_BAR]
check(len(bars) == 1, "one progress bar")
if bars:
    value = bars[0].queryValue()
    check(value.maximumValue == 50, "the progress bar's maximum is 50")

# "press" on the platform button skins the form: the frame's three system buttons join it.
do_action(enable, "press")
wait_for(lambda: [c.name for c in children(frame)][:3] == ["Close", "Minimize", "Maximize"],
         "the system buttons after the skin is attached")
for child in children(frame)[:3]:
    check(child.getRole() == pyatspi.ROLE_PUSH_BUTTON, "%s is a push button" % child.name)
    check(states(child).contains(pyatspi.STATE_SHOWING), "%s is showing" % child.name)
extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
close_extents = children(frame)[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
check(extents.width > 0 and extents.x <= close_extents.x < extents.x + extents.width,
      "the close button lies inside the frame")


def x_geometry():
    """The demo's visible X window as (x, y, width, height) in the screen's pixels, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(PID)],
                           capture_output=True, text=True).stdout.split()
    if len(found) != 1:
        return None
    info = subprocess.run(["xwininfo", "-id", found[0]], capture_output=True, text=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    try:
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))
    except (KeyError, ValueError):
        return None


# On X the frame's extents are where the server shows the window, in the screen's pixels, at any
# scale (the test runs again with KESTROVA_SCALE=2).
if not WAYLAND:
    def frame_on_screen():
        e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return x_geometry() == (e.x, e.y, e.width, e.height)
    wait_for(frame_on_screen, "the frame's extents are the X window's geometry")
    e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("frame extents %d,%d %dx%d; X window %s" % (e.x, e.y, e.width, e.height, x_geometry()))
    # A point inside the close button, in the screen's pixels, finds it.
    c = children(frame)[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    hit = frame.queryComponent().getAccessibleAtPoint(c.x + c.width - 1, c.y + c.height - 1, pyatspi.DESKTOP_COORDS)
    check(hit is not None and hit.name == "Close", "the close button's last pixel hits it")

# "toggle" on a check box checks it, and the change is announced.
box = by_name(frame, "CheckBox1")
do_action(box, "toggle")
wait_for(lambda: states(box).contains(pyatspi.STATE_CHECKED), "CheckBox1 checked by toggle")
wait_for(lambda: any(t.startswith("object:state-changed:checked") and s == box and d == 1 for t, s, d in events),
         "the checked event")

# Focus events follow the focus; the clock renames the frame.
button2 = by_name(frame, "Button2")
button2.queryComponent().grabFocus()
wait_for(lambda: any(t.startswith("object:state-changed:focused") and s == button2 and d == 1 for t, s, d in events),
         "the focus event of Button2")
wait_for(lambda: any(t.startswith("object:property-change:accessible-name") and s == frame for t, s, d in events),
         "the caption's name change when the clock ticks")

# Tab, typed through the registry as a user's key, moves the focus on, and the event follows it.
events.clear()
if WAYLAND:
    # weston takes keys from its window on the X server under it.
    subprocess.run(["xdotool", "mousemove", "400", "300", "key", "Tab"], check=False)
else:
    pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_PRESSRELEASE)  # Tab
moved = wait_for(lambda: [s for t, s, d in events if t.startswith("object:state-changed:focused") and d == 1 and s != button2],
                 "a focus event after Tab")
if moved:
    check(states(moved[-1]).contains(pyatspi.STATE_FOCUSED), "the control the focus event names is focused")
    check(not states(button2).contains(pyatspi.STATE_FOCUSED), "Button2 lost the focus")

print("checked the tree; closing", flush=True)
if failures:
    sys.exit(1)
# The close button ends the program; the test reads its exit status.
do_action(children(frame)[0], "press")
pump(0.2)
sys.exit(0)
