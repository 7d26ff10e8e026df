#!/bin/bash
# Fetches what the emulated board boots, from Debian's armhf packages, into
# one cached folder:
#   DIR/vmlinuz         the kernel of linux-image-6.1.0-N-armmp
#   DIR/board.dtb       its device tree of the Versatile Express A9 board
#   DIR/modules/*.ko    the SD-card driver, FAT, VFAT and the code pages
#   DIR/busybox         busybox-static's busybox
#   DIR/release         the kernel's release name (6.1.0-N-armmp)
#   DIR/.complete       written last; a folder without it is fetched again
# Usage: scripts/device/board-kernel.sh DIR
# Fails with one line naming what is missing or wrong and how to get it.
set -euo pipefail

KSeries=6.1.0
KModules=(drivers/mmc/host/armmmci fs/fat/fat fs/fat/vfat fs/nls/nls_cp437 fs/nls/nls_ascii fs/nls/nls_iso8859-1
          fs/nls/nls_utf8)

dir=${1:?usage: scripts/device/board-kernel.sh DIR}
dir=$(realpath -m "$dir")

fail() {
  echo "device-board: $*" >&2
  exit 1
}

check_release() {  # RELEASE
  [[ "$1" =~ ^${KSeries//./\\.}-[0-9]+-armmp$ ]] ||
    fail "the board's kernel is $1, not Linux $KSeries (linux-image-$KSeries-N-armmp:armhf); remove $dir to fetch it again"
}

if [ -f "$dir/.complete" ]; then
  check_release "$(cat "$dir/release")"
  exit 0
fi

for tool in apt-get apt-cache dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing; the board's kernel comes from Debian's armhf packages"
done
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  [ "$(id -u)" -eq 0 ] || fail "the armhf architecture is not enabled; run as root once (dpkg --add-architecture armhf)"
  dpkg --add-architecture armhf
  apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
# The kernel package that Debian's armmp meta-package names today.
package=$(apt-cache depends linux-image-armmp:armhf 2>/dev/null |
            sed -n 's/^ *Depends: \(linux-image-[^ :]*\).*/\1/p' | head -1)
if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  package=$(apt-cache depends linux-image-armmp:armhf 2>/dev/null |
              sed -n 's/^ *Depends: \(linux-image-[^ :]*\).*/\1/p' | head -1)
fi
[ -n "$package" ] || fail "apt knows no linux-image-armmp:armhf; run apt-get update (as root) with the armhf architecture enabled"
check_release "${package#linux-image-}"

work="$dir.part"
rm -rf "$work" "$dir"
mkdir -p "$work/debs" "$work/unpacked" "$work/modules"
(cd "$work/debs" && apt-get download -qq "$package:armhf" busybox-static:armhf 2>/dev/null) ||
  fail "apt-get download of $package:armhf and busybox-static:armhf failed"
for deb in "$work"/debs/*.deb; do
  dpkg-deb -x "$deb" "$work/unpacked"
done
release=${package#linux-image-}
unpacked=$work/unpacked
[ -f "$unpacked/boot/vmlinuz-$release" ] || fail "$package holds no boot/vmlinuz-$release"
cp "$unpacked/boot/vmlinuz-$release" "$work/vmlinuz"
cp "$unpacked/usr/lib/linux-image-$release/vexpress-v2p-ca9.dtb" "$work/board.dtb" ||
  fail "$package holds no vexpress-v2p-ca9.dtb"
for module in "${KModules[@]}"; do
  file=$unpacked/lib/modules/$release/kernel/$module.ko
  [ -f "$file" ] || fail "$package holds no $module.ko"
  # A module of another build would not load.
  grep -aq "vermagic=$release " "$file" || fail "$module.ko of $package is not built for $release"
  cp "$file" "$work/modules/"
done
cp "$unpacked/bin/busybox" "$work/busybox" || fail "busybox-static:armhf holds no bin/busybox"
echo "$release" >"$work/release"
rm -rf "$work/debs" "$work/unpacked"
touch "$work/.complete"
mv "$work" "$dir"
echo "device-board: kernel $release, its modules and busybox in $dir"
