#!/usr/bin/python3
"""Writes the seed corpus of the page-layout library target, byte by byte
from the file's layout (Source/UI/PageLayoutLibrary.h, CPageTemplate):

    /usr/bin/python3 fuzz/page_layouts/make_seeds.py fuzz/page_layouts/corpus

A file is the header string "VER 008" (encoding byte 1, u16 length, bytes),
a count byte, then the records: width, height and the top, bottom, left and
right margins (i32), paper kind and orientation (u8), the name (a string),
the variant (u8) and the four adjustments (i32). Big-endian throughout.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402


def string(text, encoding=1):
    data = text.encode('utf-8')
    return bytes([encoding]) + struct.pack('>H', len(data)) + data


def layout(name, size=(60960, 86868), margins=(3429, 3429, 2286, 2286), paper=9, orientation=0, variant=0,
           adjust=(0, 0, 0, 0)):
    return (struct.pack('>6i', *size, *margins) + bytes([paper, orientation]) + string(name) + bytes([variant])
            + struct.pack('>4i', *adjust))


def library(layouts, count=None, header='VER 008'):
    count = len(layouts) if count is None else count
    return string(header) + bytes([count]) + b''.join(layouts)


A4 = layout('A4 portrait')
LETTER = layout('Letter landscape', size=(64008, 49530), paper=1, orientation=1, adjust=(-10, 20, 30, -40))

SEEDS = {
    'two-layouts': library([A4, LETTER]),
    'empty': library([]),
    'cut-inside-a-record': library([A4, LETTER])[:-7],
    'count-past-the-end': library([A4], count=255),
    'other-header': library([A4], header='VER 007'),
    'odd-values': library([layout('', size=(0, -1), margins=(2**31 - 1, -2**31, 0, 0), paper=255, orientation=7,
                                  variant=9)]),
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
