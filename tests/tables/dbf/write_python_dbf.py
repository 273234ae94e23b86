#!/usr/bin/python3
"""Writes the tables of an independent DBF writer (python3-dbf) into a folder.

cp866.dbf: a DOS Russian table (language driver 0x26); cp1252.dbf: a Windows
ANSI table. The tests read both and compare with the values below.
"""
import datetime
import os
import sys

import dbf

FIELDS = "CALL C(10); NAME C(20); QSOS N(5,0); POWER N(8,2); QSL L; BORN D"


def write(path, codepage, rows):
    table = dbf.Table(path, FIELDS, codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()


def main():
    folder = sys.argv[1]
    write(os.path.join(folder, "cp866.dbf"), "cp866", [
        ("UA3ABC", "Иван Петров", 12, 100.5, True, datetime.date(2024, 1, 31)),
        ("RK9XYZ", "Ёлка", 3, 5.25, False, None),
    ])
    write(os.path.join(folder, "cp1252.dbf"), "cp1252", [
        ("DL1ABC", "Jürgen Müller", 7, 0.5, True, datetime.date(1999, 12, 31)),
    ])


if __name__ == "__main__":
    main()
