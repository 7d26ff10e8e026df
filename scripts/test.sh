#!/bin/bash
# Configures, builds and runs every test. Installs missing Debian packages when
# run as root.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_options=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_options+=(-DFIELDMARK_SANITIZE=ON -DFIELDMARK_BENCH=OFF)
fi

bash scripts/deps.sh

jobs=$(nproc)
cmake -S . -B "$build_dir" "${cmake_options[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
# The product code stays free of clang-tidy's findings (.clang-tidy).
if [ "$build_dir" = build ]; then
  bash scripts/tidy.sh "$build_dir"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
