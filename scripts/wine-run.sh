#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]. PREFIX is the build's
# private Wine prefix, made on first use (under a lock, so parallel tests make it once) and reused by
# every later run. Wine's own messages are silenced and it looks for no add-ons to download.
set -uo pipefail
prefix=$(realpath -m "$1")
shift
wine=${KESTROVA_WINE:-}
if [ -z "$wine" ]; then
  for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
  done
fi
[ -n "$wine" ] || { echo "wine-run.sh: no wine64 found" >&2; exit 127; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.kestrova-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.kestrova-ready" ]; then
    rm -rf "$prefix"
    mkdir -m 0700 -p "$prefix"
    # The prefix is ready once wineboot has finished and the wineserver that it started has ended
    # (only then are the registry files written); a prefix that is not is made again next time.
    server=${wine%/*}/wineserver
    [ -x "$server" ] || server=$(command -v wineserver || echo wineserver)
    if ! timeout 300 "$wine" wineboot -i >/dev/null 2>&1 ||
       ! timeout 120 "$server" -w 2>/dev/null ||
       [ ! -s "$prefix/system.reg" ]; then
      echo "wine-run.sh: could not make the Wine prefix $prefix (wineboot -i failed or timed out)" >&2
      exit 125
    fi
    touch "$prefix/.kestrova-ready"
  fi
  exec 9>&-
fi
exec "$wine" "$@"
