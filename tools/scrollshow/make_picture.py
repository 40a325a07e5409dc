#!/usr/bin/env python3
"""Draws the scrollshow picture: a northern lake at night under an aurora, with a moon, stars,
two ranges of hills and a small lit cabin on the shore. Its palette is laid out in ranges that
suit colour cycling; docs/content.md lists them.

    make_picture.py OUTPUT.png
"""

import math
import sys

from indexed_png import write_indexed_png

W, H = 320, 200

# Palette ranges (first colour, count).
SKY = (1, 40)          # top of the sky to the horizon
MOON = (41, 7)         # halo to disc
STARS = (48, 8)        # one twinkle cycle
TEXT = (56, 16)        # the glyph colours: 58, 60, 63 and 69 among them
WATER = (72, 32)       # one wave period of the lake
GLINT = (104, 16)      # the moon's reflection
FAR_HILLS = (120, 16)
NEAR_HILLS = (136, 16)
FOREST = (152, 16)
AURORA = (184, 32)     # one ripple of the aurora curtain
WINDOWS = (216, 8)     # cabin window flicker
CABIN = (224, 8)


def lerp(a, b, t):
    return a + (b - a) * t


def ramp(c0, c1, t):
    return tuple(int(round(lerp(x, y, t))) for x, y in zip(c0, c1))


def build_palette():
    pal = [(0, 0, 0)] * 256
    first, n = SKY
    for i in range(n):
        t = i / (n - 1)
        pal[first + i] = ramp((0, 0, 6), (14, 8, 26), t ** 1.4)
    first, n = MOON
    for i in range(n):
        pal[first + i] = ramp((16, 14, 28), (63, 62, 52), (i / (n - 1)) ** 0.8)
    first, n = STARS
    for i in range(n):
        b = 0.5 + 0.5 * math.cos(2 * math.pi * i / n)
        pal[first + i] = ramp((14, 14, 24), (63, 63, 63), b)
    # Text: dark red through orange and yellow to near white; the four glyph colours sit at
    # 58, 60, 63 and 69.
    first, n = TEXT
    stops = [(56, (24, 2, 0)), (58, (44, 10, 0)), (60, (63, 30, 0)), (63, (63, 52, 8)),
             (69, (63, 63, 48)), (71, (63, 63, 63))]
    for (a, ca), (b, cb) in zip(stops, stops[1:]):
        for c in range(a, b + 1):
            pal[c] = ramp(ca, cb, (c - a) / (b - a))
    first, n = WATER
    for i in range(n):
        w = 0.5 + 0.5 * math.sin(2 * math.pi * i / n)
        pal[first + i] = ramp((1, 3, 10), (8, 16, 30), w)
    first, n = GLINT
    for i in range(n):
        w = 0.5 + 0.5 * math.sin(2 * math.pi * i / n)
        pal[first + i] = ramp((10, 14, 26), (58, 56, 40), w ** 2)
    first, n = FAR_HILLS
    for i in range(n):
        pal[first + i] = ramp((4, 4, 14), (10, 9, 22), i / (n - 1))
    first, n = NEAR_HILLS
    for i in range(n):
        pal[first + i] = ramp((1, 3, 6), (5, 9, 14), i / (n - 1))
    first, n = FOREST
    for i in range(n):
        pal[first + i] = ramp((0, 2, 2), (3, 8, 6), i / (n - 1))
    first, n = AURORA
    for i in range(n):
        w = 0.5 + 0.5 * math.sin(2 * math.pi * i / n)
        pal[first + i] = ramp((2, 10, 12), (16, 63, 34), w ** 1.5)
    first, n = WINDOWS
    for i in range(n):
        w = 0.75 + 0.25 * math.sin(2 * math.pi * i / n)
        pal[first + i] = ramp((30, 14, 0), (63, 50, 16), w)
    first, n = CABIN
    for i in range(n):
        pal[first + i] = ramp((6, 3, 2), (18, 10, 6), i / (n - 1))
    pal[255] = (63, 63, 63)
    return pal


class Rng:
    """A small linear congruential generator, so that the picture is the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state

    def uniform(self):
        return self.next() / 0x7FFFFFFF


HORIZON = 128  # first row of the lake


def hill_line(x, base, amplitudes, phases):
    y = base
    for (amp, freq), ph in zip(amplitudes, phases):
        y -= amp * math.sin(x * freq + ph)
    return y


def draw(pal):
    px = bytearray(W * H)
    rng = Rng(1993)
    moon_x, moon_y, moon_r = 252, 34, 13

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[y * W + x] = c

    # Sky, with a little dither between the gradient steps.
    first, n = SKY
    for y in range(HORIZON):
        for x in range(W):
            t = y / (HORIZON - 1) * (n - 1) + (rng.uniform() - 0.5) * 0.9
            px[y * W + x] = first + max(0, min(n - 1, int(t)))

    # Aurora: curtains of vertical rays whose colour index runs along the band, so cycling
    # ripples them; it fades out towards its lower edge and leaves the moon clear.
    first, n = AURORA
    rays = [0.0] * W
    level = 0.5
    for x in range(W):
        level = 0.7 * level + 0.3 * rng.uniform()
        rays[x] = level
    for x in range(W):
        centre = 40 + 12 * math.sin(x * 0.019 + 0.6) + 5 * math.sin(x * 0.057 + 1.3)
        height = 30 + 8 * math.sin(x * 0.031 + 0.4)
        for y in range(0, HORIZON):
            d = (y - centre) / height
            if not -1.0 < d < 0.3 or math.hypot(x - moon_x, y - moon_y) < moon_r + 10:
                continue
            profile = (d + 1.0) / 1.3 if d < 0.3 else 0.0
            strength = profile ** 2 * (0.35 + 0.65 * rays[x]) * (0.75 + 0.25 * math.sin(x * 0.013))
            if strength > 0.12 + 0.45 * rng.uniform():
                phase = (y * 0.5 + 9 * math.sin(x * 0.045) + x * 0.15) % n
                px[y * W + x] = first + int(phase)

    # Moon with its halo.
    first, n = MOON
    for y in range(moon_y - 30, moon_y + 31):
        for x in range(moon_x - 30, moon_x + 31):
            d = math.hypot(x - moon_x, y - moon_y)
            if d <= moon_r:
                shade = 1.0 - 0.25 * max(0.0, (x - moon_x + 4) / moon_r)  # a soft terminator
                crater = (x - moon_x + 4) ** 2 + (y - moon_y - 3) ** 2 < 10 or \
                         (x - moon_x - 3) ** 2 + (y - moon_y + 4) ** 2 < 6
                level = int((n - 1) * shade) - (1 if crater else 0)
                put(x, y, first + max(2, min(n - 1, level)))
            elif d <= moon_r + 12 and rng.uniform() < (1 - (d - moon_r) / 12) ** 1.5:
                put(x, y, first + (1 if d < moon_r + 5 else 0))

    # Stars: each takes a place in the twinkle cycle; a few bright ones get a cross.
    first, n = STARS
    for _ in range(150):
        x, y = int(rng.uniform() * W), int(rng.uniform() * (HORIZON - 14))
        if math.hypot(x - moon_x, y - moon_y) < moon_r + 14:
            continue
        c = first + int(rng.uniform() * n)
        put(x, y, c)
        if rng.uniform() < 0.12:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                put(x + dx, y + dy, first + (c - first + n // 2) % n)

    # Far hills, then near hills with a lighter rim, then a forested shore.
    def fill_hills(rng_range, base, waves, phases, rim):
        first, n = rng_range
        for x in range(W):
            top = int(hill_line(x, base, waves, phases))
            for y in range(max(0, top), HORIZON):
                depth = (y - top) / max(1, HORIZON - top)
                level = int((1 - depth) * (n - 1) * 0.7 + rng.uniform() * 2)
                if y - top < rim:
                    level = n - 1
                px[y * W + x] = first + max(0, min(n - 1, level))

    fill_hills(FAR_HILLS, 104, [(12, 0.018), (6, 0.05), (2, 0.13)], [0.5, 2.0, 1.1], 1)
    fill_hills(NEAR_HILLS, 118, [(7, 0.027), (4, 0.071), (1.5, 0.19)], [2.4, 0.3, 0.8], 1)
    first, n = FOREST
    x = 0
    while x < W:
        tree_h = 5 + int(rng.uniform() * 9)
        base = HORIZON - 1
        for dy in range(tree_h):
            half = int((dy / tree_h) * 3.2) + (1 if dy == tree_h - 1 else 0)
            for dx in range(-half, half + 1):
                shade = first + max(0, min(n - 1, 2 + int(rng.uniform() * 3) + (dx < 0)))
                put(x + dx, base - tree_h + 1 + dy, shade)
        for y in range(base - 2, HORIZON):
            for dx in range(-4, 5):
                put(x + dx, y, first + 1)
        x += 3 + int(rng.uniform() * 5)

    # A cabin on the left shore with two windows.
    cx, cy = 54, HORIZON - 1
    first, n = CABIN
    for y in range(cy - 9, cy + 1):
        for x in range(cx - 9, cx + 10):
            put(x, y, first + 2 + (x + y) % 2)
    for y in range(cy - 15, cy - 9):
        half = (y - (cy - 15)) * 10 // 6 + 1
        for x in range(cx - half, cx + half + 1):
            put(x, y, first + 5 - (1 if x < cx else 0))
    for x in range(cx + 5, cx + 8):
        for y in range(cy - 19, cy - 13):
            put(x, y, first + 1)
    wfirst, wn = WINDOWS
    for wx in (cx - 6, cx + 2):
        for y in range(cy - 6, cy - 2):
            for x in range(wx, wx + 4):
                put(x, y, wfirst + (x + 2 * y) % wn)

    # The lake: colour indices run along wave fronts, so cycling the range moves the waves;
    # the hills and the moon are mirrored with a ripple, and the moon leaves a glinting path.
    wfirst, wn = WATER
    gfirst, gn = GLINT
    for y in range(HORIZON, H):
        depth = (y - HORIZON + 1) / (H - HORIZON)
        for x in range(W):
            ripple = math.sin(y * 0.9 + x * 0.05) * (1 + 3 * depth)
            phase = (y * (3.5 - 1.5 * depth) + x * 0.09 + 3 * math.sin(x * 0.04 + y * 0.3)) % wn
            c = wfirst + int(phase)
            mirror_y = 2 * HORIZON - y - 1 - int(depth * 6)
            mx = int(x + ripple)
            if 0 <= mirror_y < HORIZON and 0 <= mx < W:
                above = px[mirror_y * W + mx]
                if NEAR_HILLS[0] <= above < FOREST[0] + FOREST[1] or \
                        CABIN[0] <= above < CABIN[0] + CABIN[1]:
                    if rng.uniform() < 0.75 - 0.4 * depth:
                        c = FOREST[0] + (above - FOREST[0]) % 3 if above >= FOREST[0] else \
                            NEAR_HILLS[0] + 1
                elif WINDOWS[0] <= above < WINDOWS[0] + WINDOWS[1]:
                    c = above
            spread = 4 + 30 * depth
            if abs(x - moon_x - ripple * 2) < spread and rng.uniform() < 0.55 - 0.35 * depth:
                c = gfirst + int((y * 2.7 + x * 0.5) % gn)
            px[y * W + x] = c
    return px


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "picture.png"
    pal = build_palette()
    write_indexed_png(out, W, H, draw(pal), pal)


if __name__ == "__main__":
    main()
