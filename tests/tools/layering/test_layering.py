"""The layering check on small made-up trees: two layers, a library or two
in each, a link graph as the build writes it."""

import contextlib
import io
import os
import tempfile
import unittest

import check_layers

TABLE = """\
low: Low layer = qv_low qv_side
high: High layer = qv_high
"""


class FakeTree:
    def __init__(self, folder):
        self.root = folder
        self.links = {"qv_low": [], "qv_side": [], "qv_high": ["qv_low"]}
        self.files = {
            "Source/Low/A.h": "#pragma once\n",
            "Source/Low/A.cpp": '#include "Low/A.h"\n#include <vector>\n',
            "Source/Side/S.cpp": '#include "Low/A.h"\n',
            "Source/High/B.h": '#pragma once\n#include "Low/A.h"\n',
            "Source/High/B.cpp": '#include "B.h"\n',
        }
        self.table = TABLE
        self.known = ""

    def owner(self, path):
        return {"Low": "qv_low", "Side": "qv_side", "High": "qv_high"}[path.split("/")[1]]

    def write(self):
        lines = []
        for target in self.links:
            lines.append(f"target\t{target}\tSTATIC_LIBRARY")
            lines += [f"link\t{target}\t{lib}" for lib in self.links[target]]
            lines += [f"source\t{target}\t{p}" for p in self.files if self.owner(p) == target]
        self.put("build/layering/link-graph.txt", "\n".join(lines) + "\n")
        for path, text in self.files.items():
            self.put(path, text)
        self.put("layers.txt", self.table)
        self.put("known.txt", self.known)

    def put(self, path, text):
        path = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self, *extra):
        self.write()
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            status = check_layers.main(["--root", self.root, "--build", os.path.join(self.root, "build"),
                                        "--table", os.path.join(self.root, "layers.txt"),
                                        "--known", os.path.join(self.root, "known.txt"), *extra])
        return status, out.getvalue()


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.tree = FakeTree(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def test_downward_and_one_way_sideways_edges_pass(self):
        status, out = self.tree.check()
        self.assertEqual(status, 0, out)
        self.assertIn("0 new faulty", out)

    def test_faulty_edges_fail_naming_file_line_and_edge(self):
        cases = [
            ("upward include", lambda t: t.files.update({"Source/Low/A.cpp": '#include "Low/A.h"\n#include "High/B.h"\n'}),
             ['Source/Low/A.cpp:2: #include "High/B.h": runs upward: qv_low (low) uses qv_high (high)']),
            ("upward link", lambda t: t.links["qv_low"].append("qv_high"),
             ["qv_low links qv_high: runs upward: qv_low (low) uses qv_high (high)"]),
            ("circular link", lambda t: (t.links["qv_low"].append("qv_side"), t.links["qv_side"].append("qv_low")),
             ["qv_low links qv_side: closes a circle", "qv_side links qv_low: closes a circle"]),
            ("circle of an include and a link", lambda t: t.links["qv_low"].append("qv_side"),
             ['Source/Side/S.cpp:1: #include "Low/A.h": closes a circle: qv_side and qv_low (low) use each other']),
            ("library in no layer", lambda t: setattr(t, "table", "low: Low = qv_low\nhigh: High = qv_high\n"),
             ["qv_side is built from 1 file(s) under Source/ but stands in no layer"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                tree = FakeTree(tempfile.mkdtemp(dir=self.folder.name))
                change(tree)
                status, out = tree.check()
                self.assertEqual(status, 1, out)
                for text in expected:
                    self.assertIn(text, out)

    def test_known_edges_pass_and_removed_ones_are_reported_not_failed(self):
        t = self.tree
        t.files["Source/Low/A.cpp"] = '#include "High/B.h"\n'
        t.links["qv_low"].append("qv_high")
        t.known = "# today's\nSource/Low/A.cpp -> High/B.h\nlink qv_low -> qv_high\nSource/Low/Gone.cpp -> High/B.h\n"
        status, out = t.check()
        self.assertEqual(status, 0, out)
        self.assertIn("can be removed from known.txt: Source/Low/Gone.cpp -> High/B.h", out)
        self.assertIn("2 known", out)
        # Another upward include of the same file is new, though the first is listed.
        t.files["Source/High/C.h"] = "#pragma once\n"
        t.files["Source/Low/A.cpp"] += '#include "High/C.h"\n'
        status, out = t.check()
        self.assertEqual(status, 1, out)
        self.assertIn('Source/Low/A.cpp:2: #include "High/C.h": runs upward', out)

    def test_a_moved_file_keeps_its_listed_edge_and_prune_names_the_new_place(self):
        t = self.tree
        del t.files["Source/Low/A.cpp"]
        t.files["Source/Low/Sub/A.cpp"] = '#include "High/B.h"\n'
        t.known = "Source/Low/A.cpp -> B.h\nSource/Low/Gone.cpp -> High/B.h\n"
        status, out = t.check()
        self.assertEqual(status, 0, out)
        self.assertIn("now  Source/Low/Sub/A.cpp -> High/B.h", out)
        status, out = t.check("--prune")
        self.assertEqual(status, 0, out)
        with open(os.path.join(t.root, "known.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "Source/Low/Sub/A.cpp -> High/B.h\n")
        t.known = "Source/Low/Sub/A.cpp -> High/B.h\n"
        status, out = t.check()
        self.assertEqual((status, "can be removed" in out, "moved" in out), (0, False, False), out)

    def test_an_unconfigured_build_is_named(self):
        out = io.StringIO()
        with contextlib.redirect_stderr(out):
            status = check_layers.main(["--root", self.folder.name, "--build", os.path.join(self.folder.name, "none")])
        self.assertEqual(status, 2)
        self.assertIn("none/layering/link-graph.txt: configure the build first", out.getvalue())


if __name__ == "__main__":
    unittest.main()
