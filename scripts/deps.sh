#!/bin/bash
# Makes sure the Debian packages that the build, the tests and the tools need
# are installed. As root it installs what is missing; otherwise it names the
# missing packages and fails.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

KPackages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev
  libfreetype-dev libpng-dev libsdl2-dev
  fonts-dejavu-core fonts-dejavu-extra gpsbabel python3
  fonts-terminus-otb fonts-font-awesome   # the font check's fixtures: bitmap-only, CFF, symbol, WOFF
  xvfb xauth xdotool imagemagick
  # The tools the capture tests check decode's files with: xmllint (GPX
  # against its schema), GDAL's ogrinfo (GeoJSON, GPX), osmium (OSM XML) and
  # GPSBabel above (OV2).
  libxml2-utils gdal-bin osmium-tool
)
KPackages+=("$@")

missing=()
for package in "${KPackages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "fieldmark: missing Debian packages: ${missing[*]}" >&2
  echo "fieldmark: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "fieldmark: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
