#!/bin/bash
# ARM instructions of the duplicate check before a kept capture is sent
# again: bench_device_ov2_scan counted under qemu-arm (ARMv4T, -cpu ti925t)
# with the instruction-counting plug-in, two checks less one, over the
# 50,000 POIs of its category file (bench/Ov2BenchFile.h).
#   scripts/bench-device-scan.sh
# Needs scripts/device-build.sh to have run (build-device/).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "bench-device-scan: $*" >&2
  exit 1
}
bench=$PWD/build-device/bench/bench_device_ov2_scan
[ -x "$bench" ] || fail "$bench is missing (run scripts/device-build.sh first)"
# shellcheck source=scripts/device/plugins.sh
. scripts/device/plugins.sh
build_device_plugins
one=$(count_device_run "$bench" 1) || fail "the benchmark failed"
two=$(count_device_run "$bench" 2) || fail "the benchmark failed"
awk -v d="$((two - one))" -v n=50000 'BEGIN { printf "duplicate check of %d POIs: %.0f ARM instructions (%.1f a POI)\n", n, d, d / n }'
