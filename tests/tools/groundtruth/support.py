"""Paths shared by the ground-truth tool tests."""
import glob
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
GOLDEN = os.path.join(HERE, "golden")
# The MusicXML schema sits in the shared data folder beside the repository.
SCHEMA_DIR = os.path.abspath(os.path.join(ROOT, "..", "shared", "data", "musicxml-schema"))


def golden_truths(variant=None):
    """(path, truth) of every golden page, optionally of one variant."""
    out = []
    for path in sorted(glob.glob(os.path.join(GOLDEN, "pages", "*.json"))):
        with open(path, encoding="utf-8") as f:
            truth = json.load(f)
        if variant is None or truth["variant"] == variant:
            out.append((path, truth))
    return out
