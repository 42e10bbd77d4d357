"""Outside input of the ground-truth tool: a malformed MusicXML file is
reported by its own XML error, figured bass stays out of the truth, and
musicxml2ly's LilyPond input is prepared for the truth."""
import contextlib
import io
import os
import pickle
import tempfile
import unittest

from groundtruth.__main__ import main
from groundtruth.musicxml_reader import MalformedMusicXML, read_musicxml
from groundtruth.pipeline import lilypond_file_input
from groundtruth.verovio_svg import VerovioPage

MALFORMED = b"""<?xml version="1.0"?>
<score-partwise>
<part-list>
</score-partwise>
"""

# The shape of Verovio's SVG for a chord symbol and a figured bass (two
# figures, one with a sharp from the music font), under one measure.
VEROVIO_TEXTS = """<svg xmlns="http://www.w3.org/2000/svg" width="2000px" height="1000px">
<g class="system"><g class="measure" data-n="1"><g class="staff" data-n="1">
<g id="h1" class="harm"><text x="100" y="200" font-size="0px">
  <tspan class="text"><tspan font-size="40px">Am7</tspan></tspan></text></g>
<g id="h2" class="harm"><g id="f1" class="fb">
  <text x="300" y="400" font-size="0px"><tspan class="f"><tspan class="text"><tspan font-size="40px">6</tspan></tspan></tspan></text>
  <text x="300" y="450" font-size="0px"><tspan class="f"><tspan class="text"><tspan font-family="Leipzig" font-size="72px">\ue262</tspan><tspan font-size="40px">4</tspan></tspan></tspan></text>
</g></g>
</g></g></g></svg>
"""


class MalformedInput(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "broken.xml")
        with open(self.path, "wb") as f:
            f.write(MALFORMED)

    def tearDown(self):
        self.dir.cleanup()

    def test_the_error_names_file_line_and_the_parsers_message(self):
        for source, name in ((self.path, self.path), (MALFORMED, "<bytes>")):
            with self.assertRaises(MalformedMusicXML) as caught:
                read_musicxml(source)
            self.assertEqual(caught.exception.source, name)
            self.assertEqual(caught.exception.line, 4)
            self.assertIn("Opening and ending tag mismatch: part-list", str(caught.exception))
            self.assertTrue(str(caught.exception).startswith("%s:4: " % name))
        # It survives the trip back from a worker process.
        again = pickle.loads(pickle.dumps(caught.exception))
        self.assertEqual(str(again), str(caught.exception))

    def test_commands_report_the_files_own_error(self):
        err = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
            code = main(["engrave", self.path, "--out", os.path.join(self.dir.name, "out"), "--jobs", "1"])
        self.assertEqual(code, 1)
        self.assertIn("%s failed: %s:4: Opening and ending tag mismatch" % (self.path, self.path), err.getvalue())
        self.assertNotIn("pickle", err.getvalue())
        with self.assertRaises(SystemExit) as caught:
            main(["score", self.path, self.path])
        self.assertTrue(str(caught.exception.code).startswith(self.path + ":4: "))


class FiguredBass(unittest.TestCase):
    def test_figures_are_left_out_and_chord_symbols_kept(self):
        with tempfile.NamedTemporaryFile("w", suffix=".svg", encoding="utf-8", delete=False) as f:
            f.write(VEROVIO_TEXTS)
        try:
            page = VerovioPage(f.name)
        finally:
            os.unlink(f.name)
        texts = [(s["class"], s.get("text")) for s in page.symbols if "text" in s]
        self.assertEqual(texts, [("chord_symbol", "Am7")])


# The shape of musicxml2ly's output for a single-staff part and a piano part.
CONVERTED = r"""\version "2.24.1"
#(set-global-staff-size 19.5)
\header { }
PartPOneVoiceOne = \relative g' { g2 }
PartPTwoVoiceOne = \relative c' { c2 \change Staff = "2" c,2 }

% The score definition
\score {
    <<
        \new Staff
        <<
            \context Staff << \context Voice = "PartPOneVoiceOne" { \PartPOneVoiceOne } >>
        >>
        \new StaffGroup <<
        \new PianoStaff
        <<
            \context Staff = "1" << \context Voice = "PartPTwoVoiceOne" { \PartPTwoVoiceOne } >>
            \context Staff = "2" << >>
        >>
        \new TabStaff \with { stringTunings = #guitar-tuning } << >>
        >>
    >>
    \layout {}
}
"""


class LilyPondFromMusicXML(unittest.TestCase):
    def test_staves_numbered_from_the_top_and_marks_included(self):
        text = lilypond_file_input(CONVERTED, {"paper": "letter", "staff_size": 18, "spacing_system": 4})
        lines = text.splitlines()
        self.assertEqual(lines[:3], ['\\version "2.24.1"', '\\include "symbol_attributes.ily"',
                                     "#(set-global-staff-size 18)"])
        self.assertNotIn("19.5", text)
        score = text.split("% The score definition")[1]
        self.assertEqual([l.strip().split("<<")[0].strip() for l in score.splitlines() if "Staff =" in l],
                         ['\\new Staff = "1"', '\\context Staff = "2"', '\\context Staff = "3"',
                          '\\new TabStaff = "4" \\with { stringTunings = #guitar-tuning }'])
        self.assertIn("\\new StaffGroup <<", score)
        # the staff the music is in, without a name, is left as it is
        self.assertIn('\\context Staff << \\context Voice = "PartPOneVoiceOne"', score)
        self.assertIn('#(set-paper-size "letter")', text)
        self.assertIn("system-system-spacing.basic-distance = #12", text)


if __name__ == "__main__":
    unittest.main()
