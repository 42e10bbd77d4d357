"""Turns engraved pages with truth into training samples of the engine's
networks: the windows of windows.py are cut by glyphon_crops, the engine's
own crop and fit, into one sample file per network.

  /usr/bin/python3 tools/trainer/make_samples.py --corpus DIR[@N][,DIR[@N]...] --split train|heldout
      --out DIR --crops build/.../glyphon_crops [--seed 1] [--augment 1] [--jobs 6]
      [--nets timeSignNumbersNet,musicalSymbolsNet]   (only these networks' sample files)

DIR@N takes every Nth truth file of DIR. Every page is used in its grey and
bilevel images; the truth files of the scan-like copies bring the degraded
pages. Training windows are also cut
again with a small rotation, a thinner or thicker stroke, grey noise and a
slightly different size (--augment copies per window); held-out windows are
cut as the program cuts them.
"""
from __future__ import annotations

import argparse
import hashlib
import json
import os
import random
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from PIL import Image
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import windows as W  # noqa: E402


def load_grey(path):
    img = Image.open(path)
    if img.mode == "1":
        return np.where(np.asarray(img, dtype=bool), 255, 0).astype(np.uint8)
    return np.asarray(img.convert("L"), dtype=np.uint8)


def write_pgm(path, array):
    h, w = array.shape
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(np.ascontiguousarray(array).tobytes())


def segment_text(grey, symbol):
    """Character boxes of a text line, when its components match its text."""
    text = symbol.get("text") or ""
    chars = [c for c in text if not c.isspace()]
    if not chars or any(ord(c) < 33 or ord(c) > 126 for c in chars):
        return []
    x0, y0, x1, y1 = symbol["bbox"]
    x0, y0 = max(0, x0), max(0, y0)
    region = grey[y0:y1, x0:x1] < 128
    if region.size == 0:
        return []
    labels, count = ndimage.label(region, structure=np.ones((3, 3)))
    boxes = []
    for sl in ndimage.find_objects(labels):
        if sl is None:
            continue
        boxes.append([sl[1].start, sl[0].start, sl[1].stop, sl[0].stop])
    # Pieces of one character share their columns (the dot of an i, a colon).
    boxes.sort()
    merged = []
    for b in boxes:
        if merged:
            m = merged[-1]
            overlap = min(m[2], b[2]) - max(m[0], b[0])
            if overlap > 0.6 * min(m[2] - m[0], b[2] - b[0]):
                merged[-1] = [min(m[0], b[0]), min(m[1], b[1]), max(m[2], b[2]), max(m[3], b[3])]
                continue
        merged.append(b)
    if len(merged) != len(chars):
        return []
    # The text faces' digits are lining figures, all of one height. Digits
    # of one text that differ by more than a fifth were matched to their
    # components by the count alone: a metronome mark's note, drawn inside
    # the box but not in the text, made up for two digits that touch
    # ("= 100" gave the note as '=', the '=' as '1' and the 1 as '0').
    heights = [b[3] - b[1] for c, b in zip(chars, merged) if c.isdigit()]
    if len(heights) >= 2 and 5 * min(heights) < 4 * max(heights):
        return []
    return [{"class": "char", "text": c, "bbox": [b[0] + x0, b[1] + y0, b[2] + x0, b[3] + y0],
             "staff": symbol.get("staff")} for c, b in zip(chars, merged)]


def truth_files(corpus):
    """The truth files of a page folder; FOLDER@N takes every Nth of them."""
    corpus, _, every = corpus.partition("@")
    index = os.path.join(corpus, "index.json")
    if os.path.exists(index):
        with open(index, encoding="utf-8") as f:
            names = json.load(f)["truth_files"]
        files = [os.path.join(corpus, n) for n in names]
    else:
        pages = os.path.join(corpus, "pages")
        files = sorted(os.path.join(pages, n) for n in os.listdir(pages) if n.endswith(".json"))
    return files[::int(every or 1)]


def augmented(rng, box):
    x, y, w, h = box
    scale = rng.uniform(0.92, 1.08)
    nw, nh = max(1, int(round(w * scale))), max(1, int(round(h * rng.uniform(0.94, 1.06) * scale)))
    nx = x + (w - nw) // 2 + rng.randint(-1, 1)
    ny = y + (h - nh) // 2 + rng.randint(-1, 1)
    return (nx, ny, nw, nh, rng.randint(-15, 15), rng.choice((-1, 0, 0, 0, 1)), rng.choice((0, 0, 6, 12)),
            rng.randint(0, 2 ** 31))


def read_truth(truth_path):
    """The truth of a page, its folder and its name without the extension."""
    with open(truth_path, encoding="utf-8") as f:
        truth = json.load(f)
    return truth, os.path.dirname(truth_path), os.path.splitext(os.path.basename(truth_path))[0]


def page_copy(out, truth_path, kind):
    """Where the cutter's copy of a page image goes. Folders of one corpus
    list may hold pages of one name (a score engraved at two staff sizes):
    the copy is named by the truth file's whole path, or one page's windows
    would be cut from the other's image."""
    base = os.path.splitext(os.path.basename(truth_path))[0]
    key = hashlib.sha1(os.path.abspath(truth_path).encode("utf-8")).hexdigest()[:10]
    return os.path.join(out, "pages", "%s-%s-%s.pgm" % (base, key, kind))


def page_job(args):
    truth_path, out, split, seed, augment, group, nets = args
    truth, folder, base = read_truth(truth_path)
    rng = random.Random("%s-%d" % (base, seed))
    lines = []
    images = truth.get("images", {})
    grey = load_grey(os.path.join(folder, images["grey"])) if "grey" in images else None
    for kind in ("grey", "bilevel"):
        if kind not in images:
            continue
        array = grey if kind == "grey" else load_grey(os.path.join(folder, images[kind]))
        pgm = page_copy(out, truth_path, kind)
        write_pgm(pgm, array)
        page = W.Page(truth)
        page.image = grey if grey is not None else array
        page.cut_image = array
        for s in truth["symbols"]:
            if s["class"] in W.TEXT_CLASSES:
                page.symbols.extend(segment_text(page.image, s))
        page.by_class = {}
        for s in page.symbols:
            page.by_class.setdefault(s["class"], []).append(s)
        items = []
        W.add_page_windows(page, rng, items)
        lines.append("page %s %d" % (pgm, group))
        for net, label, box in items:
            copies = [augmented(rng, box) for _ in range(augment)] if split == "train" else []
            if nets and net not in nets:
                continue  # drawn all the same, so that the other windows come out as in a full run
            lines.append("%s %d %d %d %d %d 0 0 0 0" % ((net, label) + box))
            for copy in copies:
                lines.append("%s %d %d %d %d %d %d %d %d %d" % ((net, label) + copy))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--split", choices=("train", "heldout"), required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--crops", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--augment", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--group", type=int, default=0)
    parser.add_argument("--tag", default="")
    parser.add_argument("--nets", default="", help="comma-separated: cut only these networks' windows")
    ns = parser.parse_args()
    for sub in ("pages", "jobs", "samples"):
        os.makedirs(os.path.join(ns.out, sub), exist_ok=True)
    files = []
    for corpus in ns.corpus.split(","):
        files.extend(truth_files(corpus))
    tag = ns.tag or ns.split
    chunks = [files[i::ns.jobs] for i in range(ns.jobs)]
    with ProcessPoolExecutor(max_workers=ns.jobs) as pool:
        job_paths = []
        for k, chunk in enumerate(chunks):
            nets = set(n for n in ns.nets.split(",") if n)
            results = pool.map(page_job, [(p, ns.out, ns.split, ns.seed, ns.augment, ns.group, nets) for p in chunk])
            path = os.path.join(ns.out, "jobs", "%s-%d.txt" % (tag, k))
            with open(path, "w", encoding="utf-8") as f:
                for lines in results:
                    f.write("\n".join(lines) + "\n")
            job_paths.append((path, k))
        procs = [subprocess.Popen([ns.crops, path, os.path.join(ns.out, "samples"), "%s-%d" % (tag, k)])
                 for path, k in job_paths]
        failed = [p.wait() for p in procs]
    # The page copies are only the cutter's input: uncompressed, the pages of
    # all the sets would take tens of gigabytes.
    for path, _ in job_paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("page "):
                    pgm = line.split()[1]
                    if os.path.exists(pgm):
                        os.remove(pgm)
    if any(failed):
        sys.exit("glyphon_crops failed")
    print("%d truth files, %d job files" % (len(files), len(job_paths)))


if __name__ == "__main__":
    main()
