"""Measures whether two characters are the same network input once the
engine has scaled each one's own box into the 29 x 29 window.

  /usr/bin/python3 tools/trainer/same_shapes.py --crops build/.../glyphon_crops [--json OUT]
      [--pairs "1l 1I Xx -_"] [--fonts engravers,synthetic,DejaVuSans-Oblique] [--pooled]

Each character is drawn in the engravers' text fonts (Verovio's Times as
Nimbus Roman, LilyPond's serif as DejaVu Serif) at the sizes text has on 200 to 400 dpi
pages, at four sub-pixel phases, grey and bilevel, and cut by glyphon_crops
(the engine's CropFitInto) from its ink box, as the program cuts it. The
distance of two windows is their mean absolute grey difference in percent
of full ink. A pair counts as the same shape in a font when the two
characters' windows lie no further apart than one character's own windows
at the other phases of the same size (its "spread"): no window can then
tell them apart. It also reports how often a window's nearest other window
(over all phases, same size and rendering) is of its own character: near
50 % the windows cannot tell the pair apart, 100 % they always can.

With --pooled it also asks that without knowing the face: the windows of
all the fonts named are pooled per size (grey), and a window counts as
told apart when its nearest other window in the pool is of its own
character (a capital of one face may be the small letter of another).
"""
from __future__ import annotations

import argparse
import glob
import itertools
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from show_samples import read  # noqa: E402

# The engravers' text: Verovio asks for Times (fontconfig gives Nimbus Roman),
# LilyPond's SVG asks for serif (fontconfig gives DejaVu Serif).
FONTS = ["NimbusRoman-Regular", "NimbusRoman-Italic", "NimbusRoman-Bold", "NimbusRoman-BoldItalic",
         "DejaVuSerif", "DejaVuSerif-Italic", "DejaVuSerif-Bold", "DejaVuSerif-BoldItalic"]
# The other faces of the synthetic text pages (sans-serif faces, where l, I
# and | are bars).
SYNTH_FONTS = ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSansCondensed", "LiberationSans-Regular",
               "LiberationSans-Bold", "LiberationSerif-Regular", "LiberationMono-Regular"]
# Em sizes in pixels: 8 to 12 point text at 200, 300 and 400 dpi.
EMS = [22, 33, 44, 66, 88]
PHASES = 4
PAIRS = ["1l", "1I", "1|", "1/", "Il", "I|", "l|", "Xx", "-_", "-.", "-=", ",.", ",2", "[l", "]l", "[]", "]1", "[I",
         "cC", "oO", "sS", "uU", "vV", "wW", "zZ", "0O", '"n', "`.", "`,", "*.", ";:", "ji", "J]"]


def render(font_path, em, ch, phase):
    """A character drawn at four times the size and box-averaged down, shifted
    by a quarter pixel per phase in x and y: a rasteriser's anti-aliasing."""
    big = ImageFont.truetype(font_path, em * 4)
    size = 8 * em
    img = Image.new("L", (size, size), 255)
    ImageDraw.Draw(img).text((2 * em + phase, 2 * em + phase), ch, font=big, fill=0)
    a = np.asarray(img, dtype=np.float32)
    a = a.reshape(size // 4, 4, size // 4, 4).mean(axis=(1, 3))
    return np.clip(a + 0.5, 0, 255).astype(np.uint8)


def ink_box(grey):
    ys, xs = np.nonzero(grey < 128)
    if len(xs) == 0:
        return None
    return int(xs.min()), int(ys.min()), int(xs.max() - xs.min() + 1), int(ys.max() - ys.min() + 1)


def cut(crops, items, work):
    """The engine's windows of (page, box) items, in order."""
    job = os.path.join(work, "job.txt")
    with open(job, "w") as f:
        for i, (page, box) in enumerate(items):
            path = os.path.join(work, "p%d.pgm" % i)
            h, w = page.shape
            with open(path, "wb") as p:
                p.write(b"P5\n%d %d\n255\n" % (w, h) + page.tobytes())
            f.write("page %s 0\nwin %d %d %d %d %d 0 0 0 0\n" % (path, i % 65536, *box))
    subprocess.run([crops, job, work, "x"], check=True, stdout=subprocess.DEVNULL)
    return [p.astype(np.float32) for _, p in read(os.path.join(work, "win.x.glys"))]


def distance(a, b):
    return float(np.abs(a - b).mean() / 255 * 100)


def pooled(windows, fonts, pairs):
    """Per pair and size, the share of grey windows whose nearest other window
    over all the faces is of its own character."""
    rows = []
    for a, b in pairs:
        shares = []
        for em in EMS:
            pool = {ch: [(f, k, windows[(f, em, ch, k, "grey")]) for f in fonts for k in range(PHASES)
                         if (f, em, ch, k, "grey") in windows] for ch in (a, b)}
            told = seen = 0
            for own, other in ((a, b), (b, a)):
                for f, k, x in pool[own]:
                    mine = min((distance(x, y) for g, j, y in pool[own] if (g, j) != (f, k)), default=None)
                    if mine is None or not pool[other]:
                        continue
                    told += mine < min(distance(x, y) for _, _, y in pool[other])
                    seen += 1
            shares.append(round(100 * told / seen, 1) if seen else None)
        rows.append({"pair": a + b, "nearest_own_pooled": dict(zip(map(str, EMS), shares))})
        print("%-3s pooled " % (a + b) + "  ".join("%d: %s" % (em, "-" if v is None else "%3.0f%%" % v)
                                                for em, v in zip(EMS, shares)))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--crops", required=True)
    parser.add_argument("--pairs", default=" ".join(PAIRS))
    parser.add_argument("--fonts", default=",".join(FONTS))
    parser.add_argument("--json")
    parser.add_argument("--pooled", action="store_true", help="also tell the pairs apart over all the fonts at once")
    ns = parser.parse_args()
    pairs = [(p[0], p[1]) for p in ns.pairs.split()]
    # "engravers" and "synthetic" stand for the lists above
    fonts = [f for name in ns.fonts.split(",") for f in {"engravers": FONTS, "synthetic": SYNTH_FONTS}.get(name, [name])]
    chars = sorted({c for p in pairs for c in p})
    keys, items = [], []
    for font, em, ch, phase, mode in itertools.product(fonts, EMS, chars, range(PHASES), ("grey", "bilevel")):
        path = glob.glob("/usr/share/fonts/*/*/%s.[ot]tf" % font)[0]
        grey = render(path, em, ch, phase)
        if mode == "bilevel":
            grey = np.where(grey < 128, 0, 255).astype(np.uint8)
        box = ink_box(grey)
        if box:
            keys.append((font, em, ch, phase, mode))
            items.append((grey, box))
    with tempfile.TemporaryDirectory() as work:
        windows = dict(zip(keys, cut(ns.crops, items, work)))

    def at(font, em, ch, mode):
        return [windows[(font, em, ch, k, mode)] for k in range(PHASES) if (font, em, ch, k, mode) in windows]

    report = []
    for a, b in pairs:
        row = {"pair": a + b, "fonts": {}}
        for font in fonts:
            between, spread, told, seen, same_at = [], [], 0, 0, []
            for em, mode in itertools.product(EMS, ("grey", "bilevel")):
                wa, wb = at(font, em, a, mode), at(font, em, b, mode)
                if len(wa) < 2 or len(wb) < 2:
                    continue
                between.append(min(distance(x, y) for x in wa for y in wb))
                spread.append(max(distance(x, y) for w in (wa, wb) for x, y in itertools.combinations(w, 2)))
                if between[-1] <= spread[-1]:
                    same_at.append("%d %s" % (em, mode))
                # Leave one out: is a window's nearest other window of its own character?
                for own, other in ((wa, wb), (wb, wa)):
                    for i, x in enumerate(own):
                        mine = min(distance(x, y) for j, y in enumerate(own) if j != i)
                        told += mine < min(distance(x, y) for y in other)
                        seen += 1
            row["fonts"][font] = {"distance": round(float(np.mean(between)), 2),
                                  "spread": round(float(np.mean(spread)), 2),
                                  "nearest_own": round(100 * told / seen, 1),
                                  "same_sizes": "%d of %d" % (len(same_at), len(between)),
                                  "same_at": same_at}
        report.append(row)
        print("%-3s " % (a + b) + "  ".join("%s %4.1f/%4.1f %2d %3.0f%%" % (
            f.replace("NimbusRoman", "NR").replace("DejaVuSerif", "DVS"), v["distance"], v["spread"],
            len(v["same_at"]), v["nearest_own"]) for f, v in row["fonts"].items()))
    result = {"sizes_px_per_em": EMS, "phases": PHASES, "pairs": report}
    if ns.pooled:
        result["pooled"] = pooled(windows, fonts, pairs)
    if ns.json:
        with open(ns.json, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
