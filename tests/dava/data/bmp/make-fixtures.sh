#!/bin/bash
# Remakes the BMP fixtures with ImageMagick, each as an image tool writes it,
# and ImageMagick's own decode of every file the decoder reads: NAME.rgba,
# 8-bit red, green, blue and alpha a pixel, top row first. The tests decode
# each NAME.bmp and compare it with NAME.rgba.
#   tests/dava/data/bmp/make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"

# A 7 x 5 picture (an odd width, so rows carry padding), every pixel a
# colour of its own; and the same with alpha 0 on a diagonal and partial
# alpha elsewhere.
{
  echo "P3 7 5 255"
  for y in 0 1 2 3 4; do
    for x in 0 1 2 3 4 5 6; do
      echo "$((x * 37 + 10)) $((y * 60 + 5)) $(((x * y * 23 + 90) % 256))"
    done
  done
} > picture.ppm
KAlpha='(i == j) ? 0 : (i + 1) / 8'

convert picture.ppm BMP:v5-24.bmp
convert picture.ppm BMP3:v3-24.bmp
convert picture.ppm -define bmp:subtype=RGB565 BMP:v5-565.bmp
convert picture.ppm -define bmp:subtype=RGB555 BMP:v5-555.bmp
convert picture.ppm -type Palette -compress None BMP3:v3-8.bmp
convert picture.ppm -alpha set -channel A -fx "$KAlpha" BMP:v5-argb32.bmp
convert picture.ppm -alpha set -channel A -fx "$KAlpha" -define bmp3:alpha=true BMP3:v3-32.bmp
for file in v5-24 v3-24 v5-565 v5-555 v3-8 v5-argb32 v3-32; do
  convert "$file.bmp" -depth 8 "rgba:$file.rgba"
done

# Refused: an OS/2 header of 12 bytes, and run-length compression.
convert picture.ppm BMP2:os2-24.bmp
convert picture.ppm -type Palette -compress RLE BMP3:rle8.bmp
rm picture.ppm
