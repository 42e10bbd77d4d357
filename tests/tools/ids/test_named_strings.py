"""Every string id the code names (Source/Ids/Strings.ids) is a text of the
string table, so that no name loads an empty text; the two web addresses the
program deliberately has none for are the exceptions."""

import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..")
TABLE = os.path.join(ROOT, "Source", "Ids", "Strings.ids")
CATALOGUE = os.path.join(ROOT, "Source", "Mac", "MacMFC", "Strings", "StringCatalogue.inc")

# Names whose number has no text on purpose: the program has no home page, so
# the commands that would open it find nothing and do nothing.
WITHOUT_TEXT = {"IDS_HOME_PAGE", "IDS_HOME_PAGE_ALSO"}


def named():
    names = {}
    with open(TABLE, encoding="utf-8") as table:
        for line in table:
            fields = line.split("#")[0].split()
            if len(fields) == 2 and fields[1].isdigit():
                names[fields[0]] = int(fields[1])
    return names


def catalogue_ids():
    with open(CATALOGUE, encoding="utf-8") as catalogue:
        return {int(m.group(1)) for m in re.finditer(r"^QV_STRING(?:_UNTRANSLATED)?\((\d+),", catalogue.read(), re.M)}


class NamedStrings(unittest.TestCase):
    def test_every_name_has_a_text(self):
        texts = catalogue_ids()
        missing = sorted(name for name, number in named().items() if number not in texts and name not in WITHOUT_TEXT)
        self.assertEqual(missing, [], "named string ids without a text in StringCatalogue.inc")

    def test_the_exceptions_are_still_without_text(self):
        texts = catalogue_ids()
        table = named()
        for name in WITHOUT_TEXT:
            with self.subTest(name):
                self.assertIn(name, table)
                self.assertNotIn(table[name], texts, "it has a text now: take it off the exceptions")


if __name__ == "__main__":
    unittest.main()
