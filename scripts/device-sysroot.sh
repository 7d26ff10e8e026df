#!/bin/bash
# Builds the device's C library and font library for ARMv4T (ARM state) from
# Debian's source packages, plus an ARMv4T libgcc, into one cached folder:
#   DIR/musl/      musl libc (headers, crt*.o, libc.a), static only
#   DIR/freetype/  FreeType with only the TrueType driver, sfnt and the
#                  one-bit rasteriser (include/, lib/libfreetype.a)
#   DIR/libgcc/    libgcc.a for ARMv4T (from Debian's arm-none-eabi compiler:
#                  Debian's armel libgcc is built for ARMv5TE and uses clz in
#                  its division and floating-point helpers)
#   DIR/.complete  written last, holding KSysrootBuild; a folder without it,
#                  or with another build's, is built again from scratch
# Usage: scripts/device-sysroot.sh DIR [--host]
#   --host builds the same musl and FreeType, with the same options, for this
#   machine (x86-64) and takes the host compiler's libgcc: the libraries of
#   the device program's host stand-in (bench/memory_device.sh), whose memory
#   can be measured where the ARM program's cannot.
set -euo pipefail
cd "$(dirname "$0")/.."

KMuslVersion=1.2.3
KFreeTypeVersion=2.12.1

sysroot=${1:?usage: scripts/device-sysroot.sh DIR [--host]}
sysroot=$(realpath -m "$sysroot")
host=0
[ "${2:-}" = "--host" ] && host=1
# Counted up whenever what goes into the sysroot changes (FreeType's options).
KSysrootBuild="sysroot build 9"
if [ -f "$sysroot/.complete" ] && [ "$(cat "$sysroot/.complete")" = "$KSysrootBuild" ]; then
  exit 0
fi
rm -rf "$sysroot"

fail() {
  echo "device-sysroot: $*" >&2
  exit 1
}

if [ $host -eq 1 ]; then
  KArchFlags=""
  KTarget="the host (x86-64)"
  cc=gcc
  ar=gcc-ar
  tools=(gcc ar dpkg-source)
else
  # ARM code only (as the program): returns need no interworking.
  KArchFlags="-march=armv4t -marm -mno-thumb-interwork"
  KTarget="ARMv4T"
  cc=arm-linux-gnueabi-gcc
  ar=arm-linux-gnueabi-gcc-ar
  tools=(arm-linux-gnueabi-gcc arm-linux-gnueabi-ar arm-linux-gnueabi-readelf dpkg-source)
fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing; install it with: apt-get install gcc-arm-linux-gnueabi binutils-arm-linux-gnueabi dpkg-dev"
done

# apt-get source needs a deb-src entry; add one beside the machine's own
# Debian entry (same archive, suite and key) when there is none.
ensure_source_entry() {
  if apt-cache showsrc musl 2>/dev/null | grep -q '^Package: musl'; then
    return
  fi
  [ "$(id -u)" -eq 0 ] ||
    fail "no Debian source entry (deb-src) for apt; add one, or run this once as root"
  local entry=/etc/apt/sources.list.d/fieldmark-deb-src.sources
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -n "$suite" ] || fail "cannot tell the Debian suite from /etc/os-release"
  cat >"$entry" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-cache showsrc musl 2>/dev/null | grep -q '^Package: musl' ||
    fail "apt still finds no source package musl after adding $entry"
}

# Everything is made in a scratch folder and moved into place at the end.
work="$sysroot.part"
rm -rf "$work" "$sysroot"
mkdir -p "$work/src"

ensure_source_entry
echo "device-sysroot: fetching the musl and freetype source packages$([ $host -eq 1 ] || echo " and gcc-arm-none-eabi")"
(cd "$work/src" && apt-get source --download-only -qq musl freetype >download.log 2>&1) ||
  fail "apt-get source musl freetype failed (see $work/src/download.log)"
if [ $host -eq 0 ]; then
  (cd "$work/src" && apt-get download -qq gcc-arm-none-eabi >>download.log 2>&1) ||
    fail "apt-get download gcc-arm-none-eabi failed (see $work/src/download.log)"
fi

# apt has checked the downloaded files against the archive's signed index;
# dpkg-source checks the tarballs against the .dsc again while unpacking.
unpack() {  # PACKAGE -> folder $work/src/PACKAGE with Debian's patches applied
  local dsc
  dsc=$(ls "$work"/src/"$1"_*.dsc 2>/dev/null | head -1)
  [ -n "$dsc" ] || fail "the source package $1 was not downloaded"
  dpkg-source -x "$dsc" "$work/src/$1" >"$work/src/$1-unpack.log" 2>&1 ||
    fail "dpkg-source could not unpack $dsc (see $work/src/$1-unpack.log)"
}
unpack musl
unpack freetype

musl_version=$(cat "$work/src/musl/VERSION")
[ "$musl_version" = "$KMuslVersion" ] ||
  fail "musl source is version $musl_version, this script expects $KMuslVersion (update KMuslVersion after checking the build)"
ft_header="$work/src/freetype/include/freetype/freetype.h"
ft_version=$(awk '/define FREETYPE_(MAJOR|MINOR|PATCH)/ {printf "%s%s", sep, $3; sep="."}' "$ft_header")
[ "$ft_version" = "$KFreeTypeVersion" ] ||
  fail "freetype source is version $ft_version, this script expects $KFreeTypeVersion (update KFreeTypeVersion after checking the build)"

# printf without its floating-point and wide-character conversions (about
# 4.5 KB with frexp and wctomb), for the device and its host stand-in alike:
# the program writes its few rounded numbers itself (lib/DecimalText), and
# scripts/check-device-formats.sh holds its sources to that.
patch -d "$work/src/musl" -p1 --quiet <scripts/device/musl-no-float-printf.patch ||
  fail "scripts/device/musl-no-float-printf.patch does not apply to musl $musl_version"
# Left out of musl for this build: the FPA, VFP and iWMMXt register saves in
# setjmp/longjmp and the ARMv6/v7 atomics picked at run time from the
# kernel's HWCAP_TLS. A soft-float program has no such registers to keep,
# and the kernel's user helpers give the thread pointer, compare-and-swap
# and barrier on every ARM core, so the binary holds ARMv4T code only.
# And stat's first try of statx, which Linux 2.6 lacks (every stat was a
# failed statx, then stat64; about 0.5 KB): stat64's times serve to 2038.
if [ $host -eq 0 ]; then
  for musl_patch in musl-armv4t-only musl-stat-without-statx; do
    patch -d "$work/src/musl" -p1 --quiet <"scripts/device/$musl_patch.patch" ||
      fail "scripts/device/$musl_patch.patch does not apply to musl $musl_version"
  done
  musl_target=(CROSS_COMPILE=arm-linux-gnueabi- CC=arm-linux-gnueabi-gcc)
  musl_configure=(--target=arm-linux-gnueabi)
else
  musl_target=(CC=gcc)
  musl_configure=()
fi

echo "device-sysroot: building musl $musl_version for $KTarget"
(cd "$work/src/musl" &&
  env "${musl_target[@]}" CFLAGS="$KArchFlags -Os -ffunction-sections -fdata-sections" \
  ./configure "${musl_configure[@]}" --prefix="$work/musl" --disable-shared --with-malloc=oldmalloc >build.log 2>&1 &&
  make -j "$(nproc)" >>build.log 2>&1 && make install >>build.log 2>&1) ||
  fail "musl did not build (see $work/src/musl/build.log)"
cp "$work/src/musl/COPYRIGHT" "$work/musl/COPYRIGHT"
# The kernel's headers (frame buffer, input) beside musl's, from the cross
# compiler's; the structures the program uses are the same on Linux 2.6.
if [ $host -eq 0 ]; then
  kernel_headers=/usr/arm-linux-gnueabi/include
  kernel_asm=$kernel_headers/asm
  [ -f "$kernel_headers/linux/fb.h" ] ||
    fail "no ARM kernel headers in $kernel_headers; install them with: apt-get install linux-libc-dev-armel-cross"
else
  kernel_headers=/usr/include
  kernel_asm=/usr/include/x86_64-linux-gnu/asm
  [ -f "$kernel_headers/linux/fb.h" ] && [ -d "$kernel_asm" ] ||
    fail "no kernel headers in $kernel_headers; install them with: apt-get install linux-libc-dev"
fi
cp -r "$kernel_headers/linux" "$kernel_asm" "$kernel_headers/asm-generic" "$work/musl/include/"

echo "device-sysroot: building FreeType $ft_version (TrueType, sfnt, one-bit raster) for $KTarget"
ft_src="$work/src/freetype"
ft_out="$work/freetype"
mkdir -p "$ft_out/config/freetype/config" "$ft_out/lib" "$ft_out/obj"
cat >"$ft_out/config/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
# Options the program does not use are switched off, among them the
# character maps that a Unicode look-up never reads (formats 0 and 6 are
# Apple Roman maps, format 2 maps CJK double-byte codes, formats 8 and 10 are
# not in use, format 13 maps ranges to one last-resort glyph, format 14
# pairs variation selectors): characters are looked up in formats 4 and
# 12. The bytecode interpreter stays; its subpixel hinting mode (v40) goes, since one-bit rendering never uses it: glyphs
# come out with the same bits as Debian's build (scripts/device-build.sh
# compares the 720 glyph hashes).
sed -E \
  -e 's@^#define (FT_CONFIG_OPTION_(ENVIRONMENT_PROPERTIES|SUBPIXEL_RENDERING|USE_LZW|USE_ZLIB|POSTSCRIPT_NAMES|ADOBE_GLYPH_LIST|MAC_FONTS|GUESSING_EMBEDDED_RFORK|INCREMENTAL|SVG))\b.*@/* #undef \1 */@' \
  -e 's@^#define (TT_CONFIG_OPTION_(EMBEDDED_BITMAPS|COLOR_LAYERS|POSTSCRIPT_NAMES|SFNT_NAMES|GX_VAR_SUPPORT|BDF))\b.*@/* #undef \1 */@' \
  -e 's@^#define (TT_CONFIG_CMAP_FORMAT_(0|2|6|8|10|13|14))\b.*@/* #undef \1 */@' \
  -e 's@^#define (TT_CONFIG_OPTION_SUBPIXEL_HINTING)\b.*@/* #undef \1 */@' \
  "$ft_src/include/freetype/config/ftoption.h" >"$ft_out/config/freetype/config/ftoption.h"
# The services of the two modules that only public calls the program never
# makes reach (PostScript names, raw sfnt tables, driver properties, the
# engine type, glyph locations) are left out: about 1 KB.
patch -d "$ft_src" -p1 --quiet <scripts/device/freetype-fewer-services.patch ||
  fail "scripts/device/freetype-fewer-services.patch does not apply to FreeType $ft_version"
gcc_include=$($cc -print-file-name=include)
ft_flags="$KArchFlags -Os -flto -ffunction-sections -fdata-sections -fno-unwind-tables -fno-asynchronous-unwind-tables
  -nostdinc -isystem $work/musl/include -isystem $gcc_include
  -DFT2_BUILD_LIBRARY -I$ft_out/config -I$ft_src/include"
ft_objects=()
for file in base/ftsystem.c base/ftinit.c base/ftdebug.c base/ftbase.c base/ftbitmap.c \
            truetype/truetype.c sfnt/sfnt.c raster/raster.c; do
  object="$ft_out/obj/$(basename "$file" .c).o"
  # shellcheck disable=SC2086
  $cc $ft_flags -c "$ft_src/src/$file" -o "$object" 2>>"$ft_out/build.log" ||
    fail "FreeType's $file did not compile (see $ft_out/build.log)"
  ft_objects+=("$object")
done
$ar rcs "$ft_out/lib/libfreetype.a" "${ft_objects[@]}"
mkdir -p "$ft_out/include"
cp -r "$ft_src/include/." "$ft_out/include/"
cp "$ft_out/config/freetype/config/ftmodule.h" "$ft_out/config/freetype/config/ftoption.h" \
  "$ft_out/include/freetype/config/"
cp "$ft_src/docs/FTL.TXT" "$ft_out/FTL.TXT" || fail "FreeType's licence docs/FTL.TXT is missing"
rm -rf "$ft_out/obj"

mkdir -p "$work/libgcc"
if [ $host -eq 1 ]; then
  cp "$(gcc -print-libgcc-file-name)" "$work/libgcc/libgcc.a"
  rm -rf "$work/src"
  echo "$KSysrootBuild" >"$work/.complete"
  mv "$work" "$sysroot"
  echo "device-sysroot: done, $sysroot"
  exit 0
fi

echo "device-sysroot: taking the ARMv4T libgcc from gcc-arm-none-eabi"
deb=$(ls "$work"/src/gcc-arm-none-eabi_*.deb | head -1)
mkdir -p "$work/libgcc" "$work/src/none-eabi"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/src/none-eabi" --wildcards './usr/lib/gcc/arm-none-eabi/*/libgcc.a'
# The folder's default multilib (no arm/ or thumb/ subfolder) is ARMv4T, ARM state.
libgcc=$(find "$work/src/none-eabi/usr/lib/gcc/arm-none-eabi" -mindepth 2 -maxdepth 2 -name libgcc.a | head -1)
[ -n "$libgcc" ] || fail "gcc-arm-none-eabi holds no default libgcc.a"
(cd "$work/src/none-eabi" && arm-linux-gnueabi-ar x "$libgcc" _udivsi3.o &&
  arm-linux-gnueabi-readelf -A _udivsi3.o | grep -q 'Tag_CPU_arch: v4T') ||
  fail "the default libgcc.a of gcc-arm-none-eabi is not built for ARMv4T"
cp "$libgcc" "$work/libgcc/libgcc.a"

rm -rf "$work/src"
echo "$KSysrootBuild" >"$work/.complete"
mv "$work" "$sysroot"
echo "device-sysroot: done, $sysroot"
