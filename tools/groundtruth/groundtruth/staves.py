"""Stave scorer: compares the staves that page analysis found on a page
(`omrdev staves PAGE.tif --json`) with the page's truth.

Per page: whether the staff count is exact. Per truth staff: the found staff
it is matched with, whether the line count agrees, and the largest distance
between each found line and the truth line, measured at every breakpoint
column of the found staff that lies within the truth staff's x range (the
truth line runs straight from `line_y` at `x_left` to `line_y_right` at
`x_right`, which follows the skew of scan-like pages). A staff is good when
its line count agrees and every line lies within 1 pixel everywhere.

The truth measures y from the page's top edge; the staff table gives a
line's y at column x as a row number (row 0 is the top row, and the stave
finder takes the middle row (top + bottom) / 2 of its pieces' rows [top,
bottom), truncated: the row that holds the middle). Row r lies between r
and r + 1 on the truth's scale, so the found y is compared at its row's
middle, r + 0.5 (`row_offset`, ROW_MIDDLE), and the truth is read at the
middle of the breakpoint's column likewise. A row offset of 0 reads the row
numbers as edges instead, which favours lines an even number of rows thick
by half a row and holds the others half a row against the finder.

A page whose staves omrdev found slanted is turned level before its staves
are found again (`deskew_degrees` in its output), so the found coordinates
are those of the turned page: `deskewed_truth` carries the truth there.
"""
from __future__ import annotations

import copy
import json
import math
import os
import subprocess
from collections import OrderedDict
from concurrent.futures import ThreadPoolExecutor

TOLERANCE = 1.0
ROW_MIDDLE = 0.5


def truth_line_y(staff: dict, line: int, x: float) -> float:
    turn = staff.get("turn")
    if turn:
        return _turned_line_y(turn, line, x)
    x0, x1 = staff["x_left"], staff["x_right"]
    y0 = staff["line_y"][line]
    y1 = staff.get("line_y_right", staff["line_y"])[line]
    if x1 == x0:
        return y0
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0)


def _trunc_round(value: float) -> int:
    """The rotation's rounding of a shift: value + 0.5 cut toward zero (so
    shifts below -0.5 come out one larger than rounded)."""
    return int(value + 0.5)


class _Shears:
    """The three shears with which the recogniser turns a page (the image
    library's rotation in place): every row moves sideways by whole pixels,
    then every column up or down by whole rows, then every row again. Rows
    are counted from the bottom there, as the bitmap stores them."""

    def __init__(self, degrees: float, width: int, height: int):
        theta = degrees / 180.0 * 3.14159265359
        self.e = math.tan(theta / 2)
        self.s = math.sin(theta)
        self.width, self.height = width, height

    def row_shift(self, y: float) -> int:
        memory_row = self.height - 1 - math.floor(y)
        return _trunc_round((self.height // 2 - memory_row) * -self.e)

    def column_lift(self, x: float) -> int:
        return _trunc_round((self.width // 2 - math.floor(x)) * self.s)

    def last_row_shift(self, y: float) -> int:
        memory_row = self.height - 1 - math.floor(y)
        return math.floor((self.height // 2 - memory_row) * -self.e)

    def point(self, x: float, y: float):
        x += self.row_shift(y)
        y -= self.column_lift(x)
        x += self.last_row_shift(y)
        return x, y


def deskew_point(x: float, y: float, degrees: float, width: int, height: int):
    """Where the turn omrdev gives a page takes the point (page pixels from
    the top-left edge): the recogniser's three-shear rotation, which moves
    whole pixels, keeps column width // 2 and, counting rows from the bottom,
    row height // 2 in place, and turns counter-clockwise on the page for
    negative angles. Its rounding cuts toward zero, so one side of the page
    moves a row less than a true rotation would move it."""
    if not degrees:
        return x, y
    return _Shears(degrees, width, height).point(x, y)


def _turned_line_y(turn: dict, line: int, x: float) -> float:
    """The truth line's y in column floor(x) of the turned page: the point
    of the untouched line whose pixel the shears carry into that column."""
    shears = _Shears(turn["degrees"], turn["width"], turn["height"])
    untouched = {"x_left": turn["x_left"], "x_right": turn["x_right"], "line_y": turn["line_y"],
                 "line_y_right": turn["line_y_right"]}
    column = math.floor(x)
    xo = column + 0.5
    for _ in range(8):
        yo = truth_line_y(untouched, line, xo)
        tx, ty = shears.point(xo, yo)
        if math.floor(tx) == column:
            return ty
        xo += column + 0.5 - tx
    return ty


def deskewed_truth(truth: dict, found: dict) -> dict:
    """The truth in the coordinates of the page omrdev analysed: unchanged
    when it did not turn the page; otherwise the staves' line ends and the
    symbols' boxes (the box around the turned corners) are carried over, and
    every staff keeps its untouched lines under "turn", from which its lines
    are read column by column (the shears move whole pixels, so a turned
    line is not straight)."""
    degrees = found.get("deskew_degrees") or 0.0
    if not degrees:
        return truth
    w, h = truth["width"], truth["height"]
    turned = copy.deepcopy(truth)
    for staff in turned["staves"]:
        right = staff.get("line_y_right", staff["line_y"])
        staff["turn"] = {"degrees": degrees, "width": w, "height": h, "x_left": staff["x_left"],
                         "x_right": staff["x_right"], "line_y": list(staff["line_y"]), "line_y_right": list(right)}
        ends = [(deskew_point(staff["x_left"], yl, degrees, w, h), deskew_point(staff["x_right"], yr, degrees, w, h))
                for yl, yr in zip(staff["line_y"], right)]
        staff["x_left"] = sum(a[0] for a, _b in ends) / len(ends)
        staff["x_right"] = sum(b[0] for _a, b in ends) / len(ends)
        staff["line_y"] = [a[1] for a, _b in ends]
        staff["line_y_right"] = [b[1] for _a, b in ends]
    for symbol in turned.get("symbols", []):
        x0, y0, x1, y1 = symbol["bbox"]
        corners = [deskew_point(x, y, degrees, w, h) for x in (x0, x1) for y in (y0, y1)]
        symbol["bbox"] = [min(p[0] for p in corners), min(p[1] for p in corners),
                          max(p[0] for p in corners), max(p[1] for p in corners)]
    return turned


def staves_on_page(truth: dict) -> dict:
    """The truth without the staves that do not lie whole on the page image:
    an engraver may let a tall system run past the page's foot (Verovio draws
    41c's last eleven staves below a page 3300 pixels high), and a staff the
    image does not hold cannot be found. Their symbols go too; systems keep
    the staves they still have, and staff indices are counted again."""
    height = truth.get("height")
    if not height:
        return truth
    keep = [i for i, st in enumerate(truth["staves"])
            if min(st["line_y"] + st.get("line_y_right", [])) >= 0
            and max(st["line_y"] + st.get("line_y_right", [])) < height]
    if len(keep) == len(truth["staves"]):
        return truth
    new_index = {old: new for new, old in enumerate(keep)}
    out = dict(truth)
    out["staves"] = []
    for old in keep:
        st = dict(truth["staves"][old])
        st["index"] = new_index[old]
        out["staves"].append(st)
    out["systems"] = []
    for system in truth.get("systems", []):
        staves = [new_index[i] for i in system["staves"] if i in new_index]
        if staves:
            out["systems"].append(dict(system, index=len(out["systems"]), staves=staves))
    out["symbols"] = []
    for sym in truth.get("symbols", []):
        if sym.get("staff") is None or sym["staff"] in new_index:
            out["symbols"].append(dict(sym, staff=new_index.get(sym.get("staff"))))
    return out


def _middle(ys):
    return (ys[0] + ys[-1]) / 2.0


def _found_middle(staff: dict) -> float:
    bp = staff["breakpoints"][len(staff["breakpoints"]) // 2]
    return _middle(bp["y"]) if bp["y"] else 0.0


def _truth_middle(staff: dict) -> float:
    x = (staff["x_left"] + staff["x_right"]) / 2.0
    return (truth_line_y(staff, 0, x) + truth_line_y(staff, staff["lines"] - 1, x)) / 2.0


def staff_space(staff: dict, truth_staves, default: float) -> float:
    """The staff's line spacing. A one-line staff has none of its own (its
    truth gives 0): it takes the page's, the median of the other staves',
    else a staff 0 high would be matched, and its barlines asked for, only
    where the found rows lie exactly on its line."""
    if staff.get("staff_space"):
        return staff["staff_space"]
    spacings = sorted(t["staff_space"] for t in truth_staves if t.get("staff_space"))
    return spacings[len(spacings) // 2] if spacings else default


def match_staves(truth_staves, found_staves):
    """Pairs of (truth index, found index or None): each truth staff takes the
    nearest unused found staff whose middle lies within the staff's height."""
    used = set()
    pairs = []
    for ti, t in enumerate(truth_staves):
        height = max(t["line_y"][-1] - t["line_y"][0], staff_space(t, truth_staves, 10) * 2)
        best, best_d = None, None
        for fi, f in enumerate(found_staves):
            if fi in used or not f["breakpoints"] or not f["breakpoints"][0]["y"]:
                continue
            d = abs(_found_middle(f) - _truth_middle(t))
            if d <= height and (best_d is None or d < best_d):
                best, best_d = fi, d
        if best is not None:
            used.add(best)
        pairs.append((ti, best))
    return pairs


def staff_line_errors(truth_staff: dict, found_staff: dict, row_offset: float = ROW_MIDDLE):
    """Largest |found - truth| per line over the found breakpoints inside the
    truth's x range; None when the line counts differ."""
    if found_staff["lines"] != truth_staff["lines"]:
        return None
    errors = [0.0] * truth_staff["lines"]
    lo, hi = truth_staff["x_left"], truth_staff["x_right"]
    for bp in found_staff["breakpoints"]:
        if not lo <= bp["x"] <= hi:
            continue
        x = bp["x"] + ROW_MIDDLE
        for j, y in enumerate(bp["y"]):
            errors[j] = max(errors[j], abs(y + row_offset - truth_line_y(truth_staff, j, x)))
    return errors


def evaluate_page(truth: dict, found: dict, row_offset: float = ROW_MIDDLE) -> dict:
    truth = deskewed_truth(staves_on_page(truth), found)
    truth_staves = truth["staves"]
    found_staves = found.get("staves", []) if found.get("result") == "found" else []
    staves = []
    for ti, fi in match_staves(truth_staves, found_staves):
        t = truth_staves[ti]
        entry = {"truth": ti, "found": fi, "lines": t["lines"], "found_lines": None, "line_errors": None,
                 "good": False, "within_2px": False}
        if fi is not None:
            f = found_staves[fi]
            entry["found_lines"] = f["lines"]
            errors = staff_line_errors(t, f, row_offset)
            entry["line_errors"] = errors
            entry["good"] = errors is not None and max(errors, default=0.0) <= TOLERANCE
            entry["within_2px"] = errors is not None and max(errors, default=0.0) <= 2 * TOLERANCE
        staves.append(entry)
    return {"truth_staves": len(truth_staves), "found_staves": len(found_staves),
            "count_exact": len(truth_staves) == len(found_staves), "result": found.get("result"),
            "staves": staves}


def group_key(truth: dict):
    return (truth["engraver"], truth["dpi"], truth["variant"])


def summarise(results):
    """Figures per (engraver, dpi, variant) and per layout, and overall."""
    def new():
        return {"pages": 0, "count_exact": 0, "no_staff_pages": 0, "staves": 0, "good_staves": 0,
                "staves_within_2px": 0, "lines": 0, "error_sum": 0.0, "max_error": 0.0, "line_count_wrong": 0,
                "missed": 0}

    def add(acc, page):
        acc["pages"] += 1
        acc["count_exact"] += page["count_exact"]
        acc["no_staff_pages"] += page["truth_staves"] > 0 and page["found_staves"] == 0
        for s in page["staves"]:
            acc["staves"] += 1
            acc["good_staves"] += s["good"]
            acc["staves_within_2px"] += s.get("within_2px", False)
            if s["found"] is None:
                acc["missed"] += 1
            elif s["line_errors"] is None:
                acc["line_count_wrong"] += 1
            else:
                acc["lines"] += len(s["line_errors"])
                acc["error_sum"] += sum(s["line_errors"])
                acc["max_error"] = max([acc["max_error"]] + s["line_errors"])

    groups = OrderedDict()
    layouts = OrderedDict()
    total = new()
    for truth, page in results:
        add(groups.setdefault("%s %ddpi %s" % group_key(truth), new()), page)
        add(layouts.setdefault(truth.get("layout", "?"), new()), page)
        add(total, page)

    def finish(acc):
        acc["count_exact_rate"] = acc["count_exact"] / acc["pages"] if acc["pages"] else 0.0
        acc["good_staff_rate"] = acc["good_staves"] / acc["staves"] if acc["staves"] else 0.0
        acc["within_2px_rate"] = acc["staves_within_2px"] / acc["staves"] if acc["staves"] else 0.0
        acc["mean_line_error"] = acc["error_sum"] / acc["lines"] if acc["lines"] else 0.0
        del acc["error_sum"]
        return acc

    return {"groups": OrderedDict((k, finish(v)) for k, v in sorted(groups.items())),
            "layouts": OrderedDict((k, finish(v)) for k, v in sorted(layouts.items())),
            "total": finish(total)}


def format_summary(summary) -> str:
    head = "%-28s %6s %8s %8s %9s %9s %8s" % ("", "pages", "count=", "staves", "good<=1px", "mean err", "max err")
    rows = [head]

    def row(name, acc):
        rows.append("%-28s %6d %7.1f%% %8d %8.2f%% %9.3f %8.2f" % (
            name, acc["pages"], 100 * acc["count_exact_rate"], acc["staves"], 100 * acc["good_staff_rate"],
            acc["mean_line_error"], acc["max_error"]))

    for name, acc in summary["groups"].items():
        row(name, acc)
    rows.append("")
    for name, acc in summary["layouts"].items():
        row("layout " + name, acc)
    rows.append("")
    row("all", summary["total"])
    return "\n".join(rows)


def page_image(path: str, truth: dict, grey: bool = False) -> str:
    """The image omrdev reads for a truth page: its bilevel page, or with
    grey its grey image (the scan as a grey scanner gives it, which omrdev
    makes bilevel as the program's loader does) where the page has one."""
    images = truth["images"]
    name = images["grey"] if grey and images.get("grey") else images["bilevel"]
    return os.path.join(os.path.dirname(path), name)


def truth_files(folders):
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith(".json") and os.path.basename(root) == "pages":
                    yield os.path.join(root, name)


def run_omrdev(omrdev: str, image: str) -> dict:
    proc = subprocess.run([omrdev, "staves", image, "--json"], capture_output=True, text=True)
    if proc.returncode not in (0, 3) or not proc.stdout.strip():
        return {"result": "error", "error": proc.stderr.strip(), "staves": []}
    return json.loads(proc.stdout)


def thinnest_line(truth: dict) -> float:
    return min((s.get("line_thickness", 1.0) for s in truth["staves"]), default=1.0)


def score_folders(omrdev: str, folders, jobs: int = 4, min_line_thickness: float = 0.0,
                  row_offset: float = ROW_MIDDLE):
    """Scores every truth page under the folders; pages whose truth has a
    staff line thinner than min_line_thickness pixels are left out (their
    count is returned too)."""
    truths = []
    skipped = 0
    for path in truth_files(folders):
        with open(path, encoding="utf-8") as f:
            truth = json.load(f)
        if truth.get("format") != "quavermill-groundtruth/1":
            continue
        if thinnest_line(truth) < min_line_thickness:
            skipped += 1
            continue
        image = os.path.join(os.path.dirname(path), truth["images"]["bilevel"])
        truths.append((path, truth, image))
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        found = list(pool.map(lambda t: run_omrdev(omrdev, t[2]), truths))
    results = [(truth, evaluate_page(truth, f, row_offset)) for (_p, truth, _i), f in zip(truths, found)]
    pages = [{"truth": p, "evaluation": r} for (p, _t, _i), (_t2, r) in zip(truths, results)]
    summary = summarise(results)
    summary["skipped_thin_line_pages"] = skipped
    return summary, pages
