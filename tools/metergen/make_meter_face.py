#!/usr/bin/env python3
"""Draws the needle meters' face as a 24-bit BMP file, run by hand:

    tools/metergen/make_meter_face.py data/skins

writes <folder>/stethoscope/stethoscope.bmp. The meter turns its needle about a point 9 pixels
below the face's bottom edge, by one degree per meter unit from the vertical (-50 to +50, 16
units per decade of voltage, 0 at 12 mV), and writes the channel caption and "Peak Level" in the
lower part of the face; so the face carries only the scale: an arc of ticks (long ones at every
decade, short ones between) and a coloured band, green up to 32 (1.2 V), yellow to 40, red above.
The corners outside the rounded face take the colour of the panel the meters stand on.
"""

import math
import os
import struct
import sys

WIDTH = 190
HEIGHT = 116
PIVOT = (WIDTH / 2.0, HEIGHT + 9.0)
PANEL = (30, 30, 30)
RIM = (78, 78, 78)
RIM_LIGHT = (150, 150, 146)
FACE = (238, 233, 216)
TICK = (35, 35, 35)
CORNER = 12.0
RIM_WIDTH = 4.0
SAMPLES = 4  # per pixel and axis

# (from level, to level, colour) of the band along the scale
ZONES = [(-50.0, 32.0, (70, 160, 70)), (32.0, 40.0, (225, 190, 40)), (40.0, 50.0, (205, 50, 40))]
BAND = (101.0, 106.0)
MAJOR = (84.0, 101.0, 1.3)  # inner radius, outer radius, half width
MINOR = (92.0, 101.0, 0.8)
LEVELS_MAJOR = [-48, -32, -16, 0, 16, 32, 48]
LEVELS_MINOR = [-40, -24, -8, 8, 24, 40]


def rounded_rect_distance(x, y):
    """Distance from the point inward to the edge of the rounded face (negative outside)."""
    cx = min(max(x, CORNER), WIDTH - CORNER)
    cy = min(max(y, CORNER), HEIGHT - CORNER)
    if cx != x and cy != y:
        return CORNER - math.hypot(x - cx, y - cy)
    return min(x, y, WIDTH - x, HEIGHT - y)


def level_at(x, y):
    """Meter level (degrees from the vertical, clockwise) and radius of a point about the pivot."""
    dx = x - PIVOT[0]
    dy = PIVOT[1] - y
    return math.degrees(math.atan2(dx, dy)), math.hypot(dx, dy)


def on_tick(level, radius, levels, inner, outer, half_width):
    if not inner <= radius <= outer:
        return False
    for mark in levels:
        # Distance of the point from the tick's ray.
        if abs(math.radians(level - mark)) * radius < half_width:
            return True
    return False


def colour_at(x, y):
    edge = rounded_rect_distance(x, y)
    if edge < 0.0:
        return PANEL
    if edge < RIM_WIDTH - 1.0:
        return RIM
    if edge < RIM_WIDTH:
        return RIM_LIGHT
    level, radius = level_at(x, y)
    if on_tick(level, radius, LEVELS_MAJOR, *MAJOR) or on_tick(level, radius, LEVELS_MINOR, *MINOR):
        return TICK
    if BAND[0] <= radius <= BAND[1]:
        for low, high, colour in ZONES:
            if low <= level <= high:
                return colour
    if abs(radius - BAND[0]) < 0.6 and -50.0 <= level <= 50.0:
        return TICK
    return FACE


def draw():
    pixels = []
    step = 1.0 / SAMPLES
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    for k in range(3):
                        total[k] += c[k]
            n = SAMPLES * SAMPLES
            row.append(tuple(int(round(t / n)) for t in total))
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    row_size = (width * 3 + 3) // 4 * 4
    image = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        image += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + image)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/skins"
    target = os.path.join(root, "stethoscope")
    os.makedirs(target, exist_ok=True)
    write_bmp(os.path.join(target, "stethoscope.bmp"), draw())


if __name__ == "__main__":
    main()
