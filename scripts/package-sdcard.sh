#!/bin/bash
# Makes the folder tree to copy onto the device's SD card:
#   out/sdcard/Fieldmark/fieldmark            the program, built for the device
#                                             (ARMv4T, static, scripts/device-build.sh)
#   out/sdcard/Fieldmark/icons/*.bmp          menu icons, backgrounds, category icon
#   out/sdcard/Fieldmark/Kestrel.ttf          the font, with its licence beside it, and its glyph atlas
#   out/sdcard/Fieldmark/DejaVuSansCondensed.*  the same font and atlas under its own name: drawn with
#                                             when Kestrel.ttf is replaced by a font that cannot serve
#   out/sdcard/Fieldmark/Fieldmark.ini        default settings (rotation 0, timer off)
#   out/sdcard/Fieldmark/Fieldmark.ini.example  settings with two custom categories
#   out/sdcard/Fieldmark/licences/            musl's and FreeType's licences (both are in the program)
#   out/sdcard/Fieldmark/INSTALL.txt          what to copy where, how it starts, reading captures back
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
# The note for whoever puts it on a card.
cat > "$out/Fieldmark/INSTALL.txt" <<'NOTE'
Fieldmark: marking speed cameras from the navigation device
==========================================================

What to copy where
  Copy this whole Fieldmark folder to the root of the device's SD card, so
  that the program is /mnt/sdcard/Fieldmark/fieldmark on the device (the
  card's root is /mnt/sdcard/). Keep the folder's name and everything in it:
  icons/, Kestrel.ttf and Fieldmark.ini are read from there.

  Kestrel.ttf may be replaced by another TrueType (.ttf) font; one that
  cannot draw the menus (WOFF, CFF .otf, bitmap-only, symbol fonts) is
  refused at start-up with a line in Fieldmark.log saying why, and the
  menus are then drawn with DejaVuSansCondensed.ttf, kept beside it.

How it starts
  The navigation application starts Fieldmark as one of its plug-ins, the
  way the device starts its plug-ins, and sends it "Dropmark" when you ask
  for a camera mark. Fieldmark then shows its pages: tap the camera type,
  the speed limit and the side; the navigation application confirms with
  "'Gatso 30 mph' saved ". The first capture on a map adds the camera
  category and reloads the map; that capture is stored by itself a few
  seconds later.

  Fieldmark.ini, line by line: the pages' rotation (0 to 3), the save timer
  (0 off, 1 on), then up to five names of your own categories, one a line
  (see Fieldmark.ini.example).

Reading the captures back
  The cameras are in the current map's folder on the card, in
  Roadwatchcameras.ov2; every capture, custom ones too, is also in
  Fieldmark/captures.csv (the capture journal). On a computer, with
  Fieldmark's host tool:

    fieldmark-sim decode /media/CARD/Fieldmark/captures.csv \
        /media/CARD/MAPFOLDER/Roadwatchcameras.ov2 --format gpx --out cameras.gpx

  writes one set, the cameras of several cards and trips merged, as CSV
  (the default), GPX, GeoJSON, OpenStreetMap XML (--format osm) or OV2
  (--format ov2, to copy back onto devices). Fieldmark/Fieldmark.log is the
  run log of the last start.
NOTE
echo "package: SD-card tree in $out/ (copy Fieldmark/ to the card's root)"
find "$out" -type f | sort
