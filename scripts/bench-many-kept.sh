#!/bin/bash
# Many captures waiting at start-up, end to end through fieldmark-sim and
# real processes: a device root whose journal holds N kept captures (1,000
# by default; written by bench/ManyKeptJournal.cpp with the product's line
# writer), the program started with a navigation application that accepts
# every request, until none is waiting (or a bound). Prints the captures
# stored, the POIs in the category file, duplicates among them, those still
# waiting, the time taken, and the program's VmHWM/VmRSS soon after start-up
# and at the end (the memory it holds stays fixed however many wait).
#   scripts/bench-many-kept.sh [N] [BOUND_SECONDS]   (defaults 1000, 900)
# Not part of CI: a measurement. Retries are spaced --first-retry-ms 20
# apart (10 s on the device) and replies come within a few milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."

captures=${1:-1000}
bound=${2:-900}
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim many_kept_journal >/dev/null
sim=$PWD/build/tools/fieldmark-sim
journal_tool=$PWD/build/bench/many_kept_journal
# shellcheck source=scripts/device/host-pair.sh
. scripts/device/host-pair.sh
start_host_pair many
fail() { echo "bench-many-kept: $*" >&2; exit 1; }
memory() { awk '/^VmHWM|^VmRSS/ { printf "%s %s kB  ", $1, $2 }' "/proc/$app_pid/status"; }

"$sim" init --root "$root" >/dev/null
map=$root/mnt/sdcard/Map
mkdir -p "$map" "$root/mnt/sdcard/Fieldmark"
journal=$root/mnt/sdcard/Fieldmark/captures.csv
"$journal_tool" write "$journal" "$captures"
"$sim" nav --root "$root" --serve --poll-ms 2 >"$work/nav.out" 2>&1 &
nav_pid=$!
for _ in $(seq 1000); do [ -s "$root/sim/nav.pid" ] && break; sleep 0.01; done
[ -s "$root/sim/nav.pid" ] || fail "the navigation peer did not start"

start=$(now_ms)
"$sim" run --root "$root" --first-retry-ms 20 >"$work/app.out" 2>&1 &
app_pid=$!
log=$root/mnt/sdcard/Fieldmark/Fieldmark.log
# Read now: the run log keeps to its bound, dropping its older half.
loaded_line='Capture journal: .* wait to be stored'
for _ in $(seq 1000); do grep -q "$loaded_line" "$log" 2>/dev/null && break; sleep 0.01; done
loaded=$(grep -o "$loaded_line" "$log" | head -n 1) || fail "the program did not read the journal"
memory_start=$(memory)

rss_most=0
deadline=$(( start + bound * 1000 ))
while :; do
  counts=$("$journal_tool" count "$journal")
  waiting=$(awk '{ print $4 }' <<<"$counts")
  [ "$waiting" -eq 0 ] && break
  [ "$(now_ms)" -le "$deadline" ] || { echo "bench-many-kept: bound of $bound s reached" >&2; break; }
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(tail -n 5 "$work/app.out")"
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
  [ "$rss" -gt "$rss_most" ] && rss_most=$rss
  sleep 1
done
took=$(( $(now_ms) - start ))
memory_end=$(memory)

pois=$("$sim" decode "$map/Roadwatchcameras.ov2" --no-merge --format csv 2>/dev/null | tail -n +2)
poi_count=$(grep -c . <<<"$pois" || true)
duplicates=$(sort <<<"$pois" | uniq -d | grep -c . || true)
adds=$(grep -c '^AddPoiV01' "$root/sim/requests.log" || true)
saved=$(grep -c "^nav: flash: .* saved" "$work/nav.out" || true)
echo "at start-up: $loaded"
echo "captures stored (their confirmation shown): $saved  \"AddPoiV01\" requests: $adds"
echo "POIs in the category file: $poi_count  duplicates: $duplicates"
# A stored capture's lines leave the journal at its rewrite, so the journal
# tells what still waits; the category file tells what was stored.
echo "journal at the end: $(stat -c %s "$journal") bytes; by its latest lines: $counts"
echo "still waiting: $waiting"
awk -v t="$took" -v n="$captures" 'BEGIN { printf "time taken: %.1f s (%.0f ms a capture)\n", t / 1000, t / n }'
echo "program memory after start-up: $memory_start"
echo "program memory at the end:     $memory_end"
echo "largest VmRSS seen once a second meanwhile: $rss_most kB"
