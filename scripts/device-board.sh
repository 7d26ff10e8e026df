#!/bin/bash
# The device program on a real Linux kernel: an emulated ARM board
# (qemu-system-arm, Versatile Express A9) booting Debian's armhf kernel 6.1
# with a real frame buffer (/dev/fb0, simple-framebuffer on the board's video
# RAM), the SD-card package on a FAT card image behind the card driver, and
# /var/run on tmpfs. The ARMv4T program from scripts/device-build.sh runs
# there unchanged beside the ARM simulated navigation application and `tap`.
#   scripts/device-board.sh [--cuts N] [--seed S]
#     --cuts N  power cuts in the cut test (default 12; 0 leaves it out)
#     --seed S  the cut moments' seed (default: random; printed)
# Tests:
#   - at 320 x 240 and 480 x 272: the fresh-map capture and a whole capture
#     ("Mobile 70 mph" in the category file on the card), page 1's pixels read
#     back from /dev/fb0 equal to the host build's page 1 at that size, and
#     fsck.vfat finds the card clean after the board's orderly stop;
#   - power cuts: the board killed (qemu's process, SIGKILL; the card image
#     written through) at random moments of captures made one after another;
#     after each cut fsck.vfat -n looks at the card and the board boots again
#     on it; at the end every capture whose choice was complete must be in the
#     category file exactly once, the journal and the category file must
#     parse, and the program must start on what is left.
# Last line: "board: N passed, M failed". Needs build-device/ and build-arm/
# (scripts/device-build.sh); installs its own Debian packages as root.
# Kernel, modules and busybox are cached in build-board-cache/.
set -euo pipefail
cd "$(dirname "$0")/.."

cuts=12
seed=$((RANDOM * 32768 + RANDOM))
usage() {
  echo "usage: scripts/device-board.sh [--cuts N] [--seed S] (N and S whole numbers)" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --cuts) cuts=$2 ;;
    --seed) seed=$2 ;;
    *) usage ;;
  esac
  shift 2
  [[ "$cuts" =~ ^[0-9]{1,4}$ ]] && [[ "$seed" =~ ^[0-9]{1,10}$ ]] || usage
done
RANDOM=$seed

KBootTimeout=180   # seconds for one board run that ends by itself
KUpTimeout=60      # seconds from qemu's start to the board's first line
KCutMaxMs=14000    # a cut falls this long after the board is up, at most
KCardMb=32

# The host side of a capture (driver_start, dropmark) and fail.
driver_name=device-board
# shellcheck source=scripts/device/sim-driver.sh
. scripts/device/sim-driver.sh

bash scripts/deps.sh qemu-system-arm device-tree-compiler mtools dosfstools cpio >/dev/null
for tool in qemu-system-arm:qemu-system-arm dtc:device-tree-compiler mcopy:mtools mkfs.vfat:dosfstools \
            fsck.vfat:dosfstools cpio:cpio; do
  command -v "${tool%%:*}" >/dev/null ||
    fail "${tool%%:*} is missing; install it with: apt-get install ${tool#*:}"
done
program=build-device/app/fieldmark
[ -x "$program" ] || fail "$program is missing; run scripts/device-build.sh first"
[ -f build-arm/CMakeCache.txt ] || fail "build-arm/ is missing; run scripts/device-build.sh first"
cmake --build build-arm -j "$(nproc)" --target fieldmark-sim >/dev/null
arm_sim=build-arm/tools/fieldmark-sim
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim >/dev/null
sim=$PWD/build/tools/fieldmark-sim

cache=$PWD/build-board-cache
bash scripts/device/board-kernel.sh "$cache"
release=$(cat "$cache/release")

work=$PWD/build-board
rm -rf "$work"
mkdir -p "$work"
qemu_pid=""
stop_qemu() {
  if [ -n "$qemu_pid" ]; then
    kill -9 "$qemu_pid" 2>/dev/null || true
    wait "$qemu_pid" 2>/dev/null || true
    qemu_pid=""
  fi
}
trap 'stop_qemu; driver_cleanup' EXIT

passed=0
failed=0
check() {  # NAME COMMAND...: one line, ok or FAIL
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}

# The SD-card package, as it is copied onto a card.
bash scripts/package-sdcard.sh "$work/package" >"$work/package.log" 2>&1 ||
  { tail -5 "$work/package.log" >&2; fail "scripts/package-sdcard.sh failed"; }
settings=$(cat "$work/package/Fieldmark/Fieldmark.ini")

# The board's device tree with a 16-bit frame buffer of WIDTH x HEIGHT on the
# video RAM, scan lines of STRIDE bytes.
make_tree() {  # WIDTH HEIGHT STRIDE OUT
  local size=$(($3 * $2))
  { dtc -I dtb -O dts -q "$cache/board.dtb"
    cat <<EOF
/ {
	chosen {
		#address-cells = <1>;
		#size-cells = <1>;
		ranges;
		framebuffer@4c000000 {
			compatible = "simple-framebuffer";
			reg = <0x4c000000 $(printf '0x%x' $size)>;
			width = <$1>;
			height = <$2>;
			stride = <$3>;
			format = "r5g6b5";
		};
	};
};
EOF
  } | dtc -I dts -O dtb -q -o "$4" - || fail "dtc could not build the board's device tree"
}

# The initial file system: busybox, the card's drivers, the ARM simulated
# navigation application, the jobs, GPS data (ROOT/dev/gpspipe) and, for the
# cut test, one GPS fix a capture.
make_initramfs() {  # ROOT GPS_DIR OUT
  local tree=$work/initramfs
  rm -rf "$tree"
  mkdir -p "$tree"/{bin,lib/modules,board,proc,sys,dev,mnt,var,sim}
  cp "$cache/busybox" "$tree/bin/busybox"
  cp "$cache"/modules/*.ko "$tree/lib/modules/"
  arm-linux-gnueabi-strip -o "$tree/bin/fieldmark-sim" "$arm_sim"
  cp scripts/device/board-init.sh "$tree/init"
  chmod 755 "$tree/init"
  cp scripts/device/board-jobs.sh "$tree/board/jobs.sh"
  cp scripts/device/waits.sh "$tree/board/waits.sh"
  cp "$1/dev/gpspipe" "$tree/board/gpspipe"
  [ -z "$2" ] || cp -r "$2" "$tree/board/gps"
  (cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$3"
}

# A FAT card holding the package and the navigation application's part of
# ROOT's card (the current map's note and its folder).
make_card() {  # ROOT IMAGE
  rm -f "$2"
  mkfs.vfat -C "$2" $((KCardMb * 1024)) >/dev/null
  mcopy -i "$2" -s "$work/package/Fieldmark" "$1/mnt/sdcard/CurrentMap.dat" "$1/mnt/sdcard/Map" ::/
}

# Starts the board on IMAGE with JOB (and further kernel arguments) in the
# background; its console goes to CONSOLE.
start_board() {  # TREE INITRAMFS IMAGE CONSOLE JOB [ARGUMENT...]
  local tree=$1 initramfs=$2 image=$3 console=$4 job=$5
  shift 5
  : >"$console"
  QEMU_AUDIO_DRV=none qemu-system-arm -M vexpress-a9 -m 256 -kernel "$cache/vmlinuz" -dtb "$tree" \
    -initrd "$initramfs" -append "console=ttyAMA0 rdinit=/init panic=1 loglevel=4 fieldmark.job=$job $*" \
    -display none -monitor none -serial "file:$console" -no-reboot \
    -drive "if=sd,format=raw,file=$image,cache=writethrough" >>"$work/qemu.err" 2>&1 &
  qemu_pid=$!
}

# Waits until the board has stopped by itself (at most KBootTimeout).
wait_board() {  # CONSOLE
  local deadline=$((SECONDS + KBootTimeout))
  while kill -0 "$qemu_pid" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      stop_qemu
      echo "device-board: the board did not stop within ${KBootTimeout}s; its console ends:" >&2
      tail -5 "$1" >&2
      return 1
    fi
    sleep 0.2
  done
  wait "$qemu_pid" 2>/dev/null || true
  qemu_pid=""
}

board_said() {  # CONSOLE TEXT
  grep -q "^board: $2" "$1"
}

# Counts a boot whose FAT driver found the card broken (it then sets the
# card read-only, and nothing more is stored) and shows what it said.
note_fat_errors() {  # CONSOLE
  if grep -q "FAT-fs (mmcblk0): error" "$1"; then
    fat_errors=$((fat_errors + 1))
    echo "device-board: $(basename "$1" .txt): $(grep -m 2 "FAT-fs (mmcblk0): error\|read-only" "$1" | sed 's/^\[[ 0-9.]*\] //' | tr '\n' ' ')"
  fi
}

# Names the board's failure, if it reported one.
show_failure() {  # CONSOLE
  grep -E "^board: FAIL|Kernel panic" "$1" >&2 || true
}

# What fsck.vfat reported beyond the dirty bit, which a board cut before it
# unmounted its card always leaves, and beyond its own banner and summary.
fsck_findings() {  # FSCK_OUTPUT
  grep -v -e '^fsck\.fat ' -e 'Dirty bit is set' -e 'Automatically removing dirty bit' \
    -e 'Leaving filesystem unchanged' -e ': [0-9]* files, [0-9]*/[0-9]* clusters$' -e '^ *$' "$1" || true
}

# True when FINDINGS name something broken besides the run log, which the
# program appends without a sync (and empties at its next start).
kept_files_broken() {  # FINDINGS
  grep -E '^/|Long filename|share clusters' <<<"$1" | grep -qv '^/Fieldmark/Fieldmark\.log$'
}

card_is_clean() {  # IMAGE
  fsck.vfat -n "$1" >"$work/fsck.out" 2>&1 || { cat "$work/fsck.out" >&2; return 1; }
}

# Page 1 as the host build draws it at SIZE with the package's settings, into
# host_hash; the host's device root stays in $root until driver_cleanup.
host_page1() {  # SIZE
  driver_name="device-board (host, $1)"
  driver_size=$1
  driver_settings=$settings
  driver_start "$sim"
  dropmark
  host_hash=$(md5sum <"$root/dev/fb" | cut -d' ' -f1)
  driver_name=device-board
}

# The captures on a SIZE screen; with STRIDE, the device reports it in
# portrait (as panels that scan in portrait do) with scan lines of STRIDE
# bytes, padding included.
run_captures() {  # SIZE [STRIDE]
  local size=$1 width=${1%x*} height=${1#*x} stride=${2:-}
  local name=$size${stride:+-stride$stride}
  local console=$work/capture-$name.txt image=$work/card-$name.img tree=$work/board-$name.dtb
  local initramfs=$work/initramfs-$name.gz
  local xres=$width yres=$height
  if [ -n "$stride" ]; then
    xres=$height
    yres=$width
  else
    stride=$((width * 2))
  fi
  host_page1 "$size"
  make_tree "$xres" "$yres" "$stride" "$tree"
  make_initramfs "$root" "" "$initramfs"
  make_card "$root" "$image"
  driver_cleanup
  start_board "$tree" "$initramfs" "$image" "$console" capture
  wait_board "$console" || true
  show_failure "$console"
  check "$name: the board boots kernel $release with a ${xres}x$yres frame buffer, stride $stride" \
    board_said "$console" "up: job capture, screen $xres,$yres, stride $stride, kernel $release"
  check "$name: the fresh-map capture and the 'Mobile 70 mph' capture end as on the host" \
    board_said "$console" "done"
  local board_hash
  board_hash=$(sed -n 's/^board: page1 \([0-9a-f]*\).*/\1/p' "$console")
  check "$name: page 1 read back from /dev/fb0 equals the host's ($host_hash)" [ "$board_hash" = "$host_hash" ]
  mcopy -n -i "$image" ::/Map/Roadwatchcameras.ov2 "$work/category-$name.ov2" 2>/dev/null || true
  check "$name: 'Mobile 70 mph' is in the category file on the card" \
    grep -q "Mobile 70 mph" <("$sim" decode "$work/category-$name.ov2" 2>&1)
  check "$name: fsck.vfat finds the card clean after the board's stop" card_is_clean "$image"
}

run_captures 320x240
run_captures 480x272
run_captures 480x272 1024

# Power cuts.
if [ "$cuts" -gt 0 ]; then
  echo "device-board: $cuts power cuts, seed $seed"
  host_page1 320x240
  gps=$work/gps
  python3 scripts/device/board-gps.py "$root/dev/gpspipe" "$gps" 2000
  make_tree 320 240 640 "$work/board-cuts.dtb"
  make_initramfs "$root" "$gps" "$work/initramfs-cuts.gz"
  image=$work/card-cuts.img
  make_card "$root" "$image"
  driver_cleanup
  next=1
  completed=()
  card_errors=0
  kept_errors=0
  last_findings=""
  boot_failures=0
  fat_errors=0
  for ((cut = 1; cut <= cuts; cut++)); do
    console=$work/cut-$cut.txt
    start_board "$work/board-cuts.dtb" "$work/initramfs-cuts.gz" "$image" "$console" cuts "fieldmark.first=$next"
    deadline=$((SECONDS + KUpTimeout))
    until board_said "$console" "up:" || [ $SECONDS -ge $deadline ] || ! kill -0 "$qemu_pid" 2>/dev/null; do
      sleep 0.1
    done
    if ! board_said "$console" "up:"; then
      stop_qemu
      boot_failures=$((boot_failures + 1))
      echo "device-board: cut $cut: the board did not come up" >&2
      continue
    fi
    delay_ms=$((RANDOM % KCutMaxMs))
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    if ! kill -0 "$qemu_pid" 2>/dev/null; then
      show_failure "$console"
      boot_failures=$((boot_failures + 1))
    fi
    stop_qemu
    note_fat_errors "$console"
    while read -r number; do completed+=("$number"); done < <(sed -n 's/^board: complete \([0-9]*\).*/\1/p' "$console")
    begun=$(sed -n 's/^board: begin \([0-9]*\).*/\1/p' "$console" | tail -1)
    [ -z "$begun" ] || next=$((begun + 1))
    fsck.vfat -n "$image" >"$work/fsck-$cut.out" 2>&1 || true
    findings=$(fsck_findings "$work/fsck-$cut.out")
    # The card is not repaired: what an earlier cut left is found again.
    if [ -n "$findings" ] && [ "$findings" != "$last_findings" ]; then
      card_errors=$((card_errors + 1))
      echo "device-board: cut $cut (${delay_ms} ms after the board was up): fsck.vfat -n: $(tr '\n' ' ' <<<"$findings")"
    fi
    last_findings=$findings
    if kept_files_broken "$findings"; then
      kept_errors=$((kept_errors + 1))
    fi
  done
  console=$work/settle.txt
  start_board "$work/board-cuts.dtb" "$work/initramfs-cuts.gz" "$image" "$console" settle fieldmark.quiet=15
  wait_board "$console" || true
  show_failure "$console"
  note_fat_errors "$console"
  check "after the cuts the program starts on the card and takes up what it kept" board_said "$console" "done"
  mcopy -n -i "$image" ::/Map/Roadwatchcameras.ov2 "$work/category-cuts.ov2" 2>/dev/null || true
  mcopy -n -i "$image" ::/Fieldmark/captures.csv "$work/journal-cuts.csv" 2>/dev/null || true
  report=$(python3 scripts/device/board-tally.py "$sim" "$work/category-cuts.ov2" "$work/journal-cuts.csv" \
             "${completed[@]}") || true
  echo "device-board: cuts $cuts, $report, cuts after which fsck found new card errors $card_errors (in files other than the run log $kept_errors), boots on which the FAT driver found errors $fat_errors, boots that failed $boot_failures"
  check "every capture completed before a cut is in the category file exactly once" \
    grep -q " duplicates 0, lost 0," <<<"$report"
  check "the category file and the journal parse after the cuts" grep -q "parse ok" <<<"$report"
  check "the board came up after every cut" [ "$boot_failures" -eq 0 ]
  check "the FAT driver found the card sound on every boot" [ "$fat_errors" -eq 0 ]
  check "no cut left a file broken on the card but the run log" [ "$kept_errors" -eq 0 ]
fi

echo "board: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
