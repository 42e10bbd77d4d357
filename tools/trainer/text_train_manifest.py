#!/usr/bin/python3
"""Completes the text data's manifest with the held-out figures and writes
the committed held-out samples the tests check.

    tools/trainer/text_train_manifest.py TEXT_TRAIN MANIFEST.json HELDOUT.txt PAGES.txt \
        [--pages-from DIR...] [--every 16] [--every-page 8]

TEXT_TRAIN must be built with the data the manifest describes (its
`measure` reads the compiled-in data). HELDOUT.txt holds the rendered
held-out characters (text_train --heldout-features), PAGES.txt the
characters cut from held-out engraved pages (text_train cut); --pages-from
names those pages' folders for the manifest. The manifest gets `heldout`
and `heldout_pages` (the figures of the whole files) and `ci_heldout` and
`ci_heldout_pages` (those of every N-th character, written to
tests/Recognition/ocr/heldout/characters.txt and page-characters.txt).
"""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLES = "tests/Recognition/ocr/heldout"


def measure(text_train, path):
    out = subprocess.run([text_train, "measure", path], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("text_train")
    ap.add_argument("manifest")
    ap.add_argument("heldout")
    ap.add_argument("pages")
    ap.add_argument("--pages-from", nargs="*", default=[])
    ap.add_argument("--every", type=int, default=16)
    # Digits are fewer on the pages: a denser sample keeps enough of them.
    ap.add_argument("--every-page", type=int, default=8)
    args = ap.parse_args()
    manifest = json.load(open(args.manifest))
    whole = measure(args.text_train, args.heldout)
    manifest["heldout"] = {k: whole[k] for k in ("characters", "of", "italic", "digit_classifier", "digits_of",
                                                 "per_class", "digits")}
    pages = measure(args.text_train, args.pages)
    manifest["heldout_pages"] = {"pages": args.pages_from, **{k: pages[k] for k in (
        "characters", "of", "digit_classifier", "digits_of", "per_class", "digits", "most_confused")}}
    for key, source, name, every in (("ci_heldout", args.heldout, "characters.txt", args.every),
                                     ("ci_heldout_pages", args.pages, "page-characters.txt", args.every_page)):
        target = os.path.join(ROOT, SAMPLES, name)
        with open(source) as f, open(target, "w") as out:
            for i, line in enumerate(f):
                if i % every == 0:
                    out.write(line)
        sample = measure(args.text_train, target)
        manifest[key] = {"file": SAMPLES + "/" + name, "every": every, "characters": sample["characters"],
                         "digits": sample["digit_classifier"]}
    with open(args.manifest, "w") as f:
        json.dump(manifest, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    sys.exit(main())
