"""The stem-middle network's windows as the stem pass itself cuts them.

windows.py places the stem-middle windows from the truth: on stems, and on
the middles of other symbols. The stem pass asks the network about the
strokes its scan could not settle, and those are mostly the strokes of
letters, digits, dynamics and clefs, off the middle of their symbol. This
runs the pass (`omrdev locate stems --classify-log`) on every page of a
corpus, labels each window it asked about from the truth (a stem's when the
window's middle lies on a stem of the truth, as the stem tests count it),
and cuts the windows with glyphon_crops from the page's grey and bilevel
images.

  /usr/bin/python3 tools/trainer/stem_windows.py --corpus DIR[@N][,DIR[@N]...] --omrdev PATH --crops PATH
      --out DIR --group N --tag TAG [--split train|heldout] [--augment 1] [--jobs 3]

The pass runs without deskewing, so that the windows and the truth share the
page's own coordinates (the scan-like pages lean by under a degree, less than
a pixel across a window). Besides the sample files, <out>/stems/<tag>.json
lists every window: page, box, truth, the committed network's answer and the
truth symbol under the window's middle, for the breakdown of errors.
"""
from __future__ import annotations

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_samples as M  # noqa: E402
import windows as W  # noqa: E402

NET = "stemMiddlesNet"
STEM_CODE = 191
# Truth classes too large to say what a window's middle lies on.
AREAS = {"slur", "tie", "beam", "hairpin_crescendo", "hairpin_diminuendo", "brace", "bracket", "lyric_extender",
         "octave_line", "pedal_line", "tuplet_bracket", "volta", "glissando", "trill_line"}


def on_stem(x, y, stems):
    return any(s[0] - 1 <= x <= s[2] and s[1] <= y < s[3] for s in stems)


def under(x, y, symbols):
    """The smallest truth symbol whose box holds the point, by class."""
    best = None
    for s in symbols:
        x0, y0, x1, y1 = s["bbox"]
        if s["class"] in AREAS or not (x0 - 1 <= x <= x1 and y0 <= y <= y1):
            continue
        area = (x1 - x0) * (y1 - y0)
        if best is None or area < best[0]:
            best = (area, s["class"])
    return best[1] if best else "none"


def page_job(args):
    truth_path, omrdev, out, split, seed, augment, group = args
    truth, folder, base = M.read_truth(truth_path)
    images = truth.get("images", {})
    if "bilevel" not in images:
        return [], []
    with tempfile.NamedTemporaryFile(suffix=".log") as log:
        run = subprocess.run([omrdev, "locate", "stems", os.path.join(folder, images["bilevel"]), "--no-deskew",
                              "--classify-log", log.name], capture_output=True, text=True, check=False)
        if run.returncode != 0:
            return [], []
        asked = [line.split() for line in open(log.name, encoding="utf-8") if line.startswith(NET + " ")]
    stems = [s["bbox"] for s in truth["symbols"] if s["class"] == "stem"]
    records, items = [], []
    for _, x, y, w, h, code in asked:
        x, y, w, h, code = int(x), int(y), int(w), int(h), int(code)
        cx, cy = x + w // 2, y + h // 2
        stem = on_stem(cx, cy, stems)
        records.append({"page": base, "box": [x, y, w, h], "stem": stem, "answer": code,
                        "under": "stem" if stem else under(cx, cy, truth["symbols"])})
        items.append((W.label(NET, STEM_CODE if stem else W.REJECT), (x, y, w, h)))
    rng = random.Random("%s-%d" % (base, seed))
    lines = []
    for kind in ("grey", "bilevel"):
        if kind not in images:
            continue
        pgm = os.path.join(out, "pages", "%s-%s.pgm" % (base, kind))
        M.write_pgm(pgm, M.load_grey(os.path.join(folder, images[kind])))
        lines.append("page %s %d" % (pgm, group))
        for label, box in items:
            lines.append("%s %d %d %d %d %d 0 0 0 0" % ((NET, label) + box))
            if split == "train":
                for _ in range(augment):
                    lines.append("%s %d %d %d %d %d %d %d %d %d" % ((NET, label) + M.augmented(rng, box)))
    return records, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--omrdev", required=True)
    parser.add_argument("--crops", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--group", type=int, required=True)
    parser.add_argument("--tag", required=True)
    parser.add_argument("--split", choices=("train", "heldout"), default="heldout")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--augment", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3)
    ns = parser.parse_args()
    for sub in ("pages", "jobs", "samples", "stems"):
        os.makedirs(os.path.join(ns.out, sub), exist_ok=True)
    files = []
    for corpus in ns.corpus.split(","):
        files.extend(M.truth_files(corpus))
    records = []
    failed = 0
    # A chunk of pages at a time: the uncompressed page copies the cutter
    # reads would otherwise fill the disk.
    chunk = 4 * ns.jobs
    with ProcessPoolExecutor(max_workers=ns.jobs) as pool:
        for k in range(0, len(files), chunk):
            job = os.path.join(ns.out, "jobs", "%s-%d.txt" % (ns.tag, k // chunk))
            with open(job, "w", encoding="utf-8") as f:
                for page_records, lines in pool.map(page_job, [(p, ns.omrdev, ns.out, ns.split, ns.seed, ns.augment,
                                                                 ns.group) for p in files[k:k + chunk]]):
                    records.extend(page_records)
                    if lines:
                        f.write("\n".join(lines) + "\n")
            failed |= subprocess.run([ns.crops, job, os.path.join(ns.out, "samples"), "%s-%d" % (ns.tag, k // chunk)],
                                     check=False).returncode
            with open(job, encoding="utf-8") as f:
                for line in f:
                    if line.startswith("page ") and os.path.exists(line.split()[1]):
                        os.remove(line.split()[1])
    with open(os.path.join(ns.out, "stems", ns.tag + ".json"), "w", encoding="utf-8") as f:
        json.dump(records, f)
    if failed:
        sys.exit("glyphon_crops failed")
    right = sum((r["answer"] == STEM_CODE) == r["stem"] for r in records)
    print("%d truth files, %d windows (%d on stems), the committed network right on %d" %
          (len(files), len(records), sum(r["stem"] for r in records), right))


if __name__ == "__main__":
    main()
