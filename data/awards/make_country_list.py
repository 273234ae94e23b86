#!/usr/bin/env python3
"""Writes Country.txt, the references of the shipped Country award: the main
prefix of every entity of the public country file cty.dat (Debian's
hamradio-files), upper-cased as the program's country loader and so the log
spell it ("FO/C" for cty.dat's "FO/c"), sorted; "*" entities (other awards'
areas) are left out.

Usage: make_country_list.py [/usr/share/hamradio-files/cty.dat] > Country.txt
"""
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hamradio-files/cty.dat"
prefixes = set()
with open(source, encoding="latin-1") as cty:
    for line in cty:
        if line[:1].isspace() or ":" not in line:
            continue  # a line of prefixes and calls, not an entity's header
        fields = [field.strip() for field in line.split(":")]
        if len(fields) >= 8 and fields[7] and not fields[7].startswith("*"):
            prefixes.add(fields[7].upper())
print("# The Country award's references: the main prefix of every entity.")
print("# Made by make_country_list.py from cty.dat (see SOURCES.md).")
print("FirstCriteria")
for prefix in sorted(prefixes):
    print(prefix)
