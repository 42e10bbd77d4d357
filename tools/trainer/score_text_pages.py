#!/usr/bin/python3
"""How many of a page's lyric syllables and chord symbols reach the score.

    tools/trainer/score_text_pages.py OMRDEV PAGE.json|DIR... [--jobs 3] [--json OUT]

Recognises the bilevel page of every truth file (made by tools/groundtruth;
a folder stands for its clean pages) from end to end with
`OMRDEV recognize PAGE --out BASE` and reads the MusicXML file it writes:
the syllables given to notes (<lyric>) and the chord symbols (<harmony>).
They are compared with the truth's lyric and chord_symbol symbols in
reading order (system, staff, lyric line, left to right), aligned as the
longest common subsequence, so that a syllable counts once, on its own line,
and in its place. A syllable arrives when its text (punctuation left out) is
the truth's; a chord symbol when its root, alteration, kind and bass are
(and, counted apart, by its root letter alone). Titles, composers and tempo words are listed as the score's texts
(<words>, <credit-words>) beside the truth's. Prints one line per page and
the totals; --json writes them.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

KIND_SUFFIX = {"major": "", "minor": "m", "dominant": "7", "major-seventh": "maj7", "minor-seventh": "m7",
               "diminished": "dim", "suspended-fourth": "sus4", "half-diminished": "m7b5",
               "augmented": "+", "major-sixth": "6", "minor-sixth": "m6", "dominant-ninth": "9",
               "suspended-second": "sus2", "diminished-seventh": "dim7", "major-ninth": "maj9",
               "minor-ninth": "m9"}
SUFFIX_KIND = {v: k for k, v in KIND_SUFFIX.items()}
ALTER = {"": 0, "#": 1, "\u266f": 1, "b": -1, "\u266d": -1}


def truth_chord(text):
    m = re.fullmatch(r"([A-G])([#\u266fb\u266d]?)(.*?)(?:/([A-G])([#\u266fb\u266d]?))?", text)
    if not m:
        return (text,)
    bass = (m.group(4), ALTER[m.group(5) or ""]) if m.group(4) else None
    return (m.group(1), ALTER[m.group(2)], SUFFIX_KIND.get(m.group(3), m.group(3)), bass)


def syllable(text):
    return re.sub(r"[^\w]", "", text, flags=re.UNICODE).lower()


def lcs(a, b):
    n, m = len(a), len(b)
    prev = [0] * (m + 1)
    for i in range(1, n + 1):
        cur = [0] * (m + 1)
        for j in range(1, m + 1):
            cur[j] = prev[j - 1] + 1 if a[i - 1] == b[j - 1] else max(prev[j], cur[j - 1])
        prev = cur
    return prev[m]


def truth_items(page):
    """The truth's syllables and chords in reading order."""
    system_of = {}
    for system in page["systems"]:
        for staff in system["staves"]:
            system_of[staff] = system["index"]
    lyrics, chords = [], []
    by_staff = {}
    for s in page["symbols"]:
        if s["class"] == "lyric":
            by_staff.setdefault(s["staff"], []).append(s)
        elif s["class"] == "chord_symbol":
            chords.append(((system_of.get(s["staff"], 0), s["staff"], s["bbox"][0]), truth_chord(s["text"])))
    for staff, items in by_staff.items():
        # Lines of a stave: syllables whose boxes' middles lie within half a
        # box height of each other.
        items.sort(key=lambda s: (s["bbox"][1] + s["bbox"][3]) / 2)
        line, last = 0, None
        for s in items:
            mid = (s["bbox"][1] + s["bbox"][3]) / 2
            if last is not None and mid - last > (s["bbox"][3] - s["bbox"][1]) * 0.6:
                line += 1
            last = mid
            lyrics.append(((system_of.get(staff, 0), staff, line, s["bbox"][0]), syllable(s["text"])))
    texts = [s["text"] for s in page["symbols"] if s["class"] in ("title", "subtitle", "composer", "tempo_text")]
    return [t for _, t in sorted(lyrics)], [c for _, c in sorted(chords)], texts


def found_items(path):
    root = ET.parse(path).getroot()
    lyrics, chords, texts = [], [], []
    for w in root.iter("credit-words"):
        texts.append(w.text or "")
    for p, part in enumerate(root.iter("part")):
        system = 0
        for m, measure in enumerate(part.iter("measure")):
            pr = measure.find("print")
            if pr is not None and pr.get("new-system") == "yes":
                system += 1
            order = 0
            for el in measure:
                order += 1
                staff = el.findtext("staff") or "1"
                if el.tag == "note":
                    for ly in el.findall("lyric"):
                        lyrics.append(((p, system, int(staff), int(ly.get("number", "1")), m, order),
                                       syllable(ly.findtext("text") or "")))
                elif el.tag == "harmony":
                    root_step = el.findtext("root/root-step")
                    alter = int(float(el.findtext("root/root-alter") or 0))
                    bass = el.find("bass")
                    bass_key = (bass.findtext("bass-step"), int(float(bass.findtext("bass-alter") or 0))) \
                        if bass is not None else None
                    chords.append(((p, system, int(staff), m, order),
                                   (root_step, alter, el.findtext("kind") or "", bass_key)))
                elif el.tag == "direction":
                    for w in el.iter("words"):
                        texts.append(w.text or "")
    return [t for _, t in sorted(lyrics)], [c for _, c in sorted(chords)], texts


def run_page(omrdev, json_path):
    page = json.load(open(json_path))
    tif = os.path.join(os.path.dirname(json_path), page["images"]["bilevel"])
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "page")
        start = time.time()
        run = subprocess.run([omrdev, "recognize", tif, "--out", base], capture_output=True, text=True, env=env)
        seconds = time.time() - start
        if run.returncode != 0 or not os.path.exists(base + ".xml"):
            return {"page": os.path.basename(json_path), "error": run.stderr.strip()[-300:]}
        f_lyrics, f_chords, f_texts = found_items(base + ".xml")
    t_lyrics, t_chords, t_texts = truth_items(page)
    return {"page": os.path.basename(json_path), "seconds": round(seconds, 2),
            "lyrics_truth": len(t_lyrics), "lyrics_found": len(f_lyrics), "lyrics_arrived": lcs(t_lyrics, f_lyrics),
            "chords_truth": len(t_chords), "chords_found": len(f_chords), "chords_arrived": lcs(t_chords, f_chords),
            "chord_roots_arrived": lcs([c[0] for c in t_chords], [c[0] for c in f_chords]),
            "texts_truth": t_texts, "texts_found": f_texts}


def pages_of(args):
    out = []
    for a in args:
        if os.path.isdir(a):
            folder = os.path.join(a, "pages") if os.path.isdir(os.path.join(a, "pages")) else a
            for p in sorted(glob.glob(os.path.join(folder, "*.json"))):
                if not p.endswith("-scan.json"):
                    out.append(p)
        else:
            out.append(a)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("omrdev")
    ap.add_argument("pages", nargs="+")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--json")
    args = ap.parse_args()
    pages = pages_of(args.pages)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda p: run_page(args.omrdev, p), pages))
    total = {k: 0 for k in ("lyrics_truth", "lyrics_found", "lyrics_arrived", "chords_truth", "chords_found",
                            "chords_arrived", "chord_roots_arrived")}
    for r in results:
        if "error" in r:
            print("%s: %s" % (r["page"], r["error"]))
            continue
        for k in total:
            total[k] += r[k]
        print("%s: lyrics %d of %d (%d placed), chords %d of %d (%d placed), %.1f s; texts %s / truth %s" % (
            r["page"], r["lyrics_arrived"], r["lyrics_truth"], r["lyrics_found"], r["chords_arrived"],
            r["chords_truth"], r["chords_found"], r["seconds"], r["texts_found"], r["texts_truth"]))

    def pct(a, b):
        return 100.0 * a / b if b else 100.0
    print("total: lyric syllables %d of %d (%.1f %%, %d placed), chord symbols %d of %d (%.1f %%, %d placed), "
          "their root letters %d (%.1f %%)" % (
              total["lyrics_arrived"], total["lyrics_truth"], pct(total["lyrics_arrived"], total["lyrics_truth"]),
              total["lyrics_found"], total["chords_arrived"], total["chords_truth"],
              pct(total["chords_arrived"], total["chords_truth"]), total["chords_found"],
              total["chord_roots_arrived"], pct(total["chord_roots_arrived"], total["chords_truth"])))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"pages": results, "total": total}, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    sys.exit(main())
