#!/bin/bash
# Instructions the idle polling loop executes per minute with an empty message
# folder, counted by callgrind (stable from run to run, unlike times): the
# loop watched by inotify, then with the 100 ms poll it falls back to (the
# way it always waited before). Only RunPollingLoop and what it calls are
# counted, not start-up.
#
#   bash bench/idle_callgrind.sh [BUILD_DIR] [SECONDS]    (build, 30)
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
bench="$build/bench/bench_link"
if [ ! -x "$bench" ]; then
    echo "idle_callgrind: build $bench first (cmake --build $build --target bench_link fieldmark-sim)" >&2
    exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for mode in inotify fallback; do
    flag=""
    [ "$mode" = fallback ] && flag="--fallback"
    valgrind --tool=callgrind --toggle-collect='RunPollingLoop()' \
        --callgrind-out-file="$out/$mode.cg" "$bench" --idle "$seconds" $flag >/dev/null 2>"$out/$mode.err"
    ir=$(callgrind_annotate "$out/$mode.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    printf '%-9s %12s instructions in %s s of idle loop = %s per minute\n' "$mode" "$ir" "$seconds" \
        "$(awk -v ir="$ir" -v s="$seconds" 'BEGIN { printf "%.0f", ir * 60 / s }')"
done
