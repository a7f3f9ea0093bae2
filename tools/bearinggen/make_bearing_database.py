#!/usr/bin/env python3
"""Writes the bearing database "bdx01.kt9" that a new work folder ships with.

The entries are common rolling bearings described by their geometry: rolling-element count,
element (ball or roller) diameter and pitch diameter in millimetres, and contact angle in
degrees. The frequency factors per revolution of the shaft (inner race turning, outer race
standing) are stored beside them, computed from the geometry with the kinematic formulas
(r = d / D * cos(angle)):

    FTF  = (1 - r) / 2            cage
    BSF  = D / (2 d) * (1 - r^2)  rolling-element spin
    BPFO = n / 2 * (1 - r)        outer race
    BPFI = n / 2 * (1 + r)        inner race

The flags are 0: the program computes the factors from the geometry for the race the user
chooses, so the stored factors only serve readers that take them as they stand.

File layout, little-endian: "BEAR", version 2 (u32), the count block (u32 length 8, u32 count),
then one block per entry: u32 length 80 + 2n, i32 identifier, u32 byte count 2n of the name,
the name in UTF-16LE without terminator, eight doubles (count, element diameter, pitch
diameter, contact angle, FTF, BSF, BPFO, BPFI) and i32 flags.

Usage: make_bearing_database.py OUTPUT_FILE   (data/work/Dtb/bdx01.kt9 in the checkout)
"""

import math
import struct
import sys

# (designation, elements, element diameter mm, pitch diameter mm, contact angle deg)
BEARINGS = [
    # Deep-groove ball bearings, series 62 and 63.
    ("6200", 7, 4.762, 20.0, 0.0),
    ("6201", 7, 5.953, 22.0, 0.0),
    ("6202", 8, 5.953, 24.5, 0.0),
    ("6203", 8, 6.747, 28.5, 0.0),
    ("6204", 8, 7.938, 33.5, 0.0),
    ("6205", 9, 7.938, 39.04, 0.0),
    ("6206", 9, 9.525, 46.0, 0.0),
    ("6207", 9, 11.112, 53.5, 0.0),
    ("6208", 9, 12.0, 60.0, 0.0),
    ("6209", 10, 12.7, 65.0, 0.0),
    ("6210", 10, 12.7, 70.0, 0.0),
    ("6305", 7, 10.319, 44.5, 0.0),
    ("6306", 8, 11.112, 52.5, 0.0),
    ("6307", 8, 13.494, 58.5, 0.0),
    ("6308", 8, 15.081, 65.0, 0.0),
    ("6309", 8, 17.462, 72.5, 0.0),
    ("6310", 8, 19.05, 80.0, 0.0),
    # Single-row angular-contact ball bearings, 40 degrees.
    ("7205B", 13, 7.144, 38.5, 40.0),
    ("7206B", 13, 8.731, 46.0, 40.0),
    ("7207B", 13, 9.525, 53.5, 40.0),
    ("7208B", 13, 11.112, 60.0, 40.0),
    ("7306B", 11, 12.7, 52.5, 40.0),
    ("7308B", 12, 15.081, 65.0, 40.0),
    # Cylindrical roller bearings (roller diameter as the element diameter).
    ("NU205", 13, 6.5, 38.5, 0.0),
    ("NU206", 13, 7.5, 46.5, 0.0),
    ("NU208", 14, 10.0, 60.5, 0.0),
    ("NU306", 12, 10.0, 50.0, 0.0),
    ("NU308", 12, 13.0, 65.0, 0.0),
    # Tapered roller bearings (cup angle as the contact angle).
    ("30205", 16, 6.8, 38.5, 14.0),
    ("30206", 17, 7.7, 45.5, 14.0),
    ("30208", 18, 9.1, 61.0, 15.0),
]


def factors(n, d, pitch, angle):
    r = d / pitch * math.cos(math.radians(angle))
    return ((1.0 - r) / 2.0, pitch / (2.0 * d) * (1.0 - r * r), n / 2.0 * (1.0 - r), n / 2.0 * (1.0 + r))


def entry_block(identifier, name, n, d, pitch, angle):
    text = name.encode("utf-16-le")
    assert len(name) <= 63
    body = struct.pack("<iI", identifier, len(text)) + text
    body += struct.pack("<8d", float(n), d, pitch, angle, *factors(n, d, pitch, angle))
    body += struct.pack("<i", 0)
    return struct.pack("<I", 4 + len(body)) + body


def database():
    out = b"BEAR" + struct.pack("<III", 2, 8, len(BEARINGS))
    for identifier, (name, n, d, pitch, angle) in enumerate(BEARINGS, start=1):
        assert 0 < d < pitch
        out += entry_block(identifier, name, n, d, pitch, angle)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(database())


if __name__ == "__main__":
    main()
