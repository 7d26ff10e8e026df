#!/bin/bash
# Memory of the device program over whole captures on a fresh 320 x 240 root
# (480 x 272 with --size 480x272 before the other arguments),
# driven as the demo drives it: the first capture creates the category and
# reloads the map, the second stores its POI, the third leaves through
# "Exit program".
#
#   bench/memory_capture.sh [BUILD_DIR]
#       peak heap (valgrind massif) of `fieldmark-sim run`, the same
#       RunApplication as the device program, and the largest heap users at
#       the peak;
#   bench/memory_capture.sh --resident STATIC_FIELDMARK [BUILD_DIR]
#       resident memory (VmRSS, VmHWM) of a statically linked device program
#       (the host stand-in of bench/memory_device.sh), run as on the device
#       with the root as its / (chroot, so as root only): idle after
#       start-up, after two captures with each mapping's share, the pages
#       of each mapping touched during those captures (the accessed bits
#       are cleared at idle; the kernel here maps program text ahead of use,
#       64 KB at a time), and the largest VmHWM seen over the three;
#   bench/memory_capture.sh --heap STATIC_FIELDMARK_HEAP [BUILD_DIR]
#       the heap of the same program counted by bench/device/HeapCounter.cpp
#       (`fieldmark-heap`), idle after start-up, after two captures and its
#       peak over the whole run.
set -euo pipefail
size=320x240
if [ "${1:-}" = "--size" ]; then
  size=$2
  shift 2
fi
static=""
mode=massif
if [ "${1:-}" = "--resident" ] || [ "${1:-}" = "--heap" ]; then
  mode=${1#--}
  static=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  shift 2
fi
build=${1:-build}
sim=$(cd "$build" && pwd)/tools/fieldmark-sim
root=$(mktemp -d /tmp/fieldmark-memory-XXXXXX)
app=""
nav=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$nav" ] && "$sim" nav --root "$root" --stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

"$sim" init --root "$root" --size "$size" >/dev/null
if [ -n "$static" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "memory_capture: --$mode runs the program in a chroot: run as root" >&2; exit 1; }
  cp "$static" "$root/fieldmark"
  emulator=()
  if file -L "$static" | grep -q ' ARM,'; then
    # An ARM program (the device build's own fieldmark-heap) runs under
    # qemu-arm, which comes into the root with its libraries.
    qemu=$(command -v qemu-arm) || { echo "memory_capture: qemu-arm is missing" >&2; exit 1; }
    for file in "$qemu" $(ldd "$qemu" | grep -o '/[^ ]*'); do
      mkdir -p "$root$(dirname "$file")"
      cp -L "$file" "$root$file"
    done
    emulator=("$qemu" -cpu arm926)
  fi
  chroot "$root" "${emulator[@]}" /fieldmark >"$root/run.out" 2>&1 &
else
  command -v valgrind >/dev/null || { echo "memory_capture: valgrind is not installed" >&2; exit 1; }
  valgrind --tool=massif --massif-out-file="$root/massif.out" "$sim" run --root "$root" >"$root/run.out" 2>&1 &
fi
app=$!
log="$root/mnt/sdcard/Fieldmark/Fieldmark.log"
for _ in $(seq 600); do
  grep -q "Menus loaded" "$log" 2>/dev/null && break
  sleep 0.1
done
"$sim" nav --root "$root" --serve >"$root/nav.out" 2>&1 &
nav=$!

frame() { md5sum <"$root/dev/fb" | cut -d' ' -f1; }
last=$(frame)
resident() { grep -E "^$1" "/proc/$app/status" | awk '{print $2}'; }
highest=0
# The largest VmHWM seen, sampled while pages are waited for.
sample() {
  [ "$mode" = resident ] || return 0
  local now
  now=$(resident VmHWM 2>/dev/null) || return 0
  [ -n "$now" ] && [ "$now" -gt "$highest" ] && highest=$now
  return 0
}
# Waits until the frame changed and then stayed the same for half a second.
new_page() {
  local seen stable=0 now
  seen=$last
  for _ in $(seq 600); do
    sleep 0.1
    sample
    now=$(frame)
    if [ "$now" != "$seen" ]; then seen=$now; stable=0; continue; fi
    if [ "$now" != "$last" ]; then
      stable=$((stable + 1))
      if [ $stable -ge 5 ]; then last=$now; return 0; fi
    fi
  done
  echo "memory_capture: no new page shown" >&2
  exit 1
}
# The middle of button 1..6 of the landscape layout: three columns, two rows
# between the 19-pixel title band and the bottom band (38 pixels, 40 on a
# screen 272 high).
width=${size%x*}
height=${size#*x}
bottom=$([ "$height" -eq 272 ] && echo 40 || echo 38)
tap() {
  local column=$((width / 3)) row=$(((height - 19 - bottom) / 2))
  local x=$(( ($1 - 1) % 3 * column + column / 2 )) y=$(( 19 + ($1 - 1) / 3 * row + row / 2 ))
  "$sim" tap --root "$root" "$x" "$y" >/dev/null
}
# Until the message folder holds nothing but the registration word.
quiet() {
  for _ in $(seq 300); do
    [ -z "$(ls "$root/var/run" | grep -v '^uipidshm$')" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
}
session() {
  quiet
  "$sim" nav --root "$root" --app-pid "$app" --dropmark >/dev/null
  new_page
  local steps=("$@") at
  for ((at = 0; at < ${#steps[@]}; at++)); do
    tap "${steps[$at]}"
    [ $at -lt $((${#steps[@]} - 1)) ] && new_page
  done
  sleep 1
}
# The counter's line for SIGUSR1, once written.
heap_now() {
  local lines
  lines=$(grep -c '^heap: ' "$root/run.out" || true)
  kill -USR1 "$app"
  for _ in $(seq 50); do
    [ "$(grep -c '^heap: ' "$root/run.out" || true)" -gt "$lines" ] && break
    sleep 0.1
  done
  grep '^heap: ' "$root/run.out" | tail -1 | sed 's/^heap: //'
}

if [ "$mode" = resident ]; then
  sleep 1
  sample
  printf "static device program, idle after start-up: VmRSS %d kB (peak %d kB)\n" "$(resident VmRSS)" "$(resident VmHWM)"
  echo 1 >"/proc/$app/clear_refs"
elif [ "$mode" = heap ]; then
  sleep 1
  echo "static device program, idle after start-up: heap $(heap_now)"
fi
session 1 1 1     # Gatso, 30 mph, this side: creates the category
session 2 6 2 2   # Mobile, next page, 70 mph, other side: stores the POI
quiet
if [ "$mode" = resident ]; then
  sample
  printf "static device program, idle after two captures: VmRSS %d kB (peak %d kB)\n" "$(resident VmRSS)" "$(resident VmHWM)"
  echo "  mapping        resident  touched in the two captures"
  awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6 == "" ? "(anonymous)" : $6; sub(".*/", "", name)}
       /^Rss:/{rss[name] += $2} /^Referenced:/{ref[name] += $2}
       END {for (n in rss) if (rss[n] > 0) printf "  %-14s %5d kB  %5d kB\n", n, rss[n], ref[n]}' "/proc/$app/smaps" |
    sort -k2 -rn
elif [ "$mode" = heap ]; then
  echo "static device program, idle after two captures: heap $(heap_now)"
fi
session 1 1 5 3   # Gatso, 30 mph, preferences, Exit program
wait "$app" || true
app=""
if [ "$mode" = resident ]; then
  printf "static device program, largest VmHWM seen over three captures: %d kB\n" "$highest"
  exit 0
elif [ "$mode" = heap ]; then
  line=$(grep '^heap at exit: ' "$root/run.out" | tail -1) || { echo "memory_capture: the program wrote no heap figures" >&2; exit 1; }
  echo "static device program, peak heap over three captures: $(sed 's/.*peak //' <<<"$line")"
  # Every block given back by the end: the count balances (or the program leaks).
  echo "static device program, left at exit: $(sed 's/.*now \(.*\), peak.*/\1/' <<<"$line")"
  exit 0
fi

peak=$(grep -E '^mem_heap_B=' "$root/massif.out" | cut -d= -f2 | sort -n | tail -1)
printf "peak heap over three captures: %d bytes (%.0f KB)\n" "$peak" "$(echo "$peak / 1024" | bc -l)"
# The snapshot of the peak, as ms_print shows it: its direct heap users.
echo "largest heap users at the peak:"
ms_print "$root/massif.out" >"$root/massif.txt"
at=$(grep -o '[0-9]* (peak)' "$root/massif.txt" | head -1 | cut -d' ' -f1)
awk -v at="$at" '$1 == at && NF >= 6 {on = 1; next} on && /^ *n  *time/ {exit} on && /^->/ {print}' "$root/massif.txt" |
  head -12 | cut -c1-150
