"""The windows the locators themselves ask the networks about.

windows.py places every network's windows from the truth. The locators cut
theirs from what they found on the page: the stem pass asks the stem-middle
network about the strokes its scan could not settle (mostly letters, digits,
dynamics and clefs, off the middle of their symbol), the note pass asks the
notehead networks about head candidates beside a stem, and the flag counter
asks the flag network about a square placed by the ink it took for flags,
which need not be the square around the truth's flags. This runs the passes
(`omrdev keysig --classify-log`, which runs every locator pass) on every page
of a corpus, labels each window from the truth and, with --crops, cuts the
windows with glyphon_crops from the page's grey and bilevel images.

  /usr/bin/python3 tools/trainer/locator_windows.py --corpus DIR[@N][,DIR[@N]...] --omrdev PATH
      --out DIR --tag TAG [--nets NET,...] [--crops PATH --group N] [--split train|heldout]
      [--augment 1] [--jobs 3]

Labels:
  stemMiddlesNet     a stem's when the window's middle lies on a stem of the
                     truth (as the stem tests count it), else a reject;
  flagNet            the flags of the truth stem under the window's middle
                     (1 to 5 by the stem's flag of most strokes), a reject on
                     a stem without flags or off every stem;
  noteheadsNet,
  solidNoteheadsNet  solid or hollow by the truth notehead under the window's
                     middle, a reject where none lies; windows on a cross
                     head are left out (neither network has a class for it).

The passes run without deskewing, so that the windows and the truth share the
page's own coordinates (the scan-like pages lean by under a degree, less than
a pixel across a window). <out>/locators/<tag>.json lists every window: page,
network, box, truth, the committed network's answer and the truth symbol
under the window's middle; the figures per network and class are printed, and
written beside it as <tag>.figures.json.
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

NETS = ("stemMiddlesNet", "flagNet", "noteheadsNet", "solidNoteheadsNet")
STEM_CODE = 191
CROSS_HEADS = ("notehead_x", "notehead_x_half", "notehead_x_whole")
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


def flag_truth(page, x, y, w, h):
    """The flag code of the truth stem under the square's middle column."""
    cx = x + w // 2
    best = None
    for stem in page.of("stem"):
        sx0, sy0, sx1, sy1 = stem["bbox"]
        if not (sx0 - 2 <= cx <= sx1 + 1) or sy1 < y or sy0 > y + h:
            continue
        d = abs((sx0 + sx1) // 2 - cx)
        if best is None or d < best[0]:
            best = (d, stem)
    if best is None:
        return W.REJECT
    count = max((W.FLAG_COUNT.get(f["class"].split("_")[1], 0) for f in W.stem_flags(page, best[1])), default=0)
    return 201 + count if 1 <= count <= 5 else W.REJECT


def head_truth(page, cx, cy):
    """169 solid, 170 hollow, REJECT, or None on a cross head."""
    best = None
    for s in page.of(*W.NOTEHEADS, *CROSS_HEADS):
        x0, y0, x1, y1 = s["bbox"]
        if x0 - 1 <= cx <= x1 and y0 - 1 <= cy <= y1:
            d = abs((x0 + x1) / 2 - cx) + abs((y0 + y1) / 2 - cy)
            if best is None or d < best[0]:
                best = (d, s["class"])
    if best is None:
        return W.REJECT
    return W.NOTEHEADS.get(best[1])


def page_job(args):
    truth_path, omrdev, out, split, seed, augment, group, nets, cut = args
    truth, folder, base = M.read_truth(truth_path)
    images = truth.get("images", {})
    if "bilevel" not in images:
        return [], []
    with tempfile.NamedTemporaryFile(suffix=".log") as log:
        run = subprocess.run([omrdev, "keysig", os.path.join(folder, images["bilevel"]), "--no-deskew",
                              "--classify-log", log.name], capture_output=True, text=True, check=False)
        if run.returncode != 0:
            return [], []
        asked = [line.split() for line in open(log.name, encoding="utf-8")]
    page = W.Page(truth)
    stems = [s["bbox"] for s in page.of("stem")]
    records, items = [], []
    for net, x, y, w, h, code in asked:
        if net not in nets:
            continue
        x, y, w, h, code = int(x), int(y), int(w), int(h), int(code)
        cx, cy = x + w // 2, y + h // 2
        if net == "stemMiddlesNet":
            stem = on_stem(cx, cy, stems)
            label = STEM_CODE if stem else W.REJECT
        elif net == "flagNet":
            label = flag_truth(page, x, y, w, h)
        else:
            label = head_truth(page, cx, cy)
        if label is None:
            continue
        records.append({"page": base, "net": net, "box": [x, y, w, h], "truth": label, "answer": code,
                        "under": "stem" if on_stem(cx, cy, stems) else under(cx, cy, page.symbols)})
        items.append((net, W.label(net, label), (x, y, w, h)))
    if not cut:
        return records, []
    rng = random.Random("%s-%d" % (base, seed))
    lines = []
    for kind in ("grey", "bilevel"):
        if kind not in images:
            continue
        pgm = M.page_copy(out, truth_path, kind)
        M.write_pgm(pgm, M.load_grey(os.path.join(folder, images[kind])))
        lines.append("page %s %d" % (pgm, group))
        for net, label, box in items:
            lines.append("%s %d %d %d %d %d 0 0 0 0" % ((net, label) + box))
            if split == "train":
                for _ in range(augment):
                    lines.append("%s %d %d %d %d %d %d %d %d %d" % ((net, label) + M.augmented(rng, box)))
    return records, lines


def figures(records):
    """Accuracy per network and per true class, with the answers given."""
    out = {}
    for r in records:
        f = out.setdefault(r["net"], {"windows": 0, "right": 0, "classes": {}})
        c = f["classes"].setdefault(str(r["truth"]), {"windows": 0, "right": 0, "answers": {}})
        ok = r["answer"] == r["truth"]
        f["windows"] += 1
        f["right"] += ok
        c["windows"] += 1
        c["right"] += ok
        c["answers"][str(r["answer"])] = c["answers"].get(str(r["answer"]), 0) + 1
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--omrdev", required=True)
    parser.add_argument("--crops")
    parser.add_argument("--out", required=True)
    parser.add_argument("--group", type=int, default=0)
    parser.add_argument("--tag", required=True)
    parser.add_argument("--nets", default=",".join(NETS))
    parser.add_argument("--split", choices=("train", "heldout"), default="heldout")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--augment", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3)
    ns = parser.parse_args()
    nets = set(ns.nets.split(","))
    for sub in ("pages", "jobs", "samples", "locators"):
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
            args = [(p, ns.omrdev, ns.out, ns.split, ns.seed, ns.augment, ns.group, nets, bool(ns.crops))
                    for p in files[k:k + chunk]]
            with open(job, "w", encoding="utf-8") as f:
                for page_records, lines in pool.map(page_job, args):
                    records.extend(page_records)
                    if lines:
                        f.write("\n".join(lines) + "\n")
            if not ns.crops:
                continue
            failed |= subprocess.run([ns.crops, job, os.path.join(ns.out, "samples"), "%s-%d" % (ns.tag, k // chunk)],
                                     check=False).returncode
            with open(job, encoding="utf-8") as f:
                for line in f:
                    if line.startswith("page ") and os.path.exists(line.split()[1]):
                        os.remove(line.split()[1])
    with open(os.path.join(ns.out, "locators", ns.tag + ".json"), "w", encoding="utf-8") as f:
        json.dump(records, f)
    result = figures(records)
    with open(os.path.join(ns.out, "locators", ns.tag + ".figures.json"), "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1)
    if failed:
        sys.exit("glyphon_crops failed")
    print("%d truth files" % len(files))
    for net in sorted(result):
        f = result[net]
        print("%-18s %6d windows, %6.2f %% right" % (net, f["windows"], 100.0 * f["right"] / max(1, f["windows"])))
        for code in sorted(f["classes"], key=int):
            c = f["classes"][code]
            answers = ", ".join("%s: %d" % kv for kv in sorted(c["answers"].items(), key=lambda kv: -kv[1]))
            print("    %4s %6d  %6.2f %%  (%s)" % (code, c["windows"], 100.0 * c["right"] / max(1, c["windows"]),
                                                 answers))


if __name__ == "__main__":
    main()
