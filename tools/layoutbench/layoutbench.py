#!/usr/bin/python3
"""Layout benchmark: pages and measures per system of our layout beside
MuseScore 3 and Verovio, every file at the page and staff size it asks for
(its MusicXML defaults; ours and MuseScore read them, Verovio is given them),
in one run.

    tools/layoutbench/layoutbench.py [--build DIR] [--jobs N] [--tsv OUT] [--cache DIR] [FILE...]

Without files: both yardsticks and every file of ../shared/data/musicxml-suite/.
Per file it prints the pages and the mean measures per system (all systems
but the last) of each engraver, and the ratios of ours to MuseScore's; then
the files outside the targets (pages beyond 10 %, measures per system beyond
25 % of MuseScore's, the latter only for files MuseScore sets on several
systems). Needs a build of scorepages (a Release tree is much quicker),
mscore3 (Debian musescore3) and Verovio from npm (scripts/packages.sh).
"""
from __future__ import annotations

import argparse
import concurrent.futures
import glob
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(os.path.dirname(ROOT), "shared", "data")
VEROVIO_SPACE_MM = 1.8
# Our staff space when the file gives none (CMeasure::kDefaultStaffSpace,
# 360 layout units to the millimetre) and our default page: Letter, half-inch margins.
DEFAULT_SPACE_MM = 609 / 360.0
DEFAULT_PAGE_MM = (215.9, 279.4, 12.7)


# The page and staff size MuseScore is given, as a style file (inches, and
# the staff space in millimetres).
MUSESCORE_STYLE = """<?xml version="1.0" encoding="UTF-8"?>
<museScore version="3.01">
  <Style>
    <pageWidth>{w:.4f}</pageWidth>
    <pageHeight>{h:.4f}</pageHeight>
    <pagePrintableWidth>{pw:.4f}</pagePrintableWidth>
    <pageEvenLeftMargin>{l:.4f}</pageEvenLeftMargin>
    <pageOddLeftMargin>{l:.4f}</pageOddLeftMargin>
    <pageEvenTopMargin>{t:.4f}</pageEvenTopMargin>
    <pageEvenBottomMargin>{b:.4f}</pageEvenBottomMargin>
    <pageOddTopMargin>{t:.4f}</pageOddTopMargin>
    <pageOddBottomMargin>{b:.4f}</pageOddBottomMargin>
    <pageTwosided>0</pageTwosided>
    <Spatium>{space:.4f}</Spatium>
  </Style>
</museScore>
"""


def file_geometry(path: str):
    """The staff space (mm), page width and height and margins (mm) the
    file's defaults give, our defaults where it gives none."""
    space, (w, h, m) = DEFAULT_SPACE_MM, DEFAULT_PAGE_MM
    margins = (m, m, m, m)
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError):
        return space, w, h, margins
    d = root.find("defaults")
    scaling = d.find("scaling") if d is not None else None
    try:
        mm = float(scaling.findtext("millimeters")) / float(scaling.findtext("tenths"))
    except (AttributeError, TypeError, ValueError, ZeroDivisionError):
        return space, w, h, margins
    space = 10 * mm
    page = d.find("page-layout")
    try:
        w, h = float(page.findtext("page-width")) * mm, float(page.findtext("page-height")) * mm
        pm = page.find("page-margins")
        margins = tuple(float(pm.findtext(k)) * mm for k in ("left-margin", "right-margin", "top-margin",
                                                                "bottom-margin"))
    except (AttributeError, TypeError, ValueError):
        pass
    return space, w, h, margins


def mean_full(systems):
    full = systems[:-1] if len(systems) > 1 else systems
    return sum(full) / len(full) if full else 0.0


def ours(scorepages: str, path: str, work: str):
    out = os.path.join(work, "ours")
    proc = subprocess.run([scorepages, "--time", path, out, "0.25"], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=900)
    if proc.returncode != 0:
        return None
    with open(os.path.join(out, "lines.txt"), encoding="utf-8") as f:
        rows = [line.split(":") for line in f if ":" in line]
    pages = len({int(r[0]) for r in rows})
    return pages, [int(r[1].split()[0]) for r in rows]


def musescore(path: str, work: str):
    """MuseScore's systems from the MusicXML it writes back: a print
    element opens every new system and page."""
    space, w, h, (ml, mr, mt, mb) = file_geometry(path)
    inch = lambda mm: mm / 25.4
    style = os.path.join(work, "page.mss")
    with open(style, "w", encoding="utf-8") as f:
        f.write(MUSESCORE_STYLE.format(w=inch(w), h=inch(h), pw=inch(w - ml - mr), l=inch(ml), t=inch(mt),
                                       b=inch(mb), space=space))
    out = os.path.join(work, "mscore.musicxml")
    subprocess.run(["mscore3", "-S", style, "-o", out, path], capture_output=True, timeout=1800,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        root = ET.parse(out).getroot()
    except (ET.ParseError, OSError):
        return None
    part = root.find("part")
    if part is None:
        return None
    systems, pages = [], 1
    for i, measure in enumerate(part.findall("measure")):
        p = measure.find("print")
        new_page = p is not None and p.get("new-page") == "yes"
        if i == 0 or new_page or (p is not None and p.get("new-system") == "yes"):
            systems.append(0)
        pages += 1 if new_page and i > 0 else 0
        systems[-1] += 1
    return pages, systems


def verovio(path: str):
    space, w, h, (ml, mr, mt, mb) = file_geometry(path)
    scale = space / VEROVIO_SPACE_MM
    # Verovio's lengths are tenths of a millimetre at scale 100: the page is
    # given larger by the inverse of the scale so that it prints at size.
    t = lambda mm: max(0, round(mm * 10 / scale))
    options = {"pageWidth": t(w), "pageHeight": t(h), "pageMarginLeft": t(ml), "pageMarginRight": t(mr),
               "pageMarginTop": t(mt), "pageMarginBottom": t(mb), "scale": 100}
    proc = subprocess.run(["node", os.path.join(HERE, "verovio_systems.cjs"), path, json.dumps(options)],
                          capture_output=True, text=True, timeout=1800)
    if proc.returncode != 0:
        return None
    lines = [line for line in proc.stdout.splitlines() if line.startswith("page ")]
    systems = [int(n) for line in lines for n in line.split(":")[1].split()]
    return len(lines), systems


def one(path: str, scorepages: str, cache: str | None):
    """Ours, MuseScore's and Verovio's layout of the file; the references'
    from the cache folder when it holds them for this file's size and time."""
    stat = os.stat(path)
    key = os.path.join(cache, "%s-%d-%d.json" % (os.path.basename(path), stat.st_size, int(stat.st_mtime))) \
        if cache else None
    with tempfile.TemporaryDirectory() as work:
        if key and os.path.exists(key):
            with open(key, encoding="utf-8") as f:
                m, v = json.load(f)
        else:
            m, v = musescore(path, work), verovio(path)
            if key:
                os.makedirs(cache, exist_ok=True)
                with open(key, "w", encoding="utf-8") as f:
                    json.dump([m, v], f)
        return path, ours(scorepages, path, work), m, v


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--tsv")
    parser.add_argument("--cache", help="folder keeping the references' layouts between runs")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or (sorted(glob.glob(os.path.join(DATA, "yardstick", "*.musicxml")))
                           + sorted(glob.glob(os.path.join(DATA, "musicxml-suite", "*.xml"))
                                    + glob.glob(os.path.join(DATA, "musicxml-suite", "*.musicxml"))))
    scorepages = os.path.join(args.build, "bin", "scorepages")
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for path, o, m, v in pool.map(lambda f: one(f, scorepages, args.cache), files):
            rows.append((os.path.basename(path), o, m, v))
    header = "file\tours pages\tmscore pages\tverovio pages\tours m/sys\tmscore m/sys\tverovio m/sys\tpages ratio\tm/sys ratio"
    out = [header]
    misses = []
    for name, o, m, v in rows:
        cell = lambda r, k: ("%d" % r[0] if k == 0 else "%.2f" % mean_full(r[1])) if r else "-"
        pr = "%.2f" % (o[0] / m[0]) if o and m else "-"
        mr = "%.2f" % (mean_full(o[1]) / mean_full(m[1])) if o and m and mean_full(m[1]) else "-"
        out.append("\t".join([name, cell(o, 0), cell(m, 0), cell(v, 0), cell(o, 1), cell(m, 1), cell(v, 1), pr, mr]))
        if o and m and name.startswith("yardstick") and abs(o[0] / m[0] - 1) > 0.10:
            misses.append("%s: pages %d vs %d" % (name, o[0], m[0]))
        if o and m and len(m[1]) > 1 and abs(mean_full(o[1]) / mean_full(m[1]) - 1) > 0.25:
            misses.append("%s: measures per system %.2f vs %.2f" % (name, mean_full(o[1]), mean_full(m[1])))
    text = "\n".join(out)
    print(text)
    print("\noutside the targets: %d of %d files" % (len(misses), len(rows)))
    for miss in misses:
        print("  " + miss)
    if args.tsv:
        with open(args.tsv, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
