"""The stave scorer: staves matched to the truth, line errors measured along
the (possibly skewed) truth lines, and figures gathered per group."""
import unittest

import math

from groundtruth.staves import (deskew_point, deskewed_truth, evaluate_page, page_image, staves_on_page, summarise,
                               truth_line_y)


def truth_staff(top, lines=5, space=20.0, skew=0.0, x_left=100.0, x_right=900.0):
    ys = [top + j * space for j in range(lines)]
    return {"lines": lines, "line_y": ys, "line_y_right": [y + skew for y in ys], "x_left": x_left,
            "x_right": x_right, "staff_space": space}


def found_staff(ys, lines=None, left=100, right=900, drift=0.0, bump=None):
    breakpoints = []
    for k in range(9):
        x = left + k * (right - left) // 8
        row = [int(y + drift * k / 8) for y in ys]
        if bump and bump[0] == k:
            row[bump[1]] += bump[2]
        breakpoints.append({"x": x, "y": row})
    return {"lines": lines or len(ys), "left": left, "right": right, "breakpoints": breakpoints}


def page(engraver="verovio", dpi=300, variant="clean", layout="piano", staves=()):
    return {"engraver": engraver, "dpi": dpi, "variant": variant, "layout": layout, "staves": list(staves)}


class StaveScorerTest(unittest.TestCase):
    def test_truth_line_follows_the_skew(self):
        s = truth_staff(100.0, skew=8.0)
        self.assertAlmostEqual(truth_line_y(s, 0, 500.0), 104.0)
        self.assertAlmostEqual(truth_line_y(s, 4, 900.0), 188.0)

    def test_exact_staves_are_good(self):
        truth = page(staves=[truth_staff(100.5), truth_staff(300.5, skew=8.0)])
        found = {"result": "found", "staves": [found_staff([100.5 + 20 * j for j in range(5)]),
                                               found_staff([300.5 + 20 * j for j in range(5)], drift=8.0)]}
        result = evaluate_page(truth, found)
        self.assertTrue(result["count_exact"])
        self.assertEqual([s["good"] for s in result["staves"]], [True, True])
        self.assertLessEqual(max(result["staves"][1]["line_errors"]), 0.5)

    def test_a_line_off_by_two_pixels_spoils_its_staff(self):
        # The found ys are row numbers: row 100 lies between 100 and 101 on
        # the truth's scale, so a line centred at 100.5 is found exactly.
        truth = page(staves=[truth_staff(100.5)])
        found = {"result": "found", "staves": [found_staff([100 + 20 * j for j in range(5)], bump=(4, 2, 2))]}
        staff = evaluate_page(truth, found)["staves"][0]
        self.assertFalse(staff["good"])
        self.assertEqual(staff["line_errors"], [0, 0, 2, 0, 0])
        # Read as top edges, every found line moves up half a pixel.
        self.assertEqual(evaluate_page(truth, found, 0.0)["staves"][0]["line_errors"], [0.5, 0.5, 1.5, 0.5, 0.5])

    def test_missing_extra_and_wrong_line_counts(self):
        truth = page(staves=[truth_staff(100.0), truth_staff(400.0, lines=6), truth_staff(700.0)])
        found = {"result": "found", "staves": [
            found_staff([700 + 20 * j for j in range(5)]),
            found_staff([400 + 20 * j for j in range(5)]),
            found_staff([1500 + 20 * j for j in range(5)]),
        ]}
        result = evaluate_page(truth, found)
        self.assertTrue(result["count_exact"])  # three and three, although not the same three
        self.assertEqual([s["found"] for s in result["staves"]], [None, 1, 0])
        self.assertIsNone(result["staves"][1]["line_errors"])
        self.assertEqual([s["good"] for s in result["staves"]], [False, False, True])
        unrecognised = evaluate_page(truth, {"result": "no-staves", "staves": []})
        self.assertFalse(unrecognised["count_exact"])

    def test_a_one_line_staff_is_matched_within_the_pages_spacing(self):
        # The truth of a percussion line gives no spacing (0): the found line
        # half a pixel off must still be its staff.
        truth = page(staves=[truth_staff(100.0), truth_staff(300.5, lines=1, space=0.0)])
        found = {"result": "found", "staves": [found_staff([100 + 20 * j for j in range(5)]),
                                               found_staff([301])]}
        result = evaluate_page(truth, found)
        self.assertEqual([s["found"] for s in result["staves"]], [0, 1])
        self.assertEqual([s["good"] for s in result["staves"]], [True, True])

    def test_staves_past_the_pages_foot_are_not_asked_for(self):
        # The engraver let the system run past the foot of a page 600 pixels
        # high: its third staff is not on the image, and neither are its
        # barlines; the page's two staves are all it can show.
        truth = page(staves=[truth_staff(100.0), truth_staff(300.0), truth_staff(590.0)])
        truth.update(height=600, systems=[{"index": 0, "staves": [0, 1, 2]}], symbols=[
            {"class": "barline_thin", "bbox": [500, 100, 503, 181], "staff": 0},
            {"class": "barline_thin", "bbox": [500, 590, 503, 671], "staff": 2}])
        found = {"result": "found", "staves": [found_staff([100 + 20 * j for j in range(5)]),
                                               found_staff([300 + 20 * j for j in range(5)])]}
        result = evaluate_page(truth, found)
        self.assertTrue(result["count_exact"])
        self.assertEqual(len(result["staves"]), 2)
        on_page = staves_on_page(truth)
        self.assertEqual(on_page["systems"], [{"index": 0, "staves": [0, 1]}])
        self.assertEqual([s["staff"] for s in on_page["symbols"]], [0])

    def test_truth_follows_the_turn_omrdev_gave_the_page(self):
        # A staff falling 14 pixels over 800 columns; omrdev turned the page
        # by -atan(14 / 800) and found the staff level at the turned ys.
        degrees = -math.degrees(math.atan2(14.0, 800.0))
        truth = dict(page(staves=[truth_staff(300.0, skew=14.0)]), width=1000, height=1000, symbols=[
            {"class": "barline_thin", "bbox": [898, 300, 900, 394], "staff": 0}])
        centre = deskew_point(500.5, 499.5, degrees, 1000, 1000)
        self.assertAlmostEqual(centre[0], 500.5)
        self.assertAlmostEqual(centre[1], 499.5)
        self.assertLess(deskew_point(900.0, 499.5, degrees, 1000, 1000)[1], 499.5)  # right side lifted

        turned = deskewed_truth(truth, {"deskew_degrees": degrees})
        staff = turned["staves"][0]
        for left, right in zip(staff["line_y"], staff["line_y_right"]):
            self.assertLessEqual(abs(left - right), 1.0)  # level but for the shears' whole rows
        x0, y0, x1, y1 = turned["symbols"][0]["bbox"]
        self.assertLess(x0, 898)  # the barline's foot moved left with the turn
        self.assertIs(deskewed_truth(truth, {"deskew_degrees": 0.0}), truth)
        self.assertEqual(truth["staves"][0]["line_y_right"][0], 314.0)  # the truth itself is left alone

        ys = [y for y in staff["line_y"]]
        level = found_staff(ys, left=int(staff["x_left"]) + 1, right=int(staff["x_right"]))
        for bp in level["breakpoints"]:
            bp["y"] = [round(truth_line_y(staff, j, bp["x"])) for j in range(5)]
        found = {"result": "found", "deskew_degrees": degrees, "staves": [level]}
        self.assertTrue(evaluate_page(truth, found)["staves"][0]["good"])
        found["deskew_degrees"] = 0.0
        self.assertFalse(evaluate_page(truth, found)["staves"][0]["good"])

    def test_the_turn_moves_whole_pixels_as_the_shears_do(self):
        # Turned by 1 degree a true rotation would move both points by 1.75
        # rows; the shears move whole rows and cut their rounding toward
        # zero, so the left point rises 2 rows and the right one falls 1.
        # The last row pass floors its shift, half a step from the first's,
        # so the right point, now a row below the middle, moves a column
        # left. A point 400 rows above the middle moves right by two row
        # shifts of 3.
        cases = [((500.5, 499.5), (500.5, 499.5)), ((400.5, 499.5), (400.5, 497.5)),
                 ((600.5, 499.5), (599.5, 500.5)), ((500.5, 99.5), (506.5, 99.5))]
        for point, turned in cases:
            self.assertEqual(deskew_point(*point, 1.0, 1000, 1000), turned, point)
        # A turned line is read column by column, not between its ends.
        truth = dict(page(staves=[truth_staff(499.5, lines=1)]), width=1000, height=1000)
        staff = deskewed_truth(truth, {"deskew_degrees": 1.0})["staves"][0]
        self.assertEqual(truth_line_y(staff, 0, 400), 497.5)
        self.assertEqual(truth_line_y(staff, 0, 600), 500.5)

    def test_summary_groups_pages(self):
        good = page(staves=[truth_staff(100.0)])
        found = {"result": "found", "staves": [found_staff([100 + 20 * j for j in range(5)])]}
        scan = page(variant="scan", staves=[truth_staff(100.0)])
        summary = summarise([(good, evaluate_page(good, found)),
                             (scan, evaluate_page(scan, {"result": "found", "staves": []}))])
        self.assertEqual(list(summary["groups"]), ["verovio 300dpi clean", "verovio 300dpi scan"])
        self.assertEqual(summary["groups"]["verovio 300dpi clean"]["good_staff_rate"], 1.0)
        self.assertEqual(summary["groups"]["verovio 300dpi scan"]["missed"], 1)
        self.assertEqual(summary["total"]["count_exact_rate"], 0.5)


class PageImageTest(unittest.TestCase):
    def test_the_grey_image_where_asked_for_and_there(self):
        both = {"images": {"bilevel": "p-g4.tif", "grey": "p-grey.tif"}}
        bilevel_only = {"images": {"bilevel": "q-g4.tif"}}
        cases = [
            (both, False, "/d/pages/p-g4.tif"),
            (both, True, "/d/pages/p-grey.tif"),
            (bilevel_only, True, "/d/pages/q-g4.tif"),
        ]
        for truth, grey, wanted in cases:
            self.assertEqual(page_image("/d/pages/p.json", truth, grey), wanted)


if __name__ == "__main__":
    unittest.main()
