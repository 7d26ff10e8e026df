#!/bin/bash
# What the device's ARM core pays: counts the ARM instructions that the
# device build executes under qemu-arm (ARMv4T, -cpu ti925t), with an
# instruction-counting plug-in built from Debian's qemu source package, and
# prints them beside a memcpy of one 320 x 240 frame counted the same way:
#   - start-up: from the start of the program to its first settled idle
#     (fonts made and their first glyphs ready, menus, settings);
#   - from "Dropmark" to the first page shown (first session after start-up,
#     and a later one), and from a tap to the next page (seen before, and a
#     page not seen before in the program's run);
#   - one whole capture that stores a POI (Dropmark, four taps, the requests),
#     and of it the last tap to the POI stored;
#   - one present of the page (UpdateScreen) at the size and model measured,
#     and the conversion to the row layout that a row-layout model's present
#     used to make;
#   - one minute of the idle loop waiting for its first command (after a
#     capture the journal may still be submitting kept captures).
# The counts repeat from run to run; the machine's speed does not enter them.
#   scripts/bench-device.sh [IDLE_SECONDS [SIZE [MODEL [OTHER_FILES]]]]
#     IDLE_SECONDS  the idle stretch counted (default 60)
#     SIZE          320x240 (default) or 480x272
#     MODEL         the device's model number (/proc/vivadiviz/modelid):
#                   7 (the default) keeps the screen column by column,
#                   121 row by row; either way a present is a plain copy
#     OTHER_FILES   files of other programs put in /var/run for the
#                   measured run (default 0)
# Needs scripts/device-build.sh to have run (build-device/, build/).
set -euo pipefail
cd "$(dirname "$0")/.."

idle_seconds=${1:-60}
driver_size=${2:-320x240}
driver_model=${3:-7}
other_files=${4:-0}
sim=$PWD/build/tools/fieldmark-sim
arm_sim=$PWD/build-device/tools/fieldmark-sim
copy=$PWD/build-device/bench/bench_device_frame_copy
present=$PWD/build-device/bench/bench_device_present
driver_name="bench-device"
# shellcheck source=scripts/device/sim-driver.sh
. scripts/device/sim-driver.sh
for program in "$arm_sim" "$copy" "$present"; do
  [ -x "$program" ] || fail "$program is missing (run scripts/device-build.sh first)"
done

# The counting plug-in, built once against the header of the qemu that runs it.
# shellcheck source=scripts/device/plugins.sh
. scripts/device/plugins.sh
build_device_plugins
plugin=$plugin_dir/libfmcount.so

count_file=$(mktemp)
trap 'rm -f "$count_file"; driver_cleanup' EXIT

# One frame copy: the count of 101 copies less that of 1, over 100.
qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$copy" 1
one=$(tr -d ' \n' <"$count_file")
qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$copy" 101
many=$(tr -d ' \n' <"$count_file")
frame_copy=$(( (many - one) / 100 ))

# One present of the page at the measured size and model (UpdateScreen), and
# the conversion to the row layout that a present of models 121, 144 and 400
# paid while the screen was kept in the column layout; each the count of 21
# less that of 1, over 20.
present_root=$(mktemp -d)
"$sim" init --root "$present_root" --size "$driver_size" --model "$driver_model" >/dev/null
count_present() {  # MODE
  qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$present" "$present_root" "$1" 1
  local one_present
  one_present=$(tr -d ' \n' <"$count_file")
  qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$present" "$present_root" "$1" 21
  echo $(( ($(tr -d ' \n' <"$count_file") - one_present) / 20 ))
}
one_present=$(count_present present)
one_conversion=$(count_present convert)
rm -rf "$present_root"

# Two runs on one simulated card. The first starts from the application
# folder as copied there: it hashes the font file once to trust the glyph
# atlas, and its pages decode their pictures and store them on the card.
# The second starts as the device does from then on, with the atlas trusted
# and the pictures stored: the figures of the table are that run's, and the
# first run's are beside them.
walk() {  # PREFIX: settle, idle, two sessions; sets PREFIX_* counts
  local prefix=$1 idle=$2
  eval "${prefix}_start=\$(settled_count)"
  if [ "$idle" -gt 0 ]; then
    sleep "$idle"
    local idle_end
    idle_end=$(tr -d ' \n' <"$count_file")
    eval "${prefix}_idle=\$(( (idle_end - ${prefix}_start) * 60 / idle ))"
  fi
  # The first session after start-up; on a fresh map folder it only makes
  # the category file (the navigation application then reloads the map).
  eval "${prefix}_cold=\$(settled_count)"
  dropmark
  eval "${prefix}_cold_page1=\$(settled_count)"
  for button in 1 1; do   # Gatso, 30 mph
    tap_button $button
    wait_for_page
  done
  tap_button 1            # This side
  # The capture journal stores that first capture about 10 s later, from
  # the idle loop; the measured session starts after it.
  wait_for "$root/sim/flash.log" "'Gatso 30 mph' saved "

  eval "${prefix}_later=\$(settled_count)"
  dropmark
  eval "${prefix}_page1=\$(settled_count)"
  tap_button 2            # Mobile
  wait_for_page
  eval "${prefix}_page3=\$(settled_count)"
  tap_button 6            # next page: the second speed page, not seen before
  wait_for_page
  eval "${prefix}_page4=\$(settled_count)"
  tap_button 2            # 70 mph
  wait_for_page
  eval "${prefix}_last_tap=\$(settled_count)"
  tap_button 2            # Other side: the POI is stored
  wait_for "$root/sim/flash.log" "'Mobile 70 mph' saved "
  eval "${prefix}_stored=\$(settled_count)"

  capture "Fieldmark terminated. " 1 1 5 3
  driver_stop
}

driver_start qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$arm_sim"
walk fresh 0
for ((file = 0; file < other_files; file++)); do
  : >"$root/var/run/other-$file.pid"
done
: >"$count_file"
driver_restart qemu-arm -cpu ti925t -plugin "$plugin,out=$count_file" "$arm_sim"
walk later "$idle_seconds"

row() {  # WHAT COUNT
  awk -v what="$1" -v n="$2" -v copy="$frame_copy" '
    function grouped(value,    text) {
      text = sprintf("%d", value)
      while (text ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]([^0-9]|$)/, ",&", text)
      return text
    }
    BEGIN { printf "| %s | %s | %.1f× |\n", what, grouped(n), n / copy }'
}
echo
echo "ARM instructions executed (qemu-arm -cpu ti925t, ${driver_size/x/ × }, model $driver_model, $other_files other files in /var/run, counted by build-bench-device/libfmcount.so):"
echo
echo "| what | ARM instructions | vs one memcpy of the frame |"
echo "|---|---|---|"
row "memcpy of one 320 × 240 frame (153,600 bytes)" "$frame_copy"
row "one present of the page, ${driver_size/x/ × }, model $driver_model (UpdateScreen)" "$one_present"
row "the conversion to the row layout a present of models 121, 144, 400 paid before" "$one_conversion"
row "start-up to the idle loop" "$later_start"
row "the same, the first start from a freshly copied folder" "$fresh_start"
row "\"Dropmark\" to the first page, first session after start-up" "$((later_cold_page1 - later_cold))"
row "the same, the first session from a freshly copied folder" "$((fresh_cold_page1 - fresh_cold))"
row "\"Dropmark\" to the first page, later sessions" "$((later_page1 - later_later))"
row "a tap to the next page shown, page seen before" "$((later_page3 - later_page1))"
row "a tap to the next page shown, first visit in the program's run" "$((later_page4 - later_page3))"
row "the same, first visit from a freshly copied folder" "$((fresh_page4 - fresh_page3))"
row "a whole capture that stores a POI (Dropmark, 4 taps, requests)" "$((later_stored - later_later))"
row "the last tap to the POI stored (the requests, journal and log lines)" "$((later_stored - later_last_tap))"
row "one minute of the idle loop" "$later_idle"
