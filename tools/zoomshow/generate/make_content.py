#!/usr/bin/env python3
"""Makes the zoomshow pictures and sample: python3 make_content.py OUTPUT_DIR

Every picture uses the one palette defined here (colour 0 black). The output is committed under
content/zoomshow/; run this again after changing it.
"""

import math
import os
import random
import struct
import sys
import wave

from indexed_canvas import Canvas, star_points, write_png

# --- The palette, in 6-bit DAC levels ---------------------------------------------------------

BLACK, WHITE, LIGHT_GREY, GREY, DARK_GREY = 0, 1, 2, 3, 4
RED, ORANGE, YELLOW, GREEN, CYAN, BLUE, PURPLE = 5, 6, 7, 8, 9, 10, 11
SKIN, SKIN_DARK, BROWN, DARK_BROWN = 12, 13, 14, 15
SKY, FIRE, LEAF, STEEL, MAGENTA, GOLD, TEAL, HUES = 16, 48, 80, 112, 144, 176, 208, 240
RAMP = 32


def ramp(stops, count):
    """count colours through the (r, g, b) stops, evenly spaced."""
    out = []
    for i in range(count):
        t = i / (count - 1) * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        out.append(tuple(round(a + (b - a) * f) for a, b in zip(stops[k], stops[k + 1])))
    return out


def make_palette():
    colours = [(0, 0, 0), (63, 63, 63), (48, 48, 48), (32, 32, 32), (16, 16, 16),
               (60, 8, 8), (63, 36, 4), (63, 60, 12), (12, 52, 12), (12, 56, 60),
               (10, 18, 60), (40, 12, 52), (60, 46, 36), (46, 30, 22), (36, 22, 10), (20, 12, 6)]
    colours += ramp([(0, 0, 8), (4, 8, 30), (20, 36, 60), (56, 60, 63)], RAMP)      # sky
    colours += ramp([(12, 0, 0), (48, 6, 0), (63, 36, 0), (63, 60, 20), (63, 63, 56)], RAMP)
    colours += ramp([(0, 8, 0), (6, 32, 6), (24, 56, 16), (52, 63, 40)], RAMP)      # leaf
    colours += ramp([(4, 4, 6), (34, 34, 38), (63, 63, 63)], RAMP)                   # steel
    colours += ramp([(8, 0, 12), (36, 4, 40), (63, 24, 56), (63, 52, 63)], RAMP)     # magenta
    colours += ramp([(16, 8, 0), (44, 28, 4), (63, 52, 16), (63, 63, 44)], RAMP)     # gold
    colours += ramp([(0, 8, 10), (4, 36, 40), (30, 63, 60), (56, 63, 63)], RAMP)     # teal
    for i in range(16):                                                               # hues
        h = i / 16 * 6
        k, f = int(h), h - int(h)
        r, g, b = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][k]
        colours.append((round(63 * r), round(63 * g), round(63 * b)))
    assert len(colours) == 256
    return colours


def to_rgb8(dac):
    return tuple((c * 255 + 31) // 63 for c in dac)


def ramp_colour(base, t):
    """The colour of a 32-step ramp at t in 0..1."""
    return base + max(0, min(RAMP - 1, int(t * (RAMP - 1) + 0.5)))


# --- Lettering --------------------------------------------------------------------------------

GLYPHS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    " ": ["....."] * 7,
}


def draw_text(canvas, text, x, y, scale, colour_at):
    for ch in text:
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(row):
                if cell == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            px, py = x + gx * scale + sx, y + gy * scale + sy
                            canvas.set(px, py, colour_at(px, py))
        x += 6 * scale


def text_width(text, scale):
    return len(text) * 6 * scale - scale


# --- The pictures -----------------------------------------------------------------------------

def first_zoom():
    """The title, 195 x 60: ZOOMSHOW in fire over a night sky."""
    c = Canvas(195, 60)
    c.shade(lambda x, y: True, lambda x, y: ramp_colour(SKY, 0.05 + 0.35 * y / 60))
    rnd = random.Random(4)
    for _ in range(40):
        c.set(rnd.randrange(195), rnd.randrange(60), rnd.choice([WHITE, LIGHT_GREY, GREY]))
    title, scale = "ZOOMSHOW", 4
    x0 = (195 - text_width(title, scale)) // 2
    draw_text(c, title, x0 + 2, 8, scale, lambda x, y: DARK_BROWN)  # shadow, filled over below
    draw_text(c, title, x0, 6, scale, lambda x, y: ramp_colour(FIRE, 1.0 - (y - 6) / 30))
    c.outline(set(range(FIRE, FIRE + RAMP)), RED)
    sub = "VGA + SB 1993"
    draw_text(c, sub, (195 - text_width(sub, 1)) // 2, 44, 1,
              lambda x, y: ramp_colour(TEAL, 0.9 - (y - 44) / 14))
    c.fill_rect(20, 54, 175, 55, ramp_colour(MAGENTA, 0.7))
    return c


def second_zoom():
    """A tall figure, 71 x 163: a rocket standing on its flame."""
    c = Canvas(71, 163)
    c.shade(lambda x, y: True, lambda x, y: ramp_colour(SKY, 0.02 + 0.3 * y / 163))
    rnd = random.Random(9)
    for _ in range(30):
        c.set(rnd.randrange(71), rnd.randrange(163), rnd.choice([WHITE, LIGHT_GREY]))
    cx = 35.5
    # Body: a cylinder shaded across its width, with a nose cone.
    body = lambda x: ramp_colour(STEEL, 0.95 - abs(x - cx + 4) / 20)
    c.fill_polygon([(cx - 13, 40), (cx + 13, 40), (cx + 13, 120), (cx - 13, 120)],
                   lambda x, y: body(x))
    c.fill_polygon([(cx - 13, 40), (cx, 6), (cx + 13, 40)],
                   lambda x, y: ramp_colour(FIRE, 0.35 + 0.3 * (1 - abs(x - cx) / 13)))
    c.fill_rect(int(cx - 13), 60, int(cx + 14), 63, RED)
    c.fill_rect(int(cx - 13), 104, int(cx + 14), 107, RED)
    # Window.
    c.fill_ellipse(cx, 78, 8, 8, STEEL + 4)
    c.fill_ellipse(cx, 78, 6, 6, lambda x, y: ramp_colour(TEAL, 0.9 - ((x - cx + 2) ** 2 + (y - 76) ** 2) / 60))
    # Fins and nozzle.
    for side in (-1, 1):
        c.fill_polygon([(cx + side * 13, 96), (cx + side * 26, 124), (cx + side * 26, 134),
                        (cx + side * 13, 120)], RED)
    c.fill_polygon([(cx - 8, 120), (cx + 8, 120), (cx + 11, 128), (cx - 11, 128)], STEEL + 8)
    # Flame, hottest at the nozzle.
    c.fill_polygon([(cx - 10, 128), (cx + 10, 128), (cx + 4, 150), (cx, 162), (cx - 4, 150)],
                   lambda x, y: ramp_colour(FIRE, 1.0 - (y - 128) / 38 - abs(x - cx) / 30))
    c.outline(set(range(STEEL, STEEL + RAMP)) | {RED}, DARK_GREY)
    return c


def stamp():
    """The stamp, 43 x 35: a gold star, transparent around it."""
    c = Canvas(43, 35)
    points = star_points(21.5, 18.5, 18, 7.5)
    c.fill_polygon(points, lambda x, y: ramp_colour(
        GOLD, 1.0 - math.hypot(x - 17, y - 13) / 22))
    c.outline(set(range(GOLD, GOLD + RAMP)), DARK_BROWN)
    c.set(17, 13, WHITE)
    c.set(16, 13, WHITE)
    c.set(17, 12, WHITE)
    return c


def rising():
    """The rising picture, 175 x 150: a striped sun behind mountains, transparent around them."""
    c = Canvas(175, 150)
    cx, cy, r = 87.5, 76, 62

    def sun(x, y):
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return False
        band = y - cy
        # The lower half is cut into thinning stripes.
        if band > 4:
            period = 12
            gap = 1 + int(6 * band / r)
            if (band % period) < gap:
                return False
        return True

    c.shade(sun, lambda x, y: ramp_colour(FIRE, 0.98 - (y - (cy - r)) / (2 * r) * 0.8))
    # Rays around the disc.
    for i in range(16):
        a = i * math.pi / 8 + math.pi / 16
        if math.sin(a) > 0.3:
            continue  # none under the horizon
        c.line(cx + (r + 5) * math.cos(a), cy + (r + 5) * math.sin(a),
               cx + (r + 14) * math.cos(a), cy + (r + 14) * math.sin(a), ramp_colour(FIRE, 0.8), 2.2)
    # Mountains across the bottom, lit from the sun.
    ridge = [(0, 150), (0, 120), (22, 100), (38, 112), (62, 88), (84, 110), (104, 96),
             (126, 118), (148, 92), (175, 114), (175, 150)]
    c.fill_polygon(ridge, lambda x, y: ramp_colour(MAGENTA, 0.5 - (y - 88) / 130))
    c.fill_polygon([(62, 88), (70, 96), (66, 98), (58, 93)], ramp_colour(MAGENTA, 0.9))
    c.fill_polygon([(148, 92), (156, 100), (150, 101), (143, 97)], ramp_colour(MAGENTA, 0.9))
    return c


def bird_frame(wing):
    """One frame, 83 x 69: a bird in a window of sky; wing is -1 up, 1 down, 0 level."""
    c = Canvas(83, 69)
    c.shade(lambda x, y: True, lambda x, y: ramp_colour(SKY, 0.55 + 0.3 * y / 69))
    c.fill_rect(0, 0, 83, 2, STEEL + 20)
    c.fill_rect(0, 66, 83, 69, STEEL + 20)
    c.fill_rect(0, 0, 2, 69, STEEL + 20)
    c.fill_rect(81, 0, 83, 69, STEEL + 20)
    # A cloud drifting behind, a little further on in each frame.
    shift = {-1: 0, 1: 3, 0: 6}[wing]
    for ex, ey, rx, ry in ((20, 54, 12, 5), (30, 50, 10, 6), (40, 55, 11, 4)):
        c.fill_ellipse(ex + shift, ey, rx, ry, WHITE)
    bx, by = 41.5, 34 + wing * 2  # the body bobs against the wing beat
    tip_y = by + wing * 20
    for side in (-1, 1):
        c.fill_polygon([(bx - 2 * side, by - 4), (bx - 30 * side, tip_y),
                        (bx - 14 * side, by + 5 + wing * 6)],
                       lambda x, y: ramp_colour(STEEL, 0.35 + 0.2 * (y - tip_y) / 20))
    c.fill_ellipse(bx, by + 1, 11, 6, lambda x, y: ramp_colour(STEEL, 0.75 - (y - by) / 20))
    c.fill_ellipse(bx + 11, by - 3, 5, 4, STEEL + 24)
    c.fill_polygon([(bx + 15, by - 4), (bx + 22, by - 2), (bx + 15, by - 1)], ORANGE)
    c.set(int(bx + 12), int(by - 4), BLACK)
    c.fill_polygon([(bx - 10, by), (bx - 19, by - 3), (bx - 18, by + 4)], STEEL + 10)
    return c


def palette_swatch(count):
    c = Canvas(128, 128)
    for i in range(count):
        c.fill_rect((i % 16) * 8, (i // 16) * 8, (i % 16) * 8 + 8, (i // 16) * 8 + 8, i)
    return c


# --- The sample -------------------------------------------------------------------------------

RATE = 6500
SAMPLES = 25538


def note(freq, t):
    """A bright tone with a few odd harmonics and a slight vibrato, below half the rate."""
    phase = 2 * math.pi * freq * t + 0.015 * freq / 50 * math.sin(2 * math.pi * 5.5 * t)
    value = 0.0
    for n, weight in ((1, 1.0), (2, 0.35), (3, 0.45), (5, 0.2)):
        if freq * n < RATE / 2:
            value += weight * math.sin(n * phase)
    return value / 2.0


def sample():
    """A rising arpeggio into a held chord that swells and dies away: about 3.9 s."""
    rnd = random.Random(1993)
    out = []
    arpeggio = [261.63, 329.63, 392.00, 523.25, 659.25]
    chord = [261.63, 329.63, 392.00, 523.25]
    step = 0.22
    for i in range(SAMPLES):
        t = i / RATE
        v = 0.0
        for k, f in enumerate(arpeggio):
            start = k * step
            if t >= start:
                age = t - start
                env = min(1.0, age / 0.005) * math.exp(-age * 3.2)
                v += 0.5 * env * note(f, t)
        chord_start = len(arpeggio) * step
        if t >= chord_start:
            age = t - chord_start
            swell = min(1.0, age / 0.25) * math.exp(-age * 1.1)
            for f in chord:
                v += 0.3 * swell * note(f * (1 + 0.002 * math.sin(2 * math.pi * 0.7 * age)), t)
        # A short whoosh of noise at the very start.
        if t < 0.3:
            v += 0.25 * (1 - t / 0.3) * (rnd.random() * 2 - 1)
        fade_out = min(1.0, (SAMPLES - 1 - i) / (0.06 * RATE))
        out.append(v * fade_out)
    peak = max(abs(v) for v in out)
    return bytes(max(0, min(255, 128 + round(100 * v / peak))) for v in out)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out_dir, exist_ok=True)
    palette = [to_rgb8(c) for c in make_palette()]
    pictures = {
        "palette.png": palette_swatch(256),
        "first-zoom.png": first_zoom(),
        "second-zoom.png": second_zoom(),
        "stamp.png": stamp(),
        "rising.png": rising(),
        "frame1.png": bird_frame(-1),
        "frame2.png": bird_frame(1),
        "frame3.png": bird_frame(0),
    }
    for name, canvas in pictures.items():
        write_png(os.path.join(out_dir, name), canvas, palette)
    with wave.open(os.path.join(out_dir, "sample.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(sample())


if __name__ == "__main__":
    main()
