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

    def record_of(self, tag, object_id, *fields, length=None):
        """A record of a registered kind, its body built from the fields."""
        body = RECORD_KINDS[tag](Stream(self.version), *fields).data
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
