"""The id generator refuses the tables it must (naming the table, the line and
the cause) and writes the constants of the tables it takes."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "ids", "make_ids.py")


def run(table, *options):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Kinds.ids")
        header = os.path.join(folder, "Ids", "KindIds.h")
        with open(path, "w", encoding="utf-8") as out:
            out.write(textwrap.dedent(table))
        done = subprocess.run([sys.executable, SCRIPT, path, header, *options], capture_output=True, text=True)
        text = None
        if os.path.exists(header):
            with open(header, encoding="utf-8") as generated:
                text = generated.read()
        return done.returncode, done.stderr.strip(), text


class Refusals(unittest.TestCase):
    CASES = [
        ("duplicate name", "ID_A 1\nID_B 2\nID_A 3\n", [], "Kinds.ids:3: duplicate name ID_A (first on line 1)"),
        ("duplicate number", "ID_A 1\n\nID_B 0x1\n", [],
         "Kinds.ids:3: duplicate number 0x1 of ID_B (taken by ID_A on line 1"),
        ("duplicate name in a group", "[G]\nIDC_A 1\nIDC_A 2\n", [], "Kinds.ids:3: duplicate name IDC_A"),
        ("duplicate number in a group", "[G]\nIDC_A 1\nIDC_B 1\n", [], "Kinds.ids:3: duplicate number 1 of IDC_B"),
        ("group twice", "[G]\nIDC_A 1\n[G]\n", [], "Kinds.ids:3: group G again (first on line 1)"),
        ("alias of nothing", "ID_A ID_B\nID_B 1\n", [], "Kinds.ids:1: ID_A names ID_B, which no line above defines"),
        ("missing number", "ID_A\n", [], "Kinds.ids:1: expected a name and a number"),
        ("no name", "1A 2\n", [], "Kinds.ids:1: '1A' is not a name"),
        ("not a number", "ID_A 12x\n", [], "Kinds.ids:1: '12x' is neither a number nor a name"),
        ("shared numbers still have unique names", "A 1\nA 1\n", ["--shared-numbers"],
         "Kinds.ids:2: duplicate name A"),
    ]

    def test_refused_tables(self):
        for label, table, options, message in self.CASES:
            with self.subTest(label):
                code, error, header = run(table, *options)
                self.assertEqual(code, 1)
                self.assertTrue(error.startswith(message), error)
                self.assertIsNone(header, "a refused table writes no header")


class Headers(unittest.TestCase):
    def test_constants_aliases_groups_and_comments(self):
        code, error, header = run("""\
            # Kinds of things.
            ID_FIRST   40270   # the first
            ID_MASK    0x30BF58
            ID_START   ID_FIRST

            # A dialog's controls: the same numbers as another group's.
            [CSomeDlgIds]
            IDD        156
            IDC_FIRST  ID_FIRST
            [COtherDlgIds]
            IDD        157
            """, "--type", "unsigned int", "--include", '"Mac/WinDef.h"')
        self.assertEqual(code, 0, error)
        self.assertIn('#include "Mac/WinDef.h"', header)
        self.assertIn("// Kinds of things.\ninline constexpr unsigned int ID_FIRST = 40270; // the first\n", header)
        self.assertIn("inline constexpr unsigned int ID_MASK = 0x30BF58;", header)
        self.assertIn("inline constexpr unsigned int ID_START = ID_FIRST;", header)
        self.assertIn("// A dialog's controls: the same numbers as another group's.\nstruct CSomeDlgIds {\n"
                      "    static constexpr unsigned int IDD = 156;\n"
                      "    static constexpr unsigned int IDC_FIRST = ID_FIRST;\n};", header)
        self.assertIn("struct COtherDlgIds {\n    static constexpr unsigned int IDD = 157;\n};", header)
        self.assertTrue(header.rstrip().endswith("} // namespace qv"))

    def test_shared_numbers(self):
        code, error, header = run("BIT_A 0x08\nBIT_B 0x08\n", "--shared-numbers")
        self.assertEqual(code, 0, error)
        self.assertIn("inline constexpr int BIT_B = 0x08;", header)

    def test_unreadable_table(self):
        done = subprocess.run([sys.executable, SCRIPT, "/nonexistent/Kinds.ids", "/tmp/never.h"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("Kinds.ids: cannot read the table", done.stderr)


if __name__ == "__main__":
    unittest.main()
