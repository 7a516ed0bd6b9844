#!/usr/bin/env python3
"""Draws the device program's start picture SPLASH1.png: the name in block letters over a
measured curve. Only the standard library: the PNG is written by hand (zlib, struct)."""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 220, 120

# 5 x 7 block letters.
GLYPHS = {
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
}


def main(path):
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        colour = (int(20 + 30 * t), int(60 + 70 * t), int(120 + 80 * t))
        for x in range(WIDTH):
            pixels[y][x] = colour
    # A frame.
    for x in range(WIDTH):
        pixels[0][x] = pixels[HEIGHT - 1][x] = (255, 255, 255)
    for y in range(HEIGHT):
        pixels[y][0] = pixels[y][WIDTH - 1] = (255, 255, 255)
    # The name, 5 pixels a block.
    scale = 5
    text = "KESTO"
    text_width = len(text) * 6 * scale - scale
    left, top = (WIDTH - text_width) // 2, 18
    for i, letter in enumerate(text):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[top + row * scale + dy][left + (i * 6 + col) * scale + dx] = (255, 255, 255)
    # A damped oscillation, as a sensor would record it.
    previous = None
    for x in range(12, WIDTH - 12):
        t = (x - 12) / 28.0
        y = int(round(88 - 18 * math.exp(-t / 4.0) * math.cos(t * 2.2)))
        for yy in ([y] if previous is None else range(min(previous, y), max(previous, y) + 1)):
            pixels[yy][x] = (255, 210, 60)
        previous = y
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "SPLASH1.png")
