#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when one of the ELF files given (programs, shared libraries) names a window-system library
# among the libraries it needs (DT_NEEDED): the backends open those at run time, so nothing that
# links Kestrova may need them to start.
#   NoWindowSystemLibrary.sh FILE...
set -uo pipefail
fail=0
for file in "$@"; do
  if ! dynamic=$(readelf -d "$file" 2>&1) || ! grep -q '(NEEDED)' <<<"$dynamic"; then
    echo "$file: no dynamic section to check"
    fail=1
    continue
  fi
  needed=$(grep -E '\(NEEDED\).*\[(libX11|libXext|libxcb|libwayland|libxkbcommon|libdecor)' <<<"$dynamic")
  if [ -n "$needed" ]; then
    echo "$file needs a window-system library:"
    echo "$needed"
    fail=1
  fi
done
echo "$# files checked"
exit $fail
