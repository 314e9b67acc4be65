#!/bin/sh
# Runs every crafted hostile skin through kvs (list, verify, unpack, preview) and reports the exit status,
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
exit $over
