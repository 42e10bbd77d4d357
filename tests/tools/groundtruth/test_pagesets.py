"""Page-set figures: stave and barline evaluations summed per set, and the
check that fails when a figure falls below the committed one."""
import unittest

from groundtruth.pagesets import check, summarise


def staff_page(truth_staves, found_staves, good, within_2px):
    staves = [{"good": g, "within_2px": w} for g, w in zip(good, within_2px)]
    return {"truth_staves": truth_staves, "found_staves": found_staves,
            "count_exact": truth_staves == found_staves, "staves": staves}


def barline_page(truth_lines=0, found_lines=0, matched=0, closing=(0, 0), systems=(0, 0)):
    return {"truth_lines": truth_lines, "found_lines": found_lines, "matched": matched,
            "truth_closing": closing[0], "matched_closing": closing[1], "systems": systems[0],
            "systems_exact": systems[1]}


class PageSetTest(unittest.TestCase):
    def setUp(self):
        self.pages = [
            ("a verovio 300dpi clean", staff_page(2, 2, [True, False], [True, True]),
             barline_page(10, 10, 9, (2, 1), (1, 1))),
            ("a verovio 300dpi clean", staff_page(1, 0, [False], [False]), barline_page(4, 0, 0, (0, 0), (1, 0))),
            ("a verovio 300dpi scan", staff_page(1, 1, [True], [True]), barline_page(4, 4, 4, (0, 0), (1, 1))),
        ]

    def test_figures_per_set(self):
        summary = summarise(self.pages)
        clean = summary["a verovio 300dpi clean"]["figures"]
        self.assertEqual(clean, {"staff_found": 50.0, "count_exact": 50.0, "within_1px": 33.3, "within_2px": 66.7,
                                 "precision": 90.0, "recall": 64.3, "closing": 50.0, "systems": 50.0})
        self.assertEqual(summary["a verovio 300dpi scan"]["figures"]["within_1px"], 100.0)
        self.assertEqual(summary["all"]["pages"], 3)
        self.assertEqual(summary["all"]["no_staff_pages"], 1)

    def test_check_allows_one_point(self):
        summary = summarise(self.pages)
        committed = {"a verovio 300dpi clean": {"recall": 65.3, "systems": 51.5},
                     "a verovio 300dpi scan": {"within_1px": 100.0}}
        failures = check(summary, committed)
        self.assertEqual(failures, ["a verovio 300dpi clean: systems 50.0%, committed 51.5%"])
        self.assertEqual(check(summary, {"b lilypond 200dpi scan": {"recall": 1.0}}),
                         ["b lilypond 200dpi scan: page set not measured"])


if __name__ == "__main__":
    unittest.main()
