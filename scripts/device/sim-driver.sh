# Drives a `fieldmark-sim run` (the ARM one under qemu-arm, or the host's)
# on a fresh simulated device from the host's `fieldmark-sim` (navigation
# application, taps). Sourced by the device capture, bench and profile
# scripts, which set
#   driver_name  the prefix of failure messages
#   sim          the host fieldmark-sim
# put driver_cleanup in their EXIT trap, call driver_start COMMAND... (the
# fieldmark-sim to run, with qemu-arm and its options before the ARM one)
# and driver_stop at the end. Optional:
#   driver_settings  the settings file's text, written before the program starts
#   driver_size      the screen, 320x240 (the default) or 480x272
#   driver_model     the model number in /proc/vivadiviz/modelid (the
#                    simulator's default when unset)
#   count_file       the counting plug-in's file, read by settled_count

KPageTimeout=60   # seconds; qemu on a loaded machine is slow, a page takes well under one
root=""
nav_pid=""
app_pid=""
last_frame=""
session=0

driver_cleanup() {
  [ -n "$nav_pid" ] && "$sim" nav --root "$root" --stop >/dev/null 2>&1 || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$root" ] && rm -rf "$root"
  nav_pid=""
  app_pid=""
  root=""
}

fail() {
  echo "$driver_name: $*" >&2
  if [ -n "$root" ]; then
    echo "--- application output" >&2
    tail -20 "$root/sim/fieldmark.out" >&2 || true
  fi
  exit 1
}

# What the shared waits (waits.sh) ask for.
wait_seconds=$KPageTimeout
frame_hash() {
  md5sum <"$root/dev/fb"
}
nap() {
  sleep 0.05
}
wait_fail() {
  fail "$@"
}
# shellcheck source=scripts/device/waits.sh
. "$(dirname "${BASH_SOURCE[0]}")/waits.sh"

# Lays out a device (320 x 240 unless driver_size says otherwise; the model
# number driver_model when set), starts the simulated navigation application
# and COMMAND run --root ROOT, and waits until its menus are loaded.
driver_start() {
  [ -x "$sim" ] || fail "$sim is missing (build it first)"
  root=$(mktemp -d /tmp/fieldmark-device.XXXXXX)
  session=0
  local model=()
  [ -n "${driver_model:-}" ] && model=(--model "$driver_model")
  "$sim" init --root "$root" --size "${driver_size:-320x240}" "${model[@]}" >/dev/null
  if [ -n "${driver_settings:-}" ]; then
    printf '%s' "$driver_settings" >"$root/mnt/sdcard/Fieldmark/Fieldmark.ini"
  fi
  mkdir -p "$root/sim"
  driver_launch "$@"
}

# Starts the simulated navigation application and COMMAND run --root ROOT,
# and waits until the program's menus are loaded.
driver_launch() {
  "$sim" nav --root "$root" --serve >"$root/sim/nav.out" 2>&1 &
  nav_pid=$!
  # qemu-user runs the program in its own process: the pid is the application's.
  "$@" run --root "$root" >"$root/sim/fieldmark.out" 2>"$root/sim/fieldmark.err" &
  app_pid=$!
  wait_for "$root/mnt/sdcard/Fieldmark/Fieldmark.log" "Menus loaded"
  last_frame=$(frame_hash)
}

# The instruction count once the work is done: it grows by less than
# KSettled in 0.3 s. A page on screen still runs its 25 ms passes (about
# 12,000 instructions a second), so a figure holds at most a few thousand
# of them.
KSettled=20000
settled_count() {
  local deadline=$((SECONDS + KPageTimeout)) last="" now
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.3
    now=$(tr -d ' \n' <"$count_file")
    if [ -n "$now" ] && [ -n "$last" ] && [ $((now - last)) -lt $KSettled ]; then
      echo "$now"
      return 0
    fi
    last=$now
  done
  fail "the instruction count never settled"
}

tap_button() {  # 1..6, where the device's layout puts the button
  "$sim" tap --root "$root" --button "$1" >/dev/null
}

# Waits until the message folder holds no message file or marker, then
# sends "Dropmark" (each with a pid part of its own) and waits for page 1.
dropmark() {
  session=$((session + 1))
  wait_for_quiet "$root/var/run"
  "$sim" nav --root "$root" --app-pid "$app_pid" --pid $((app_pid * 16 + session)) --dropmark >/dev/null
  wait_for_page
}

capture() {  # FLASH_TEXT BUTTON...: one session through the buttons given
  local flash=$1
  shift
  dropmark
  local index
  for ((index = 1; index <= $#; index++)); do
    tap_button "${!index}"
    # The last tap ends the session: no page follows it.
    [ $index -eq $# ] || wait_for_page
  done
  wait_for "$root/sim/flash.log" "$flash"
}

# Starts COMMAND run --root ROOT again on the same device (and the simulated
# navigation application), after driver_stop: what the program left on the
# card (its glyph atlas, its stored pictures) is there for it. The earlier
# run's logs move to $root/sim.N.
driver_restart() {
  local earlier=1
  while [ -e "$root/sim.$earlier" ]; do earlier=$((earlier + 1)); done
  mv "$root/sim" "$root/sim.$earlier"
  mkdir -p "$root/sim"
  : >"$root/mnt/sdcard/Fieldmark/Fieldmark.log"
  driver_launch "$@"
}

# Waits for the application to end; fails unless it exits with 0.
driver_stop() {
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ $status -eq 0 ] || fail "the application exited with $status"
  "$sim" nav --root "$root" --stop >/dev/null 2>&1 || true
  wait "$nav_pid" 2>/dev/null || true
  nav_pid=""
}
