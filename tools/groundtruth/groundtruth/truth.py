"""Assembly of the truth file of one page from what an engraver drew.

Engraver readers deliver symbols in canvas units with a staff key
(system, staff number within the system) or none, the staff lines per staff
key, and references to the score model's event ids. This module scales to
raster pixels, orders the staves, assigns staff-less symbols to the nearest
staff, and attaches pitch and duration from the model.
"""
from __future__ import annotations

import math
from collections import Counter

from . import svggeom as G
from .model import Score

FORMAT = "quavermill-groundtruth/1"


def model_index(score: Score):
    """event id (and chord member ids) -> description of the note or rest."""
    index = {}
    staff_base = 0
    part_first_staff = {}
    for pi, part in enumerate(score.parts):
        part_first_staff[pi] = staff_base
        staff_base += part.staves
    for pi, mi, onset, ev in score.events():
        part = score.parts[pi]
        info = {"part": part.id, "part_index": pi, "measure": part.measures[mi].number,
                "score_staff": part_first_staff[pi] + ev.staff, "voice": ev.voice,
                "onset": onset, "duration": {"type": ev.note_type, "dots": ev.dots,
                                             "tuplet": list(ev.tuplet) if ev.tuplet else None,
                                             "divisions": ev.duration}}
        if ev.is_rest:
            info["rest"] = True
            info["measure_rest"] = ev.measure_rest
            index[ev.id] = info
            continue
        for k, p in enumerate(ev.pitches):
            item = dict(info)
            item["pitch"] = {"step": p.step, "alter": p.alter, "octave": p.octave}
            if ev.tab:
                item["string"], item["fret"] = ev.tab[k]
            if ev.tie_stop:
                item["tied_from_previous"] = True
            index[ev.id if k == 0 else "%s-%d" % (ev.id, k)] = item
    return index, part_first_staff


def _staff_table(staff_lines, sx, sy):
    """Sorted staves from the staff line segments per staff key (canvas units
    scaled by sx across and sy down)."""
    staves = []
    for key, segs in staff_lines.items():
        ys = sorted(segs, key=lambda s: s[0])
        lines = []
        for y, x0, x1, t in ys:
            if lines and abs(lines[-1]["y"] - y) < 0.5:
                ln = lines[-1]
                ln["x0"] = min(ln["x0"], x0)
                ln["x1"] = max(ln["x1"], x1)
            else:
                lines.append({"y": y, "x0": x0, "x1": x1, "t": t})
        if len(lines) < 1:
            continue
        ly = [ln["y"] * sy for ln in lines]
        space = (ly[-1] - ly[0]) / (len(ly) - 1) if len(ly) > 1 else 0.0
        staves.append({"key": key, "system": key[0], "staff_n": key[1], "lines": len(ly),
                       "line_y": [round(y, 2) for y in ly],
                       "line_y_right": [round(y, 2) for y in ly],
                       "x_left": round(min(ln["x0"] for ln in lines) * sx, 2),
                       "x_right": round(max(ln["x1"] for ln in lines) * sx, 2),
                       "staff_space": round(space, 3),
                       "line_thickness": round(sum(ln["t"] for ln in lines) / len(lines) * sy, 3)})
    staves.sort(key=lambda s: (s["system"] if s["system"] is not None else 0, s["line_y"][0]))
    for i, s in enumerate(staves):
        s["index"] = i
    return staves


def _nearest_staff(staves, box, system=None):
    cy = (box[1] + box[3]) / 2
    best, best_d = None, None
    for s in staves:
        if system is not None and s["system"] != system:
            continue
        top, bottom = s["line_y"][0], s["line_y"][-1]
        d = 0.0 if top <= cy <= bottom else min(abs(cy - top), abs(cy - bottom))
        if best_d is None or d < best_d:
            best, best_d = s, d
    if best is None and system is not None:
        return _nearest_staff(staves, box)
    return best


def _header_class(text, score):
    """Title, subtitle or composer: which header text of the score this is."""
    for cls, value in (("composer", score.composer), ("subtitle", score.subtitle),
                       ("lyricist", score.lyricist)):
        if value and text.strip() == value.strip():
            return cls
    return "title"


MEI_DURATIONS = {"1": "whole", "2": "half", "4": "quarter", "8": "eighth", "16": "16th",
                 "32": "32nd", "64": "64th", "breve": "breve"}


def _engraved_note(data):
    """Pitch and note value as the engraver read them (no model available):
    the alteration is not known from the drawing alone."""
    out = {"pitch": {"step": data["pname"].upper(), "octave": int(data.get("oct", 4))}}
    if data.get("dur"):
        out["duration"] = {"type": MEI_DURATIONS.get(data["dur"], data["dur"]),
                           "dots": int(data.get("dots", 0) or 0)}
    return out


def _pixel_box(box):
    return [int(math.floor(box[0])), int(math.floor(box[1])),
            int(math.ceil(box[2])), int(math.ceil(box[3]))]


def build_page_truth(raw_symbols, staff_lines, canvas_w, canvas_h, width, height, index,
                     score: Score, meta: dict):
    """raw_symbols: dicts with class, box (canvas units), system, staff_n and
    optionally note/rest/mRest/chord ids, text, role, placement."""
    # The rasteriser fits the canvas to the page's whole pixels across and
    # down apart, so on a paper size that is no whole number of pixels (A4)
    # the two scales differ: with the across scale for y too, truth lines
    # near the foot of an A4 page at 300 dpi lay half a pixel above their ink.
    sx, sy = width / canvas_w, height / canvas_h
    staves = _staff_table(staff_lines, sx, sy)
    by_key = {s["key"]: s for s in staves}
    part_of_score_staff = {}
    n = 0
    for pi, part in enumerate(score.parts):
        for st in range(1, part.staves + 1):
            n += 1
            part_of_score_staff[n] = (pi, part, st)
    for s in staves:
        pi, part, st = part_of_score_staff.get(s["staff_n"], (None, None, None))
        s["part"] = part.id if part else None
        s["part_name"] = part.name if part else None
        s["staff_in_part"] = st
        s["score_staff"] = s["staff_n"]
    symbols = []
    for raw in raw_symbols:
        box = (raw["box"][0] * sx, raw["box"][1] * sy, raw["box"][2] * sx, raw["box"][3] * sy)
        staff = by_key.get((raw.get("system"), raw.get("staff_n")))
        if staff is None and staves:
            staff = _nearest_staff(staves, box, raw.get("system"))
        cls = raw["class"]
        if cls == "title" and raw.get("text"):
            cls = _header_class(raw["text"], score)
        sym = {"class": cls, "bbox": _pixel_box(box),
               "staff": staff["index"] if staff else None}
        if raw.get("measure") is not None:
            try:
                sym["measure"] = int(raw["measure"])
            except ValueError:
                sym["measure"] = raw["measure"]
        if cls == "barline" and staff:
            thick = (box[2] - box[0]) > 0.3 * staff["staff_space"]
            sym["class"] = "barline_thick" if thick else "barline_thin"
            top, bottom = staff["line_y"][0], staff["line_y"][-1]
            if raw.get("connector") or box[3] < top - 1 or box[1] > bottom + 1:
                sym["connector"] = True  # the part of a barline between two staves
        for key in ("role", "placement", "text", "glyph"):
            if raw.get(key):
                sym[key] = raw[key]
        ref = raw.get("note") or raw.get("rest") or raw.get("mRest") or raw.get("chord")
        if ref:
            sym["ref"] = ref
            info = index.get(ref)
            if info and (cls.startswith("notehead") or cls.startswith("rest_") or
                         cls == "fret_number"):
                for k in ("pitch", "duration", "onset", "voice", "part", "string", "fret",
                          "tied_from_previous", "measure_rest"):
                    if k in info:
                        sym[k] = info[k]
                sym["measure"] = info["measure"]
            elif not info and raw.get("engraved", {}).get("pname"):
                sym.update(_engraved_note(raw["engraved"]))
        if staff and staff["staff_space"] and (cls.startswith("notehead") or cls.startswith("rest_")):
            cy = (box[1] + box[3]) / 2
            sym["staff_position"] = int(round((cy - staff["line_y"][0]) / (staff["staff_space"] / 2)))
        symbols.append(sym)
    symbols.sort(key=lambda s: (s["staff"] if s["staff"] is not None else -1, s["bbox"][0],
                                s["bbox"][1], s["class"]))
    for i, s in enumerate(symbols):
        s["id"] = i
    systems = {}
    for s in staves:
        systems.setdefault(s["system"], []).append(s["index"])
    measures = {}
    for sym in symbols:
        if isinstance(sym.get("measure"), int) and sym["staff"] is not None:
            sysno = staves[sym["staff"]]["system"]
            lo, hi = measures.get(sysno, (sym["measure"], sym["measure"]))
            measures[sysno] = (min(lo, sym["measure"]), max(hi, sym["measure"]))
    truth = dict(meta)
    truth.update({
        "format": FORMAT,
        "width": width, "height": height,
        "staves": [{k: v for k, v in s.items() if k not in ("key", "staff_n")} for s in staves],
        "systems": [{"index": i, "staves": idx, "measures": list(measures.get(k, ()))}
                    for i, (k, idx) in enumerate(sorted(systems.items(),
                                                        key=lambda kv: kv[0] or 0))],
        "symbols": symbols,
        "counts": dict(sorted(Counter(s["class"] for s in symbols).items())),
    })
    # system numbers of staves follow the page's own order
    order = {k: i for i, k in enumerate(sorted(systems, key=lambda k: k or 0))}
    for s in truth["staves"]:
        s["system"] = order[s["system"]]
    return truth


def transform_truth(truth: dict, m, width, height, meta: dict):
    """Truth of a page moved by the affine map m (clean to degraded pixels)."""
    out = dict(truth)
    out.update(meta)
    syms = []
    for s in truth["symbols"]:
        x0, y0, x1, y1 = s["bbox"]
        box = G.box_of_points([(x0, y0), (x1, y0), (x0, y1), (x1, y1)], m)
        t = dict(s)
        t["bbox"] = [max(0, int(math.floor(box[0]))), max(0, int(math.floor(box[1]))),
                     min(width, int(math.ceil(box[2]))), min(height, int(math.ceil(box[3])))]
        syms.append(t)
    out["symbols"] = syms
    staves = []
    for s in truth["staves"]:
        t = dict(s)
        left = [G.apply(m, s["x_left"], y) for y in s["line_y"]]
        right = [G.apply(m, s["x_right"], y) for y in s["line_y"]]
        t["line_y"] = [round(p[1], 2) for p in left]
        t["line_y_right"] = [round(p[1], 2) for p in right]
        t["x_left"] = round(min(p[0] for p in left), 2)
        t["x_right"] = round(max(p[0] for p in right), 2)
        staves.append(t)
    out["staves"] = staves
    return out
