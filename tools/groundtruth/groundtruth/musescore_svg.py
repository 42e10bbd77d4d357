"""Reads the symbols of a page engraved by MuseScore 3 from its SVG.

MuseScore draws every element as its own path or polyline with the
element's type as its class (Note, Stem, BarLine, StaffLines, ...); music
font glyphs and texts are drawn as outlines, so a glyph's code point and a
text's characters are not in the file. Staves, systems and measures are not
marked either: the measure positions MuseScore writes beside the pages
(its .mpos export: one box per measure, in tenths of the SVG's units, with
its page) give the systems (the measures at one height) and the measure of
every symbol, and a system's staff lines give its staves from the top.

The classes are those of the truth files where the drawing tells them
(a notehead is filled or open, a barline thin or thick, a brace curved);
an element whose glyph cannot be told from its outline gets its kind alone
(`accidental`, `rest`, `clef`, `timesig`, `flag`), and an element type the
reader does not know is `unknown_` and its type.
"""
from __future__ import annotations

import re
from lxml import etree

from . import svggeom as G

SVG_NS = "{http://www.w3.org/2000/svg}"
DRAWN = ("path", "polyline", "polygon", "rect", "line", "ellipse", "circle")

# Element type -> truth class, for the types whose drawing needs no look.
SIMPLE_CLASSES = {"Stem": "stem", "Beam": "beam", "LedgerLine": "ledger_line", "NoteDot": "augmentation_dot",
                  "TieSegment": "tie", "SlurSegment": "slur", "Hook": "flag", "Rest": "rest",
                  "MMRest": "rest_multi_bar", "Accidental": "accidental", "Arpeggio": "arpeggio",
                  "Articulation": "articulation", "Fermata": "articulation", "Dynamic": "dynamics",
                  "Tremolo": "tremolo", "Breath": "breath_mark", "Glissando": "glissando",
                  "GlissandoSegment": "glissando", "OttavaSegment": "ottava", "TrillSegment": "trill",
                  "PedalSegment": "pedal", "TextLineSegment": "text_line", "LyricsLineSegment": "lyric_extender",
                  "Symbol": "symbol", "FretDiagram": "fret_diagram", "Ambitus": "ambitus"}
TEXT_CLASSES = {"Lyrics": "lyric", "Harmony": "chord_symbol", "TempoText": "tempo_text",
                "StaffText": "text_direction", "SystemText": "text_direction", "Text": "title",
                "InstrumentName": "part_name", "MeasureNumber": "measure_number", "Fingering": "text",
                "RehearsalMark": "text", "Expression": "text_direction", "InstrumentChange": "text_direction",
                "Jump": "text_direction", "Marker": "text_direction"}
ROLES = {"Accidental": "accidental", "KeySig": "key_signature", "TimeSig": "time_signature",
         "Articulation": "articulation", "Fermata": "articulation", "Dynamic": "dynamics", "Tuplet": "tuplet"}

MPOS_SCALE = 0.1  # the measure positions are in tenths of the SVG's units


def read_measure_positions(path: str):
    """[(page, x0, y0, x1, y1)] per measure, in score order, SVG units."""
    boxes = []
    for el in etree.parse(path).getroot().iter("element"):
        x, y = float(el.get("x")) * MPOS_SCALE, float(el.get("y")) * MPOS_SCALE
        w, h = float(el.get("sx")) * MPOS_SCALE, float(el.get("sy")) * MPOS_SCALE
        boxes.append((int(el.get("page", "0")), x, y, x + w, y + h))
    return boxes


def _subpaths(d: str) -> int:
    return len(re.findall(r"[Mm]", d or ""))


class MuseScorePage:
    """page: 0-based page number; measures: the measure boxes of the whole
    score (read_measure_positions); numbers: the score's measure numbers in
    the same order (the first part's)."""

    def __init__(self, svg_path, page, measures, numbers):
        self.root = etree.parse(svg_path, etree.XMLParser(huge_tree=True)).getroot()
        self.width = float(self.root.get("width", "0").replace("px", ""))
        self.height = float(self.root.get("height", "0").replace("px", ""))
        self.symbols = []
        self.staff_lines = {}
        elements = []
        for el in self.root.iter():
            tag = el.tag.rsplit("}", 1)[-1] if isinstance(el.tag, str) else ""
            if tag not in DRAWN or not el.get("class"):
                continue
            pts, pad = G.element_points(el)
            box = G.box_of_points(pts, G.parse_transform(el.get("transform")), pad)
            if box is not None:
                elements.append((el.get("class"), tag, el, box))
        self._systems(page, measures, numbers, elements)
        for kind, tag, el, box in elements:
            if kind != "StaffLines":
                self._element(kind, tag, el, box)
        self._join_texts()

    # -- staves and systems ------------------------------------------------------
    def _systems(self, page, measures, numbers, elements):
        rows = {}
        for i, (p, x0, y0, x1, y1) in enumerate(measures):
            if p == page:
                rows.setdefault(round(y0, 1), []).append((x0, y0, x1, y1, numbers[i] if i < len(numbers) else None))
        self.system_boxes = []  # (y0, y1, [(x0, x1, number)])
        for y in sorted(rows):
            ms = sorted(rows[y])
            self.system_boxes.append((min(m[1] for m in ms), max(m[3] for m in ms), [(m[0], m[2], m[4]) for m in ms]))
        lines = [box for kind, _t, _e, box in elements if kind == "StaffLines"]
        per_system = {}
        for box in lines:
            cy = (box[1] + box[3]) / 2
            system = self._system_at(cy)
            per_system.setdefault(system, []).append((cy, box))
        self.staves = {}  # system -> [(top, bottom)] from the top
        for system, ls in per_system.items():
            ls.sort(key=lambda t: t[0])
            gaps = [b[0] - a[0] for a, b in zip(ls, ls[1:])]
            space = min(gaps) if gaps else 0.0
            staff_n = 1
            for k, (cy, box) in enumerate(ls):
                if k and gaps[k - 1] > 1.5 * space:
                    staff_n += 1
                self.staff_lines.setdefault((system, staff_n), []).append((cy, box[0], box[2], box[3] - box[1]))
            self.staves[system] = [(min(s[0] for s in segs), max(s[0] for s in segs))
                                   for (sy, _n), segs in sorted(self.staff_lines.items()) if sy == system]

    def _system_at(self, y):
        best, best_d = None, None
        for i, (y0, y1, _ms) in enumerate(self.system_boxes):
            d = 0.0 if y0 - 1 <= y <= y1 + 1 else min(abs(y - y0), abs(y - y1))
            if best_d is None or d < best_d:
                best, best_d = i, d
        return best

    def _staff_at(self, system, y):
        staves = self.staves.get(system) or []
        best, best_d = None, None
        for n, (top, bottom) in enumerate(staves, start=1):
            d = 0.0 if top <= y <= bottom else min(abs(y - top), abs(y - bottom))
            if best_d is None or d < best_d:
                best, best_d = n, d
        return best

    def _measure_at(self, system, x):
        if system is None:
            return None
        for x0, x1, number in self.system_boxes[system][2]:
            if x0 <= x < x1:
                return number
        return None

    def _space(self, system):
        segs = self.staff_lines.get((system, 1)) or []
        ys = sorted(s[0] for s in segs)
        return (ys[-1] - ys[0]) / (len(ys) - 1) if len(ys) > 1 else 0.0

    def _add(self, cls, box, system=None, staff_n=None, **extra):
        if box[2] - box[0] <= 0 or box[3] - box[1] <= 0:
            return None
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        if system is None:
            system = self._system_at(cy)
        if staff_n is None:
            staff_n = self._staff_at(system, cy)
        sym = {"class": cls, "box": box, "system": system, "staff_n": staff_n,
               "measure": self._measure_at(system, cx)}
        sym.update({k: v for k, v in extra.items() if v is not None})
        self.symbols.append(sym)
        return sym

    # -- elements ----------------------------------------------------------------
    def _element(self, kind, tag, el, box):
        if kind == "BarLine":
            self._barline(tag, box)
            return
        cy = (box[1] + box[3]) / 2
        system = self._system_at(cy)
        space = self._space(system) or 1.0
        w, h = box[2] - box[0], box[3] - box[1]
        if kind == "Note":
            staff = self._staff_at(system, cy)
            segs = self.staff_lines.get((system, staff)) or []
            if len(segs) == 6:
                self._add("fret_number", box, system, staff)
            elif _subpaths(el.get("d")) < 2:
                self._add("notehead_filled", box, system, staff)
            else:
                self._add("notehead_whole" if w > 1.45 * h else "notehead_half", box, system, staff)
        elif kind == "Clef":
            staff = self._staff_at(system, cy)
            segs = self.staff_lines.get((system, staff)) or []
            start = min((s[1] for s in segs), default=box[0])
            self._add("clef", box, system, staff, role="clef" if box[0] - start < 4 * space else "clef_change")
        elif kind in ("KeySig", "TimeSig"):
            self._add("accidental" if kind == "KeySig" else "timesig", box, system, role=ROLES[kind])
        elif kind == "Bracket":
            brace = tag == "path" and "C" in (el.get("d") or "") and w < 1.5 * space
            self._add("brace" if brace else "bracket", box, system)
        elif kind == "HairpinSegment":
            pts = G.points_attr(el.get("points")) if tag == "polyline" else []
            # a crescendo's lines meet at its left end, drawn between its two open ends
            closed_left = len(pts) >= 3 and pts[1][0] < pts[0][0]
            self._add("hairpin_crescendo" if closed_left else "hairpin_diminuendo", box, system)
        elif kind == "Tuplet":
            self._add("tuplet_bracket" if tag == "polyline" else "tuplet_number", box, system, role="tuplet")
        elif kind == "VoltaSegment":
            self._add("ending_bracket" if tag == "polyline" else "ending_number", box, system)
        elif kind in TEXT_CLASSES:
            self._add(TEXT_CLASSES[kind], box, system, text_part=True)
        elif kind in SIMPLE_CLASSES:
            self._add(SIMPLE_CLASSES[kind], box, system, role=ROLES.get(kind))
        else:
            self._add("unknown_" + kind, box, system)

    def _barline(self, tag, box):
        """A barline polyline runs through every staff it joins: one piece
        per staff from its top to its bottom line and a connector per gap;
        a barline path is a repeat dot."""
        cy = (box[1] + box[3]) / 2
        system = self._system_at(cy)
        if tag == "path":
            self._add("repeat_dot", box, system)
            return
        staves = self.staves.get(system) or []
        # a barline that joins two staves ends on the lower one's top line
        inside = [(n, top, bottom) for n, (top, bottom) in enumerate(staves, start=1)
                  if bottom >= box[1] - 1 and top <= box[3] + 1]
        if not inside:
            self._add("barline", box, system)
            return
        for k, (n, top, bottom) in enumerate(inside):
            self._add("barline", (box[0], max(box[1], top), box[2], min(box[3], bottom)), system, n)
            if k + 1 < len(inside):
                self._add("barline", (box[0], bottom, box[2], inside[k + 1][1]), system, n, connector=True)

    def _join_texts(self):
        """MuseScore draws a text's characters as separate outlines: the
        characters of one class on one line, less than two staff spaces
        apart, become one text symbol of the line."""
        texts = [s for s in self.symbols if s.pop("text_part", False)]
        rest = [s for s in self.symbols if s not in texts]
        texts.sort(key=lambda s: (s["class"], s["system"] if s["system"] is not None else -1, s["box"][0]))
        joined = []
        for s in texts:
            space = self._space(s["system"]) or 10.0
            for j in reversed(joined):
                b, c = j["box"], s["box"]
                same_line = min(b[3], c[3]) - max(b[1], c[1]) > -0.2 * space
                if j["class"] == s["class"] and same_line and c[0] - b[2] < 2 * space and c[0] >= b[0]:
                    j["box"] = (b[0], min(b[1], c[1]), max(b[2], c[2]), max(b[3], c[3]))
                    break
            else:
                joined.append(dict(s))
        self.symbols = rest + joined
