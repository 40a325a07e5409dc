"""A small indexed-colour canvas and an indexed PNG writer (Python 3 standard library only)."""

import math
import struct
import zlib


class Canvas:
    """width x height palette indices, row-major; drawing clips at the edges."""

    def __init__(self, width, height, fill=0):
        self.width = width
        self.height = height
        self.pixels = bytearray([fill]) * (width * height)

    def set(self, x, y, colour):
        x, y = int(x), int(y)
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y * self.width + x] = colour

    def shade(self, test, colour_at):
        """Sets every pixel whose centre passes test(x, y) to colour_at(x, y)."""
        for y in range(self.height):
            for x in range(self.width):
                cx, cy = x + 0.5, y + 0.5
                if test(cx, cy):
                    self.pixels[y * self.width + x] = colour_at(cx, cy)

    def fill_polygon(self, points, colour_at):
        if not callable(colour_at):
            value = colour_at
            colour_at = lambda x, y: value
        self.shade(lambda x, y: inside_polygon(points, x, y), colour_at)

    def fill_ellipse(self, cx, cy, rx, ry, colour_at):
        if not callable(colour_at):
            value = colour_at
            colour_at = lambda x, y: value
        self.shade(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour_at)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        half = width / 2.0

        def near(x, y):
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy or 1e-9
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= half * half

        self.shade(near, lambda x, y: colour)

    def outline(self, inside_colours, outline_colour):
        """Draws outline_colour on every pixel outside inside_colours that touches one of them."""
        marks = []
        for y in range(self.height):
            for x in range(self.width):
                if self.get(x, y) in inside_colours:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < self.width and 0 <= ny < self.height and \
                            self.get(nx, ny) in inside_colours:
                        marks.append((x, y))
                        break
        for x, y in marks:
            self.set(x, y, outline_colour)


def inside_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        xa, ya = points[i]
        xb, yb = points[(i + 1) % n]
        if (ya > y) != (yb > y):
            cross = xa + (y - ya) * (xb - xa) / (yb - ya)
            if x < cross:
                inside = not inside
    return inside


def star_points(cx, cy, outer, inner, tips=5, turn=-math.pi / 2):
    points = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / tips
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, canvas, palette_rgb8):
    """An 8-bit palette PNG; palette_rgb8 is a list of 256 (r, g, b) tuples."""
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)
        raw += canvas.pixels[y * canvas.width:(y + 1) * canvas.width]
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 3, 0, 0, 0)
    plte = bytes(c for rgb in palette_rgb8 for c in rgb)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"PLTE", plte))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(_chunk(b"IEND", b""))
