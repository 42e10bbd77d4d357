"""The committed golden pages: every truth box lies on the ink of its page,
and the boxes count what the page's score contains."""
import base64
import io
import os
import subprocess
import tempfile
import unittest

import numpy as np

import support
from groundtruth.musicxml_reader import read_musicxml
from groundtruth.model import Score
from groundtruth.pipeline import _save_embedded_fonts
from groundtruth.raster import fontconfig_env, rasterize_svg, read_ink
from groundtruth.truth import build_page_truth

SOLID = {"notehead_filled": 0.5, "augmentation_dot": 0.4}
# Below 300 dpi thin ink falls under the bilevel threshold where the truth,
# taken from the glyph's outline, still has it: a dot is a disc of five or
# six pixels that loses its rim (of the dots on Verovio's pages of seeds 1-12
# a fifth fill 0.4 of their box or less at 200 dpi, the least 0.32, and none
# at 300 dpi, the least 0.43), and a sharp's or flat's stem, thinner than a
# pixel, can vanish over its whole length (47 of the 6,543 glyph boxes on
# those pages, every one a sharp or flat, reach 3 to 16 pixels past their
# ink at 200 dpi, none at 300 dpi).
LOW_DPI = 300
SOLID_LOW_DPI = {"notehead_filled": 0.5, "augmentation_dot": 0.3}
THIN_STEMMED = ("sharp", "flat")


def ink_of(path, truth):
    return read_ink(os.path.join(os.path.dirname(path), truth["images"]["bilevel"]))


class GoldenTest(unittest.TestCase):
    def setUp(self):
        self.pages = support.golden_truths()
        self.assertGreaterEqual(len(self.pages), 4, "golden set missing")

    def test_both_engravers_are_covered(self):
        self.assertEqual({t["engraver"] for _, t in self.pages}, {"verovio", "lilypond"})

    def test_images_match_the_truth_header(self):
        for path, truth in self.pages:
            ink = ink_of(path, truth)
            self.assertEqual(ink.shape, (truth["height"], truth["width"]), path)

    def test_every_box_lies_on_ink(self):
        for path, truth in self.pages:
            ink = ink_of(path, truth)
            scan = truth["variant"] == "scan"
            for sym in truth["symbols"]:
                x0, y0, x1, y1 = sym["bbox"]
                self.assertTrue(0 <= x0 < x1 <= truth["width"] and 0 <= y0 < y1 <= truth["height"],
                                "%s symbol %d" % (path, sym["id"]))
                region = ink[y0:y1, x0:x1]
                self.assertTrue(region.any(), "%s: %s %d has no ink" % (path, sym["class"],
                                                                          sym["id"]))
                need = (SOLID if truth["dpi"] >= LOW_DPI else SOLID_LOW_DPI).get(sym["class"])
                if need:
                    # solid shapes fill their box: a shifted box would not
                    need = need * (0.6 if scan else 1.0)
                    self.assertGreater(region.mean(), need, "%s: %s %d" % (path, sym["class"],
                                                                            sym["id"]))

    def test_boxes_are_tight_on_clean_pages(self):
        """The ink of a notehead, rest or clef reaches every side of its box."""
        kinds = ("notehead_", "rest_", "clef_", "sharp", "flat", "flag_")
        for path, truth in self.pages:
            if truth["variant"] != "clean":
                continue
            ink = ink_of(path, truth)
            for sym in truth["symbols"]:
                if not sym["class"].startswith(kinds):
                    continue
                if truth["dpi"] < LOW_DPI and sym["class"].startswith(THIN_STEMMED):
                    continue
                x0, y0, x1, y1 = sym["bbox"]
                region = ink[y0:y1, x0:x1]
                rows = np.flatnonzero(region.any(axis=1))
                cols = np.flatnonzero(region.any(axis=0))
                self.assertLessEqual(rows[0], 2, "%s %s %d top" % (path, sym["class"], sym["id"]))
                self.assertGreaterEqual(rows[-1], region.shape[0] - 3, "%s %d" % (path, sym["id"]))
                self.assertLessEqual(cols[0], 2, "%s %s %d left" % (path, sym["class"], sym["id"]))
                self.assertGreaterEqual(cols[-1], region.shape[1] - 3, "%s %d" % (path, sym["id"]))

    def test_counts_match_the_score(self):
        for path, truth in self.pages:
            score = read_musicxml(os.path.join(os.path.dirname(path), truth["musicxml"]))
            counts = truth["counts"]
            notes = sum(len(m.notes) for p in score.parts for m in p.measures)
            rests = sum(len(m.rests) for p in score.parts for m in p.measures)
            drawn_notes = sum(v for k, v in counts.items() if k.startswith("notehead_"))
            drawn_notes += counts.get("fret_number", 0)
            self.assertEqual(drawn_notes, notes, path)
            self.assertEqual(sum(v for k, v in counts.items() if k.startswith("rest_")), rests, path)
            # one clef at the start of every staff, plus one for every clef change: drawn
            # where it happens, or at the end of the system before (a courtesy clef)
            changes = sum(len(m.clefs) for p in score.parts for m in p.measures[1:])
            clefs = sum(v for k, v in counts.items() if k.startswith("clef_"))
            self.assertEqual(clefs, len(truth["staves"]) + changes, path)
            # every staff has one barline (thin, thick or a pair) per measure on its system,
            # besides the line that joins the staves at the start of a system
            for staff in truth["staves"]:
                first, last = truth["systems"][staff["system"]]["measures"]
                xs = sorted((s["bbox"][0] + s["bbox"][2]) / 2 for s in truth["symbols"]
                            if s["staff"] == staff["index"] and s["class"].startswith("barline")
                            and not s.get("connector") and s.get("role") != "system_start")
                groups = 0
                last_x = None
                for x in xs:
                    if last_x is None or x - last_x > 1.5 * staff["staff_space"]:
                        groups += 1
                    last_x = x
                self.assertEqual(groups, last - first + 1, "%s staff %d" % (path, staff["index"]))

    def test_notes_carry_pitch_duration_and_a_plausible_position(self):
        steps = "CDEFGAB"
        for path, truth in self.pages:
            if truth["variant"] != "clean":
                continue
            by_staff = {}
            for sym in truth["symbols"]:
                if not sym["class"].startswith("notehead_"):
                    continue
                self.assertIn("pitch", sym)
                self.assertIn(sym["duration"]["type"], ("whole", "half", "quarter", "eighth",
                                                        "16th", "32nd", "64th"))
                p = sym["pitch"]
                diatonic = p["octave"] * 7 + steps.index(p["step"])
                by_staff.setdefault((sym["staff"], sym.get("measure")), []).append(
                    (diatonic, sym["staff_position"]))
            # within a staff and measure (one clef), higher pitch means higher on the staff:
            # staff position + diatonic index is constant
            for key, items in by_staff.items():
                sums = {d + pos for d, pos in items}
                self.assertEqual(len(sums), 1, "%s staff/measure %s: %s" % (path, key, items))


class PixelScaleTest(unittest.TestCase):
    """The truth is scaled onto the page's pixels as the rasteriser scales
    the drawing: across and down apart, each to whole pixels."""

    def test_a_line_at_the_foot_of_an_a4_page_lies_on_its_ink(self):
        # A4 at 300 dpi: 2480.3 x 3507.9 pixels drawn into 2480 x 3508; one
        # scale for both put this line 0.45 px above its ink
        cw, ch, width, height = 2100.0, 2970.0, 2480, 3508
        y, thickness = 2600.0, 1.8
        with tempfile.TemporaryDirectory() as tmp:
            svg = os.path.join(tmp, "page.svg")
            with open(svg, "w", encoding="utf-8") as f:
                f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g">'
                        '<rect width="100%%" height="100%%" fill="white"/>'
                        '<rect x="200" y="%g" width="1700" height="%g" fill="black"/></svg>'
                        % (cw, ch, y - thickness / 2, thickness))
            grey = rasterize_svg(svg, width, height)
        truth = build_page_truth([], {(0, 1): [(y, 200.0, 1900.0, thickness)]}, cw, ch, width, height,
                                 {}, Score(), {"variant": "clean"})
        ink = 255.0 - grey[:, 1000].astype(float)
        middle = float((np.arange(len(ink)) + 0.5) @ ink / ink.sum())
        self.assertAlmostEqual(truth["staves"][0]["line_y"][0], middle, delta=0.05)
        self.assertAlmostEqual(truth["staves"][0]["line_thickness"], ink.sum() / 255.0, delta=0.05)


class EmbeddedFontTest(unittest.TestCase):
    """A font the engraver embeds in its SVG as WOFF2 (Verovio's music font,
    used in chord symbols and metronome marks) is drawn with its own glyphs."""

    def test_text_in_an_embedded_woff2_font_is_drawn_as_in_the_installed_font(self):
        try:
            from fontTools import subset
            from fontTools.ttLib import TTFont
        except ImportError:
            raise support.missing("fontTools")
        # A serif face under a name of its own: a text whose font is not
        # used falls back to the default sans face
        source = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Serif"], capture_output=True,
                                text=True).stdout.strip()
        if "DejaVuSerif" not in source:
            raise support.missing("DejaVu Serif")
        font = TTFont(source)
        subsetter = subset.Subsetter()
        subsetter.populate(text="Ab6")
        subsetter.subset(font)
        for record in font["name"].names:
            if record.nameID in (1, 4, 16):
                record.string = "QvEmbedded"
        font.flavor = "woff2"
        data = io.BytesIO()
        font.save(data)
        page = ('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100"><style>'
                "@font-face { font-family: 'QvEmbedded';\n src: url(data:application/font-woff2;"
                "charset=utf-8;base64,%s) format('woff2'); }</style>"
                '<text x="20" y="70" font-family="%%s" font-size="60px">Ab6</text></svg>'
                % base64.b64encode(data.getvalue()).decode())
        with tempfile.TemporaryDirectory() as tmp:
            fonts = os.path.join(tmp, "fonts")
            os.makedirs(fonts)
            ink = {}
            for family in ("QvEmbedded", "DejaVu Serif"):
                svg = os.path.join(tmp, "page.svg")
                with open(svg, "w", encoding="utf-8") as f:
                    f.write(page % family)
                _save_embedded_fonts(svg, fonts)
                ink[family] = rasterize_svg(svg, 400, 100, fontconfig_env(fonts)) < 128
        # Drawn in another face, the letters differ in hundreds of pixels
        # (and a sign that only the music font has becomes a box of its hex
        # code)
        self.assertGreater(ink["DejaVu Serif"].sum(), 500)
        self.assertLess((ink["QvEmbedded"] != ink["DejaVu Serif"]).sum(), 20)


if __name__ == "__main__":
    unittest.main()
