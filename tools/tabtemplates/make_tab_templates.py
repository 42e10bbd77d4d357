#!/usr/bin/python3
"""Build the built-in tablature templates Resources/data/tab_templates.dat.

The file is text: per template its file name (blanks of the name shown to the
user written as underscores), the string count and the open-string MIDI
pitches, string 1 (the top line of the tablature staff) first, all separated
by blanks. Lines are separated by CR alone and the file ends with an empty
line; the program's reader takes any white space between tokens.

    /usr/bin/python3 tools/tabtemplates/make_tab_templates.py             # rewrite the file
    /usr/bin/python3 tools/tabtemplates/make_tab_templates.py --check F   # compare F with a fresh build

--check exits 0 when F is byte for byte what this script builds, 1 when not.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "Resources", "data", "tab_templates.dat")

# File name, pitches of strings 1 up. Some names hold double quotes themselves;
# the Pedal Steel E9 pitches stand in the order the strings have, not sorted.
TEMPLATES = [
    ('C6_6-string_lap', [76, 72, 67, 64, 60, 57]),
    ('C6_8-string_lap', [79, 76, 72, 69, 67, 64, 60, 57]),
    ('C6/Am7_6-string_lap', [76, 72, 69, 67, 52, 48]),
    ('C6/Am7_8-string_lap', [76, 72, 69, 67, 52, 48, 45, 43]),
    ('DADGAD', [74, 69, 67, 62, 57, 50]),
    ('Dobro_"G"_6-string', [74, 71, 67, 62, 59, 50]),
    ('Drop_"D"_6-string', [76, 71, 67, 62, 57, 50]),
    ('Hawaiian_"A"_6-string', [76, 73, 69, 64, 57, 52]),
    ('Open_"A"_6-string', [76, 73, 69, 64, 49, 45]),
    ('Open_"D"_6-string', [74, 69, 66, 62, 57, 50]),
    ('Open_"E"_6-string', [76, 71, 68, 64, 59, 52]),
    ('Open_"G"_6-string', [74, 71, 67, 62, 55, 50]),
    ('Pedal_Steel_C6', [79, 76, 72, 69, 67, 64, 60, 57, 53, 48]),
    ('Pedal_Steel_E9', [78, 75, 80, 76, 71, 68, 66, 64, 62, 59]),
    ('Standard_6-string', [76, 71, 67, 62, 57, 52]),
    ('Wahine_"F"_6-string', [76, 72, 67, 60, 53, 48]),
]


def build():
    lines = []
    for name, pitches in TEMPLATES:
        assert " " not in name and 1 <= len(pitches) <= 20
        assert all(0 <= p <= 127 for p in pitches)
        lines.append(" ".join([name, str(len(pitches))] + [str(p) for p in pitches]))
    return ("\r".join(lines) + "\r\r").encode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="FILE", help="compare FILE with a fresh build instead of writing")
    parser.add_argument("output", nargs="?", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    data = build()
    if args.check:
        with open(args.check, "rb") as f:
            same = f.read() == data
        if not same:
            print(f"{args.check} differs from what {os.path.basename(__file__)} builds", file=sys.stderr)
        return 0 if same else 1
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
