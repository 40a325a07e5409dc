"""Writes 8-bit indexed PNG files with the Python standard library alone."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def dac_to_8bit(c):
    """A 6-bit DAC value as the 8-bit value that the packer turns back into it."""
    return (c * 255 + 31) // 63


def write_indexed_png(path, width, height, pixels, palette6):
    """pixels: width*height colour numbers, row by row; palette6: 256 (r, g, b) of 0..63."""
    assert len(pixels) == width * height and len(palette6) == 256
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        raw.extend(pixels[y * width:(y + 1) * width])
    plte = bytearray()
    for r, g, b in palette6:
        for c in (r, g, b):
            assert 0 <= c <= 63, (r, g, b)
            plte.append(dac_to_8bit(c))
    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"PLTE", bytes(plte)))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(_chunk(b"IEND", b""))
