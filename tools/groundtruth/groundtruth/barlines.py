"""Barline scorer: compares the barlines that page analysis found on a page
(`omrdev barlines PAGE.tif --json`) with the page's truth.

Staves are paired as the stave scorer pairs them. On each pair of staves the
truth barlines (`barline_thin`, `barline_thick`, connector parts between
staves left out, also where the engraver does not mark them: their middle
lies outside the staff; the parts of one barline standing in one column,
as the dots of a dotted barline, are one line) and the found barline cells
are matched one to one by the x of their middles, nearest first, within half
a staff space. A line at the staff's left end (within half a staff space of
it) is the system's opening line: those are counted apart ("start lines")
on both sides, since a single staff has none.

- precision: matched found cells / found cells; recall: matched truth lines /
  truth lines (both without start lines); thick agreement: matched pairs whose
  thin/thick reading agrees with the truth.
- repeat dots: a truth barline carries repeat dots when a `repeat_dot` of its
  staff lies within two staff spaces of it and it is the nearest barline to
  that dot; the found side is the cell's repeat bit (0x10). Recall over truth
  lines with dots, precision over found cells with the bit.
- closing lines: the truth lines at the right end (within half a staff
  space) of the staves of a system of two or more staves, and how many of
  them were matched.
- systems: exact when every staff of the truth system was found, the found
  staves form one found system (where omrdev lists its systems) and, for
  every neighbouring pair of its staves, the found bracket and brace flags
  of the paired staves agree with whether the truth has a `bracket` (or
  `brace`) spanning both. A system none of whose staves was found is
  missed, a one-staff system too.
"""
from __future__ import annotations

import json
import os
import subprocess
from collections import OrderedDict
from concurrent.futures import ThreadPoolExecutor

from .staves import deskewed_truth, match_staves, staff_space, staves_on_page, truth_files

BARLINE_CLASSES = ("barline_thin", "barline_thick")


def _middle_x(box):
    return (box[0] + box[2]) / 2.0


def _one_column(boxes):
    """Boxes standing one above another in one column, gathered; each group
    is (union box, its boxes). Boxes side by side whose rows meet stay apart:
    the two lines of a double barline, which a slanted page's truth, turned
    level, can set overlapping by a column."""
    groups = []
    for box in sorted(boxes, key=lambda b: (b[1], b[0])):
        for k, (u, members) in enumerate(groups):
            if box[0] <= u[2] and u[0] <= box[2] and box[1] >= u[3]:
                groups[k] = ([min(u[0], box[0]), u[1], max(u[2], box[2]), box[3]], members + [box])
                break
        else:
            groups.append((list(box), [box]))
    return sorted(groups, key=lambda g: g[0][0])


def truth_barlines(truth: dict, staff_index: int):
    staff = truth["staves"][staff_index]
    space = staff_space(staff, truth["staves"], 20.0)
    pieces = {cls: [] for cls in BARLINE_CLASSES}
    for s in truth["symbols"]:
        if s["class"] in BARLINE_CLASSES and s.get("staff") == staff_index and not s.get("connector"):
            # A part drawn between two staves (not every engraver marks it
            # as a connector) has its middle outside the staff's lines.
            middle_y = (s["bbox"][1] + s["bbox"][3]) / 2.0
            if not staff["line_y"][0] - space <= middle_y <= staff["line_y"][-1] + space:
                continue
            pieces[s["class"]].append(s["bbox"])
    # A dotted barline is one barline printed as a dot in every space: one
    # engraver draws each dot as a part of the barline, so the parts standing
    # in one column are one line; the other prints the dots as the dot glyph
    # of repeat signs, which give two dots a staff, never three in a column.
    dots = [s["bbox"] for s in truth["symbols"] if s["class"] == "repeat_dot" and s.get("staff") == staff_index]
    repeat_dots = []
    for box, members in _one_column(dots):
        if len(members) >= 3:
            pieces["barline_thin"].append(box)
        else:
            repeat_dots += members
    lines = []
    for cls, boxes in pieces.items():
        for box, _members in _one_column(boxes):
            lines.append({"x": _middle_x(box), "thick": cls == "barline_thick",
                          "start": abs(box[0] - staff["x_left"]) <= space / 2,
                          "end": abs(box[2] - staff["x_right"]) <= space / 2, "dots": False})
    lines.sort(key=lambda b: b["x"])
    for box in repeat_dots:
        dot_x = _middle_x(box)
        near = [b for b in lines if abs(b["x"] - dot_x) <= 2 * space]
        if near:
            min(near, key=lambda b: abs(b["x"] - dot_x))["dots"] = True
    return lines


def found_barlines(found_staff: dict, space: float = 20.0):
    """The found cells; a cell counts as the opening line when it carries the
    start bit or, as on the truth side, its left edge lies within half a staff
    space of the staff's left end (the width normalisation of a system
    rewrites the start bit)."""
    cells = []
    left = found_staff.get("left")
    for c in found_staff.get("barlines", []):
        start = bool(c["start"]) or (left is not None and abs(c["x"] - left) <= space / 2)
        cells.append({"x": (c["x"] + c["right"]) / 2.0, "thick": bool(c["thick"]), "start": start,
                      "dots": bool(c["repeat"])})
    return cells


def match_lines(truth_lines, found_lines, tolerance):
    """Pairs (truth index, found index), nearest first, within tolerance."""
    candidates = sorted((abs(t["x"] - f["x"]), ti, fi) for ti, t in enumerate(truth_lines)
                        for fi, f in enumerate(found_lines) if abs(t["x"] - f["x"]) <= tolerance)
    used_t, used_f, pairs = set(), set(), []
    for _d, ti, fi in candidates:
        if ti in used_t or fi in used_f:
            continue
        used_t.add(ti)
        used_f.add(fi)
        pairs.append((ti, fi))
    return pairs


def _truth_joins(truth: dict, cls: str, upper: int, lower: int) -> bool:
    """Symbols of the class span the two staves: one reaches the upper
    staff's bottom line, one the lower staff's top line, and they meet (a
    brace is drawn as two halves, one per staff)."""
    top = truth["staves"][upper]["line_y"][-1]
    bottom = truth["staves"][lower]["line_y"][0]
    boxes = [s["bbox"] for s in truth["symbols"] if s["class"] == cls]
    for a in boxes:
        if not a[1] <= top < a[3]:
            continue
        if a[3] >= bottom:
            return True
        for b in boxes:
            if b[1] <= bottom < b[3] and b[1] <= a[3] + 2 and b[0] < a[2] and a[0] < b[2]:
                return True
    return False


def evaluate_page(truth: dict, found: dict) -> dict:
    truth = deskewed_truth(staves_on_page(truth), found)
    truth_staves = truth["staves"]
    found_staves = found.get("staves", []) if found.get("result") == "found" else []
    page = {"truth_lines": 0, "found_lines": 0, "matched": 0, "width_agrees": 0,
            "truth_start": 0, "found_start": 0, "matched_start": 0,
            "truth_dots": 0, "found_dots": 0, "matched_dots": 0,
            "truth_closing": 0, "matched_closing": 0,
            "systems": 0, "systems_exact": 0, "truth_brackets": 0, "truth_braces": 0,
            "found_brackets": 0, "found_braces": 0, "result": found.get("result")}
    # The stave scorer's pairing reads the lines' y from breakpoints.
    shaped = [{"breakpoints": [{"x": f["left"], "y": [f["top"], f["bottom"]]}]} for f in found_staves]
    pairing = dict(match_staves(truth_staves, shaped))
    in_joined_system = {i for system in truth.get("systems", []) if len(system["staves"]) > 1
                        for i in system["staves"]}
    for ti, fi in pairing.items():
        space = staff_space(truth_staves[ti], truth_staves, 20.0)
        t_all = truth_barlines(truth, ti)
        f_all = found_barlines(found_staves[fi], space) if fi is not None else []
        for start in (False, True):
            t_lines = [b for b in t_all if b["start"] == start]
            f_lines = [b for b in f_all if b["start"] == start]
            pairs = match_lines(t_lines, f_lines, space / 2)
            if start:
                page["truth_start"] += len(t_lines)
                page["found_start"] += len(f_lines)
                page["matched_start"] += len(pairs)
                continue
            page["truth_lines"] += len(t_lines)
            page["found_lines"] += len(f_lines)
            page["matched"] += len(pairs)
            if ti in in_joined_system:  # the closing line at the right end of a system's staves
                page["truth_closing"] += sum(b["end"] for b in t_lines)
                page["matched_closing"] += sum(t_lines[a]["end"] for a, _b in pairs)
            page["width_agrees"] += sum(t_lines[a]["thick"] == f_lines[b]["thick"] for a, b in pairs)
            page["truth_dots"] += sum(b["dots"] for b in t_lines)
            page["found_dots"] += sum(b["dots"] for b in f_lines)
            page["matched_dots"] += sum(t_lines[a]["dots"] and f_lines[b]["dots"] for a, b in pairs)
    found_systems = [tuple(s["staves"]) for s in found.get("systems", [])] if "systems" in found else None
    for system in truth.get("systems", []):
        staves = system["staves"]
        # A system is exact only when all its staves were found, grouped as
        # one system (where the finder reports its systems), with the right
        # brackets and braces: a one-staff system on a page where no staff
        # was found is missed.
        paired = [pairing.get(i) for i in staves]
        exact = None not in paired
        if exact and found_systems is not None:
            exact = tuple(paired) in found_systems
        for upper, lower in zip(staves, staves[1:]):
            fu, fl = pairing.get(upper), pairing.get(lower)
            for cls, key in (("bracket", "bracket_flags"), ("brace", "brace_flags")):
                wanted = _truth_joins(truth, cls, upper, lower)
                got = (fu is not None and fl is not None and fl == fu + 1
                       and bool(found_staves[fu][key] & 4) and bool(found_staves[fl][key] & 8))
                page["truth_%ss" % cls] += wanted
                page["found_%ss" % cls] += got
                exact = exact and wanted == got
        page["systems"] += 1
        page["systems_exact"] += exact
    return page


def group_key(truth: dict):
    return (truth["engraver"], truth["dpi"], truth["variant"])


def summarise(results):
    keys = ("truth_lines", "found_lines", "matched", "width_agrees", "truth_start", "found_start",
            "matched_start", "truth_closing", "matched_closing", "truth_dots", "found_dots", "matched_dots", "systems", "systems_exact",
            "truth_brackets", "truth_braces", "found_brackets", "found_braces")

    def new():
        acc = {k: 0 for k in keys}
        acc["pages"] = 0
        return acc

    def add(acc, page):
        acc["pages"] += 1
        for k in keys:
            acc[k] += page[k]

    def ratio(a, b):
        return a / b if b else 1.0

    def finish(acc):
        acc["precision"] = ratio(acc["matched"], acc["found_lines"])
        acc["recall"] = ratio(acc["matched"], acc["truth_lines"])
        acc["width_agreement"] = ratio(acc["width_agrees"], acc["matched"])
        acc["dots_precision"] = ratio(acc["matched_dots"], acc["found_dots"])
        acc["dots_recall"] = ratio(acc["matched_dots"], acc["truth_dots"])
        acc["systems_exact_rate"] = ratio(acc["systems_exact"], acc["systems"])
        acc["closing_recall"] = ratio(acc["matched_closing"], acc["truth_closing"])
        return acc

    groups, layouts, total = OrderedDict(), OrderedDict(), new()
    for truth, page in results:
        add(groups.setdefault("%s %ddpi %s" % group_key(truth), new()), page)
        add(layouts.setdefault(truth.get("layout", "?"), new()), page)
        add(total, page)
    return {"groups": OrderedDict((k, finish(v)) for k, v in sorted(groups.items())),
            "layouts": OrderedDict((k, finish(v)) for k, v in sorted(layouts.items())),
            "total": finish(total)}


def format_summary(summary) -> str:
    head = "%-26s %5s %6s %7s %7s %7s %6s %7s %7s %9s" % (
        "", "pages", "lines", "prec", "recall", "thick=", "dots", "dot-P", "dot-R", "sys exact")
    rows = [head]

    def row(name, a):
        rows.append("%-26s %5d %6d %6.1f%% %6.1f%% %6.1f%% %6d %6.1f%% %6.1f%% %4d/%-4d" % (
            name, a["pages"], a["truth_lines"], 100 * a["precision"], 100 * a["recall"],
            100 * a["width_agreement"], a["truth_dots"], 100 * a["dots_precision"], 100 * a["dots_recall"],
            a["systems_exact"], a["systems"]))

    for name, acc in summary["groups"].items():
        row(name, acc)
    rows.append("")
    for name, acc in summary["layouts"].items():
        row("layout " + name, acc)
    rows.append("")
    row("all", summary["total"])
    t = summary["total"]
    rows.append("start lines: truth %d, found %d, matched %d; closing lines of joined staves: truth %d, matched %d; "
                "brackets truth %d found %d; braces truth %d found %d"
                % (t["truth_start"], t["found_start"], t["matched_start"], t["truth_closing"], t["matched_closing"],
                   t["truth_brackets"],
                   t["found_brackets"], t["truth_braces"], t["found_braces"]))
    return "\n".join(rows)


def run_omrdev(omrdev: str, image: str) -> dict:
    proc = subprocess.run([omrdev, "barlines", image, "--json"], capture_output=True, text=True)
    if proc.returncode not in (0, 3) or not proc.stdout.strip():
        return {"result": "error", "error": proc.stderr.strip(), "staves": []}
    return json.loads(proc.stdout)


def score_folders(omrdev: str, folders, jobs: int = 4):
    truths = []
    for path in truth_files(folders):
        with open(path, encoding="utf-8") as f:
            truth = json.load(f)
        if truth.get("format") != "quavermill-groundtruth/1":
            continue
        image = os.path.join(os.path.dirname(path), truth["images"]["bilevel"])
        truths.append((path, truth, image))
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        found = list(pool.map(lambda t: run_omrdev(omrdev, t[2]), truths))
    results = [(truth, evaluate_page(truth, f)) for (_p, truth, _i), f in zip(truths, found)]
    pages = [{"truth": p, "evaluation": r} for (p, _t, _i), (_t2, r) in zip(truths, results)]
    return summarise(results), pages
