#!/usr/bin/env python3
"""Writes country_addon_data.dat, the flag number and ADIF code of every main
prefix of the public country file, from the cty.csv that is published with it
(Debian package hamradio-files).

Flag numbers: the flag of an entity is the picture numbered by its ADIF DXCC
entity code, so flag n of the flag picture file shows the flag of ADIF entity
n. That numbering is stable when entities are added to the country file, and
the same for current and deleted entities.

Entities whose main prefix begins with "*" count only for other awards; the
loader skips them, so they get no line. Main prefixes are written in upper
case, as the loader looks them up.

Usage: make_addon_data.py [cty.csv] [country_addon_data.dat]
"""

import csv
import sys

DEFAULT_CSV = "/usr/share/hamradio-files/cty.csv"
HEADER = """;------------------------------------------------------------
; Flag number and ADIF code of each main prefix: PREFIX=flag:adif
; Made by make_addon_data.py from cty.csv; flag number = ADIF code
;------------------------------------------------------------
"""


def addon_lines(csv_path):
    lines = []
    seen = set()
    with open(csv_path, newline="", encoding="utf-8") as source:
        for row in csv.reader(source):
            if len(row) < 3 or row[0].startswith("*"):
                continue
            prefix = row[0].strip().upper()
            code = int(row[2])
            if prefix in seen:
                raise SystemExit(f"main prefix {prefix} given twice in {csv_path}")
            seen.add(prefix)
            lines.append(f"{prefix}={code}:{code}")
    return lines


def main():
    csv_path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_CSV
    out_path = sys.argv[2] if len(sys.argv) > 2 else "country_addon_data.dat"
    text = HEADER + "\n".join(addon_lines(csv_path)) + "\n"
    with open(out_path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
