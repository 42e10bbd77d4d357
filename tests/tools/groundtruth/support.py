"""Paths shared by the ground-truth tool tests."""
import glob
import json
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
GOLDEN = os.path.join(HERE, "golden")
# The MusicXML schema sits in the shared data folder beside the repository.
SCHEMA_DIR = os.path.abspath(os.path.join(ROOT, "..", "shared", "data", "musicxml-schema"))

# scripts/test sets this: set-up has installed everything the tests need there.
REQUIRE_ALL_TESTS = os.environ.get("QV_REQUIRE_ALL_TESTS", "") not in ("", "0")


def missing(what):
    """The exception to raise where a test cannot run for want of `what`: it
    skips the test on a developer's machine that lacks it, and fails it where
    every test must run."""
    if REQUIRE_ALL_TESTS:
        return AssertionError("%s: every test must run here (QV_REQUIRE_ALL_TESTS)" % what)
    return unittest.SkipTest(what)


def golden_truths(variant=None):
    """(path, truth) of every golden page, optionally of one variant."""
    out = []
    for path in sorted(glob.glob(os.path.join(GOLDEN, "pages", "*.json"))):
        with open(path, encoding="utf-8") as f:
            truth = json.load(f)
        if variant is None or truth["variant"] == variant:
            out.append((path, truth))
    return out
