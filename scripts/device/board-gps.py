#!/usr/bin/env python3
"""GPS data for the board's cut test: one file a capture, K.nmea for K from 1
to COUNT, each the template's sentences with a fix of its own: the time K
seconds after midnight (so the stored POI names its capture) and the position
K tenths of a minute further north (so no two captures lie within 100 m).
Usage: board-gps.py TEMPLATE OUT_DIR COUNT"""
import os
import sys


def checksum(body):
    value = 0
    for char in body:
        value ^= ord(char)
    return "%02X" % value


def with_fix(sentence, number):
    body = sentence.strip().lstrip("$").split("*")[0]
    fields = body.split(",")
    if fields[0] not in ("GPRMC", "GPGGA"):
        return sentence.strip()
    fields[1] = "%02d%02d%02d.000" % (number // 3600, number // 60 % 60, number % 60)
    at = 3 if fields[0] == "GPRMC" else 2
    minutes = int(fields[at][:-7]) * 60 + float(fields[at][-7:]) + number * 0.1
    fields[at] = "%02d%07.4f" % (minutes // 60, minutes % 60)
    body = ",".join(fields)
    return "$%s*%s" % (body, checksum(body))


def main():
    template, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(template) as stream:
        sentences = [line for line in stream if line.strip()]
    os.makedirs(out, exist_ok=True)
    for number in range(1, count + 1):
        with open(os.path.join(out, "%d.nmea" % number), "w") as stream:
            for sentence in sentences:
                stream.write(with_fix(sentence, number) + "\r\n")


main()
