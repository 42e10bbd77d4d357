"""One command makes pages with truth from a seed, and running it twice gives
identical files. Needs the engraving tools (scripts/groundtruth installs
them); skipped where they are absent, but for a run that requires every test."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import support

TOOL = os.path.join(support.ROOT, "tools", "groundtruth")
VEROVIO = os.path.join(TOOL, "node_modules", "verovio", "package.json")


def engravers_present():
    return (shutil.which("node") and shutil.which("rsvg-convert") and shutil.which("fc-match")
            and os.path.exists(VEROVIO))


# LilyPond pages are made too where LilyPond is installed
ENGRAVERS = ["verovio"] + (["lilypond"] if shutil.which("lilypond") else [])


class ReproducibleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not engravers_present():
            raise support.missing("Verovio, Node.js or rsvg-convert not installed")

    def run_tool(self, out):
        env = dict(os.environ, PYTHONPATH=TOOL)
        subprocess.run([sys.executable, "-m", "groundtruth", "generate", "--out", out,
                        "--seeds", "5", "--dpi", "150", "--jobs", "4",
                        "--engravers", ",".join(ENGRAVERS)],
                       check=True, env=env, capture_output=True)

    def test_two_runs_give_identical_files(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            self.run_tool(a)
            self.run_tool(b)
            for sub in ("scores", "pages"):
                names = sorted(os.listdir(os.path.join(a, sub)))
                self.assertEqual(names, sorted(os.listdir(os.path.join(b, sub))))
                self.assertTrue(any(n.endswith(".json") for n in names) or sub == "scores")
                match, mismatch, errors = filecmp.cmpfiles(os.path.join(a, sub),
                                                           os.path.join(b, sub), names,
                                                           shallow=False)
                self.assertEqual((mismatch, errors), ([], []))
            pages = os.listdir(os.path.join(a, "pages"))
            for engraver in ENGRAVERS:
                for kind in ("-g4.tif", "-grey.tif", "-scan-g4.tif", "-scan-grey.tif", ".json",
                             "-scan.json"):
                    self.assertTrue(any(engraver in n and n.endswith("150dpi" + kind)
                                        for n in pages), engraver + kind)


if __name__ == "__main__":
    unittest.main()
