"""Command line of the ground-truth tool.

  python3 -m groundtruth generate --out DIR --seeds 1-40 [--dpi 200,300,400]
          [--engravers verovio,lilypond,musescore,musescore-jazz] [--no-degraded] [--jobs N]
  python3 -m groundtruth engrave FILE.xml... --out DIR [--dpi 300] [--engravers verovio,lilypond]
          [--no-degraded] [--staff-size default|small]
  python3 -m groundtruth musicxml --out DIR --seeds 1-40
  python3 -m groundtruth score TRUTH.musicxml RECOGNISED.musicxml [--json OUT]
  python3 -m groundtruth staves --omrdev PATH DIR... [--json OUT] [--jobs N] [--min-line-thickness PX] [--row-offset D]
  python3 -m groundtruth barlines --omrdev PATH DIR... [--json OUT] [--jobs N]
  python3 -m groundtruth pagesets --omrdev PATH DIR... [--json OUT] [--write-figures F] [--check F] [--jobs N]
  python3 -m groundtruth recognition --omrdev PATH DIR... [--scores DIR...] [--json OUT] [--jobs N]
          [--repeats N] [--core N] [--split FILE [--only held-out|training]]
"""
from __future__ import annotations

import argparse
import json
import os
import sys
from concurrent.futures import ProcessPoolExecutor


def parse_seeds(text: str):
    seeds = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-", 1)
            seeds.extend(range(int(a), int(b) + 1))
        else:
            seeds.append(int(part))
    return seeds


def _describe(exc):
    """A malformed input file speaks for itself (file:line: message); anything
    else is shown with its type."""
    from .musicxml_reader import MalformedMusicXML
    return str(exc) if isinstance(exc, MalformedMusicXML) else repr(exc)


def _build_one(args):
    from .pipeline import build_score_pages
    seed, out, dpis, engravers, degraded, layout = args
    return seed, build_score_pages(seed, out, dpis, engravers, degraded, layout=layout)


def cmd_generate(ns):
    seeds = parse_seeds(ns.seeds)
    dpis = [int(d) for d in ns.dpi.split(",")]
    engravers = [e for e in ns.engravers.split(",") if e]
    from .pipeline import ENGRAVERS
    unknown = [e for e in engravers if e not in ENGRAVERS]
    if unknown or not engravers:
        raise SystemExit("unknown engraver %s (known: %s)" % (", ".join(unknown) or "''",
                                                               ", ".join(ENGRAVERS)))
    os.makedirs(ns.out, exist_ok=True)
    jobs = [(s, ns.out, dpis, engravers, not ns.no_degraded, ns.layout) for s in seeds]
    written = []
    failures = []
    with ProcessPoolExecutor(max_workers=max(1, ns.jobs)) as pool:
        for job, fut in [(j, pool.submit(_build_one, j)) for j in jobs]:
            try:
                seed, files = fut.result()
                written.extend(files)
                print("seed %d: %d truth files" % (seed, len(files)), flush=True)
            except Exception as exc:  # report and go on with the other seeds
                failures.append((job[0], _describe(exc)))
                print("seed %d failed: %s" % (job[0], _describe(exc)), file=sys.stderr, flush=True)
    index = {"truth_files": sorted(os.path.relpath(p, ns.out) for p in written),
             "failed_seeds": failures}
    with open(os.path.join(ns.out, "index.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, indent=1)
        f.write("\n")
    return 1 if failures and not written else 0


def _build_file(args):
    from .pipeline import build_file_pages
    source, out, dpis, degraded, engravers, size = args
    return source, build_file_pages(source, out, dpis, degraded, engravers=engravers, size=size)


def cmd_engrave(ns):
    dpis = [int(d) for d in ns.dpi.split(",")]
    os.makedirs(ns.out, exist_ok=True)
    failures = 0
    with ProcessPoolExecutor(max_workers=max(1, ns.jobs)) as pool:
        engravers = [e for e in ns.engravers.split(",") if e]
        futures = [(f, pool.submit(_build_file, (f, ns.out, dpis, not ns.no_degraded, engravers,
                                                   ns.staff_size)))
                   for f in ns.files]
        for source, fut in futures:
            try:
                _, files = fut.result()
                print("%s: %d truth files" % (source, len(files)), flush=True)
            except Exception as exc:
                failures += 1
                print("%s failed: %s" % (source, _describe(exc)), file=sys.stderr, flush=True)
    return 1 if failures == len(ns.files) else 0


def cmd_musicxml(ns):
    from .generator import generate_score
    from .musicxml_writer import score_to_musicxml
    os.makedirs(ns.out, exist_ok=True)
    for seed in parse_seeds(ns.seeds):
        path = os.path.join(ns.out, "s%05d.musicxml" % seed)
        with open(path, "wb") as f:
            f.write(score_to_musicxml(generate_score(seed, ns.layout)))
    return 0


def cmd_score(ns):
    from .musicxml_reader import MalformedMusicXML
    from .scorer import compare_files, format_report
    try:
        result = compare_files(ns.truth, ns.recognised)
    except MalformedMusicXML as exc:
        raise SystemExit(str(exc)) from None
    print(format_report(result))
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump(result, f, indent=1)
            f.write("\n")
    else:
        print(json.dumps(result["summary"], indent=1))
    return 0


def cmd_staves(ns):
    from .staves import format_summary, score_folders
    summary, pages = score_folders(ns.omrdev, ns.folders, ns.jobs, ns.min_line_thickness,
                                   ns.row_offset)
    print(format_summary(summary))
    if summary["skipped_thin_line_pages"]:
        print("left out: %d pages whose truth has staff lines thinner than %.2f pixels"
              % (summary["skipped_thin_line_pages"], ns.min_line_thickness))
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump({"summary": summary, "pages": pages}, f, indent=1)
            f.write("\n")
    return 0


def cmd_barlines(ns):
    from .barlines import format_summary, score_folders
    summary, pages = score_folders(ns.omrdev, ns.folders, ns.jobs)
    print(format_summary(summary))
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump({"summary": summary, "pages": pages}, f, indent=1)
            f.write("\n")
    return 0


def cmd_pagesets(ns):
    from .pagesets import check, format_summary, score_folders
    summary, pages = score_folders(ns.omrdev, ns.folders, ns.jobs, ns.min_line_thickness, ns.grey)
    print(format_summary(summary))
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump({"summary": summary, "pages": pages}, f, indent=1)
            f.write("\n")
    if ns.write_figures:
        with open(ns.write_figures, "w", encoding="utf-8") as f:
            json.dump({name: acc["figures"] for name, acc in summary.items()}, f, indent=1, sort_keys=True)
            f.write("\n")
    if ns.check:
        with open(ns.check, encoding="utf-8") as f:
            failures = check(summary, json.load(f), ns.slack)
        for line in failures:
            print("below the committed figure: " + line)
        return 1 if failures else 0
    return 0


def cmd_recognition(ns):
    from .recognition import format_summary, group_figures, read_split, score_folders
    if ns.only and not ns.split:
        raise SystemExit("--only needs --split")
    split = read_split(ns.split) if ns.split else None
    summary, pages = score_folders(ns.omrdev, ns.folders, ns.scores, ns.jobs, ns.repeats, ns.core, ns.grey, split,
                                   ns.only, ns.keep)
    print(format_summary(summary))
    skipped = summary["all"].get("skipped_without_score") or []
    if skipped:
        print("left out: %d pages whose truth score was not found" % len(skipped))
    if ns.json:
        with open(ns.json, "w", encoding="utf-8") as f:
            json.dump({"summary": summary, "pages": pages}, f, indent=1, default=str)
            f.write("\n")
    if ns.write_figures:
        with open(ns.write_figures, "w", encoding="utf-8") as f:
            json.dump(group_figures(summary), f, indent=1, sort_keys=True)
            f.write("\n")
    return 0


def main(argv=None):
    from .pipeline import STAFF_SIZES
    parser = argparse.ArgumentParser(prog="groundtruth")
    sub = parser.add_subparsers(dest="command", required=True)
    g = sub.add_parser("generate", help="engraved pages with truth from seeds")
    g.add_argument("--out", required=True)
    g.add_argument("--seeds", default="1-40", help="e.g. 1-40 or 1,5,9-12")
    g.add_argument("--dpi", default="300")
    g.add_argument("--engravers", default="verovio")
    g.add_argument("--layout", default=None, help="force one layout (piano, choir, ...)")
    g.add_argument("--no-degraded", action="store_true")
    g.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    g.set_defaults(func=cmd_generate)
    e = sub.add_parser("engrave", help="pages with truth from existing MusicXML files")
    e.add_argument("files", nargs="+")
    e.add_argument("--out", required=True)
    e.add_argument("--dpi", default="300")
    e.add_argument("--engravers", default="verovio",
                   help="a list of verovio, lilypond (through musicxml2ly), musescore and musescore-jazz")
    e.add_argument("--no-degraded", action="store_true")
    e.add_argument("--staff-size", default=None, choices=sorted(STAFF_SIZES),
                   help="the engravers' default staff size or a small one, instead of one drawn from the file name")
    e.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    e.set_defaults(func=cmd_engrave)
    x = sub.add_parser("musicxml", help="only the generated scores")
    x.add_argument("--out", required=True)
    x.add_argument("--seeds", default="1-40")
    x.add_argument("--layout", default=None)
    x.set_defaults(func=cmd_musicxml)
    s = sub.add_parser("score", help="compare a recognised MusicXML score with the truth")
    s.add_argument("truth")
    s.add_argument("recognised")
    s.add_argument("--json", default=None)
    s.set_defaults(func=cmd_score)
    t = sub.add_parser("staves", help="compare the staves omrdev finds with the truth of corpus pages")
    t.add_argument("folders", nargs="+", help="corpus folders (their pages/ truth files are scored)")
    t.add_argument("--omrdev", required=True, help="path of the omrdev tool")
    t.add_argument("--json", default=None)
    t.add_argument("--jobs", type=int, default=4)
    t.add_argument("--min-line-thickness", type=float, default=0.0,
                   help="leave out pages whose truth has thinner staff lines (pixels)")
    t.add_argument("--row-offset", type=float, default=0.5,
                   help="added to every found y (a row number) before comparing: 0.5 its row's middle, "
                        "0 its top edge")
    t.set_defaults(func=cmd_staves)
    b = sub.add_parser("barlines", help="compare the barlines, repeat dots, brackets and braces omrdev finds "
                       "with the truth of corpus pages")
    b.add_argument("folders", nargs="+", help="corpus folders (their pages/ truth files are scored)")
    b.add_argument("--omrdev", required=True, help="path of the omrdev tool")
    b.add_argument("--json", default=None)
    b.add_argument("--jobs", type=int, default=4)
    b.set_defaults(func=cmd_barlines)
    p = sub.add_parser("pagesets", help="stave and barline figures per page set (folder, engraver, resolution, "
                       "variant), optionally checked against committed figures")
    p.add_argument("folders", nargs="+", help="corpus folders, one page set family each")
    p.add_argument("--omrdev", required=True, help="path of the omrdev tool")
    p.add_argument("--json", default=None, help="write the figures and every page's evaluation")
    p.add_argument("--write-figures", default=None, help="write the figures per set (the file --check reads)")
    p.add_argument("--check", default=None, help="fail when a figure falls below the committed one in FILE")
    p.add_argument("--slack", type=float, default=1.0, help="points a figure may fall (default 1)")
    p.add_argument("--min-line-thickness", type=float, default=0.0,
                   help="leave out pages whose truth has thinner staff lines (pixels)")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--grey", action="store_true",
                   help="read every page from its grey image, as a grey scanner gives it")
    p.set_defaults(func=cmd_pagesets)
    r = sub.add_parser("recognition", help="the recognition benchmark: note F1, recall per kind and seconds "
                       "per page of omrdev recognize, per page set")
    r.add_argument("folders", nargs="+", help="corpus folders with pages/ and their truth")
    r.add_argument("--omrdev", required=True, help="path of the omrdev tool (a Release build)")
    r.add_argument("--scores", nargs="*", default=[],
                   help="folders to look for truth scores in when a page's own is not there")
    r.add_argument("--json", default=None, help="write the figures and every page's evaluation")
    r.add_argument("--write-figures", default=None,
                   help="write the pooled groups' figures (no seconds), as tools/groundtruth/heldout-figures.json "
                        "keeps them")
    r.add_argument("--jobs", type=int, default=4, help="pages scored at once")
    r.add_argument("--repeats", type=int, default=2, help="timed runs of each page after the first")
    r.add_argument("--core", type=int, default=None, help="processor the timed runs are pinned to")
    r.add_argument("--grey", action="store_true",
                   help="read every page from its grey image, as a grey scanner gives it")
    r.add_argument("--split", default=None,
                   help="split file (tools/groundtruth/split.txt): page sets and groups named held-out or training")
    r.add_argument("--only", default=None, choices=("held-out", "training"),
                   help="with --split, recognise only the pages of that part")
    r.add_argument("--keep", default=None,
                   help="copy every page's recognised MusicXML into this folder, named after its truth file")
    r.set_defaults(func=cmd_recognition)
    ns = parser.parse_args(argv)
    return ns.func(ns)


if __name__ == "__main__":
    sys.exit(main())
