"""How the trainer labels its windows: the digits of one numeric time
signature are found together, and a compound numeral (3+2 over 8, whose plus
sign has no truth) is neither a numeral nor a whole signature; a dynamic
drawn letter by letter is one word, not a lone forte in each f; a character
of the synthetic text pages has the box of its ink, which is what the
program's text recogniser cuts; on the staff-group pages each bracket tip
has the box of its own ink where the tips of neighbouring and nested
brackets cross; a window the locators asked about takes its label from the
truth under it (the flags of the stem under a flag square's middle, the head
under a head candidate's); pages of one name in two folders of a corpus
list are each cut from their own image."""
import collections
import json
import os
import random
import tempfile
import unittest

import numpy as np

import locator_windows as L
import make_samples
import synth
import windows as W

SPACE = 20
LINES = [100, 120, 140, 160, 180]


def page(digits):
    """digits: (value, x, upper) on one staff, 22 x 38 pixels each."""
    symbols = []
    for value, x, upper in digits:
        top = 100 if upper else 140
        symbols.append({"class": "timesig_%d" % value, "bbox": [x, top, x + 22, top + 38], "staff": 0})
    staff = {"line_y": LINES, "line_y_right": LINES, "x_left": 0, "x_right": 1000, "staff_space": SPACE}
    return W.Page({"width": 1000, "height": 400, "staves": [staff], "symbols": symbols})


def labels(p):
    w = W.Windows(p, random.Random(1))
    W.time_signatures(p, w)
    numerals = [W.NETWORKS["timeSignNumbersNet"][label] for net, label, _ in w.items if net == "timeSignNumbersNet"]
    whole = [code for _, code in W.whole_time_signatures(p)]
    return numerals, whole


class TimeSignatureLabels(unittest.TestCase):
    def test_signatures(self):
        cases = [
            ("3/8", [(3, 300, True), (8, 300, False)], [174, 179], [131]),
            # positions across multiples of three spaces, where windows were once cut apart
            ("12/8: two abutting digits", [(1, 350, True), (2, 373, True), (8, 361, False)], [183, 179], [156]),
            # the 2 starts a space and a half after the 3, past the plus sign
            ("3+2/8", [(3, 340, True), (2, 392, True), (8, 366, False)], [171, 179], []),
            # the locator boxes the 3 with the 8 under it apart from the 2 past the plus sign
            ("3+2/8 with the 8 under the 3 only", [(3, 340, True), (2, 392, True), (8, 340, False)], [174, 179], []),
            ("2/4 then 3/4 two spaces and a half apart", [(2, 300, True), (4, 300, False),
                                                         (3, 372, True), (4, 372, False)], [173, 175, 174, 175],
             [128, 129]),
        ]
        for name, digits, numerals, whole in cases:
            with self.subTest(name):
                self.assertEqual(labels(page(digits)), (numerals, whole))


def dynamics_page(letters):
    """letters: (letter, x) on one staff, 16 x 20 pixels each, below the staff."""
    symbols = [{"class": "dynamic_" + letter, "bbox": [x, 220, x + 16, 240], "staff": 0} for letter, x in letters]
    staff = {"line_y": LINES, "line_y_right": LINES, "x_left": 0, "x_right": 1000, "staff_space": SPACE}
    return W.Page({"width": 1000, "height": 400, "staves": [staff], "symbols": symbols})


def musical_symbol_windows(p):
    w = W.Windows(p, random.Random(1))
    W.musical_symbols(p, w)
    # every symbol gives its own box and a jittered copy: keep the first of each
    return [(W.NETWORKS["musicalSymbolsNet"][label], box) for net, label, box in w.items[::2]]


class DynamicLabels(unittest.TestCase):
    def test_letters_that_abut_are_one_word(self):
        cases = [
            ("a lone f", [("f", 300)], [(133, (300, 220, 16, 20))]),
            ("s f z abutting: sforzando", [("s", 300), ("f", 315), ("z", 332)], [(137, (300, 220, 48, 20))]),
            # a word the network has no class for gives no window at all
            ("s f f z abutting", [("s", 300), ("f", 315), ("f", 330), ("z", 346)], []),
            ("f and p two spaces apart stay two dynamics", [("f", 300), ("p", 356)],
             [(133, (300, 220, 16, 20)), (111, (356, 220, 16, 20))]),
        ]
        for name, letters, windows in cases:
            with self.subTest(name):
                self.assertEqual(musical_symbol_windows(dynamics_page(letters)), windows)


class PageBounds(unittest.TestCase):
    def test_a_symbol_past_the_page_gives_no_window(self):
        # a system that ran past the page's foot: on the scan-like copy the
        # transform clips the box's foot to the page and leaves its top below it
        clefs = [[40, 100, 70, 180], [40, 420, 70, 500], [40, 420, 70, 400], [-5, 100, 25, 180]]
        staff = {"line_y": LINES, "line_y_right": LINES, "x_left": 0, "x_right": 1000, "staff_space": SPACE}
        p = W.Page({"width": 1000, "height": 400, "staves": [staff],
                    "symbols": [{"class": "clef_F", "bbox": b, "staff": 0} for b in clefs]})
        self.assertEqual([box for _, box in musical_symbol_windows(p)], [(40, 100, 30, 80)])


class SingleDigitWindows(unittest.TestCase):
    def test_every_tuplet_number_is_a_digit_or_none(self):
        numbers = ["tuplet_2", "tuplet_3", "tuplet_4", "tuplet_6", "tuplet_7", "tuplet_17", "tuplet_bracket"]
        staff = {"line_y": LINES, "line_y_right": LINES, "x_left": 0, "x_right": 1000, "staff_space": SPACE}
        p = W.Page({"width": 1000, "height": 400, "staves": [staff],
                    "symbols": [{"class": c, "bbox": [100 + 60 * k, 60, 120 + 60 * k, 88], "staff": 0}
                                for k, c in enumerate(numbers)]})
        w = W.Windows(p, random.Random(1))
        W.glyph_nets(p, w)
        labels = {box[0]: W.NETWORKS["SingleDigitsNet"][label] for net, label, box in w.items
                  if net == "SingleDigitsNet"}
        # the digit probe is a square of one and a half times the number's height about its middle
        self.assertEqual([labels.get(109 + 60 * k - 21) for k in range(len(numbers))],
                         [19, 20, 21, 171, 171, 171, None])


class CharacterWindows(unittest.TestCase):
    def test_a_character_whose_ink_the_image_lost_gives_no_window(self):
        chars = [("_", [100, 50, 130, 53]), ("`", [200, 40, 204, 45]), ("7", [300, 40, 316, 62])]
        truth = {"width": 400, "height": 100, "staves": [],
                 "symbols": [{"class": "char", "text": t, "bbox": b, "staff": None} for t, b in chars]}
        image = np.full((100, 400), 255, dtype=np.uint8)
        image[51:53, 100:130] = 40   # the underscore kept its ink
        image[40:45, 200:204] = 150  # the backtick is a light smudge: no pixel darker than 128
        # the 7 is gone

        def windows(cut_image):
            p = W.Page(truth)
            if cut_image is not None:
                p.cut_image = cut_image
            w = W.Windows(p, random.Random(3))
            W.characters(p, w)
            return [(net, box) for net, _, box in w.items]

        every = windows(None)  # without the image every character gives its windows
        self.assertLessEqual({100, 200, 300}, {box[0] for net, box in every if net == "all"})
        self.assertIn("digitRecognitionNet", {net for net, _ in every})
        kept = windows(image)
        self.assertEqual({net for net, _ in kept}, {"all"})
        # the underscore's windows are the same as without the check (the same random numbers drawn)
        self.assertEqual(kept, [(net, box) for net, box in every if net == "all" and abs(box[0] - 100) <= 1])
        self.assertTrue(kept)


class SyntheticTextBoxes(unittest.TestCase):
    def test_every_character_box_is_tight_around_its_ink(self):
        for mode in (False, "marks", "signs", "dashes"):
            grey, symbols = synth.text_page(random.Random(5), width=1200, height=500, rare=mode)
            self.assertGreater(len(symbols), 20)
            for s in symbols:
                x0, y0, x1, y1 = s["bbox"]
                ink = grey[y0:y1, x0:x1] < 128
                with self.subTest(mode=mode, char=s["text"], box=s["bbox"]):
                    # ink on every edge of the box: no margin of white (a hyphen
                    # boxed by its advance and line height once became a small
                    # bar in a white square, a window the program never cuts)
                    self.assertTrue(ink[0].any() and ink[-1].any() and ink[:, 0].any() and ink[:, -1].any())

    def test_dash_pages_hold_as_many_hyphens_as_underscores(self):
        # the signs pages hold more underscores than hyphens, and hyphens came to be read as '_'
        _, symbols = synth.text_page(random.Random(25), rare="dashes")
        counts = collections.Counter(s["text"] for s in symbols)
        self.assertGreater(counts["-"], 100)
        self.assertLess(abs(counts["-"] - counts["_"]), 0.25 * counts["-"])


class StaffGroupPages(unittest.TestCase):
    def test_crossing_bracket_tips_keep_their_own_boxes(self):
        glyphs, braces = synth.load_glyphs(), synth.load_braces()
        e, staves = synth.engrave_staff_groups_page(random.Random(3), glyphs, braces, width=700, height=1500)
        with tempfile.TemporaryDirectory() as folder:
            grey, symbols = synth.render(e, os.path.join(folder, "page"))
        k = staves[0]["staff_space"] / synth.UNITS_PER_SPACE
        tips = [s for s in symbols if s["class"] in ("bracket_top", "bracket_bottom")]
        for s in tips:
            xs, ys = synth.path_points(glyphs["brackettips." + ("up" if s["class"] == "bracket_top" else "down")][1])
            x0, y0, x1, y1 = s["bbox"]
            with self.subTest(tip=s["class"], box=s["bbox"]):
                # the tip alone: no part of a crossing tip or of the bracket lines
                self.assertLessEqual(abs((x1 - x0) - (max(xs) - min(xs)) * k), 2)
                self.assertLessEqual(abs((y1 - y0) - (max(ys) - min(ys)) * k), 2)
                self.assertTrue((grey[y0:y1, x0:x1] < 128).any())
        crossing = [(a, b) for a in tips for b in tips if a is not b and a["bbox"][0] <= b["bbox"][0]
                    and boxes_overlap(a["bbox"], b["bbox"])]
        # the page holds what it is for: tips of neighbouring groups that cross
        # and the tips of a nested group across the outer bracket's line
        self.assertTrue(any(a["bbox"][0] == b["bbox"][0] for a, b in crossing))
        self.assertTrue(any(a["bbox"][0] < b["bbox"][0] for a, b in crossing))


class TupletPages(unittest.TestCase):
    def test_tuplet_numbers_keep_their_own_boxes_across_their_bracket_lines(self):
        # Emmentaler's digits stand in for Verovio's tuplet digits, whose font
        # only an engraved page's folder holds
        glyphs, heights = synth.load_glyphs(), {}
        for digit, name in enumerate(("zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine")):
            glyphs["tuplet%d" % digit] = glyphs[name]
            ys = synth.path_points(glyphs[name][1])[1]
            heights["tuplet%d" % digit] = (min(ys), max(ys))
        e, staves = synth.engrave_music_page(random.Random(4), glyphs, width=900, height=900, rare="tuplets",
                                             tuplet_heights=heights)
        with tempfile.TemporaryDirectory() as folder:
            grey, symbols = synth.render(e, os.path.join(folder, "page"))
        tuplets = [s for s in symbols if s["class"].startswith("tuplet_")]
        self.assertGreaterEqual(len(tuplets), 8)
        crossed = 0
        for s in tuplets:
            x0, y0, x1, y1 = s["bbox"]
            k = staves[s["staff"]]["staff_space"] / synth.UNITS_PER_SPACE
            name = "tuplet" + s["class"].split("_")[1]
            low, high = heights[name]
            with self.subTest(tuplet=s["class"], box=s["bbox"]):
                # the digit alone, at the page's sizes: no part of its bracket
                self.assertLessEqual(x1 - x0, glyphs[name][0] * k * 1.3 + 2)
                self.assertLessEqual(y1 - y0, (high - low) * k * 1.3 + 2)
            ink = grey[y0:y1, x0:x1] < 128
            crossed += bool(ink[1:-1].all(axis=1).any())
        # the page holds what it is for: digits with a line through them, and digits without
        self.assertGreater(crossed, 0)
        self.assertLess(crossed, len(tuplets))


def boxes_overlap(a, b):
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


class LocatorWindowLabels(unittest.TestCase):
    """A staff of 20-pixel spaces: an up stem at x 300 with a 32nd flag, a
    flagless stem beside it at x 308 (a chord's second stem) and one at 500."""

    def setUp(self):
        stems = [[300, 40, 302, 170], [308, 60, 310, 170], [500, 60, 502, 170]]
        symbols = [{"class": "stem", "bbox": b, "staff": 0} for b in stems]
        symbols += [{"class": "flag_32nd_up", "bbox": [301, 40, 318, 118], "staff": 0},
                    {"class": "notehead_filled", "bbox": [280, 160, 302, 178], "staff": 0},
                    {"class": "notehead_half", "bbox": [600, 120, 622, 138], "staff": 0},
                    {"class": "notehead_x", "bbox": [700, 120, 720, 140], "staff": 0}]
        staff = {"line_y": LINES, "line_y_right": LINES, "x_left": 0, "x_right": 1000, "staff_space": SPACE}
        self.page = W.Page({"width": 1000, "height": 400, "staves": [staff], "symbols": symbols})

    def test_flag_squares_take_the_flags_of_the_stem_under_their_middle(self):
        cases = [
            # the counter's square, half a space off the flags' middle, still holds the 32nd's flags
            ("on the flagged stem", (301 - 40, 60, 80, 80), 204),
            ("on the flagless stem beside it", (309 - 40, 60, 80, 80), W.REJECT),
            ("on a stem without flags", (501 - 40, 60, 80, 80), W.REJECT),
            ("off every stem", (401 - 40, 60, 80, 80), W.REJECT),
            ("above the stem's top", (301 - 40, -50, 80, 80), W.REJECT),
        ]
        for name, box, code in cases:
            with self.subTest(name):
                self.assertEqual(L.flag_truth(self.page, *box), code)

    def test_head_candidates_take_the_head_under_their_middle(self):
        cases = [("solid head", (291, 169), 169), ("hollow head", (611, 129), 170), ("no head", (450, 129), W.REJECT),
                 ("cross head, left out", (710, 130), None)]
        for name, point, code in cases:
            with self.subTest(name):
                self.assertEqual(L.head_truth(self.page, *point), code)


if __name__ == "__main__":
    unittest.main()


class PageCopies(unittest.TestCase):
    def test_pages_of_one_name_in_two_folders_keep_their_own_images(self):
        from PIL import Image
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "set")
            os.makedirs(os.path.join(out, "pages"))
            truths = []
            for folder, shade in (("default", 255), ("small", 0)):
                pages = os.path.join(tmp, folder, "pages")
                os.makedirs(pages)
                Image.new("L", (40, 30), shade).save(os.path.join(pages, "f-01a-p1-grey.png"))
                truth = os.path.join(pages, "f-01a-p1.json")
                with open(truth, "w", encoding="utf-8") as f:
                    json.dump({"width": 40, "height": 30, "staves": [], "symbols": [],
                               "images": {"grey": "f-01a-p1-grey.png"}}, f)
                truths.append((truth, shade))
            copies = []
            for truth, shade in truths:
                lines = make_samples.page_job((truth, out, "heldout", 2, 0, 45, set()))
                copies += [(line.split()[1], shade) for line in lines if line.startswith("page ")]
            self.assertEqual(len({path for path, _ in copies}), 2)
            for path, shade in copies:
                with open(path, "rb") as f:
                    self.assertEqual(f.read()[-1], shade)
