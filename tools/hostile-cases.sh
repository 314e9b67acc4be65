#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every crafted hostile skin through kvs (list, verify, unpack, preview), then sources and
# file-system faults (a FIFO, a device, a sparse file, UTF-16 and CR-only skin.txt, more than a reader
# keeps, a symbolic link and a user's edit in unpack's folder, the file-size limit), and reports the exit status,
# the wall time, the processor time (user + system) and the peak resident memory of each run. Goal
# in a release build: under 2 s and under 300 MB each; the processor time decides, since the wall
# time also counts waiting for a busy machine. Usage: tools/hostile-cases.sh [BUILD_DIR]   (default: build)
set -u
build=${1:-build}
kvs="$build/tools/kvs"
writer="$build/tests/hostile/kestrova_hostile_cases"
for program in "$kvs" "$writer"; do
    [ -x "$program" ] || { echo "$program: not built (cmake --build $build --target kvs kestrova_hostile_cases)" >&2; exit 2; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$writer" "$dir" >/dev/null || exit 1

over=0
printf '%-26s %-8s %6s %8s %8s %9s\n' case command status wall-s cpu-s peak-MB
for skin in "$dir"/skins/*.kvs; do
    name=$(basename "$skin" .kvs)
    for command in list verify unpack preview; do
        case $command in
            preview) set -- preview "$skin" --width 320 --height 240 -o "$dir/preview.png" ;;
            unpack) set -- unpack "$skin" -o "$dir/unpacked" ;;
            *) set -- "$command" "$skin" ;;
        esac
        /usr/bin/time -f '%e %U %S %M' -o "$dir/time" timeout 60 "$kvs" "$@" >/dev/null 2>"$dir/stderr"
        status=$?
        set -- $(tail -n 1 "$dir/time")
        wall=$1
        cpu=$(echo "$2 + $3" | bc)
        mb=$(( $4 / 1024 ))
        flag=""
        if [ "$(echo "$cpu >= 2" | bc)" = 1 ] || [ "$mb" -ge 300 ]; then flag="  OVER"; over=1; fi
        printf '%-26s %-8s %6s %8s %8s %9s%s\n' "$name" "$command" "$status" "$wall" "$cpu" "$mb" "$flag"
        rm -rf "$dir/preview.png" "$dir/unpacked"
    done
done

# Sources and file-system faults, made here: each command must fail (non-zero, not by a signal) within
# the same limits, and leave no temporary file and no changed file behind.
src="$dir/sources"
mkdir -p "$src"
measure() {  # NAME COMMAND... : runs kvs with the arguments, prints the line, flags what is over
    name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$dir/time" timeout 60 sh -c "$1" >/dev/null 2>"$dir/stderr"
    status=$?
    set -- $(tail -n 1 "$dir/time")
    cpu=$(echo "$2 + $3" | bc)
    mb=$(( $4 / 1024 ))
    flag=""
    if [ "$(echo "$cpu >= 2" | bc)" = 1 ] || [ "$mb" -ge 300 ] || [ "$status" = 0 ] || [ "$status" -ge 124 ]; then
        flag="  OVER"
        over=1
    fi
    printf '%-26s %-8s %6s %8s %8s %9s%s\n' "$name" fails "$status" "$1" "$cpu" "$mb" "$flag"
}
folder() {  # NAME SKIN_TXT_LINE: a source folder with one picture
    mkdir -p "$src/$1"
    printf '%s\n' "$2" >"$src/$1/skin.txt"
}
folder fifo-source x; rm "$src/fifo-source/skin.txt"; mkfifo "$src/fifo-source/skin.txt"
folder device-picture 'src_image = image pic.png'; ln -s /dev/zero "$src/device-picture/pic.png"
folder fifo-picture 'src_image = image pic.png'; mkfifo "$src/fifo-picture/pic.png"
folder sparse-picture 'src_image = image pic.png'; truncate -s 64G "$src/sparse-picture/pic.png"
mkdir -p "$src/utf16"; printf '\377\376s\000r\000c\000' >"$src/utf16/skin.txt"
mkdir -p "$src/cr-only"; i=0; while [ $i -lt 300 ]; do printf 'line %d without an equals sign\r' $i; i=$((i + 1)); done >"$src/cr-only/skin.txt"
mkdir -p "$src/70000-entries"; seq 70000 | sed 's/.*/e& = value 1/' >"$src/70000-entries/skin.txt"
mkdir -p "$src/17mib-text"; { printf 't = text '; head -c 17825792 /dev/zero | tr '\0' x; echo; } >"$src/17mib-text/skin.txt"
for case in fifo-source device-picture fifo-picture sparse-picture utf16 cr-only 70000-entries 17mib-text; do
    measure "$case" "\"$kvs\" pack \"$src/$case\" -o \"$dir/out.kvs\""
    measure "$case" "\"$kvs\" preview \"$src/$case\" --width 64 --height 64 -o \"$dir/out.png\""
done
[ -e "$dir/out.kvs" ] || [ -e "$dir/out.png" ] && { echo "a failed command wrote its output" >&2; over=1; }

good="$dir/good"
mkdir -p "$good"; printf 'a = value 1\n' >"$good/skin.txt"; "$kvs" pack "$good" -o "$dir/good.kvs" || over=1
echo keep >"$dir/precious.txt"
mkdir -p "$dir/linked"; ln -s ../precious.txt "$dir/linked/skin.txt"
mkdir -p "$dir/edited"; echo "my edit" >"$dir/edited/skin.txt"
echo old >"$dir/old.kvs"
measure unpack-through-link "\"$kvs\" unpack \"$dir/good.kvs\" -o \"$dir/linked\""
measure unpack-over-edit "\"$kvs\" unpack \"$dir/good.kvs\" -o \"$dir/edited\""
measure pack-past-size-limit "ulimit -f 0; exec \"$kvs\" pack \"$good\" -o \"$dir/old.kvs\""
echo old >"$dir/old.png"
measure preview-past-size-limit "ulimit -f 1; exec \"$kvs\" preview \"$build/skins/skin.kvs\" --width 320 --height 240 -o \"$dir/old.png\""
[ "$(cat "$dir/precious.txt")" = keep ] && [ "$(cat "$dir/edited/skin.txt")" = "my edit" ] && [ "$(cat "$dir/old.kvs")" = old ] &&
    [ "$(cat "$dir/old.png")" = old ] ||
    { echo "a file was changed" >&2; over=1; }
leftover=$(find "$dir" -name '.kvs-*' | head -n 1)
[ -z "$leftover" ] || { echo "a temporary file was left: $leftover" >&2; over=1; }
exit $over
