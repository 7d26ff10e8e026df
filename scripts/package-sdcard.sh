#!/bin/bash
# Makes the folder tree to copy onto the device's SD card:
#   out/sdcard/Fieldmark/fieldmark            the program, built for the device
#                                             (ARMv4T, static, scripts/device-build.sh)
#   out/sdcard/Fieldmark/icons/*.bmp          menu icons, backgrounds, category icon
#   out/sdcard/Fieldmark/Kestrel.ttf          the font, with its licence beside it
#   out/sdcard/Fieldmark/Fieldmark.ini        default settings (rotation 0, timer off)
#   out/sdcard/Fieldmark/Fieldmark.ini.example  settings with two custom categories
#   out/sdcard/Fieldmark/licences/            musl's and FreeType's licences (both are in the program)
# Usage: scripts/package-sdcard.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-out/sdcard}

# The program for the device, and the generated application folder (a host build).
bash scripts/device-build.sh --no-tests
bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target fieldmark-appfolder

appfolder=build/appfolder/Fieldmark
if [ ! -d "$appfolder/icons" ]; then
  echo "package: the application folder was not generated ($appfolder)" >&2
  exit 1
fi

rm -rf "$out/Fieldmark"
mkdir -p "$out/Fieldmark"
cp -r "$appfolder/." "$out/Fieldmark/"
cp build-device/app/fieldmark "$out/Fieldmark/fieldmark"
# The program holds musl and FreeType: their licences travel with it.
mkdir -p "$out/Fieldmark/licences"
cp build-device-sysroot/musl/COPYRIGHT "$out/Fieldmark/licences/musl-COPYRIGHT.txt"
cp build-device-sysroot/freetype/FTL.TXT "$out/Fieldmark/licences/FreeType-FTL.txt"
# Positional settings: rotation digit, CR LF, timer digit, CR LF, then one
# custom category name per line.
printf '0\r\n0\r\n' > "$out/Fieldmark/Fieldmark.ini"
printf '0\r\n0\r\nSchool zones\r\nAverage speed\r\n' > "$out/Fieldmark/Fieldmark.ini.example"
echo "package: SD-card tree in $out/ (copy Fieldmark/ to the card's root)"
find "$out" -type f | sort
