"""Scan-like degradation: reproducible from its seed, and its transform
follows the page so that truth boxes stay on their ink."""
import unittest

import numpy as np

from groundtruth import degrade as D
from groundtruth import svggeom as G
from groundtruth.truth import transform_truth


def page_with_squares(squares, shape=(1200, 900)):
    grey = np.full(shape, 255, np.uint8)
    for x0, y0, x1, y1 in squares:
        grey[y0:y1, x0:x1] = 0
    return grey


class DegradeTest(unittest.TestCase):
    SQUARES = [(100, 100, 140, 140), (760, 1050, 800, 1090), (430, 580, 470, 620)]

    def test_same_seed_same_page_other_seed_other_page(self):
        grey = page_with_squares(self.SQUARES)
        a = D.degrade(grey, 42, 300)
        b = D.degrade(grey, 42, 300)
        c = D.degrade(grey, 43, 300)
        self.assertTrue(np.array_equal(a[0], b[0]))
        self.assertTrue(np.array_equal(a[1], b[1]))
        self.assertEqual(a[2], b[2])
        self.assertFalse(np.array_equal(a[0], c[0]))

    def test_boxes_follow_the_skew(self):
        grey = page_with_squares(self.SQUARES)
        h, w = grey.shape
        truth = {"symbols": [{"class": "block", "bbox": list(s)} for s in self.SQUARES],
                 "staves": []}
        for seed in range(1, 8):
            _, ink, params, m = D.degrade(grey, seed, 300)
            moved = transform_truth(truth, m, w, h, {})
            for sym in moved["symbols"]:
                x0, y0, x1, y1 = sym["bbox"]
                inside = ink[y0:y1, x0:x1].mean()
                self.assertGreater(inside, 0.6, "seed %d skew %s" % (seed, params["skew_degrees"]))
                # the centre of the square lands where the transform says
                cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
                self.assertTrue(ink[cy - 3:cy + 4, cx - 3:cx + 4].all())

    def test_skew_matrix_rotates_about_the_centre(self):
        params = {"skew_degrees": 1.0}
        m = D.skew_matrix(params, 1000, 2000)
        cx, cy = G.apply(m, 500, 1000)
        self.assertAlmostEqual(cx, 500)
        self.assertAlmostEqual(cy, 1000)
        # a positive angle turns the page counter-clockwise: right side goes up
        _, y_right = G.apply(m, 1000, 1000)
        self.assertLess(y_right, 1000)


if __name__ == "__main__":
    unittest.main()
