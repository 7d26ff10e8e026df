#!/bin/bash
# Where the device build's ARM instructions go, function by function: runs
# the ARM fieldmark-sim under qemu-arm (-cpu ti925t) with the block-counting
# plug-in (bench/device/InstructionProfile.c) through the stretches that
# scripts/bench-device.sh counts, and prints the functions that spent most
# in each (on a card the program has run from before, as the figures of
# scripts/bench-device.sh are): the start-up (from the start of the program until its idle loop
# waits), ten seconds of the idle loop, "Dropmark" to the first page (first
# session after start-up, and a later one), the last tap of a capture to
# its POI stored, a tap to the next page.
#   scripts/profile-device.sh [TOP [SIZE [MODEL]]]
#     TOP    functions shown a stretch (default 25)
#     SIZE   320x240 (default) or 480x272
#     MODEL  the device's model number, 7 (default) or a row-layout one (121)
# Needs scripts/device-build.sh to have run (build-device/, build/) and
# python3.
set -euo pipefail
cd "$(dirname "$0")/.."

top=${1:-25}
driver_size=${2:-320x240}
driver_model=${3:-7}
sim=$PWD/build/tools/fieldmark-sim
arm_sim=$PWD/build-device/tools/fieldmark-sim
driver_name="profile-device"
# shellcheck source=scripts/device/sim-driver.sh
. scripts/device/sim-driver.sh
[ -x "$arm_sim" ] || fail "$arm_sim is missing (run scripts/device-build.sh first)"
command -v python3 >/dev/null || fail "python3 is needed for the report"
# shellcheck source=scripts/device/plugins.sh
. scripts/device/plugins.sh
build_device_plugins

work=$(mktemp -d /tmp/fieldmark-profile.XXXXXX)
trap 'rm -rf "$work"; driver_cleanup' EXIT
out=$work/blocks
dumps=0
# Asks the plug-in for a dump (out.N) and waits until it is written.
dump() {
  touch "$out.dump"
  while [ -e "$out.dump" ]; do sleep 0.05; done
  dumps=$((dumps + 1))
}
report() {  # TITLE FROM TO (FROM - for the start of the program)
  local from=$out.$2
  [ "$2" = - ] && from=-
  echo
  echo "== $1"
  python3 bench/device/profile_report.py "$arm_sim.unstripped" "$from" "$out.$3" "$top"
}

# As scripts/bench-device.sh measures: a first run from the freshly copied
# folder trusts the glyph atlas and stores the pages' pictures on the card,
# and the profiled run starts on that card.
driver_start qemu-arm -cpu ti925t "$arm_sim"
dropmark
for button in 1 1 1; do  # Gatso, 30 mph, This side
  tap_button $button
  [ "$button" = 1 ] && sleep 0.5
done
wait_for "$root/sim/flash.log" "'Gatso 30 mph' saved "
capture "Fieldmark terminated. " 1 1 5 3
driver_stop
driver_restart qemu-arm -cpu ti925t -plugin "$plugin_dir/libfmprofile.so,out=$out" "$arm_sim"
sleep 2                  # the start-up goes on after "Menus loaded"
dump                     # 1
sleep 10
dump                     # 2
dropmark
sleep 0.5
dump                     # 3
for button in 1 1; do    # Gatso, 30 mph
  tap_button $button
  wait_for_page
done
sleep 0.5
dump                     # 4
tap_button 1             # This side
wait_for "$root/sim/flash.log" "'Gatso 30 mph' saved "
sleep 2
dump                     # 5
dropmark
sleep 0.5
dump                     # 6
tap_button 2             # Mobile
wait_for_page
sleep 0.5
dump                     # 7

report "start-up to the idle loop" - 1
report "ten seconds of the idle loop" 1 2
report "\"Dropmark\" to the first page, first session after start-up" 2 3
report "the last tap to the POI stored" 4 5
report "\"Dropmark\" to the first page, a later session" 5 6
report "a tap to the next page" 6 7
