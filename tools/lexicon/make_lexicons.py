#!/usr/bin/python3
"""Build the word lists that text recognition corrects its words against.

Resources/data/dictionaries/en.dic and ger.dic are UTF-8 text, one word a line,
its syllables separated by "|" (a hyphen of the word stays before its "|").
They are made from Debian's word lists, divided by Debian's hyphenation
patterns:

  en.dic   /usr/share/dict/american-english (wamerican), possessives ("'s")
           left out; divided by /usr/share/hyphen/hyph_en_US.dic
           (hyphen-en-us) through python3-pyphen, at least two letters
           before and after a break. pyphen reads the English patterns
           without the file's own limit of three letters at the end, so
           that hel|lo and glo|ry keep their two syllables.
  ger.dic  /usr/share/dict/ngerman (wngerman), words of at most 17 letters
           (the longer compounds are hardly ever sung or printed in a
           score, and the list stays near a third of a million words);
           divided by /usr/share/hyphen/hyph_de_DE.dic (hyphen-de) through
           libhyphen, which knows the patterns' second level for compounds
           that pyphen does not read (pyphen gives Mor|gen|s|tern); one
           letter may stand alone at a word's start, as in sung syllables
           (A|bend, E|ly|si|um).

The program looks words up by their letters and syllable count only, so the
lists hold words, not their frequencies. PROVENANCE.md beside the outputs
names the packages, versions and licences.

    /usr/bin/python3 tools/lexicon/make_lexicons.py            # rewrite both
    /usr/bin/python3 tools/lexicon/make_lexicons.py --check    # compare

--check exits 0 when both files are byte for byte what this script builds.
"""

import argparse
import ctypes
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "..", "..", "Resources", "data", "dictionaries")

EN_WORDS = "/usr/share/dict/american-english"
DE_WORDS = "/usr/share/dict/ngerman"
EN_PATTERNS = "/usr/share/hyphen/hyph_en_US.dic"
DE_PATTERNS = "/usr/share/hyphen/hyph_de_DE.dic"
DE_MAX_LETTERS = 17


def read_words(path):
    with open(path, encoding="utf-8") as f:
        return [w.strip() for w in f if w.strip()]


def is_word(w):
    # Letters, apostrophes and inner hyphens only: the lists also hold a few
    # abbreviations with dots and numbers, which no lyric divides.
    return all(ch.isalpha() or ch in "'-" for ch in w) and not w.startswith("-") and not w.endswith("-")


class LibHyphen:
    """The patterns of one language through libhyphen (hnj_hyphen_hyphenate3)."""

    def __init__(self, path, left, right):
        self.lib = ctypes.CDLL("libhyphen.so.0")
        self.lib.hnj_hyphen_load.restype = ctypes.c_void_p
        self.lib.hnj_hyphen_load.argtypes = [ctypes.c_char_p]
        self.lib.hnj_hyphen_hyphenate3.argtypes = [
            ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
            ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
            ctypes.c_int]
        self.lib.hnj_hyphen_hyphenate3.restype = ctypes.c_int
        with open(path, "rb") as f:
            self.encoding = f.readline().decode("ascii").strip().lower().replace("iso", "iso-")
        self.dict = self.lib.hnj_hyphen_load(path.encode())
        if not self.dict:
            sys.exit("cannot load " + path)
        self.left, self.right = left, right

    def breaks(self, word):
        """Positions (in characters) after which the word may be divided."""
        try:
            raw = word.lower().encode(self.encoding)
        except UnicodeEncodeError:
            return []
        if len(raw) != len(word):
            return []
        hyphens = ctypes.create_string_buffer(len(raw) + 5)
        out = ctypes.create_string_buffer(len(raw) * 3 + 10)
        rep, pos, cut = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        self.lib.hnj_hyphen_hyphenate3(self.dict, raw, len(raw), hyphens, out, ctypes.byref(rep),
                                       ctypes.byref(pos), ctypes.byref(cut), self.left, self.right, 2, 2)
        # A replacement rule (rep) would change the letters: such a word is
        # divided nowhere rather than wrongly.
        if rep.value:
            return []
        return [i + 1 for i in range(len(raw) - 1) if hyphens.raw[i] & 1]


class PyphenBreaks:
    def __init__(self, path, left, right):
        import pyphen
        self.dic = pyphen.Pyphen(filename=path, left=left, right=right)

    def breaks(self, word):
        return [p for p in self.dic.positions(word)]


def divide(word, hyphenator):
    # Each part of a hyphenated word is divided on its own; the hyphen stays
    # with the part before it.
    parts = word.split("-")
    out = []
    for k, part in enumerate(parts):
        cuts = [p for p in hyphenator.breaks(part) if 0 < p < len(part)]
        pieces, last = [], 0
        for p in sorted(set(cuts)):
            pieces.append(part[last:p])
            last = p
        pieces.append(part[last:])
        text = "|".join(pieces)
        out.append(text + ("-" if k < len(parts) - 1 else ""))
    return "|".join(p for p in out if p)


def build_english():
    hyph = PyphenBreaks(EN_PATTERNS, 2, 2)
    words = [w for w in read_words(EN_WORDS) if not w.endswith("'s") and is_word(w)]
    return [divide(w, hyph) for w in words]


def build_german():
    hyph = LibHyphen(DE_PATTERNS, 1, 2)
    words = [w for w in read_words(DE_WORDS) if len(w) <= DE_MAX_LETTERS and is_word(w)]
    return [divide(w, hyph) for w in words]


def text_of(words):
    return ("\n".join(words) + "\n").encode("utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare the committed files with a fresh build")
    ap.add_argument("--out", default=OUT_DIR, help="folder of en.dic and ger.dic")
    args = ap.parse_args()
    outputs = {"en.dic": text_of(build_english()), "ger.dic": text_of(build_german())}
    status = 0
    for name, data in outputs.items():
        path = os.path.join(args.out, name)
        if args.check:
            with open(path, "rb") as f:
                same = f.read() == data
            print(("same: " if same else "DIFFERS: ") + path)
            status |= 0 if same else 1
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("%s: %d words, %d bytes" % (path, data.count(b"\n"), len(data)))
    return status


if __name__ == "__main__":
    sys.exit(main())
