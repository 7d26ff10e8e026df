#!/usr/bin/env python3
"""Tallies the board's cut test: which captures whose choice was complete
are in the category file, how often, and whether the category file and the
capture journal parse. Capture K's POI carries the GPS time K seconds after
midnight (board-gps.py). Prints one line:
  captures C, stored S, duplicates D, lost L, others O, parse ok|parse FAILED: why
Usage: board-tally.py FIELDMARK_SIM CATEGORY.ov2 JOURNAL.csv [COMPLETED_NUMBER ...]"""
import collections
import csv
import io
import subprocess
import sys


def stored_numbers(sim, category, problems):
    result = subprocess.run([sim, "decode", category, "--format", "csv", "--no-merge"], capture_output=True, text=True)
    if result.returncode != 0:
        problems.append("the category file does not decode: " + result.stderr.strip())
        return []
    numbers = []
    for row in csv.DictReader(io.StringIO(result.stdout)):
        if row.get("problem"):
            problems.append("a POI's name does not decode: " + row["problem"])
            continue
        hours, minutes, seconds = (int(part) for part in row["gps_time_utc"].split(":"))
        numbers.append(hours * 3600 + minutes * 60 + seconds)
    return numbers


def check_journal(journal, problems):
    try:
        with open(journal, newline="") as stream:
            text = stream.read()
    except OSError:
        problems.append("no journal on the card")
        return
    lines = text.split("\n")
    # A last line without its line feed is a write cut by the power.
    complete = lines[:-1]
    if not complete:
        problems.append("the journal has no header")
        return
    rows = list(csv.reader(complete))
    width = len(rows[0])
    bad = [index + 1 for index, row in enumerate(rows) if len(row) != width]
    if bad:
        problems.append("journal lines %s do not have the header's %d fields" % (bad[:5], width))


def main():
    sim, category, journal = sys.argv[1:4]
    completed = {int(number) for number in sys.argv[4:]}
    problems = []
    counts = collections.Counter(stored_numbers(sim, category, problems))
    check_journal(journal, problems)
    stored = sum(1 for number in completed if counts[number] >= 1)
    duplicates = sum(count - 1 for count in counts.values() if count > 1)
    lost = sorted(number for number in completed if counts[number] == 0)
    others = sum(1 for number in counts if number not in completed)
    parse = "parse ok" if not problems else "parse FAILED: " + "; ".join(problems)
    line = "captures %d, stored %d, duplicates %d, lost %d, others %d, %s" % (
        len(completed), stored, duplicates, len(lost), others, parse)
    if lost:
        line += " (lost: %s)" % " ".join(str(number) for number in lost[:10])
    print(line)


main()
