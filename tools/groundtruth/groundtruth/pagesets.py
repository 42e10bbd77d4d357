"""Page-set figures of the stave finder and the barline pass: every truth page
under the given folders goes through `omrdev staves` and `omrdev barlines`,
is scored by the stave scorer and the barline scorer, and the figures are
summed per page set. A page set is one folder (for example the suite
engraved at one staff size) with one engraver, resolution and variant.

Every figure is a percentage that is better when higher, so that one rule
serves the check against committed figures (`--check FILE`): it fails when a
figure of a set falls more than `--slack` points below the committed one.

- staff found: pages where a staff was found, of the pages that have one;
- count exact: pages whose staff count is exact;
- 1 px, 2 px: staves whose line count agrees and whose every line lies
  within 1 (2) pixels of the truth;
- precision, recall: barlines (start lines apart), as the barline scorer;
- closing: closing lines at the right end of the staves of systems of two
  or more staves that were found;
- systems: truth systems found exact (staves, grouping, brackets, braces).
"""
from __future__ import annotations

import json
import os
from collections import OrderedDict
from concurrent.futures import ThreadPoolExecutor

from . import barlines as B
from . import staves as S

FIGURES = ("staff_found", "count_exact", "within_1px", "within_2px", "precision", "recall", "closing",
           "systems")
HEADINGS = ("staff found", "count=", "1 px", "2 px", "prec", "recall", "closing", "systems")


def set_name(folder: str, truth: dict) -> str:
    return "%s %s %ddpi %s" % (os.path.basename(os.path.normpath(folder)), truth["engraver"], truth["dpi"],
                               truth["variant"])


def _new():
    return {"pages": 0, "pages_with_staves": 0, "no_staff_pages": 0, "count_exact": 0, "staves": 0,
            "good_staves": 0, "staves_within_2px": 0, "truth_lines": 0, "found_lines": 0, "matched": 0,
            "truth_closing": 0, "matched_closing": 0, "systems": 0, "systems_exact": 0}


def add_page(acc: dict, staff_page: dict, barline_page: dict):
    acc["pages"] += 1
    has_staves = staff_page["truth_staves"] > 0
    acc["pages_with_staves"] += has_staves
    acc["no_staff_pages"] += has_staves and staff_page["found_staves"] == 0
    acc["count_exact"] += staff_page["count_exact"]
    for s in staff_page["staves"]:
        acc["staves"] += 1
        acc["good_staves"] += s["good"]
        acc["staves_within_2px"] += s["within_2px"]
    for key in ("truth_lines", "found_lines", "matched", "truth_closing", "matched_closing", "systems",
                "systems_exact"):
        acc[key] += barline_page[key]


def figures(acc: dict) -> dict:
    def pct(a, b):
        return round(100.0 * a / b, 1) if b else 100.0

    return {"staff_found": pct(acc["pages_with_staves"] - acc["no_staff_pages"], acc["pages_with_staves"]),
            "count_exact": pct(acc["count_exact"], acc["pages"]),
            "within_1px": pct(acc["good_staves"], acc["staves"]),
            "within_2px": pct(acc["staves_within_2px"], acc["staves"]),
            "precision": pct(acc["matched"], acc["found_lines"]),
            "recall": pct(acc["matched"], acc["truth_lines"]),
            "closing": pct(acc["matched_closing"], acc["truth_closing"]),
            "systems": pct(acc["systems_exact"], acc["systems"])}


def summarise(pages):
    """pages: (set name, staff evaluation, barline evaluation). Figures and
    counts per set and over all pages."""
    sets, total = OrderedDict(), _new()
    for name, staff_page, barline_page in pages:
        add_page(sets.setdefault(name, _new()), staff_page, barline_page)
        add_page(total, staff_page, barline_page)
    out = OrderedDict()
    for name in sorted(sets):
        out[name] = dict(sets[name], figures=figures(sets[name]))
    out["all"] = dict(total, figures=figures(total))
    return out


def format_summary(summary) -> str:
    head = "%-40s %5s" % ("", "pages") + "".join(" %11s" % h for h in HEADINGS)
    rows = [head]
    for name, acc in summary.items():
        f = acc["figures"]
        rows.append("%-40s %5d" % (name, acc["pages"]) + "".join(" %10.1f%%" % f[k] for k in FIGURES))
    t = summary["all"]
    rows.append("all: %d of %d pages with staves found none; closing lines %d of %d; systems %d of %d"
                % (t["no_staff_pages"], t["pages_with_staves"], t["matched_closing"], t["truth_closing"],
                   t["systems_exact"], t["systems"]))
    if t.get("left_out_thin_lines"):
        rows.append("left out: %d pages whose truth has thinner staff lines than asked" % t["left_out_thin_lines"])
    return "\n".join(rows)


def check(summary, committed, slack: float = 1.0):
    """Messages for every figure of a committed set that fell more than
    `slack` points; a committed set missing from the run is a failure too."""
    failures = []
    for name, wanted in committed.items():
        if name not in summary:
            failures.append("%s: page set not measured" % name)
            continue
        got = summary[name]["figures"]
        for key, value in wanted.items():
            if got.get(key, 0.0) < value - slack:
                failures.append("%s: %s %.1f%%, committed %.1f%%" % (name, key, got.get(key, 0.0), value))
    return failures


def score_folders(omrdev: str, folders, jobs: int = 4, min_line_thickness: float = 0.0, grey: bool = False):
    """Figures per set and every page's evaluation; pages whose truth has a
    staff line thinner than min_line_thickness pixels are left out (the
    bilevel page may not show such a line at all), counted under
    "left_out_thin_lines" of the summary. With grey every page is read
    from its grey image and its set's name ends in "grey"."""
    todo = []
    thin = 0
    for folder in folders:
        for path in S.truth_files([folder]):
            with open(path, encoding="utf-8") as f:
                truth = json.load(f)
            if truth.get("format") != "quavermill-groundtruth/1":
                continue
            if S.thinnest_line(truth) < min_line_thickness:
                thin += 1
                continue
            image = S.page_image(path, truth, grey)
            todo.append((set_name(folder, truth) + (" grey" if grey else ""), path, truth, image))

    def run(item):
        _name, _path, truth, image = item
        found_staves = S.run_omrdev(omrdev, image)
        found_bars = B.run_omrdev(omrdev, image)
        return S.evaluate_page(truth, found_staves), B.evaluate_page(truth, found_bars)

    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        results = list(pool.map(run, todo))
    pages = [(name, sp, bp) for (name, _p, _t, _i), (sp, bp) in zip(todo, results)]
    details = [{"set": name, "truth": path, "staves": sp, "barlines": bp}
               for (name, path, _t, _i), (sp, bp) in zip(todo, results)]
    summary = summarise(pages)
    summary["all"]["left_out_thin_lines"] = thin
    return summary, details
