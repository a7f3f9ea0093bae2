#!/usr/bin/env python3
"""Draws the pictures of the KOVAN board and of the Gliss greasing graph, run by hand:

    tools/picturegen/make_result_pictures.py data/skins

writes <folder>/kovan/*.bmp and <folder>/gliss/oiler_*.png.

KOVAN: seven square 24-bit BMP pictures, a black line drawing on white. The board recolours
everything but black to its curve colour and then draws black as transparent, so the drawing
shows in the tile's own colour inside a coloured square: unbalance (a disc with an off-centre
mass), looseness (a machine foot lifted off its base), misalignment (two shafts out of line),
other (a question mark), bearing (a ring of balls), motor (a motor with its shaft) and iso (the
four zone bands of a severity chart).

Gliss: eleven PNG pictures (4:3) of a grease gun over a bearing, the stand-ins of the
"oiler_*.emf" metafiles: green (greased), yellow 1-5 and red 1-5. The five of a colour differ
in the number of grease drops between the nozzle and the bearing (0 to 4), which the graph
steps through while it asks for grease.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 3  # per pixel and axis


class Canvas:
    """A supersampled drawing of filled shapes; each shape is a test on (x, y) in pixels."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.background = background
        self.shapes = []

    def add(self, colour, inside, box=None):
        """box (x0, y0, x1, y1): where the shape can be; a pixel outside it skips the test."""
        self.shapes.append((colour, inside, box))

    def circle(self, colour, cx, cy, r):
        self.add(colour, lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, colour, cx, cy, r, w):
        e = r + w / 2
        self.add(colour, lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2, (cx - e, cy - e, cx + e, cy + e))

    def rect(self, colour, x0, y0, x1, y1):
        self.add(colour, lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1))

    def line(self, colour, x0, y0, x1, y1, w):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1.0

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2

        self.add(colour, inside, (min(x0, x1) - w, min(y0, y1) - w, max(x0, x1) + w, max(y0, y1) + w))

    def polygon(self, colour, points):
        """A filled polygon (even-odd rule)."""

        def inside(x, y):
            result = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    result = not result
            return result

        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.add(colour, inside, (min(xs), min(ys), max(xs), max(ys)))

    def arc(self, colour, cx, cy, r, w, start, end):
        """A ring's part from angle start to end (degrees, clockwise on the screen from +x)."""

        def inside(x, y):
            if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
                return False
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (a - start) % 360 <= (end - start) % 360

        e = r + w / 2
        self.add(colour, inside, (cx - e, cy - e, cx + e, cy + e))

    def frame(self, colour, x0, y0, x1, y1, w):
        for a, b, c, d in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
            self.line(colour, a, b, c, d, w)

    def pixels(self):
        rows = []
        n = SAMPLES * SAMPLES
        for py in range(self.height):
            row = []
            for px in range(self.width):
                acc = [0, 0, 0]
                near = [(c, inside) for c, inside, box in self.shapes
                        if box is None or (box[0] <= px + 1 and px <= box[2] and box[1] <= py + 1 and py <= box[3])]
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = px + (sx + 0.5) / SAMPLES
                        y = py + (sy + 0.5) / SAMPLES
                        colour = self.background
                        for c, inside in near:
                            if inside(x, y):
                                colour = c
                        for i in range(3):
                            acc[i] += colour[i]
                row.append(tuple(int(round(a / n)) for a in acc))
            rows.append(row)
        return rows


def hard_edges(rows, ink):
    """KOVAN drawings are read by an exact colour: a pixel is ink or paper, nothing between."""
    out = []
    for row in rows:
        out.append([ink if sum(p) < 3 * 128 else (255, 255, 255) for p in row])
    return out


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw += b"\0"
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- KOVAN

K = 40
INK = (0, 0, 0)
PAPER = (255, 255, 255)
W = 2.6


def kovan_unbalance(c):
    c.ring(INK, 20, 20, 13, W)
    c.circle(INK, 20, 20, 2.5)
    c.circle(INK, 27, 12, 4.5)


def kovan_looseness(c):
    c.rect(INK, 4, 33, 36, 36)  # base
    c.rect(INK, 9, 10, 31, 24)  # machine
    c.rect(INK, 6, 24, 14, 28)  # foot, lifted off the base
    c.rect(INK, 26, 24, 34, 31)  # foot on the base
    c.line(INK, 10, 30.5, 10, 36, 1.6)  # the gap's bolt


def kovan_misalignment(c):
    c.rect(INK, 3, 11, 18, 19)
    c.rect(INK, 22, 21, 37, 29)
    c.line(INK, 20, 6, 20, 34, 1.4)


def kovan_other(c):
    c.ring(INK, 20, 14, 7, 3.2)
    c.rect(INK, 4, 14, 12.5, 17)  # cut the ring's lower left away: the hook of the mark
    c.add(PAPER, lambda x, y: x < 20 and y > 14 and y < 22)
    c.line(INK, 24, 20, 20, 25, 3.2)
    c.line(INK, 20, 25, 20, 28, 3.2)
    c.circle(INK, 20, 33, 2.2)


def kovan_bearing(c):
    c.ring(INK, 20, 20, 16, W)
    c.ring(INK, 20, 20, 6, W)
    for k in range(8):
        a = k * math.pi / 4
        c.circle(INK, 20 + 11 * math.cos(a), 20 + 11 * math.sin(a), 3.2)


def kovan_motor(c):
    c.frame(INK, 5, 10, 29, 30, W)
    for x in (11, 17, 23):
        c.line(INK, x, 12, x, 28, 1.4)  # cooling fins
    c.rect(INK, 29, 18, 37, 22)  # shaft
    c.rect(INK, 8, 30, 26, 34)  # feet


def kovan_iso(c):
    for k, top in enumerate((6, 13, 20, 27)):
        c.frame(INK, 5, top, 35, top + 6, 1.4)
        c.rect(INK, 5, top, 5 + 7 * (k + 1), top + 6)


KOVAN = [("unbalance", kovan_unbalance), ("looseness", kovan_looseness), ("misalignment", kovan_misalignment),
         ("other", kovan_other), ("bearing", kovan_bearing), ("motor", kovan_motor), ("iso", kovan_iso)]

# ---- Gliss

GW, GH = 160, 120
GLISS_BACK = (24, 24, 24)
METAL = (150, 150, 150)
COLOURS = {"green": (60, 180, 75), "yellow": (235, 200, 40), "red": (220, 50, 40)}


def oiler(c, colour, drops, greased):
    # The gun: barrel, grip and a nozzle pointing down to the bearing.
    c.rect(colour, 30, 14, 112, 38)
    c.rect(METAL, 112, 20, 132, 32)
    c.line(colour, 44, 38, 36, 74, 12)
    c.line(METAL, 122, 32, 122, 50, 5)
    # The bearing below the nozzle.
    c.ring(METAL, 122, 98, 16, 5)
    c.ring(METAL, 122, 98, 6, 4)
    for k in range(drops):
        c.circle(colour, 122, 57 + 7 * k, 2.6)
    if greased:
        c.ring(colour, 122, 98, 16, 3)  # the ring itself in the colour


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    kovan = os.path.join(root, "kovan")
    gliss = os.path.join(root, "gliss")
    os.makedirs(kovan, exist_ok=True)
    os.makedirs(gliss, exist_ok=True)
    for name, draw in KOVAN:
        c = Canvas(K, K, PAPER)
        draw(c)
        write_bmp(os.path.join(kovan, name + ".bmp"), hard_edges(c.pixels(), INK))
    names = [("green", 1)] + [("yellow", k) for k in range(1, 6)] + [("red", k) for k in range(1, 6)]
    for colour, k in names:
        c = Canvas(GW, GH, GLISS_BACK)
        greased = colour == "green"
        oiler(c, COLOURS[colour], 0 if greased else k - 1, greased)
        write_png(os.path.join(gliss, "oiler_%s%d.png" % (colour, k)), c.pixels())


if __name__ == "__main__":
    main()
