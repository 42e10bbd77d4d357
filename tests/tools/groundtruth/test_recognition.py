"""The recognition benchmark's scoring: parts laid side by side, a page's
measures taken from the truth, and the figures a known edit lowers."""
import os
import tempfile
import unittest

from lxml import etree

from groundtruth.generator import generate_score
from groundtruth.musicxml_writer import score_to_musicxml
from groundtruth.recognition import evaluate_page, music_kind, read_split, set_name, split_of, target_groups


class RecognitionBenchmarkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.xml = score_to_musicxml(generate_score(12, measures=6))  # a choir: several parts
        cls.truth_path = cls.write("truth.musicxml", cls.xml)
        cls.truth = {"systems": [{"index": 0, "staves": [0], "measures": [1, 6]}], "layout": "choir"}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def write(cls, name, data):
        path = os.path.join(cls.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def edited(self, name, edit):
        root = etree.fromstring(self.xml)
        edit(root)
        return self.write(name, etree.tostring(root))

    def test_the_truth_scores_one_and_every_part_counts(self):
        e = evaluate_page(self.truth_path, self.truth, self.truth_path)
        root = etree.fromstring(self.xml)
        self.assertEqual(e["notes"]["truth"], len(root.xpath("//note[not(rest)][not(grace)]")))
        self.assertEqual(e["notes"]["f1"], 1.0)
        self.assertEqual(e["notes_step"]["f1"], 1.0)
        for kind, counted in e["kinds"].items():
            self.assertEqual(counted["found"], counted["truth"], kind)
        self.assertGreater(e["kinds"]["texts"]["truth"], 0)  # the choir's lyrics

    def test_a_longer_first_note_moves_the_onsets_after_it_but_not_the_pitches(self):
        def lengthen(root):
            note = root.xpath("//part[1]/measure[1]/note[not(rest)][not(chord)]")[0]
            duration = note.find("duration")
            duration.text = str(int(duration.text) * 2)
        e = evaluate_page(self.truth_path, self.truth, self.edited("longer.musicxml", lengthen))
        self.assertLess(e["notes"]["true_positives"], e["notes"]["truth"])
        self.assertEqual(e["notes_pitch"]["true_positives"], e["notes"]["truth"])
        self.assertEqual(e["notes_duration"]["true_positives"], e["notes"]["truth"] - 1)

    def test_a_page_counts_only_its_own_measures_and_no_score_finds_nothing(self):
        first_two = {"systems": [{"index": 0, "staves": [0], "measures": [1, 2]}], "layout": "choir"}
        whole = evaluate_page(self.truth_path, self.truth, None)
        page = evaluate_page(self.truth_path, first_two, None)
        self.assertLess(page["notes"]["truth"], whole["notes"]["truth"])
        self.assertEqual(page["notes"]["true_positives"], 0)
        self.assertEqual(page["kinds"]["rests"]["found"], 0)
        # A page with no system on it (MuseScore leaves a blank first page)
        # shows no measure: none of the score's notes is counted there.
        blank = evaluate_page(self.truth_path, {"systems": [], "layout": "choir"}, None)
        self.assertEqual(blank["notes"]["truth"], 0)

    def test_a_key_restating_the_one_in_force_is_no_key_to_find(self):
        # The second measure turns to the relative minor: the same key
        # signature, printed again, which a score holds as the one key.
        def restate(root):
            key = root.xpath("//part[1]/measure[1]/attributes/key")[0]
            again = etree.fromstring(etree.tostring(key))
            mode = again.find("mode")
            if mode is None:
                mode = etree.SubElement(again, "mode")
            mode.text = "minor"
            attributes = etree.Element("attributes")
            attributes.append(again)
            root.xpath("//part[1]/measure[2]")[0].insert(0, attributes)
        restated = self.edited("restated.musicxml", restate)
        e = evaluate_page(restated, self.truth, self.truth_path)
        plain = evaluate_page(self.truth_path, self.truth, self.truth_path)
        self.assertEqual(e["kinds"]["keys"], plain["kinds"]["keys"])
        self.assertEqual(e["kinds"]["keys"]["found"], e["kinds"]["keys"]["truth"])

    def test_every_parts_key_counts_on_each_of_its_staves(self):
        # The second part's key lost (as a staff taken for tablature loses
        # it), and the parts' staves grouped into one part, as a recognised
        # score may group them.
        def lose(root):
            key = root.xpath("//part[2]/measure[1]/attributes/key")[0]
            key.getparent().remove(key)
        e = evaluate_page(self.truth_path, self.truth, self.edited("lost.musicxml", lose))
        keys = e["kinds"]["keys"]
        self.assertEqual(keys["found"], keys["truth"] - 1)
        parts = len(etree.fromstring(self.xml).xpath("//part"))
        self.assertGreaterEqual(keys["truth"], parts)

        def group(root):
            first = root.xpath("//part")[0]
            staves = etree.SubElement(first.xpath("measure[1]/attributes")[0], "staves")
            staves.text = str(parts)
            for other in root.xpath("//part")[1:]:
                other.getparent().remove(other)
        grouped = evaluate_page(self.truth_path, self.truth, self.edited("grouped.musicxml", group))
        self.assertEqual(grouped["kinds"]["keys"]["found"], keys["truth"])

    def test_kinds_of_music(self):
        staves = [{"index": 0, "part": "P1"}, {"index": 1, "part": "P1"}, {"index": 2, "part": "P2"}]
        cases = [({"layout": "single"}, "monophonic"), ({"layout": "piano"}, "piano"),
                 ({"layout": "choir"}, "other"),
                 ({"layout": "file", "staves": staves, "systems": [{"staves": [0]}]}, "monophonic"),
                 ({"layout": "file", "staves": staves, "systems": [{"staves": [0, 1]}]}, "piano"),
                 ({"layout": "file", "staves": staves, "systems": [{"staves": [1, 2]}]}, "other")]
        for truth, kind in cases:
            self.assertEqual(music_kind(truth), kind, truth)

    def test_target_groups_of_pages_read_bilevel_and_grey(self):
        cases = [("b piano verovio 300dpi clean", ["target: piano 300dpi clean"]),
                 ("b piano verovio 300dpi clean grey", ["target: piano 300dpi clean"]),
                 ("b other lilypond 200dpi scan grey", ["target: every scan-like page"]),
                 ("b other lilypond 300dpi clean", [])]
        for name, groups in cases:
            self.assertEqual(target_groups(name), groups, name)


class SplitTest(unittest.TestCase):
    """Pages named held-out or training by the committed split, and the
    groups their figures are pooled in."""

    def write_split(self, text):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "split.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_files_and_seeds_of_each_part(self):
        split = read_split(self.write_split("# comment\nheld-out-seeds 7001-7003, 7010\n"
                                            "held-out 23a-Tuplets\ntraining 01a-Pitches-Pitches  # why\n"))
        cases = [({"layout": "file", "score": "f-23a-Tuplets"}, "held-out"),
                 ({"layout": "file", "score": "f-01a-Pitches-Pitches"}, "training"),
                 ({"layout": "file", "score": "f-99z-Unknown"}, "unlisted"),
                 ({"layout": "piano", "seed": 7002}, "held-out"), ({"layout": "piano", "seed": 7010}, "held-out"),
                 ({"layout": "choir", "seed": 7004}, "training"), ({"layout": "single", "seed": 12}, "training")]
        for truth, part in cases:
            self.assertEqual(split_of(truth, split), part, truth)
        self.assertIsNone(split_of(cases[0][0], None))

    def test_a_line_of_no_known_form_names_the_file_and_line(self):
        path = self.write_split("held-out 23a-Tuplets\nheldout 01a\n")
        with self.assertRaisesRegex(ValueError, r"split.txt:2: .*heldout 01a"):
            read_split(path)

    def test_set_names_and_groups_carry_the_part(self):
        split = read_split(self.write_split("held-out 23a-Tuplets\n"))
        truth = {"layout": "file", "score": "f-23a-Tuplets", "engraver": "musescore", "dpi": 300,
                 "variant": "scan", "staves": [{"index": 0}], "systems": [{"staves": [0]}]}
        name = set_name("build/suite", truth, split)
        self.assertEqual(name, "held-out suite monophonic musescore 300dpi scan")
        self.assertEqual(target_groups(name), ["held-out: musescore scan", "held-out: musescore scan monophonic",
                                               "held-out: every scan page"])

    def test_the_committed_split_names_every_suite_file_once(self):
        here = os.path.dirname(os.path.abspath(__file__))
        root = os.path.abspath(os.path.join(here, "..", "..", ".."))
        split = read_split(os.path.join(root, "tools", "groundtruth", "split.txt"))
        self.assertFalse(split["held-out"] & split["training"])
        suite = os.path.join(root, "..", "shared", "data", "musicxml-suite")
        names = {os.path.splitext(n)[0] for n in os.listdir(suite) if n.endswith((".xml", ".musicxml"))}
        self.assertEqual(split["held-out"] | split["training"], names)


if __name__ == "__main__":
    unittest.main()
