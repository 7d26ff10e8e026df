#!/bin/bash
# ARM instructions of the start-up's read of the capture journal:
# bench_device_journal_read counted under qemu-arm (ARMv4T, -cpu ti925t)
# with the instruction-counting plug-in, two reads less one, over a journal
# just under its 256 KB bound (bench/JournalBenchFile.h), in all and a line.
#   scripts/bench-device-journal.sh
# Needs scripts/device-build.sh to have run (build-device/).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "bench-device-journal: $*" >&2
  exit 1
}
bench=$PWD/build-device/bench/bench_device_journal_read
[ -x "$bench" ] || fail "$bench is missing (run scripts/device-build.sh first)"
# shellcheck source=scripts/device/plugins.sh
. scripts/device/plugins.sh
build_device_plugins
lines_file=$(mktemp)
trap 'rm -f "$lines_file"' EXIT
one=$(count_device_run "$bench" 1) || fail "the benchmark failed"
two=$(count_device_run "$bench" 2 "$lines_file") || fail "the benchmark failed"
lines=$(tail -n 1 "$lines_file")
awk -v d="$((two - one))" -v n="$lines" \
  'BEGIN { printf "start-up read of a %d-line capture journal (256 KB): %.0f ARM instructions (%.0f a line)\n", n, d, d / n }'
