#!/usr/bin/python3
"""Prints a DBF table as JSON, read by an independent reader (python3-dbfread).

Usage: read_dbfread.py TABLE [ENCODING]. Without ENCODING dbfread picks the
code page from the language driver. Values are printed as text: dates as
YYYY-MM-DD, logicals as True/False, numbers by repr.
"""
import json
import sys

from dbfread import DBF


def text(value):
    if value is None:
        return None
    if hasattr(value, "isoformat"):
        return value.isoformat()
    return value if isinstance(value, str) else repr(value)


def main():
    encoding = sys.argv[2] if len(sys.argv) > 2 else None
    table = DBF(sys.argv[1], encoding=encoding, char_decode_errors="strict")
    records = [[text(v) for v in record.values()] for record in table]
    deleted = len(list(table.deleted))
    json.dump({"fields": table.field_names, "records": records, "deleted": deleted,
               "encoding": table.encoding}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
