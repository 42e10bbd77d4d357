"""The trainer's manifest figures for classes that are one input with
another, or answered with a class the text line corrects into it: such
answers count as right beside the strict figure, measured on the committed
character weights and CI windows."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from ci_windows import read_samples, write_samples

TRAIN = os.environ.get("GLYPHON_TRAIN", "")
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
WEIGHTS = os.path.join(ROOT, "Source", "Recognition", "Glyphon", "weights")
WINDOWS = os.path.join(ROOT, "tests", "Recognition", "Glyphon", "heldout", "all.glys")
ONE, I, L, BAR = 18, 42, 77, 93  # class codes of '1', 'I', 'l', '|'
HYPHEN, UNDERSCORE, SMALL_O, CAPITAL_O, SMALL_A = 14, 64, 80, 48, 66  # '-', '_', 'o', 'O', 'a'


def run_trainer(test, *arguments):
    """glyphon_train on the character network into a fresh folder: its exit
    code and, when it succeeded, the manifest it wrote."""
    out = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, out)
    done = subprocess.run([TRAIN, "--net", "all", "--out", out, *arguments], capture_output=True, text=True)
    if done.returncode:
        return done.returncode, None
    with open(os.path.join(out, "all.manifest.json")) as f:
        return 0, json.load(f)


class SameInputFigures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # CTest registers this test only where the trainer is built and names it here.
        if not os.path.isfile(TRAIN):
            raise AssertionError("GLYPHON_TRAIN does not name the built glyphon_train: %r" % TRAIN)

    def measure(self, *extra, manifest=None):
        return run_trainer(self, "--measure", os.path.join(WEIGHTS, "all.bin"), "--manifest",
                           manifest or os.path.join(WEIGHTS, "all.manifest.json"), "--heldout", WINDOWS,
                           "--threads", "2", *extra)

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

    def test_answers_the_line_corrects_count_one_way_with_the_one_input_pairs(self):
        rc, m = self.measure("--same-input", "18/77=serif", "--line-corrections", "80>48=raised;14>64=on the base line")
        self.assertEqual(rc, 0)
        codes = m["class_codes"]
        row = lambda code: m["heldout_confusion"][codes.index(code)]
        figures = m["heldout_line_corrections"]
        per_class = figures["accuracy_per_class_corrected"]
        self.assertEqual(len(per_class), len(codes))
        # an o answered on an O window counts, an O on an o window does not
        also_right = {CAPITAL_O: [SMALL_O], UNDERSCORE: [HYPHEN], ONE: [L], L: [ONE]}
        right = total = 0
        for i, code in enumerate(codes):
            r = row(code)
            inside = r[i] + sum(r[codes.index(p)] for p in also_right.get(code, []))
            right, total = right + inside, total + sum(r)
            self.assertAlmostEqual(per_class[i], inside / sum(r), msg=code)
        self.assertAlmostEqual(figures["accuracy_corrected"], right / total)
        self.assertAlmostEqual(figures["class_mean_corrected"], sum(per_class) / len(per_class))
        for code in (SMALL_O, HYPHEN, SMALL_A):
            self.assertAlmostEqual(per_class[codes.index(code)], m["heldout_accuracy_per_class"][codes.index(code)])
        # only the corrected classes are listed, each with its strict figure beside
        entries = {c["code"]: c for c in figures["classes"]}
        self.assertEqual(sorted(entries), [CAPITAL_O, UNDERSCORE])
        self.assertEqual(entries[CAPITAL_O]["corrected_from"], [SMALL_O])
        self.assertAlmostEqual(entries[CAPITAL_O]["accuracy"], m["heldout_accuracy_per_class"][codes.index(CAPITAL_O)])
        self.assertEqual(figures["pairs"][1], {"codes": [HYPHEN, UNDERSCORE], "how": "on the base line"})

    def test_measuring_without_pairs_drops_the_old_figures(self):
        _, with_pairs = self.measure("--same-input", "18/77=x", "--line-corrections", "80>48=x")
        path = os.path.join(tempfile.mkdtemp(), "all.manifest.json")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        with open(path, "w") as f:
            json.dump(with_pairs, f)
        rc, m = self.measure(manifest=path)
        self.assertEqual(rc, 0)
        self.assertNotIn("heldout_same_input", m)
        self.assertNotIn("heldout_line_corrections", m)

    def test_each_page_set_gives_its_windows_per_class(self):
        rc, m = self.measure()
        self.assertEqual(rc, 0)
        sets = m["heldout_page_sets"]
        self.assertGreater(len(sets), 1)  # the CI windows come from several page sets
        totals = [0] * len(m["class_codes"])
        for s in sets:
            counts = s["samples_per_class"]
            self.assertEqual(len(counts), len(m["class_codes"]))
            self.assertEqual(sum(counts), s["samples"])
            for c, (n, accuracy) in enumerate(zip(counts, s["accuracy_per_class"])):
                totals[c] += n
                if n == 0:
                    self.assertIsNone(accuracy)
                else:  # a whole number of the set's windows read right
                    self.assertAlmostEqual(accuracy * n, round(accuracy * n), places=6)
        self.assertEqual(totals, m["heldout_samples_per_class"])

    def test_a_pair_the_network_has_not_is_refused(self):
        for option, pairs in (("--same-input", "18/999"), ("--same-input", "18/18"), ("--same-input", "18-77"),
                              ("--same-input", "a/77"), ("--line-corrections", "80>999"), ("--line-corrections", "80>80"),
                              ("--line-corrections", "80/48"), ("--line-corrections", "o>48")):
            with self.subTest(option=option, pairs=pairs):
                self.assertEqual(self.measure(option, pairs)[0], 2)


class TrainingOptions(unittest.TestCase):
    """--boost draws named classes more often and --average tries the mean of
    the last epochs' weights; the manifest says what was done."""

    def train(self, *extra):  # a later --epochs or --train in extra wins
        return run_trainer(self, "--train", WINDOWS, "--heldout", WINDOWS, "--epochs", "1", "--epoch-samples", "64",
                           "--threads", "1", *extra)

    def test_the_boosted_classes_are_recorded(self):
        rc, m = self.train("--boost", "62=3,65=2.5")
        self.assertEqual(rc, 0)
        self.assertEqual(m["training"]["class_boost"], {"62": 3, "65": 2.5})
        _, plain = self.train()
        self.assertNotIn("class_boost", plain["training"])

    def test_the_averaged_weights_are_the_result_without_a_selection(self):
        rc, m = self.train("--epochs", "3", "--average", "2")
        self.assertEqual(rc, 0)
        self.assertEqual((m["training"]["averaged_epochs"], m["training"]["averaged_chosen"]), (2, True))
        for average in ("4", "-1"):  # more epochs than trained, or none
            with self.subTest(average):
                self.assertEqual(self.train("--epochs", "3", "--average", average)[0], 2)

    def test_the_checkpoint_can_be_chosen_with_the_line_corrections_counted(self):
        # validation and held-out windows are one file here, so the chosen weights' figures must agree
        rc, m = self.train("--epochs", "2", "--checkpoint", "1", "--validation", WINDOWS, "--select", "corrected-class-mean",
                           "--same-input", "18/77=x", "--line-corrections", "80>48=raised;14>64=on the base line")
        self.assertEqual(rc, 0)
        self.assertIn("line's corrections", m["training"]["checkpoint_selection"])
        self.assertAlmostEqual(m["validation_class_mean_accuracy_corrected"],
                               m["heldout_line_corrections"]["class_mean_corrected"], places=6)
        per_class = [a for a in m["heldout_accuracy_per_class"] if a is not None]
        self.assertAlmostEqual(m["validation_class_mean_accuracy"], sum(per_class) / len(per_class), places=6)
        _, plain = self.train("--validation", WINDOWS, "--select", "class-mean")
        self.assertNotIn("validation_class_mean_accuracy_corrected", plain)
        self.assertEqual(self.train("--validation", WINDOWS, "--select", "corrected")[0], 2)

    def test_windows_without_ink_are_left_out_of_training(self):
        path = os.path.join(tempfile.mkdtemp(), "mixed.glys")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        records = read_samples(WINDOWS)[:3]
        blank = records[0][:4] + bytes([255]) * 420 + bytes([128]) + bytes([255]) * 420  # faint: 128 is no ink
        write_samples(path, records + [blank])
        rc, m = self.train("--train", path, "--inked")
        self.assertEqual(rc, 0)
        self.assertEqual((m["training_samples"], m["training_samples_without_ink_left_out"]), (3, 1))
        _, kept = self.train("--train", path)
        self.assertEqual(kept["training_samples"], 4)
        self.assertNotIn("training_samples_without_ink_left_out", kept)

    def test_a_wrong_boost_is_refused(self):
        for boost in ("999=2", "62=0", "62=-1", "62", "62=2x", "=2", ""):
            with self.subTest(boost):
                self.assertEqual(self.train("--boost", boost)[0], 2)


if __name__ == "__main__":
    unittest.main()
