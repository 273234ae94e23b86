#!/usr/bin/env python3
"""Draws the clock window's default skin: Default/0.bmp ... 9.bmp (the digits)
and Default/R.bmp (the separator between hours, minutes and seconds), as
seven-segment pictures in 24-bit BMP files. Run it again after changing the
look; the pictures are kept in the repository beside it."""

import os
import struct

DIGIT_WIDTH, SEPARATOR_WIDTH, HEIGHT = 24, 10, 40
BACKGROUND = (0, 0, 0)
LIT = (0, 255, 64)
DIM = (0, 40, 10)

# Segments a..g as rectangles (x0, y0, x1, y1) in a 24 x 40 cell.
SEGMENTS = {
    "a": (5, 2, 19, 5), "b": (18, 4, 21, 19), "c": (18, 21, 21, 36),
    "d": (5, 35, 19, 38), "e": (3, 21, 6, 36), "f": (3, 4, 6, 19), "g": (5, 18, 19, 22),
}
DIGITS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def blank(width):
    return [[BACKGROUND] * width for _ in range(HEIGHT)]


def fill(pixels, rect, colour):
    x0, y0, x1, y1 = rect
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = colour


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        image += line + bytes(row_size - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + image)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Default")
    os.makedirs(folder, exist_ok=True)
    for digit, lit in DIGITS.items():
        pixels = blank(DIGIT_WIDTH)
        for name, rect in SEGMENTS.items():
            fill(pixels, rect, LIT if name in lit else DIM)
        write_bmp(os.path.join(folder, digit + ".bmp"), pixels)
    separator = blank(SEPARATOR_WIDTH)
    fill(separator, (3, 11, 7, 15), LIT)
    fill(separator, (3, 25, 7, 29), LIT)
    write_bmp(os.path.join(folder, "R.bmp"), separator)


if __name__ == "__main__":
    main()
