#!/usr/bin/env python3
"""Draws the pictures of the bearing, belt and gearbox calculators, run by hand:

    tools/picturegen/make_calculator_pictures.py data/skins

writes <folder>/bearing.png, belt.png and gearbox.png (the program's "Bmp" folder).

bearing.png (portrait): a ball bearing seen from the front with its pitch diameter (Pd) across
the ball centres and one ball's diameter (Bd), and below it a section through one ball with the
contact angle (phi) between the radial line and the line of contact.

belt.png: a two-sheave belt drive, the small driving sheave with its turning arrow on the left,
the driven sheave on the right, each with its diameter, and the centre distance below.

gearbox.png (wide): a two-stage gearbox in side view, input shaft on the left and output shaft
on the right, the pinion and wheel of stage 1 and of stage 2 marked 1 and 2. Image boxes keep
this one at its size, so it is drawn at the size of its place on a 1280 x 1024 screen.

The labels are drawn as strokes (no font is needed): the symbols the calculators' rows name.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_result_pictures import Canvas, write_png  # noqa: E402

PAPER = (255, 255, 255)
INK = (40, 40, 40)
STEEL = (150, 156, 166)
DARK_STEEL = (96, 102, 112)
ACCENT = (30, 90, 200)  # dimensions and their labels
BELT = (60, 60, 60)
TURN = (210, 60, 40)  # the driving side's turning arrow

# Stroke glyphs in a box 1 wide and 1 high (y down); each is a list of polylines or
# ("ring", cx, cy, r) entries.
GLYPHS = {
    "B": [[(0, 0), (0, 1)], [(0, 0), (0.5, 0), (0.68, 0.1), (0.68, 0.38), (0.5, 0.48), (0, 0.48)],
          [(0.5, 0.48), (0.74, 0.6), (0.74, 0.88), (0.55, 1), (0, 1)]],
    "P": [[(0, 0), (0, 1)], [(0, 0), (0.5, 0), (0.7, 0.12), (0.7, 0.42), (0.5, 0.54), (0, 0.54)]],
    "d": [[(0.7, 0), (0.7, 1)], ("ring", 0.38, 0.68, 0.3)],
    "phi": [[(0.45, -0.1), (0.45, 1.25)], ("ring", 0.45, 0.6, 0.36)],
    "1": [[(0.15, 0.22), (0.5, 0), (0.5, 1)], [(0.15, 1), (0.85, 1)]],
    "2": [[(0.08, 0.22), (0.3, 0.02), (0.6, 0.0), (0.82, 0.18), (0.8, 0.42), (0.1, 1), (0.88, 1)]],
}
ADVANCE = {"B": 0.95, "P": 0.95, "d": 0.95, "phi": 1.0, "1": 1.0, "2": 1.0}


def text(c, colour, x, y, size, symbols, w):
    """The symbols left to right from (x, y), the top of a glyph box `size` pixels high."""
    for symbol in symbols:
        for stroke in GLYPHS[symbol]:
            if stroke[0] == "ring":
                _, cx, cy, r = stroke
                c.ring(colour, x + cx * size, y + cy * size, r * size, w)
                continue
            for (ax, ay), (bx, by) in zip(stroke, stroke[1:]):
                c.line(colour, x + ax * size, y + ay * size, x + bx * size, y + by * size, w)
        x += ADVANCE[symbol] * size


def arrow_head(c, colour, tip, towards, size):
    """A filled head at tip, its back towards the point `towards`."""
    dx, dy = tip[0] - towards[0], tip[1] - towards[1]
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n, dy / n
    bx, by = tip[0] - ux * size, tip[1] - uy * size
    c.polygon(colour, [tip, (bx - uy * size * 0.45, by + ux * size * 0.45), (bx + uy * size * 0.45, by - ux * size * 0.45)])


def dimension(c, colour, a, b, w, head):
    """A dimension line from a to b with a head at each end."""
    c.line(colour, a[0], a[1], b[0], b[1], w)
    arrow_head(c, colour, a, b, head)
    arrow_head(c, colour, b, a, head)


# ---- bearing


def bearing(c):
    cx, cy = 130, 150
    outer, inner, pitch, ball = 112, 50, 80, 17
    c.circle(STEEL, cx, cy, outer)
    c.circle(PAPER, cx, cy, pitch + ball - 5)  # the outer ring's bore
    c.circle(STEEL, cx, cy, pitch - ball + 5)  # the inner ring
    c.circle(PAPER, cx, cy, inner - 18)  # the bore
    c.ring(INK, cx, cy, outer, 3)
    c.ring(INK, cx, cy, pitch + ball - 5, 2)
    c.ring(INK, cx, cy, pitch - ball + 5, 2)
    c.ring(INK, cx, cy, inner - 18, 2)
    for k in range(12):
        a = math.radians(k * 30)
        bx, by = cx + pitch * math.cos(a), cy + pitch * math.sin(a)
        c.circle(DARK_STEEL, bx, by, ball)
        c.ring(INK, bx, by, ball, 2)
    # Pd across the ball centres (the balls at 0 and 180 degrees).
    dimension(c, ACCENT, (cx - pitch, cy), (cx + pitch, cy), 2.5, 12)
    text(c, ACCENT, cx - 24, cy - 36, 26, ["P", "d"], 3)
    # Bd across the ball at the top, its extension lines out to the right of the bearing.
    top = cy - pitch
    for y in (top - ball, top + ball):
        c.line(ACCENT, cx + 2, y, cx + 152, y, 1.5)
    dimension(c, ACCENT, (cx + 144, top - ball), (cx + 144, top + ball), 2.5, 10)
    text(c, ACCENT, cx + 108, top - ball - 36, 26, ["B", "d"], 3)

    # Section through one ball: outer ring above, inner ring below, the contact line tilted.
    sy, sx = 395, 150
    c.rect(STEEL, 40, sy - 85, 260, sy - 42)
    c.rect(STEEL, 40, sy + 42, 260, sy + 85)
    c.frame(INK, 40, sy - 85, 260, sy - 42, 2)
    c.frame(INK, 40, sy + 42, 260, sy + 85, 2)
    c.circle(PAPER, sx, sy, 44)  # the raceways' grooves
    c.circle(DARK_STEEL, sx, sy, 40)
    c.ring(INK, sx, sy, 40, 2)
    c.rect(PAPER, 38, sy - 40, 262, sy + 40)
    c.circle(DARK_STEEL, sx, sy, 40)
    c.ring(INK, sx, sy, 40, 2)
    c.line(INK, 40, sy - 42, 260, sy - 42, 2)
    c.line(INK, 40, sy + 42, 260, sy + 42, 2)
    # The radial line and the line of contact 25 degrees from it.
    c.line(ACCENT, sx, sy - 100, sx, sy + 100, 1.5)
    phi = math.radians(25)
    dx, dy = 100 * math.sin(phi), 100 * math.cos(phi)
    c.line(ACCENT, sx - dx, sy + dy, sx + dx, sy - dy, 2.5)
    c.arc(ACCENT, sx, sy, 70, 2.5, 270, 295)
    text(c, ACCENT, sx + 30, sy - 118, 26, ["phi"], 3)


# ---- belt


def tangent_points(c1, r1, c2, r2, side):
    """The outer tangent's touch points on two circles (side +1 above, -1 below)."""
    dx, dy = c2[0] - c1[0], c2[1] - c1[1]
    d = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + side * (math.pi / 2 + math.asin((r1 - r2) / d))
    return ((c1[0] + r1 * math.cos(a), c1[1] + r1 * math.sin(a)), (c2[0] + r2 * math.cos(a), c2[1] + r2 * math.sin(a)))


def sheave(c, cx, cy, r):
    c.circle(STEEL, cx, cy, r)
    c.ring(INK, cx, cy, r, 2)
    c.ring(INK, cx, cy, r * 0.72, 1.5)
    c.circle(DARK_STEEL, cx, cy, r * 0.22)
    c.circle(PAPER, cx, cy, r * 0.09)


def belt(c):
    small, large = (100, 150), (305, 150)
    rs, rl = 48, 88
    for side in (1, -1):
        a, b = tangent_points(small, rs + 5, large, rl + 5, side)
        c.line(BELT, a[0], a[1], b[0], b[1], 9)
    c.ring(BELT, small[0], small[1], rs + 5, 9)
    c.ring(BELT, large[0], large[1], rl + 5, 9)
    sheave(c, small[0], small[1], rs)
    sheave(c, large[0], large[1], rl)
    # The driving sheave turns: an arrow around it.
    c.arc(TURN, small[0], small[1], rs + 24, 4, 200, 320)
    end = math.radians(320)
    tip = (small[0] + (rs + 24) * math.cos(end), small[1] + (rs + 24) * math.sin(end))
    back = math.radians(305)
    arrow_head(c, TURN, tip, (small[0] + (rs + 24) * math.cos(back), small[1] + (rs + 24) * math.sin(back)), 16)
    # Diameters across each sheave.
    dimension(c, ACCENT, (small[0], small[1] - rs), (small[0], small[1] + rs), 2.5, 10)
    dimension(c, ACCENT, (large[0], large[1] - rl), (large[0], large[1] + rl), 2.5, 12)
    # The centre distance below, with its extension lines.
    y = 285
    for x in (small[0], large[0]):
        c.line(ACCENT, x, small[1] + 12, x, y + 10, 1.5)
    dimension(c, ACCENT, (small[0], y), (large[0], y), 2.5, 12)


# ---- gearbox


def gear(c, x, shaft_y, r, w=26):
    """A gear in side view: its body with the pitch line dashed across the teeth."""
    c.rect(STEEL, x - w / 2, shaft_y - r, x + w / 2, shaft_y + r)
    c.frame(INK, x - w / 2, shaft_y - r, x + w / 2, shaft_y + r, 2)
    for y in (shaft_y - r + 7, shaft_y + r - 7):
        for k in range(3):
            c.line(INK, x - w / 2 + 3 + k * 8, y, x - w / 2 + 7 + k * 8, y, 1.2)


def shaft(c, x0, x1, y):
    c.rect(DARK_STEEL, x0, y - 5, x1, y + 5)
    c.frame(INK, x0, y - 5, x1, y + 5, 1.2)


def gearbox(c):
    top, bottom = 12, 238
    c.frame(INK, 70, top, 530, bottom, 3)  # the housing
    high, low = 78, 168  # input and output shafts, and the intermediate shaft
    shaft(c, 8, 250, high)
    shaft(c, 350, 592, high)
    shaft(c, 110, 490, low)
    # Stage 1: pinion on the input shaft, wheel on the intermediate shaft.
    gear(c, 200, high, 30)
    gear(c, 200, low, 60)
    # Stage 2: pinion on the intermediate shaft, wheel on the output shaft.
    gear(c, 400, low, 30)
    gear(c, 400, high, 60)
    # Bearings where the shafts pass the housing walls.
    for x in (70, 530):
        for y in (high, low):
            c.rect(PAPER, x - 7, y - 12, x + 7, y + 12)
            c.frame(INK, x - 7, y - 12, x + 7, y + 12, 1.5)
            c.line(INK, x - 7, y - 12, x + 7, y + 12, 1.2)
            c.line(INK, x - 7, y + 12, x + 7, y - 12, 1.2)
    # In and out.
    c.line(TURN, 10, high - 26, 48, high - 26, 3.5)
    arrow_head(c, TURN, (56, high - 26), (10, high - 26), 14)
    c.line(TURN, 548, high - 26, 584, high - 26, 3.5)
    arrow_head(c, TURN, (592, high - 26), (548, high - 26), 14)
    text(c, ACCENT, 229, 112, 24, ["1"], 3)
    text(c, ACCENT, 429, 112, 24, ["2"], 3)


PICTURES = [("bearing.png", 300, 500, bearing), ("belt.png", 420, 320, belt), ("gearbox.png", 600, 250, gearbox)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    for name, width, height, draw in PICTURES:
        c = Canvas(width, height, PAPER)
        draw(c)
        write_png(os.path.join(root, name), c.pixels())


if __name__ == "__main__":
    main()
