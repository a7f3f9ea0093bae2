#!/usr/bin/env python3
"""Draws the battery indicator's seven pictures as 24-bit BMP files, run by hand:

    tools/batterygen/make_battery_pictures.py data/skins

writes <folder>/battery (classic look) and <folder>/battery2 (new look). Each picture is a
battery lying on its side with the contact tip on the left and the charge filling the body
from the right; the colour (150, 123, 21) around it is left out when the indicator draws it.
"!" pictures are the warning forms: "10!.bmp" an empty red frame (the blink partner of
"10.bmp"), "25!.bmp" a quarter charge in orange.
"""

import os
import struct
import sys

TRANSPARENT = (150, 123, 21)

# name: (fraction of the body filled, fill colour, frame colour)
PICTURES = {
    "10!.bmp": (0.0, (230, 0, 0), (230, 0, 0)),
    "10.bmp": (0.10, (230, 0, 0), (235, 235, 235)),
    "25!.bmp": (0.25, (255, 140, 0), (255, 140, 0)),
    "25.bmp": (0.25, (230, 230, 0), (235, 235, 235)),
    "50.bmp": (0.50, (129, 181, 40), (235, 235, 235)),
    "75.bmp": (0.75, (129, 181, 40), (235, 235, 235)),
    "100.bmp": (1.00, (129, 181, 40), (235, 235, 235)),
}

# folder: (width, height, frame width)
LOOKS = {"battery": (60, 24, 2), "battery2": (72, 30, 3)}


def draw(width, height, frame, fraction, fill, frame_colour):
    pixels = [[TRANSPARENT] * width for _ in range(height)]

    def rect(left, top, right, bottom, colour):
        for y in range(max(top, 0), min(bottom, height)):
            for x in range(max(left, 0), min(right, width)):
                pixels[y][x] = colour

    tip = height // 4
    body_left = tip
    # Contact tip, then the body's frame, then its dark inside and the charge from the right.
    rect(0, height // 2 - tip // 2 - 2, tip, height // 2 + tip // 2 + 2, frame_colour)
    rect(body_left, 0, width, height, frame_colour)
    inner = (body_left + frame, frame, width - frame, height - frame)
    rect(*inner, (30, 30, 30))
    gap = 1
    fill_width = int(round((inner[2] - inner[0] - 2 * gap) * fraction))
    if fill_width > 0:
        rect(inner[2] - gap - fill_width, inner[1] + gap, inner[2] - gap, inner[3] - gap, fill)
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
    for folder, (width, height, frame) in LOOKS.items():
        target = os.path.join(root, folder)
        os.makedirs(target, exist_ok=True)
        for name, (fraction, fill, frame_colour) in PICTURES.items():
            write_bmp(os.path.join(target, name), draw(width, height, frame, fraction, fill, frame_colour))


if __name__ == "__main__":
    main()
