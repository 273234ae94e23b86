#!/usr/bin/env python3
"""Writes CountryData/DxccIota.txt, the IOTA references of every DXCC
entity: one line "<ADIF code>=<reference>,<reference>,..." per entity, the
code written with three digits, the references in their order.

The references come from the public IOTA list iota.tbl of Debian's
cqrlog-data package (GPL-2; lines "AF-001|Agalega Islands|3B6|3B6":
reference, name, prefix, call pattern). Its prefixes name an entity the way
the IOTA list does ("3D2(C)", "UA(AS)"); each one is turned into the entity's
ADIF code through our own country tables: the main prefixes of
country_addon_data.dat, then the prefixes of the public country file
cty.dat (hamradio-files), then the few names below that neither knows.

Usage: make_dxcc_iota.py <iota.tbl> <cty.dat> <country_addon_data.dat> <DxccIota.txt>
"""

import os
import re
import sys

# IOTA-list prefixes of entities whose main prefix the country tables spell
# otherwise, or of entities deleted since, whose islands now count for the
# entity named here.
OTHER_NAMES = {
    "UA(EU)": "UA",
    "UA(AS)": "UA9",
    "VR(HK)": "VR",
    "VU(A)": "VU4",
    "VU(L)": "VU7",
    "CE0(A)": "CE0Y",
    "E51(N)": "E5/N",
    "E51(S)": "E5/S",
    "FT(E)": "FT/J",
    "JD1(M)": "JD/M",
    "JD1(O)": "JD/O",
    "R1(F)": "R1FJ",
    "R1(M)": "UA",
    "VP8(F)": "VP8",
    "KH5K": "KH5",
    "BS7H": "BS7",
    "ZK2": "E6",
}


def read_addon_codes(path):
    """Main prefix -> ADIF code from lines PREFIX=flag:adif."""
    codes = {}
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith(";") or "=" not in line:
                continue
            prefix, values = line.split("=", 1)
            codes[prefix.strip().upper()] = int(values.split(":")[1])
    return codes


def read_cty_prefixes(path):
    """Alias prefix -> main prefix of cty.dat; whole calls ("=...") are left out."""
    prefixes = {}
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    for record in text.split(";"):
        fields = record.split(":")
        if len(fields) < 9:
            continue
        main = fields[7].strip().lstrip("*").upper()
        for alias in fields[8].replace("\n", "").split(","):
            alias = re.sub(r"[\(\[\{<~].*$", "", alias.strip())
            if alias and not alias.startswith("="):
                prefixes.setdefault(alias.upper(), main)
    return prefixes


def entity_code(prefix, codes, cty_prefixes):
    """The ADIF code of the IOTA list's entity prefix, or None."""
    name = OTHER_NAMES.get(prefix, prefix)
    match = re.fullmatch(r"([A-Z0-9]+)\(([A-Z0-9]+)\)", name)
    candidates = [match.group(1) + "/" + match.group(2), match.group(1) + match.group(2)] if match else [name]
    for candidate in candidates:
        if candidate in codes:
            return codes[candidate]
    if match:
        return None
    for length in range(len(name), 0, -1):
        main = cty_prefixes.get(name[:length])
        if main in codes:
            return codes[main]
    return None


def iota_lines(iota_path, codes, cty_prefixes):
    references = {}
    unknown = set()
    with open(iota_path, encoding="utf-8") as source:
        for line in source:
            fields = line.rstrip("\r\n").split("|")
            if len(fields) < 3 or not re.fullmatch(r"[A-Z]{2}-\d{3}", fields[0].strip()):
                continue
            prefix = fields[2].strip().upper()
            code = entity_code(prefix, codes, cty_prefixes)
            if code is None:
                unknown.add(prefix)
                continue
            entity = references.setdefault(code, [])
            if fields[0].strip() not in entity:
                entity.append(fields[0].strip())
    if unknown:
        raise SystemExit("no country for the IOTA prefixes: " + " ".join(sorted(unknown)))
    return [f"{code:03d}={','.join(refs)}" for code, refs in sorted(references.items())]


def main(argv):
    if len(argv) != 5:
        raise SystemExit(__doc__)
    iota_path, cty_path, addon_path, target = argv[1:]
    lines = iota_lines(iota_path, read_addon_codes(addon_path), read_cty_prefixes(cty_path))
    # Written beside the target and renamed over it, so a reader never sees half a file.
    partial = target + ".part"
    with open(partial, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(partial, target)


if __name__ == "__main__":
    main(sys.argv)
