#!/usr/bin/python3
"""Side-by-side sheets: every MusicXML file rendered by our page renderer
(scorepages), by Verovio and by MuseScore 3 at the same staff size and page
width, one PNG per file with our pages on the left, Verovio's in the middle
and MuseScore's on the right.

    tools/sidebyside/sidebyside.py [--build DIR] [--out DIR] [--jobs N] [--lines TSV] [FILE...]

Without files it takes every file of ../shared/data/musicxml-suite/ beside
the repository. See README.md beside this script.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import glob
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GROUNDTRUTH = os.path.join(ROOT, "tools", "groundtruth")
sys.path.insert(0, GROUNDTRUTH)
from groundtruth import raster as R  # noqa: E402
from groundtruth.pipeline import VEROVIO_SCRIPT, _save_embedded_fonts  # noqa: E402

# Our layout has 9144 units to the inch; scorepages draws SCALE pixels per
# 100 of them.
UNITS_PER_INCH = 9144.0
# Verovio's staff space at its scale 100, in millimetres.
VEROVIO_SPACE_MM = 1.8
SUFFIXES = (".xml", ".musicxml", ".mxl")


def musicxml_text(path: str, work: str) -> str:
    """The path of a plain MusicXML file with the score: a compressed file
    (.mxl) is unpacked into the work folder first."""
    if not path.lower().endswith(".mxl"):
        return path
    with zipfile.ZipFile(path) as z:
        root = None
        if "META-INF/container.xml" in z.namelist():
            container = ET.fromstring(z.read("META-INF/container.xml"))
            for el in container.iter():
                if el.tag.endswith("rootfile") and el.get("full-path"):
                    root = el.get("full-path")
                    break
        if root is None:
            root = next(n for n in z.namelist() if n.lower().endswith((".xml", ".musicxml"))
                        and not n.startswith("META-INF"))
        target = os.path.join(work, "unpacked.musicxml")
        with open(target, "wb") as f:
            f.write(z.read(root))
    return target


def staff_geometry(grey: np.ndarray):
    """Staff space in pixels and the left, right and top of the staff lines
    of a page (None when the page has no staff lines): a staff line is a row
    with a dark run longer than a fifth of the page width."""
    dark = grey < 128
    h, w = dark.shape
    rows, lefts, rights = [], [], []
    for y in range(h):
        row = dark[y]
        if row.sum() < w // 5:
            continue
        # The longest run of ink along the row.
        d = np.diff(np.concatenate(([0], row.view(np.int8), [0])))
        starts, ends = np.flatnonzero(d == 1), np.flatnonzero(d == -1)
        k = int(np.argmax(ends - starts))
        if ends[k] - starts[k] >= w // 5:
            rows.append(y)
            lefts.append(starts[k])
            rights.append(ends[k])
    if len(rows) < 5:
        return None
    centres, group = [], [rows[0]]
    for y in rows[1:]:
        if y - group[-1] > 1:
            centres.append(sum(group) / len(group))
            group = []
        group.append(y)
    centres.append(sum(group) / len(group))
    gaps = np.diff(centres)
    if len(gaps) == 0:
        return None
    return float(np.median(gaps)), int(min(lefts)), int(max(rights)), int(rows[0])


def run_ours(scorepages: str, source: str, work: str, scale: float):
    out = os.path.join(work, "ours")
    proc = subprocess.run([scorepages, source, out, str(scale)], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=600)
    pages = sorted(glob.glob(os.path.join(out, "page-*.png")))
    message = (proc.stdout + proc.stderr).strip()
    return [Image.open(p).convert("L") for p in pages], proc.returncode, message


def our_line_counts(work: str):
    """Measure columns on each of our printed lines (scorepages' lines.txt)."""
    try:
        with open(os.path.join(work, "ours", "lines.txt"), encoding="utf-8") as f:
            return [int(line.split(":")[1].split()[0]) for line in f if ":" in line]
    except OSError:
        return []


def verovio_line_counts(svgs):
    """Measures in each of Verovio's systems, page by page."""
    counts = []
    for svg in svgs:
        for element in ET.parse(svg).iter():
            classes = (element.get("class") or "").split()
            if "system" in classes:
                counts.append(sum(1 for e in element.iter() if "measure" in (e.get("class") or "").split()))
    return counts


def run_verovio(source: str, work: str, width: int, height: int, dpi: float, geometry):
    """Verovio's pages at our page size, margins and staff space, rasterised
    at our resolution."""
    to_tenths = 254.0 / dpi
    space, left, right, top = geometry
    options = {
        "pageWidth": round(width * to_tenths), "pageHeight": round(height * to_tenths),
        "pageMarginLeft": round(left * to_tenths), "pageMarginRight": round((width - right) * to_tenths),
        "pageMarginTop": round(max(top - 4 * space, 0) * to_tenths),
        "pageMarginBottom": round(max(top - 4 * space, 0) * to_tenths),
        "scale": max(1, round(space * to_tenths / 10.0 / VEROVIO_SPACE_MM * 100)),
        "breaks": "auto", "footer": "none", "svgBoundingBoxes": False,
    }
    prefix = os.path.join(work, "verovio")
    proc = subprocess.run(["node", VEROVIO_SCRIPT, source, prefix, json.dumps(options)],
                          capture_output=True, text=True, timeout=600)
    if proc.returncode != 0:
        return [], proc.stderr.strip(), []
    count = int(proc.stdout.strip().splitlines()[-1])
    svgs = ["%s-%d.svg" % (prefix, p) for p in range(1, count + 1)]
    counts = verovio_line_counts(svgs)
    fonts = os.path.join(work, "fonts")
    os.makedirs(fonts, exist_ok=True)
    env = R.fontconfig_env(fonts)
    images = []
    for p in range(1, count + 1):
        svg = "%s-%d.svg" % (prefix, p)
        _save_embedded_fonts(svg, fonts)
        images.append(Image.fromarray(R.rasterize_svg(svg, width, height, env)))
    return images, "scale %d" % options["scale"], counts


MUSESCORE_STYLE = """<?xml version="1.0" encoding="UTF-8"?>
<museScore version="3.01">
  <Style>
    <pageWidth>{w:.4f}</pageWidth>
    <pageHeight>{h:.4f}</pageHeight>
    <pagePrintableWidth>{pw:.4f}</pagePrintableWidth>
    <pageEvenLeftMargin>{l:.4f}</pageEvenLeftMargin>
    <pageOddLeftMargin>{l:.4f}</pageOddLeftMargin>
    <pageEvenTopMargin>{t:.4f}</pageEvenTopMargin>
    <pageEvenBottomMargin>{t:.4f}</pageEvenBottomMargin>
    <pageOddTopMargin>{t:.4f}</pageOddTopMargin>
    <pageOddBottomMargin>{t:.4f}</pageOddBottomMargin>
    <pageTwosided>0</pageTwosided>
    <Spatium>{space:.4f}</Spatium>
  </Style>
</museScore>
"""


def musescore_line_counts(path: str):
    """Measures in each of MuseScore's systems, from the MusicXML it writes:
    a print element opens every new system and page."""
    try:
        part = ET.parse(path).getroot().find("part")
    except (ET.ParseError, OSError):
        return []
    counts = []
    for i, measure in enumerate(part.findall("measure") if part is not None else []):
        p = measure.find("print")
        if i == 0 or (p is not None and "yes" in (p.get("new-system"), p.get("new-page"))):
            counts.append(0)
        counts[-1] += 1
    return counts


def run_musescore(source: str, work: str, width: int, height: int, dpi: float, geometry):
    """MuseScore 3's pages at our page size, margins and staff space (a style
    file given to its converter, which also writes the MusicXML whose print
    elements tell its systems), rasterised at our resolution."""
    if not shutil.which("mscore3"):
        return [], "mscore3 missing (Debian musescore3)", []
    space, left, right, top = geometry
    inch = lambda px: px / dpi
    style = os.path.join(work, "page.mss")
    with open(style, "w", encoding="utf-8") as f:
        f.write(MUSESCORE_STYLE.format(w=inch(width), h=inch(height), pw=inch(right - left), l=inch(left),
                                       t=inch(max(top - 4 * space, 0)), space=space / dpi * 25.4))
    pdf, xml = os.path.join(work, "mscore.pdf"), os.path.join(work, "mscore.musicxml")
    job = os.path.join(work, "mscore.json")
    with open(job, "w", encoding="utf-8") as f:
        json.dump([{"in": source, "out": [pdf, xml]}], f)
    proc = subprocess.run(["mscore3", "-S", style, "-j", job], capture_output=True, text=True, timeout=1800,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if not os.path.exists(pdf):
        return [], "failed (exit %d)" % proc.returncode, []
    prefix = os.path.join(work, "mscore")
    subprocess.run(["pdftoppm", "-r", "%.3f" % dpi, "-gray", "-png", pdf, prefix], check=True, timeout=600)
    images = []
    for page in sorted(glob.glob(prefix + "-*.png")):
        image = Image.open(page).convert("L")
        if image.size != (width, height):
            image = image.resize((width, height))
        images.append(image)
    return images, "spatium %.2f mm" % (space / dpi * 25.4), musescore_line_counts(xml)


def ink_bottom(image: Image.Image) -> int:
    rows = np.flatnonzero((np.asarray(image) < 200).any(axis=1))
    return int(rows[-1]) + 1 if len(rows) else 0


def contact_sheet(name: str, columns, width: int, height: int):
    """Pages side by side, one column per engraver ((label, note, pages)),
    the rows one below the other, each row cropped below the lowest ink of
    its pages."""
    font = ImageFont.load_default()
    try:
        font = ImageFont.truetype("DejaVuSans.ttf", 22)
    except OSError:
        pass
    gutter, header = 24, 64
    rows = []
    for i in range(max([len(pages) for _, _, pages in columns] + [1])):
        row = [pages[i] if i < len(pages) else None for _, _, pages in columns]
        bottom = max([ink_bottom(x) for x in row if x is not None] + [height // 8])
        rows.append((row, min(height, bottom + height // 40)))
    total = header + sum(bottom + gutter for _, bottom in rows)
    sheet = Image.new("L", (len(columns) * (width + gutter) - gutter, total), 255)
    draw = ImageDraw.Draw(sheet)
    draw.text((8, 6), name, fill=0, font=font)
    for k, (label, note, _) in enumerate(columns):
        draw.text((k * (width + gutter) + 8, 34), "%s: %s" % (label, note), fill=0, font=font)
    y = header
    for row, bottom in rows:
        for k, page in enumerate(row):
            x = k * (width + gutter)
            if page is not None:
                sheet.paste(page.crop((0, 0, width, bottom)), (x, y))
            else:
                draw.text((x + 8, y + 8), "(no page)", fill=0, font=font)
            draw.rectangle((x, y, x + width - 1, y + bottom - 1), outline=160)
        y += bottom + gutter
    return sheet


def one_file(path: str, scorepages: str, out_dir: str, scale: float):
    name = os.path.basename(path)
    work = tempfile.mkdtemp(prefix="sidebyside-")
    try:
        source = musicxml_text(path, work)
        ours, rc, message = run_ours(scorepages, source, work, scale)
        lines = message.splitlines()
        note_ours = next((l for l in lines if l.startswith("wrote ")), lines[-1] if lines else "exit %d" % rc)
        note_ours = note_ours.split(" to ")[0]  # not the temporary folder
        if rc != 0:
            note_ours = "failed (exit %d): %s" % (rc, note_ours)
        dpi = scale * UNITS_PER_INCH / 100.0
        if ours:
            width, height = ours[0].size
            geometry = staff_geometry(np.asarray(ours[0]))
        else:
            width, height = round(8.5 * dpi), round(11 * dpi)
            geometry = None
        if geometry is None:  # no staff of ours to measure: a 7 mm staff, half-inch margins
            space = 1.75 / 25.4 * dpi
            geometry = (space, round(dpi / 2), width - round(dpi / 2), round(dpi / 2 + 4 * space))
        verovio, note_verovio, verovio_lines = run_verovio(source, work, width, height, dpi, geometry)
        musescore, note_musescore, musescore_lines = run_musescore(source, work, width, height, dpi, geometry)
        our_lines = our_line_counts(work)
        note_ours = "%s (staff space %.1f px)" % (note_ours, geometry[0])
        sheet = contact_sheet(name, [("ours", note_ours, ours), ("Verovio", note_verovio, verovio),
                                     ("MuseScore", note_musescore, musescore)], width, height)
        target = os.path.join(out_dir, os.path.splitext(name)[0] + ".png")
        sheet.save(target)
        return ("%s: %d pages ours, %d Verovio's, %d MuseScore's -> %s"
                % (name, len(ours), len(verovio), len(musescore), target),
                (name, our_lines, verovio_lines, musescore_lines))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*", help="MusicXML files (.xml, .musicxml, .mxl)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "test"),
                        help="build tree with the scorepages program in bin/ (default: build/test)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "sidebyside"),
                        help="folder for the sheets (default: build/sidebyside)")
    parser.add_argument("--scale", type=float, default=2.0,
                        help="pixels per 100 layout units (default 2, about 183 dpi)")
    parser.add_argument("--jobs", type=int, default=4, help="files rendered at once (default 4)")
    parser.add_argument("--lines", help="also write a table of measures per line, ours and Verovio's, to this file")
    args = parser.parse_args()

    candidates = [os.path.join(args.build, "bin", "scorepages"),
                  os.path.join(args.build, "tools", "scorepages", "scorepages")]
    scorepages = next((c for c in candidates if os.access(c, os.X_OK)), None)
    if scorepages is None:
        sys.exit("sidebyside: no scorepages in %s; build the target scorepages first" % args.build)
    if not os.path.exists(os.path.join(GROUNDTRUTH, "node_modules", "verovio")):
        sys.exit("sidebyside: Verovio is not installed; run: . scripts/packages.sh; qv_install_verovio")
    if not shutil.which("rsvg-convert"):
        sys.exit("sidebyside: rsvg-convert is missing (Debian package librsvg2-bin)")
    files = args.files
    if not files:
        suite = os.path.join(os.path.dirname(ROOT), "shared", "data", "musicxml-suite")
        files = sorted(f for f in glob.glob(os.path.join(suite, "*")) if f.lower().endswith(SUFFIXES))
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(one_file, f, scorepages, args.out, args.scale): f for f in files}
        for future in concurrent.futures.as_completed(futures):
            try:
                message, row = future.result()
                rows.append(row)
                print(message, flush=True)
            except Exception as e:  # one broken file does not stop the others
                failed += 1
                print("%s: %s" % (os.path.basename(futures[future]), e), flush=True)
    if args.lines:
        write_line_table(args.lines, rows)
    return 1 if failed else 0


def write_line_table(path: str, rows):
    """file, lines, median measures per line and the counts of every line
    but the last (which holds what is left): ours, Verovio's, MuseScore's."""
    def median(counts):
        full = sorted(counts[:-1] or counts)
        return full[len(full) // 2] if full else 0
    with open(path, "w", encoding="utf-8") as f:
        f.write("file\tlines ours\tlines Verovio\tlines MuseScore\tmedian ours\tmedian Verovio\t"
                "median MuseScore\tours\tVerovio\tMuseScore\n")
        for name, *counts in sorted(rows):
            f.write("\t".join([name] + ["%d" % len(c) for c in counts] + ["%d" % median(c) for c in counts]
                               + [",".join(map(str, c)) for c in counts]) + "\n")


if __name__ == "__main__":
    sys.exit(main())
