#!/usr/bin/python3
"""Writes the seed corpus of the trained text data target, byte by byte from
the data file's layout (Source/Recognition/ocr/TextOcrData.h and .cpp):

    /usr/bin/python3 fuzz/text_ocr_data/make_seeds.py fuzz/text_ocr_data/corpus

A file is "QVTXOCR1", the machine count (u32, 133), then each machine: its
name's length (u8) and name, l, the two model labels and the two vector
counts (i32 each, the counts adding up to l), rho (f64), l x 183 support
vector values and l coefficients (f64); then 133 x 183 class ranges (i32),
the digit model (69 scales, 69 offsets, 690 weights, 10 biases as f64, 20 x
183 aspect ranges as i32) and the italic model (182 scales, offsets and
weights, one bias, f64). Native byte order (little-endian), nothing after.
The smallest machines (one support vector) keep the seeds near 300 KB.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from seedwriter import write_seeds  # noqa: E402

F = 183


def doubles(values):
    return b''.join(struct.pack('<d', v) for v in values)


def ints(values):
    return b''.join(struct.pack('<i', v) for v in values)


def machine(k, vectors=1, labels=(1, -1), counts=None, name=None):
    name = (name if name is not None else f'CSVM{k}').encode()
    counts = counts if counts is not None else (vectors, 0)
    return (bytes([len(name)]) + name + ints([vectors, labels[0], labels[1], counts[0], counts[1]])
            + doubles([0.25 * k]) + doubles([float(k % 7)] * (vectors * F)) + doubles([1.5] * vectors))


def data_file(machines, count=133, tail=b''):
    body = b'QVTXOCR1' + struct.pack('<I', count) + b''.join(machines)
    body += ints([7] * (133 * F))
    body += doubles([0.5] * 69) + doubles([-0.5] * 69) + doubles([2.0] * 690) + doubles([1.0] * 10)
    body += ints([3] * (20 * F))
    body += doubles([1.0] * 182) + doubles([0.0] * 182) + doubles([-1.0] * 182) + doubles([4.0])
    return body + tail


SMALLEST = [machine(k) for k in range(133)]

SEEDS = {
    'smallest': data_file(SMALLEST),
    'two-vectors': data_file(SMALLEST[:5] + [machine(5, vectors=2, counts=(1, 1))] + SMALLEST[6:]),
    'counts-apart': data_file(SMALLEST[:5] + [machine(5, vectors=2, counts=(1, 2))] + SMALLEST[6:]),
    'one-more-byte': data_file(SMALLEST, tail=b'\0'),
}


if __name__ == '__main__':
    write_seeds(sys.argv[1], SEEDS)
