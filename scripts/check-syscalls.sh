#!/bin/bash
# Checks the system calls in a `qemu-arm -strace` record against Linux
# 2.6.28, the devices' kernel: every call must be one that kernel has for ARM
# EABI (numbers up to 360, inotify_init1, came by 2.6.28; later calls have
# higher numbers), or one that is only tried first and falls back when the
# kernel answers ENOSYS (listed below, with what it falls back to). A 64-bit
# time call (*_time64) fails the check too: musl tries it first and falls
# back on ENOSYS, a failed call each time on the device, so the device
# run-time (lib/device/CompactLibc.cpp) makes the 32-bit call itself. Prints
# a table of the calls with their numbers and counts, and how many of them
# fail on Linux 2.6.28 before a fallback answers.
#   scripts/check-syscalls.sh STRACE_FILE
# The numbers come from the kernel's ARM EABI header of the cross compiler
# (the names there are the kernel's, as qemu prints them).
set -euo pipefail
cd "$(dirname "$0")/.."

record=${1:?usage: scripts/check-syscalls.sh STRACE_FILE}
header=/usr/arm-linux-gnueabi/include/asm/unistd-eabi.h
[ -f "$header" ] ||
  { echo "check-syscalls: no $header; install it with: apt-get install linux-libc-dev-armel-cross" >&2; exit 1; }

number_of() {  # NAME -> its ARM EABI number, or nothing
  awk -v n="__NR_$1" '$1 == "#define" && $2 == n {gsub(/[^0-9]/, "", $5); print $5; exit}' "$header"
}

KLastIn2628=360

# Tried first, with a fallback on ENOSYS that 2.6.28 has.
declare -A fallback=(
  [statx]="musl: fstatat64 / fstat64 / stat64"
  [renameat2]="program (lib/CDurableFile): lstat64, then rename"
)

# Allowed anyway, with a word on older kernels of the same line.
declare -A note=(
  [inotify_init1]="; musl's inotify_init() falls back to inotify_init (316) on ENOSYS"
)

# qemu -strace lines: "PID name(args) = result"; unknown calls come as
# "Unknown syscall N".
names=$(sed -nE 's/^[0-9]+ ([a-z_0-9]+)\(.*/\1/p' "$record" | sort | uniq -c | sort -rn)
unknown=$(grep -c 'Unknown syscall' "$record" || true)

status=0
failed_first=0
failed_names=""
printf '| system call | ARM EABI number | calls | on Linux 2.6.28 |\n|---|---|---|---|\n'
while read -r count name; do
  [ -n "$name" ] || continue
  number=$(number_of "$name")
  if [ -z "$number" ]; then
    verdict="NOT AN ARM EABI CALL"
    status=1
  elif [ "$number" -le $KLastIn2628 ]; then
    verdict="yes"
  elif [ -n "${fallback[$name]:-}" ]; then
    verdict="no: on ENOSYS, ${fallback[$name]}"
    failed_first=$((failed_first + count))
    failed_names+="${failed_names:+, }$name $count"
  elif [[ $name == *time64 ]]; then
    # musl's 64-bit time calls: the 32-bit call when the kernel lacks them.
    old=${name%_time64}
    [ "$old" != "$name" ] || old=${name%64}
    old_number=$(number_of "$old")
    if [ -n "$old_number" ] && [ "$old_number" -le $KLastIn2628 ]; then
      verdict="FAILS FIRST (musl then uses $old, $old_number: the device run-time should make that call itself)"
      failed_first=$((failed_first + count))
      failed_names+="${failed_names:+, }$name $count"
    else
      verdict="MISSING (no 32-bit form for it)"
    fi
    status=1
  else
    verdict="MISSING (added after 2.6.28)"
    status=1
  fi
  printf '| %s | %s | %s | %s%s |\n' "$name" "${number:-?}" "$count" "$verdict" "${note[$name]:-}"
done <<<"$names"
printf '\nCalls that fail on Linux 2.6.28 (ENOSYS) before a fallback answers: %d%s\n' "$failed_first" \
  "${failed_names:+ ($failed_names)}"
if [ "$unknown" -gt 0 ]; then
  echo "check-syscalls: $unknown call(s) that qemu could not name" >&2
  status=1
fi
if [ $status -ne 0 ]; then
  echo "check-syscalls: $record holds system calls that Linux 2.6.28 does not have, or 64-bit time calls that fail there first" >&2
fi
exit $status
