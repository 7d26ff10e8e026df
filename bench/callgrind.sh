#!/bin/bash
# Instruction counts of a benchmark's steps under callgrind: the figures that
# stay the same from run to run on a shared machine.
#   bench/callgrind.sh BENCH [ARGS...]       e.g. bench/callgrind.sh build/bench/bench_display
# Prints one line per step counted with CountInstructions (bench/CallgrindCount.h):
# its name and its instructions per call.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: bench/callgrind.sh BENCH [ARGS...]" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" "$@" >/dev/null 2>"$out/valgrind.log" || {
  cat "$out/valgrind.log" >&2
  exit 1
}
for file in $(ls "$out" | grep '^cg\.out\.[0-9]' | sort -t. -k3 -n); do
  dump="$out/$file"
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  [ -n "$name" ] || continue
  total=$(sed -n 's/^summary: //p' "$dump")
  calls=${name##*/}
  awk -v n="${name%/*}" -v t="$total" -v c="$calls" 'BEGIN { printf "%-48s %12.0f instructions a call\n", n, t / c }'
done
