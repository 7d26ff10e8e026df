#!/bin/bash
# Soak run: many captures through the simulated devices with faults drawn at
# random between them (a refused add, a garbled reply, a silent peer, a
# refused device id, a peer that answers only after the time-out, a full
# card, a nearly full card, the program started again with another map, the
# program killed with SIGKILL at a random moment, in the middle of a choice,
# of a submission or of a resubmission, and started again). The navigation
# application is one serving process for the whole run, as on the device:
# its "Dropmark"s carry its own pid and its own growing message ids, and its
# faults are set while it runs. At the
# end every capture the driver completed must be in the category file
# exactly once and nothing else, and the program's open file descriptors and
# resident memory must be where they were after it had served its first
# hundred captures (the last 30 % of a run kill nothing, so that one program
# serves them all). Prints the counts; exits 1 when any check fails.
#   scripts/soak.sh [CAPTURES [SEED]]     default 2000 captures, a random seed
# Not part of scripts/test.sh; CI runs a short one. The full card needs root
# (a small tmpfs mounted as the card); without it that fault is left out.
set -euo pipefail
# SOAK_TRACE=1 traces every step.
[ -n "${SOAK_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."

captures=${1:-2000}
seed=${2:-$((RANDOM * 32768 + RANDOM))}
if ! [[ "$captures" =~ ^[0-9]+$ ]] || [ "$captures" -lt 1 ] || [ "$captures" -gt 86000 ]; then
  echo "usage: scripts/soak.sh [CAPTURES (1 to 86000) [SEED]]" >&2
  exit 2
fi
RANDOM=$seed

cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim >/dev/null
sim=$PWD/build/tools/fieldmark-sim

work=$(mktemp -d "${TMPDIR:-/tmp}/fieldmark-soak-XXXXXX")
root=$work/root
card=$root/mnt/sdcard
log=$card/Fieldmark/Fieldmark.log
journal=$card/Fieldmark/captures.csv
maps=(Map Map2)
map_now=0
app_pid=0
nav_pid=0
mounted=0

cleanup() {
  if [ "$app_pid" -gt 0 ]; then kill -9 "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ "$nav_pid" -gt 0 ]; then kill "$nav_pid" 2>/dev/null || true; wait "$nav_pid" 2>/dev/null || true; fi
  if [ "$mounted" = 1 ]; then
    if [ "${keep_work:-0}" = 1 ]; then mkdir -p "$work/card-at-end"; cp -a "$card/." "$work/card-at-end/" 2>/dev/null || true; fi
    umount "$card" 2>/dev/null || true
  fi
  if [ "${keep_work:-0}" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

"$sim" init --root "$root" >/dev/null
mkdir -p "$card/Map2"

# The full card: the card's files on a tmpfs with a little room to spare,
# filled up for one capture.
if [ "$(id -u)" = 0 ]; then
  used_kb=$(du -sk "$card" | cut -f1)
  cp -a "$card" "$work/card"
  if mount -t tmpfs -o size=$((used_kb + 2048))k fieldmark-soak "$card" 2>/dev/null; then
    mounted=1
    cp -a "$work/card/." "$card/"
  fi
fi

now_ms() { date +%s%3N; }

# Waits (up to $2 seconds) until the command $1 succeeds.
wait_for() {
  local deadline=$(( $(now_ms) + $2 * 1000 ))
  while ! eval "$1"; do
    if [ "$(now_ms)" -gt "$deadline" ]; then return 1; fi
    sleep 0.01
  done
}

nav_start() {
  rm -f "$root/sim/nav.pid"
  "$sim" nav --root "$root" --serve --poll-ms 5 "$@" >>"$work/nav.out" 2>&1 &
  nav_pid=$!
  wait_for "[ -s '$root/sim/nav.pid' ]" 10
}

# The serving navigation application's faults from now on (none: answers
# everything).
nav_set() {
  "$sim" nav --root "$root" --set "$@" >>"$work/nav.out" 2>&1
}

# The program started again with the other map folder the current one (the
# program reads the map folder once a run).
switch_map() {
  app_kill
  map_now=$((1 - map_now))
  printf '\0\0\0\0/mnt/sdcard/%s/\0' "${maps[$map_now]}" >"$card/CurrentMap.dat"
  app_start
}

nav_stop() {
  "$sim" nav --root "$root" --stop >/dev/null 2>&1 || kill "$nav_pid" 2>/dev/null || true
  wait "$nav_pid" 2>/dev/null || true
  nav_pid=0
}

app_start() {
  served=0
  "$sim" run --root "$root" --first-retry-ms 200 --reply-timeout-ms 1500 >>"$work/app.out" 2>&1 &
  app_pid=$!
  wait_for "grep -q 'Menus loaded' '$log' 2>/dev/null" 10
}

app_kill() {
  kill -9 "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=0
}

# The application has no request out to the navigation application (a
# message without its marker, left by a kill, is no request).
quiet() {
  [ "$(ls "$root/var/run" | grep -c '^Fieldmark\..*\.finished$')" = 0 ]
}

wait_quiet() {
  local calm=0
  local deadline=$(( $(now_ms) + 10000 ))
  while [ "$calm" -lt 4 ] && [ "$(now_ms)" -lt "$deadline" ]; do
    if quiet; then calm=$((calm + 1)); else calm=0; fi
    sleep 0.05
  done
}

owner() { od -An -tu4 -N4 "$root/var/run/uipidshm" 2>/dev/null | tr -d ' '; }

# Pixel (5, 100) of the 320 x 240 column-ordered frame buffer: the light
# band of a menu page once a page is shown.
page_shown() { [ "$(od -An -tx1 -j2678 -N2 "$root/dev/fb" | tr -d ' ')" = "bfef" ]; }

tap_button() {
  local x=$(( ($1 - 1) % 3 * 106 + 53 )) y=$(( ($1 - 1) / 3 * 91 + 65 ))
  "$sim" tap --root "$root" "$x" "$y" >/dev/null 2>&1 || true
}

# Captures whose latest journal line is neither stored, given up nor merged
# into another.
pending() {
  [ -f "$journal" ] || { echo 0; return; }
  # The state column counted from the line's end, as the header places it:
  # the texts before it may hold quoted commas.
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "state") back = NF - i; next }
           { state[$1] = $(NF - back) }
           END { n = 0; for (id in state) if (state[id] != "stored" && state[id] != "failed: gave up" && state[id] !~ /^merged: /) n++; print n }' "$journal"
}

descriptors() { ls "/proc/$app_pid/fd" 2>/dev/null | wc -l; }
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || echo 0; }

declare -A completed=()
faults_fail=0 faults_garbled=0 faults_silent=0 faults_kill=0 faults_full=0 cut_short=0
faults_id=0 faults_late=0 faults_map=0 faults_nearly=0
first_fds=0 first_rss=0 served=0 measured=0
calm_from=$((captures * 7 / 10))

nav_start
app_start
for ((i = 0; i < captures; i++)); do
  key=$(printf '2094-03-23,%02d:%02d:%02d' $((i / 3600)) $((i / 60 % 60)) $((i % 60)))
  # Each capture at a place of its own (0.1 minute of latitude, 185 m, apart;
  # the same place again only 10 minutes later): no two are the same camera.
  printf '$GPRMC,%02d%02d%02d.000,A,48%02d.%d380,N,01131.0000,E,022.4,084.4,230394,003.1,W*6A\r\n' \
    $((i / 3600)) $((i / 60 % 60)) $((i % 60)) $((i % 60)) $((i / 60 % 10)) >"$root/dev/gpspipe"
  roll=$((RANDOM % 100))
  fault=none
  if [ "$i" -gt 0 ]; then
    if [ "$roll" -lt 6 ]; then fault=fail
    elif [ "$roll" -lt 12 ]; then fault=garbled
    elif [ "$roll" -lt 18 ]; then fault=silent
    elif [ "$roll" -lt 24 ] && [ "$i" -lt "$calm_from" ]; then fault=kill
    elif [ "$roll" -lt 30 ] && [ "$mounted" = 1 ]; then fault=full
    elif [ "$roll" -lt 34 ]; then fault=id
    elif [ "$roll" -lt 38 ]; then fault=late
    elif [ "$roll" -lt 41 ] && [ "$i" -lt "$calm_from" ]; then fault=map
    elif [ "$roll" -lt 45 ] && [ "$mounted" = 1 ]; then fault=nearly
    fi
  fi
  wait_quiet
  case $fault in
    fail) nav_set --fail AddPoiV01=2; faults_fail=$((faults_fail + 1)) ;;
    garbled) nav_set --reply 'AddPoiV01=done|'; faults_garbled=$((faults_garbled + 1)) ;;
    silent) nav_set --silent AddPoiV01; faults_silent=$((faults_silent + 1)) ;;
    # The device id refused: the name holds "unknown" and is journaled all
    # the same, so a kill before the add's reply cannot store it twice.
    id) nav_set --fail GetUniqueDeviceIdV01=-1; faults_id=$((faults_id + 1)) ;;
    # Stored, but answered only after the program's time-out: the reply
    # comes late, and the capture is found in its category file.
    late) nav_set --slow AddPoiV01=2500; faults_late=$((faults_late + 1)) ;;
    map) switch_map; faults_map=$((faults_map + 1)) ;;
    full) dd if=/dev/zero of="$card/filler" bs=4k 2>/dev/null || true; faults_full=$((faults_full + 1)) ;;
    # A few dozen KB left: less than the run log may take.
    nearly)
      avail_kb=$(df -k --output=avail "$card" | tail -n 1 | tr -d ' ')
      if [ "$avail_kb" -gt 48 ]; then
        dd if=/dev/zero of="$card/filler" bs=4k count=$(( (avail_kb - 48) / 4 )) 2>/dev/null || true
      fi
      faults_nearly=$((faults_nearly + 1)) ;;
    kill) faults_kill=$((faults_kill + 1)) ;;
  esac
  # The driver: the screen handed over with "Dropmark", a page, three taps
  # (a type, a speed, a direction).
  dd if=/dev/zero of="$root/dev/fb" bs=2680 count=1 conv=notrunc 2>/dev/null
  if ! "$sim" nav --root "$root" --app-pid "$app_pid" --dropmark --from-server >>"$work/nav.out" 2>&1; then
    echo "soak: capture $i: the serving navigation application sent no Dropmark (see $work)" >&2
    keep_work=1
    exit 1
  fi
  if ! wait_for page_shown 15; then
    echo "soak: capture $i: no page shown (see $work)" >&2
    keep_work=1
    exit 1
  fi
  # A kill comes at a random moment: in the middle of the choice (the
  # capture is then not completed), within a second after the last tap
  # (the submission), or up to two seconds after the screen came back (the
  # rest of the submission, or a resubmission).
  phase=$((RANDOM % 3))
  tap_button $((RANDOM % 5 + 1))
  if [ "$fault" = kill ] && [ "$phase" = 0 ]; then
    sleep "0.0$((RANDOM % 10))"
  else
    tap_button $((RANDOM % 5 + 1))
    tap_button $((RANDOM % 3 + 1))
  fi
  if [ "$fault" = kill ]; then
    if [ "$phase" = 1 ]; then sleep "0.$(printf '%03d' $((RANDOM % 1000)))"; fi
    if [ "$phase" = 2 ]; then wait_for '[ "$(owner)" = 0 ]' 15 || true; sleep "$((RANDOM % 2)).$(printf '%03d' $((RANDOM % 1000)))"; fi
    app_kill
    if [ "$(owner)" = 0 ] || grep -q "20940323 $(printf '%02d%02d%02d' $((i / 3600)) $((i / 60 % 60)) $((i % 60)))" "$journal" 2>/dev/null; then
      completed[$key]=1
    else
      cut_short=$((cut_short + 1))
    fi
    app_start
    continue
  fi
  if ! wait_for '[ "$(owner)" = 0 ]' 15; then
    echo "soak: capture $i: the screen was never handed back (see $work)" >&2
    keep_work=1
    exit 1
  fi
  completed[$key]=1
  served=$((served + 1))
  case $fault in
    fail|garbled|silent|id|late) wait_quiet; nav_set ;;
    # Back to a card with room; what could not be journaled is written
    # within a second.
    full|nearly) wait_quiet; rm -f "$card/filler"; sleep 1.2 ;;
  esac
  if [ "$served" = 100 ]; then
    wait_quiet
    first_fds=$(descriptors)
    first_rss=$(resident_kb)
    measured=1
  fi
done

# Everything goes out once the link is up: a command brings it back after a
# silent peer (the program drops any command but "Dropmark").
printf 'Ping|\0' >"$root/var/run/nav.Fieldmark.1.1.message"
printf 'finish\n\0' >"$root/var/run/nav.Fieldmark.1.1.finished"
wait_for '[ "$(pending)" = 0 ]' 120 || true
wait_quiet
left=$(pending)
end_fds=$(descriptors)
end_rss=$(resident_kb)
app_kill
nav_stop

declare -A found=()
stored=0 duplicates=0 others=0 lost=0
while IFS=, read -r _ _ _ _ _ _ _ _ _ date time _; do
  k="$date,$time"
  stored=$((stored + 1))
  if [ -n "${found[$k]:-}" ]; then duplicates=$((duplicates + 1)); fi
  found[$k]=1
  if [ -z "${completed[$k]:-}" ]; then others=$((others + 1)); fi
done < <(for m in "${maps[@]}"; do
           f=$card/$m/Roadwatchcameras.ov2
           if [ -s "$f" ]; then "$sim" decode --no-merge "$f" | tail -n +2; fi
         done)
for k in "${!completed[@]}"; do
  if [ -z "${found[$k]:-}" ]; then lost=$((lost + 1)); fi
done

echo "soak: $captures captures (seed $seed): ${#completed[@]} completed by the driver, $cut_short cut short by a kill"
echo "soak: faults: refused add $faults_fail, garbled reply $faults_garbled, silent peer $faults_silent, refused device id $faults_id, late reply $faults_late, map change $faults_map, killed $faults_kill, full card $faults_full, nearly full card $faults_nearly$([ "$mounted" = 1 ] || echo ' (full cards need root)')"
echo "soak: in the category files: $stored POIs, duplicates $duplicates, lost $lost, others $others; still waiting $left"
if [ "$measured" = 1 ]; then
  echo "soak: the program that served the last $served captures: open descriptors $first_fds after its first hundred, $end_fds at the end; resident memory $first_rss KB, $end_rss KB"
else
  echo "soak: no program served a hundred captures; descriptors and memory not compared"
fi

status=0
if [ "$duplicates" -ne 0 ] || [ "$lost" -ne 0 ] || [ "$others" -ne 0 ] || [ "$left" -ne 0 ]; then status=1; fi
if [ "$measured" = 1 ] && { [ "$end_fds" -gt "$first_fds" ] || [ "$end_rss" -gt $((first_rss + 512)) ]; }; then status=1; fi
if [ "$status" -ne 0 ]; then
  keep_work=1
  echo "soak: FAILED; the root and the logs stay in $work (the card as it ended: card-at-end/)" >&2
fi
exit $status
