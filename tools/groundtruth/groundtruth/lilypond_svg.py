"""Reads the symbols of a page engraved by LilyPond from its SVG.

With engravers/symbol_attributes.ily every grob is drawn inside a group
<g class="GrobName" data-...> that tells its score element, staff, system
and measure, and names the music-font glyphs it draws in drawing order.
Inside a group, a music-font glyph is a filled <path> without a stroke (one
per glyph name), drawn lines and curves are <line>, <rect>, <polygon> and
stroked <path> elements, and texts are <text> elements in a text font.
Coordinates returned are in the units of the page's viewBox; the caller
scales them to the raster.
"""
from __future__ import annotations

from lxml import etree

from . import svggeom as G
from .classes import GLYPH_CLASSES, LILYPOND_GLYPHS, LILYPOND_TEXT_GLYPHS
from .text_metrics import text_ink_box

SVG_NS = "{http://www.w3.org/2000/svg}"
SHAPE_TAGS = ("path", "rect", "line", "polygon", "polyline", "ellipse", "circle")

# Grobs whose glyphs are symbols of their own, with the role they play.
GLYPH_ROLES = {"NoteHead": None, "Rest": None, "MultiMeasureRest": None, "Accidental": "accidental",
               "AccidentalCautionary": "accidental", "Dots": None, "Flag": None, "Clef": "clef",
               "KeySignature": "key_signature", "KeyCancellation": "key_signature",
               "TimeSignature": "time_signature", "Script": "articulation",
               "SystemStartBrace": None, "SystemStartBracket": None, "BarLine": None}
# Grobs that are one text symbol (box of all they draw, text as drawn).
TEXT_GROBS = {"LyricText": "lyric", "InstrumentName": "part_name", "MetronomeMark": "tempo_text",
              "TextScript": "text_direction", "BarNumber": "measure_number",
              "ChordName": "chord_symbol", "TabNoteHead": "fret_number", "title": "title",
              "subtitle": "subtitle", "composer": "composer",
              "MultiMeasureRestNumber": "text", "RehearsalMark": "text"}
# Grobs drawn with lines: one symbol per drawn shape, or one for all of them.
SHAPE_EACH = {"Stem": "stem", "Beam": "beam", "LedgerLineSpanner": "ledger_line",
              "LyricHyphen": "lyric_hyphen", "SpanBar": "barline"}
SHAPE_UNION = {"Tie": "tie", "Slur": "slur", "PhrasingSlur": "slur",
               "TupletBracket": "tuplet_bracket", "LyricExtender": "lyric_extender"}
# The fewest lines of a fret diagram's grid (four strings and three frets);
# a boxed or underlined text draws at most four.
FRET_DIAGRAM_MIN_LINES = 7
# Symbols whose ref names the score element they belong to.
REF_CLASSES = ("notehead", "rest_", "stem", "flag_", "augmentation_dot", "lyric", "fret_number")
REF_ROLES = ("accidental", "articulation")
# Articulations whose shape is the same above and below the note.
SAME_EITHER_WAY = {"scripts.sforzato", "scripts.staccato", "scripts.tenuto"}
KNOWN_CLASSES = set(GLYPH_CLASSES.values())


def glyph_symbol_class(name: str | None) -> str:
    if name is None:
        return "glyph_unnamed"
    if name in LILYPOND_GLYPHS:
        return LILYPOND_GLYPHS[name]
    if name.startswith("brace"):
        return "brace"
    return "glyph_" + name


def _int(value):
    try:
        return int(value)
    except (TypeError, ValueError):
        return None


class _Item:
    """One drawn element of a grob: a glyph, a shape or a text, with its box."""

    def __init__(self, kind, box, name=None, text=""):
        self.kind = kind
        self.box = box
        self.name = name
        self.text = text


class LilyPondPage:
    def __init__(self, svg_path, font_dir=None):
        self.font_dir = font_dir
        root = etree.parse(svg_path, etree.XMLParser(huge_tree=True)).getroot()
        vb = [float(v) for v in root.get("viewBox").replace(",", " ").split()]
        self.width, self.height = vb[2], vb[3]
        self.symbols = []
        self.staff_lines = {}  # (system, staff n) -> list of (y, x0, x1, thickness)
        self._system_bars = []
        self._clef_modifiers = []
        base = (1.0, 0.0, 0.0, 1.0, -vb[0], -vb[1])
        self._walk(root, base)
        self._split_system_bars()
        self._attach_clef_modifiers()

    # -- tree walk ------------------------------------------------------------
    def _walk(self, el, m):
        for child in el:
            if not isinstance(child.tag, str):
                continue
            tag = child.tag.rsplit("}", 1)[-1]
            if tag != "g":
                continue  # drawings outside a grob group are not music symbols
            cm = G.multiply(m, G.parse_transform(child.get("transform")))
            if child.get("class"):
                self._grob(child, cm)
            else:
                self._walk(child, cm)

    def _items(self, el, m, names):
        """Drawn elements below el in drawing order; glyph paths take their
        names from the front of `names`."""
        out = []
        for child in el:
            if not isinstance(child.tag, str):
                continue
            tag = child.tag.rsplit("}", 1)[-1]
            cm = G.multiply(m, G.parse_transform(child.get("transform")))
            if tag == "g":
                out += self._items(child, cm, names)
            elif tag == "path" and child.get("stroke-width") is None:
                box = G.box_of_points(G.path_points(child.get("d", "")), cm)
                out.append(_Item("glyph", box, names.pop(0) if names else None))
            elif tag in SHAPE_TAGS:
                pts, pad = G.element_points(child)
                box = G.box_of_points(pts, cm, pad)
                if box is not None:
                    out.append(_Item("shape", box))
            elif tag == "text":
                box, content = text_ink_box(child, self.font_dir)
                if box is not None:
                    corners = [(box[0], box[1]), (box[2], box[3]), (box[0], box[3]), (box[2], box[1])]
                    out.append(_Item("text", G.box_of_points(corners, cm), text=content))
        return out

    # -- one grob ---------------------------------------------------------------
    def _grob(self, g, m):
        name = g.get("class")
        names = (g.get("data-glyphs") or "").split()
        items = self._items(g, m, list(names))
        if not items:
            return
        ctx = {"grob": name, "system": _int(g.get("data-system")), "staff_n": _int(g.get("data-staff")),
               "measure": _int(g.get("data-measure")), "ref": g.get("data-ref"),
               "dir": _int(g.get("data-dir")), "grow": _int(g.get("data-grow"))}
        if name == "StaffSymbol":
            key = (ctx["system"], ctx["staff_n"])
            for it in items:
                if it.kind == "shape" and it.box[2] - it.box[0] > 5 * (it.box[3] - it.box[1]):
                    y = (it.box[1] + it.box[3]) / 2
                    self.staff_lines.setdefault(key, []).append(
                        (y, it.box[0], it.box[2], it.box[3] - it.box[1]))
        elif name == "SystemStartBar":
            self._system_bars += [(it.box, ctx) for it in items if it.kind == "shape"]
        elif name == "ClefModifier":
            self._clef_modifiers.append((_union(items), ctx, _text_of(items)))
        elif name == "TextScript" and _is_fret_diagram(items):
            self._add("fret_diagram", _union(items), ctx)
        elif name in TEXT_GROBS:
            self._add(TEXT_GROBS[name], _union(items), ctx, text=_text_of(items))
        elif name == "DynamicText":
            self._add("dynamic_" + _text_of(items), _union(items), ctx, role="dynamics")
        elif name == "TupletNumber":
            self._add("tuplet_" + _text_of(items), _union(items), ctx, role="tuplet")
        elif name == "VoltaBracket":
            lines = [it for it in items if it.kind == "shape"]
            number = [it for it in items if it.kind != "shape"]
            if lines:
                self._add("ending_bracket", _union(lines), ctx)
            if number:
                self._add("ending_number", _union(number), ctx, text=_text_of(number))
        elif name == "Hairpin":
            cls = "hairpin_crescendo" if (ctx["grow"] or 1) > 0 else "hairpin_diminuendo"
            self._add(cls, _union(items), ctx)
        elif name in SHAPE_UNION:
            self._add(SHAPE_UNION[name], _union(items), ctx)
        elif name in SHAPE_EACH:
            for it in items:
                self._add(SHAPE_EACH[name], it.box, ctx, connector=name == "SpanBar" or None)
        elif name in GLYPH_ROLES:
            self._glyph_grob(name, items, ctx)
        else:  # a grob this reader does not know: visible in the truth, not lost
            for it in items:
                self._add("unknown_" + name, it.box, ctx)

    def _glyph_grob(self, name, items, ctx):
        for it in items:
            if it.kind == "shape":
                cls = {"BarLine": "barline", "SystemStartBracket": "bracket"}.get(name)
                if cls:
                    self._add(cls, it.box, ctx)
                continue
            if it.kind == "text":
                self._add("text", it.box, ctx, text=it.text)
                continue
            cls = glyph_symbol_class(it.name)
            role = GLYPH_ROLES.get(name)
            placement = None
            if name == "BarLine" and cls == "augmentation_dot":
                cls = "repeat_dot"
            if name == "Clef" and it.name and it.name.endswith("_change"):
                role = "clef_change"
            if name == "Script" and it.name in SAME_EITHER_WAY and ctx["dir"]:
                placement = "above" if ctx["dir"] > 0 else "below"
            self._add(cls, it.box, ctx, glyph=it.name, role=role, placement=placement)

    def _add(self, cls, box, ctx, **extra):
        if box is None or box[2] - box[0] <= 0 or box[3] - box[1] <= 0:
            return None
        sym = {"class": cls, "box": box, "system": ctx["system"], "staff_n": ctx["staff_n"],
               "measure": ctx["measure"] if cls != "ledger_line" else None}
        ref = ctx["ref"]
        if ref and (cls.startswith(REF_CLASSES) or extra.get("role") in REF_ROLES):
            if cls.startswith(("stem", "flag_")):
                ref = ref.split("-")[0]  # a chord's stem and flag belong to the chord
            if not cls.startswith("rest_"):
                sym["note"] = ref
            else:
                sym["mRest" if ctx["grob"] == "MultiMeasureRest" else "rest"] = ref
        sym.update({k: v for k, v in extra.items() if v is not None})
        self.symbols.append(sym)
        return sym

    # -- after the walk ---------------------------------------------------------
    def _staff_extents(self, system):
        """(top, bottom, staff n) of the staves of a system, top to bottom."""
        out = []
        for (sysno, n), lines in self.staff_lines.items():
            if sysno == system and lines:
                out.append((min(y - t / 2 for y, _, _, t in lines),
                            max(y + t / 2 for y, _, _, t in lines), n))
        return sorted(out)

    def _split_system_bars(self):
        """The line at the start of a system of several staves becomes one
        barline per staff plus connectors between the staves."""
        for box, ctx in self._system_bars:
            x0, y0, x1, y1 = box
            staves = [s for s in self._staff_extents(ctx["system"]) if s[1] > y0 and s[0] < y1]
            if not staves:
                continue
            piece_ctx = dict(ctx, measure=None)
            for k, (top, bottom, n) in enumerate(staves):
                self._add("barline", (x0, max(y0, top), x1, min(y1, bottom)),
                          dict(piece_ctx, staff_n=n), role="system_start")
                if k + 1 < len(staves):
                    self._add("barline", (x0, bottom, x1, staves[k + 1][0]),
                              dict(piece_ctx, staff_n=n), role="system_start", connector=True)

    def _attach_clef_modifiers(self):
        """The small 8 or 15 of an octave clef joins its clef into one symbol
        (the font's octave clefs, such as clef_G8vb and clef_F15mb); any other
        modifier stays text of its own. A 15 used to join its clef's box
        and leave the class a plain clef_F: a window of a bass clef with a
        15 in it, labelled as a bass clef."""
        for box, ctx, text in self._clef_modifiers:
            best, best_d = None, None
            for sym in self.symbols:
                if not sym["class"].startswith("clef_") or sym["system"] != ctx["system"] or \
                        sym["staff_n"] != ctx["staff_n"]:
                    continue
                c = sym["box"]
                if c[2] < box[0] or box[2] < c[0]:
                    continue
                d = max(0.0, box[1] - c[3], c[1] - box[3])
                if best_d is None or d < best_d:
                    best, best_d = sym, d
            octave_class = None
            if best is not None:
                c = best["box"]
                below = (box[1] + box[3]) / 2 > (c[1] + c[3]) / 2
                suffix = {"8": ("8vb", "8va"), "15": ("15mb", "15ma")}.get(text.strip(), ("", ""))[0 if below else 1]
                octave_class = best["class"] + suffix if suffix else None
            if octave_class not in KNOWN_CLASSES:
                self._add("text", box, ctx, text=text)
                continue
            best["class"] = octave_class
            best["box"] = G.union([c, box])


def _union(items):
    return G.union([it.box for it in items])


def _is_fret_diagram(items) -> bool:
    """A text markup that draws a grid of lines is a chord's fret diagram
    (musicxml2ly writes a <frame> as one): its O and X and fret numbers are
    marks in a drawing, not a line of text, and its components are no
    characters."""
    shapes = sum(1 for it in items if it.kind == "shape")
    return shapes >= FRET_DIAGRAM_MIN_LINES


def _text_of(items) -> str:
    """Text as drawn: text runs and the text meaning of music-font glyphs."""
    out = []
    for it in items:
        if it.kind == "text":
            out.append(it.text)
        elif it.kind == "glyph":
            out.append(LILYPOND_TEXT_GLYPHS.get(it.name, ""))
    return " ".join("".join(out).split())
