"""How the trainer labels the windows of numeric time signatures: the digits
of one signature are found together, and a compound numeral (3+2 over 8,
whose plus sign has no truth) is neither a numeral nor a whole signature."""
import random
import unittest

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
            ("3+2/8 with the 8 under the 3 only", [(3, 340, True), (2, 392, True), (8, 340, False)], [171, 179], []),
            ("2/4 then 3/4 two spaces and a half apart", [(2, 300, True), (4, 300, False),
                                                         (3, 372, True), (4, 372, False)], [173, 175, 174, 175],
             [128, 129]),
        ]
        for name, digits, numerals, whole in cases:
            with self.subTest(name):
                self.assertEqual(labels(page(digits)), (numerals, whole))


if __name__ == "__main__":
    unittest.main()
