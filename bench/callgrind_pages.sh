#!/bin/bash
# Instructions per page: callgrind counts one DrawPage + PresentPage of page 1
# (pictures, glyphs and files warm, as between two taps) and one memcpy of
# the frame, at 320 x 240 and 480 x 272. Instruction counts do not depend on
# the machine's load, so these figures are stable from run to run.
#   bench/callgrind_pages.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench=$build/bench/bench_app
command -v valgrind >/dev/null || { echo "callgrind_pages: valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d /tmp/fieldmark-callgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
pages=20

# Instructions counted inside the function matching $1 during one run.
count() {
  rm -f "$work"/out.*
  valgrind --tool=callgrind --callgrind-out-file="$work/out.%p" --collect-atstart=no \
    --toggle-collect="$1" "$bench" --callgrind-pages "$2" "$3" "$pages" >/dev/null 2>&1
  # The measurement runs in a child process: the largest count is its.
  cat "$work"/out.* | grep -E '^(summary|totals):' | awk '{print $2}' | sort -n | tail -1
}

for size in "320 240" "480 272"; do
  set -- $size
  page=$(( $(count '*MeasuredPages*' "$1" "$2") / pages ))
  copy=$(( $(count '*MeasuredCopies*' "$1" "$2") / pages ))
  printf "%sx%s: page 1 draw+present %d instructions, frame memcpy %d, ratio %.1f\n" \
    "$1" "$2" "$page" "$copy" "$(echo "$page / $copy" | bc -l)"
done
