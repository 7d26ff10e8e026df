#!/bin/bash
# Builds `fieldmark` for the device (32-bit ARM Linux) and runs the unit tests
# under qemu-arm. Installs the cross compiler and qemu-user when run as root;
# takes FreeType and its libraries from Debian's armel packages, unpacked into
# build-arm-sysroot/ (no multiarch install, so no version clashes).
#   scripts/device-build.sh            build and test
#   scripts/device-build.sh --no-tests build fieldmark only
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
if [ "${1:-}" = "--no-tests" ]; then
  run_tests=0
fi

bash scripts/deps.sh g++-arm-linux-gnueabi qemu-user

sysroot=$PWD/build-arm-sysroot
if [ ! -f "$sysroot/.complete" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx armel; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "fieldmark: the armel architecture is not enabled; run as root once" >&2
      exit 1
    fi
    dpkg --add-architecture armel
    apt-get update -qq
  fi
  rm -rf "$sysroot" && mkdir -p "$sysroot/debs"
  (cd "$sysroot/debs" && apt-get download -qq \
      libfreetype6:armel libfreetype-dev:armel libpng16-16:armel libpng-dev:armel \
      zlib1g:armel zlib1g-dev:armel libbrotli1:armel libbrotli-dev:armel)
  for deb in "$sysroot"/debs/*.deb; do
    dpkg-deb -x "$deb" "$sysroot"
  done
  touch "$sysroot/.complete"
fi

build_dir=build-arm
tests=OFF
if [ $run_tests -eq 1 ]; then
  tests=ON
fi
cmake -S . -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DFIELDMARK_SYSROOT="$sysroot" \
  -DFREETYPE_LIBRARY_RELEASE="$sysroot/usr/lib/arm-linux-gnueabi/libfreetype.a" \
  -DPNG_LIBRARY_RELEASE="$sysroot/usr/lib/arm-linux-gnueabi/libpng16.a" \
  -DZLIB_LIBRARY_RELEASE="$sysroot/usr/lib/arm-linux-gnueabi/libz.a" \
  -DCMAKE_BUILD_TYPE=Release \
  -DFIELDMARK_BENCH=OFF -DFIELDMARK_HOST_TOOLS=ON \
  -DFIELDMARK_TESTS=$tests -DFIELDMARK_GTEST_FROM_SOURCE=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
if [ -f "$build_dir/app/fieldmark" ]; then
  file "$build_dir/app/fieldmark"
fi
if [ $run_tests -eq 1 ]; then
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
fi
