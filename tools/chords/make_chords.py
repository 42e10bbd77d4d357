#!/usr/bin/python3
"""Build the built-in guitar-chord library Resources/data/chords.dat.

The library is a version-3 chord library file: "glib", the version 3 and the
record count (little-endian 32-bit numbers), then one 56-byte chord record
per chord. A record holds the chord's label (root, bass, tonality, extension,
augmentation texts) and one fretboard diagram (strings, rows, first fret and
one 16-bit word per string).

The labels and their order are fixed below (LABELS, with "xN" for N variants
of one label). Every diagram is worked out here from chord theory: the
label's notes under standard tuning (E A D G B E), the lowest note being the
bass (or the root), every note of the chord present, at most four fingers
(a barre counting as one), and a hand span that fits the diagram's rows.
Variants of one label are the best-scoring distinct voicings, and a label's
records are sorted as the library sorts them (primary first, then by
layout), so that the file is in the library order. Two records keep a
historical order: one pair of G7 variants stands swapped and G7sus4 closes
the file after the flat chords.

    /usr/bin/python3 tools/chords/make_chords.py             # rewrite the file
    /usr/bin/python3 tools/chords/make_chords.py --check F   # compare F with a fresh build

--check exits 0 when F is byte for byte what this script builds, 1 when not.
"""

import argparse
import itertools
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "Resources", "data", "chords.dat")

LABELS = """
C, C/D, C/E, C/G x2, C(add9), C+, Csus x2, Csus/E, C11 x2, C13, C6 x3, C6/G, C7 x4, C7/Bb, C7(#5), C7-5,
C7-9 x2, C7b9, C7sus, C7sus4, C9 x3, C9/E x2, C9sus, Caug, Caug9, Cdim, Cmaj6, Cmaj7, Cmaj9, Cmaj9/G, Cm x4,
Cmin, Cm/Eb x2, Cm#7 x2, Cmin11, Cm6 x2, Cm7 x4, Cm7/F x2, Cm7/Bb, Cm7-5, Cm9, Cm9/F, D x3, D/C, D/E, D/A,
D/F# x2, D+, Dsus, D11, D13, D6 x2, D6/F#, D7, D7/A, D7/F#, D7(#5), D7(9), D7(b9) x2, D7-5, D7-9, D7sus x2,
D9 x2, D9/F#, Daug, Ddim x3, Ddim/F, Dmaj6, Dmaj7, Dmaj9, Dm x3, Dm/C, Dm/G, Dm(b5), Dmin11, Dm6, Dm7 x4,
Dm7/F, Dm7/G, Dm7(b5), Dm7(b5)/C, Dmin7-5, Dm7sus, Dm9 x2, E x2, E/D x2, E/G# x3, E(add9), E(b5), E+, Eadd9,
Esus, E11, E13 x2, E6 x2, E6+9, E7 x4, E7/F#, E7/G#, E7(#5), E7-5, E7-9, E7sus, E9 x2, E9(b5), Eaug x2,
Edim x3, Emaj6, Emaj7 x2, EM9, Em, Em/A, Emin11, Em6, Em7 x2, Em7/D, Em7/G, Em7-5, Em9 x2, Em9/A, F x5, F/C,
F/D, F/G, F/A, F+, Fsus, F11 x2, F13, F6 x3, F6(9), F6(add9), F7 x5, F7(#5) x2, F7(b5), F7(b9), F7-5, F7-9,
F7sus, F9 x5, F9(#5), Faug, Fdim, Fdim7, Fmaj6, Fmaj7 x3, Fmaj9 x2, Fm x4, Fm/E, Fm/Ab x2, Fm(maj7), Fmin11,
Fm6, Fm7 x3, Fm7/C x2, Fm7/Eb, Fm7/Bb, Fm9, Fm9/Bb, G x4, G/D x2, G/A, G/B x2, G(add9), G+, Gsus x2,
Gsus+ x2, G11, G13, G6 x4, G6/D, G6/B, G7 x8, G7/D, G7/B, G7(#5) x3, G7(b5) x2, G7+5 x2, G7-5, G7-9,
G7sus x2, G9 x5, G9/F#, Gaug x3, Gdim, Gdim7 x2, Gmaj6, Gmaj7 x4, GM9, Gm x4, Gm/D, Gm/A#, Gm/Bb, Gmin#7,
Gm(7), Gmin(9), Gmin11, Gm13, Gm6 x2, Gm7 x4, Gm7/C, Gmin7/D, Gmin7add11, Gm9, A x4, A/D, A/E, A/G, A/B x2,
A/C#, A(add9) x3, A+, Asus x2, A11, A13 x3, A6, A6(add9), A6+9, A7 x3, A7/D, A7/E, A7(#5), A7(b5), A7+5,
A7-5, A7-9, A7sus, A9 x2, Asus5, Aaug, Adim x2, Amaj6, Amaj7, Amaj9, Am x3, Am/C, Am/G, Am/B, Am(b5), Am11,
Am6, Amin6/E, Am7 x4, Am7/D, Am7/G x2, Am7/F#, Am7(b5), Am7-5, Am9 x2, B x3, B/E, B/A, B/D#, B/F#, B(add9),
B+, Bsus x3, B11, B13, B13/E, B6 x2, B7 x4, B7/G, B7/D#, B7/F#, B7/Eb, B7(#5), B7(b5), B7(b9), B7+5, B7-5,
B7-9, B7sus x2, B9 x3, Baug x2, Bdim x2, Bdim7, Bmaj6, Bmaj7, Bmaj9, Bm x3, Bm maj7, Bmin11, Bm6 x2, Bm7 x2,
Bm7/E x2, Bm7/F#, Bmin7(b5) x2, Bm7-5, Bmin9, C# x4, C#/G#, C#sus, C#11, C#13, C#6, C#7 x2, C#7-5,
C#7sus x2, C#9, C#aug, C#dim x2, C#maj7, C#m x2, C#min11, C#m6, C#m7 x2, C#m7+5, C#m7-5, C#m9, D#, D#/G,
D#/A#, D#sus, D#11, D#13, D#6, D#7, D#7sus, D#9 x2, D#aug, D#dim x2, D#dim7, D#maj7, D#m, D#m6, D#m7, D#m9 x3,
E#, E#/C, E#7, F# x2, F#/D, F#/C#, F#/Bb, F#sus, F#11, F#13, F#13-9, F#6 x2, F#7 x3, F#7(#5), F#7(b5),
F#7+5, F#7-5, F#7sus x2, F#9, F#aug, F#dim, F#dim7, F#maj7, F#m, F#min/E, F#m/A, F#min11 x2, F#m6, F#m7 x4,
F#min7, F#m7(b5), F#min7-5, F#m9, G# x4, G#/C, G#/E, G#sus, G#11, G#6, G#6/F#, G#7 x2, G#7sus, G#9 x2,
G#aug, G#dim, G#maj7 x2, G#m x2, G#min11, G#m6, G#m7, G#m7-5, G#m9, A#, A#/F, A#sus, A#13, A#6, A#7, A#9,
A#dim, A#maj7 x2, A#m, A#m6, A#m7, A#m9, Cb/Bb, Cb6, Db x2, Db/C, Db/F, Db/Eb, Db/Ab, Dbsus, Db11, Db6 x2,
Db7, Db7sus, Db9, Db9(b5) x2, Dbaug, Dbdim, Dbmaj7 x2, Dbm6, Dbm6/E, Dbm7, Dbm9, Eb x7, Eb/D, Eb/F, Eb/G x2,
Eb/Bb x2, Eb+, Ebadd9, Ebsus, Eb11, Eb13, Eb6, Eb7 x2, Eb7/G, Eb7+5, Eb7sus, Eb9, Eb9(b5), Ebaug x2,
Ebdim x2, Ebdim7, Ebmaj6, Ebmaj7 x2, EbM9, Ebm, Ebm/Gb, Ebm6 x2, Ebm6/Gb, Ebm7, Ebm9, Fb/G, Fb/Ab, Gb,
Gb/Bb, Gbsus, Gb13, Gb7, Gb7(b9), Gb7sus, Gb9, Gb9(#5), Gb9(b5), Gbdim, Gbm, Gbm/A, Gbm7 x2, Gbmin9, Ab x5,
Ab/C x2, Ab/Eb x2, Ab/Bb, Absus, Ab11, Ab13, Ab6, Ab7 x3, Ab7/C, Ab7sus, Ab9, Abaug, Abdim, Abdim7 x2,
Abmaj7, Abmaj7/C, Abm x2, Abm/Bb, Abm6, Abmin7, Abm9, Bb x5, Bb/C, Bb/D, Bb/F x2, Bb/Eb, Bb/Ab, Bb(9),
Bb(add C), Bb(add9), Bb+, Bbsus x2, Bbsus2/D, Bb11, Bb13 x2, Bb6 x3, Bb7 x4, Bb7/Eb, Bb7(#5), Bb7(b5),
Bb7-5, Bb7-9, Bb7sus x2, Bb9 x3, Bbaug x2, Bbaug/D, Bbdim, Bbdim7, Bbmaj6, Bbmaj7 x2, BbM9, Bbm x3, Bbmin11,
Bbm6 x3, Bbm7 x3, Bbm7/Ab, Bbm9 x2, G7sus4
"""

RECORD_SIZE = 56
TONALITIES = ["maj", "min", "dim", "aug", "m", "M"]
EXTENSIONS = [" maj7", "sus5", "13", "11", "6", "7", "9"]
AUGMENTATIONS = ["sus", "sus2", "sus4", "sus+", "+", "+5", "+9", "-5", "-9", "#7", "b9", "(b5)", "(#5)", "(b9)",
                 "(9)", "(7)", "(add9)", "add9", "add11", "(maj7)", "(add C)"]
LETTERS = "CDEFGAB"
NATURAL_PITCH = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# Open strings, lowest first: standard tuning, and the four highest strings
# for four-string diagrams.
SIX_STRINGS = [40, 45, 50, 55, 59, 64]
FOUR_STRINGS = [50, 55, 59, 64]
HIGHEST_FIRST_FRET = 5
PRIMARY = 0x80


class Label:
    """One stored label: the record's root, bass and three texts."""

    def __init__(self, text):
        self.text = text
        rest = text
        self.root, rest = take_note(rest)
        self.bass = 0
        if "/" in rest:
            rest, bass_text = rest.split("/")
            self.bass, left = take_note(bass_text)
            assert not left, text
        self.tonality = take_prefix(rest, TONALITIES)
        rest = rest[len(self.tonality):]
        self.extension = take_prefix(rest, EXTENSIONS)
        rest = rest[len(self.extension):]
        assert rest == "" or rest in AUGMENTATIONS, text
        self.augmentation = rest

    def key(self):
        """The label as the library compares it (see compare_labels)."""
        return (self.root, normalize_long(self.tonality), self.extension, self.augmentation.lower(), self.bass)


def take_note(text):
    letter = LETTERS.index(text[0]) + 1
    code = letter
    rest = text[1:]
    if rest.startswith("#"):
        code |= 0x40
        rest = rest[1:]
    elif rest.startswith("b"):
        code |= 0x80
        rest = rest[1:]
    return code, rest


def take_prefix(text, choices):
    # "m" must not take the "m" of " maj7", and "maj" wins over "m".
    for choice in sorted(choices, key=len, reverse=True):
        if text.startswith(choice):
            return choice
    return ""


def normalize_long(tonality):
    if tonality in ("maj", "ma", "M"):
        return "maj"
    if tonality in ("min", "mi", "m"):
        return "min"
    return tonality


def compare_labels(a, b):
    """The library's label comparison: root, tonality (long forms; an empty
    tonality equals "maj" on a bare triad), extension, augmentation without
    case, bass."""
    if a.root != b.root:
        return -1 if a.root < b.root else 1
    ta, tb = normalize_long(a.tonality), normalize_long(b.tonality)
    bare = not (a.extension or b.extension or a.augmentation or b.augmentation)
    if not (bare and {ta, tb} <= {"", "maj"}) and ta != tb:
        return -1 if ta.encode() < tb.encode() else 1
    for x, y in ((a.extension, b.extension), (a.augmentation.lower(), b.augmentation.lower())):
        if x != y:
            return -1 if x.encode() < y.encode() else 1
    if a.bass != b.bass:
        return -1 if a.bass < b.bass else 1
    return 0


def pitch_class(code):
    pc = NATURAL_PITCH[LETTERS[(code & 0x3F) - 1]]
    if code & 0x40:
        pc += 1
    if code & 0x80:
        pc -= 1
    return pc % 12


def chord_intervals(label):
    """The chord's intervals above the root: required ones and optional ones
    (a voicing may leave an optional one out)."""
    tonality = normalize_long(label.tonality)
    third = {"min": 3, "dim": 3}.get(tonality, 4)
    fifth = {"dim": 6, "aug": 8}.get(tonality, 7)
    required, optional = set(), set()
    ext = label.extension.strip()
    seventh = 11 if tonality == "maj" or ext == "maj7" else (9 if tonality == "dim" else 10)
    if ext == "6":
        required.add(9)
    elif ext in ("7", "maj7"):
        required.add(seventh)
    elif ext == "9":
        required |= {seventh, 2}
    elif ext == "11":
        required |= {seventh, 5}
        optional.add(2)
    elif ext == "13":
        required |= {seventh, 9}
        optional |= {2, 5}
    elif ext == "sus5":
        third = None
    aug = label.augmentation.lower()
    if aug in ("sus", "sus4"):
        third = 5
    elif aug == "sus2":
        third = 2
    elif aug == "sus+":
        third, fifth = 5, 8
    elif aug in ("+", "+5", "(#5)"):
        fifth = 8
    elif aug in ("-5", "(b5)"):
        fifth = 6
    elif aug == "+9":
        required.add(3)
    elif aug in ("-9", "b9", "(b9)"):
        required.add(1)
    elif aug in ("#7", "(maj7)"):
        required.add(11)
    elif aug in ("(9)", "add9", "(add9)"):
        required.add(2)
    elif aug == "(add c)":
        required.add((0 - pitch_class(label.root)) % 12)
    elif aug == "(7)":
        required.add(10)
    elif aug == "add11":
        required.add(5)
    required.add(0)
    if third is not None:
        required.add(third)
    # A perfect fifth may be left out of chords of four notes and more.
    if fifth == 7 and len(required) >= 3:
        optional.add(7)
    else:
        required.add(fifth)
    return required, optional - required


def voicings(label, strings, rows):
    """Every playable voicing of the label on the given open strings whose
    diagram fits the given number of rows: (first fret, frets) pairs where a
    fret is None for a muted string."""
    root = pitch_class(label.root)
    bass = pitch_class(label.bass) if label.bass else root
    required, optional = chord_intervals(label)
    allowed = {(root + i) % 12 for i in required | optional} | {bass}
    needed = {(root + i) % 12 for i in required} | {bass}
    count = len(strings)
    found = []
    for first in range(1, HIGHEST_FIRST_FRET + 1):
        top = first + rows - 2
        choices = [[None] + [f for f in [0] + list(range(first, top + 1)) if (s + f) % 12 in allowed]
                   for s in strings]
        for frets in itertools.product(*choices):
            voicing = check_voicing(frets, first, strings, allowed, needed, bass)
            if voicing is not None:
                found.append(voicing)
    return found


def check_voicing(frets, first, strings, allowed, needed, bass):
    played = [i for i, f in enumerate(frets) if f is not None]
    count = len(strings)
    # Played strings run without a gap: four of six at least, three of four.
    if not played or played != list(range(played[0], played[-1] + 1)) or len(played) < min(4, count - 1):
        return None
    fretted = [frets[i] for i in played if frets[i] != 0]
    # Open strings only in diagrams that start at the nut; a diagram away
    # from the nut uses its first fret.
    if first > 1 and (len(fretted) != len(played) or min(fretted) != first):
        return None
    notes = [strings[i] + frets[i] for i in played]
    classes = {n % 12 for n in notes}
    if not classes <= allowed or not needed <= classes or notes[0] % 12 != bass:
        return None
    fingers, barre = fingering(frets, played)
    if fingers > 4:
        return None
    return (first, tuple(frets), barre)


def fingering(frets, played):
    """Fingers a voicing needs and its barre (start string, end string, fret)
    or None: the lowest fret, when two or more strings stop there and no
    string in between is open, is laid across by one finger."""
    fretted = [(i, frets[i]) for i in played if frets[i] != 0]
    if not fretted:
        return 0, None
    low = min(f for _, f in fretted)
    at_low = [i for i, f in fretted if f == low]
    if len(at_low) >= 2:
        start, end = at_low[0], at_low[-1]
        if all(frets[i] is not None and frets[i] >= low for i in range(start, end + 1)):
            others = sum(1 for i, f in fretted if f != low)
            return 1 + others, (start, end, low)
    return len(fretted), None


def score(voicing):
    """Lower is better: low positions, all strings sounding, a small span,
    few fingers, no barre, no open string amid notes stopped high up the
    neck; equal scores by their frets."""
    first, frets, barre = voicing
    played = [f for f in frets if f is not None]
    fretted = [f for f in played if f != 0]
    span = (max(fretted) - min(fretted)) if fretted else 0
    muted = len(frets) - len(played)
    fingers = fingering(frets, [i for i, f in enumerate(frets) if f is not None])[0]
    stopped = [i for i, f in enumerate(frets) if f]
    inner_open = sum(1 for i, f in enumerate(frets) if f == 0 and stopped and stopped[0] < i < stopped[-1])
    far_open = inner_open if fretted and max(fretted) > 3 else 0
    return (first * 4 + muted * 3 + span * 2 + fingers + (2 if barre else 0) + far_open * 3,
            tuple(-1 if f is None else f for f in frets))


def record_bytes(label, voicing, strings, rows, primary):
    """The 56-byte record of a label with one voicing."""
    first, frets, barre = voicing
    data = bytearray(RECORD_SIZE)
    data[0] = label.root
    data[1] = label.bass
    for offset, width, text in ((2, 4, label.tonality), (6, 6, label.extension), (12, 10, label.augmentation)):
        raw = text.encode()
        assert len(raw) < width, label.text
        data[offset:offset + len(raw)] = raw
    data[22] = (strings << 4) | rows
    data[23] = first | (PRIMARY if primary else 0)
    for i, fret in enumerate(frets):
        if fret is None:
            word = 0x20
        elif fret == 0:
            word = 0x10
        else:
            word = 0x10 | (fret - first + 1)
        if barre is not None and barre[0] == i:
            word |= 0x80 | ((barre[2] - first + 1) << 8) | (barre[1] << 12)
        struct.pack_into("<H", data, 24 + 2 * i, word)
    return bytes(data)


def layout_key(record):
    """The library's layout order: first fret (without the primary flag),
    string count, row count, then the string words."""
    count = record[22] >> 4
    words = struct.unpack_from("<%dH" % count, record, 24)
    return (record[23] & 0x0F, count, record[22] & 0x0F, words)


def parse_labels():
    labels = []
    for item in " ".join(LABELS.split("\n")).split(","):
        item = item.strip()
        if not item:
            continue
        count = 1
        if " x" in item and item.rsplit(" x", 1)[1].isdigit():
            item, n = item.rsplit(" x", 1)
            count = int(n)
        labels.extend([Label(item)] * count)
    return labels


def group_by_label(labels):
    """Runs of records with the same compared label, in file order."""
    groups = []
    for label in labels:
        if groups and compare_labels(groups[-1][0], label) == 0:
            groups[-1].append(label)
        else:
            groups.append([label])
    return groups


# Labels whose variants are equally usual: slash chords whose voicings
# differ only in the upper notes carry no primary variant.
WITHOUT_PRIMARY = {"C/G", "C9/E", "Cm/Eb", "Cm7/F", "E/D", "Fm/Ab", "Fm7/C"}
# Diagrams of five frets (six rows), counting those whose voicings need
# them: the chords of most notes first, in file order among equals.
FIVE_FRET_DIAGRAMS = 56
# Diagrams on the four highest strings: the last variant of the diminished
# and augmented labels that have several, in file order; the last of them
# shows five frets.
FOUR_STRING_DIAGRAMS = 12
# Diagrams of three frets, stored with first fret 0: the first records in
# file order whose voicing keeps to the first two frets.
THREE_FRET_DIAGRAMS = 2


class Plan:
    """The grid of every record: (group number, variant number) -> (strings,
    rows), six strings and four frets (five rows) unless listed."""

    def __init__(self):
        self.grids = {}
        self.nut_zero = set()

    def grid(self, key):
        return self.grids.get(key, (6, 5))


VOICING_CACHE = {}


def choose_voicings(group, number, plan):
    """One distinct voicing per record of the group: (strings, rows, voicing)."""
    label = group[0]

    def pool(strings, rows):
        key = (label.key(), strings, rows)
        if key not in VOICING_CACHE:
            open_strings = SIX_STRINGS if strings == 6 else FOUR_STRINGS
            VOICING_CACHE[key] = sorted(voicings(label, open_strings, rows), key=score)
        return VOICING_CACHE[key]

    chosen = []
    for index in range(len(group)):
        strings, rows = plan.grid((number, index))
        pick = None
        # A diagram grows by a fret row when the label has no more voicings
        # within its rows.
        while pick is None and rows <= 7:
            used = {v[1] for s, _r, v in chosen if s == strings}
            candidates = [v for v in pool(strings, rows) if v[1] not in used]
            # Prefer a position not used yet, so that variants move up the neck.
            positions = {v[0] for _s, _r, v in chosen}
            fresh = [v for v in candidates if v[0] not in positions]
            pick = (fresh or candidates or [None])[0]
            if pick is None:
                rows += 1
        assert pick is not None, "no voicing for %s" % group[index].text
        chosen.append((strings, rows, pick))
    return chosen


def group_records(group, number, chosen, plan):
    """The group's records sorted as the library sorts them: the primary
    variant (the best voicing, chosen first) first, then by layout; the
    stored texts follow in file order."""
    label = group[0]

    def record(stored, i, primary):
        s, r, v = chosen[i]
        data = bytearray(record_bytes(stored, v, s, r, primary))
        if (number, i) in plan.nut_zero:
            data[23] &= 0xF0
        return bytes(data)

    primary = len(group) > 1 and label.text not in WITHOUT_PRIMARY
    rest = sorted(range(1 if primary else 0, len(chosen)), key=lambda i: layout_key(record(label, i, False)))
    order = ([0] if primary else []) + rest
    return [record(group[position], i, primary and i == 0) for position, i in enumerate(order)]


def plan_grids(groups):
    """Which records get another grid than six strings and five rows."""
    plan = Plan()
    natural = [choose_voicings(group, number, plan) for number, group in enumerate(groups)]
    small = [number for number, group in enumerate(groups)
             if len(group) > 1 and normalize_long(group[0].tonality) in ("dim", "aug")]
    for n, number in enumerate(small[:FOUR_STRING_DIAGRAMS]):
        plan.grids[(number, len(groups[number]) - 1)] = (4, 6 if n == FOUR_STRING_DIAGRAMS - 1 else 5)
    compact = 0
    for number, chosen in enumerate(natural):
        for index, (_s, _r, (first, frets, _b)) in enumerate(chosen):
            if compact < THREE_FRET_DIAGRAMS and first == 1 and (number, index) not in plan.grids \
                    and max(f for f in frets if f is not None) <= 2:
                plan.grids[(number, index)] = (6, 4)
                plan.nut_zero.add((number, index))
                compact += 1
    candidates = []
    for number, group in enumerate(groups):
        for index, stored in enumerate(group):
            notes = len(set.union(*chord_intervals(stored)))
            if notes >= 5 and natural[number][index][1] == 5:
                candidates.append((-notes, number, index))
    candidates.sort()
    # Widening one diagram can change which voicings its variants take, so
    # the count is checked on the chosen voicings.
    while candidates:
        wide = sum(1 for number, group in enumerate(groups)
                   for strings, rows, _v in choose_voicings(group, number, plan) if (strings, rows) == (6, 6))
        if wide >= FIVE_FRET_DIAGRAMS:
            break
        for _notes, number, index in candidates[:FIVE_FRET_DIAGRAMS - wide]:
            plan.grids[(number, index)] = (6, 6)
        del candidates[:FIVE_FRET_DIAGRAMS - wide]
    return plan


def build():
    labels = parse_labels()
    groups = group_by_label(labels[:-1]) + [labels[-1:]]  # G7sus4 closes the file
    for a, b in zip(groups, groups[1:-1]):
        assert compare_labels(a[0], b[0]) < 0, (a[0].text, b[0].text)
    plan = plan_grids(groups)
    records = []
    for number, group in enumerate(groups):
        records.extend(group_records(group, number, choose_voicings(group, number, plan), plan))
    # The historical swap of two G7 variants.
    g7 = [i for i, r in enumerate(records) if r[0] == 5 and r[1] == 0 and r[2:8] == b"\0\0\0\0" b"7\0" and r[12] == 0]
    records[g7[4]], records[g7[5]] = records[g7[5]], records[g7[4]]
    return b"glib" + struct.pack("<Ii", 3, len(records)) + b"".join(records)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", metavar="FILE", help="compare FILE with a fresh build")
    parser.add_argument("output", nargs="?", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    data = build()
    if args.check:
        with open(args.check, "rb") as f:
            same = f.read() == data
        print("%s %s" % (args.check, "is up to date" if same else "differs from a fresh build"))
        return 0 if same else 1
    with open(args.output, "wb") as f:
        f.write(data)
    print("%s: %d records, %d bytes" % (args.output, (len(data) - 12) // RECORD_SIZE, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
