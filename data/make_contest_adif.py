#!/usr/bin/env python3
"""Writes DATA/ContestADIF.dat, the contest identifiers the contest-ID
dialog offers: one ADIF Contest_ID per line, in the order of the ADIF
enumeration. Identifiers the enumeration marks import-only are left out,
since a QSO should not be given one now.

Usage: make_contest_adif.py [contest_ids.tsv] [ContestADIF.dat]
The table is the ADIF 3.1.6 Contest_ID enumeration as tab-separated text
(contest_id, description, import_only), with one comment line first."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = os.path.join(HERE, "..", "..", "shared", "testdata", "adif", "ADIF_316_contest_ids.tsv")
DEFAULT_TARGET = os.path.join(HERE, "DATA", "ContestADIF.dat")


def contest_ids(lines):
    rows = [line.rstrip("\r\n").split("\t") for line in lines if not line.startswith("#")]
    header, body = rows[0], rows[1:]
    ident, import_only = header.index("contest_id"), header.index("import_only")
    return [row[ident] for row in body if row[ident] and not (len(row) > import_only and row[import_only].strip())]


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    target = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_TARGET
    with open(source, encoding="utf-8") as table:
        ids = contest_ids(table)
    temporary = target + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write("".join(ident + "\n" for ident in ids))
    os.replace(temporary, target)
    print(f"{target}: {len(ids)} contest identifiers")


if __name__ == "__main__":
    main()
