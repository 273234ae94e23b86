#!/usr/bin/python3
"""Writes flags.dll, the flag picture file of the log grid: one 18 x 12
picture per flag number, and the flag number of a country is its ADIF entity
code (see CountryData/make_addon_data.py).

The pictures are rendered from the flag-icons SVG set (MIT licence, see
flags.LICENSE), taken from the npm registry:
    cd /tmp && npm pack flag-icons && tar xzf flag-icons-*.tgz
and are drawn from its 4:3 flags, stretched to the 3:2 picture. ENTITY_FLAGS
says which flag each ADIF entity flies; numbers without a flag get a plain
grey picture.

Each SVG is rendered by rsvg-convert (Debian package librsvg2-bin) at
SCALE times the picture size, and every SCALE x SCALE block of it becomes one
pixel: the palette colour closest to the block's colours (python3-pil reads
the rendering). Run by hand when the flags or the palette change; the build
only copies the result.

File layout (read by ui/FlagImages.cpp): a little-endian 32-bit image count
N, then N images of 108 bytes; image n (1-based) starts at 4 + (N - n) * 108,
so the last image is flag 1. An image is 18 x 12 pixels at 4 bits per pixel,
rows of 9 bytes stored bottom row first, the high nibble the left pixel.
Pixels index PALETTE, which must equal FlagPalette() in ui/FlagImages.cpp.

Usage: make_flags.py [flag-icons folder] [flags.dll]
"""

import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

WIDTH, HEIGHT = 18, 12
IMAGE_BYTES = WIDTH * HEIGHT // 2
SCALE = 8
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ICONS = "/tmp/package"

# Colours chosen for flags: the reds, blues, greens and yellows most flags use,
# plus orange, sky blue and brown. Same order as FlagPalette().
PALETTE = [
    (0, 0, 0),        # 0 black
    (120, 20, 40),    # 1 maroon
    (0, 100, 50),     # 2 dark green
    (250, 200, 0),    # 3 gold
    (0, 40, 110),     # 4 navy
    (255, 130, 0),    # 5 orange
    (0, 130, 170),    # 6 teal
    (200, 200, 200),  # 7 light grey
    (120, 120, 120),  # 8 grey
    (210, 20, 40),    # 9 red
    (0, 150, 60),     # 10 green
    (255, 235, 60),   # 11 yellow
    (0, 80, 180),     # 12 blue
    (140, 80, 30),    # 13 brown
    (100, 170, 225),  # 14 sky blue
    (255, 255, 255),  # 15 white
]
GREY, DARK_GREY = 7, 8

# ADIF entity code -> flag-icons name of the flag flown there (ISO 3166 code
# or subdivision); None where no flag fits (disputed or unclaimed ground).
# Current entities first, then deleted ones.
ENTITY_FLAGS = {
    1: "ca", 3: "af", 4: "mu", 5: "ax", 6: "us", 7: "al", 9: "as", 10: "tf", 11: "in", 12: "ai",
    13: "aq", 14: "am", 15: "ru", 16: "nz", 17: "ve", 18: "az", 20: "um", 21: "es", 22: "pw", 24: "bv",
    27: "by", 29: "ic", 31: "ki", 32: "es", 33: "io", 34: "nz", 35: "cx", 36: "cp", 37: "cr", 38: "cc",
    40: "gr", 41: "tf", 43: "pr", 45: "gr", 46: "my", 47: "cl", 48: "ki", 49: "gq", 50: "mx", 51: "er",
    52: "ee", 53: "et", 54: "ru", 56: "br", 60: "bs", 61: "ru", 62: "bb", 63: "gf", 64: "bm", 65: "vg",
    66: "bz", 69: "ky", 70: "cu", 71: "ec", 72: "do", 74: "sv", 75: "ge", 76: "gt", 77: "gd", 78: "ht",
    79: "gp", 80: "hn", 82: "jm", 84: "mq", 86: "ni", 88: "pa", 89: "tc", 90: "tt", 91: "aw", 94: "ag",
    95: "dm", 96: "ms", 97: "lc", 98: "vc", 99: "tf", 100: "ar", 103: "gu", 104: "bo", 105: "us", 106: "gg",
    107: "gn", 108: "br", 109: "gw", 110: "us", 111: "hm", 112: "cl", 114: "im", 116: "co", 117: "un", 118: "sj",
    120: "ec", 122: "je", 123: "um", 124: "tf", 125: "cl", 126: "ru", 129: "gy", 130: "kz", 131: "tf", 132: "py",
    133: "nz", 135: "kg", 136: "pe", 137: "kr", 138: "us", 140: "sr", 141: "fk", 142: "in", 143: "la", 144: "uy",
    145: "lv", 146: "lt", 147: "au", 148: "ve", 149: "pt", 150: "au", 152: "mo", 153: "au", 157: "nr", 158: "vu",
    159: "mv", 160: "to", 161: "co", 162: "nc", 163: "pg", 165: "mu", 166: "mp", 167: "ax", 168: "mh", 169: "yt",
    170: "nz", 171: "au", 172: "pn", 173: "fm", 174: "um", 175: "pf", 176: "fj", 177: "jp", 179: "md", 180: "gr",
    181: "mz", 182: "um", 185: "sb", 187: "ne", 188: "nu", 189: "nf", 190: "ws", 191: "ck", 192: "jp", 195: "gq",
    197: "um", 199: "no", 201: "za", 202: "pr", 203: "ad", 204: "mx", 205: "sh-ac", 206: "at", 207: "mu", 209: "be",
    211: "ca", 212: "bg", 213: "mf", 214: "fr", 215: "cy", 216: "co", 217: "cl", 219: "st", 221: "dk", 222: "fo",
    223: "gb-eng", 224: "fi", 225: "it", 227: "fr", 230: "de", 232: "so", 233: "gi", 234: "ck", 235: "gs", 236: "gr",
    237: "gl", 238: "aq", 239: "hu", 240: "gs", 241: "aq", 242: "is", 245: "ie", 246: "smom", 247: None, 248: "it",
    249: "kn", 250: "sh-hl", 251: "li", 252: "ca", 253: "br", 254: "lu", 256: "pt", 257: "mt", 259: "sj", 260: "mc",
    262: "tj", 263: "nl", 265: "gb-nir", 266: "no", 269: "pl", 270: "tk", 272: "pt", 273: "br", 274: "sh-ta",
    275: "ro", 276: "tf", 277: "pm", 278: "sm", 279: "gb-sct", 280: "tm", 281: "es", 282: "tv", 283: "gb", 284: "se",
    285: "vi", 286: "ug", 287: "ch", 288: "ua", 289: "un", 291: "us", 292: "uz", 293: "vn", 294: "gb-wls", 295: "va",
    296: "rs", 297: "um", 298: "wf", 299: "my", 301: "ki", 302: "eh", 303: "au", 304: "bh", 305: "bd", 306: "bt",
    308: "cr", 309: "mm", 312: "kh", 315: "lk", 318: "cn", 321: "hk", 324: "in", 327: "id", 330: "ir", 333: "iq",
    336: "il", 339: "jp", 342: "jo", 344: "kp", 345: "bn", 348: "kw", 354: "lb", 363: "mn", 369: "np", 370: "om",
    372: "pk", 375: "ph", 376: "qa", 378: "sa", 379: "sc", 381: "sg", 382: "dj", 384: "sy", 386: "tw", 387: "th",
    390: "tr", 391: "ae", 400: "dz", 401: "ao", 402: "bw", 404: "bi", 406: "cm", 408: "cf", 409: "cv", 410: "td",
    411: "km", 412: "cg", 414: "cd", 416: "bj", 420: "ga", 422: "gm", 424: "gh", 428: "ci", 430: "ke", 432: "ls",
    434: "lr", 436: "ly", 438: "mg", 440: "mw", 442: "ml", 444: "mr", 446: "ma", 450: "ng", 452: "zw", 453: "re",
    454: "rw", 456: "sn", 458: "sl", 460: "fj", 462: "za", 464: "na", 466: "sd", 468: "sz", 470: "tz", 474: "tn",
    478: "eg", 480: "bf", 482: "zm", 483: "tg", 489: "fj", 490: "ki", 492: "ye", 497: "hr", 499: "si", 501: "ba",
    502: "mk", 503: "cz", 504: "sk", 505: "tw", 506: None, 507: "sb", 508: "pf", 509: "pf", 510: "ps", 511: "tl",
    512: "nc", 513: "pn", 514: "me", 515: "as", 516: "bl", 517: "cw", 518: "sx", 519: "bq", 520: "bq", 521: "ss",
    522: "xk",
    # Deleted entities: the flag of the country the ground belongs to now.
    2: "ye", 8: "sc", 19: "co", 23: "io", 25: "my", 26: "so", 28: "us", 30: "id", 39: "km", 42: "in",
    44: "sc", 55: "sc", 57: "fr", 58: "fr", 59: "fr", 67: "fr", 68: None, 81: "de", 85: "cw", 93: None,
    101: "in", 102: "gh", 113: "es", 115: "so", 119: "id", 127: "ye", 128: "ru", 134: "um", 139: "om", 151: "ru",
    154: "ye", 155: "my", 164: "cn", 178: "to", 183: "id", 184: "id", 186: "ca", 193: "jp", 194: "jp", 196: "ps",
    198: "pg", 200: "tl", 208: "rw", 210: "de", 218: "cz", 220: "my", 226: None, 228: "co", 229: "de", 231: "in",
    243: "ye", 244: "sd", 255: "sx", 258: "id", 261: "hn", 264: "ma", 267: "pg", 268: "cn", 271: "it", 307: "tz",
    488: "za", 493: "na",
}

# Flags the SVG set lacks, drawn here: the state flag of the Sovereign
# Military Order of Malta, a white cross on red.
EXTRA_SVG = {
    "smom": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20">'
            '<path fill="#d40a2e" d="M0 0h30v20H0z"/>'
            '<path fill="#fff" d="M12 0h6v20h-6zM0 7h30v6H0z"/></svg>',
}


def render(name, icons, work):
    """The flag rendered at SCALE times the picture size, on white."""
    source = os.path.join(icons, "flags", "4x3", name + ".svg")
    if name in EXTRA_SVG:
        source = os.path.join(work, name + ".svg")
        with open(source, "w", encoding="utf-8") as out:
            out.write(EXTRA_SVG[name])
    target = os.path.join(work, name + ".png")
    subprocess.run(["rsvg-convert", "-w", str(WIDTH * SCALE), "-h", str(HEIGHT * SCALE), "-b", "white",
                    "-o", target, source], check=True)
    with Image.open(target) as image:
        return image.convert("RGB")


def distance(a, b):
    """Colour distance weighted for the eye ("redmean" approximation)."""
    mean_red = (a[0] + b[0]) / 2
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return ((2 + mean_red / 256) * dr * dr + 4 * dg * dg + (2 + (255 - mean_red) / 256) * db * db) ** 0.5


NEAREST_CACHE = {}


def nearest(colour):
    """Index of the palette colour closest to colour."""
    if colour not in NEAREST_CACHE:
        NEAREST_CACHE[colour] = min(range(len(PALETTE)), key=lambda i: distance(colour, PALETTE[i]))
    return NEAREST_CACHE[colour]


def block_index(image, x, y):
    """The palette colour of one picture pixel. Every colour of the block
    votes for its nearest palette colour; of the colours with at least a
    quarter of the votes, the one with the least total distance to the block
    wins. A block on the edge between two stripes so takes one of the stripe
    colours, never a third colour that lies between them."""
    block = image.crop((x * SCALE, y * SCALE, (x + 1) * SCALE, (y + 1) * SCALE))
    counts = block.getcolors(SCALE * SCALE)
    votes = {}
    for n, colour in counts:
        index = nearest(colour)
        votes[index] = votes.get(index, 0) + n
    most = max(votes.values())
    candidates = sorted(i for i, n in votes.items() if n * 4 >= SCALE * SCALE or n == most)
    return min(candidates, key=lambda i: sum(n * distance(c, PALETTE[i]) for n, c in counts))


def flag_pixels(name, icons, work):
    """Rows top first, each a list of palette indexes."""
    image = render(name, icons, work)
    return [[block_index(image, x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def blank_pixels():
    return [[DARK_GREY if y in (0, HEIGHT - 1) or x in (0, WIDTH - 1) else GREY
             for x in range(WIDTH)] for y in range(HEIGHT)]


def used_flags(addon_path):
    flags = set()
    with open(addon_path, encoding="latin-1") as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith(";") or "=" not in line:
                continue
            flags.add(int(line.split("=", 1)[1].split(":", 1)[0]))
    return flags


def image_bytes(rows):
    data = bytearray()
    for row in reversed(rows):
        for x in range(0, WIDTH, 2):
            data.append((row[x] << 4) | row[x + 1])
    assert len(data) == IMAGE_BYTES
    return bytes(data)


def main():
    icons = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_ICONS
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "flags.dll")
    used = used_flags(os.path.join(HERE, "CountryData", "country_addon_data.dat"))
    missing = sorted(used - ENTITY_FLAGS.keys())
    if missing:
        raise SystemExit(f"no entry in ENTITY_FLAGS for flag numbers {missing}")
    count = max(max(used), max(ENTITY_FLAGS))
    pictures = {}
    with tempfile.TemporaryDirectory() as work:
        for name in sorted({name for name in ENTITY_FLAGS.values() if name}):
            pictures[name] = image_bytes(flag_pixels(name, icons, work))
    blank = image_bytes(blank_pixels())
    with open(target + ".tmp", "wb") as out:
        out.write(struct.pack("<I", count))
        for number in range(count, 0, -1):
            out.write(pictures.get(ENTITY_FLAGS.get(number), blank))
    os.replace(target + ".tmp", target)
    flagless = sorted(number for number in used if not ENTITY_FLAGS[number])
    print(f"{count} pictures, {len(pictures)} flags; in use without a flag: {flagless}")


if __name__ == "__main__":
    main()
