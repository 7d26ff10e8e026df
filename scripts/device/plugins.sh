# Builds the qemu plug-ins of the device benchmarks once, against the header
# of Debian's qemu source package (the qemu that runs them):
#   build-bench-device/libfmcount.so    the instruction counter
#   build-bench-device/libfmprofile.so  instructions per translated block
# Sourced by scripts/bench-device*.sh and scripts/profile-device.sh, which
# define fail MESSAGE. The folder is marked complete only at the end.
build_device_plugins() {
  plugin_dir=$PWD/build-bench-device
  if [ -f "$plugin_dir/.complete" ] && [ -f "$plugin_dir/libfmprofile.so" ]; then
    return 0
  fi
  bash scripts/deps.sh dpkg-dev
  rm -rf "$plugin_dir" "$plugin_dir.part"
  mkdir -p "$plugin_dir.part/src"
  echo "device plug-ins: fetching Debian's qemu source package for the plug-in header"
  (cd "$plugin_dir.part/src" && apt-get source --download-only -qq qemu >download.log 2>&1) ||
    fail "apt-get source qemu failed (see $plugin_dir.part/src/download.log; a deb-src entry is needed, scripts/device-sysroot.sh adds one)"
  local tarball header_dir plugin
  tarball=$(ls "$plugin_dir.part"/src/qemu_*.orig.tar.* | head -1)
  tar -xf "$tarball" -C "$plugin_dir.part/src" --wildcards '*/include/qemu/qemu-plugin.h' ||
    fail "$tarball holds no include/qemu/qemu-plugin.h"
  header_dir=$(dirname "$(find "$plugin_dir.part/src" -name qemu-plugin.h | head -1)")
  for plugin in "libfmcount.so bench/device/InstructionCounter.c" "libfmprofile.so bench/device/InstructionProfile.c"; do
    set -- $plugin
    gcc -shared -fPIC -O2 -Wall -I "$header_dir" "$2" -o "$plugin_dir.part/$1" -lpthread ||
      fail "the plug-in $2 did not build"
  done
  rm -rf "$plugin_dir.part/src"
  touch "$plugin_dir.part/.complete"
  mv "$plugin_dir.part" "$plugin_dir"
}

# Prints the ARM instructions of one run of a device benchmark with the
# argument ARGUMENT under qemu-arm (ARMv4T, -cpu ti925t), counted by the
# plug-in; the benchmark's own output goes to OUTPUT (default: nowhere).
# Needs build_device_plugins first.
#   count_device_run BENCHMARK ARGUMENT [OUTPUT]
count_device_run() {
  local count_file status=0
  count_file=$(mktemp)
  qemu-arm -cpu ti925t -plugin "$plugin_dir/libfmcount.so,out=$count_file" "$1" "$2" >"${3:-/dev/null}" || status=1
  [ "$status" = 0 ] && tr -d ' \n' <"$count_file"
  rm -f "$count_file"
  return "$status"
}
