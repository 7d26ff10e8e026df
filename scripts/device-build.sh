#!/bin/bash
# Builds `fieldmark` for the device: ARMv4T in ARM state (ARM920T and every
# later ARM9), Linux 2.6, static against musl and a minimal FreeType built
# from Debian's source packages, without the C++ run-time library, -Os,
# stripped, at most 240 KB. Then checks it and runs it under qemu-arm.
#   scripts/device-build.sh            build, check and test
#   scripts/device-build.sh --no-tests build and check only
# Results in build-device/: app/fieldmark (the device program, stripped),
# tools/fieldmark-sim (`run` only), tools/fieldmark-glyphs,
# tests/fieldmark-device-checks; each with .unstripped and .map beside it.
# Installs what it needs when run as root; otherwise names what is missing.
#
# Tests, on an emulated ARMv4T core (-cpu ti925t) and ARMv5TEJ (-cpu arm926):
#   - fieldmark-device-checks (the division helpers, the device run-time's C
#     functions and clocks, the font verdicts);
#   - the glyphs of every menu text against the host build's, bit for bit,
#     rendered by FreeType and drawn from the build's glyph atlas;
#   - three whole captures of the ARM fieldmark-sim against the host's
#     simulated navigation application; the ARMv4T one records its system
#     calls, which must all exist in Linux 2.6.28, none a 64-bit time call
#     that fails there first (scripts/check-syscalls.sh);
#   - the GoogleTest suite on arm926 only, built against Debian's armel glibc
#     and libstdc++ (which are ARMv5TE code) in build-arm/.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
if [ "${1:-}" = "--no-tests" ]; then
  run_tests=0
fi
KCpus=(ti925t arm926)

fail() {
  echo "device-build: $*" >&2
  exit 1
}

bash scripts/deps.sh g++-arm-linux-gnueabi binutils-arm-linux-gnueabi linux-libc-dev-armel-cross \
  qemu-user dpkg-dev patch

sysroot=$PWD/build-device-sysroot
bash scripts/device-sysroot.sh "$sysroot"
# A new sysroot or toolchain file: the build folder (its cached compiler
# flags, programs linked against an earlier sysroot) is made again.
stamp="$(cat "$sysroot/.complete") $(cat cmake/armv4t-musl.cmake cmake/musl-static.cmake | sha256sum | cut -c1-16)"
if [ "$stamp" != "$(cat build-device/.sysroot 2>/dev/null)" ]; then
  rm -rf build-device
  mkdir -p build-device
  echo "$stamp" >build-device/.sysroot
fi

build_dir=build-device
cmake --no-warn-unused-cli -S . -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/armv4t-musl.cmake \
  -DFIELDMARK_DEVICE_SYSROOT="$sysroot" \
  -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DFIELDMARK_BENCH=ON -DFIELDMARK_HOST_TOOLS=ON -DFIELDMARK_TESTS=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

programs=("$build_dir/app/fieldmark" "$build_dir/tools/fieldmark-sim" "$build_dir/tools/fieldmark-glyphs"
          "$build_dir/tests/fieldmark-device-checks" "$build_dir/bench/bench_device_frame_copy")
unstripped=()
for program in "${programs[@]}"; do
  unstripped+=("$program.unstripped")
done
bash scripts/check-armv4t.sh "${unstripped[@]}"
file "$build_dir/app/fieldmark"
bash scripts/device-size.sh "$build_dir/app/fieldmark"
# Every source the device build compiled, and the headers beside them.
mapfile -t device_sources < <(sed -n 's@^ *"file": *"\('"$PWD"'/[^"]*\)".*@\1@p' "$build_dir/compile_commands.json" |
  grep -v "^$sysroot/" | sort -u)
mapfile -t device_headers < <(find app dava lib sdk -name '*.h' | sort)
bash scripts/check-device-formats.sh "${device_sources[@]}" "${device_headers[@]}"

if [ $run_tests -eq 0 ]; then
  exit 0
fi

# The instruction check must catch what it is for: an object with ARMv5
# and ARMv5TE instructions (clz, ldrd, blx, pld, smlabb, bkpt) fails it.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf '.arm\n.inst 0xe16f0f10\n.inst 0xe1c020d0\n.inst 0xe12fff30\n.inst 0xf5d0f000\n.inst 0xe1000080\n.inst 0xe1200070\n' \
  >"$probe_dir/v5.s"
arm-linux-gnueabi-as -march=armv5te "$probe_dir/v5.s" -o "$probe_dir/v5.o"
if bash scripts/check-armv4t.sh "$probe_dir/v5.o" 2>"$probe_dir/v5.out"; then
  fail "the ARMv4T check passed an object holding ARMv5 instructions"
fi
[ "$(grep -c '^ *[0-9a-f]*:' "$probe_dir/v5.out")" -eq 6 ] ||
  fail "the ARMv4T check did not name all six ARMv5 instructions: $(cat "$probe_dir/v5.out")"
echo "device-build: the ARMv4T check rejects ARMv5 code (clz, ldrd, blx, pld, smlabb, bkpt)"
# The format check must catch a floating-point conversion.
printf 'void f(char* b, double x) { snprintf(b, 8, "%%5.1f", x); }\n' >"$probe_dir/float.cpp"
if bash scripts/check-device-formats.sh "$probe_dir/float.cpp" >/dev/null 2>&1; then
  fail "the format check passed a source asking printf for %5.1f"
fi
echo "device-build: the format check rejects a floating-point conversion"
# The system-call check must catch a 64-bit time call, which fails first on
# the device's kernel.
printf '1 clock_gettime64(1,0x4000) = 0\n1 read(3,0x4000,16) = 16\n' >"$probe_dir/strace-time64.txt"
if bash scripts/check-syscalls.sh "$probe_dir/strace-time64.txt" >/dev/null 2>&1; then
  fail "the system-call check passed a record holding clock_gettime64"
fi
echo "device-build: the system-call check rejects a 64-bit time call"

# The host build gives the reference glyphs, the application folder (the
# font the product ships) and the simulated navigation application.
bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim fieldmark-glyphs fieldmark-appfolder >/dev/null
font=build/appfolder/Fieldmark/Kestrel.ttf
[ -f "$font" ] || fail "the host build made no application font ($font)"
build/tools/fieldmark-glyphs "$font" >"$probe_dir/glyphs-host.txt"
# The build's glyph atlas, with a copy of the font (its stamp is then new,
# so the device program hashes the font before it takes the atlas).
cp "$font" "$probe_dir/font.ttf"
cp build/appfolder/Fieldmark/Kestrel.glyphs "$probe_dir/font.glyphs"

for cpu in "${KCpus[@]}"; do
  echo "device-build: on qemu-arm -cpu $cpu"
  qemu-arm -cpu "$cpu" "$build_dir/tests/fieldmark-device-checks"
  qemu-arm -cpu "$cpu" "$build_dir/tools/fieldmark-glyphs" "$font" >"$probe_dir/glyphs-$cpu.txt"
  if ! diff -q "$probe_dir/glyphs-host.txt" "$probe_dir/glyphs-$cpu.txt" >/dev/null; then
    diff "$probe_dir/glyphs-host.txt" "$probe_dir/glyphs-$cpu.txt" | head -10 >&2
    fail "glyphs drawn on $cpu differ from the host build's"
  fi
  echo "ok   glyphs of $(wc -l <"$probe_dir/glyphs-host.txt") texts and sizes as on the host ($(basename "$font"))"
  qemu-arm -cpu "$cpu" "$build_dir/tools/fieldmark-glyphs" "$probe_dir/font.ttf" "$probe_dir/font.glyphs" \
    >"$probe_dir/glyphs-atlas-$cpu.txt" || fail "the glyph atlas does not serve the device build on $cpu"
  cmp -s "$probe_dir/glyphs-host.txt" "$probe_dir/glyphs-atlas-$cpu.txt" ||
    fail "glyphs drawn from the atlas on $cpu differ from the host build's"
  echo "ok   the same glyphs drawn from the build's glyph atlas, without FreeType"
  if [ "$cpu" = ti925t ]; then
    bash scripts/device-capture.sh "$cpu" "$probe_dir/strace.txt"
    bash scripts/check-syscalls.sh "$probe_dir/strace.txt" >"$probe_dir/syscalls.md" ||
      { cat "$probe_dir/syscalls.md"; fail "the capture makes system calls that Linux 2.6.28 lacks or that fail there first"; }
    echo "ok   every system call of the capture exists in Linux 2.6.28 or falls back there, none a 64-bit time call"
    echo "     $(tail -1 "$probe_dir/syscalls.md")"
    cp "$probe_dir/syscalls.md" "$build_dir/syscalls.md"
  else
    bash scripts/device-capture.sh "$cpu"
  fi
done

# The GoogleTest suite needs libstdc++: built against Debian's armel glibc,
# libstdc++ and FreeType (ARMv5TE code), it runs on the arm926 core.
arm_sysroot=$PWD/build-arm-sysroot
if [ ! -f "$arm_sysroot/.complete" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx armel; then
    [ "$(id -u)" -eq 0 ] || fail "the armel architecture is not enabled; run as root once (dpkg --add-architecture armel)"
    dpkg --add-architecture armel
    apt-get update -qq
  fi
  rm -rf "$arm_sysroot" "$arm_sysroot.part" && mkdir -p "$arm_sysroot.part/debs"
  (cd "$arm_sysroot.part/debs" && apt-get download -qq \
      libfreetype6:armel libfreetype-dev:armel libpng16-16:armel libpng-dev:armel \
      zlib1g:armel zlib1g-dev:armel libbrotli1:armel libbrotli-dev:armel) ||
    fail "apt-get download of the armel FreeType packages failed"
  for deb in "$arm_sysroot.part"/debs/*.deb; do
    dpkg-deb -x "$deb" "$arm_sysroot.part"
  done
  touch "$arm_sysroot.part/.complete"
  mv "$arm_sysroot.part" "$arm_sysroot"
fi
cmake --no-warn-unused-cli -S . -B build-arm \
  -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DFIELDMARK_SYSROOT="$arm_sysroot" \
  -DFREETYPE_LIBRARY_RELEASE="$arm_sysroot/usr/lib/arm-linux-gnueabi/libfreetype.a" \
  -DPNG_LIBRARY_RELEASE="$arm_sysroot/usr/lib/arm-linux-gnueabi/libpng16.a" \
  -DZLIB_LIBRARY_RELEASE="$arm_sysroot/usr/lib/arm-linux-gnueabi/libz.a" \
  -DCMAKE_BUILD_TYPE=Release \
  -DFIELDMARK_BENCH=OFF -DFIELDMARK_HOST_TOOLS=ON \
  -DFIELDMARK_TESTS=ON -DFIELDMARK_GTEST_FROM_SOURCE=ON >/dev/null
cmake --build build-arm -j "$(nproc)"
# The host build's application folder, so that the page pixel tests run on
# the ARM code paths (the ARM row packing among them) too.
rm -rf build-arm/appfolder && cp -a build/appfolder build-arm/appfolder
echo "device-build: the GoogleTest suite on qemu-arm -cpu arm926"
ctest --test-dir build-arm --output-on-failure -j "$(nproc)"
