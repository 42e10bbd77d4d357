"""How pair_ceiling.py cuts one pair's windows out of the sample files."""
import os
import shutil
import tempfile
import unittest

import numpy as np

import pair_ceiling
from ci_windows import write_samples
from show_samples import read


def sample_file(path, labels, group):
    records = np.zeros(len(labels), dtype=pair_ceiling.RECORD)
    records["label"] = labels
    records["group"] = group
    records["pixels"] = np.arange(len(labels), dtype=np.uint8)[:, None]  # tells the windows apart
    write_samples(path, records)


class SplitPairs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.samples = os.path.join(self.dir, "samples")
        os.makedirs(self.samples)

    def test_each_split_keeps_only_the_pairs_windows_with_their_page_set(self):
        sample_file(os.path.join(self.samples, "all.gttrain-0.glys"), [14, 40, 3, 40, 2], 2)
        sample_file(os.path.join(self.samples, "all.gttrain-1.glys"), [14], 2)
        sample_file(os.path.join(self.samples, "all.suitelily-0.glys"), [40, 7, 14], 6)
        sample_file(os.path.join(self.samples, "all.gtvalid-0.glys"), [9, 9], 2)
        pair_ceiling.split_pairs(self.samples, "all", {"oO": [14, 40], "ab": [2, 3]}, self.dir)

        def kept(pair, split):
            return [(label, int(pixels[0, 0])) for label, pixels in read(os.path.join(self.dir, pair, split + ".glys"))]

        self.assertEqual(kept("oO", "train"), [(14, 0), (40, 1), (40, 3), (14, 0)])
        self.assertEqual(kept("ab", "train"), [(3, 2), (2, 4)])
        self.assertEqual(kept("oO", "held"), [(40, 0), (14, 2)])
        self.assertEqual(kept("oO", "valid"), [])
        groups = np.fromfile(os.path.join(self.dir, "oO", "held.glys"), dtype=pair_ceiling.RECORD, offset=12)["group"]
        self.assertEqual(list(groups), [6, 6])

    def test_a_set_cut_again_without_inkless_windows_stands_in_for_the_first_cut(self):
        sample_file(os.path.join(self.samples, "all.synthheld-0.glys"), [14, 14, 14], 4)
        sample_file(os.path.join(self.samples, "all.synthheldink-0.glys"), [14], 4)
        pair_ceiling.split_pairs(self.samples, "all", {"oO": [14, 40]}, self.dir)
        self.assertEqual(len(read(os.path.join(self.dir, "oO", "held.glys"))), 1)


if __name__ == "__main__":
    unittest.main()
