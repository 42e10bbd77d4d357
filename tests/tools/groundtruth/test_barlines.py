"""The barline scorer: lines matched per staff within half a staff space,
repeat dots and system brackets compared with the truth."""
import unittest

from groundtruth.barlines import evaluate_page, summarise


def truth_staff(top, space=20.0):
    return {"lines": 5, "line_y": [top + j * space for j in range(5)], "x_left": 100.0, "x_right": 900.0,
            "staff_space": space}


def bar(staff, x, cls="barline_thin", top=100, bottom=180):
    return {"class": cls, "staff": staff, "bbox": [x, top, x + (10 if cls == "barline_thick" else 3), bottom]}


def found_staff(top, cells, bracket=0, brace=0):
    return {"lines": 5, "left": 100, "right": 900, "top": top, "bottom": top + 80, "bracket_flags": bracket,
            "brace_flags": brace,
            "barlines": [{"x": x, "right": x + w, "top": top, "bottom": top + 80, "kind": kind,
                          "thin": bool(kind & 2), "thick": bool(kind & 4), "start": bool(kind & 8),
                          "repeat": bool(kind & 0x10)} for x, w, kind in cells]}


def page(staves, symbols, systems, variant="clean"):
    return {"engraver": "verovio", "dpi": 300, "variant": variant, "layout": "piano", "staves": staves,
            "symbols": symbols, "systems": systems}


class BarlineScorerTest(unittest.TestCase):
    def test_lines_dots_and_false_finds(self):
        truth = page([truth_staff(100.0)],
                     [bar(0, 400), bar(0, 700), bar(0, 860), bar(0, 875, "barline_thick"),
                      {"class": "repeat_dot", "staff": 0, "bbox": [846, 126, 852, 132]}],
                     [{"staves": [0]}])
        found = {"result": "found", "staves": [found_staff(100, [
            (401, 3, 2),          # within half a space of the truth line at 400
            (560, 3, 2),          # no truth line: a false find
            (860, 3, 0x12),       # thin with dots
            (875, 10, 4),
            (101, 3, 2),          # the opening line, by its place at the staff's left end: counted apart
        ])]}
        result = evaluate_page(truth, found)
        self.assertEqual((result["truth_lines"], result["found_lines"], result["matched"]), (4, 4, 3))
        self.assertEqual((result["truth_dots"], result["found_dots"], result["matched_dots"]), (1, 1, 1))
        self.assertEqual(result["found_start"], 1)
        total = summarise([(truth, result)])["total"]
        self.assertAlmostEqual(total["precision"], 0.75)
        self.assertAlmostEqual(total["recall"], 0.75)
        self.assertEqual(total["width_agreement"], 1.0)

    def test_a_dotted_barline_is_one_line(self):
        # A dot in every space, drawn as parts of the barline by one engraver
        # and as repeat-dot glyphs by the other, beside a repeat sign's two
        # dots before a thick line, and a double barline whose lines a
        # slanted page's truth, turned level, sets a column over each other.
        def dot(x, space_index, cls):
            y = 100 + 20 * space_index + 7
            return {"class": cls, "staff": 0, "bbox": [x, y, x + 6, y + 6]}

        others = [bar(0, 600), bar(0, 603), bar(0, 860), bar(0, 875, "barline_thick"),
                  dot(846, 1, "repeat_dot"), dot(846, 2, "repeat_dot")]
        found = {"result": "found", "staves": [found_staff(100, [(401, 5, 2), (600, 3, 2), (604, 3, 2), (860, 3, 0x12),
                                                                 (875, 10, 4)])]}
        for cls in ("barline_thin", "repeat_dot"):
            with self.subTest(dots=cls):
                truth = page([truth_staff(100.0)], [dot(400, k, cls) for k in range(4)] + others,
                             [{"staves": [0]}])
                result = evaluate_page(truth, found)
                self.assertEqual((result["truth_lines"], result["matched"], result["width_agrees"]), (5, 5, 5))
                self.assertEqual((result["truth_dots"], result["matched_dots"]), (1, 1))

    def test_system_brackets_must_match_exactly(self):
        staves = [truth_staff(100.0), truth_staff(300.0)]
        bracket = {"class": "bracket", "staff": 0, "bbox": [80, 98, 90, 382]}
        truth = page(staves, [bracket], [{"staves": [0, 1]}])
        joined = {"result": "found", "staves": [found_staff(100, [], bracket=4), found_staff(300, [], bracket=8)]}
        apart = {"result": "found", "staves": [found_staff(100, []), found_staff(300, [])]}
        self.assertEqual(evaluate_page(truth, joined)["systems_exact"], 1)
        self.assertEqual(evaluate_page(truth, apart)["systems_exact"], 0)
        self.assertEqual(evaluate_page(truth, {"result": "error", "staves": []})["truth_lines"], 0)

    def test_systems_need_their_staves_found_and_grouped(self):
        one = page([truth_staff(100.0)], [], [{"staves": [0]}])
        self.assertEqual(evaluate_page(one, {"result": "no-staves", "staves": []})["systems_exact"], 0)
        self.assertEqual(evaluate_page(one, {"result": "found", "staves": [found_staff(100, [])]})["systems_exact"], 1)
        two = page([truth_staff(100.0), truth_staff(300.0)], [], [{"staves": [0, 1]}])
        found = [found_staff(100, []), found_staff(300, [])]
        grouped = {"result": "found", "staves": found, "systems": [{"staves": [0, 1]}]}
        split = {"result": "found", "staves": found, "systems": [{"staves": [0]}, {"staves": [1]}]}
        self.assertEqual(evaluate_page(two, grouped)["systems_exact"], 1)
        self.assertEqual(evaluate_page(two, split)["systems_exact"], 0)

    def test_closing_lines_of_joined_staves(self):
        # Lines at the right end (900) of the two staves of a system; only the
        # upper staff's was found. A lone staff's last line is not counted.
        staves = [truth_staff(100.0), truth_staff(300.0), truth_staff(500.0)]
        symbols = [bar(0, 500), bar(0, 897), bar(1, 500, top=300, bottom=380), bar(1, 897, top=300, bottom=380),
                   bar(2, 897, top=500, bottom=580)]
        truth = page(staves, symbols, [{"staves": [0, 1]}, {"staves": [2]}])
        found = {"result": "found", "staves": [found_staff(100, [(500, 3, 2), (897, 3, 2)]),
                                               found_staff(300, [(500, 3, 2)]), found_staff(500, [(897, 3, 2)])]}
        result = evaluate_page(truth, found)
        self.assertEqual((result["truth_closing"], result["matched_closing"]), (2, 1))
        self.assertAlmostEqual(summarise([(truth, result)])["total"]["closing_recall"], 0.5)

    def test_a_one_line_staffs_lines_are_asked_for_within_the_pages_spacing(self):
        # A percussion line's truth gives no spacing (0); its barlines reach
        # a space above and below it, and the found ones lie a pixel off.
        line = {"lines": 1, "line_y": [400.0], "x_left": 100.0, "x_right": 900.0, "staff_space": 0.0}
        truth = page([truth_staff(100.0), line], [bar(0, 500), bar(1, 500, top=380, bottom=420)],
                     [{"staves": [0]}, {"staves": [1]}])
        one = found_staff(400, [(501, 3, 2)])
        one.update(lines=1, bottom=400)
        found = {"result": "found", "staves": [found_staff(100, [(500, 3, 2)]), one]}
        result = evaluate_page(truth, found)
        self.assertEqual((result["truth_lines"], result["found_lines"], result["matched"]), (2, 2, 2))


if __name__ == "__main__":
    unittest.main()
