#!/usr/bin/python3
"""shapes.py OUTDIR: writes the MusicXML scores of the import's growth
benchmarks into OUTDIR, three shapes at several sizes, so that the time per
note can be compared across the sizes of one shape:

  staff-N.musicxml   one part of one staff, N measures of four quarters
  ties-N.musicxml    one part whose N quarter notes are each tied to the next
  parts-N.musicxml   N parts of one measure of four quarters each

Sizes: staff 2000, 4000, 8000; ties 1000, 2000, 4000, 8000; parts 125, 250,
500, 1000. Prints the files' names, one a line."""

import os
import sys

STEPS = ["C", "D", "E", "F", "G", "A", "B"]


def header(parts):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
             '"http://www.musicxml.org/dtds/partwise.dtd">',
             '<score-partwise version="4.0">', '<part-list>']
    for p in range(parts):
        lines.append(f'<score-part id="P{p + 1}"><part-name>Part {p + 1}</part-name></score-part>')
    lines.append('</part-list>')
    return lines


def attributes():
    return ('<attributes><divisions>1</divisions><key><fifths>0</fifths></key>'
            '<time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>'
            '</attributes>')


def note(step, octave, tie_stop=False, tie_start=False):
    ties = ''
    notations = ''
    if tie_stop:
        ties += '<tie type="stop"/>'
        notations += '<tied type="stop"/>'
    if tie_start:
        ties += '<tie type="start"/>'
        notations += '<tied type="start"/>'
    if notations:
        notations = f'<notations>{notations}</notations>'
    return (f'<note><pitch><step>{step}</step><octave>{octave}</octave></pitch><duration>1</duration>'
            f'{ties}<voice>1</voice><type>quarter</type>{notations}</note>')


def measure(number, notes, first):
    return f'<measure number="{number}">' + (attributes() if first else '') + ''.join(notes) + '</measure>'


def staff_score(measures):
    lines = header(1) + ['<part id="P1">']
    for m in range(measures):
        notes = [note(STEPS[(m + i) % 7], 4 + (m + i) % 2) for i in range(4)]
        lines.append(measure(m + 1, notes, m == 0))
    return lines + ['</part>', '</score-partwise>']


def ties_score(count):
    lines = header(1) + ['<part id="P1">']
    measures = (count + 3) // 4
    for m in range(measures):
        notes = []
        for i in range(4):
            n = m * 4 + i
            if n >= count:
                notes.append('<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>')
            else:
                notes.append(note("G", 4, tie_stop=n > 0, tie_start=n + 1 < count))
        lines.append(measure(m + 1, notes, m == 0))
    return lines + ['</part>', '</score-partwise>']


def parts_score(parts):
    lines = header(parts)
    for p in range(parts):
        notes = [note(STEPS[(p + i) % 7], 4) for i in range(4)]
        lines += [f'<part id="P{p + 1}">', measure(1, notes, True), '</part>']
    return lines + ['</score-partwise>']


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: shapes.py OUTDIR\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made = []
    for size in (2000, 4000, 8000):
        made.append((f"staff-{size}.musicxml", staff_score(size)))
    for size in (1000, 2000, 4000, 8000):
        made.append((f"ties-{size}.musicxml", ties_score(size)))
    for size in (125, 250, 500, 1000):
        made.append((f"parts-{size}.musicxml", parts_score(size)))
    for name, lines in made:
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
