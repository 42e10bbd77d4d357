"""Picks the small set of held-out windows that the tests classify to catch a
weight regression: for every network a seeded random draw from its held-out
sample files, written in the sample-file layout (SampleFile.h).

  /usr/bin/python3 tools/trainer/ci_windows.py --samples build/glyphon-data/set/samples
      --tags gtheld,gtheld300,synthheld --out tests/Recognition/Glyphon/heldout [--count 300]
      [--nets NET,...] [--append]

The draw is uniform over the held-out windows, so the accuracy on it estimates
the held-out figure of the manifest; networks with many classes get more
windows (ten per class, at least --count) so that the estimate stays close.
A class the draw missed gets one window in place of one of the class drawn
most often. With --append the draw is added after the windows already in the
file (a network measured on further held-out pages keeps its earlier draw).
"""
from __future__ import annotations

import argparse
import glob
import os
import random
import struct

RECORD = 4 + 29 * 29


def read_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"GLYS" or struct.unpack_from("<I", data, 4)[0] != 1:
        raise SystemExit("%s: not a sample file" % path)
    count = struct.unpack_from("<I", data, 8)[0]
    return [data[12 + i * RECORD:12 + (i + 1) * RECORD] for i in range(count)]


def write_samples(path, records):
    with open(path, "wb") as f:
        f.write(b"GLYS" + struct.pack("<II", 1, len(records)))
        for r in records:
            f.write(r)


def label_of(record):
    return struct.unpack_from("<H", record, 0)[0]


def with_every_class(rng, records, chosen):
    """The draw with one window of each class it missed (a rare class, such
    as a 32nd rest among 300 rest windows, is often not drawn at all, and the
    tests classify a window of each class through the engine's own calls),
    each in place of a window of the class drawn most often."""
    by_class = {}
    for r in records:
        by_class.setdefault(label_of(r), []).append(r)
    drawn = {}
    for r in chosen:
        drawn[label_of(r)] = drawn.get(label_of(r), 0) + 1
    for missing in sorted(set(by_class) - set(drawn)):
        commonest = max(sorted(drawn), key=lambda c: drawn[c])
        place = next(i for i, r in enumerate(chosen) if label_of(r) == commonest)
        chosen[place] = rng.choice(by_class[missing])
        drawn[commonest] -= 1
        drawn[missing] = 1
    return chosen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--samples", required=True)
    parser.add_argument("--tags", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--nets", default="")
    parser.add_argument("--append", action="store_true", help="add the draw to the windows already in the file")
    ns = parser.parse_args()
    os.makedirs(ns.out, exist_ok=True)
    by_net = {}
    for tag in ns.tags.split(","):
        for path in sorted(glob.glob(os.path.join(ns.samples, "*.%s-*.glys" % tag))):
            net = os.path.basename(path).split(".")[0]
            if glob.glob(os.path.join(ns.samples, "%s.%sink-*.glys" % (net, tag))):
                continue  # cut again without the characters that lost their ink (train_nets.sh inked)
            by_net.setdefault(net, []).extend(read_samples(path))
        for path in sorted(glob.glob(os.path.join(ns.samples, "*.%sink-*.glys" % tag))):
            by_net.setdefault(os.path.basename(path).split(".")[0], []).extend(read_samples(path))
    wanted = [n for n in ns.nets.split(",") if n] or sorted(by_net)
    for net in wanted:
        records = by_net[net]
        classes = len({struct.unpack_from("<H", r, 0)[0] for r in records})
        count = min(len(records), max(ns.count, 10 * classes))
        rng = random.Random("%s-%d" % (net, ns.seed))
        chosen = with_every_class(rng, records, rng.sample(records, count))
        path = os.path.join(ns.out, net + ".glys")
        earlier = read_samples(path) if ns.append and os.path.exists(path) else []
        write_samples(path, earlier + chosen)
        print("%s: %d of %d held-out windows%s" % (net, count, len(records),
                                                   " after %d earlier ones" % len(earlier) if earlier else ""))


if __name__ == "__main__":
    main()
