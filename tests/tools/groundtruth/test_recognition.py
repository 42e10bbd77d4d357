"""The recognition benchmark's scoring: parts laid side by side, a page's
measures taken from the truth, and the figures a known edit lowers."""
import os
import tempfile
import unittest

from lxml import etree

from groundtruth.generator import generate_score
from groundtruth.musicxml_writer import score_to_musicxml
from groundtruth.recognition import evaluate_page, music_kind, target_groups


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


if __name__ == "__main__":
    unittest.main()
