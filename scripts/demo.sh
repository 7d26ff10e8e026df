#!/bin/bash
# Sets up (installs missing Debian packages when run as root), builds, and runs
# `fieldmark-sim demo`: a whole capture on a fresh simulated device.
#   scripts/demo.sh [--out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-sim >/dev/null
exec build/tools/fieldmark-sim demo "$@"
