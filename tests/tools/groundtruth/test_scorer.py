"""The scorer: a score compared with itself scores 1 everywhere, and known
edits lower exactly the figures they should."""
import unittest

from lxml import etree

from groundtruth.generator import generate_score
from fractions import Fraction

from groundtruth.musicxml_reader import MeasureContent, PartContent, ScoreContent, read_musicxml
from groundtruth.musicxml_writer import score_to_musicxml
from groundtruth.scorer import align_measures, compare, levenshtein


def edited(xml: bytes, edit):
    root = etree.fromstring(xml)
    edit(root)
    return etree.tostring(root)


def counts(root, xpath):
    return len(root.xpath(xpath))


class ScorerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xml = score_to_musicxml(generate_score(12, measures=10))  # a choir with lyrics
        cls.truth = read_musicxml(cls.xml)
        root = etree.fromstring(cls.xml)
        cls.n_notes = counts(root, "//note[not(rest)]")
        cls.n_rests = counts(root, "//note[rest]")
        cls.n_measures = counts(root, "//measure")

    def summary(self, xml):
        return compare(self.truth, read_musicxml(xml))["summary"]

    def test_identical_scores_score_one(self):
        s = self.summary(self.xml)
        for key in ("notes", "rests", "barlines"):
            self.assertEqual((s[key]["precision"], s[key]["recall"], s[key]["f1"]), (1, 1, 1), key)
        self.assertEqual((s["clef_accuracy"], s["key_accuracy"], s["time_accuracy"]), (1, 1, 1))
        self.assertEqual((s["lyrics"]["cer"], s["text"]["cer"]), (0, 0))
        self.assertEqual(s["staff_detection"]["accuracy"], 1)

    def test_a_moved_note_costs_one_note(self):
        def move(root):
            step = root.xpath("//note[pitch][not(chord)]/pitch/step")[5]
            step.text = "C" if step.text != "C" else "D"
        s = self.summary(edited(self.xml, move))
        n = self.n_notes
        self.assertAlmostEqual(s["notes"]["recall"], (n - 1) / n, places=5)
        self.assertAlmostEqual(s["notes"]["precision"], (n - 1) / n, places=5)
        self.assertEqual(s["rests"]["f1"], 1)

    def test_a_missing_rest_costs_one_rest_and_no_note(self):
        def drop_rest(root):
            rest = root.xpath("//note[rest]")[0]
            forward = etree.Element("forward")
            etree.SubElement(forward, "duration").text = rest.findtext("duration")
            rest.addprevious(forward)
            rest.getparent().remove(rest)
        s = self.summary(edited(self.xml, drop_rest))
        m = self.n_rests
        self.assertAlmostEqual(s["rests"]["recall"], (m - 1) / m, places=5)
        self.assertEqual(s["rests"]["precision"], 1)
        self.assertEqual(s["notes"]["f1"], 1)

    def test_a_dropped_measure_costs_only_that_measure(self):
        dropped = {}

        def drop_measure(root):
            for part in root.iterfind("part"):
                m = part.findall("measure")[4]
                dropped[part.get("id")] = counts(m, ".//note[not(rest)]")
                part.remove(m)
        s = self.summary(edited(self.xml, drop_measure))
        lost = sum(dropped.values())
        self.assertGreater(lost, 0)
        self.assertAlmostEqual(s["notes"]["recall"], (self.n_notes - lost) / self.n_notes,
                               places=5)
        self.assertEqual(s["notes"]["precision"], 1)
        parts = len(dropped)
        self.assertAlmostEqual(s["barlines"]["recall"],
                               (self.n_measures - parts) / self.n_measures, places=5)
        self.assertGreater(s["lyrics"]["cer"], 0)

    def test_measures_alike_pair_in_order_from_the_start(self):
        # Six bars of whole rests, the key, clef and time in the first; the
        # recognised score has the first four. Pairing them from the end
        # would leave the first bar, and its key, clef and time, unpaired.
        def bars(n):
            ms = [MeasureContent(number=str(k + 1), rests=[(1, Fraction(0), Fraction(4))]) for k in range(n)]
            ms[0].keys, ms[0].clefs, ms[0].times = [(0,)], [(1, Fraction(0), "G", 2, 0)], [(4, 4)]
            return ScoreContent(parts=[PartContent(id="P1", name="", staves=1, measures=ms)])
        truth, found = bars(6), bars(4)
        self.assertEqual(align_measures(truth.parts[0].measures, found.parts[0].measures),
                         [(0, 0), (1, 1), (2, 2), (3, 3)])
        s = compare(truth, found)["summary"]
        self.assertEqual((s["clef_accuracy"], s["key_accuracy"], s["time_accuracy"]), (1, 1, 1))
        self.assertAlmostEqual(s["rests"]["recall"], 4 / 6, places=5)

    def test_tablature_notes_compare_by_sounding_pitch(self):
        # The truth writes a guitar's tablature at sounding pitch; the
        # recognised file writes it an octave up with the guitar's
        # transposition, and spells a fret's pitch with sharps. A fret read
        # wrong still misses, and notes without a fret keep their spelling.
        def page(transpose, notes):
            attributes = "<divisions>1</divisions>" + (
                f"<transpose><diatonic>0</diatonic><chromatic>0</chromatic>"
                f"<octave-change>{transpose}</octave-change></transpose>" if transpose else "")
            body = "".join(
                f"<note><pitch><step>{step}</step>{f'<alter>{alter}</alter>' if alter else ''}"
                f"<octave>{octave}</octave></pitch><duration>1</duration>"
                + (f"<notations><technical><string>{6 - fret // 100}</string><fret>{fret % 100}</fret>"
                   "</technical></notations>" if fret is not None else "") + "</note>"
                for step, alter, octave, fret in notes)
            return read_musicxml(("<score-partwise><part-list><score-part id='P1'/></part-list>"
                                  f"<part id='P1'><measure number='1'><attributes>{attributes}</attributes>"
                                  f"{body}</measure></part></score-partwise>").encode())
        truth = page(0, [("E", 0, 2, 0), ("B", -1, 2, 101), ("G", 0, 2, 3), ("B", -1, 3, None)])
        found = page(-1, [("E", 0, 3, 0), ("A", 1, 3, 101), ("G", 1, 3, 4), ("A", 1, 4, None)])
        s = compare(truth, found)["summary"]
        self.assertEqual((s["notes"]["true_positives"], s["notes"]["truth"]), (2, 4))

    def test_edit_distance(self):
        for a, b, d in (("", "", 0), ("abc", "", 3), ("Grüße", "Gruße", 1), ("kitten", "sitting", 3)):
            self.assertEqual(levenshtein(a, b), d)


if __name__ == "__main__":
    unittest.main()
