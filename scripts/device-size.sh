#!/bin/bash
# Prints the size of a stripped device program and what it is made of, from
# the linker's map file: the program's own code and data, FreeType, musl
# libc, libgcc and the device run-time. Fails when the program is larger
# than the limit (240 KB, 245,760 bytes, by default).
#   scripts/device-size.sh PROGRAM [LIMIT_BYTES]
# PROGRAM is the stripped program of the device build, PROGRAM.map its map.
set -euo pipefail

program=${1:?usage: scripts/device-size.sh PROGRAM [LIMIT_BYTES]}
limit=${2:-245760}
map="$program.map"
[ -f "$map" ] || { echo "device-size: no map file $map" >&2; exit 1; }

size=$(stat -c %s "$program")

awk -v name="$(basename "$program")" -v size="$size" -v limit="$limit" '
  function hex(text,    i, value) {
    value = 0
    text = tolower(substr(text, 3))
    for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
  }
  function part(file, input) {
    if (file ~ /libfreetype\.a/) return "FreeType"
    # Code optimised at link time comes as one object: FreeType is its C
    # functions (the program is C++, mangled, but for main) and the tables
    # named as FreeType names them; the rest is the program.
    if (file ~ /ltrans/) {
      if (input ~ /^\.text\.[^_]/ && input !~ /^\.text\.main$/) return "FreeType"
      if (input ~ /^\.(rodata|data|bss|data\.rel\.ro|data\.rel\.ro\.local)\.([Ff][Tt]_|[Tt][Tt]_|sfnt|ft_|tt_|ps_|af_)/) return "FreeType"
      return "program"
    }
    if (file ~ /libgcc\.a/) return "libgcc"
    if (file ~ /fm_device_runtime/) return "device run-time"
    if (file ~ /musl\/lib\//) return "musl libc"
    return "program"
  }
  function add(section, bytes, file, input) {
    if (section == ".bss" || section == ".tbss") bss[part(file, input)] += bytes
    else if (loaded[section]) image[part(file, input)] += bytes
  }
  BEGIN {
    split(".init .text .fini .rodata .ARM.exidx .ARM.extab .eh_frame .init_array .fini_array .data.rel.ro .data .tdata .got", names, " ")
    for (i in names) loaded[names[i]] = 1
  }
  /^Linker script and memory map/ { inmap = 1; next }
  !inmap { next }
  # An output section: ".text  0x... 0x..." at the start of the line.
  /^\.[A-Za-z_.]+/ { output = $1; next }
  # An input section on one line, or its name alone with the rest below.
  /^ \.[^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ / { add(output, hex($3), $4, $1); pending = ""; next }
  /^ \.[^ ]+$/ { pending = $1; next }
  pending != "" && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ / { add(output, hex($2), $3, pending); pending = ""; next }
  { pending = "" }
  END {
    printf "%s: %d bytes stripped (%.1f KB; limit %d KB)\n", name, size, size / 1024, limit / 1024
    order[1] = "program"; order[2] = "FreeType"; order[3] = "musl libc"; order[4] = "libgcc"; order[5] = "device run-time"
    for (i = 1; i <= 5; i++) {
      total += image[order[i]]
    }
    for (i = 1; i <= 5; i++) {
      printf "  %-16s %7d bytes code and data  %5.1f %%   (+%d bytes zeroed at start)\n", order[i], image[order[i]],
             total ? 100 * image[order[i]] / total : 0, bss[order[i]]
    }
    printf "  %-16s %7d bytes (ELF headers, alignment)\n", "rest", size - total
  }' "$map"

if [ "$size" -gt "$limit" ]; then
  echo "device-size: $(basename "$program") is $size bytes, more than the limit of $limit" >&2
  exit 1
fi
