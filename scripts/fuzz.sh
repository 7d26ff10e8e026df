#!/bin/bash
# Builds every libFuzzer target (clang, AddressSanitizer + UBSan) and runs each
# for a bounded time on its seed corpus. Fails on any finding; a finding's
# input is left in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh            20 seconds a target (what CI runs)
#   scripts/fuzz.sh 600        ten minutes a target
#   scripts/fuzz.sh 600 fuzz_bmp   one target
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
only=${2:-}

bash scripts/deps.sh clang libclang-rt-14-dev

build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DFIELDMARK_FUZZ=ON \
  -DFIELDMARK_TESTS=OFF -DFIELDMARK_BENCH=OFF -DFIELDMARK_HOST_TOOLS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
ran=0
for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  if [ -n "$only" ] && [ "$target" != "$only" ]; then
    continue
  fi
  binary=$(find "$build_dir" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "fuzz: $target was not built" >&2
    failed+=("$target")
    continue
  fi
  corpus=$build_dir/corpus/$target
  findings=$build_dir/findings/$target
  mkdir -p "$corpus" "$findings"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -r "fuzz/corpus/$target/." "$corpus/"
  fi
  echo "fuzz: $target for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" "$corpus" >"$build_dir/$target.log" 2>&1; then
    echo "fuzz: $target FOUND A FAULT; input in $findings/" >&2
    tail -n 40 "$build_dir/$target.log" >&2
    failed+=("$target")
  fi
  ran=$((ran + 1))
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} of $ran targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: $ran targets ran clean"
