#!/usr/bin/python3
"""Builds ROZ test fixtures from the format's own tables.

The bytes come from the record layouts as the format defines them, never from
the program's writer, so that a writer test that compares its output with a
fixture checks the writer against the format and not against itself.

Adding a record kind: write a function that takes the kind's field values and
returns its body bytes, register it with @record_kind("tag"), and build
records with Stream.record_of("tag", id, ...). Adding a fixture: a function
that returns the fixture's bytes, registered with @fixture("name").

Usage: rozbuilder.py OUTDIR   writes every fixture as OUTDIR/<name>.roz
"""

import struct
import sys
from pathlib import Path

CURRENT_VERSION = 586
FIRST_ENCODED_VERSION = 583
ENCODING_UTF8 = 3
ENCODING_LATIN1 = 1
FORMAT_TAG = b"ROZ "
OLD_FORMAT_TAG = b"ZAVI"
RECORD_HEADER_SIZE = 10  # tag u32, total length u16, id u32


def tag_bytes(tag):
    """A four-character tag, first character first (big-endian u32)."""
    raw = tag.encode("latin-1") if isinstance(tag, str) else bytes(tag)
    if len(raw) != 4:
        raise ValueError(f"a tag has four characters: {tag!r}")
    return raw


class Stream:
    """Big-endian primitives of a ROZ stream, appended in order."""

    def __init__(self, version=CURRENT_VERSION):
        self.version = version
        self.data = bytearray()

    def raw(self, data):
        self.data += data
        return self

    def u8(self, value):
        return self.raw(struct.pack(">B", value))

    def u16(self, value):
        return self.raw(struct.pack(">H", value))

    def i16(self, value):
        return self.raw(struct.pack(">h", value))

    def u32(self, value):
        return self.raw(struct.pack(">I", value & 0xFFFFFFFF))

    def i32(self, value):
        return self.raw(struct.pack(">i", value))

    def tag(self, tag):
        return self.raw(tag_bytes(tag))

    def string(self, text, encoding=ENCODING_UTF8):
        """Encoding byte (version 583 on), u16 length, the bytes; no terminator."""
        if isinstance(text, str):
            text = text.encode("utf-8" if encoding != ENCODING_LATIN1 else "latin-1")
        if self.version >= FIRST_ENCODED_VERSION:
            self.u8(encoding)
        return self.u16(len(text)).raw(text)

    def blob(self, data):
        return self.u16(len(data)).raw(data)

    def id_vector(self, ids):
        self.u16(len(ids))
        for value in ids:
            self.u32(value)
        return self

    def header(self, tag=FORMAT_TAG, version=None):
        return self.raw(tag_bytes(tag)).u16(self.version if version is None else version)

    def record(self, tag, object_id, body=b"", length=None):
        """A record: tag, total length (the whole record unless given), id, body."""
        total = RECORD_HEADER_SIZE + len(body) if length is None else length
        return self.tag(tag).u16(total).u32(object_id).raw(body)

    def record_of(self, tag, object_id, *fields, length=None, **named):
        """A record of a registered kind, its body built from the fields."""
        body = RECORD_KINDS[tag](Stream(self.version), *fields, **named).data
        return self.record(tag, object_id, bytes(body), length)

    def bytes(self):
        return bytes(self.data)


# ------------------------------------------------------------ record kinds
# tag -> function(stream, *fields) that appends the body and returns the stream.
RECORD_KINDS = {}


def record_kind(tag):
    def register(function):
        RECORD_KINDS[tag] = function
        return function
    return register


@record_kind("Tprb")
def probe_body(s, value, link_ids=(), extra=b""):
    """The tests' probe kind: a u32 value, one row of link ids, unread extra bytes."""
    return s.u32(value).id_vector(list(link_ids)).raw(extra)


# ------------------------------------------------------- score-body parts
# Blocks of the 'scor' body that are no records of their own.

def text_style(s, name, height=-16, width=0, escapement=0, orientation=0, weight=0,
               italic=0, underline=0, strike_out=0, char_set=1, out_precision=0,
               clip_precision=0, quality=0, pitch_and_family=0,
               face="Times New Roman", color=0, frame_flags=0):
    """One text style: name, five i32 font values, eight font bytes, face, colour, frame flags."""
    s.string(name)
    for value in (height, width, escapement, orientation, weight):
        s.i32(value)
    for value in (italic, underline, strike_out, char_set, out_precision,
                  clip_precision, quality, pitch_and_family):
        s.u8(value)
    s.string(face)
    return s.u32(color).u32(frame_flags)


def text_style_table(s, styles):
    """u32 count, then each style (a dict of text_style's arguments)."""
    s.u32(len(styles))
    for style in styles:
        text_style(s, **style)
    return s


def instrument_template_set(s, melodic_bank, templates):
    """u16 count, u16 melodic bank, then per template: index word (bit 15 percussion),
    the 26-byte name field and the 12-byte abbreviation field as strings,
    u16 program, u16 transposition, u32 colour."""
    s.u16(len(templates)).u16(melodic_bank)
    for t in templates:
        s.u16((t["index"] & 0x7FFF) | (0x8000 if t.get("percussion") else 0))
        s.string(t["name"].encode("utf-8").ljust(26, b"\0"))
        s.string(t["abbreviation"].encode("utf-8").ljust(12, b"\0"))
        s.u16(t["program"]).i16(t.get("transposition", 0)).u32(t.get("colour", 0))
    return s


def drum_pattern_list(s, entries):
    """From version 296: u16 count, then per entry i32 start, i32 end, name."""
    s.u16(len(entries))
    for start, end, name in entries:
        s.i32(start).i32(end).string(name)
    return s


STANDARD_STYLES = [
    dict(name="Default", height=-16),
    dict(name="Lyric", height=-13, color=0xFF0000),
    dict(name=" Title", height=-32, weight=700, italic=1),
    dict(name=" Composer", height=-18, weight=700, italic=1),
    dict(name=" Part names", height=-12, weight=700, italic=1),
]


# ------------------------------------------------------ notation records
# Notation records. Versions gate fields as the record tables say; the
# stream's version decides (a fixture of version 517 has no lyrics position).

def sub_record(s, rect=None):
    """The optional recognition rectangle: i16 marker (-1 absent), then
    left, right, top, bottom when present. rect = (marker, l, t, r, b)."""
    if rect is None:
        return s.i16(-1)
    marker, left, top, right, bottom = rect
    return s.i16(marker).i32(left).i32(right).i32(top).i32(bottom)


@record_kind("meas")
def measure_body(s, system=0, staff=0, key=0, space_above=2286, space_below=2286,
                 staff_space=609, lyrics_pos=0x087FF900, lowest_line=0x8000, lines=5,
                 hidden_lines=0, page=-1, rect=(0, 0, 0, 0), visible=1, repeat=0, chunks=()):
    s.u32(system).u32(staff).u32(key).i32(space_above).i32(space_below).u16(staff_space)
    if s.version >= 518:
        s.i32(lyrics_pos)
    if s.version >= 576:
        s.i32(lowest_line).i32(lines)
    if s.version >= 580:
        s.u32(hidden_lines)
    s.i16(page)
    if page != -1:
        left, top, right, bottom = rect
        s.i32(left).i32(right).i32(top).i32(bottom)
    return s.u8(visible).u8(repeat).id_vector(list(chunks))


def measure_chunk(s, measure, x):
    """The fields every positioned chunk stores first."""
    return s.u32(measure).i32(x)


def syllable(s, text=None, verse=0, separator=" "):
    """A lyric syllable: 1 alone when empty, else 0, verse, separator, text."""
    if text is None:
        return s.u8(1)
    return s.u8(0).u8(verse).u8(ord(separator)).string(text)


@record_kind("vert")
def vertical_event_body(s, measure, x, grace=0, voices=(0, 0, 0, 0), arpeggio=0, lyrics=()):
    measure_chunk(s, measure, x).u8(grace)
    for voice in voices:
        s.u32(voice)
    s.u32(arpeggio).u8(len(lyrics))
    for entry in lyrics:
        syllable(s, *entry) if entry is not None else syllable(s)
    return s


@record_kind("clef")
def clef_body(s, measure, x, clef_type=1, hidden=0, strings=()):
    measure_chunk(s, measure, x).u8(clef_type).u8(hidden)
    if s.version >= 585:
        s.u8(len(strings))
        for pitch in strings:
            s.u8(pitch)
    return s


def duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect):
    s.u32(event).raw(struct.pack(">b", voice)).raw(struct.pack(">b", permanent)).u16(code)
    s.u8(dots).u8(layer).raw(struct.pack(">b", fermata)).u8(fermata_value).u8(hidden)
    return sub_record(s, rect)


@record_kind("rest")
def rest_body(s, event, voice=0, code=4, dots=0, base_pitch=0x88004, permanent=-1, layer=1,
              fermata=0, fermata_value=50, hidden=0, rect=None):
    duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect)
    return s.u32(base_pitch)


@record_kind("temk")
def tempo_mark_body(s, measure, x, pitch=0x08800C00, beat=4, dots=0, bpm=120, hidden=0, show=1):
    measure_chunk(s, measure, x).u32(pitch)
    if s.version >= 582:
        s.u8(hidden)
    s.u8(beat).u8(dots).u16(bpm).u8(hidden)
    if s.version >= 522:
        s.u8(show)
    return s


@record_kind("kysg")
def key_signature_body(s, kind=0x80, count=0, courtesy=0, hidden=0):
    return s.u8(kind).u8(count).u8(courtesy).u8(hidden)


@record_kind("tup-")
def tuplet_body(s, staff=0, start=0, end=0, hidden=0, voice=-1, normal=2, actual=3, text="3",
                start_pitch=0x08801000, end_pitch=0x08801000):
    s.u32(staff).u32(start).u32(end).u8(hidden)
    if s.version >= 524:
        s.raw(struct.pack(">b", voice))
    s.u16(normal).u16(actual).string(text)
    if s.version >= 514:
        s.u32(start_pitch).u32(end_pitch)
    return s


# ----------------------------------------------------------------- fixtures
FIXTURES = {}


def fixture(name):
    def register(function):
        FIXTURES[name] = function
        return function
    return register


@fixture("empty-string")
def _():
    return Stream().string("").bytes()


@fixture("empty-string-582")
def _():
    return Stream(582).string("").bytes()


@fixture("latin1-string-582")
def _():
    return Stream(582).string(b"Caf\xe9", ENCODING_LATIN1).bytes()


@fixture("record-empty")
def _():
    return Stream().record("note", 7).bytes()


@fixture("record-u32")
def _():
    return Stream().record("stuf", 0x01020304, Stream().u32(0xCAFEBABE).bytes()).bytes()


@fixture("header")
def _():
    return Stream().header().bytes()


@fixture("header-zavi")
def _():
    return Stream().header(OLD_FORMAT_TAG).bytes()


@fixture("unknown-tags")
def _():
    # 'scor' is read by the score loader itself: in a run of records it is skipped.
    s = Stream()
    s.record("scor", 0, b"\x00" * 12)
    s.record("zzzz", 4, b"abc")
    s.record("\x00\x01\x02\x03", 5)
    return s.bytes()


@fixture("probes")
def _():
    # Three probes; the second reads short (unread bytes the loop must skip),
    # the third links back to the first twice.
    s = Stream()
    s.record_of("Tprb", 10, 111, [20])
    s.record("zzzz", 99, b"unknown")
    s.record_of("Tprb", 20, 222, [10, 30], b"\xEE" * 5)
    s.record_of("Tprb", 30, 333, [10, 10, 77])
    return s.bytes()


@fixture("zero-length")
def _():
    s = Stream()
    s.record_of("Tprb", 1, 1)
    s.record("Tprb", 2, b"", length=0)
    s.record_of("Tprb", 3, 3)
    return s.bytes()


@fixture("past-the-end")
def _():
    # The last record claims more bytes than the stream holds.
    s = Stream()
    s.record_of("Tprb", 1, 1)
    s.record_of("Tprb", 2, 2, [], length=400)
    return s.bytes()


@fixture("duplicate-ids")
def _():
    s = Stream()
    s.record_of("Tprb", 5, 1)
    s.record_of("Tprb", 5, 2)
    s.record_of("Tprb", 6, 3, [5])
    return s.bytes()


@fixture("file-with-header")
def _():
    s = Stream().header()
    s.record_of("Tprb", 40, 4, [41])
    s.record_of("Tprb", 41, 5, [40])
    return s.bytes()


@fixture("text-styles-585-five")
def _():
    return text_style_table(Stream(585), STANDARD_STYLES).bytes()


@fixture("text-styles-585-seven")
def _():
    extra = [dict(name="Verse", height=-14, face="Arial"), dict(name="Chorus", height=-15, italic=1)]
    return text_style_table(Stream(585), STANDARD_STYLES + extra).bytes()


@fixture("text-styles-586")
def _():
    marks = dict(name=" Rehearsal Marks", height=-16, weight=700, char_set=0, frame_flags=1)
    extra = dict(name="Recognition 12", height=-12, italic=1, underline=1, face="DejaVu Serif",
                 color=0x00AA33, frame_flags=3)
    return text_style_table(Stream(586), STANDARD_STYLES + [marks, extra]).bytes()


@fixture("instrument-templates")
def _():
    templates = [
        dict(index=0, name="PianoR", abbreviation="PiaR", program=0),
        dict(index=1, name="Fl\u00f6te", abbreviation="Fl", program=73, transposition=-5, colour=24576),
        dict(index=2, name="Drum", abbreviation="Drum", program=118, percussion=True),
    ]
    return instrument_template_set(Stream(), 3, templates).bytes()


@fixture("drum-pattern-list")
def _():
    return drum_pattern_list(Stream(), [(0, 3, "Swing"), (4, 7, "Swing"), (8, 2147483647, "Mambo")]).bytes()

@fixture("measure-chunks")
def _():
    # A measure in file order as the program writes it: the measure, then its
    # chunks by x, each vertical event followed by its voices. A recognition
    # rectangle, a tablature tuning, lyrics and a rest rectangle cover the
    # optional parts.
    s = Stream().header()
    s.record_of("meas", 100, 0, 0, 0, 2000, 2500, 700, 0x087FF800, 0x8000, 5, 0x2,
                3, (10, 20, 30, 40), 1, 0, [101, 102, 104, 105])
    s.record_of("clef", 101, 100, 0, 11, 0, [40, 45, 50])
    s.record_of("vert", 102, 100, 8192, 0, (103, 0, 0, 0), 0,
                [("la", 1, "-"), None, ("ra", 2, " ")])
    s.record_of("rest", 103, 102, 0, 3, 1, 0x88006, -1, 1, -1, 0x85, 1, (7, 1, 2, 3, 4))
    s.record_of("vert", 104, 100, 16384, 2, (0, 106, 0, 107))
    s.record_of("rest", 106, 104, 1, 5, 0)
    s.record_of("rest", 107, 104, 3, 6, 2)
    s.record_of("temk", 105, 100, 24576, 0x20800A00, 3, 1, 96, 1, 0)
    return s.bytes()


def lone_measure(version):
    s = Stream(version)
    s.record_of("meas", 7, 0, 0, 0, 1000, 1100, 555, 0x087FF000, 0x7FFE, 4, 0x1, -1, None, 0, 1, [])
    return s.bytes()


@fixture("meas-517")
def _():
    return lone_measure(517)


@fixture("meas-575")
def _():
    return lone_measure(575)


@fixture("meas-579")
def _():
    return lone_measure(579)


@fixture("meas-586")
def _():
    return lone_measure(586)


@fixture("vert-without-voices")
def _():
    # The second event names voices that no record carries: both are dropped.
    s = Stream()
    s.record_of("meas", 1, 0, 0, 0, 2286, 2286, 609, chunks=[2, 3, 4])
    s.record_of("vert", 2, 1, 100)
    s.record_of("vert", 3, 1, 200, 0, (0, 99, 0, 0))
    s.record_of("vert", 4, 1, 300, 0, (5, 0, 0, 0))
    s.record_of("rest", 5, 4)
    return s.bytes()


@fixture("damaged-links")
def _():
    # Measure 1 lists its clef twice, a clef that names measure 2, and the
    # event twice; the event names its rest in two slots; measure 2 lists
    # the clef that names measure 1 too.
    s = Stream()
    s.record_of("meas", 1, 0, 0, 0, chunks=[10, 10, 11, 12, 12, 0, 77])
    s.record_of("meas", 2, 0, 0, 0, chunks=[10])
    s.record_of("clef", 10, 1, 0)
    s.record_of("clef", 11, 2, 0, 2)
    s.record_of("vert", 12, 1, 4000, 0, (13, 13, 0, 0))
    s.record_of("rest", 13, 12, 0)
    s.record_of("vert", 14, 2, 0, 0, (13, 0, 0, 0))
    return s.bytes()


@fixture("temk-581")
def _():
    # Before 582 positioned symbols store no hidden flag, and own-staff
    # positions no staff bits.
    s = Stream(581)
    s.record_of("temk", 3, 0, 512, 0x800C00, 4, 0, 132, 1, 0)
    return s.bytes()


@fixture("tuplets")
def _():
    s = Stream()
    s.record_of("tup-", 1, 0, 0, 0, 0, -1, 4, 5, "5")
    s.record_of("tup-", 2, 0, 0, 0, 0, -1, 0, 3, "3")
    s.record_of("tup-", 3, 0, 0, 0, 0, -1, 2, 0, "0")
    return s.bytes()


@fixture("measure-key-signature")
def _():
    # The first measure owns a key of three flats, written after its chunks;
    # the second names none of its own.
    s = Stream()
    s.record_of("meas", 1, 0, 0, 9, chunks=[2])
    s.record_of("clef", 2, 1, 0, 2)
    s.record_of("kysg", 9, 0x20, 3, 1, 0)
    s.record_of("meas", 3, 0, 0, 0)
    return s.bytes()


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, build in FIXTURES.items():
        (folder / f"{name}.roz").write_bytes(build())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
