#!/usr/bin/python3
"""Draws GreenMap.gif, the beacon monitor's world map, from World.dat.

An equirectangular picture (longitude -180..180 across, latitude 90..-90
down), as the beacon monitor places its beacons: green land on a blue sea.
The polygons of World.dat (see make_world_dat.py for its layout) are written
as ImageMagick drawing primitives, which convert draws into the GIF. Run by
hand when World.dat changes; the build only copies the result.

Usage: make_green_map.py [World.dat] [GreenMap.gif]
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH = 1024
HEIGHT = 512
SEA = "#8fc3e8"
LAND = "#3f9b3f"
COAST = "#2a6e2a"


def polygons(path):
    """The polygons of World.dat as lists of (lat, lon) in degrees."""
    with open(path, "rb") as source:
        data = source.read()
    groups = []
    current = None
    for offset in range(0, len(data) - len(data) % 6, 6):
        number, lat, lon = struct.unpack_from("<Hhh", data, offset)
        if current is None or number != current[0]:
            current = (number, [])
            groups.append(current)
        current[1].append((lat / 60.0, lon / 60.0))
    # The file's last group is its one-record closing mark.
    return [points for _, points in groups[:-1] if len(points) >= 3]


def polygon_primitive(points):
    coordinates = []
    for lat, lon in points:
        x = (lon + 180.0) * WIDTH / 360.0
        y = (90.0 - lat) * HEIGHT / 180.0
        coordinates.append("%.1f,%.1f" % (x, y))
    return "polygon " + " ".join(coordinates)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "World.dat")
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "GreenMap.gif")
    primitives = ["viewbox 0 0 %d %d" % (WIDTH, HEIGHT), "fill '%s'" % SEA,
                  "rectangle 0,0 %d,%d" % (WIDTH, HEIGHT), "fill '%s'" % LAND, "stroke '%s'" % COAST, "stroke-width 0.5"]
    primitives += [polygon_primitive(points) for points in polygons(source)]
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as drawing:
        drawing.write("\n".join(primitives) + "\n")
        name = drawing.name
    try:
        subprocess.run(["convert", "MVG:" + name, "-colors", "16", "+dither", target], check=True)
    finally:
        os.unlink(name)


if __name__ == "__main__":
    main()
