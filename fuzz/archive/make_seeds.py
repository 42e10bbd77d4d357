#!/usr/bin/python3
"""Writes the seed corpus of the archive target, byte by byte from the
archive format (see Source/Mac/MacMFC/IO/Archive.h):

    /usr/bin/python3 fuzz/archive/make_seeds.py fuzz/archive/corpus
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402


def u16(value):
    return struct.pack('<H', value)


def u32(value):
    return struct.pack('<I', value)


def new_class(name, schema=0):
    return u16(0xFFFF) + u16(schema) + u16(len(name)) + name.encode()


def class_ref(index):
    return u16(0x8000 | index)


def count(value):
    return u16(value) if value < 0xFFFF else u16(0xFFFF) + u32(value)


def string(text):
    data = text.encode()
    if len(data) < 0xFF:
        return bytes([len(data)]) + data
    if len(data) < 0xFFFF:
        return b'\xff' + u16(len(data)) + data
    return b'\xff' + u16(0xFFFF) + u32(len(data)) + data


def probe_body(byte, word, dword, text, raw, raw_count=None):
    return (bytes([byte]) + u16(word) + u32(dword) + string(text)
            + count(len(raw) if raw_count is None else raw_count) + raw)


SEEDS = {
    # A list of two probes and a null, then a back-reference to the second probe.
    'list-of-probes': new_class('CObList') + count(4)
        + new_class('CFuzzProbe', 1) + probe_body(1, 2, 3, 'Adagio', b'\x00\x01\x02')
        + class_ref(3) + probe_body(0xFF, 0xFFFF, 0xFFFFFFFF, '', b'')
        + u16(0)
        + u16(5),
    # Lists inside lists, one of them holding itself.
    'nested-lists': new_class('CObList') + count(2)
        + class_ref(1) + count(1) + class_ref(1) + count(0)
        + class_ref(1) + count(1) + u16(5),
    # The other serialisable classes of the library.
    'library-classes': new_class('CStringArray') + new_class('CDockState'),
    # Strings and counts in their long forms.
    'long-forms': new_class('CFuzzProbe', 1)
        + probe_body(7, 7, 7, 'x' * 300, b'y' * 40, raw_count=70000)
        + new_class('CObList') + u16(0xFFFF) + u32(0),
    # Object references and class tags in their 32-bit forms.
    'wide-tags': new_class('CObList') + count(2) + u16(0x7FFF) + u32(2) + u16(0x7FFF) + u32(0x80000001) + count(0),
    # Damaged: a list that promises more than it holds.
    'cut-short': new_class('CObList') + count(5) + new_class('CFuzzProbe', 1) + probe_body(1, 1, 1, 'a', b''),
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
