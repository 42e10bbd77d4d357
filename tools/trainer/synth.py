"""Synthetic engraved pages for the shapes the corpus engraver does not draw.

The page engraver of the corpus draws no pedal marks, trills, measure
repeats, common or cut time, short rests beyond the 32nd or fingerings, and
only one music font. This tool engraves staves of such symbols with a second
music font (LilyPond's Emmentaler, from the Debian lilypond package) and
lines of printed text with the system's text fonts, and writes them with
truth files in the corpus format (quavermill-groundtruth/1), so that
make_samples.py treats them like the corpus.

  /usr/bin/python3 tools/trainer/synth.py --out DIR --pages 40 --seed 1
      [--rare | --focus | --marks | --brackets | --staff-groups | --signs | --dashes
       | --tuplets --tuplet-font Leipzig.otf]
"""
from __future__ import annotations

import argparse
import glob
import json
import os
import random
import re
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_SVG = "/usr/share/lilypond/*/fonts/svg/emmentaler-20.svg"
BRACE_SVG = "/usr/share/lilypond/*/fonts/svg/emmentaler-brace.svg"
UNITS_PER_SPACE = 250.0
TEXT_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"]
TEXT_FONTS += sorted(glob.glob("/usr/share/fonts/truetype/liberation2/Liberation*.ttf"))
WORDS = ("Allegro moderato Andante cantabile dolce Presto Largo con brio rit. cresc. dim. poco a poco "
         "Sonate Menuett Trio Fuge Lied Chor Sopran Alto Tenor Bass Violine Klavier Flöte Horn "
         "Herz Liebe Nacht singt froh Quelle Zeit Jubel the night is young and you are mine my "
         "heart will sing of joy Gloria Kyrie eleison Amen Op. No. BWV mf espr. sempre legato "
         "Fine D.C. al Coda Segno Tempo I Vivace Adagio zart leise Wqxz Jkv YOUR QUIZ").split()
PUNCT = list("!\"#$%&()*+,-./:;<=>?@[\\]^_`{|}~")
# Texts of the "rare" pages: capitals X and I in words and numerals, and
# digit strings with 1 (fret numbers, fingerings, measure numbers), beside
# words with x and l, so that 1, l, I, x and X are seen in the company they
# keep and the small letters stay the more frequent of shapes that look alike.
RARE_WORDS = ("XIV XII XVI XIX IX Xylophon Xaver EXIT MAXI TEXT Xerxes "
              "I II III IV VI VII Il In It Ich Ihr Idee Iris Isolde Intro Lied "
              "1 11 12 13 10 14 15 16 17 18 19 21 31 41 101 111 121 1. 1: 1) 11. 1st 1-2 1/4 "
              "Fl. Fl.1 Cl.1 Vl.1 Hn.1 Tpt.1 l1 1l all fill hill lilt Lille OIL "
              # the small letters of the same shapes, more often than the capitals as in text
              "mix six fix box text next extra relax taxi exit index Max sax lax flexibel "
              "sixty maxim lux fox wax tux axe ox "
              "little alle voll Ball Fell Stille Welle hell full tell allein lila Lola Milla "
              "sollte will ließ schnell leise Nell Bill ill").split()


# Texts of the "focus" pages, for the characters that the other pages left
# weakest: numbers with 1 as measure and fret numbers print them, capital I
# and X in Roman numerals and words, each beside the small letters and
# signs of the same shape, in the text fonts of both engravers (Times as
# Nimbus Roman, Century Schoolbook as C059) besides the others.
FOCUS_WORDS = ("1 1 1 11 12 13 14 15 16 17 18 19 10 21 31 41 51 61 71 81 91 100 101 110 111 112 121 211 "
               "1. 1.2. 1, 1: (1) [1] 1/8 1/2 1-3 1st 1.1 11:1 i1 I1 l1 V.1 Fl.1 Ob.1 Vl.1 Vc.1 Tr.1 "
               "I II III IV VI VII VIII IX X XI XII XIII XIV XV XVI XVII XVIII XIX XX XXI XL LX "
               "I. II. IX. X. Ich Ihr Ihnen Immer Im In Iris Idee Im Isolde Intro Interlude "
               "X Xaver Xylophon Xerxes EXIT MAXIMA TEXT RELAX INDEX XY XO "
               "all allein alle fill hill full voll Ball will little Stille lila solo legato lento "
               "mix six fix box text next extra exit index Max sax relax taxi lux fox wax axe ox "
               "il ill lil ll Il lI 1l l1 il1").split()
FOCUS_FONTS = sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusRoman-*.otf")) * 3 \
    + sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/C059-*.otf")) * 2 \
    + sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusSans-*.otf")) + TEXT_FONTS
# Measure numbers and directions are small italics (Times Italic, as Nimbus
# Roman Italic) on the engraved pages: there an italic 1 is a slanted stroke
# with a small flag beside the italic l and the slash.
SMALL_ITALIC_FONTS = sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusRoman-*Italic.otf")) * 2 \
    + sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/C059-*Ita*.otf"))
SMALL_ITALIC_NUMBERS = ("1 11 12 13 14 15 16 17 18 19 10 21 31 41 51 61 71 81 91 101 111 121 131 141 151 161 "
                        "171 181 191").split()
SMALL_ITALIC_WORDS = ("legato dolce cresc. dim. poco il ill all alle fine Allegro lento solo sempre molto "
                      "l'istesso calando mf / // 1/2 Fl. Vl. Il").split()
# Texts of the "marks" pages, drawn at the sizes text has on the engraved
# pages (40 to 95 pixels per em, as 200 to 400 dpi give the engravers' text):
# measure numbers as Verovio prints them (Times Italic, as Nimbus Roman
# Italic; there an italic 1 differs from an italic l and from the slash,
# while below some 35 pixels per em they are one shape, which is why the
# focus pages' small italic numbers taught nothing), beside italic words
# with l and the slash; and the punctuation that is weak on the MusicXML
# suite's pages (hyphens and commas inside words and labels, square
# brackets) in the engravers' text fonts (Nimbus Roman for Verovio, DejaVu
# Serif for LilyPond's "serif") and the system's text fonts. Upright 1, I and
# | are left out there: in upright serif fonts they are the shape of l.
MARK_NUMBER_FONTS = sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf")) * 3 \
    + sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusRoman-BoldItalic.otf")) \
    + sorted(glob.glob("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"))
MARK_NUMBER_WORDS = ("dolce legato il ill all alle solo molto sempre calando lento l'istesso Fl. Vl. "
                     "/ // 1/2 1/4 1/8").split()
MARK_FONTS = sorted(glob.glob("/usr/share/fonts/opentype/urw-base35/NimbusRoman-*.otf")) * 2 \
    + sorted(glob.glob("/usr/share/fonts/truetype/dejavu/DejaVuSerif*.ttf")) * 2 + TEXT_FONTS
MARK_WORDS = ("circle-x major-seventh minor-seventh half-diminished diminished-seventh non-empty "
              "sub-title work-title a-b 2-3 3-4 x-y re- -ment - - - "
              "Bold, Medium, Large, Normal, Small, la, di, da, no, yes, a, b, c, 2, 3, , , , "
              "[2] [3] [4] [a] [b] [x] [ad lib.] [sic] [tr] [opt.] [ ] [ ] [ ] [[ ]] ] ] [ [ "
              "(2) (a) {3} 2. 3. a. ; : ! ? _ __ \" / = ~").split()
# Texts of the "signs" pages: the signs that stayed weak although no other
# character is the same input (same_shapes.py): ASCII double quotes and
# backticks around words, asterisks of footnotes and pedal releases, commas,
# semicolons and colons in labels and lists, underscores of lyric extenders,
# square brackets, backslashes, carets, slashes of chord symbols and
# fractions, and J and j in words; beside the characters they were read as
# (l, 1, i, n, o, '.', '-', ':'), so that those keep their share.
SIGN_WORDS = [
    '"Ave', 'Maria"', '"dolce"', '"a', 'tempo"', '"Lied"', '"1"', '"2."', '"Fine"', '"', '""', '"no"', '"la"',
    '``Jesu', 'joy', "of", '``', '`', '`a', '`la', '`1', '``Ode', 'an', '``X', '`o', '`n', '```',
    '*', '**', '*)', 'a*', 'Ped.*', '*1', '1*', '(*)', '***', '*.', '*-', '*n', 'o*', '**)',
    ',', 'a,', 'b,', '1,2', '3,4', 'la,', 'da,', 'no,', 'Sopran,', 'Alt,', 'Tenor,', 'i,', 'l,', ',,', 'j,',
    ';', 'a;', 'b;', 'Fine;', 'Coda;', '1;', 'la;', 'i;', ';;', 'l;', 'Tempo:', 'a:', '1:2', '3:4', ':', 'D.C.:',
    'Vers:', '::', ':|', 'i:', 'l:',
    '_', '__', '___', 'la_', 'lo__', 've___', '_a', 'a_b', '1_2', '_1_', 'Gloria__', '__._',
    '[1]', '[2]', '[a]', '[sic]', '[ ]', '[[', ']]', '[2.]', '[l]', '[1', 'l]', '1]', '[i]', '[J]', '[j]', ']', '[',
    '\\', 'a\\b', 'C\\G', '\\1', 'l\\', '\\l', '/\\', '\\\\',
    '^', 'a^2', '^7', 'C^', '5^', '^^', '^1', 'A^', '^A',
    '/', 'C/G', 'D/F', '1/2', '3/4', '6/8', 'l/1', 'a/b', '//', 'Fl./Ob.', 'Vl./Va.', 'and/or', '/1', 'l/',
    'J', 'Jesu', 'Johann', 'Jubel', 'Jahr', 'Joy', 'Jazz', 'J.S.', 'JUBILATE', 'Juni', 'Jagd', 'Joseph', 'JJ', 'J1',
    'j', 'jubilate', 'jetzt', 'jeder', 'just', 'major', 'jazz', 'joy', 'banjo', 'adjust', 'jj', 'Jaj', 'j.',
    'il', 'ill', 'lil', '1l', 'in', 'on', 'no', 'one', 'noon', '.', '..', '-', '--', 'a-b', 'o.', 'n.',
]
# The signs alone in strings of one to four, as the synthetic text pages
# draw punctuation, with digits and letters.
SIGN_CHARS = list('"`*,;:_[]\\^/Jj') * 3 + list("0123456789ilnoIl.-")
# Texts of the "dashes" pages: the signs pages hold more underscores than
# hyphens, and a hyphen read as '_' followed. Here every word with dashes
# comes twice as likely, once joined by hyphens and once by underscores
# (lyric syllables, labels, ranges; hyphens and extenders standing alone
# between syllables as lyrics print them), so that both signs are drawn as
# often, beside the signs pages' words and plain words with l and 1 (no
# added capitals: a word list with capitals beside their small letters had
# moved l and 1 towards I).
DASH_SYLLABLES = [w.split("-") for w in (
    "Glo-ri-a Al-le-lu-ja Ky-ri-e e-lei-son San-ctus A-men Do-na no-bis pa-cem Hal-le-lu-jah "
    "Be-ne-dic-tus lau-da-mus te al-le il-la fil-li la-la lo-ve Stil-le Nacht hei-li-ge "
    "sub-title work-title non-empty half-diminished major-seventh re-ment a-b x-y 1-3 2-3 11-12 "
    "Vl-1 Fl-2 Op-1 do-lce mol-to le-ga-to").split()]
DASH_ALONE = ["%s", "%s%s", "%s%s%s", "%s %s"]


def dash_word(rng):
    r = rng.random()
    sign = "-" if rng.random() < 0.5 else "_"
    if r < 0.35:
        return sign.join(rng.choice(DASH_SYLLABLES))
    if r < 0.5:
        return rng.choice(DASH_ALONE).replace("%s", sign)
    if r < 0.8:
        return rng.choice(SIGN_WORDS)
    return rng.choice(WORDS)


FOCUS_TOP = [3, 5, 7, 8, 3, 5, 7, 2, 4, 6, 9, 12, 5, 7, 3]
FOCUS_BOTTOM = [8, 8, 4, 8, 2, 4, 16]


def load_glyphs():
    paths = glob.glob(FONT_SVG)
    if not paths:
        sys.exit("the Emmentaler font of the lilypond package is missing (apt-get install lilypond)")
    text = open(paths[0], encoding="utf-8").read()
    glyphs = {}
    for m in re.finditer(r'<glyph glyph-name="([^"]+)"[^>]*?horiz-adv-x="(\d+)"\s*\n?\s*d="([^"]*)"', text):
        glyphs[m.group(1)] = (int(m.group(2)), m.group(3))
    return glyphs


def load_tuplet_digits(path):
    """Verovio's tuplet digits (U+E880-E889 of its music font, the OpenType
    file that an engraved page's fonts folder holds) in the units of
    load_glyphs: both fonts draw a staff space as 250 units. Returns the
    glyphs ("tuplet0" ... "tuplet9") and each digit's lowest and highest
    point in those units."""
    from fontTools.pens.boundsPen import BoundsPen
    from fontTools.pens.svgPathPen import SVGPathPen
    from fontTools.ttLib import TTFont
    font = TTFont(path)
    cmap, glyph_set = font.getBestCmap(), font.getGlyphSet()
    units = font["head"].unitsPerEm / 4.0
    glyphs, heights = {}, {}
    for digit in range(10):
        glyph = glyph_set[cmap[0xE880 + digit]]
        pen, bounds = SVGPathPen(glyph_set), BoundsPen(glyph_set)
        glyph.draw(pen)
        glyph.draw(bounds)
        k = UNITS_PER_SPACE / units
        # the path in the Emmentaler glyphs' units: scaled where the font's em differs
        d = pen.getCommands() if k == 1 else re.sub(r"-?\d+(?:\.\d+)?", lambda m: "%g" % (float(m.group(0)) * k),
                                                     pen.getCommands())
        glyphs["tuplet%d" % digit] = (glyph.width * k, d)
        heights["tuplet%d" % digit] = (bounds.bounds[1] * k, bounds.bounds[3] * k)
    return glyphs, heights


class Engraving:
    """SVG layers of one page; every truth symbol is drawn alone in its layer cell."""

    def __init__(self, width, height, glyphs):
        self.width, self.height = width, height
        self.glyphs = glyphs
        self.base = []           # staff lines, ledger lines: no truth
        self.layers = {}         # layer name -> list of svg elements
        self.symbols = []        # (layer, truth record without bbox, search box)

    def glyph(self, name, x, y, space, layer, record, scale=1.0):
        adv, d = self.glyphs[name]
        k = space / UNITS_PER_SPACE * scale
        element = '<path transform="translate(%.2f %.2f) scale(%.5f %.5f)" d="%s"/>' % (x, y, k, -k, d)
        self.add(layer, element, record, (x - 2 * space, y - 6 * space, x + adv * k + 2 * space, y + 6 * space))
        return adv * k

    def add(self, layer, element, record, search):
        self.layers.setdefault(layer, []).append(element)
        if record is not None:
            self.symbols.append((layer, record, search))

    def line(self, x0, y0, x1, y1, width, layer=None, record=None, search=None):
        element = '<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="black" stroke-width="%.2f"/>' % (
            x0, y0, x1, y1, width)
        if layer is None:
            self.base.append(element)
        else:
            self.add(layer, element, record, search)

    def svg(self, elements):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<rect width="100%%" height="100%%" fill="white"/><g fill="black">%s</g></svg>'
                % (self.width, self.height, self.width, self.height, "".join(elements)))


def rasterise(svg_text, path):
    with open(path + ".svg", "w", encoding="utf-8") as f:
        f.write(svg_text)
    png = subprocess.run(["rsvg-convert", "--format", "png", path + ".svg"], check=True, capture_output=True).stdout
    os.remove(path + ".svg")
    import io
    return np.asarray(Image.open(io.BytesIO(png)).convert("L"), dtype=np.uint8)


def ink_box(layer_image, search):
    x0, y0, x1, y1 = (int(v) for v in search)
    h, w = layer_image.shape
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(w, x1), min(h, y1)
    region = layer_image[y0:y1, x0:x1] < 160
    if not region.any():
        return None
    rows = np.nonzero(region.any(axis=1))[0]
    cols = np.nonzero(region.any(axis=0))[0]
    return [int(x0 + cols[0]), int(y0 + rows[0]), int(x0 + cols[-1] + 1), int(y0 + rows[-1] + 1)]


def engrave_music_page(rng, glyphs, width=1800, height=2400, rare=False, tuplet_heights=None):
    e = Engraving(width, height, glyphs)
    e.tuplet_heights = tuplet_heights or {}
    staves = []
    y = rng.randint(120, 200)
    # bracket pages: one staff size per page, room for the brackets on the left
    brackets = rare == "brackets"
    page_space = rng.randint(11, 26) if brackets else None
    while True:
        s = page_space or rng.randint(11, 26)
        if y + 12 * s > height - 60:
            break
        x_left, x_right = 60 + (3 * s if brackets else 0), width - 60
        thickness = max(1.0, s * rng.uniform(0.08, 0.14))
        # focus pages also draw six-line tablature staves (with their clef)
        count = 6 if rare == "focus" and rng.random() < 0.3 else 5
        lines = [y + i * s for i in range(count)]
        for ly in lines:
            e.line(x_left, ly, x_right, ly, thickness)
        index = len(staves)
        staves.append({"index": index, "system": index, "lines": count, "line_y": lines, "line_y_right": lines,
                       "x_left": x_left, "x_right": x_right, "staff_space": float(s), "line_thickness": thickness})
        x = x_left + 2 * s
        cell = 0
        while x < x_right - 7 * s:
            x += engrave_item(rng, e, index, x, lines, s, cell, False if brackets else rare) + rng.randint(2, 4) * s
            cell += 1
        y = lines[-1] + rng.randint(4 if brackets else 7, 10) * s
    if brackets:
        first = 0
        while first < len(staves):
            count = min(rng.choice([2, 2, 3, 4]), len(staves) - first)
            engrave_bracket(rng, e, staves[first:first + count], first // 2 % 2)
            first += count
    return e, staves


def engrave_bracket(rng, e, group, parity):
    """LilyPond's system bracket: a thick line from the top line of the first
    staff to the bottom line of the last, with its curved tips (the engraved
    pages of the corpus draw Verovio's only)."""
    s = group[0]["staff_space"]
    top, bottom = group[0]["line_y"][0], group[-1]["line_y"][-1]
    left = group[0]["x_left"]
    width = s * rng.uniform(0.4, 0.55)
    bar = left - s * rng.uniform(0.8, 1.4)
    e.line(left, top, left, bottom, max(1.0, s * 0.12))
    e.line(bar, top, bar, bottom, width)
    for name, y, cls, staff in (("brackettips.up", top, "bracket_top", group[0]["index"]),
                                ("brackettips.down", bottom, "bracket_bottom", group[-1]["index"])):
        e.glyph(name, bar - width / 2, y, s, "%s%d" % (cls, parity), {"class": cls, "staff": staff})


def load_braces():
    """LilyPond's braces, one glyph per size: (half height, d) in font units,
    smallest first. The glyphs are centred on the base line with their
    right edge at the origin."""
    paths = glob.glob(BRACE_SVG)
    if not paths:
        sys.exit("the Emmentaler brace font of the lilypond package is missing (apt-get install lilypond)")
    with open(paths[0], encoding="utf-8") as f:
        text = f.read()
    braces = []
    for m in re.finditer(r'<glyph glyph-name="brace\d+"[^>]*?\sd="([^"]*)"', text):
        ys = path_points(m.group(1))[1]
        braces.append((max(abs(min(ys)), abs(max(ys))), m.group(1)))
    return sorted(braces)


def path_points(d):
    """The x and y of every end and control point of an SVG path: they
    bound its outline."""
    tokens = re.findall(r"[A-Za-z]|-?(?:\d+\.?\d*|\.\d+)(?:[eE]-?\d+)?", d)
    arity = {"m": 2, "l": 2, "t": 2, "c": 6, "s": 4, "q": 4, "h": 1, "v": 1, "z": 0}
    x = y = 0.0
    start = (0.0, 0.0)
    xs, ys = [], []
    command, i = "M", 0
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
        kind, relative = command.lower(), command.islower()
        if kind == "z":
            x, y = start
            continue
        values = [float(v) for v in tokens[i:i + arity[kind]]]
        i += arity[kind]
        if kind == "h":
            x = x + values[0] if relative else values[0]
        elif kind == "v":
            y = y + values[0] if relative else values[0]
        else:
            points = [(values[k] + (x if relative else 0), values[k + 1] + (y if relative else 0))
                      for k in range(0, len(values), 2)]
            xs.extend(p[0] for p in points[:-1])
            ys.extend(p[1] for p in points[:-1])
            x, y = points[-1]
        xs.append(x)
        ys.append(y)
        if kind == "m":
            start = (x, y)
            command = "l" if relative else "L"  # further pairs of a moveto are lines
    return xs, ys


def engrave_staff_groups_page(rng, glyphs, braces, width=1800, height=2400):
    """Systems of staves grouped as LilyPond groups a score's instruments: as
    the MusicXML suite's pages show them, and the bracket pages do not.
    Staves stand as close as LilyPond sets a tall score on one page (a tenth
    of a space to two spaces apart), so that the tips of neighbouring
    brackets cross; a bracket of a group nested in another stands further
    left and its tips cross the outer bracket's line; the outer tips cross
    the system's opening line and the staff lines; braces join two staves,
    at the staves or inside a bracket. One staff size per page, 11 to 31
    pixels a space (the sizes of 200 to 400 dpi pages)."""
    e = Engraving(width, height, glyphs)
    s = rng.randint(11, 31)
    x_left, x_right = 60 + 6 * s, width - 60
    staves, systems = [], []
    y = rng.randint(120, 200)
    while y + 4 * s < height - 60:
        dense = rng.random() < 0.7
        members = []
        for _ in range(rng.randint(2, 10)):
            if y + 4 * s > height - 60:
                break
            thickness = max(1.0, s * rng.uniform(0.08, 0.14))
            lines = [y + i * s for i in range(5)]
            for ly in lines:
                e.line(x_left, ly, x_right, ly, thickness)
            index = len(staves)
            staves.append({"index": index, "system": len(systems), "lines": 5, "line_y": lines,
                           "line_y_right": lines, "x_left": x_left, "x_right": x_right, "staff_space": float(s),
                           "line_thickness": thickness})
            members.append(staves[-1])
            x, cell = x_left + 2 * s, 0
            while x < x_right - 7 * s:
                x += engrave_item(rng, e, index, x, lines, s, cell, staff_layers=4) + rng.randint(2, 4) * s
                cell += 1
            y = lines[-1] + s * (rng.uniform(0.1, 2.0) if dense else rng.uniform(2.5, 7.0))
        if members:
            systems.append(members)
            e.line(x_left, members[0]["line_y"][0], x_left, members[-1]["line_y"][-1], max(1.0, s * 0.16))
        y += rng.uniform(3.0, 8.0) * s
    for members in systems:
        engrave_staff_groups(rng, e, braces, members, s, x_left)
    return e, staves


def staff_groups(rng, count, nested):
    """The groups of count staves, top to bottom: (kind, first, last). Most
    are brackets of two to four staves one after the other, as a score's
    instrument families and their sub-groups are, so that the tips of
    neighbouring brackets meet."""
    out, first = [], 0
    while first < count:
        left, r = count - first, rng.random()
        if nested and left >= 3 and r < 0.4:
            kind, size = "nested", rng.randint(3, min(left, 10))
        elif left >= 2 and r < 0.8:
            kind, size = "bracket", rng.randint(2, min(left, 4))
        elif left >= 2 and r < 0.9:
            kind, size = "brace", 2
        else:
            kind, size = "none", 1
        out.append((kind, first, first + size - 1))
        first += size
    return out


def engrave_staff_groups(rng, e, braces, members, s, x_left):
    # LilyPond's bracket line is half a space wide and starts a space and a
    # third left of the staves; a nested group's bracket a space and a
    # quarter further left.
    width = s * rng.uniform(0.42, 0.55)
    near = x_left - s * rng.uniform(1.1, 1.5)
    far = near - s * rng.uniform(1.1, 1.4)
    drawn = []  # (kind, level, first, last)
    for kind, first, last in staff_groups(rng, len(members), nested=rng.random() < 0.7):
        if kind == "nested":
            drawn.append(("bracket", 0, first, last))
            drawn.extend((k, 1, first + a, first + b) for k, a, b in staff_groups(rng, last - first + 1, False)
                         if k != "none")
        elif kind != "none":
            drawn.append((kind, 0, first, last))
    for number, (kind, level, first, last) in enumerate(drawn):
        top, bottom = members[first]["line_y"][0], members[last]["line_y"][-1]
        if kind == "brace":
            half, d = min(braces, key=lambda b: abs(2 * b[0] * s / UNITS_PER_SPACE - (bottom - top)))
            k = (bottom - top) / (2 * half)
            right = x_left - s * rng.uniform(0.2, 0.4) if level == 0 else far + width
            element = '<path transform="translate(%.2f %.2f) scale(%.5f %.5f)" d="%s"/>' % (
                right, (top + bottom) / 2, k, -k, d)
            e.add("brace%d" % (number % 3), element, {"class": "brace", "staff": members[first]["index"]},
                  (right - 3 * s, top - s, right + s, bottom + s))
            continue
        bar = near if level == 0 else far
        e.line(bar + width / 2, top, bar + width / 2, bottom, width)
        for name, ty, cls, staff in (("brackettips.up", top, "bracket_top", members[first]["index"]),
                                     ("brackettips.down", bottom, "bracket_bottom", members[last]["index"])):
            e.glyph(name, bar, ty, s, "%s%d%d" % (cls, level, number % 3), {"class": cls, "staff": staff})


def py(lines, s, p):
    return lines[0] + p * s / 2.0


def engrave_item(rng, e, staff, x, lines, s, cell, rare=False, staff_layers=2):
    """One item at x; returns its width. Layers are named so that no two
    symbols of one layer share a cell (staves closer than the search box of a
    glyph need more than two alternating layers)."""
    lay = lambda name: "%s%d%d" % (name, cell % 2, staff % staff_layers)
    rec = lambda cls, **kw: dict({"class": cls, "staff": staff}, **kw)
    if rare == "tuplets":
        if rng.random() < 0.6:
            return engrave_tuplet_item(rng, e, x, lines, s, lay, rec)
        rare = False
    if rare == "focus":
        return engrave_focus_item(rng, e, x, lines, s, lay, rec)
    if rare:
        return engrave_rare_item(rng, e, x, lines, s, lay, rec)
    kind = rng.choices(["note", "rest", "pedal", "trill", "timesig", "cut", "simile", "ornament", "fingered", "clef",
                        "dynamic", "accidental"], [6, 4, 2, 2, 2, 2, 2, 1, 2, 1, 1, 2])[0]
    if kind in ("note", "fingered"):
        head = rng.choice(["s0", "s1", "s2", "s2", "s2"])
        p = rng.randint(-3, 11)
        hy = py(lines, s, p)
        ax = x
        if rng.random() < 0.3:
            acc = rng.choice(["sharp", "flat", "natural", "doublesharp", "flatflat"])
            name = {"doublesharp": "double_sharp", "flatflat": "double_flat"}.get(acc, acc)
            ax += e.glyph("accidentals." + acc, x, hy, s, lay("acc"), rec(name, role="accidental")) + s * 0.3
        for lp in range(-2, p - 1, -2):
            e.line(ax - s * 0.3, py(lines, s, lp), ax + s * 1.6, py(lines, s, lp), max(1.0, s * 0.12))
        for lp in range(10, p + 1, 2):
            e.line(ax - s * 0.3, py(lines, s, lp), ax + s * 1.6, py(lines, s, lp), max(1.0, s * 0.12))
        cls = {"s0": "notehead_whole", "s1": "notehead_half", "s2": "notehead_filled"}[head]
        hw = e.glyph("noteheads." + head, ax, hy, s, lay("head"), rec(cls, staff_position=p))
        if head != "s0":
            up = p >= 4
            stem_x = ax + hw - s * 0.06 if up else ax + s * 0.06
            length = s * rng.uniform(3.2, 3.8)
            y0, y1 = (hy - length, hy - s * 0.2) if up else (hy + s * 0.2, hy + length)
            e.line(stem_x, y0, stem_x, y1, max(1.0, s * 0.12), lay("stem"), rec("stem"),
                   (stem_x - s, y0 - s, stem_x + s, y1 + s))
            if head == "s2" and rng.random() < 0.5:
                count = rng.choice([1, 1, 2, 2, 3, 4, 5])
                fname = "flags.%s%d" % ("u" if up else "d", count + 2)
                fy = y0 if up else y1
                e.glyph(fname, stem_x - s * 0.06, fy, s, lay("flag"),
                        rec("flag_%s_%s" % (["8th", "16th", "32nd", "64th", "128th"][count - 1], "up" if up else "down")))
        if rng.random() < 0.3:
            dy = hy - s / 2 if p % 2 == 0 else hy
            e.glyph("dots.dot", ax + hw + s * 0.5, dy, s, lay("dot"), rec("augmentation_dot"))
        if kind == "fingered":
            digit = rng.randint(0, 9) if rng.random() < 0.2 else rng.randint(1, 5)
            name = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"][digit]
            fy = min(lines[0], hy) - s * 1.5
            e.glyph(name, ax + hw * 0.2, fy, s, lay("finger"), rec("fingering", text=str(digit)), scale=0.55)
        return ax - x + hw
    if kind == "rest":
        name, cls = rng.choice([("rests.2", "rest_quarter"), ("rests.3", "rest_8th"), ("rests.4", "rest_16th"),
                                ("rests.5", "rest_32nd"), ("rests.6", "rest_64th"), ("rests.7", "rest_128th"),
                                ("rests.0", "rest_whole"), ("rests.1", "rest_half"),
                                ("rests.2classical", "rest_quarter_classical")])
        ry = py(lines, s, {"rests.0": 2, "rests.1": 4}.get(name, 4))
        return e.glyph(name, x, ry, s, lay("main"), rec(cls))
    if kind == "pedal":
        name, cls = rng.choice([("pedal.Ped", "pedal_down"), ("pedal.*", "pedal_up")])
        return e.glyph(name, x, lines[-1] + s * rng.uniform(2.5, 4), s, lay("main"), rec(cls))
    if kind == "trill":
        return e.glyph("scripts.trill", x, lines[0] - s * rng.uniform(1.5, 3), s, lay("main"), rec("trill"))
    if kind == "ornament":
        name, cls = rng.choice([("scripts.segno", "segno"), ("scripts.coda", "coda"), ("scripts.mordent", "mordent"),
                                ("scripts.turn", "turn"), ("scripts.ufermata", "fermata_above")])
        return e.glyph(name, x, lines[0] - s * 2, s, lay("main"), rec(cls))
    if kind == "cut":
        name, cls = rng.choice([("timesig.C44", "timesig_common"), ("timesig.C22", "timesig_cut")])
        return e.glyph(name, x, lines[2], s, lay("main"), rec(cls, role="time_signature"))
    if kind == "timesig":
        top = rng.choice([2, 3, 4, 5, 6, 7, 9, 12, 12, 9, 7, 1, 6, 3])
        bottom = rng.choice([2, 4, 8, 8, 4, 1, 16])
        return engrave_time_signature(e, x, lines, s, lay, rec, top, bottom)
    if kind == "simile":
        cy = lines[2]
        sw = s * 0.45
        e.add(lay("main"), '<g><polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f"/>'
              '<circle cx="%.1f" cy="%.1f" r="%.1f"/><circle cx="%.1f" cy="%.1f" r="%.1f"/></g>' % (
                  x, cy + s, x + sw, cy + s, x + 2 * s + sw, cy - s, x + 2 * s, cy - s,
                  x + s * 0.35, cy - s * 0.55, s * 0.28, x + 2 * s, cy + s * 0.55, s * 0.28),
              rec("simile"), (x - s, cy - 3 * s, x + 4 * s, cy + 3 * s))
        return 2.5 * s
    if kind == "clef":
        name, cls, p = rng.choice([("clefs.G", "clef_G", 6), ("clefs.F", "clef_F", 2), ("clefs.C", "clef_C", 4)])
        return e.glyph(name, x, py(lines, s, p), s, lay("main"), rec(cls))
    if kind == "dynamic":
        word = rng.choice(["p", "f", "mf", "mp", "pp", "ff", "sf", "fp"])
        return engrave_dynamic(e, x, lines[-1] + s * 3, s, lay, rec, word)
    acc = rng.choice(["sharp", "flat", "natural"])
    return e.glyph("accidentals." + acc, x, py(lines, s, rng.randint(0, 8)), s, lay("acc"),
                   rec(acc, role="key_signature"))


def engrave_time_signature(e, x, lines, s, lay, rec, top, bottom, baselines=(1, 3)):
    """The digits stand on the lines named by baselines: (2, 4) is where an
    engraver sets them; the other synthetic pages keep (1, 3), a space too
    high, so that their held-out pages stay what they were."""
    names = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    widths = []
    for value, base, layer in ((top, lines[baselines[0]], "main"), (bottom, lines[baselines[1]], "low")):
        cx = x
        for ch in str(value):
            cx += e.glyph(names[int(ch)], cx, base, s, lay(layer), None)
        widths.append(cx - x)
        e.symbols.append((lay(layer), rec("timesig_%d" % value, role="time_signature"),
                          (x - s, base - 2 * s, cx + s, base + 2 * s)))
    return max(widths)


def engrave_dynamic(e, x, base, s, lay, rec, word):
    cx = x
    for ch in word:
        cx += e.glyph(ch, cx, base, s, lay("main"), None)
    e.symbols.append((lay("main"), rec("dynamic_" + word), (x - s, base - 4 * s, cx + s, base + 2 * s)))
    return cx - x


def engrave_rare_item(rng, e, x, lines, s, lay, rec):
    """Signs the corpus engraver never draws and the common pages hardly do:
    fermatas below the staff and short fermatas, breath marks, breves, pedal
    marks beside fermatas (the two are confused below the staff), and
    eighth rests."""
    kind = rng.choices(["fermata_below", "fermata_short", "breath", "breve", "pedal", "fermata_above", "rest_8th"],
                       [3, 3, 3, 2, 2, 1, 2])[0]
    below = lines[-1] + s * rng.uniform(1.5, 3.5)
    above = lines[0] - s * rng.uniform(1.5, 3)
    if kind == "fermata_below":
        return e.glyph("scripts.dfermata", x, below, s, lay("main"), rec("fermata_below"))
    if kind == "fermata_above":
        return e.glyph("scripts.ufermata", x, above, s, lay("main"), rec("fermata_above"))
    if kind == "fermata_short":
        if rng.random() < 0.5:
            return e.glyph("scripts.ushortfermata", x, above, s, lay("main"), rec("fermata_short"))
        return e.glyph("scripts.dshortfermata", x, below, s, lay("main"), rec("fermata_short"))
    if kind == "breath":
        return e.glyph("scripts.rcomma", x, lines[0] - s * rng.uniform(0.3, 1.0), s, lay("main"), rec("breath"))
    if kind == "breve":
        p = rng.randint(-2, 10)
        return e.glyph("noteheads.sM1", x, py(lines, s, p), s, lay("main"),
                       rec("notehead_double_whole", staff_position=p))
    if kind == "rest_8th":
        return e.glyph("rests.3", x, py(lines, s, 4), s, lay("main"), rec("rest_8th"))
    name, cls = rng.choice([("pedal.Ped", "pedal_down"), ("pedal.*", "pedal_up")])
    return e.glyph(name, x, lines[-1] + s * rng.uniform(2.5, 4), s, lay("main"), rec(cls))


# tuplet digits of the tuplet pages: the 5 more often than the others, and
# the digits past 5 (none of the single-digit network's classes) as often
# as those below
TUPLET_DIGITS = [1, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9]


def engrave_tuplet_item(rng, e, x, lines, s, lay, rec):
    """A tuplet number in Verovio's tuplet digits with its bracket. Half of
    them lie on the staff's top or bottom line with the bracket along it, the
    line through the digit: Verovio sets a nested tuplet so at a small staff
    size. The others lie above or below the staff, their bracket line through
    the digit or broken around it as usual. The bracket is no truth symbol,
    so a digit's box is its own ink."""
    digit = rng.choice(TUPLET_DIGITS)
    name = "tuplet%d" % digit
    # Verovio's tuplet numbers stand about 1.4 spaces high
    scale = rng.uniform(1.0, 1.3)
    k = s / UNITS_PER_SPACE * scale
    low, high = e.tuplet_heights[name]
    width, height = e.glyphs[name][0] * k, (high - low) * k
    where = rng.choices(["line", "through", "gap"], [5, 2, 3])[0]
    above = rng.random() < 0.6
    if where == "line":
        bracket_y = lines[0] if above else lines[-1]
    else:
        bracket_y = lines[0] - s * rng.uniform(1.5, 3) if above else lines[-1] + s * rng.uniform(1.5, 3)
    # the line within a quarter of the digit's height of its middle
    middle = bracket_y + height * rng.uniform(-0.25, 0.25)
    arm = s * rng.uniform(1.5, 5)
    x_digit = x + arm
    e.glyph(name, x_digit, middle + (high + low) / 2 * k, s, lay("tuplet"), rec("tuplet_%d" % digit, role="tuplet"),
            scale=scale)
    thickness = max(1.0, s * rng.uniform(0.1, 0.2))
    hook = s * rng.uniform(0.5, 0.9) * (1 if rng.random() < 0.7 else -1) * (1 if above else -1)
    x_end = x_digit + width + arm
    if where == "gap":
        gap = s * rng.uniform(0.2, 0.5)
        e.line(x, bracket_y, x_digit - gap, bracket_y, thickness)
        e.line(x_digit + width + gap, bracket_y, x_end, bracket_y, thickness)
    else:
        e.line(x, bracket_y, x_end, bracket_y, thickness)
    for hx in (x, x_end):
        e.line(hx, bracket_y, hx, bracket_y + hook, thickness)
    return x_end - x


def engrave_focus_item(rng, e, x, lines, s, lay, rec):
    """The musical signs whose windows the other pages left weakest: numeric
    time signatures with 5, 7 and 8 and the whole signature 3/8, a forte
    alone beside sforzando and forte-piano, and the tablature clef."""
    kind = "tab" if len(lines) == 6 else rng.choices(["timesig", "dynamic", "tab"], [5, 3, 2])[0]
    if kind == "timesig":
        top, bottom = rng.choice(FOCUS_TOP), rng.choice(FOCUS_BOTTOM)
        if rng.random() < 0.25:
            top, bottom = 3, 8
        return engrave_time_signature(e, x, lines, s, lay, rec, top, bottom, baselines=(2, 4))
    if kind == "dynamic":
        word = rng.choice(["f", "f", "f", "sf", "fp", "sfz", "ff", "mf", "p"])
        return engrave_dynamic(e, x, lines[-1] + s * rng.uniform(2.5, 3.5), s, lay, rec, word)
    return e.glyph("clefs.tab", x, py(lines, s, len(lines) - 1), s, lay("main"), rec("clef_tab"))


def ink_box_of_char(font, ch, x, y):
    """The box of a character's ink where draw.text((x, y), ch) puts it: the
    box the program's text recogniser cuts (its connected components, ink
    darker than 128). textbbox is not that box: it spans the advance with
    the side bearings and, for a hyphen or a comma, space above or below the
    ink, so windows cut from it show a small mark inside white margins."""
    left, top, right, bottom = (int(v) for v in ImageDraw.Draw(Image.new("L", (1, 1))).textbbox((x, y), ch, font=font))
    ox, oy = left - 2, top - 2
    scratch = Image.new("L", (right - left + 4, bottom - top + 4), 255)
    ImageDraw.Draw(scratch).text((x - ox, y - oy), ch, font=font, fill=0)
    ink = np.asarray(scratch) < 128
    if not ink.any():
        return None
    rows, cols = np.nonzero(ink.any(axis=1))[0], np.nonzero(ink.any(axis=0))[0]
    return [int(ox + cols[0]), int(oy + rows[0]), int(ox + cols[-1] + 1), int(oy + rows[-1] + 1)]


def sign_font(rng):
    """A face of the signs pages: the engravers' text faces (Nimbus Roman for
    Verovio's Times, DejaVu Serif for LilyPond's serif, with their italics
    and bolds; each twice as often as one of the system's other faces),
    mostly at the sizes text has on 200 to 400 dpi pages (24 to 95 pixels
    per em), sometimes at the smaller sizes where the other synthetic text
    pages begin (14 px)."""
    size = rng.randint(24, 95) if rng.random() < 0.7 else rng.randint(14, 23)
    return ImageFont.truetype(rng.choice(MARK_FONTS), size)


def sign_word(rng):
    r = rng.random()
    if r < 0.6:
        return rng.choice(SIGN_WORDS)
    if r < 0.8:
        return "".join(rng.choice(SIGN_CHARS) for _ in range(rng.randint(1, 4)))
    return rng.choice(WORDS)


def text_page(rng, width=1800, height=2400, rare=False):
    page = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(page)
    symbols = []
    y = 60
    while y < height - 120:
        small = rare == "focus" and rng.random() < 0.4
        numbers = rare == "marks" and rng.random() < 0.5
        if small:
            font = ImageFont.truetype(rng.choice(SMALL_ITALIC_FONTS), rng.randint(9, 18))
        elif numbers:
            font = ImageFont.truetype(rng.choice(MARK_NUMBER_FONTS), rng.randint(40, 95))
        elif rare == "marks":
            font = ImageFont.truetype(rng.choice(MARK_FONTS), rng.randint(24, 80))
        elif rare in ("signs", "dashes"):
            font = sign_font(rng)
        else:
            font = ImageFont.truetype(rng.choice(FOCUS_FONTS if rare == "focus" else TEXT_FONTS), rng.randint(14, 44))
        x = 60
        line_h = font.getbbox("Hg")[3] + 10
        while x < width - 300:
            if small:
                r = rng.random()
                word = rng.choice(SMALL_ITALIC_NUMBERS) if r < 0.3 else str(rng.randint(2, 200)) if r < 0.6 \
                    else rng.choice(SMALL_ITALIC_WORDS)
            elif numbers:
                r = rng.random()
                word = rng.choice(SMALL_ITALIC_NUMBERS) if r < 0.45 else str(rng.randint(2, 200)) if r < 0.7 \
                    else rng.choice(MARK_NUMBER_WORDS)
            elif rare == "marks":
                word = rng.choice(MARK_WORDS) if rng.random() < 0.7 else rng.choice(WORDS)
            elif rare == "signs":
                word = sign_word(rng)
            elif rare == "dashes":
                word = dash_word(rng)
            elif rare == "focus":
                word = rng.choice(FOCUS_WORDS) if rng.random() < 0.8 else rng.choice(WORDS)
            elif rare:
                word = rng.choice(RARE_WORDS) if rng.random() < 0.8 else rng.choice(WORDS)
            else:
                word = rng.choice(WORDS) if rng.random() < 0.7 else "".join(
                    rng.choice(PUNCT + list("0123456789") + list("ABCxyz")) for _ in range(rng.randint(1, 4)))
            for ch in word:
                if ch == "'" or ord(ch) > 126:
                    continue
                box = ink_box_of_char(font, ch, x, y)
                draw.text((x, y), ch, font=font, fill=0)
                if box:
                    symbols.append({"class": "char", "text": ch, "bbox": box, "staff": None})
                x += font.getlength(ch) + rng.choice((0, 0, 1, 2))
            x += font.getlength(" ") * rng.uniform(1.0, 2.0)
        y += line_h + rng.randint(4, 30)
    return np.asarray(page, dtype=np.uint8), symbols


def degrade(rng, grey):
    img = Image.fromarray(grey).filter(ImageFilter.GaussianBlur(rng.uniform(0.3, 1.0)))
    page = np.asarray(img, dtype=np.float32) + np.random.default_rng(rng.randint(0, 2 ** 31)).normal(
        0, rng.uniform(3, 12), grey.shape)
    page = np.clip(page, 0, 255).astype(np.uint8)
    bilevel = np.where(page < rng.randint(110, 170), 0, 255).astype(np.uint8)
    return page, bilevel


def write_page(out, name, grey, bilevel, truth):
    Image.fromarray(grey).save(os.path.join(out, "pages", name + "-grey.png"))
    Image.fromarray(bilevel).save(os.path.join(out, "pages", name + "-bilevel.png"))
    truth["images"] = {"grey": name + "-grey.png", "bilevel": name + "-bilevel.png"}
    with open(os.path.join(out, "pages", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(truth, f)


def render(e, path):
    """The page image and its truth symbols, each boxed by its own ink (drawn
    alone in its layer)."""
    grey = rasterise(e.svg(e.base + [el for layer in e.layers.values() for el in layer]), path)
    layer_images = {layer: rasterise(e.svg(elements), path + layer) for layer, elements in e.layers.items()}
    symbols = []
    for layer, record, search in e.symbols:
        box = ink_box(layer_images[layer], search)
        if box:
            record["bbox"] = box
            symbols.append(record)
    return grey, symbols


def make_page(args):
    out, number, seed, rare, tuplet_font = args
    rng = random.Random(seed * 100003 + number)
    glyphs = load_glyphs()
    tuplet_heights = {}
    if tuplet_font:
        tuplet_glyphs, tuplet_heights = load_tuplet_digits(tuplet_font)
        glyphs.update(tuplet_glyphs)
    name = "synth%05d-p%d" % (seed, number)
    if rare in ("marks", "signs", "dashes") or (rare not in ("brackets", "groups", "tuplets")
                                                and (number % 4 == 3 or (rare and number % 2 == 1))):
        grey, symbols = text_page(rng, rare=rare)
        staves = []
    else:
        e, staves = engrave_staff_groups_page(rng, glyphs, load_braces()) if rare == "groups" \
            else engrave_music_page(rng, glyphs, rare=rare, tuplet_heights=tuplet_heights)
        grey, symbols = render(e, os.path.join(out, "pages", name))
    clean_bilevel = np.where(grey < 128, 0, 255).astype(np.uint8)
    truth = {"format": "quavermill-groundtruth/1", "score": name, "seed": seed, "engraver": "synthetic-emmentaler",
             "dpi": 300, "width": int(grey.shape[1]), "height": int(grey.shape[0]), "variant": "clean",
             "staves": staves, "symbols": symbols}
    write_page(out, name, grey, clean_bilevel, dict(truth))
    scan_grey, scan_bilevel = degrade(rng, grey)
    write_page(out, name + "-scan", scan_grey, scan_bilevel, dict(truth, variant="scan"))
    return name


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--pages", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--rare", action="store_true",
                        help="pages of the rare signs and texts (engrave_rare_item, RARE_WORDS), half music, half text")
    parser.add_argument("--focus", action="store_true",
                        help="pages of the weakest classes (engrave_focus_item, FOCUS_WORDS), half music, half text")
    parser.add_argument("--brackets", action="store_true",
                        help="music pages whose staves are grouped by LilyPond's system brackets")
    parser.add_argument("--staff-groups", action="store_true",
                        help="music pages of systems grouped by brackets (nested, close) and braces, as LilyPond draws them")
    parser.add_argument("--marks", action="store_true",
                        help="text pages of measure numbers and punctuation at engraved sizes (MARK_WORDS)")
    parser.add_argument("--signs", action="store_true",
                        help="text pages of the weak signs that are one input with no other character (SIGN_WORDS)")
    parser.add_argument("--dashes", action="store_true",
                        help="text pages with hyphens as often as underscores, among the signs pages' words (DASH_SYLLABLES)")
    parser.add_argument("--tuplets", action="store_true",
                        help="music pages of Verovio's tuplet numbers with their brackets, often along a staff line "
                             "through the digit (needs --tuplet-font)")
    parser.add_argument("--tuplet-font", help="Verovio's music font (Leipzig.otf of an engraved page's fonts folder)")
    ns = parser.parse_args()
    if ns.tuplets and not ns.tuplet_font:
        parser.error("--tuplets needs --tuplet-font")
    # the page mode: the last of these options given wins, as --rare is the first
    for option, mode in (("dashes", "dashes"), ("signs", "signs"), ("focus", "focus"), ("marks", "marks"),
                         ("brackets", "brackets"), ("staff_groups", "groups"), ("tuplets", "tuplets")):
        if getattr(ns, option):
            ns.rare = mode
    os.makedirs(os.path.join(ns.out, "pages"), exist_ok=True)
    from concurrent.futures import ProcessPoolExecutor
    with ProcessPoolExecutor(max_workers=ns.jobs) as pool:
        names = list(pool.map(make_page, [(ns.out, n, ns.seed, ns.rare, ns.tuplets and ns.tuplet_font)
                                          for n in range(ns.pages)]))
    print("%d synthetic pages" % len(names))


if __name__ == "__main__":
    main()
