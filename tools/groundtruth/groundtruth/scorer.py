"""Compares a recognised score with the truth, both as MusicXML.

Parts are paired in order. Within a pair of parts the measures are aligned
first (a dynamic-programming alignment that maximises the number of equal
note and rest events), so that a measure missing from the recognised score
costs only that measure's events instead of shifting everything after it.
Events are then compared inside aligned measures:

- notes by (staff, step, alter, octave, onset, duration),
- rests by (staff, onset, duration),
- barlines by the style of each aligned measure's right barline,
- clefs (staff, onset, clef), keys and time signatures by their value in
  the aligned measure,
- lyrics and texts by character error rate (edit distance / truth length).
"""
from __future__ import annotations

from collections import Counter

from .musicxml_reader import read_musicxml


def _prf(tp, n_truth, n_found):
    precision = tp / n_found if n_found else (1.0 if n_truth == 0 else 0.0)
    recall = tp / n_truth if n_truth else (1.0 if n_found == 0 else 0.0)
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    return {"precision": round(precision, 6), "recall": round(recall, 6), "f1": round(f1, 6),
            "true_positives": tp, "truth": n_truth, "found": n_found}


def _matches(a, b):
    return sum((Counter(a) & Counter(b)).values())


def _measure_events(m):
    return [("n",) + n for n in m.notes] + [("r",) + r for r in m.rests]


def align_measures(truth_measures, found_measures):
    """Pairs (i, j) of aligned measure indices."""
    t_ev = [_measure_events(m) for m in truth_measures]
    f_ev = [_measure_events(m) for m in found_measures]
    n, k = len(t_ev), len(f_ev)
    score = [[0.0] * (k + 1) for _ in range(n + 1)]
    move = [[None] * (k + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        move[i][0] = "up"
    for j in range(1, k + 1):
        move[0][j] = "left"
    for i in range(1, n + 1):
        for j in range(1, k + 1):
            m = _matches(t_ev[i - 1], f_ev[j - 1])
            # a small bonus keeps empty measures paired with empty measures in order
            diag = score[i - 1][j - 1] + m + (0.5 if not t_ev[i - 1] and not f_ev[j - 1] else 0.0)
            diag += 0.001  # prefer pairing over skipping when nothing else differs
            # Of alignments as good, the one keeping measures nearest their
            # own places: measures alike (whole rests, a repeated bar) pair
            # in order from the start instead of from the end, where a
            # shorter score would lose its first measure's clef, key and time.
            # Too small to outweigh a pairing, summed over any score.
            diag -= 1e-9 * abs(i - j)
            best, mv = diag, "diag"
            if score[i - 1][j] > best:
                best, mv = score[i - 1][j], "up"
            if score[i][j - 1] > best:
                best, mv = score[i][j - 1], "left"
            score[i][j] = best
            move[i][j] = mv
    pairs = []
    i, j = n, k
    while i > 0 or j > 0:
        mv = move[i][j]
        if mv == "diag":
            pairs.append((i - 1, j - 1))
            i, j = i - 1, j - 1
        elif mv == "up":
            i -= 1
        else:
            j -= 1
    return pairs[::-1]


def levenshtein(a: str, b: str) -> int:
    if len(a) < len(b):
        a, b = b, a
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


def _cer(truth: str, found: str):
    if not truth:
        return {"cer": 0.0 if not found else 1.0, "errors": len(found), "characters": 0}
    d = levenshtein(truth, found)
    return {"cer": round(d / len(truth), 6), "errors": d, "characters": len(truth)}


def _lyric_line(part):
    words = []
    for m in part.measures:
        for staff, onset, text, syllabic in sorted(m.lyrics, key=lambda x: (x[0], x[1])):
            if words and words[-1][1] in ("begin", "middle"):
                words[-1] = (words[-1][0] + text, syllabic)
            else:
                words.append((text, syllabic))
    return " ".join(w for w, _ in words)


def compare(truth, found):
    """truth and found: ScoreContent. Returns the report as a dict."""
    report = {"parts": []}
    totals = Counter()
    lyric_t, lyric_f = [], []
    for pi, tp in enumerate(truth.parts):
        fp = found.parts[pi] if pi < len(found.parts) else None
        fm = fp.measures if fp else []
        pairs = align_measures(tp.measures, fm)
        totals["staves_truth"] += tp.staves
        totals["staves_found"] += fp.staves if fp else 0
        totals["parts_staves_match"] += int(fp is not None and fp.staves == tp.staves)
        for tm in tp.measures:
            totals["notes_truth"] += len(tm.notes)
            totals["rests_truth"] += len(tm.rests)
            totals["barlines_truth"] += 1
            totals["clefs_truth"] += len(tm.clefs)
            totals["keys_truth"] += len(tm.keys)
            totals["times_truth"] += len(tm.times)
        for m in fm:
            totals["notes_found"] += len(m.notes)
            totals["rests_found"] += len(m.rests)
            totals["barlines_found"] += 1
        for i, j in pairs:
            a, b = tp.measures[i], fm[j]
            totals["notes_tp"] += _matches(a.notes, b.notes)
            totals["rests_tp"] += _matches(a.rests, b.rests)
            totals["barlines_tp"] += int(a.barline == b.barline and
                                         a.repeat_forward == b.repeat_forward)
            totals["clefs_ok"] += _matches(a.clefs, b.clefs)
            totals["keys_ok"] += _matches(a.keys, b.keys)
            totals["times_ok"] += _matches(a.times, b.times)
        lyric_t.append(_lyric_line(tp))
        lyric_f.append(_lyric_line(fp) if fp else "")
        report["parts"].append({"id": tp.id, "measures_truth": len(tp.measures),
                                "measures_found": len(fm), "aligned_measures": len(pairs),
                                "staves_truth": tp.staves,
                                "staves_found": fp.staves if fp else 0})
    t_text = " ".join(truth.titles + [t for p in truth.parts for m in p.measures for t in m.texts])
    f_text = " ".join(found.titles + [t for p in found.parts for m in p.measures for t in m.texts])

    def acc(ok, n):
        return round(ok / n, 6) if n else 1.0

    summary = {
        "staff_detection": {"truth": totals["staves_truth"], "found": totals["staves_found"],
                            "parts_with_right_staff_count": totals["parts_staves_match"],
                            "parts": len(truth.parts),
                            "accuracy": acc(totals["parts_staves_match"], len(truth.parts))},
        "barlines": _prf(totals["barlines_tp"], totals["barlines_truth"], totals["barlines_found"]),
        "clef_accuracy": acc(totals["clefs_ok"], totals["clefs_truth"]),
        "key_accuracy": acc(totals["keys_ok"], totals["keys_truth"]),
        "time_accuracy": acc(totals["times_ok"], totals["times_truth"]),
        "notes": _prf(totals["notes_tp"], totals["notes_truth"], totals["notes_found"]),
        "rests": _prf(totals["rests_tp"], totals["rests_truth"], totals["rests_found"]),
        "lyrics": _cer(" / ".join(lyric_t), " / ".join(lyric_f)),
        "text": _cer(t_text, f_text),
    }
    report["summary"] = summary
    return report


def compare_files(truth_path, found_path):
    return compare(read_musicxml(truth_path), read_musicxml(found_path))


def format_report(report) -> str:
    s = report["summary"]
    lines = [
        "staves: truth %d, found %d; parts with the right staff count %d of %d" % (
            s["staff_detection"]["truth"], s["staff_detection"]["found"],
            s["staff_detection"]["parts_with_right_staff_count"], s["staff_detection"]["parts"]),
        "barlines: precision %.4f recall %.4f" % (s["barlines"]["precision"],
                                                   s["barlines"]["recall"]),
        "clef accuracy %.4f, key accuracy %.4f, time accuracy %.4f" % (
            s["clef_accuracy"], s["key_accuracy"], s["time_accuracy"]),
        "notes: precision %.4f recall %.4f F1 %.4f (%d of %d)" % (
            s["notes"]["precision"], s["notes"]["recall"], s["notes"]["f1"],
            s["notes"]["true_positives"], s["notes"]["truth"]),
        "rests: precision %.4f recall %.4f F1 %.4f (%d of %d)" % (
            s["rests"]["precision"], s["rests"]["recall"], s["rests"]["f1"],
            s["rests"]["true_positives"], s["rests"]["truth"]),
        "lyrics CER %.4f, text CER %.4f" % (s["lyrics"]["cer"], s["text"]["cer"]),
    ]
    return "\n".join(lines)
