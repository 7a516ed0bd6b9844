#!/usr/bin/env python3
"""Draws the pictures of the interface descriptions (Bexil4.png, Bexil16.png, Sound.png,
Demo.png): the box's body with a socket under each of its positions, read from the .box
files. Only the standard library: the PNG is written by hand (zlib, struct).
    make_box_pictures.py <Boxes folder> <Resources folder>"""
import configparser
import os
import struct
import sys
import zlib

BOXES = {"Bexil4.box": "Bexil4.png", "Bexil16.box": "Bexil16.png", "Sound.box": "Sound.png", "Demo.box": "Demo.png"}
MAX_W, MAX_H = 314, 190
BODY, EDGE, SOCKET, WHITE = (214, 222, 230), (70, 84, 100), (40, 40, 48), (255, 255, 255)


def positions(path):
    ini = configparser.ConfigParser(strict=False, interpolation=None, inline_comment_prefixes=(";",))
    with open(path, encoding="latin-1") as f:
        ini.read_string(f.read())
    count = int(ini.get("Description", "Positions", fallback="0"))
    places = []
    for n in range(1, count + 1):
        section = "Position%d" % n
        if ini.has_section(section):
            places.append((int(ini.get(section, "x", fallback="0")), int(ini.get(section, "y", fallback="0"))))
    return places


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw(places):
    width = min(MAX_W, max([x + 30 for x, _ in places] + [120]))
    height = min(MAX_H, max([y + 30 for _, y in places] + [80]))
    pixels = [[WHITE] * width for _ in range(height)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1)):
                pixels[y][x] = colour

    # The body, with a darker edge, below the shelf's first row and as wide as the position
    # windows over it, which keep clear of the shelf's first columns.
    top = min([y - 30 for _, y in places] + [height - 60])
    top = max(0, top)
    left = max(4, min([x - 23 for x, _ in places], default=4))
    right = min(width - 4, max([x + 22 for x, _ in places], default=width - 4))
    fill(left, top, right, height - 2, EDGE)
    fill(left + 2, top + 2, right - 2, height - 4, BODY)
    for x, y in places:
        fill(x - 9, min(y + 19, height - 8), x + 9, min(y + 24, height - 4), SOCKET)
    return pixels


def main(boxes, resources):
    os.makedirs(resources, exist_ok=True)
    for box, picture in BOXES.items():
        write_png(os.path.join(resources, picture), draw(positions(os.path.join(boxes, box))))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
