#!/bin/bash
# Peak heap of the device program over whole captures, measured by valgrind's
# massif: `fieldmark-sim run` (the same RunApplication as the device program)
# under massif on a fresh 320 x 240 root, driven as the demo drives it: the
# first capture creates the category and reloads the map, the second stores
# its POI, the third leaves through "Exit program". Prints the peak and the
# largest heap users at the peak.
#   bench/heap_capture.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
sim=$(cd "$build" && pwd)/tools/fieldmark-sim
command -v valgrind >/dev/null || { echo "heap_capture: valgrind is not installed" >&2; exit 1; }
root=$(mktemp -d /tmp/fieldmark-heap-XXXXXX)
app=""
nav=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$nav" ] && "$sim" nav --root "$root" --stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

"$sim" init --root "$root" --size 320x240 >/dev/null
valgrind --tool=massif --massif-out-file="$root/massif.out" "$sim" run --root "$root" >"$root/run.out" 2>&1 &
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
# Waits until the frame changed and then stayed the same for half a second.
new_page() {
  local seen stable=0
  seen=$last
  for _ in $(seq 600); do
    sleep 0.1
    local now
    now=$(frame)
    if [ "$now" != "$seen" ]; then seen=$now; stable=0; continue; fi
    if [ "$now" != "$last" ]; then
      stable=$((stable + 1))
      if [ $stable -ge 5 ]; then last=$now; return 0; fi
    fi
  done
  echo "heap_capture: no new page shown" >&2
  exit 1
}
# Button 1..6 of the 320 x 240 landscape layout, 7 for Cancel.
tap() {
  local x=$(( ($1 - 1) % 3 * 106 + 53 )) y=$(( 20 + ($1 - 1) / 3 * 91 + 45 ))
  "$sim" tap --root "$root" "$x" "$y" >/dev/null
}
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
session 1 1 1     # Gatso, 30 mph, this side: creates the category
session 2 6 2 2   # Mobile, next page, 70 mph, other side: stores the POI
session 1 1 5 3   # Gatso, 30 mph, preferences, Exit program
wait "$app" || true
app=""
peak=$(grep -E '^mem_heap_B=' "$root/massif.out" | cut -d= -f2 | sort -n | tail -1)
extra=$(paste -d' ' <(grep -E '^mem_heap_B=' "$root/massif.out" | cut -d= -f2) \
                    <(grep -E '^mem_heap_extra_B=' "$root/massif.out" | cut -d= -f2) |
        sort -n | tail -1 | cut -d' ' -f2)
printf "peak heap over three captures: %d bytes (%.0f KB), plus %d bytes of allocator overhead\n" \
  "$peak" "$(echo "$peak / 1024" | bc -l)" "$extra"

echo "largest heap users at the peak:"
ms_print "$root/massif.out" | grep -A40 "(peak)" | grep -E "^->" | head -12 || true
