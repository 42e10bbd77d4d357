#!/usr/bin/python3
"""Writes the seed corpus of the property-block target, byte by byte from the
entry layouts of the property store (Source/Mac/MacMFC/Properties/):

    /usr/bin/python3 fuzz/property_blocks/make_seeds.py fuzz/property_blocks/corpus

A seed is the stream version (u16, big-endian) and the two blocks. The
target declares ids 0x101-0x109 in its local set and 0x201-0x209 in its
owner set: bool, int, dword, double, binary, string, file path, font, command.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402

CURRENT = 586


def be16(value):
    return struct.pack('>H', value)


def be32(value):
    return struct.pack('>i', value)


def string(text, version):
    data = text.encode()
    prefix = bytes([3]) if version >= 583 else b''
    return prefix + be16(len(data)) + data


def entry(prop_id, type_code, body=b''):
    return struct.pack('>I', prop_id) + type_code.encode() + body


def font(version, name='Times New Roman'):
    if version < 526:
        record = struct.pack('<5i8B', 10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + name.encode().ljust(32, b'\0')
        return be16(len(record)) + record
    return b''.join(be32(n) for n in (-13, 0, 0, 0, 700)) + bytes(8) + string(name, version)


def every_type(first, version):
    wide = version >= 528
    number = be32 if wide else (lambda n: bytes([n & 0xFF]))
    return (entry(first + 1, 'b', b'\x01')
            + entry(first + 2, 'i', number(-5 if wide else 5))
            + entry(first + 3, '2', be32(0xCCFF))
            + entry(first + 4, 'd', number(430))
            + entry(first + 5, 'a')
            + entry(first + 6, 's', string('Sonata in C', version))
            + entry(first + 7, 'p', string('/music/scores', version))
            + entry(first + 8, 'f', font(version))
            + struct.pack('>I', first + 9))  # a command: no body


def blocks(version, local, owner):
    return be16(version) + local + be32(0) + owner + be32(0)


SEEDS = {
    'current': blocks(CURRENT, every_type(0x100, CURRENT), every_type(0x200, CURRENT)),
    'byte-numbers-527': blocks(527, every_type(0x100, 527), every_type(0x200, 527)),
    'font-record-525': blocks(525, every_type(0x100, 525), b''),
    'unencoded-strings-582': blocks(582, every_type(0x100, 582), every_type(0x200, 582)),
    # Properties the target does not declare are read past by their types.
    'undeclared': blocks(CURRENT, every_type(0x300, CURRENT), every_type(0x400, CURRENT)),
    # Declared properties stored with other types.
    'retyped': blocks(CURRENT, entry(0x102, 's', string('seven', CURRENT)) + entry(0x106, 'i', be32(7))
                      + entry(0x108, 'b', b'\x00'), entry(0x201, 'f', font(CURRENT))),
    'unknown-type': blocks(CURRENT, entry(0x101, '?', b'\x00\x00'), every_type(0x200, CURRENT)),
    'cut-short': blocks(CURRENT, every_type(0x100, CURRENT), b'')[:60],
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
