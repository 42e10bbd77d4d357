"""The trainer's manifest figures for classes that are one input with
another: an answer inside the class's pairs counts as right beside the
strict figure, measured on the committed character weights and CI windows."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

TRAIN = os.environ.get("GLYPHON_TRAIN", "")
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
WEIGHTS = os.path.join(ROOT, "Source", "Recognition", "Glyphon", "weights")
WINDOWS = os.path.join(ROOT, "tests", "Recognition", "Glyphon", "heldout", "all.glys")
ONE, I, L, BAR = 18, 42, 77, 93  # class codes of '1', 'I', 'l', '|'


class SameInputFigures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # CTest registers this test only where the trainer is built and names it here.
        if not os.path.isfile(TRAIN):
            raise AssertionError("GLYPHON_TRAIN does not name the built glyphon_train: %r" % TRAIN)

    def measure(self, *extra, manifest=None):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        done = subprocess.run([TRAIN, "--net", "all", "--measure", os.path.join(WEIGHTS, "all.bin"), "--manifest",
                               manifest or os.path.join(WEIGHTS, "all.manifest.json"), "--heldout", WINDOWS,
                               "--threads", "2", "--out", out, *extra], capture_output=True, text=True)
        if done.returncode:
            return done.returncode, None
        with open(os.path.join(out, "all.manifest.json")) as f:
            return 0, json.load(f)

    def test_answers_inside_the_pairs_count_as_right(self):
        rc, m = self.measure("--same-input", "18/77=upright serif;42/77=sans;93/77=")
        self.assertEqual(rc, 0)
        codes = m["class_codes"]
        row = lambda code: m["heldout_confusion"][codes.index(code)]
        figures = {c["code"]: c for c in m["heldout_same_input"]["classes"]}
        self.assertEqual(sorted(figures), [ONE, I, L, BAR])
        self.assertEqual(sorted(figures[L]["same_input_as"]), [ONE, I, BAR])
        self.assertEqual(figures[ONE]["same_input_as"], [L])  # 1 is paired with l only here, not with I
        right, total = 0, 0
        for code, partners in ((ONE, [L]), (I, [L]), (L, [ONE, I, BAR])):
            r = row(code)
            inside = r[codes.index(code)] + sum(r[codes.index(p)] for p in partners)
            self.assertEqual(figures[code]["samples"], sum(r))
            self.assertAlmostEqual(figures[code]["accuracy_same_input"], inside / sum(r))
            # the strict figure is the per-class field's
            self.assertAlmostEqual(figures[code]["accuracy"], m["heldout_accuracy_per_class"][codes.index(code)])
            right, total = right + inside, total + sum(r)
        self.assertGreater(figures[I]["accuracy_same_input"], figures[I]["accuracy"])
        if figures[BAR]["samples"] == 0:
            self.assertIsNone(figures[BAR]["accuracy_same_input"])
        else:
            r = row(BAR)
            right, total = right + r[codes.index(BAR)] + r[codes.index(L)], total + sum(r)
        self.assertAlmostEqual(m["heldout_same_input"]["accuracy_same_input"], right / total)
        self.assertEqual(m["heldout_same_input"]["pairs"][1], {"codes": [I, L], "where": "sans"})

    def test_measuring_without_pairs_drops_the_old_figures(self):
        _, with_pairs = self.measure("--same-input", "18/77=x")
        path = os.path.join(tempfile.mkdtemp(), "all.manifest.json")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        with open(path, "w") as f:
            json.dump(with_pairs, f)
        rc, m = self.measure(manifest=path)
        self.assertEqual(rc, 0)
        self.assertNotIn("heldout_same_input", m)

    def test_a_pair_the_network_has_not_is_refused(self):
        for pairs in ("18/999", "18/18", "18-77", "a/77"):
            with self.subTest(pairs):
                self.assertEqual(self.measure("--same-input", pairs)[0], 2)


if __name__ == "__main__":
    unittest.main()
