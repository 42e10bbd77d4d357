"""From a seed to engraved pages with truth: score, engraving, rasters,
degraded copies and truth files, all reproducible from the seed."""
from __future__ import annotations

import json
import os
import random
import shutil
import subprocess
import tempfile

from . import degrade as D
from . import raster as R
from .generator import generate_score
from .musicxml_writer import score_to_musicxml
from .truth import build_page_truth, model_index, transform_truth

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VEROVIO_SCRIPT = os.path.join(HERE, "engravers", "verovio_render.cjs")
LILYPOND_INCLUDES = os.path.join(HERE, "engravers")
# New engravers go at the end: a scan-like page's degradation is drawn from
# its engraver's place in this list.
ENGRAVERS = ("verovio", "lilypond", "musescore", "musescore-jazz")
# MuseScore with its handwritten-style music and text font, from the style
# file MuseScore ships for it.
MUSESCORE_JAZZ_STYLE = "/usr/share/mscore3-*/styles/MuseJazz.mss"

# Page sizes in tenths of a millimetre.
PAGE_SIZES = {"a4": (2100, 2970), "letter": (2159, 2794)}
TENTHS_MM_PER_INCH = 254.0


def score_name(seed: int) -> str:
    return "s%05d" % seed


# Staff sizes that replace the seed's draw: each engraver's own default and
# the smallest size the seeds draw (Verovio's scale in percent, LilyPond's
# staff height in points).
STAFF_SIZES = {"default": {"verovio": 100, "lilypond": 20}, "small": {"verovio": 60, "lilypond": 14}}


def engraving_options(seed: int, engraver: str, size: str | None = None) -> dict:
    """Page size and staff size drawn from the seed, so that the same staff
    size does not repeat on every page; `size` (a key of STAFF_SIZES) fixes
    the staff size instead, the rest still drawn from the seed."""
    rng = random.Random("layout-%s-%d" % (engraver, seed))
    paper = rng.choice(["a4", "a4", "letter"])
    scale = rng.choice([60, 65, 70, 75, 80, 85, 90, 100])
    fixed = STAFF_SIZES[size][engraver] if size is not None else None
    spacing_system = rng.choice([4, 6, 8, 10])
    spacing_staff = rng.choice([8, 10, 12, 14])
    if engraver == "lilypond":  # LilyPond sizes a staff by its height in points: 14 to 22
        return {"paper": paper, "staff_size": fixed or scale // 5 + 2, "spacing_system": spacing_system,
                "spacing_staff": spacing_staff}
    return {"paper": paper, "scale": fixed or scale, "spacing_system": spacing_system,
            "spacing_staff": spacing_staff}


def music_font_dir(out_dir: str) -> str:
    """Folder with the music font that Verovio embeds in its SVG for text
    (metronome marks, chord roots' accidentals, lyric elisions), made available to the rasteriser through fontconfig."""
    fonts = os.path.join(out_dir, "fonts")
    os.makedirs(fonts, exist_ok=True)
    return fonts


def _save_embedded_fonts(svg_path: str, font_dir: str):
    """Saves the fonts an SVG embeds as WOFF2 into font_dir as plain OpenType
    files: fontconfig lists a WOFF2 file, but the rasteriser's text shaping
    cannot load one, so every sign of the music font in a text (a chord
    root's flat, a metronome mark's note) came out as a missing-glyph box
    of hex digits, more than twice the text's height, which pushed the rest
    of the text away from its truth box."""
    import base64
    import io
    import re
    from fontTools.ttLib import TTFont
    with open(svg_path, encoding="utf-8") as f:
        text = f.read()
    for name, data in re.findall(r"font-family: '([A-Za-z0-9]+)';\s*src: url\(data:application/"
                                 r"font-woff2;charset=utf-8;base64,([A-Za-z0-9+/=]+)\)", text):
        target = os.path.join(font_dir, name + ".otf")
        # A folder made before kept the WOFF2 file itself; fontconfig
        # would offer it beside the OpenType one.
        changed = False
        try:
            os.remove(os.path.join(font_dir, name + ".woff2"))
            changed = True
        except FileNotFoundError:
            pass
        if not os.path.exists(target):
            font = TTFont(io.BytesIO(base64.b64decode(data)))
            font.flavor = None
            tmp = target + ".%d.tmp" % os.getpid()
            font.save(tmp)
            os.replace(tmp, target)
            changed = True
        if changed:
            shutil.rmtree(os.path.join(font_dir, "cache"), ignore_errors=True)


def engrave_verovio(musicxml_path: str, work_dir: str, options: dict):
    w, h = PAGE_SIZES[options["paper"]]
    vopts = {"pageWidth": w, "pageHeight": h, "scale": options["scale"],
             "spacingSystem": options["spacing_system"], "spacingStaff": options["spacing_staff"],
             "pageMarginLeft": 100, "pageMarginRight": 100, "pageMarginTop": 80,
             "pageMarginBottom": 80, "breaks": "auto"}
    prefix = os.path.join(work_dir, "page")
    out = subprocess.run(["node", VEROVIO_SCRIPT, musicxml_path, prefix, json.dumps(vopts)],
                         check=True, capture_output=True, text=True)
    pages = int(out.stdout.strip().splitlines()[-1])
    return ["%s-%d.svg" % (prefix, p) for p in range(1, pages + 1)]


def engrave_lilypond(score, work_dir: str, options: dict):
    """Engraves the score model with LilyPond into SVG pages (written from
    the model, see lilypond_writer). Returns the page files and the input."""
    from .lilypond_writer import score_to_lilypond
    source = os.path.join(work_dir, "score.ly")
    with open(source, "w", encoding="utf-8") as f:
        f.write(score_to_lilypond(score, options))
    return _run_lilypond(work_dir), source


def lilypond_file_input(text: str, options: dict) -> str:
    """musicxml2ly's input made readable for the truth: the symbol marks of
    engravers/symbol_attributes.ily, the page and staff size of the options,
    and every staff of the score named by its number from the top (1, 2, ...),
    which is the staff number the truth uses (musicxml2ly names the staves of
    a part "1", "2", ... anew in every part, or not at all)."""
    import re
    text = re.sub(r"#\(set-global-staff-size [^)]*\)", "", text)
    head, sep, score = text.partition("% The score definition")
    if not sep:
        head, score = "", text
    counter = iter(range(1, 1000))
    def numbered(m):  # a new staff, named or not, or a named one (an unnamed \\context is the current staff)
        command, kind = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
        return '\\%s %s = "%d"' % (command, kind, next(counter))
    staff = r'((?:Tab|Drum|Rhythmic)?Staff)\b'
    score = re.sub(r'\\(new) %s(?:\s*=\s*"[^"]*")?|\\(context) %s\s*=\s*"[^"]*"' % (staff, staff), numbered, score)
    lines = head.splitlines() if head else []
    version = next((i for i, line in enumerate(lines) if line.startswith("\\version")), -1)
    lines[version + 1:version + 1] = ['\\include "symbol_attributes.ily"',
                                      "#(set-global-staff-size %s)" % options["staff_size"]]
    paper = "\n".join(["\\paper {", '  #(set-paper-size "%s")' % options["paper"],
                       "  print-page-number = ##f",
                       "  system-system-spacing.basic-distance = #%d" % (8 + options["spacing_system"]), "}"])
    return "\n".join(lines) + "\n" + sep + score + "\n" + paper + "\n"


def engrave_lilypond_file(musicxml_path: str, work_dir: str, options: dict):
    """Engraves an existing MusicXML file with LilyPond through musicxml2ly
    (the score model is not known, so the truth has no note ids)."""
    converted = os.path.join(work_dir, "converted.ly")
    # musicxml2ly runs in the work folder, so a relative path would be read from there.
    out = subprocess.run(["musicxml2ly", "--output=" + converted, os.path.abspath(musicxml_path)], cwd=work_dir,
                         capture_output=True, text=True)
    if out.returncode != 0 or not os.path.exists(converted):
        raise RuntimeError("musicxml2ly failed: " + out.stderr.strip()[-2000:])
    with open(converted, encoding="utf-8") as f:
        text = f.read()
    source = os.path.join(work_dir, "score.ly")
    with open(source, "w", encoding="utf-8") as f:
        f.write(lilypond_file_input(text, options))
    return _run_lilypond(work_dir), source


def _run_lilypond(work_dir: str):
    env = dict(os.environ, SOURCE_DATE_EPOCH="0", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    out = subprocess.run(["lilypond", "-dbackend=svg", "--formats=svg", "-dno-point-and-click",
                          "--loglevel=WARNING", "-I", LILYPOND_INCLUDES, "-o", "page", "score.ly"],
                         cwd=work_dir, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        raise RuntimeError("lilypond failed: " + out.stderr.strip()[-2000:])
    single = os.path.join(work_dir, "page.svg")
    if os.path.exists(single):
        return [single]
    pages = []
    while os.path.exists(os.path.join(work_dir, "page-%d.svg" % (len(pages) + 1))):
        pages.append(os.path.join(work_dir, "page-%d.svg" % (len(pages) + 1)))
    if not pages:
        raise RuntimeError("lilypond wrote no page: " + out.stderr.strip()[-2000:])
    return pages


def musescore_font_style(style_path: str):
    """The settings of a MuseScore style file that choose its fonts: the
    music font, the font of music signs in texts, every text style's face and
    the chord-symbol spelling that goes with them. The page, spacing and
    placement settings stay the file's own, so that pages in this font
    differ from MuseScore's default pages by the font alone."""
    from lxml import etree
    root = etree.parse(style_path).getroot()
    style = root.find("Style")
    if style is None:
        raise RuntimeError("%s: no <Style> element" % style_path)
    keep = ("musicalSymbolFont", "musicalTextFont", "chordStyle", "chordsXmlFile", "chordDescriptionFile")
    out = etree.Element("museScore", version=root.get("version", "3.01"))
    fonts = etree.SubElement(out, "Style")
    for el in style:
        if el.tag in keep or el.tag.endswith("FontFace"):
            fonts.append(el)
    return etree.tostring(out, encoding="UTF-8", xml_declaration=True, pretty_print=True)


def _musescore_import_style(style: str, work_dir: str):
    """Makes MuseScore read MusicXML files with the fonts of the style file
    `style` (a glob pattern), through its preference of a style for imported
    files, kept in the work folder's settings. Its --style option on the
    command line would change the texts' fonts but not the music font."""
    import glob
    found = sorted(glob.glob(style))
    if not found:
        raise RuntimeError("MuseScore style %s not found (is musescore3 installed?)" % style)
    fonts = os.path.join(work_dir, "fonts.mss")
    with open(fonts, "wb") as f:
        f.write(musescore_font_style(found[-1]))
    settings = os.path.join(work_dir, "config", "MuseScore")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "MuseScore3.ini"), "w", encoding="utf-8") as f:
        f.write("[import]\nstyle\\styleFile=%s\n" % fonts)


def engrave_musescore(musicxml_path: str, work_dir: str, style: str | None = None):
    """SVG pages of a MusicXML file by MuseScore 3 (offscreen), with the
    file's own page and staff size, and its measure positions (page.mpos)
    beside them, in one run of the program; with `style`, in that style
    file's fonts."""
    if style:
        _musescore_import_style(style, work_dir)
    job = os.path.join(work_dir, "job.json")
    mpos = os.path.join(work_dir, "page.mpos")
    with open(job, "w", encoding="utf-8") as f:
        json.dump([{"in": os.path.abspath(musicxml_path), "out": [os.path.join(work_dir, "page.svg"), mpos]}], f)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               HOME=work_dir, XDG_CONFIG_HOME=os.path.join(work_dir, "config"),
               XDG_DATA_HOME=os.path.join(work_dir, "data"), XDG_CACHE_HOME=os.path.join(work_dir, "cache"))
    out = subprocess.run(["mscore3", "-j", job], cwd=work_dir, capture_output=True, text=True, env=env)
    pages = []
    while os.path.exists(os.path.join(work_dir, "page-%d.svg" % (len(pages) + 1))):
        pages.append(os.path.join(work_dir, "page-%d.svg" % (len(pages) + 1)))
    if out.returncode != 0 or not pages or not os.path.exists(mpos):
        raise RuntimeError("mscore3 failed: " + (out.stderr + out.stdout).strip()[-2000:])
    return pages


def musescore_page_size(svg_path: str):
    """The page's size in tenths of a millimetre (MuseScore's SVG is drawn
    at 360 units an inch)."""
    from lxml import etree
    root = etree.parse(svg_path).getroot()
    w = float(root.get("width", "0").replace("px", ""))
    h = float(root.get("height", "0").replace("px", ""))
    return int(round(w / 360 * TENTHS_MM_PER_INCH)), int(round(h / 360 * TENTHS_MM_PER_INCH))


def _measure_numbers(musicxml_path: str):
    from .musicxml_reader import read_musicxml
    content = read_musicxml(musicxml_path)
    if not content.parts:
        return []
    out = []
    for m in content.parts[0].measures:
        try:
            out.append(int(m.number))
        except ValueError:
            out.append(m.number)
    return out


def is_musescore(engraver: str) -> bool:
    return engraver in ("musescore", "musescore-jazz")


def _page_raw(engraver, svg_path, font_dir, page_no=1, musicxml_path=None):
    if is_musescore(engraver):
        from .musescore_svg import MuseScorePage, read_measure_positions
        mpos = os.path.join(os.path.dirname(svg_path), "page.mpos")
        page = MuseScorePage(svg_path, page_no - 1, read_measure_positions(mpos), _measure_numbers(musicxml_path))
        return page.symbols, page.staff_lines, page.width, page.height
    if engraver == "lilypond":
        from .lilypond_svg import LilyPondPage
        page = LilyPondPage(svg_path, font_dir)
    else:
        from .verovio_svg import VerovioPage
        page = VerovioPage(svg_path, font_dir)
    return page.symbols, page.staff_lines, page.width, page.height


def engrave(engraver, score, musicxml_path, work_dir, options):
    """SVG pages of the score, and the engraver's input file when it has its
    own (LilyPond's is written from the score model)."""
    if engraver == "verovio":
        return engrave_verovio(musicxml_path, work_dir, options), None
    if is_musescore(engraver):
        style = MUSESCORE_JAZZ_STYLE if engraver == "musescore-jazz" else None
        return engrave_musescore(musicxml_path, work_dir, style), os.path.join(work_dir, "page.mpos")
    if engraver == "lilypond":
        if score.layout == "file":
            return engrave_lilypond_file(musicxml_path, work_dir, options)
        return engrave_lilypond(score, work_dir, options)
    raise ValueError("unknown engraver %r (known: %s)" % (engraver, ", ".join(ENGRAVERS)))


def truth_json(data) -> str:
    """JSON text of a truth file: one line per staff, system and symbol."""
    def compact(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    parts = []
    for key, value in data.items():
        if isinstance(value, list) and value and isinstance(value[0], dict):
            items = ",\n  ".join(compact(x) for x in value)
            parts.append('"%s": [\n  %s\n ]' % (key, items))
        else:
            parts.append('"%s": %s' % (key, compact(value)))
    return "{\n " + ",\n ".join(parts) + "\n}\n"


def write_json(path, data):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(truth_json(data))
    os.replace(tmp, path)


def build_score_pages(seed: int, out_dir: str, dpis=(300,), engravers=("verovio",),
                      degraded=True, keep_svg=True, layout=None, measures=None):
    """Generates score `seed`, engraves it and writes every page's images and
    truth into out_dir. Returns the list of truth files written."""
    name = score_name(seed)
    score = generate_score(seed, layout, measures)
    scores_dir = os.path.join(out_dir, "scores")
    os.makedirs(scores_dir, exist_ok=True)
    xml_path = os.path.join(scores_dir, name + ".musicxml")
    with open(xml_path, "wb") as f:
        f.write(score_to_musicxml(score))
    index, _ = model_index(score)
    return _render(name, seed, score, index, xml_path, out_dir, dpis, engravers, degraded,
                   keep_svg)


def build_file_pages(source: str, out_dir: str, dpis=(300,), degraded=True, keep_svg=True,
                     engravers=("verovio",), size=None):
    """Engraves an existing MusicXML file (such as the test-suite files). The
    notes' pitch and duration in the truth then come from Verovio's own
    reading of the file; LilyPond's pages (through musicxml2ly) carry the
    symbols' classes and boxes but no note values."""
    import zlib
    from .model import Part, Score
    from .musicxml_reader import read_musicxml
    content = read_musicxml(source)
    base = os.path.splitext(os.path.basename(source))[0]
    name = "f-" + "".join(c if c.isalnum() or c in "-_" else "_" for c in base)
    seed = zlib.crc32(base.encode("utf-8"))
    score = Score(title=content.titles[0] if content.titles else "", layout="file",
                  parts=[Part(id=p.id, name=p.name, staves=p.staves) for p in content.parts])
    scores_dir = os.path.join(out_dir, "scores")
    os.makedirs(scores_dir, exist_ok=True)
    xml_path = os.path.join(scores_dir, name + ".musicxml")
    shutil.copyfile(source, xml_path)
    return _render(name, seed, score, {}, xml_path, out_dir, dpis, tuple(engravers), degraded,
                   keep_svg, size)


def _render(name, seed, score, index, xml_path, out_dir, dpis, engravers, degraded, keep_svg,
            size=None):
    fonts = music_font_dir(out_dir)
    written = []
    for engraver in engravers:
        options = engraving_options(seed, engraver, size)
        with tempfile.TemporaryDirectory(prefix="gt-") as work:
            svgs, source = engrave(engraver, score, xml_path, work, options)
            if keep_svg and source:
                svg_dir = os.path.join(out_dir, "svg")
                os.makedirs(svg_dir, exist_ok=True)
                shutil.copyfile(source, os.path.join(svg_dir, "%s-%s%s" % (name, engraver,
                                                                           os.path.splitext(source)[1])))
            for svg in svgs:
                _save_embedded_fonts(svg, fonts)
            env = R.fontconfig_env(fonts)
            if is_musescore(engraver):
                options = {"paper": "%dx%d" % musescore_page_size(svgs[0]), "staff_size": "file"}
                if engraver == "musescore-jazz":
                    options["music_font"] = "MuseJazz"
                paper_w, paper_h = musescore_page_size(svgs[0])
            else:
                paper_w, paper_h = PAGE_SIZES[options["paper"]]
            for page_no, svg in enumerate(svgs, start=1):
                raw, staff_lines, canvas_w, canvas_h = _page_raw(engraver, svg, fonts, page_no, xml_path)
                stem = "%s-%s-p%d" % (name, engraver, page_no)
                if keep_svg:
                    svg_dir = os.path.join(out_dir, "svg")
                    os.makedirs(svg_dir, exist_ok=True)
                    shutil.copyfile(svg, os.path.join(svg_dir, stem + ".svg"))
                for dpi in dpis:
                    width = int(round(paper_w * dpi / TENTHS_MM_PER_INCH))
                    height = int(round(paper_h * dpi / TENTHS_MM_PER_INCH))
                    grey = R.rasterize_svg(svg, width, height, env)
                    ink = R.to_bilevel(grey)
                    base = "%s-%ddpi" % (stem, dpi)
                    pages_dir = os.path.join(out_dir, "pages")
                    os.makedirs(pages_dir, exist_ok=True)
                    R.write_tiff_g4(ink, os.path.join(pages_dir, base + "-g4.tif"), dpi)
                    R.write_tiff_grey(grey, os.path.join(pages_dir, base + "-grey.tif"), dpi)
                    meta = {"score": name, "seed": seed, "layout": score.layout,
                            "engraver": engraver, "page": page_no, "page_count": len(svgs),
                            "dpi": dpi, "variant": "clean",
                            "images": {"bilevel": base + "-g4.tif", "grey": base + "-grey.tif"},
                            "musicxml": "../scores/%s.musicxml" % name,
                            "engraving": options, "degradation": None}
                    truth = build_page_truth(raw, staff_lines, canvas_w, canvas_h, width, height,
                                             index, score, meta)
                    truth_path = os.path.join(pages_dir, base + ".json")
                    write_json(truth_path, truth)
                    written.append(truth_path)
                    if degraded:
                        dseed = seed * 1000 + page_no * 10 + ENGRAVERS.index(engraver)
                        dgrey, dink, params, m = D.degrade(grey, dseed, dpi)
                        R.write_tiff_g4(dink, os.path.join(pages_dir, base + "-scan-g4.tif"), dpi)
                        R.write_tiff_grey(dgrey, os.path.join(pages_dir, base + "-scan-grey.tif"),
                                          dpi)
                        dmeta = {"variant": "scan", "degradation": params,
                                 "transform_from_clean": [round(v, 9) for v in m],
                                 "images": {"bilevel": base + "-scan-g4.tif",
                                            "grey": base + "-scan-grey.tif"}}
                        dtruth = transform_truth(truth, m, width, height, dmeta)
                        dpath = os.path.join(pages_dir, base + "-scan.json")
                        write_json(dpath, dtruth)
                        written.append(dpath)
    return written
