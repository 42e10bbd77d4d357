#!/usr/bin/python3
"""Character accuracy of the text engines on engraved pages with truth.

    tools/trainer/text_pages.py OMRDEV DIR... [--engine 0] [--jobs 3] [--json OUT] [--variant clean]

Runs `OMRDEV ocr PAGE --json --engine N` on the bilevel page of every truth
file under DIR/pages (made by tools/groundtruth) and compares what was read
with the truth's texts: every line of texts (the title, a line of lyric
syllables, the chord symbols over a staff, ...) is matched with the
recognised words whose boxes' centres lie in the line's box, both joined
left to right without blanks, hyphens and underscores, and aligned by edit
distance. A truth letter or digit is right when the alignment pairs it with
the same character. Texts drawn with music-font signs (the chord symbols'
flats and sharps) count their letters and digits only. Prints the figures
per text class, per character, per engraver and overall, as JSON.
"""
import argparse
import collections
import concurrent.futures
import glob
import json
import os
import subprocess
import sys
import unicodedata

TEXT_CLASSES = {"title", "subtitle", "composer", "part_name", "tempo_text", "lyric", "chord_symbol",
                "text_direction", "measure_number", "ending_number"}


def align(truth, read):
    """Pairs of (truth index, read character or None) from a Levenshtein alignment."""
    n, m = len(truth), len(read)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]))
    pairs = []
    i, j = n, m
    while i > 0:
        if j > 0 and d[i][j] == d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]):
            pairs.append((i - 1, read[j - 1]))
            i, j = i - 1, j - 1
        elif d[i][j] == d[i - 1][j] + 1:
            pairs.append((i - 1, None))
            i -= 1
        else:
            j -= 1
    return pairs


def read_page(omrdev, truth_path, engine):
    truth = json.load(open(truth_path))
    page = os.path.join(os.path.dirname(truth_path), truth["images"]["bilevel"])
    out = subprocess.run([omrdev, "ocr", page, "--json", "--engine", str(engine), "--no-deskew"],
                         capture_output=True, text=True, errors="replace",
                         env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    if out.returncode != 0:
        return truth, None
    return truth, json.loads(out.stdout)


def truth_lines(truth):
    """The truth's texts grouped into lines: texts of one class whose boxes
    share their middle rows, left to right."""
    texts = sorted((s for s in truth["symbols"] if s["class"] in TEXT_CLASSES and s.get("text")),
                   key=lambda s: (s["bbox"][1], s["bbox"][0]))
    lines = []
    for s in texts:
        mid = (s["bbox"][1] + s["bbox"][3]) / 2
        for line in lines:
            # Against the line's first text, not the union of all: a
            # descender must not join the next verse's line to this one.
            top, bottom = line[0]["bbox"][1], line[0]["bbox"][3]
            if line[0]["class"] == s["class"] and top <= mid <= bottom:
                line.append(s)
                break
        else:
            lines.append([s])
    return [sorted(line, key=lambda s: s["bbox"][0]) for line in lines]


def inside(box, word):
    cx = (word[0] + word[2]) / 2
    cy = (word[1] + word[3]) / 2
    return box[0] - 2 <= cx <= box[2] + 2 and box[1] - 2 <= cy <= box[3] + 2


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("omrdev")
    ap.add_argument("dirs", nargs="+")
    ap.add_argument("--engine", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--variant", default="clean")
    ap.add_argument("--json")
    args = ap.parse_args()
    truths = []
    for d in args.dirs:
        for f in sorted(glob.glob(os.path.join(d, "pages", "*.json"))):
            if json.load(open(f)).get("variant") == args.variant:
                truths.append(f)
    by_class = collections.defaultdict(lambda: [0, 0])
    by_char = collections.defaultdict(lambda: [0, 0])
    by_engraver = collections.defaultdict(lambda: [0, 0])
    by_engraver_class = collections.defaultdict(lambda: [0, 0])
    titles_lyrics = [0, 0]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for truth, read in pool.map(lambda f: read_page(args.omrdev, f, args.engine), truths):
            if read is None:
                failed.append(truth["images"]["bilevel"])
                continue
            words = [w for line in read["lines"] for w in line["words"]]
            for line in truth_lines(truth):
                # Characters are compared line by line: the truth's texts of
                # one line left to right against the words read inside the
                # line's box, so that a word cut or joined elsewhere than the
                # truth's syllables costs nothing by itself.
                box = [min(s["bbox"][0] for s in line), min(s["bbox"][1] for s in line),
                       max(s["bbox"][2] for s in line), max(s["bbox"][3] for s in line)]
                chars, classes = [], []
                for s in line:
                    for c in unicodedata.normalize("NFC", s["text"]):
                        if not c.isspace() and c not in "-_":
                            chars.append(c)
                            classes.append(s["class"])
                got = "".join(w["text"] for w in sorted((w for w in words if inside(box, w["box"])),
                                                        key=lambda w: w["box"][0]))
                got = "".join(c for c in got if not c.isspace() and c not in "-_")
                for i, r in align(chars, got):
                    c = chars[i]
                    if not c.isalnum() or unicodedata.category(c).startswith("S"):
                        continue
                    ok = r == c
                    for table, key in ((by_class, classes[i]), (by_char, c), (by_engraver, truth["engraver"]),
                                       (by_engraver_class, truth["engraver"] + " " + classes[i])):
                        table[key][0] += ok
                        table[key][1] += 1
                    if classes[i] in ("title", "lyric"):
                        titles_lyrics[0] += ok
                        titles_lyrics[1] += 1

    def rate(t):
        return {k: {"right": v[0], "of": v[1], "accuracy": round(v[0] / v[1], 4)} for k, v in sorted(t.items())}

    # Part names stand beside the staves, outside the text areas the engines
    # read: they are listed but not counted in the text lines' figure.
    lines = {k: v for k, v in by_class.items() if k != "part_name"}
    total = [sum(v[0] for v in lines.values()), sum(v[1] for v in lines.values())]
    result = {"engine": args.engine, "pages": len(truths) - len(failed), "failed": failed,
              "letters_and_digits": round(total[0] / max(total[1], 1), 4), "of": total[1],
              "titles_and_lyrics": round(titles_lyrics[0] / max(titles_lyrics[1], 1), 4),
              "per_text_class": rate(by_class), "per_engraver": rate(by_engraver),
              "per_engraver_and_class": rate(by_engraver_class), "per_character": rate(by_char)}
    text = json.dumps(result, indent=1, ensure_ascii=False)
    if args.json:
        open(args.json, "w").write(text + "\n")
    print(text)


if __name__ == "__main__":
    sys.exit(main())
