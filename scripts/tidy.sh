#!/bin/bash
# clang-tidy with the checks of .clang-tidy over the product code (lib/,
# dava/, sdk/, app/), which is kept free of its findings and of clang's
# warnings; any finding fails.
# As root it installs clang-tidy when it is missing; otherwise, without
# clang-tidy, it says so and passes.
#   scripts/tidy.sh [BUILD_DIR]    (default build; needs its compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if ! command -v clang-tidy >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "tidy: clang-tidy is not installed, skipped (apt-get install clang-tidy)"
    exit 0
  fi
  bash scripts/deps.sh clang-tidy
fi
[ -f "$build/compile_commands.json" ] || { echo "tidy: $build/compile_commands.json is missing (configure $build first)" >&2; exit 1; }

# The files are parsed with the build's own flags, whose strict warnings are
# errors in these folders: clang's warnings fail here as GCC's fail the build
# (less -Wsign-conversion, which clang's -Wconversion adds and GCC's does not).
if ! ls lib/*.cpp dava/*.cpp sdk/*.cpp app/*.cpp | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-sign-conversion --extra-arg=-Wno-unknown-warning-option 2>/dev/null; then
  echo "tidy: clang-tidy found the problems above in the product code (checks in .clang-tidy;" >&2
  echo "tidy: one file: clang-tidy -p $build --extra-arg=-Wno-sign-conversion FILE)" >&2
  exit 1
fi
echo "tidy: lib/, dava/, sdk/ and app/ pass clang-tidy and clang's strict warnings"
