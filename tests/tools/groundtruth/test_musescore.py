"""MuseScore's SVG pages read into truth: staves and systems from the staff
lines and the measure positions, a barline that joins staves cut into one
piece per staff and connectors, and each symbol's staff and measure. The
pages are MuseScore 3's engravings of the suite's piano staff (a training
file) in its default music font and in its handwritten-style one, whose
outlines differ, committed beside this test so that it runs without
MuseScore."""
import os
import unittest

from groundtruth.musescore_svg import MuseScorePage, read_measure_positions
from groundtruth.truth import build_page_truth
from groundtruth.model import Part, Score

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "musescore")


class PageChecks:
    """The checks of one page; ENGRAVER names its files."""
    ENGRAVER = None

    @classmethod
    def setUpClass(cls):
        svg = os.path.join(HERE, "f-43a-PianoStaff-%s-p1.svg" % cls.ENGRAVER)
        mpos = os.path.join(HERE, "f-43a-PianoStaff-%s.mpos" % cls.ENGRAVER)
        page = MuseScorePage(svg, 0, read_measure_positions(mpos), [1])
        score = Score(title="", layout="file", parts=[Part(id="P1", name="Piano", staves=2)])
        # A4 at 300 dpi, as the pipeline rasterises it
        cls.truth = build_page_truth(page.symbols, page.staff_lines, page.width, page.height, 2480, 3508, {},
                                     score, {"engraver": cls.ENGRAVER})

    def of(self, cls):
        return [s for s in self.truth["symbols"] if s["class"] == cls]

    def test_two_staves_of_one_part_in_one_system(self):
        staves = self.truth["staves"]
        self.assertEqual([(s["lines"], s["part"], s["staff_in_part"]) for s in staves], [(5, "P1", 1), (5, "P1", 2)])
        self.assertAlmostEqual(staves[0]["staff_space"], 25 * 2480 / 2976.38, places=1)
        self.assertEqual(self.truth["systems"], [{"index": 0, "staves": [0, 1], "measures": [1, 1]}])

    def test_barlines_cut_per_staff_with_the_connector_between(self):
        thin = self.of("barline_thin")
        start = sorted((s for s in thin if s["bbox"][0] < 200), key=lambda s: s["bbox"][1])
        self.assertEqual([(s["staff"], bool(s.get("connector"))) for s in start], [(0, False), (0, True), (1, False)])
        for piece, staff in ((start[0], 0), (start[2], 1)):
            lines = self.truth["staves"][staff]["line_y"]
            self.assertLessEqual(abs(piece["bbox"][1] - lines[0]), 1.5)
            self.assertLessEqual(abs(piece["bbox"][3] - lines[-1]), 1.5)
        self.assertEqual([s["staff"] for s in self.of("barline_thick")], [1])

    def test_symbols_get_their_staff_measure_and_kind(self):
        self.assertEqual(len(self.of("brace")), 1)
        self.assertEqual(sorted(s["staff"] for s in self.of("clef")), [0, 1])
        self.assertEqual([s.get("role") for s in self.of("clef")], ["clef", "clef"])
        heads = self.of("notehead_whole")
        self.assertEqual(sorted(s["staff"] for s in heads), [0, 1])
        self.assertTrue(all(s.get("measure") == 1 for s in heads))


class MuseScorePageTest(PageChecks, unittest.TestCase):
    ENGRAVER = "musescore"


class MuseScoreJazzFontPageTest(PageChecks, unittest.TestCase):
    ENGRAVER = "musescore-jazz"


if __name__ == "__main__":
    unittest.main()
