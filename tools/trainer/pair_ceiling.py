"""How far the network's own input can tell two classes apart on real pages.

  /usr/bin/python3 tools/trainer/pair_ceiling.py --trainer build/glyphon-rel/bin/glyphon_train
      --samples build/glyphon-data/set/samples --out build/glyphon-data/ceiling
      [--net all] [--pairs "oO cC -_"] [--epochs 30] [--threads 2] [--jobs 3] [--json OUT]

For each pair it keeps only that pair's windows of the training, validation
and held-out samples, and trains the committed network on them alone, from
its committed weights, with both classes drawn equally often (class balance
power 0) and the checkpoint chosen by the validation class mean. No other
class competes for those windows and neither class is favoured for being
more frequent in text, so what this network still reads wrongly on the
held-out windows is what its 29 x 29 window, as the engine cuts it, does
not show: a ceiling for the many-class network, given per page set. A pair
whose ceiling stays below 90 % cannot reach 90 % in both classes whatever
the training; the caller has to decide it from what the window leaves out
(for the letter cases, the line guides).

`same_shapes.py` asks the same question of clean drawings of single faces;
this asks it of the windows the program meets, degraded pages included.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import glob
import json
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ci_windows import write_samples  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WEIGHTS = os.path.join(ROOT, "Source", "Recognition", "Glyphon", "weights")
RECORD = np.dtype([("label", "<u2"), ("group", "<u2"), ("pixels", "u1", 841)])
# The tags of train_nets.sh's training (the eighth stage's pages), validation
# and held-out lists.
SPLITS = {
    "train": "gttrain synthtrain raretrain focustrain markstrain signstrain dashestrain",
    "valid": "gtvalid rarevalid focusvalid marksvalid bracketvalid groupsvalid signsvalid",
    "held": "gtheld synthheld rareheld suitevero suitelily",
}
SET_NAMES = {2: "Verovio scores", 4: "synthetic text", 8: "synthetic rare signs", 5: "suite, Verovio",
             6: "suite, LilyPond"}
PAIRS = "oO cC sS zZ xX vV wW uU -_ ]l ]1 `. ,. \"n *."


def files_of(samples, net, tag):
    """A tag's sample files; a set cut again without inkless windows stands in for the first cut."""
    return sorted(glob.glob(os.path.join(samples, "%s.%sink-*.glys" % (net, tag)))) or \
        sorted(glob.glob(os.path.join(samples, "%s.%s-*.glys" % (net, tag))))


def split_pairs(samples, net, pairs, out):
    """Writes each pair's windows of each split to OUT/<pair>/<split>.glys, reading every sample file once."""
    for split, tags in SPLITS.items():
        kept = {p: [] for p in pairs}
        for tag in tags.split():
            for path in files_of(samples, net, tag):
                records = np.fromfile(path, dtype=RECORD, offset=12)
                for p, labels in pairs.items():
                    kept[p].append(records[np.isin(records["label"], labels)])
        for p in pairs:
            os.makedirs(os.path.join(out, p), exist_ok=True)
            write_samples(os.path.join(out, p, split + ".glys"),
                  np.concatenate(kept[p]) if kept[p] else np.zeros(0, dtype=RECORD))


def train(trainer, net, folder, epochs, threads):
    names = ";".join("%d=%s" % item for item in SET_NAMES.items())
    with open(os.path.join(folder, "train.log"), "w") as log:
        subprocess.run([trainer, "--net", net, "--init", os.path.join(WEIGHTS, net + ".bin"),
                        "--train", os.path.join(folder, "train.glys"),
                        "--validation", os.path.join(folder, "valid.glys"),
                        "--heldout", os.path.join(folder, "held.glys"), "--set-names", names,
                        "--out", folder, "--epochs", str(epochs), "--checkpoint", "2", "--select", "class-mean",
                        "--balance", "0", "--lr", "0.002", "--seed", "1", "--threads", str(threads),
                        "--data", "one pair's windows", "--heldout-data", "one pair's windows"],
                       check=True, stdout=log, stderr=subprocess.STDOUT)
    return json.load(open(os.path.join(folder, net + ".manifest.json")))


def figures(manifest, indices):
    """Held-out accuracy of each class of the pair, in all and per page set (None where a set has none)."""
    per = manifest["heldout_accuracy_per_class"]
    rows = {}
    for i in indices:
        sets = {str(s["group"]): s["accuracy_per_class"][i] for s in manifest["heldout_page_sets"]}
        rows[i] = {"all": per[i], "sets": sets}
    return rows


def percent(v):
    return "-" if v is None else "%.1f" % (100 * v)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trainer", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--net", default="all")
    parser.add_argument("--pairs", default=PAIRS)
    parser.add_argument("--epochs", type=int, default=30)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--json")
    ns = parser.parse_args()

    committed = json.load(open(os.path.join(WEIGHTS, ns.net + ".manifest.json")))
    index = {code: i for i, code in enumerate(committed["class_codes"])}
    # Character classes are named by their character (code + 31), the others by their code.
    name = (lambda i: chr(committed["class_codes"][i] + 31)) if ns.net == "all" else \
        (lambda i: str(committed["class_codes"][i]))
    pairs = {}
    for p in ns.pairs.split():
        members = [index[ord(c) - 31] for c in p] if ns.net == "all" else [index[int(c)] for c in p.split("/")]
        pairs["-".join("%d" % committed["class_codes"][i] for i in members)] = members
    split_pairs(ns.samples, ns.net, pairs, ns.out)

    with concurrent.futures.ThreadPoolExecutor(max_workers=ns.jobs) as pool:
        runs = {p: pool.submit(train, ns.trainer, ns.net, os.path.join(ns.out, p), ns.epochs, ns.threads)
                for p in pairs}
        results = {p: run.result() for p, run in runs.items()}

    sets = [str(g) for g in SET_NAMES]
    print("| class | committed | ceiling | " + " | ".join(SET_NAMES.values()) + " |")
    print("|---" * (3 + len(sets)) + "|")
    report = []
    for p, members in pairs.items():
        ceiling = figures(results[p], members)
        before = figures(committed, members)
        for i in members:
            print("| %s | %s | %s | %s |" % (name(i), percent(before[i]["all"]), percent(ceiling[i]["all"]),
                                             " | ".join("%s (%s)" % (percent(ceiling[i]["sets"].get(s)),
                                                                     percent(before[i]["sets"].get(s)))
                                                        for s in sets)))
            report.append({"pair": p, "class": name(i), "committed": before[i], "ceiling": ceiling[i],
                           "chosen_epoch": results[p]["training"]["chosen_epoch"]})
    if ns.json:
        with open(ns.json, "w") as f:
            json.dump({"page_sets": SET_NAMES, "classes": report}, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
