#!/bin/bash
# How long a driver waits from "Dropmark" to the first page while a kept
# capture is being sent again to a navigation application that never
# answers it (a silent peer): the retry's wait for its reply must give way
# at once instead of holding the program for the reply bound (30 s). On the
# host, through fieldmark-sim: a capture refused once, then the peer falls
# silent (it takes "GetLocationInfoExV01", the retry's first request that
# waits on it, and never answers); each round waits until a retry's request
# is out and its reply awaited, sends "Dropmark" at a random moment of that
# wait, times it to the first page, and cancels. Prints the worst and the middle time in
# milliseconds and the worst as a share of the reply bound.
#   scripts/bench-dropmark-pending.sh [ROUNDS]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-10}
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim >/dev/null
sim=$PWD/build/tools/fieldmark-sim
# shellcheck source=scripts/device/host-pair.sh
. scripts/device/host-pair.sh
start_host_pair pending
wait_for() {  # COMMAND SECONDS
  local deadline=$(( $(now_ms) + $2 * 1000 ))
  while ! eval "$1"; do
    [ "$(now_ms)" -le "$deadline" ] || { echo "bench-dropmark-pending: timed out waiting for: $1" >&2; exit 1; }
    sleep 0.005
  done
}
page_shown() { [ "$(od -An -tx1 -j2678 -N2 "$root/dev/fb" | tr -d ' ')" = "bfef" ]; }
owner() { od -An -tu4 -N4 "$root/var/run/uipidshm" 2>/dev/null | tr -d ' '; }
count() {  # requests starting with $1 so far
  local n=0
  if [ -f "$root/sim/requests.log" ]; then n=$(grep -c "^$1" "$root/sim/requests.log" || true); fi
  echo "${n:-0}"
}
tap() { "$sim" tap --root "$root" "$1" "$2" >/dev/null; }
dropmark() { "$sim" nav --root "$root" --app-pid "$app_pid" --dropmark --from-server >/dev/null; }

"$sim" init --root "$root" >/dev/null
mkdir -p "$root/mnt/sdcard/Map"
"$sim" nav --root "$root" --serve --poll-ms 5 --fail AddPoiV01=2 >"$work/nav.out" 2>&1 &
nav_pid=$!
wait_for "[ -s '$root/sim/nav.pid' ]" 10
# The product's reply bound; retries 300 ms after a capture or a given-way try.
"$sim" run --root "$root" --first-retry-ms 300 >"$work/app.out" 2>&1 &
app_pid=$!
wait_for "grep -q 'Menus loaded' '$root/mnt/sdcard/Fieldmark/Fieldmark.log' 2>/dev/null" 10

# One capture, refused: it stays kept. The first capture on the map folder
# reloads the map first; its kept capture is refused at its next try.
dropmark
wait_for page_shown 10
tap 53 65; tap 53 65; tap 53 65
wait_for '[ "$(count AddPoiV01)" -ge 1 ]' 10
"$sim" nav --root "$root" --set --silent GetLocationInfoExV01 >/dev/null

times=()
for ((round = 0; round < rounds; round++)); do
  before=$(count GetLocationInfoExV01)
  wait_for '[ "$(count GetLocationInfoExV01)" -gt '"$before"' ]' 20
  sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
  dd if=/dev/zero of="$root/dev/fb" bs=2680 count=1 conv=notrunc 2>/dev/null
  start=$(now_ms)
  dropmark
  wait_for page_shown 40
  times+=($(( $(now_ms) - start )))
  tap 216 222 # Cancel
  wait_for '[ "$(owner)" = 0 ]' 10
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
worst=${sorted[$((rounds - 1))]}
middle=${sorted[$((rounds / 2))]}
echo "Dropmark to the first page with a silent peer pending, $rounds rounds: worst $worst ms, middle $middle ms"
awk -v w="$worst" 'BEGIN { printf "worst as a share of the 30 s reply bound: %.2f %%\n", w * 100 / 30000 }'
echo "gave way: $(grep -c 'gave way to a command' "$root/mnt/sdcard/Fieldmark/Fieldmark.log") retries"
