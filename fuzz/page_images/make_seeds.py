#!/usr/bin/python3
"""Writes the seed corpus of the page-image list target, byte by byte from
the list's layout in a part record (Source/Score/PageImageList.h):

    /usr/bin/python3 fuzz/page_images/make_seeds.py fuzz/page_images/corpus

A seed is the stream version (u16, big-endian), then the list as the stream
stores it: a count (u16), then per slot a string (encoding byte 1 for
UTF-8, a u16 length, the bytes) and a page (u16). The stream's numbers are
big-endian.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402


def string(text, encoding=1):
    data = text.encode('utf-8')
    return bytes([encoding]) + struct.pack('>H', len(data)) + data


def page_list(slots, count=None, version=586):
    count = len(slots) if count is None else count
    body = struct.pack('>H', count)
    for path, page in slots:
        body += string(path) + struct.pack('>H', page)
    return struct.pack('>H', version) + body


SEEDS = {
    'two-pages': page_list([('/scans/sonata.tif', 1), ('/scans/sonata.tif', 2)]),
    'empty-slot': page_list([('', 0), ('scans/march p2.pdf', 2)]),
    'no-slots': page_list([]),
    'count-past-the-end': page_list([('a.tif', 1)], count=40000),
    'folder-parts': page_list([('../../etc/passwd', 1), ('C:\\Scans\\page.bmp', 3), ('/', 0)]),
    'cut': page_list([('/scans/sonata.tif', 1)])[:-3],
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
