#!/bin/bash
# Memory of the device program, measured on this machine through its host
# stand-in: the same program with the device build's compile and link
# options (-Os, no exceptions, no RTTI, no C++ run-time library, its own
# operator new and delete), static against musl 1.2.3 and the same minimal
# FreeType (TrueType, sfnt, one-bit raster; fonts read through stdio, not
# mapped), both built for x86-64 from Debian's source packages by
# `scripts/device-sysroot.sh build-standin-sysroot --host`, in build-standin/.
# (qemu-user's own figures are not the guest's, and a glibc build carries
# libstdc++'s exception pool, glibc's 32 KB directory buffer and Debian's
# full FreeType, none of which the device program has.)
#
# Three captures, driven as the demo drives them (bench/memory_capture.sh),
# at 320 x 240 and at 480 x 272, run side by side: `fieldmark` for its resident memory (VmRSS and
# VmHWM), `fieldmark-heap` (bench/device/HeapCounter.cpp: malloc, calloc,
# realloc and free wrapped) for its heap. Pointers and FreeType's positions
# are 8 bytes here and 4 on the device, so that heap is above the device's;
# when the device build is there (build-device/, scripts/device-build.sh)
# its own ARM `fieldmark-heap` runs the captures too, under qemu-arm, whose
# count, made inside the guest, is the device program's heap. Prints the
# figures and the goals.
#   bench/memory_device.sh [HOST_BUILD_DIR]   (root: the program runs in a chroot)
# HOST_BUILD_DIR (default build) gives fieldmark-sim, which lays out the
# root and plays the navigation application.
set -euo pipefail
cd "$(dirname "$0")/.."

KGoalIdleKb=1024
# Peak heap goals: the virtual screen is a frame (150 KB at 320 x 240, 255 KB
# at 480 x 272), the rest must fit beside it.
heap_goal() { case $1 in 320x240) echo $((320 * 1024)) ;; *) echo $((400 * 1024)) ;; esac; }

host_build=${1:-build}
[ "$(id -u)" -eq 0 ] || { echo "memory_device: the program runs in a chroot: run as root" >&2; exit 1; }

bash scripts/device-sysroot.sh build-standin-sysroot --host
cmake --no-warn-unused-cli -S . -B build-standin -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-musl.cmake \
  -DFIELDMARK_DEVICE_SYSROOT="$PWD/build-standin-sysroot" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DFIELDMARK_BENCH=ON -DFIELDMARK_HOST_TOOLS=OFF -DFIELDMARK_TESTS=OFF >/dev/null
cmake --build build-standin -j "$(nproc)" --target fieldmark fieldmark-heap >/dev/null
cmake --build "$host_build" -j "$(nproc)" --target fieldmark-sim >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
arm_heap=build-device/bench/fieldmark-heap
KSizes=(320x240 480x272)
# Every run at once, each on a root of its own: OUT_NAME MODE PROGRAM SIZE
runs=()
start_run() {
  bash bench/memory_capture.sh --size "$4" "--$2" "$3" "$host_build" >"$out/$1.txt" 2>&1 &
  runs+=("$!:$1")
}
for size in "${KSizes[@]}"; do
  start_run "resident-$size" resident build-standin/app/fieldmark "$size"
  start_run "heap-$size" heap build-standin/bench/fieldmark-heap "$size"
  [ -x "$arm_heap" ] && start_run "arm-$size" heap "$arm_heap" "$size"
done
for run in "${runs[@]}"; do
  wait "${run%%:*}" || { cat "$out/${run#*:}.txt"; echo "memory_device: the run ${run#*:} failed" >&2; exit 1; }
done

echo "device program's host stand-in: $(stat -c %s build-standin/app/fieldmark) bytes stripped (x86-64, musl, minimal FreeType)"
for size in "${KSizes[@]}"; do
  echo "== $size: the stand-in"
  cat "$out/resident-$size.txt" "$out/heap-$size.txt"
  if [ -x "$arm_heap" ]; then
    echo "== $size: the device build's own program (ARM, qemu-arm -cpu arm926)"
    cat "$out/arm-$size.txt"
  fi
done

heap_peak() { sed -n 's/.*peak heap over three captures: \([0-9]*\) bytes/\1/p' "$1"; }
verdict() { [ "$1" -le "$2" ] && echo met || echo NOT met; }
echo
for size in "${KSizes[@]}"; do
  idle=$(sed -n 's/.*idle after start-up: VmRSS \([0-9]*\) kB.*/\1/p' "$out/resident-$size.txt")
  highest=$(sed -n 's/.*largest VmHWM seen over three captures: \([0-9]*\) kB/\1/p' "$out/resident-$size.txt")
  peak=$(heap_peak "$out/heap-$size.txt")
  goal=$(heap_goal "$size")
  printf "%s idle resident memory (stand-in):  %4d kB, goal <= %d kB: %s (largest over the captures %d kB, the simulated frame buffer's mapping included)\n" \
    "$size" "$idle" "$KGoalIdleKb" "$(verdict "$idle" "$KGoalIdleKb")" "$highest"
  printf "%s peak heap (stand-in, 64-bit):     %4d KB (%d bytes), goal <= %d KB: %s\n" \
    "$size" "$((peak / 1024))" "$peak" "$((goal / 1024))" "$(verdict "$peak" "$goal")"
  if [ -x "$arm_heap" ]; then
    arm_peak=$(heap_peak "$out/arm-$size.txt")
    printf "%s peak heap (device program, ARM):  %4d KB (%d bytes), goal <= %d KB: %s\n" \
      "$size" "$((arm_peak / 1024))" "$arm_peak" "$((goal / 1024))" "$(verdict "$arm_peak" "$goal")"
  else
    echo "$size peak heap (device program, ARM):  not measured ($arm_heap is missing: bash scripts/device-build.sh)"
  fi
done
