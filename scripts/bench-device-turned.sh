#!/bin/bash
# What a turned layout costs the device's ARM core: counts ARM instructions
# as scripts/bench-device.sh does (qemu-arm -cpu ti925t, 320 x 240, the
# instruction-counting plug-in), with a settings file that turns the page a
# quarter (rotation 1, the portrait layout), so that every frame shown is
# the page surface turned onto the screen:
#   - "Dropmark" to the first page, first session after start-up;
#   - a tap to the next page (pen down highlights the button, pen up shows
#     the next page), twice.
# The counts repeat from run to run.
#   scripts/bench-device-turned.sh
# Needs scripts/device-build.sh to have run (build-device/, build/).
set -euo pipefail
cd "$(dirname "$0")/.."

sim=$PWD/build/tools/fieldmark-sim
arm_sim=$PWD/build-device/tools/fieldmark-sim
driver_name="bench-device-turned"
# shellcheck source=scripts/device/sim-driver.sh
. scripts/device/sim-driver.sh
[ -x "$arm_sim" ] || fail "$arm_sim is missing (run scripts/device-build.sh first)"
# shellcheck source=scripts/device/plugins.sh
. scripts/device/plugins.sh
build_device_plugins
plugin=$plugin_dir/libfmcount.so

count_file=$(mktemp)
trap 'rm -f "$count_file"; driver_cleanup' EXIT

# A screen point of button N (1..6) of the quarter-turned 320 x 240 layout
# (240 x 320: two columns of 120, three rows of 88 below the 19-line band):
# screen (x, y) shows layout (239 - y, x).
tap_turned_button() {
  local lx=$(( (($1 - 1) % 2) * 119 + 61 )) ly=$(( 20 + (($1 - 1) / 2) * 87 + 44 ))
  "$sim" tap --root "$root" "$ly" $((239 - lx)) >/dev/null
}

# The settings file turns the page a quarter (rotation 1).
driver_settings=$'1\r\n0\r\n'
driver_start qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$arm_sim"

start=$(settled_count)
dropmark
page1=$(settled_count)
tap_turned_button 1     # Gatso
wait_for_page
page2=$(settled_count)
tap_turned_button 2     # the next page's second button
wait_for_page
page3=$(settled_count)

echo
echo "ARM instructions executed, page turned a quarter (qemu-arm -cpu ti925t, 320 × 240):"
echo
echo "| what | ARM instructions |"
echo "|---|---|"
printf '| "Dropmark" to the first page, first session after start-up | %d |\n' $((page1 - start))
printf '| a tap to the next page shown | %d |\n' $((page2 - page1))
printf '| another tap to the next page shown | %d |\n' $((page3 - page2))
