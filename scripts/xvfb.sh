# SPDX-License-Identifier: MIT
# Sourced by the scripts that run tests on an X server of their own:
#   start_xvfb WIDTHxHEIGHT WHO
# starts Xvfb on a display number it picks itself, waits (60 s at most) until the number is
# complete, and exports DISPLAY; xvfb holds the server's process id and xvfb_displayfile the file it
# wrote the number to. stop_xvfb stops the server, waits for it, and removes the file. WHO names the
# caller in what it says on failure.
xvfb=
xvfb_displayfile=

start_xvfb() {
  local screen=$1 who=$2
  xvfb_displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$xvfb_displayfile" 2>/dev/null &
  xvfb=$!
  # The number is complete once its line ends; under load the server may take a while to get there.
  local deadline=$((SECONDS + 60))
  until grep -q . "$xvfb_displayfile" && [ "$(tail -c1 "$xvfb_displayfile" | od -An -c | tr -d ' ')" = '\n' ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "$who: Xvfb did not start" >&2; return 1; }
    [ $SECONDS -lt $deadline ] || { echo "$who: Xvfb gave no display within 60 s" >&2; return 1; }
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$xvfb_displayfile")"
}

stop_xvfb() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  [ -n "$xvfb_displayfile" ] && rm -f "$xvfb_displayfile"
  return 0
}
