#!/usr/bin/python3
"""Makes the damaged-header fixtures of this folder (run once; the files are kept).

sound.dbf is the sound one-field table; each other file starts from it (C field NAME,
width 10, one record) and breaks one declared length.
"""
import struct


def table(num_recs=1, head_len=65, rec_len=11, width=10, terminator=b"\r", body=b" HELLO     \x1a"):
    header = struct.pack("<BBBBIHH20s", 3, 124, 1, 31, num_recs, head_len, rec_len, b"\0" * 20)
    field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    return header + field + terminator + body


FIXTURES = {
    "sound.dbf": table(),
    "short_header.dbf": table()[:20],
    "headlen_past_end.dbf": table(head_len=4000),
    "headlen_too_small.dbf": table(head_len=20),
    "reclen_short.dbf": table(rec_len=4),
    "field_wider_than_record.dbf": table(width=200),
    "records_past_end.dbf": table(num_recs=0x7FFFFFFF),
    "descriptor_cut.dbf": table(head_len=50)[:50] + b" HELLO     \x1a",
    "no_fields.dbf": struct.pack("<BBBBIHH20s", 3, 124, 1, 31, 0, 33, 1, b"\0" * 20) + b"\r\x1a",
}

for name, data in FIXTURES.items():
    with open(name, "wb") as f:
        f.write(data)
