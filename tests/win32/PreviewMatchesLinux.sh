#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows kvs previews the default skin (without caption text, which GDI and FreeType draw
# differently) exactly as the Linux kvs does: the same pixels, byte for byte. The two PNG encoders
# (WIC, libpng) write different streams, so the pictures are compared decoded; the skin containers
# both builds packed are compared byte for byte.
#   PreviewMatchesLinux.sh LINUX_KVS LINUX_SKIN WINDOWS_KVS WINDOWS_SKIN SAME_PIXELS EMULATOR...
set -euo pipefail
linux_kvs=$1 linux_skin=$2 windows_kvs=$3 windows_skin=$4 same_pixels=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmp "$linux_skin" "$windows_skin"
for size in "320 240" "97 61" "640 480"; do
  read -r w h <<<"$size"
  for extra in "" "--inactive" "--hover close" "--push maximize"; do
    # shellcheck disable=SC2086
    "$linux_kvs" preview "$linux_skin" --width "$w" --height "$h" --caption "" $extra -o "$work/linux.png"
    # shellcheck disable=SC2086
    "$@" "$windows_kvs" preview "$windows_skin" --width "$w" --height "$h" --caption "" $extra -o "$work/windows.png"
    if cmp -s "$work/linux.png" "$work/windows.png"; then
      echo "${w}x${h} $extra: the same bytes"
    else
      "$@" "$same_pixels" "$work/linux.png" "$work/windows.png" | tr -d '\r'
    fi
  done
done
