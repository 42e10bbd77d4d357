"""Reads the symbols of a page engraved by Verovio from its SVG.

Verovio nests every drawn shape in groups named after the notation element
(note, rest, clef, beam, barLine, ...), draws music-font glyphs as <use>
references to glyph definitions named by their code point, and (with the
option svgBoundingBoxes) adds a box for every element, which is used for
text. All coordinates returned are in pixels of the outer SVG canvas; the
caller scales them to the raster.
"""
from __future__ import annotations

import re
from lxml import etree

from . import svggeom as G
from .classes import PLACEMENT, SMUFL_TEXT_GLYPHS, glyph_class
from .text_metrics import text_ink_box

SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"

# Groups whose shapes (not glyphs) become one symbol per shape, by class.
SHAPE_CLASSES = {"stem": "stem", "beam": "beam", "ledgerLines": "ledger_line", "tie": "tie",
                 "slur": "slur", "tupletBracket": "tuplet_bracket", "ending": "ending_bracket",
                 "grpSym": "bracket", "dots": "augmentation_dot", "bracketSpan": "bracket"}
TEXT_CLASSES = {"syl": "lyric", "harm": "chord_symbol", "tempo": "tempo_text",
                "dir": "text_direction", "label": "part_name", "labelAbbr": "part_name",
                "mNum": "measure_number", "pgHead": "title", "ending": "ending_number",
                "note": "fret_number", "tabGrp": "fret_number", "reh": "text", "fing": "text"}
ROLE_OF_GROUP = {"keySig": "key_signature", "keyAccid": "key_signature", "accid": "accidental",
                 "meterSig": "time_signature", "clef": "clef", "artic": "articulation",
                 "dynam": "dynamics", "tupletNum": "tuplet", "fermata": "articulation"}
PUA = re.compile("[\ue000-\uf8ff]")


def _classes(el):
    return (el.get("class") or "").split()


class VerovioPage:
    def __init__(self, svg_path, font_dir=None):
        self.font_dir = font_dir
        self.tree = etree.parse(svg_path, etree.XMLParser(huge_tree=True))
        self.root = self.tree.getroot()
        self.width = float(self.root.get("width", "0").replace("px", ""))
        self.height = float(self.root.get("height", "0").replace("px", ""))
        self.glyph_boxes = {}
        for g in self.root.iter(SVG_NS + "g"):
            gid = g.get("id") or ""
            if re.match(r"^[0-9A-F]{4}-", gid) and g.getparent().tag == SVG_NS + "defs":
                boxes = []
                for p in g:
                    pts, pad = G.element_points(p)
                    boxes.append(G.box_of_points(pts, G.parse_transform(p.get("transform")), pad))
                self.glyph_boxes[gid] = G.union(boxes)
        self.symbols = []
        self.staff_lines = {}  # (system, staff n) -> list of (y, x0, x1, thickness)
        self.systems = []
        self._walk(self.root, G.IDENTITY, {"classes": []})

    # -- tree walk ------------------------------------------------------------
    def _walk(self, el, m, ctx):
        tag = el.tag.rsplit("}", 1)[-1] if isinstance(el.tag, str) else ""
        if tag in ("defs", "style", "desc"):
            return
        if tag == "svg" and el is not self.root:
            m = G.multiply(m, self._viewbox(el))
        m = G.multiply(m, G.parse_transform(el.get("transform")))
        classes = _classes(el)
        if "bounding-box" in classes:
            return
        if tag == "g" and classes:
            ctx = dict(ctx)
            ctx["classes"] = ctx["classes"] + [(classes[0], el)]
            name = classes[0]
            if name == "system":
                ctx["system"] = len(self.systems)
                self.systems.append({"index": ctx["system"]})
            elif name == "staff":
                ctx["staff_n"] = int(el.get("data-n", "0") or 0)
            elif name == "measure":
                ctx["measure_n"] = el.get("data-n")
            elif name in ("note", "rest", "mRest", "chord", "mRpt", "multiRest"):
                ctx[name] = el
            if name in TEXT_CLASSES:
                self._text_group(el, m, ctx, name)
        if tag == "use":
            self._glyph(el, m, ctx)
            return
        if tag == "text":
            return  # texts are read per group by _text_group
        if tag in ("path", "polygon", "polyline", "rect", "ellipse", "circle", "line"):
            self._shape(el, tag, m, ctx)
            return
        for child in el:
            self._walk(child, m, ctx)

    def _viewbox(self, el):
        vb = [float(v) for v in (el.get("viewBox") or "").replace(",", " ").split()]
        if len(vb) != 4:
            return G.IDENTITY
        w = float((el.get("width") or str(self.width)).replace("px", ""))
        h = float((el.get("height") or str(self.height)).replace("px", ""))
        s = min(w / vb[2], h / vb[3])
        ox = (w - vb[2] * s) / 2
        oy = (h - vb[3] * s) / 2
        return (s, 0, 0, s, ox - vb[0] * s, oy - vb[1] * s)

    def _ancestor(self, ctx, names):
        for name, el in reversed(ctx["classes"]):
            if name in names:
                return name, el
        return None, None

    def _refs(self, ctx):
        out = {}
        for key in ("note", "rest", "mRest"):
            if key in ctx:
                out[key] = ctx[key].get("id")
        if "chord" in ctx and "note" not in out:
            # shapes of a whole chord (stem, flag) refer to its first note
            for g in ctx["chord"].iter(SVG_NS + "g"):
                if _classes(g)[:1] == ["note"]:
                    out["chord"] = g.get("id")
                    break
        return out

    def _add(self, cls, box, ctx, **extra):
        if box is None or box[2] - box[0] <= 0 or box[3] - box[1] <= 0:
            return None
        sym = {"class": cls, "box": box, "system": ctx.get("system"),
               "staff_n": ctx.get("staff_n"), "measure": ctx.get("measure_n")}
        sym.update(self._refs(ctx))
        if cls.startswith("notehead") and "note" in ctx:
            note = ctx["note"]
            sym["engraved"] = {k: note.get("data-" + k) for k in ("pname", "oct", "dur", "dots")
                               if note.get("data-" + k) is not None}
        sym.update({k: v for k, v in extra.items() if v is not None})
        self.symbols.append(sym)
        return sym

    # -- glyphs ---------------------------------------------------------------
    def _glyph(self, el, m, ctx):
        href = el.get(XLINK_HREF) or el.get("href") or ""
        gid = href.lstrip("#")
        local = self.glyph_boxes.get(gid)
        if local is None:
            return
        cp = int(gid.split("-")[0], 16)
        box = G.box_of_points([(local[0], local[1]), (local[2], local[3]),
                               (local[0], local[3]), (local[2], local[1])], m)
        group, group_el = self._ancestor(ctx, ROLE_OF_GROUP.keys() | {"notehead", "flag", "rest",
                                                                    "mRest", "barLine", "grpSym"})
        role = ROLE_OF_GROUP.get(group)
        if group == "clef" and "layer" in _classes(group_el.getparent()):
            role = "clef_change"  # a clef inside the music, not at the start of a staff
        self._add(glyph_class(cp), box, ctx, glyph="U+%04X" % cp, role=role,
                  placement=PLACEMENT.get(cp))

    # -- drawn shapes -------------------------------------------------------------
    def _shape(self, el, tag, m, ctx):
        pts, pad = G.element_points(el)
        box = G.box_of_points(pts, m, pad)
        if box is None:
            return
        parent_class = _classes(el.getparent())
        direct = parent_class[0] if parent_class else None
        if direct == "staff":
            if tag == "path" and box[2] - box[0] > 5 * (box[3] - box[1]):
                key = (ctx.get("system"), ctx.get("staff_n"))
                y = (box[1] + box[3]) / 2
                self.staff_lines.setdefault(key, []).append((y, box[0], box[2], box[3] - box[1]))
            return
        if direct == "barLine":
            self._add("barline", box, ctx, stroke=box[2] - box[0])
            return
        if direct == "hairpin":
            # the open end is where the two lines are apart
            p = pts
            cls = "hairpin_diminuendo" if len(p) >= 3 and p[1][0] > p[0][0] else "hairpin_crescendo"
            self._add(cls, box, ctx)
            return
        name, _ = self._ancestor(ctx, SHAPE_CLASSES.keys() | {"syl", "barLine"})
        if name == "syl":
            self._add("lyric_hyphen" if box[2] - box[0] < 3 * (box[3] - box[1]) + 40
                      else "lyric_extender", box, ctx)
            return
        if name == "grpSym":
            brace = el.tag.endswith("path") and "C" in (el.get("d") or "")
            self._add("brace" if brace else "bracket", box, ctx)
            return
        if name in SHAPE_CLASSES:
            self._add(SHAPE_CLASSES[name], box, ctx)

    # -- text -------------------------------------------------------------------
    def _text_group(self, g, m, ctx, name):
        """One text symbol per line of text of the group, boxed by Verovio's
        own box of the text run.

        Figured bass (an fb group inside a harm) is left out of the truth:
        a figure's accidental is a music-font glyph in a text run that the
        rasteriser does not draw where the engraver placed it (the figure
        moves along the line), so its boxes would not lie on its ink."""
        for text_el in g.iter(SVG_NS + "text"):
            # only texts that belong to this group, not to a nested text group
            # and not to figured bass
            owner = text_el.getparent()
            while owner is not None and owner is not g:
                oc = _classes(owner)
                if owner.tag == SVG_NS + "g" and oc and (oc[0] in TEXT_CLASSES or oc[0] == "fb"):
                    break
                owner = owner.getparent()
            if owner is not g:
                continue
            box, content = text_ink_box(text_el, self.font_dir)
            # accidentals of chord symbols are music-font glyphs: keep them as text signs
            content = PUA.sub("", content.translate(SMUFL_TEXT_GLYPHS)).strip()
            if box is None or not content:
                continue
            tm = self._matrix_to(text_el, m, g)
            box = G.box_of_points([(box[0], box[1]), (box[2], box[3])], tm)
            self._add(TEXT_CLASSES[name], box, ctx, text=" ".join(content.split()))

    def _matrix_to(self, el, m, g):
        """Transform of an element below group g (whose own transform is in m)."""
        chain = []
        node = el
        while node is not None and node is not g:
            chain.append(node)
            node = node.getparent()
        for node in reversed(chain):
            m = G.multiply(m, G.parse_transform(node.get("transform")))
        return m
