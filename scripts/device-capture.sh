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
for program in "$sim" "$arm_sim"; do
  [ -x "$program" ] || { echo "device-capture: $program is missing (build it first)" >&2; exit 1; }
done
command -v qemu-arm >/dev/null || { echo "device-capture: qemu-arm is missing; install it with: apt-get install qemu-user" >&2; exit 1; }

KPageTimeout=60   # seconds; qemu on a loaded machine is slow, a page takes well under one
root=$(mktemp -d /tmp/fieldmark-capture.XXXXXX)
nav_pid=""
app_pid=""
cleanup() {
  [ -n "$nav_pid" ] && "$sim" nav --root "$root" --stop >/dev/null 2>&1 || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

fail() {
  echo "device-capture ($cpu): $*" >&2
  echo "--- application output" >&2
  tail -20 "$root/sim/fieldmark.out" >&2 || true
  exit 1
}

"$sim" init --root "$root" --size 320x240 >/dev/null
mkdir -p "$root/sim"
"$sim" nav --root "$root" --serve >"$root/sim/nav.out" 2>&1 &
nav_pid=$!
qemu=(qemu-arm -cpu "$cpu")
if [ -n "$strace_file" ]; then
  qemu+=(-strace)
fi
# qemu-user runs the program in its own process: the pid is the application's.
"${qemu[@]}" "$arm_sim" run --root "$root" >"$root/sim/fieldmark.out" 2>"$root/sim/fieldmark.err" &
app_pid=$!

wait_for() {  # FILE TEXT
  local deadline=$((SECONDS + KPageTimeout))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting for \"$2\""
    [ $SECONDS -lt $deadline ] || fail "no \"$2\" in $1 after ${KPageTimeout}s"
    sleep 0.05
  done
}

last_frame=""
# A new page: the frame buffer differs from the last page seen and then
# stays the same for a moment.
wait_for_page() {
  local deadline=$((SECONDS + KPageTimeout)) seen="" stable=0 now
  while [ $SECONDS -lt $deadline ]; do
    now=$(md5sum <"$root/dev/fb")
    if [ "$now" != "$seen" ]; then
      seen=$now
      stable=0
    elif [ "$now" != "$last_frame" ]; then
      stable=$((stable + 1))
      if [ $stable -ge 6 ]; then
        last_frame=$now
        return 0
      fi
    fi
    sleep 0.05
  done
  fail "no new page shown within ${KPageTimeout}s"
}

tap_button() {  # 1..6 of the 320 x 240 landscape layout
  local x=$(( (($1 - 1) % 3) * 106 + 53 )) y=$(( 20 + (($1 - 1) / 3) * 91 + 45 ))
  "$sim" tap --root "$root" "$x" "$y" >/dev/null
}

session=0
capture() {  # FLASH_TEXT BUTTON...
  local flash=$1
  shift
  session=$((session + 1))
  # The message folder is quiet again (only the registration word) before
  # the next command, like the navigation application's own pace.
  local deadline=$((SECONDS + KPageTimeout))
  while ls "$root/var/run" | grep -qv '^uipidshm$'; do
    [ $SECONDS -lt $deadline ] || fail "the message folder never became quiet"
    sleep 0.05
  done
  "$sim" nav --root "$root" --app-pid "$app_pid" --pid $((app_pid * 16 + session)) --dropmark >/dev/null
  wait_for_page
  local index
  for ((index = 1; index <= $#; index++)); do
    tap_button "${!index}"
    # The last tap ends the session: no page follows it.
    [ $index -eq $# ] || wait_for_page
  done
  wait_for "$root/sim/flash.log" "$flash"
}

wait_for "$root/mnt/sdcard/Fieldmark/Fieldmark.log" "Menus loaded"
last_frame=$(md5sum <"$root/dev/fb")
capture "Reloading map... " 1 1 1          # Gatso, 30 mph, This side
capture "'Mobile 70 mph' saved " 2 6 2 2   # Mobile, next page, 70 mph, Other side
capture "Fieldmark terminated. " 1 1 5 3   # Gatso, 30 mph, Preferences, Exit program

status=0
wait "$app_pid" || status=$?
app_pid=""
[ $status -eq 0 ] || fail "the application exited with $status"
decoded=$("$sim" decode "$root/mnt/sdcard/Map/Roadwatchcameras.ov2") || fail "the category file does not decode"
grep -q "Mobile 70 mph" <<<"$decoded" || fail "the stored POI is not 'Mobile 70 mph': $decoded"
if [ -n "$strace_file" ]; then
  cp "$root/sim/fieldmark.err" "$strace_file"
fi
echo "device-capture ($cpu): three captures, POI 'Mobile 70 mph' stored, exit 0"
