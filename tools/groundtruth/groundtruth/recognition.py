"""The recognition benchmark: every truth page under the given folders is
recognised from end to end by `omrdev recognize` (the program's recognition
job, one worker), and the MusicXML it writes is compared with the truth
score over the measures the page shows. Figures are summed per page set:
folder, kind of music (monophonic, piano, other), engraver, resolution and
variant.

- note F1 over (staff, step, alter, octave, onset, duration) in aligned
  measures, as the scorer counts it; the same without the alteration (the
  step on the staff, onset and duration), which tells what the accidentals
  cost; and the pitch alone and the duration alone in each aligned measure
  (an onset depends on every duration before it in the measure);
- recall per kind: clefs, keys and time signatures (their value in the
  aligned measure, as the scorer counts them), rests (staff, onset,
  duration), and, counted per aligned measure, beams (each beam's start),
  ties and slurs (their starts), dynamics and texts (words, lyrics, chord
  symbols);
- seconds per page: processor time of loading and recognising the page,
  the first run of every page (cold) and the mean of the repeats (warm).

The parts of a score are laid side by side into one (their staves counted
on), since recognition makes one score part of the pages of a list.
"""
from __future__ import annotations

import copy
import json
import os
import re
import shutil
import subprocess
import tempfile
from collections import OrderedDict
from concurrent.futures import ThreadPoolExecutor

from lxml import etree

from . import scorer as SC
from . import staves as S
from .musicxml_reader import MeasureContent, PartContent, ScoreContent, read_musicxml

KINDS = ("clefs", "keys", "times", "rests", "beams", "ties", "slurs", "dynamics", "texts")


def music_kind(truth: dict) -> str:
    """monophonic, piano or other, from the generator's layout or, for
    engraved files, from the staves of the page's systems."""
    layout = truth.get("layout")
    if layout == "single":
        return "monophonic"
    if layout == "piano":
        return "piano"
    if layout != "file":
        return "other"
    systems = truth.get("systems") or []
    staves = {s["index"]: s for s in truth.get("staves", [])}
    counts = {len(sys["staves"]) for sys in systems}
    if counts == {1}:
        return "monophonic"
    if counts == {2}:
        parts = {staves[i].get("part") for sys in systems for i in sys["staves"] if i in staves}
        if len(parts) == 1:
            return "piano"
    return "other"


def read_split(path: str) -> dict:
    """The split file: {"held-out": set of file names, "training": set of
    file names, "held-out-seeds": set of seeds}."""
    split = {"held-out": set(), "training": set(), "held-out-seeds": set()}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            key, _, value = line.partition(" ")
            value = value.strip()
            if key == "held-out-seeds":
                for part in value.split(","):
                    a, _, b = part.strip().partition("-")
                    split[key].update(range(int(a), int(b or a) + 1))
            elif key in ("held-out", "training") and value:
                split[key].add(value)
            else:
                raise ValueError("%s:%d: not a line of a split file: %s" % (path, number, line))
    return split


def split_of(truth: dict, split: dict | None) -> str | None:
    """held-out, training or unlisted (a file the split does not name)."""
    if split is None:
        return None
    if truth.get("layout") != "file":
        return "held-out" if truth.get("seed") in split["held-out-seeds"] else "training"
    name = re.sub(r"^f-", "", truth.get("score", ""))
    for key in ("held-out", "training"):
        if name in split[key]:
            return key
    return "unlisted"


def set_name(folder: str, truth: dict, split: dict | None = None) -> str:
    name = "%s %s %s %ddpi %s" % (os.path.basename(os.path.normpath(folder)), music_kind(truth),
                                  truth["engraver"], truth["dpi"], truth["variant"])
    part = split_of(truth, split)
    return "%s %s" % (part, name) if part else name


def _extra_counts(path):
    """Per part, per measure: beams, ties, slurs, dynamics and texts."""
    tree = etree.parse(path)
    parts = []
    for part_el in tree.getroot().iterfind("part"):
        measures = []
        for m_el in part_el.iterfind("measure"):
            c = dict.fromkeys(("beams", "ties", "slurs", "dynamics", "texts"), 0)
            c["beams"] = sum(1 for b in m_el.iterfind("note/beam") if b.get("number", "1") == "1"
                             and (b.text or "").strip() == "begin")
            c["ties"] = sum(1 for t in m_el.iterfind("note/tie") if t.get("type") == "start")
            c["slurs"] = sum(1 for s in m_el.iterfind("note/notations/slur") if s.get("type") == "start")
            c["dynamics"] = sum(len(d) for d in m_el.iterfind("direction/direction-type/dynamics"))
            c["texts"] = (sum(1 for w in m_el.iterfind("direction/direction-type/words") if (w.text or "").strip())
                          + sum(1 for _ in m_el.iterfind("note/lyric")) + sum(1 for _ in m_el.iterfind("harmony")))
            measures.append(c)
        parts.append(measures)
    return parts


def side_by_side(score: ScoreContent, extra):
    """One part holding every part's measures, staff numbers counted on
    over the parts, and the extra counts measure by measure alike."""
    merged = PartContent(id="P", name="all", staves=0)
    counts = []
    offset = 0
    for pi, part in enumerate(score.parts):
        in_force = None
        for mi, m in enumerate(part.measures):
            while len(merged.measures) <= mi:
                merged.measures.append(MeasureContent(number=m.number))
                counts.append(dict.fromkeys(("beams", "ties", "slurs", "dynamics", "texts"), 0))
            t = merged.measures[mi]
            t.notes += [(n[0] + offset,) + tuple(n[1:]) for n in m.notes]
            t.rests += [(r[0] + offset,) + tuple(r[1:]) for r in m.rests]
            t.clefs += [(c[0] + offset,) + tuple(c[1:]) for c in m.clefs]
            # A key that restates the one in force (a change of mode alone, a
            # minor after its relative major) changes nothing a score holds:
            # the recognised score keeps one key there and its MusicXML
            # writes none, so it is not a key to find. Every part shows its
            # key on each of its staves, and a recognised score may group
            # the staves into parts otherwise: a key counts once a staff.
            if m.keys and sorted(m.keys) != in_force:
                t.keys += [(offset + k + 1,) + key for k in range(max(1, part.staves)) for key in m.keys]
                in_force = sorted(m.keys)
            if pi == 0:
                t.times += m.times
                t.barline, t.repeat_forward = m.barline, m.repeat_forward
            t.lyrics += m.lyrics
            t.texts += m.texts
            if pi < len(extra) and mi < len(extra[pi]):
                for k, v in extra[pi][mi].items():
                    counts[mi][k] += v
        offset += part.staves
    merged.staves = offset
    return ScoreContent(titles=list(score.titles), parts=[merged]), counts


def page_measures(truth: dict):
    """The measure numbers the page shows, as the truth's systems give them;
    None for a truth that has no systems list (the whole score counts)."""
    if "systems" not in truth:
        return None
    numbers = set()
    for system in truth["systems"]:
        first, last = system["measures"]
        numbers.update(str(n) for n in range(first, last + 1))
    return numbers


def restrict(score: ScoreContent, counts, numbers):
    if numbers is None:
        return score, counts
    keep = [i for i, m in enumerate(score.parts[0].measures) if m.number in numbers]
    # A page of no system (an engraver's blank page) shows no measure; a page
    # whose measure numbers the score does not hold is scored against all.
    if not keep and numbers:
        return score, counts
    part = copy.copy(score.parts[0])
    part.measures = [score.parts[0].measures[i] for i in keep]
    return ScoreContent(titles=score.titles, parts=[part]), [counts[i] for i in keep]


def _without_alter(score: ScoreContent) -> ScoreContent:
    out = copy.deepcopy(score)
    for p in out.parts:
        for m in p.measures:
            m.notes = [(s, step, 0, octave, onset, dur) for (s, step, _a, octave, onset, dur) in m.notes]
    return out


def evaluate_page(truth_xml: str, truth: dict, found_xml: str) -> dict:
    t_score, t_counts = side_by_side(read_musicxml(truth_xml), _extra_counts(truth_xml))
    t_score, t_counts = restrict(t_score, t_counts, page_measures(truth))
    result = {"notes_truth": sum(len(m.notes) for m in t_score.parts[0].measures)}
    if found_xml is None or not os.path.exists(found_xml):
        f_score, f_counts = ScoreContent(parts=[PartContent(id="P", name="none")]), []
    else:
        f_score, f_counts = side_by_side(read_musicxml(found_xml), _extra_counts(found_xml))
    report = SC.compare(t_score, f_score)["summary"]
    loose = SC.compare(_without_alter(t_score), _without_alter(f_score))["summary"]
    result["notes"] = report["notes"]
    result["notes_step"] = loose["notes"]
    tm = t_score.parts[0].measures
    fm = f_score.parts[0].measures if f_score.parts else []
    pairs = SC.align_measures(tm, fm)
    # Each of the three alone, in the aligned measures: the pitch (staff,
    # step, alteration, octave) whatever its time, and the duration.
    for key, fields in (("notes_pitch", lambda n: n[:4]), ("notes_duration", lambda n: (n[0], n[5]))):
        tp = sum(SC._matches([fields(n) for n in tm[i].notes], [fields(n) for n in fm[j].notes]) for i, j in pairs)
        result[key] = {"true_positives": tp}
    kinds = {}
    for kind, key in (("clefs", "clefs"), ("keys", "keys"), ("times", "times"), ("rests", "rests")):
        total = sum(len(getattr(m, key)) for m in tm)
        found = sum(SC._matches(getattr(tm[i], key), getattr(fm[j], key)) for i, j in pairs)
        # What the recognised score holds of the kind, for its precision.
        kinds[kind] = {"truth": total, "found": found, "recognised": sum(len(getattr(m, key)) for m in fm)}
    for kind in ("beams", "ties", "slurs", "dynamics", "texts"):
        total = sum(c[kind] for c in t_counts)
        found = sum(min(t_counts[i][kind], f_counts[j][kind]) for i, j in pairs if j < len(f_counts))
        kinds[kind] = {"truth": total, "found": found}
    result["kinds"] = kinds
    return result


PAGE_LINE = re.compile(r"^page .*: (recognised|failed) in ([0-9.]+) s \(cpu ([0-9.]+) s\)$", re.M)
LOAD_LINE = re.compile(r"load ([0-9.]+) s, run ([0-9.]+) s")


def run_omrdev(omrdev: str, image: str, base: str, core=None) -> dict:
    command = [omrdev, "recognize", image, "--out", base, "--workers", "1"]
    if core is not None:
        command = ["taskset", "-c", str(core)] + command
    proc = subprocess.run(command, capture_output=True, text=True)
    page = PAGE_LINE.search(proc.stdout)
    load = LOAD_LINE.search(proc.stdout)
    return {"status": proc.returncode, "recognised": bool(page and page.group(1) == "recognised"),
            "seconds": float(page.group(2)) if page else 0.0, "cpu": float(page.group(3)) if page else 0.0,
            "load": float(load.group(1)) if load else 0.0,
            "xml": base + ".xml" if proc.returncode == 0 else None}


def truth_score_path(truth_path: str, truth: dict, score_folders) -> str | None:
    here = os.path.normpath(os.path.join(os.path.dirname(truth_path), truth["musicxml"]))
    if os.path.exists(here):
        return here
    name = os.path.basename(truth["musicxml"])
    stems = {name, re.sub(r"\.musicxml$", ".xml", name), re.sub(r"^f-", "", re.sub(r"\.musicxml$", ".xml", name))}
    for folder in score_folders or []:
        for stem in stems:
            candidate = os.path.join(folder, stem)
            if os.path.exists(candidate):
                return candidate
    return None


def _new():
    acc = {"pages": 0, "recognised": 0, "notes_tp": 0, "notes_truth": 0, "notes_found": 0,
           "step_tp": 0, "step_found": 0, "pitch_tp": 0, "duration_tp": 0, "cold": [], "warm": []}
    for kind in KINDS:
        acc[kind] = [0, 0]
    return acc


def _add(acc, page):
    acc["pages"] += 1
    acc["recognised"] += page["runs"][0]["recognised"]
    e = page["evaluation"]
    acc["notes_tp"] += e["notes"]["true_positives"]
    acc["notes_truth"] += e["notes"]["truth"]
    acc["notes_found"] += e["notes"]["found"]
    acc["step_tp"] += e["notes_step"]["true_positives"]
    acc["step_found"] += e["notes_step"]["found"]
    acc["pitch_tp"] += e["notes_pitch"]["true_positives"]
    acc["duration_tp"] += e["notes_duration"]["true_positives"]
    for kind in KINDS:
        acc[kind][0] += e["kinds"][kind]["found"]
        acc[kind][1] += e["kinds"][kind]["truth"]
    runs = page["runs"]
    acc["cold"].append(runs[0]["cpu"] + runs[0]["load"])
    if len(runs) > 1:
        acc["warm"].append(sum(r["cpu"] + r["load"] for r in runs[1:]) / (len(runs) - 1))


def _f1(tp, truth, found):
    p = tp / found if found else (1.0 if truth == 0 else 0.0)
    r = tp / truth if truth else (1.0 if found == 0 else 0.0)
    return 2 * p * r / (p + r) if p + r else 0.0


def figures(acc):
    out = {"note_f1": _f1(acc["notes_tp"], acc["notes_truth"], acc["notes_found"]),
           "note_f1_step": _f1(acc["step_tp"], acc["notes_truth"], acc["step_found"]),
           "note_f1_pitch": _f1(acc["pitch_tp"], acc["notes_truth"], acc["notes_found"]),
           "note_f1_duration": _f1(acc["duration_tp"], acc["notes_truth"], acc["notes_found"])}
    for kind in KINDS:
        found, truth = acc[kind]
        out[kind] = found / truth if truth else None
    out["cold_mean"] = sum(acc["cold"]) / len(acc["cold"]) if acc["cold"] else 0.0
    out["cold_max"] = max(acc["cold"], default=0.0)
    out["warm_mean"] = sum(acc["warm"]) / len(acc["warm"]) if acc["warm"] else 0.0
    out["warm_max"] = max(acc["warm"], default=0.0)
    return out


def target_groups(name: str):
    """The groups the targets speak of that a page set belongs to, over
    every folder: clean 300 dpi monophonic, clean 300 dpi piano, and every
    scan-like page (a page read from its grey image among them). With a
    split, each engraver's clean and scan-like pages of each part of the
    split, pooled over the kinds of music and apart."""
    words = name.split(" ")
    split = words.pop(0) if words[0] in ("held-out", "training", "unlisted") else None
    _folder, kind, engraver, dpi, variant = words[:5]
    if split:
        return ["%s: %s %s" % (split, engraver, variant), "%s: %s %s %s" % (split, engraver, variant, kind),
                "%s: every %s page" % (split, variant)]
    groups = []
    if variant == "clean" and dpi == "300dpi" and kind in ("monophonic", "piano"):
        groups.append("target: %s 300dpi clean" % kind)
    if variant == "scan":
        groups.append("target: every scan-like page")
    return groups


def summarise(pages):
    sets, groups, total = OrderedDict(), OrderedDict(), _new()
    for page in pages:
        _add(sets.setdefault(page["set"], _new()), page)
        for group in target_groups(page["set"]):
            _add(groups.setdefault(group, _new()), page)
        _add(total, page)
    out = OrderedDict()
    for name in sorted(sets):
        out[name] = dict(sets[name], figures=figures(sets[name]))
    for name in sorted(groups):
        out[name] = dict(groups[name], figures=figures(groups[name]))
    out["all"] = dict(total, figures=figures(total))
    return out


def group_figures(summary) -> dict:
    """The figures of the pooled groups (not of each page set), as they are
    committed: pages, truth notes, the note F1s and the recall per kind,
    rounded to three places; seconds are left out, since they tell the
    machine's load rather than the recognition."""
    out = {}
    for name, acc in summary.items():
        if ":" not in name and name != "all":
            continue
        f = acc["figures"]
        row = {"pages": acc["pages"], "recognised": acc["recognised"], "notes": acc["notes_truth"]}
        for key in ("note_f1", "note_f1_step", "note_f1_pitch", "note_f1_duration") + KINDS:
            row[key] = None if f[key] is None else round(f[key], 3)
        out[name] = row
    return out


def format_summary(summary) -> str:
    head = ("%-44s %5s %5s %6s %6s %6s %6s" % ("page set", "pages", "read", "F1", "no alt", "pitch", "durat") +
            "".join(" %6s" % k[:6] for k in KINDS) + " %13s %13s" % ("cold s mean/max", "warm s mean/max"))
    rows = [head]
    for name, acc in summary.items():
        f = acc["figures"]
        kinds = "".join(" %6s" % ("-" if f[k] is None else "%.2f" % f[k]) for k in KINDS)
        rows.append("%-44s %5d %5d %6.3f %6.3f %6.3f %6.3f%s %6.2f/%6.2f %6.2f/%6.2f" % (
            name, acc["pages"], acc["recognised"], f["note_f1"], f["note_f1_step"], f["note_f1_pitch"],
            f["note_f1_duration"], kinds,
            f["cold_mean"], f["cold_max"], f["warm_mean"], f["warm_max"]))
    t = summary["all"]
    rows.append("all: notes %d of %d right (%d found); without alterations %d" % (
        t["notes_tp"], t["notes_truth"], t["notes_found"], t["step_tp"]))
    return "\n".join(rows)


def score_folders(omrdev: str, folders, score_folders=None, jobs: int = 4, repeats: int = 2, core=None,
                  grey: bool = False, split: dict | None = None, only: str | None = None, keep: str | None = None):
    """Recognises every truth page of the folders; the accuracy runs go
    `jobs` at a time, the timed repeats one at a time (pinned to `core`
    when given, so that a page has one processor to itself). With grey every
    page is read from its grey image and its set's name ends in "grey".
    The first runs are timed one at a time too, unless there are no
    repeats: then nothing is timed for speed and they go `jobs` at a time.
    With keep, every page's recognised MusicXML is copied into that folder
    under its truth file's name."""
    todo = []
    skipped = []
    for folder in folders:
        for path in S.truth_files([folder]):
            with open(path, encoding="utf-8") as f:
                truth = json.load(f)
            if truth.get("format") != "quavermill-groundtruth/1":
                continue
            if only and split_of(truth, split) != only:
                continue
            xml = truth_score_path(path, truth, score_folders)
            if xml is None:
                skipped.append(path)
                continue
            image = S.page_image(path, truth, grey)
            todo.append((set_name(folder, truth, split) + (" grey" if grey else ""), path, truth, image, xml))
    # The recognised pages and a copy of the tool live only while the pages
    # are scored.
    with tempfile.TemporaryDirectory(prefix="recognition-benchmark-") as work:
        # A copy of the tool: a build that replaces it while the pages run (a
        # shared build tree) would fail the runs after it.
        own = os.path.join(work, "omrdev")
        shutil.copy2(omrdev, own)
        omrdev = own

        def base(i):
            return os.path.join(work, "page%04d" % i)

        def first_run(i):
            return run_omrdev(omrdev, todo[i][3], base(i), core)

        # The first run of every page, one at a time: its time is the cold
        # one. Without repeats the figures are for accuracy alone, and the
        # runs share the processors.
        if repeats > 0 or jobs <= 1:
            first = [first_run(i) for i in range(len(todo))]
        else:
            with ThreadPoolExecutor(max_workers=jobs) as pool:
                first = list(pool.map(first_run, range(len(todo))))
        if keep:
            os.makedirs(keep, exist_ok=True)
            for i, (_n, path, _t, _im, _x) in enumerate(todo):
                if first[i]["xml"] and os.path.exists(first[i]["xml"]):
                    shutil.copy2(first[i]["xml"], os.path.join(keep, re.sub(r"\.json$", ".xml", os.path.basename(path))))

        def evaluate(i):
            _name, _path, truth, _image, xml = todo[i]
            return evaluate_page(xml, truth, first[i]["xml"])

        with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            evaluations = list(pool.map(evaluate, range(len(todo))))
        repeats_runs = [[run_omrdev(omrdev, image, base(i) + "-again", core) for _ in range(repeats)]
                        for i, (_n, _p, _t, image, _x) in enumerate(todo)]
    pages = [{"set": name, "truth": path, "runs": [first[i]] + repeats_runs[i], "evaluation": evaluations[i]}
             for i, (name, path, _t, _im, _x) in enumerate(todo)]
    summary = summarise(pages)
    summary["all"]["skipped_without_score"] = skipped
    return summary, pages
