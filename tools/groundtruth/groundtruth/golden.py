"""Builds the small committed golden set used by the tests:

  python3 -m groundtruth.golden OUT_DIR

Short scores of fixed seeds and layouts from both engravers, one page each,
with bilevel pages (clean and scan-like) and their truth; the grey images
are left out to keep the set small.
"""
from __future__ import annotations

import glob
import json
import os
import shutil
import sys

from .pipeline import build_score_pages

# (seed, layout, measures, dpi, engraver)
GOLDEN = [
    (101, "single", 8, 300, "verovio"),
    (102, "piano", 6, 200, "verovio"),
    (103, "choir", 4, 300, "verovio"),
    (104, "guitar", 5, 400, "verovio"),
    (105, "ensemble", 6, 300, "lilypond"),
    (106, "guitar", 4, 200, "lilypond"),
]


def build(out_dir: str):
    if os.path.isdir(out_dir):
        shutil.rmtree(out_dir)
    os.makedirs(out_dir)
    for seed, layout, measures, dpi, engraver in GOLDEN:
        files = build_score_pages(seed, out_dir, (dpi,), (engraver,), degraded=True,
                                  keep_svg=False, layout=layout, measures=measures)
        for path in files:
            with open(path, encoding="utf-8") as f:
                truth = json.load(f)
            if truth["page_count"] != 1:
                raise SystemExit("golden score %d does not fit one page" % seed)
    for grey in glob.glob(os.path.join(out_dir, "pages", "*grey.tif")):
        os.remove(grey)
    shutil.rmtree(os.path.join(out_dir, "fonts"), ignore_errors=True)


if __name__ == "__main__":
    build(sys.argv[1])
