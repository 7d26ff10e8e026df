#!/bin/bash
# Instructions the idle polling loop executes per minute with an empty message
# folder, counted by callgrind (stable from run to run, unlike times): the
# loop watched by inotify, then with the 100 ms poll it falls back to (the
# way it always waited before). Only RunPollingLoop and what it calls are
# counted, not start-up.
#
# Each way is run for SECONDS and for twice as long; the difference is what
# the loop costs while nothing happens (per minute), the rest is what its
# first listing and its end cost once (the watch made, the first calls bound,
# the bench's own wake-up at the end).
#
#   bash bench/idle_callgrind.sh [BUILD_DIR] [SECONDS]    (build, 60: the
#   watched loop's safety net comes once a minute)
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
bench="$build/bench/bench_link"
if [ ! -x "$bench" ]; then
    echo "idle_callgrind: build $bench first (cmake --build $build --target bench_link fieldmark-sim)" >&2
    exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {  # MODE SECONDS
    local flag=""
    [ "$1" = fallback ] && flag="--fallback"
    valgrind --tool=callgrind --toggle-collect='*RunPollingLoop()' \
        --callgrind-out-file="$out/$1.$2.cg" "$bench" --idle "$2" $flag >/dev/null 2>"$out/$1.$2.err"
}
count() {  # MODE SECONDS
    callgrind_annotate "$out/$1.$2.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
for mode in inotify fallback; do
    run "$mode" "$seconds" &
    run "$mode" $((2 * seconds)) &
done
wait
for mode in inotify fallback; do
    short=$(count "$mode" "$seconds")
    long=$(count "$mode" $((2 * seconds)))
    printf '%-9s %12s instructions in %s s, %s in %s s: %s per minute while idle, %s once\n' "$mode" \
        "$short" "$seconds" "$long" $((2 * seconds)) \
        "$(awk -v a="$short" -v b="$long" -v s="$seconds" 'BEGIN { printf "%.0f", (b - a) * 60 / s }')" \
        "$(( 2 * short - long ))"
done
