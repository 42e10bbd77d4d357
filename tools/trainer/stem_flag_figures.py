"""Stems found and flags counted by the locators against the truth: the end
to end figures of the locator stage.

  /usr/bin/python3 tools/trainer/stem_flag_figures.py --omrdev PATH --corpus DIR[,DIR...] [--json OUT] [--jobs 4]

Runs `omrdev locate beams --json --no-deskew` on every truth page of the
folders (their bilevel images) and matches each stem of the truth that
carries a head to the output's stem whose left edge lies within 2 pixels of
the truth's and whose rows overlap it. A stem with flags in the truth is read
right when that stem's flag count is the truth's (1 for an 8th ... 4 for a
64th); otherwise the figures say what it was read as, or that its stem was
not found. Output stems on no stem of the truth are counted as stray, and
those of them with flags apart.
"""
from __future__ import annotations

import argparse
import collections
import json
import os
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_samples as M  # noqa: E402
import windows as W  # noqa: E402


def page_figures(args):
    truth_path, omrdev = args
    truth, folder, base = M.read_truth(truth_path)
    if "bilevel" not in truth.get("images", {}):
        return base, None
    run = subprocess.run([omrdev, "locate", "beams", os.path.join(folder, truth["images"]["bilevel"]), "--json",
                          "--no-deskew"], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        return base, None
    found = [s for staff in json.loads(run.stdout)["staves"] for s in staff["stems"]]
    page = W.Page(truth)
    counts = collections.Counter()
    used = set()
    for stem, heads in W.stem_heads(page):
        if not heads:
            continue
        x0, y0, x1, y1 = stem["bbox"]
        flags = max((W.FLAG_COUNT.get(f["class"].split("_")[1], 0) for f in W.stem_flags(page, stem)), default=0)
        near = [(abs(s["left"] - x0), i) for i, s in enumerate(found)
                if abs(s["left"] - x0) <= 2 and min(s["bottom"], y1) > max(s["top"], y0)]
        match = min(near)[1] if near else None
        counts["stems"] += 1
        if match is not None:
            counts["found"] += 1
            used.add(match)
        if flags:
            counts["flags%d" % flags] += 1
            if match is None:
                counts["flags%d not found" % flags] += 1
            elif found[match]["flags"] == flags:
                counts["flags%d right" % flags] += 1
            else:
                counts["flags%d as %d" % (flags, found[match]["flags"])] += 1
    counts["output"] = len(found)
    counts["stray"] = len(found) - len(used)
    counts["stray with flags"] = sum(1 for i, s in enumerate(found) if i not in used and s["flags"])
    return base, dict(counts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--omrdev", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--json")
    parser.add_argument("--jobs", type=int, default=4)
    ns = parser.parse_args()
    files = []
    for corpus in ns.corpus.split(","):
        files.extend(M.truth_files(corpus))
    pages, total = {}, collections.Counter()
    with ProcessPoolExecutor(max_workers=ns.jobs) as pool:
        for base, counts in pool.map(page_figures, [(f, ns.omrdev) for f in files]):
            if counts is not None:
                pages[base] = counts
                total.update(counts)
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump({"total": total, "pages": pages}, f, indent=1)
    print("%d of %d pages analysed" % (len(pages), len(files)))
    print("stems found %d of %d (%.2f %%); %d output, %d stray, %d of them with flags" %
          (total["found"], total["stems"], 100.0 * total["found"] / max(1, total["stems"]), total["output"],
           total["stray"], total["stray with flags"]))
    for k in range(1, 6):
        n = total["flags%d" % k]
        if n:
            rest = ", ".join("%s %d" % (key[len("flags%d " % k):], v) for key, v in sorted(total.items())
                             if key.startswith("flags%d " % k) and not key.endswith(" right"))
            print("flags %d: %d of %d right (%.1f %%)%s" % (k, total["flags%d right" % k], n,
                                                          100.0 * total["flags%d right" % k] / n,
                                                          "; " + rest if rest else ""))


if __name__ == "__main__":
    main()
