#!/usr/bin/python3
"""Writes the seed corpus of the page_analysis fuzz target."""
import os
import random
import struct
import sys


def header(width, height, flags, dpi=300):
    return struct.pack("<HHBB", width - 1, height - 1, flags, dpi // 4 if dpi != 300 else 0)


def rects(items):
    return b"".join(struct.pack("<HHHH", *r) for r in items)


def staff(x, y, w, lines=5, space=12, thick=2):
    return [(x, y + j * space, w, thick) for j in range(lines)]


def notes(x0, x1, y, space=12, step=30, rng=None):
    out = []
    for x in range(x0, x1, step):
        ny = y + rng.randrange(-2, 10) * space // 2
        out.append((x, ny, 14, 10))
        out.append((x + 12, ny - 40, 2, 45))
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(5)
    seeds = {}
    page = staff(40, 60, 520) + staff(40, 200, 520) + notes(60, 540, 60, rng=rng) + [(40, 60, 2, 190)]
    seeds["two-staves.bin"] = header(600, 320, 3) + rects(page)
    page = staff(40, 40, 520) + staff(40, 150, 520, lines=6, space=14) + staff(40, 300, 520, lines=1)
    page += [(x, 270, 2, 30) for x in range(60, 540, 40)] + [(100, 360, 300, 10)]
    seeds["tab-and-percussion.bin"] = header(600, 400, 3, 200) + rects(page)
    page = staff(20, 40, 300) + staff(20, 140, 300) + staff(360, 40, 200) + staff(360, 140, 200)
    seeds["split-system.bin"] = header(600, 260, 3) + rects(page)
    page = staff(30, 30, 500, lines=7, space=10) + staff(30, 160, 500, lines=10, space=10)
    seeds["many-lines.bin"] = header(560, 300, 3, 400) + rects(page)
    page = staff(0, 0, 700) + [(0, 0, 20, 400), (680, 0, 20, 400)] + staff(30, 200, 640)
    seeds["border.bin"] = header(700, 400, 3) + rects(page)
    seeds["empty.bin"] = header(300, 200, 1)
    seeds["black.bin"] = header(64, 64, 3) + rects([(0, 0, 64, 64)])
    width, height = 256, 120
    row_bytes = ((width + 31) // 8) & ~3
    raw = bytearray(b"\xff" * row_bytes * height)
    for y in range(20, 100, 9):
        for x in range(8, 248):
            raw[(height - 1 - y) * row_bytes + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
    seeds["raw-lines.bin"] = header(width, height, 1) + bytes(raw)
    seeds["raw-noise.bin"] = header(100, 80, 0) + bytes(rng.randrange(256) for _ in range(1200))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
