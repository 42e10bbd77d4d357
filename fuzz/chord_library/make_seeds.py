#!/usr/bin/python3
"""Writes the seed corpus of the chord-library target, byte by byte from the
library file's layout (Source/Score/GuchLibrary.h):

    /usr/bin/python3 fuzz/chord_library/make_seeds.py fuzz/chord_library/corpus

A file is "glib", the version (u32) and the record count (i32), little-endian,
then the records: 56 bytes from version 3 on, 70 bytes (14 of their own, then
the 56) before it.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402


def record(root=1, tonality=b"", extension=b"", augmentation=b"", grid=0x65, first=1, words=()):
    data = bytes([root, 0]) + tonality.ljust(4, b"\0") + extension.ljust(6, b"\0") + augmentation.ljust(10, b"\0")
    data += bytes([grid, first]) + b"".join(struct.pack("<H", w) for w in words).ljust(32, b"\0")
    assert len(data) == 56
    return data


def library(version, count, body, tag=b"glib"):
    return tag + struct.pack("<Ii", version, count) + body


C = record(words=(0x20, 0x13, 0x12, 0x10, 0x11, 0x10))
F = record(root=4, tonality=b"m", grid=0x65, first=0x81, words=(0x5191, 0x13, 0x13, 0x11, 0x11, 0x11))
G7 = record(root=5, extension=b"7", grid=0x45, first=3, words=(0x3191, 0x12, 0x11, 0x12))
OLD = b"x" * 14

SEEDS = {
    'current': library(3, 3, C + F + G7),
    'empty': library(3, 0, b""),
    'version-1-barres': library(1, 2, OLD + F + OLD + record(words=(0x5293,))),
    'version-2': library(2, 1, OLD + G7),
    'old-cut': library(0, 3, OLD + C + OLD[:5]),
    'current-cut': library(3, 2, C),
    'negative-count': library(3, -1, C),
    'foreign': library(3, 1, C, tag=b"GLIB"),
    'future-version': library(4, 1, C),
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
