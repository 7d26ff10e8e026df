#!/bin/bash
# Fails when a program holds any instruction that an ARMv4T core (ARM920T,
# ARM state) does not have: ARMv5's blx, clz, bkpt, the "2" coprocessor
# forms, ARMv5TE's ldrd, strd, pld, mcrr, mrrc, qadd/qsub/qdadd/qdsub and the
# smul<x><y>/smla<x><y>/smlal<x><y>/smulw/smlaw forms, Jazelle's bxj, and
# everything of ARMv6 and later (ldrex, rev, uxtb, movw, dmb, VFP, ...).
# Thumb code fails as well: the device build is ARM state throughout.
#
# It disassembles the unstripped program (whose mapping symbols tell code
# from literal data) and accepts only the mnemonics of the ARMv4T
# instruction set, with their condition codes and suffixes.
#   scripts/check-armv4t.sh PROGRAM...
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: scripts/check-armv4t.sh PROGRAM..." >&2
  exit 2
fi
command -v arm-linux-gnueabi-objdump >/dev/null || {
  echo "check-armv4t: arm-linux-gnueabi-objdump is missing; install it with: apt-get install binutils-arm-linux-gnueabi" >&2
  exit 1
}

status=0
for program in "$@"; do
  report=$(arm-linux-gnueabi-objdump -d "$program") || { echo "check-armv4t: cannot read $program" >&2; exit 1; }
  bad=$(awk '
    BEGIN {
      cond = "(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"
      n = 0
      ok[n++] = "^(and|eor|sub|rsb|add|adc|sbc|rsc|orr|bic|mov|mvn|lsl|lsr|asr|ror|rrx|mul|mla|umull|umlal|smull|smlal)" cond "s?" cond "$"
      ok[n++] = "^(tst|teq|cmp|cmn)" cond "p?$"
      ok[n++] = "^(ldr|str)" cond "(b|h|sb|sh|t|bt)?" cond "$"
      ok[n++] = "^(ldm|stm)" cond "(ia|ib|da|db|fd|ed|fa|ea)?" cond "$"
      ok[n++] = "^(push|pop)" cond "$"
      ok[n++] = "^(swp|swpb)" cond "b?$"
      ok[n++] = "^(b|bl|bx)" cond "$"
      ok[n++] = "^(svc|swi)" cond "$"
      ok[n++] = "^(mrs|msr)" cond "$"
      ok[n++] = "^(cdp|mcr|mrc)" cond "$"
      ok[n++] = "^(ldc|stc)" cond "l?" cond "$"
      # Architecturally undefined on every core: the deliberate trap.
      ok[n++] = "^udf$"
      ok[n++] = "^\\.(word|short|byte|inst)$"
    }
    # Instruction lines: "  addr:<TAB>encoding<TAB>mnemonic<TAB>operands".
    /^ *[0-9a-f]+:\t/ {
      split($0, f, "\t")
      encoding = f[2]; gsub(/ /, "", encoding)
      mnemonic = f[3]; sub(/[ ;].*/, "", mnemonic)
      if (mnemonic == "" ) next
      if (length(encoding) == 4) { print "Thumb code: " $0; next }
      if (mnemonic == "nop") { if (encoding != "e1a00000") print $0; next }
      if (f[3] ~ /UNDEFINED/) { print $0; next }
      good = 0
      for (i = 0; i < n; i++) if (mnemonic ~ ok[i]) { good = 1; break }
      if (!good) print $0
    }' <<<"$report")
  if [ -n "$bad" ]; then
    count=$(wc -l <<<"$bad")
    echo "check-armv4t: $program holds $count instruction(s) newer than ARMv4T, for example:" >&2
    head -10 <<<"$bad" >&2
    status=1
  else
    echo "check-armv4t: $program holds ARMv4T instructions only ($(grep -c $'^ *[0-9a-f]*:\t' <<<"$report") checked)"
  fi
done
exit $status
