#!/bin/bash
# Fails when a source of a device program asks printf for a conversion the
# device's musl leaves out (scripts/device/musl-no-float-printf.patch): a
# floating-point one (%e, %f, %g, %a and their capitals, with any flags,
# width, precision or length) or a wide character or text (%lc, %ls, %C,
# %S). Such a call would fail at run time with EINVAL; numbers are rounded
# by lib/DecimalText instead. Prints every offending line.
#   scripts/check-device-formats.sh FILE...
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: scripts/check-device-formats.sh FILE..." >&2
  exit 2
fi
# A conversion is followed by anything but a letter, so that an assembler
# directive's "%function" or "a % aDivisor" is not taken for one.
KConversion='%[-+ #0-9.*]*(l[cs]|(hh|h|ll|l|L|j|z|t)?[aAeEfFgGCS])([^A-Za-z_]|$)'
if grep -nE "$KConversion" "$@" | grep -vE '^[^:]+:[0-9]+: *//'; then
  echo "check-device-formats: the lines above ask the device's printf for a floating-point or wide-character conversion it does not have" >&2
  exit 1
fi
echo "check-device-formats: $# files of the device programs ask printf for none of the conversions its musl leaves out"
