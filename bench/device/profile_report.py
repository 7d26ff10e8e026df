#!/usr/bin/env python3
"""Where the ARM instructions between two dumps of libfmprofile.so went,
function by function (scripts/profile-device.sh):
    profile_report.py PROGRAM.unstripped BEFORE AFTER [TOP]
BEFORE and AFTER hold "ADDRESS INSTRUCTIONS" lines; BEFORE may be "-" (from
the start). Each block counts for the function its first instruction is in."""
import bisect
import collections
import subprocess
import sys


def functions(program):
    listing = subprocess.run(["arm-linux-gnueabi-nm", "-n", "-C", program],
                             capture_output=True, text=True, check=True).stdout
    symbols = []
    for line in listing.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW":
            symbols.append((int(parts[0], 16), parts[2]))
    return symbols


def load(path):
    counts = collections.Counter()
    if path == "-":
        return counts
    with open(path) as dump:
        for line in dump:
            address, instructions = line.split()
            counts[int(address, 16)] += int(instructions)
    return counts


def main():
    program, before_path, after_path = sys.argv[1:4]
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 30
    symbols = functions(program)
    starts = [address for address, _ in symbols]
    before, after = load(before_path), load(after_path)
    per_function = collections.Counter()
    total = 0
    for address in set(before) | set(after):
        spent = after[address] - before[address]
        if spent <= 0:
            continue
        total += spent
        at = bisect.bisect_right(starts, address) - 1
        per_function[symbols[at][1] if at >= 0 else hex(address)] += spent
    print(f"{total:,} ARM instructions")
    for name, spent in per_function.most_common(top):
        print(f"{spent:>12,} {100 * spent / max(total, 1):5.1f} %  {name[:140]}")


main()
