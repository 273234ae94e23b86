#!/usr/bin/python3
"""Writes World.dat, the coastline and border polygons of the map windows.

The polygons are the country outlines of Natural Earth at 1:50m (public
domain), as the world-atlas package of the npm registry carries them in
TopoJSON (see README):
    cd /tmp && npm pack world-atlas && tar xzf world-atlas-*.tgz
Each country's outer rings become one polygon each (lakes, the inner rings,
are left out: the maps fill every polygon with land). Antarctica's outer
ring is a cap round the pole; its coastline, the next ring, is taken instead:
the map windows close a ring that runs once round the world along the map's
edge. A ring that crosses the date line twice (Chukotka, Fiji) is split into
its part on each side, closed along the date line, so no polygon of the
file spans the map. Run by hand when the source changes; the build only
copies the result.

File layout (read by refdata/WorldMap.cpp): 6-byte little-endian records, no
header: unsigned 16-bit polygon number, signed 16-bit latitude and signed
16-bit longitude in arc-minutes. Consecutive records with the same number form
one polygon; numbers run from 1. The reader does not keep the file's last
group, so the file ends with a one-record closing group of its own.

Usage: make_world_dat.py [countries-50m.json] [World.dat]
"""

import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = "/tmp/package/countries-50m.json"


def decoded_arcs(topology):
    """The arcs as lists of (lon, lat) degrees, undoing the delta encoding."""
    scale_x, scale_y = topology["transform"]["scale"]
    shift_x, shift_y = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * scale_x + shift_x, y * scale_y + shift_y))
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    """A ring's points from its arc indexes (~i is arc i reversed); the first
    point of each following arc repeats the last one and is dropped."""
    points = []
    for index in ring:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc if not points else arc[1:])
    return points


def is_pole_cap(points):
    return all(abs(lat) >= 89.99 for _, lat in points)


def land_rings(topology, arcs):
    """The outer ring of each polygon, or the rings inside a pole cap."""
    for geometry in topology["objects"]["countries"]["geometries"]:
        if geometry["type"] == "Polygon":
            polygons = [geometry["arcs"]]
        elif geometry["type"] == "MultiPolygon":
            polygons = geometry["arcs"]
        else:
            continue
        for polygon in polygons:
            rings = [ring_points(ring, arcs) for ring in polygon]
            yield from (rings[1:] if is_pole_cap(rings[0]) else rings[:1])


def date_line_pieces(points):
    """A closed ring that jumps across the date line twice, as its two parts
    (each closed); any other ring as it is."""
    jumps = [i for i in range(1, len(points)) if abs(points[i][0] - points[i - 1][0]) > 180]
    if len(jumps) != 2:
        return [points]
    first, second = jumps
    pieces = [points[first:second], points[second:] + points[1:first]]
    return [piece + piece[:1] for piece in pieces]


def in_minutes(points):
    """(lat, lon) in whole arc-minutes, without repeated points."""
    result = []
    for lon, lat in points:
        point = (max(-5400, min(5400, round(lat * 60))),
                 max(-10800, min(10800, round(lon * 60))))
        if not result or result[-1] != point:
            result.append(point)
    return result


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "World.dat")
    with open(source, encoding="utf-8") as file:
        topology = json.load(file)
    arcs = decoded_arcs(topology)
    records = bytearray()
    number = 0
    for ring in land_rings(topology, arcs):
        for piece in date_line_pieces(ring):
            points = in_minutes(piece)
            if len(points) < 3:
                continue
            number += 1
            for lat, lon in points:
                records += struct.pack("<Hhh", number, lat, lon)
    # The closing group: the reader drops the last group it reads.
    records += struct.pack("<Hhh", number + 1, 0, 0)
    with open(target, "wb") as file:
        file.write(records)
    print(f"{target}: {number} polygons, {len(records) // 6} records")


if __name__ == "__main__":
    main()
