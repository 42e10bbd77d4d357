"""Draws the samples of a sample file as a grid picture, one row per class:
  /usr/bin/python3 tools/trainer/show_samples.py FILE.glys OUT.png [per class]"""
import struct
import sys

import numpy as np
from PIL import Image


def read(path):
    data = open(path, "rb").read()
    assert data[:4] == b"GLYS"
    count = struct.unpack_from("<I", data, 8)[0]
    out = []
    for i in range(count):
        off = 12 + i * 845
        label, group = struct.unpack_from("<HH", data, off)
        pixels = np.frombuffer(data, dtype=np.uint8, count=841, offset=off + 4).reshape(29, 29)
        out.append((label, pixels))
    return out


def main():
    samples = read(sys.argv[1])
    per = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    by = {}
    for label, p in samples:
        by.setdefault(label, []).append(p)
    labels = sorted(by)
    grid = np.full((len(labels) * 31, per * 31), 128, dtype=np.uint8)
    for r, label in enumerate(labels):
        step = max(1, len(by[label]) // per)
        for c, p in enumerate(by[label][::step][:per]):
            grid[r * 31:r * 31 + 29, c * 31:c * 31 + 29] = p
    Image.fromarray(grid).resize((grid.shape[1] * 2, grid.shape[0] * 2), Image.NEAREST).save(sys.argv[2])
    print({label: len(by[label]) for label in labels})


if __name__ == "__main__":
    main()
