#!/usr/bin/python3
"""Build the music font Velmar12.ttf from the open-licensed Emmentaler font.

Every music symbol of the score renderer is one character of Velmar12: byte b
of a music string is drawn as the character U+F000 + b. This script picks a
source glyph (or composes one) for each byte, scales it so that one staff
space is 75/440 of the character height (the renderer asks for a character
height of staff space x 440 / 75 pixels), and moves the glyph's origin to the
point from which the renderer draws that symbol.

Run with the system interpreter (python3-fonttools):

    /usr/bin/python3 tools/font/make_velmar12.py            # rewrite the font
    /usr/bin/python3 tools/font/make_velmar12.py --check F  # compare F with a fresh build

--check exits 0 when F is byte for byte what this script builds, 1 when it
differs, and 77 (skip) when the source font or fontTools is missing or differs
from the inputs recorded when the committed font was made.
"""

import argparse
import glob
import hashlib
import io
import os
import sys

SKIP = 77

try:
    import fontTools
    from fontTools.fontBuilder import FontBuilder
    from fontTools.misc.timeTools import timestampFromString
    from fontTools.misc.transform import Transform
    from fontTools.pens.boundsPen import BoundsPen
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.pens.reverseContourPen import ReverseContourPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont, newTable
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_4
except ImportError as error:  # pragma: no cover - depends on the machine
    fontTools = None
    IMPORT_ERROR = error

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_OUTPUT = os.path.join(REPO, "Resources", "fonts", "Velmar12.ttf")
INPUTS_RECORD = os.path.join(REPO, "Resources", "fonts", "Velmar12-inputs.txt")
SOURCE_PATTERN = "/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"

# Geometry, in font units. The renderer's character height is 440/75 staff
# spaces, so with an em of 1760 units a staff space is exactly 300 units.
UNITS_PER_EM = 1760
SPACE = 300
SOURCE_SPACE = 250          # Emmentaler-20: 1000 units per em, 5 pt staff space

# Ascent and descent in staff spaces. The stem tremolo is the one symbol drawn
# top- or bottom-aligned (against the font's ascent or descent line), so these
# two values place its strokes: one staff space inside the stem's far end.
ASCENT = 5.5
DESCENT = 1.0

GRACE = 0.5                 # grace heads and flags: grace stems are half length
SMALL_ACCIDENTAL = 0.6      # grace-note and ornament accidentals
SMALL_DIGIT = 0.5
TRILL = 0.7                 # the trill wave starts two staff spaces after the sign
SIGN = 440.0 / 576.0        # segno and coda are drawn from a 576/75 font
FIXED_DATE = "Mon Jan  1 00:00:00 2024"


# --------------------------------------------------------------------------
# Outlines

class Source:
    """The Emmentaler glyphs, measured in staff spaces."""

    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.metrics = self.font["hmtx"]

    def bounds(self, name):
        pen = BoundsPen(self.glyphs)
        self.glyphs[name].draw(pen)
        return tuple(v / SOURCE_SPACE for v in pen.bounds)

    def advance(self, name):
        return self.metrics[name][0] / SOURCE_SPACE


class Outline:
    """A glyph under construction; coordinates in staff spaces, y upward."""

    def __init__(self, source):
        self.source = source
        self.recording = RecordingPen()

    def _pen(self, transform, hole=False):
        pen = TransformPen(self.recording, transform)
        flip = transform[0] * transform[3] - transform[1] * transform[2] < 0
        return ReverseContourPen(pen) if hole != flip else pen

    def glyph(self, name, scale=1.0, dx=0.0, dy=0.0, sy=None, hole=False):
        """Source glyph `name` scaled about its origin, then moved by (dx, dy)."""
        k = SPACE / SOURCE_SPACE
        sy = scale if sy is None else sy
        transform = Transform(scale * k, 0, 0, sy * k, dx * SPACE, dy * SPACE)
        self.source.glyphs[name].draw(self._pen(transform, hole))
        return self

    def sit(self, name, scale=1.0, dx=0.0, lift=0.0):
        """Source glyph standing on the baseline (plus lift)."""
        bottom = self.source.bounds(name)[1] * scale
        return self.glyph(name, scale, dx, lift - bottom)

    def polygon(self, points, hole=False):
        pts = [(x * SPACE, y * SPACE) for x, y in points]
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))
        if (area < 0) != hole:      # fills run counter-clockwise before conversion
            pts.reverse()
        self.recording.moveTo(pts[0])
        for p in pts[1:]:
            self.recording.lineTo(p)
        self.recording.closePath()
        return self

    def rect(self, x0, y0, x1, y1):
        return self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def ellipse(self, cx, cy, rx, ry, hole=False):
        c = 0.5523
        cx, cy, rx, ry = cx * SPACE, cy * SPACE, rx * SPACE, ry * SPACE
        pen = self.recording if not hole else ReverseContourPen(self.recording)
        pen.moveTo((cx + rx, cy))
        pen.curveTo((cx + rx, cy + c * ry), (cx + c * rx, cy + ry), (cx, cy + ry))
        pen.curveTo((cx - c * rx, cy + ry), (cx - rx, cy + c * ry), (cx - rx, cy))
        pen.curveTo((cx - rx, cy - c * ry), (cx - c * rx, cy - ry), (cx, cy - ry))
        pen.curveTo((cx + c * rx, cy - ry), (cx + rx, cy - c * ry), (cx + rx, cy))
        pen.closePath()
        return self

    def bounds(self):
        pen = BoundsPen(None)
        self.recording.replay(pen)
        return pen.bounds

    def replay(self, pen, dx):
        self.recording.replay(TransformPen(pen, Transform(1, 0, 0, 1, dx, 0)))


# Horizontal metrics. Each takes the ink bounds (font units) and the source
# font, and returns the horizontal shift of the outline and its advance.

def tight(bounds, source):
    """Ink from 0 to the advance: left-, right- and centre-aligned symbols."""
    return -bounds[0], bounds[2] - bounds[0]


def centred(advance=None):
    """Ink centred in the advance (given in staff spaces, else the ink width)."""
    def metrics(bounds, source):
        width = bounds[2] - bounds[0]
        full = width if advance is None else advance * SPACE
        return (full - width) / 2 - bounds[0], full
    return metrics


def keep_x(advance=None):
    """Origin kept where it was drawn (on a stem or a bracket line)."""
    def metrics(bounds, source):
        return 0, bounds[2] if advance is None else advance * SPACE
    return metrics


def source_advance(name, scale=1.0):
    """Origin and advance of the source glyph (digits set in a row)."""
    def metrics(bounds, source):
        return 0, source.advance(name) * scale * SPACE
    return metrics


# --------------------------------------------------------------------------
# Symbols

DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def head(o, name, scale=1.0, centre=0.5):
    # A head's centre lies half a staff space above its baseline: the renderer
    # writes heads half a space below the line or space they belong to.
    return o.glyph(name, scale, dy=centre)


def up_flag(o, name, scale=1.0, tip=3.0):
    # The renderer writes an up flag three staff spaces below the stem's end.
    return o.glyph(name, scale, dy=tip)


def down_flag(o, name, scale=1.0, tip=0.5):
    # ... and a down flag half a staff space below the stem's end.
    return o.glyph(name, scale, dy=tip)


def accidental_in_parentheses(o, name, scale=1.0):
    gap = 0.06
    left = o.source.bounds("accidentals.leftparen")
    inner = o.source.bounds(name)
    right = o.source.bounds("accidentals.rightparen")
    o.glyph("accidentals.leftparen", scale)
    start = (left[2] + gap - inner[0]) * scale
    o.glyph(name, scale, dx=start)
    end = start + inner[2] * scale
    o.glyph("accidentals.rightparen", scale, dx=end + (gap - right[0]) * scale)
    return o


def trill_with_accidental(o, accidental):
    o.sit("scripts.trill", TRILL)
    trill = o.source.bounds("scripts.trill")
    acc = o.source.bounds(accidental)
    top = (trill[3] - trill[1]) * TRILL
    centre = (trill[0] + trill[2]) / 2 * TRILL
    s = SMALL_ACCIDENTAL
    o.glyph(accidental, s, dx=centre - (acc[0] + acc[2]) / 2 * s, dy=top + 0.25 - acc[1] * s)
    return o


def tremolo(o, strokes):
    # Strokes rise to the right and stack upward half a staff space apart
    # from a fixed lowest stroke; the renderer moves the symbol by half a
    # staff space per stroke so the stroke nearest the stem's end stays put.
    half_width, rise, thickness = 0.6, 0.2, 0.3
    for i in range(strokes):
        c = 0.5 + 0.5 * i
        o.polygon([(-half_width, c - rise - thickness / 2), (half_width, c + rise - thickness / 2),
                   (half_width, c + rise + thickness / 2), (-half_width, c - rise + thickness / 2)])
    return o


def multimeasure_rest(o):
    # Thick bar on the middle line (the renderer's baseline lies 3/4 of a
    # staff space below it) with end strokes from the second to the fourth line.
    middle, width, bar, stroke = 0.75, 4.0, 0.55, 0.16
    o.rect(0, middle - bar / 2, width, middle + bar / 2)
    o.rect(0, middle - 1, stroke, middle + 1)
    o.rect(width - stroke, middle - 1, width, middle + 1)
    return o


def measure_repeat(o):
    # Slash with two dots, centred on the baseline (the middle line).
    o.polygon([(-0.95, -1.0), (-0.35, -1.0), (0.95, 1.0), (0.35, 1.0)])
    o.ellipse(-0.85, 0.5, 0.26, 0.26)
    o.ellipse(0.85, -0.5, 0.26, 0.26)
    return o


def arpeggio_segment(o):
    # One glyph spans 2.35 staff spaces, the step at which the renderer
    # stacks it: two source wave elements, stretched to that period.
    period = 2.35 / 2
    o.glyph("scripts.arpeggio", 1.0, dy=0.0, sy=period)
    o.glyph("scripts.arpeggio", 1.0, dy=period, sy=period)
    return o


def grace_flag(o, flag, slash):
    # Acciaccatura flags: a small flag crossed by the grace slash.
    o.glyph(flag, GRACE)
    o.glyph(slash, GRACE)
    return o


def circled(o, number, filled):
    r, ring = 0.8, 0.12
    o.ellipse(0, r, r, r)
    if not filled:
        o.ellipse(0, r, r - ring, r - ring, hole=True)
    digits = [DIGITS[int(c)] for c in str(number)]
    scale = SMALL_DIGIT if len(digits) == 1 else 0.4
    widths = [o.source.advance(d) * scale for d in digits]
    x = -sum(widths) / 2
    for d, w in zip(digits, widths):
        o.glyph(d, scale, dx=x, dy=r - scale, hole=filled)
        x += w
    return o


def program_change(o, above):
    # A tag pointing at the staff. Above the staff its point is the baseline;
    # below it the renderer writes it 3.5 staff spaces lower, so the point is
    # raised to 3.5 and the tag hangs from it.
    w, body, point = 0.6, 1.0, 0.5
    if above:
        o.polygon([(0, 0), (w, point), (w, point + body), (-w, point + body), (-w, point)])
        o.ellipse(0, point + body * 0.55, 0.22, 0.22, hole=True)
    else:
        tip = 3.5
        o.polygon([(0, tip), (-w, tip - point), (-w, tip - point - body), (w, tip - point - body),
                   (w, tip - point)])
        o.ellipse(0, tip - point - body * 0.45, 0.22, 0.22, hole=True)
    return o


HEAD_WIDTH = 1.304          # the black head's advance in staff spaces


def hollow(o, points, inset):
    # A filled polygon with its outline moved `inset` spaces inward cut out
    # of it: each edge shifted along its inner normal, corners where the
    # shifted edges meet.
    import math
    o.polygon(points)
    n = len(points)
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    side = 1.0 if area > 0 else -1.0        # inner normal of a counter-clockwise edge: left
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * side * inset, (x1 - x0) / length * side * inset
        lines.append(((x0 + nx, y0 + ny), (x1 - x0, y1 - y0)))
    inner = []
    for i in range(n):
        (p, d), (q, e) = lines[i - 1], lines[i]
        det = d[0] * e[1] - d[1] * e[0]
        t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / det
        inner.append((p[0] + d[0] * t, p[1] + d[1] * t))
    return o.polygon(inner, hole=True)


def arrow_head(o, up, open_):
    # An arrowhead a head wide, its point a half space beyond the line or
    # space of the note, its back notched towards the note's centre.
    w = HEAD_WIDTH
    tip, back, notch = (1.05, 0.0, 0.3) if up else (-0.05, 1.0, 0.7)
    points = [(w / 2, tip), (w, back), (w / 2, notch), (0, back)]
    if open_:
        return hollow(o, points, 0.12)
    return o.polygon(points)


def slashed_head(o, name, rising):
    # A normal head crossed by a stroke corner to corner, a little beyond it.
    head(o, name)
    low, high = (0.5 - 0.7, 0.5 + 0.7)
    ends = [(0.05, low), (HEAD_WIDTH - 0.05, high)] if rising else [(0.05, high), (HEAD_WIDTH - 0.05, low)]
    return stroke(o, ends, 0.13)


def cluster_head(o, open_):
    # A block one staff space tall centred on the note, a head wide.
    w, t = HEAD_WIDTH, 0.16
    o.rect(0, 0, w, 1.0)
    if open_:
        o.polygon([(t, t), (w - t, t), (w - t, 1.0 - t), (t, 1.0 - t)], hole=True)
    return o


def tempo_note(o, head_name):
    # Stem-up note of tempo marks: the renderer writes its flags at the
    # note's advance, one staff space higher than on a stem, so the stem
    # ends at the advance four staff spaces above the baseline.
    head(o, head_name)
    width = o.source.bounds(head_name)[2]
    stem = 0.12
    o.rect(width - stem, 0.5, width, 4.0)
    return o


def pair_of_dots(o):
    o.glyph("dots.dot", dy=1 / 3)
    o.glyph("dots.dot", dy=1 / 3 + 1)
    return o


def stroke(o, points, width, taper=None):
    # A line of the given width (staff spaces) along a polyline; with taper
    # the width runs from `width` at the first point to `taper` at the last.
    import math
    left, right = [], []
    n = len(points)
    for i, (x, y) in enumerate(points):
        a = points[max(i - 1, 0)]
        b = points[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy) or 1.0
        w = width if taper is None else width + (taper - width) * i / (n - 1)
        nx, ny = -dy / length * w / 2, dx / length * w / 2
        left.append((x + nx, y + ny))
        right.append((x - nx, y - ny))
    return o.polygon(left + right[::-1])


def curve(f, steps=12):
    return [f(i / steps) for i in range(steps + 1)]


def soft_accent(o):
    # "<>": a crescendo and a diminuendo wedge meeting at their open ends.
    w, h, t = 0.75, 0.3, 0.1
    stroke(o, [(-w, h), (0, 2 * h)], t)
    stroke(o, [(-w, h), (0, 0)], t)
    stroke(o, [(0, 2 * h), (w, h)], t)
    stroke(o, [(0, 0), (w, h)], t)
    return o


def unstress(o, cup):
    # A small "u" above the note, its mirror image below.
    r, t = 0.4, 0.12
    import math
    if cup:
        pts = curve(lambda u: (-r * math.cos(math.pi * u), r - r * math.sin(math.pi * u)))
    else:
        pts = curve(lambda u: (-r * math.cos(math.pi * u), r * math.sin(math.pi * u)))
    return stroke(o, pts, t)


def jazz_line(o, f):
    # Scoops and plops lead into the head from the left (the origin is
    # where they meet it), doits and falloffs lead away to the right.
    return stroke(o, curve(f), 0.16, 0.08)


# Each entry: byte, glyph name, builder (taking an Outline), metrics.
def glyph_table():
    table = []

    def add(byte, name, build, metrics=tight):
        table.append((byte, name, build, metrics))

    for d in range(10):
        add(0x30 + d, "time" + DIGITS[d].capitalize(),
            lambda o, d=d: o.glyph(DIGITS[d]), source_advance(DIGITS[d]))
        add(0x26 + d, "small" + DIGITS[d].capitalize(),
            lambda o, d=d: o.glyph(DIGITS[d], SMALL_DIGIT), source_advance(DIGITS[d], SMALL_DIGIT))

    add(0x45, "headBreve", lambda o: head(o, "noteheads.sM1", centre=0.75))
    # The longa: the breve's head with its stem, up on the right or down on
    # the left; written where the breve head is.
    add(0xE0, "headLongaUp", lambda o: head(o, "noteheads.uM2", centre=0.75))
    add(0xE1, "headLongaDown", lambda o: head(o, "noteheads.dM2", centre=0.75))
    add(0x44, "headWhole", lambda o: head(o, "noteheads.s0"))
    add(0x4F, "headHalf", lambda o: head(o, "noteheads.s1"))
    add(0x4D, "headBlack", lambda o: head(o, "noteheads.s2"))
    for n in range(5):
        add(0x46 + n, "flag%dUp" % (n + 1), lambda o, n=n: up_flag(o, "flags.u%d" % (n + 3)), keep_x())
        add(0x54 + n, "flag%dDown" % (n + 1), lambda o, n=n: down_flag(o, "flags.d%d" % (n + 3)), keep_x())

    add(0x6F, "clefG", lambda o: o.glyph("clefs.G"))
    add(0x70, "clefF", lambda o: o.glyph("clefs.F"))
    add(0x71, "clefC", lambda o: o.glyph("clefs.C"))
    add(0x6C, "clefGSmall", lambda o: o.glyph("clefs.G_change"))
    add(0x6D, "clefFSmall", lambda o: o.glyph("clefs.F_change"))
    add(0x6E, "clefCSmall", lambda o: o.glyph("clefs.C_change"))
    add(0xB3, "clefPercussion", lambda o: o.glyph("clefs.percussion"))
    add(0xB8, "clefPercussionSmall", lambda o: o.glyph("clefs.percussion_change"))

    add(0x43, "pairOfDots", pair_of_dots, centred(0.75))

    accidentals = [("Sharp", "accidentals.sharp", 0x72, 0xA0, 0xA5, 0xAA),
                   ("DoubleSharp", "accidentals.doublesharp", 0x73, 0xA1, 0xA6, 0xAB),
                   ("Flat", "accidentals.flat", 0x74, 0xA2, 0xA7, 0xAC),
                   ("DoubleFlat", "accidentals.flatflat", 0x75, 0xA3, 0xA8, 0xAD),
                   ("Natural", "accidentals.natural", 0x76, 0xA4, 0xA9, 0xAE)]
    for label, src, normal, paren, small, small_paren in accidentals:
        # Accidentals are centred on the baseline, which is their note's line.
        add(normal, "accidental" + label, lambda o, s=src: o.glyph(s))
        add(paren, "accidental%sParens" % label, lambda o, s=src: accidental_in_parentheses(o, s))
        add(small, "accidental%sSmall" % label, lambda o, s=src: o.glyph(s, SMALL_ACCIDENTAL))
        add(small_paren, "accidental%sSmallParens" % label,
            lambda o, s=src: accidental_in_parentheses(o, s, SMALL_ACCIDENTAL))

    # Common and cut time are written one staff space below the middle line.
    add(0x6A, "timeCommon", lambda o: o.glyph("timesig.C44", dy=1.0), centred())
    add(0x6B, "timeCut", lambda o: o.glyph("timesig.C22", dy=1.0), centred())

    # Rests: the source places each on the middle line (the whole rest hangs
    # from the fourth line); the renderer moves the baseline per duration.
    rests = [(0x62, "restBreve", "rests.M1", 0.0), (0x61, "restWhole", "rests.0", 0.0),
             (0x63, "restHalf", "rests.1", 0.0), (0x64, "restQuarter", "rests.2", 1.5),
             (0x65, "rest8th", "rests.3", 1.0), (0x66, "rest16th", "rests.4", 1.5),
             (0x67, "rest32nd", "rests.5", 1.5), (0x68, "rest64th", "rests.6", 1.5),
             (0x69, "rest128th", "rests.7", 1.0), (0xE2, "restLonga", "rests.M2", 0.0)]
    for byte, name, src, lift in rests:
        add(byte, name, lambda o, s=src, l=lift: o.glyph(s, dy=l))

    # The dot is written a third of a staff space below its centre.
    add(0x42, "dot", lambda o: o.glyph("dots.dot", dy=1 / 3), centred(0.75))
    add(0x50, "tenuto", lambda o: o.glyph("scripts.tenuto", dy=1 / 3), centred())
    # Marks above and below the notes stand on their baseline.
    marks = [(0x51, "strongAccentAbove", "scripts.umarcato"),
             (0x52, "strongAccentBelow", "scripts.dmarcato"),
             (0x53, "accent", "scripts.sforzato"),
             (0x77, "invertedMordent", "scripts.prall"),
             (0x78, "mordent", "scripts.mordent"),
             (0x93, "invertedMordentLong", "scripts.prallprall"),
             (0x94, "mordentLong", "scripts.prallmordent"),
             (0x95, "invertedMordentFromBelow", "scripts.upprall"),
             (0x96, "invertedMordentFromAbove", "scripts.downprall"),
             (0x97, "mordentFromBelow", "scripts.upmordent"),
             (0x98, "mordentFromAbove", "scripts.downmordent"),
             (0x99, "turnInverted", "scripts.reverseturn"),
             (0x9A, "turnSlashed", "scripts.slashturn"),
             (0x7C, "fermataAbove", "scripts.ufermata"),
             (0x7A, "fermataBelow", "scripts.dfermata"),
             (0x79, "turn", "scripts.turn"),
             (0xB1, "downBow", "scripts.downbow"),
             (0xB2, "upBow", "scripts.upbow")]
    for byte, name, src in marks:
        add(byte, name, lambda o, s=src: o.sit(s), centred())
    add(0x7E, "segno", lambda o: o.sit("scripts.segno", SIGN), centred())
    add(0x7D, "coda", lambda o: o.sit("scripts.coda", SIGN), centred())
    add(0x21, "breathMark", lambda o: o.sit("scripts.rcomma"))
    add(0x4B, "pedalDown", lambda o: o.sit("pedal.Ped"))
    add(0x59, "pedalUp", lambda o: o.sit("pedal.*"))

    add(0x9B, "trill", lambda o: o.sit("scripts.trill", TRILL))
    add(0x9C, "trillSharp", lambda o: trill_with_accidental(o, "accidentals.sharp"))
    add(0x9D, "trillFlat", lambda o: trill_with_accidental(o, "accidentals.flat"))
    add(0x9E, "trillNatural", lambda o: trill_with_accidental(o, "accidentals.natural"))
    add(0x5E, "trillWave", lambda o: o.glyph("scripts.trill_element", dy=-0.35), keep_x(1.0))
    add(0x60, "arpeggioSegment", arpeggio_segment)

    for n in range(1, 5):
        add(0x8E + n, "tremolo%d" % n, lambda o, n=n: tremolo(o, n), centred())

    add(0x5B, "headGrace", lambda o: head(o, "noteheads.s2", GRACE, centre=0.25))
    acciaccatura = [(0x3A, 0x3B, 3), (0xB4, 0xB5, 4), (0xB6, 0xB7, 5)]
    for up, down, f in acciaccatura:
        add(up, "flag%dUpSlashed" % (f - 2),
            lambda o, f=f: grace_flag(o, "flags.u%d" % f, "flags.ugrace"), keep_x())
        add(down, "flag%dDownSlashed" % (f - 2),
            lambda o, f=f: grace_flag(o, "flags.d%d" % f, "flags.dgrace"), keep_x())
    for i, f in enumerate((3, 4, 5)):
        add(0xC9 + 2 * i, "flag%dUpSmall" % (f - 2),
            lambda o, f=f: o.glyph("flags.u%d" % f, GRACE), keep_x())
        add(0xCA + 2 * i, "flag%dDownSmall" % (f - 2),
            lambda o, f=f: o.glyph("flags.d%d" % f, GRACE), keep_x())

    add(0x7B, "multimeasureRest", multimeasure_rest, centred())
    add(0x8B, "measureRepeat", measure_repeat, centred())
    # Bracket ends start at the bracket line's left edge, on its end.
    add(0x24, "bracketTop", lambda o: o.glyph("brackettips.up"), keep_x())
    add(0x25, "bracketBottom", lambda o: o.glyph("brackettips.down"), keep_x())

    for n in range(1, 11):
        add(0x80 + n, "circled%d" % n, lambda o, n=n: circled(o, n, False), centred())
        add(0xB9 + n, "circled%dFilled" % n, lambda o, n=n: circled(o, n, True), centred())

    shapes = [(0xC4, "headTriangle", "noteheads.s2do"),
              (0xC5, "headTriangleOpen", "noteheads.s1do"),
              (0xC6, "headDiamond", "noteheads.s2mi"),
              (0xC7, "headDiamondOpen", "noteheads.s1mi"),
              (0xC8, "headCross", "noteheads.s2cross")]
    for byte, name, src in shapes:
        add(byte, name, lambda o, s=src: head(o, s))

    # Further articulations and string techniques, standing on the baseline
    # like the marks above.
    further = [(0xE3, "staccatissimoAbove", lambda o: o.sit("scripts.ustaccatissimo")),
               (0xE4, "staccatissimoBelow", lambda o: o.sit("scripts.dstaccatissimo")),
               (0xE5, "spiccato", lambda o: o.rect(-0.07, 0, 0.07, 0.8)),
               (0xE6, "stress", lambda o: stroke(o, [(0.05, 0.75), (-0.05, 0)], 0.2, 0.06)),
               (0xE7, "unstressAbove", lambda o: unstress(o, True)),
               (0xE8, "unstressBelow", lambda o: unstress(o, False)),
               (0xE9, "softAccent", soft_accent),
               (0xEE, "harmonic", lambda o: o.sit("scripts.flageolet")),
               (0xEF, "harmonicArtificial", lambda o: o.sit("noteheads.s0harmonic", 0.7)),
               (0xF0, "openString", lambda o: o.sit("scripts.open")),
               (0xF1, "stopped", lambda o: o.sit("scripts.stopped")),
               (0xF2, "snapPizzicato", lambda o: o.sit("scripts.snappizzicato")),
               (0xF5, "breathTick", lambda o: o.sit("scripts.tickmark", 0.7))]
    for byte, name, build in further:
        add(byte, name, build, centred())
    # Caesuras cross the top line, their origin on it, drawn from their
    # left edge.
    add(0xF3, "caesura", lambda o: o.glyph("scripts.caesura.straight"))
    add(0xF4, "caesuraCurved", lambda o: o.glyph("scripts.caesura.curved"))
    # The lines of brass and jazz before and after a head, from its centre
    # height: origin at the head's edge.
    add(0xEA, "scoop", lambda o: jazz_line(o, lambda u: (-1.5 + 1.5 * u, -(1 - u) ** 2)), keep_x(0.0))
    add(0xEB, "plop", lambda o: jazz_line(o, lambda u: (-1.5 + 1.5 * u, (1 - u) ** 2)), keep_x(0.0))
    add(0xEC, "doit", lambda o: jazz_line(o, lambda u: (1.5 * u, u * u)), keep_x(1.5))
    add(0xED, "falloff", lambda o: jazz_line(o, lambda u: (1.5 * u, -u * u)), keep_x(1.5))

    add(0xCF, "programChangeBelow", lambda o: program_change(o, False), centred())
    add(0xD0, "programChangeAbove", lambda o: program_change(o, True), centred())
    add(0x3E, "tempoQuarter", lambda o: tempo_note(o, "noteheads.s2"))
    add(0x40, "tempoHalf", lambda o: tempo_note(o, "noteheads.s1"))
    return sorted(table) + further_heads() + fermata_shapes()


def further_heads():
    """Head shapes added after the first 177 glyphs, in the order of the
    renderer's head kinds (filled, then open). They come after the sorted
    glyphs, so that every earlier glyph keeps its index in the font."""
    heads = []
    keep_head = keep_x(HEAD_WIDTH)

    def pair(byte, name, filled, hollow, metrics=tight):
        heads.append((byte, "head" + name, filled, metrics))
        heads.append((byte + 1, "head%sOpen" % name, hollow, metrics))

    # The slash heads are narrowed to about a head and a tenth so that the
    # stem meets their end as it meets a normal head.
    pair(0xD1, "Slash", lambda o: o.glyph("noteheads.s2slash", 0.85, dy=0.5, sy=1.0),
         lambda o: o.glyph("noteheads.s1slash", 0.62, dy=0.5, sy=1.0))
    pair(0xD3, "Square", lambda o: head(o, "noteheads.s2la"), lambda o: head(o, "noteheads.s1la"))
    heads.append((0xD5, "headCircleX", lambda o: head(o, "noteheads.s2xcircle", 0.85), tight))
    # The triangle of the "do" shape turned over.
    pair(0xD6, "TriangleInverted", lambda o: o.glyph("noteheads.s2do", dy=0.5, sy=-1.0),
         lambda o: o.glyph("noteheads.s1do", dy=0.5, sy=-1.0))
    pair(0xD8, "ArrowUp", lambda o: arrow_head(o, True, False), lambda o: arrow_head(o, True, True))
    pair(0xDA, "ArrowDown", lambda o: arrow_head(o, False, False), lambda o: arrow_head(o, False, True))
    pair(0xDC, "Slashed", lambda o: slashed_head(o, "noteheads.s2", True),
         lambda o: slashed_head(o, "noteheads.s1", True), keep_head)
    pair(0xDE, "BackSlashed", lambda o: slashed_head(o, "noteheads.s2", False),
         lambda o: slashed_head(o, "noteheads.s1", False), keep_head)
    pair(0xF6, "Cluster", lambda o: cluster_head(o, False), lambda o: cluster_head(o, True))
    pair(0xF8, "Re", lambda o: head(o, "noteheads.s2re"), lambda o: head(o, "noteheads.s1re"))
    pair(0xFA, "Fa", lambda o: head(o, "noteheads.u2fa"), lambda o: head(o, "noteheads.u1fa"))
    pair(0xFC, "Ti", lambda o: head(o, "noteheads.s2ti"), lambda o: head(o, "noteheads.s1ti"))
    return heads


def fermata_shapes():
    """The fermatas of other shapes, above then below, after the further
    heads: angled, square, double-angled, double-square, double-dot (Henze's
    long) and half-curve (Henze's short). Each keeps its width, is brought
    to the normal fermata's height, one and a half spaces, and stands on its
    baseline."""
    def shaped(o, name):
        bottom, top = o.source.bounds(name)[1], o.source.bounds(name)[3]
        sy = 1.5 / (top - bottom)
        return o.glyph(name, 1.0, dy=-bottom * sy, sy=sy)

    shapes = [("Angled", "shortfermata", 0xFE, 0xFF), ("Square", "longfermata", 0x8C, 0x8D),
              ("DoubleAngled", "veryshortfermata", 0x8E, 0x9F), ("DoubleSquare", "verylongfermata", 0xAF, 0xB0),
              ("DoubleDot", "henzelongfermata", 0xB9, 0x5A), ("HalfCurve", "henzeshortfermata", 0x5C, 0x5D)]
    table = []
    for label, src, above, below in shapes:
        for byte, side, where in ((above, "u", "Above"), (below, "d", "Below")):
            name = "scripts." + side + src
            table.append((byte, "fermata%s%s" % (label, where), lambda o, n=name: shaped(o, n), centred()))
    return table


# --------------------------------------------------------------------------
# Font assembly

def notdef_glyph():
    pen = TTGlyphPen(None)
    w, h, t = 600, 1200, 60
    for pts in ([(0, 0), (0, h), (w, h), (w, 0)], [(t, t), (w - t, t), (w - t, h - t), (t, h - t)]):
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph(), w


def build_font(source_path):
    source = Source(source_path)
    order = [".notdef"]
    glyphs, metrics, cmap = {}, {}, {}
    glyphs[".notdef"], w = notdef_glyph()
    metrics[".notdef"] = (w, 0)
    for byte, name, build, layout in glyph_table():
        outline = Outline(source)
        build(outline)
        bounds = outline.bounds()
        shift, advance = layout(bounds, source)
        pen = TTGlyphPen(None)
        # Emmentaler outlines are cubic and run counter-clockwise; TrueType
        # wants quadratic curves running clockwise.
        outline.replay(Cu2QuPen(pen, max_err=1.0, reverse_direction=True), shift)
        glyph = pen.glyph()
        order.append(name)
        glyphs[name] = glyph
        metrics[name] = (int(round(advance)), 0)
        cmap[0xF000 + byte] = name

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    for name in order:
        glyph = glyf[name]
        lsb = getattr(glyph, "xMin", 0) if glyph.numberOfContours else 0
        metrics[name] = (metrics[name][0], lsb)
    fb.setupHorizontalMetrics(metrics)

    # Symbol character set: a (3, 0) subtable with the codes at U+F000 + byte.
    sub = cmap_format_4(4)
    sub.platformID, sub.platEncID, sub.language = 3, 0, 0
    sub.cmap = dict(sorted(cmap.items()))
    table = newTable("cmap")
    table.tableVersion = 0
    table.tables = [sub]
    fb.font["cmap"] = table

    ascent, descent = int(ASCENT * SPACE), int(DESCENT * SPACE)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    fb.setupNameTable({
        "copyright": "Copyright (c) 1996-2017 The LilyPond authors (lilypond.org). "
                     "Derived glyphs and layout: the Quavermill developers.",
        "familyName": "Velmar12",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Velmar12 Regular 1.000",
        "fullName": "Velmar12",
        "version": "Version 1.000",
        "psName": "Velmar12",
        "description": "Music symbols of the Quavermill score renderer.",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font "
                              "License, Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    fb.setupOS2(version=4, usWeightClass=400, usWidthClass=5, fsType=0,
                achVendID="NONE", fsSelection=0x40 | 0x80,  # regular, use typo metrics
                sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent,
                ulUnicodeRange1=0, ulUnicodeRange2=1 << 28,   # private use area
                ulUnicodeRange3=0, ulUnicodeRange4=0,
                ulCodePageRange1=1 << 31, ulCodePageRange2=0,  # symbol character set
                usFirstCharIndex=min(cmap), usLastCharIndex=max(cmap),
                usDefaultChar=0, usBreakChar=0x20, usMaxContext=0,
                sxHeight=0, sCapHeight=0,
                panose=_panose())
    fb.setupPost(keepGlyphNames=True)
    fb.setupMaxp()
    stamp = timestampFromString(FIXED_DATE)
    fb.updateHead(created=stamp, modified=stamp, fontRevision=1.0)
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0x000A}   # smooth at every size; the outlines carry no hints
    fb.font["gasp"] = gasp
    fb.font.recalcTimestamp = False
    data = io.BytesIO()
    fb.font.save(data)
    return data.getvalue()


def _panose():
    from fontTools.ttLib.tables.O_S_2f_2 import Panose
    panose = Panose()
    panose.bFamilyType = 5          # pictorial
    for field in ("bSerifStyle", "bWeight", "bProportion", "bContrast", "bStrokeVariation",
                  "bArmStyle", "bLetterForm", "bMidline", "bXHeight"):
        setattr(panose, field, 0)
    return panose


# --------------------------------------------------------------------------
# Command line

def find_source(explicit):
    if explicit:
        return explicit if os.path.exists(explicit) else None
    found = sorted(glob.glob(SOURCE_PATTERN))
    return found[-1] if found else None


def inputs_of(source_path):
    with open(source_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return ("source-font: %s sha256 %s\nfonttools: %s\n"
            % (os.path.basename(source_path), digest, fontTools.version))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", help="Emmentaler-20 OTF (default: the installed one)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="TTF to write")
    parser.add_argument("--check", metavar="TTF", help="compare TTF with a fresh build")
    args = parser.parse_args()

    if fontTools is None:
        print("skipped: fontTools is not available (%s)" % IMPORT_ERROR)
        return SKIP if args.check else 2
    source = find_source(args.source)
    if source is None:
        print("skipped: the Emmentaler source font is not installed (package lilypond-fonts)")
        return SKIP if args.check else 2

    if args.check:
        recorded = open(INPUTS_RECORD).read() if os.path.exists(INPUTS_RECORD) else ""
        current = inputs_of(source)
        if recorded != current:
            print("skipped: the font was made from other inputs\nrecorded:\n%scurrent:\n%s"
                  % (recorded, current))
            return SKIP
        with open(args.check, "rb") as f:
            committed = f.read()
        if build_font(source) == committed:
            print("%s is reproduced byte for byte" % args.check)
            return 0
        print("%s differs from what the script builds" % args.check)
        return 1

    data = build_font(source)
    with open(args.output, "wb") as f:
        f.write(data)
    with open(INPUTS_RECORD, "w") as f:
        f.write(inputs_of(source))
    print("wrote %s (%d bytes)" % (args.output, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
