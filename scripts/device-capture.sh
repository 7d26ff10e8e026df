#!/bin/bash
# One end-to-end run of the device build under qemu-arm: the ARM
# `fieldmark-sim run` on a fresh simulated device, driven by the host's
# `fieldmark-sim` (the simulated navigation application, taps), through three
# captures: the first on a fresh map folder (category file made, map
# reloaded), one that stores "Mobile 70 mph", and one that leaves through
# "Exit program". Checks the flashed texts, the stored POI and the exit code.
#   scripts/device-capture.sh CPU [STRACE_FILE]
#     CPU          a qemu-arm -cpu name: ti925t (ARMv4T), arm926 (ARMv5TEJ)
#     STRACE_FILE  also record every system call of the run there (-strace)
# Needs build/ (host build) and build-device/ (scripts/device-build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${1:?usage: scripts/device-capture.sh CPU [STRACE_FILE]}
strace_file=${2:-}
sim=$PWD/build/tools/fieldmark-sim
arm_sim=$PWD/build-device/tools/fieldmark-sim
[ -x "$arm_sim" ] || { echo "device-capture: $arm_sim is missing (run scripts/device-build.sh)" >&2; exit 1; }
command -v qemu-arm >/dev/null ||
  { echo "device-capture: qemu-arm is missing; install it with: apt-get install qemu-user" >&2; exit 1; }
# shellcheck source=scripts/device/sim-driver.sh
. scripts/device/sim-driver.sh

# Three sessions; writes the stored "Mobile 70 mph" POI, decoded, to FILE.
three_captures() {  # FILE
  capture "Reloading map... " 1 1 1          # Gatso, 30 mph, This side
  capture "'Mobile 70 mph' saved " 2 6 2 2   # Mobile, next page, 70 mph, Other side
  capture "Fieldmark terminated. " 1 1 5 3   # Gatso, 30 mph, Preferences, Exit program
  driver_stop
  local decoded
  decoded=$("$sim" decode "$root/mnt/sdcard/Map/Roadwatchcameras.ov2") || fail "the category file does not decode"
  grep "Mobile 70 mph" <<<"$decoded" >"$1" || fail "no POI 'Mobile 70 mph' was stored: $decoded"
}

results=$(mktemp -d)
trap 'rm -rf "$results"; driver_cleanup' EXIT

# The host build's capture first: the ARM build must store the same POI,
# position, speed, heading and time alike (the GPS arithmetic is soft-float
# there).
driver_name="device-capture (host)"
driver_start "$sim"
three_captures "$results/host"
driver_cleanup

driver_name="device-capture ($cpu)"
if [ -n "$strace_file" ]; then
  driver_start qemu-arm -cpu "$cpu" -strace "$arm_sim"
else
  driver_start qemu-arm -cpu "$cpu" "$arm_sim"
fi
three_captures "$results/arm"
cmp -s "$results/host" "$results/arm" ||
  fail "the POI differs from the host build's: '$(cat "$results/arm")' against '$(cat "$results/host")'"
if [ -n "$strace_file" ]; then
  cp "$root/sim/fieldmark.err" "$strace_file"
fi
echo "device-capture ($cpu): three captures, POI 'Mobile 70 mph' stored as by the host build, exit 0"
