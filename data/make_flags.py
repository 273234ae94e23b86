#!/usr/bin/env python3
"""Writes flags.dll, the flag picture file of the log grid, with one picture
per flag number that the country data uses (flag number = ADIF entity code,
see CountryData/make_addon_data.py).

The pictures are simple placeholders: three stripes in colours of the
16-colour palette, horizontal for even and vertical for odd numbers, chosen
so that every flag number gets a different picture. Numbers the country data
does not use get a plain grey picture.

File layout (read by ui/FlagImages.cpp): a little-endian 32-bit image count
N, then N images of 108 bytes; image n (1-based) starts at 4 + (N - n) * 108,
so the last image is flag 1. An image is 18 x 12 pixels at 4 bits per pixel,
rows of 9 bytes stored bottom row first, the high nibble the left pixel.

Usage: make_flags.py [country_addon_data.dat] [flags.dll]
"""

import os
import struct
import sys

WIDTH, HEIGHT = 18, 12
IMAGE_BYTES = WIDTH * HEIGHT // 2
GREY, DARK_GREY = 7, 8
HERE = os.path.dirname(os.path.abspath(__file__))


def used_flags(addon_path):
    flags = set()
    with open(addon_path, encoding="latin-1") as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith(";") or "=" not in line:
                continue
            flag = line.split("=", 1)[1].split(":", 1)[0]
            flags.add(int(flag))
    return flags


def stripe_colours(number):
    index = number // 2
    first = index % 16
    second = (first + 1 + (index // 16) % 15) % 16
    third = (second + 1 + (index // 240) % 15) % 16
    return first, second, third


def pixels(number, used):
    """Rows top first, each a list of palette indexes."""
    if number not in used:
        return [[DARK_GREY if y in (0, HEIGHT - 1) or x in (0, WIDTH - 1) else GREY
                 for x in range(WIDTH)] for y in range(HEIGHT)]
    colours = stripe_colours(number)
    if number % 2 == 0:
        return [[colours[y * 3 // HEIGHT] for _ in range(WIDTH)] for y in range(HEIGHT)]
    return [[colours[x * 3 // WIDTH] for x in range(WIDTH)] for _ in range(HEIGHT)]


def image_bytes(rows):
    data = bytearray()
    for row in reversed(rows):
        for x in range(0, WIDTH, 2):
            data.append((row[x] << 4) | row[x + 1])
    assert len(data) == IMAGE_BYTES
    return bytes(data)


def main():
    addon = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "CountryData", "country_addon_data.dat")
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "flags.dll")
    used = used_flags(addon)
    count = max(used)
    with open(target + ".tmp", "wb") as out:
        out.write(struct.pack("<I", count))
        for number in range(count, 0, -1):
            out.write(image_bytes(pixels(number, used)))
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
