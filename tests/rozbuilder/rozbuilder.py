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
        """Encoding byte (version 583 on), u16 length, the bytes; no terminator.
        Streams older than 583 have no encoding byte: their strings are Latin-1."""
        if self.version < FIRST_ENCODED_VERSION:
            encoding = ENCODING_LATIN1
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


def page_layout(s, width=77724, height=100584, margins=(4572, 4572, 4572, 4572),
                paper=4, orientation=2, name="", variant=5, adjust=(0, 0, 0, 0), in_part=True):
    """A page-layout record: i32 width and height; top, bottom, left, right
    margins (u16 inside a part record below version 518, else i32); u8 paper
    kind, u8 orientation, the name, u8 variant; i32 top and bottom adjustment
    (not inside part records below 518); i32 left and right adjustment from
    version 578 on."""
    old = in_part and s.version < 518
    s.i32(width).i32(height)
    for margin in margins:
        (s.u16 if old else s.i32)(margin)
    # Strings before the encoding byte are ISO 8859-1.
    encoding = ENCODING_UTF8 if s.version >= FIRST_ENCODED_VERSION else ENCODING_LATIN1
    s.u8(paper).u8(orientation).string(name, encoding).u8(variant)
    if not old:
        s.i32(adjust[0]).i32(adjust[1])
    if s.version >= 578:
        s.i32(adjust[2]).i32(adjust[3])
    return s


def page_template_set(s, mode=1, paper=0, orientation=0, variants=None, pages=(), count=None):
    """u16 mode, paper kind, orientation; four page layouts (part-record
    form); u32 page count; the page layouts. Templates are dicts of
    page_layout's arguments."""
    s.u16(mode).u16(paper).u16(orientation)
    for variant in variants or [{}] * 4:
        page_layout(s, **variant)
    s.u32(len(pages) if count is None else count)
    for page in pages:
        page_layout(s, **page)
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
def clef_body(s, measure, x, clef_type=1, hidden=0, strings=(), figure=None):
    """figure: the trailing octaves of a two-octave clef (2), written only
    when given."""
    measure_chunk(s, measure, x).u8(clef_type).u8(hidden)
    if s.version >= 585:
        s.u8(len(strings))
        for pitch in strings:
            s.u8(pitch)
        if figure is not None:
            s.u8(figure)
    return s


def duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect):
    s.u32(event).raw(struct.pack(">b", voice)).raw(struct.pack(">b", permanent)).u16(code)
    s.u8(dots).u8(layer).raw(struct.pack(">b", fermata)).u8(fermata_value).u8(hidden)
    return sub_record(s, rect)


def longa_mark(s, longa):
    """A longa stores the code of a double whole note (1) and, after every
    field of its kind, the mark 1; other values write nothing there."""
    if longa:
        s.u8(1)
    return s


@record_kind("rest")
def rest_body(s, event, voice=0, code=4, dots=0, base_pitch=0x88004, permanent=-1, layer=1,
              fermata=0, fermata_value=50, hidden=0, rect=None, longa=False):
    duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect)
    return longa_mark(s.u32(base_pitch), longa)


def articulation_set(s, marks=(0,) * 9, sforzato=0, amounts=(50, 30, 15), ornament=(0, 0)):
    """The chord's fifteen articulation bytes in file order: marks 0-8,
    sforzato (from 513), amounts of bytes 12, 10, 11, ornament accidentals
    (from 517). amounts = (byte 10, byte 11, byte 12)."""
    for value in marks:
        s.raw(struct.pack(">b", value))
    if s.version >= 513:
        s.u8(sforzato)
    s.u8(amounts[2]).u8(amounts[0]).u8(amounts[1])
    if s.version >= 517:
        s.u8(ornament[0]).u8(ornament[1])
    return s


@record_kind("stem")
def stem_body(s, event, voice=0, code=4, dots=0, notes=(), spanners=(), stem_height=1792, hook_right=1,
              articulations=None, permanent=-1, layer=1, fermata=0, fermata_value=50, hidden=0, rect=None,
              longa=False):
    duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect)
    articulation_set(s, **(articulations or {}))
    s.i32(stem_height)
    if s.version >= 519:
        s.u8(hook_right)
    return longa_mark(s.id_vector(list(notes)).id_vector(list(spanners)), longa)


@record_kind("note")
def note_body(s, chord, pitch_word=0x88004, accidental=0, step=41, alteration=0, sounding=71,
              ties=(0, 0, 0, 0), velocity=85, head_kind=0, rect=None):
    s.u32(chord).u32(pitch_word).u8(accidental).raw(struct.pack(">bb", step, alteration))
    if s.version >= 579:
        s.raw(struct.pack(">b", sounding))
    s.id_vector(list(ties)).u8(velocity).u8(head_kind)
    return sub_record(s, rect)


@record_kind("tstm")
def tab_stem_body(s, event, voice=0, code=4, dots=0, notes=(), spanners=(), permanent=-1, layer=1,
                  fermata=0, fermata_value=50, hidden=0, rect=None, longa=False):
    """A tablature chord: the duration-chunk fields, its note ids and (579
    on) its beam id."""
    duration_chunk(s, event, voice, permanent, code, dots, layer, fermata, fermata_value, hidden, rect)
    s.id_vector(list(notes))
    if s.version >= 579:
        s.id_vector(list(spanners))
    return longa_mark(s, longa)


@record_kind("tnot")
def tab_note_body(s, chord, string=0, fret=0, velocity=85, sounding=55):
    """A tablature note: its chord, string and fret; velocity and sounding
    pitch from 579 on."""
    s.u32(chord).u8(string).u8(fret)
    if s.version >= 579:
        s.u8(velocity).raw(struct.pack(">b", sounding))
    return s


@record_kind("temk")
def tempo_mark_body(s, measure, x, pitch=0x08800C00, beat=4, dots=0, bpm=120, hidden=0, show=1):
    measure_chunk(s, measure, x).u32(pitch)
    if s.version >= 582:
        s.u8(hidden)
    s.u8(beat).u8(dots).u16(bpm).u8(hidden)
    if s.version >= 522:
        s.u8(show)
    return s


def simple_symbol(s, measure, x, pitch, hidden, subtype):
    """A simple symbol's fields: the positioned chunk's, then the subtype."""
    return simple_pos_chunk(s, measure, x, pitch, hidden).u16(subtype)


@record_kind("dyns")
def dynamics_mark_body(s, measure, x, level=8, velocity=90, text="", pitch=0x08800C00, hidden=0):
    return simple_symbol(s, measure, x, pitch, hidden, level).u16(velocity).string(text)


@record_kind("expr")
def expression_body(s, measure, x, text="", pitch=0x08800C00, hidden=0):
    return simple_symbol(s, measure, x, pitch, hidden, 0).string(text)


@record_kind("brth")
def breath_body(s, measure, x, pitch=0x08800C00, hidden=0, subtype=0):
    measure_chunk(s, measure, x).u32(pitch)
    if s.version >= 582:
        s.u8(hidden)
    s.u16(subtype)
    return s


def simple_pos_chunk(s, measure, x, pitch, hidden):
    """A freely placed chunk: measure, x, pitch position, hidden (from 582)."""
    measure_chunk(s, measure, x).u32(pitch)
    if s.version >= 582:
        s.u8(hidden)
    return s


@record_kind("text")
def text_body(s, measure, x, lines=("",), style=0, pitch=0x08801000, hidden=0):
    simple_pos_chunk(s, measure, x, pitch, hidden).u16(style).u16(len(lines))
    for line in lines:
        s.string(line)
    return s


@record_kind("fing")
def rehearsal_body(s, measure, x, number=0, lines=None, pitch=0x08801000, hidden=0):
    """Before 586 a number (the mark shows the character number + 49);
    from 586 on the text body in style 5; the hidden byte again at the end."""
    if s.version >= 586:
        text_body(s, measure, x, lines if lines is not None else (chr(number + 49),), 5, pitch, hidden)
    else:
        simple_pos_chunk(s, measure, x, pitch, hidden).u16(number)
    return s.u8(hidden)


def midi_chunk(s, measure, x, data1, time, voice):
    """A MIDI event chunk: measure, x, data 1, time, voice byte (0xFF: none)."""
    return measure_chunk(s, measure, x).u32(data1).i32(time).u8(voice & 0xFF)


@record_kind("meta")
@record_kind("sysx")
def midi_bytes_body(s, measure, x, data1, time, data=b"", voice=-1):
    return midi_chunk(s, measure, x, data1, time, voice).blob(data)


@record_kind("bend")
def bend_body(s, measure, x, time, voice, value):
    return midi_chunk(s, measure, x, 0, time, voice).i32(value)


@record_kind("pchg")
def program_change_body(s, measure, x, time, voice, program):
    return midi_chunk(s, measure, x, 0, time, voice).u8(program)


@record_kind("chpr")
def channel_pressure_body(s, measure, x, time, voice, pressure):
    return midi_chunk(s, measure, x, 0, time, voice).i32(pressure)


@record_kind("kepr")
def key_pressure_body(s, measure, x, time, voice, pressure, key):
    """The pressure is stored before the key."""
    return midi_chunk(s, measure, x, 0, time, voice).i32(pressure).i32(key)


@record_kind("ctrl")
def control_body(s, measure, x, time, voice, controller, value):
    """The controller is stored before its value."""
    return midi_chunk(s, measure, x, 0, time, voice).i32(controller).i32(value)


@record_kind("temp")
def tempo_word_body(s, measure, x, word=5, tempo=120, text="", pitch=0x08800C00, hidden=0):
    """A tempo word: the simple symbol's fields, tempo, text, hidden again."""
    return simple_symbol(s, measure, x, pitch, hidden, word).u16(tempo).string(text).u8(hidden)


@record_kind("temr")
def tempo_rubato_body(s, measure, x, rubato=0, pitch=0x08800C00, hidden=0):
    return simple_pos_chunk(s, measure, x, pitch, hidden).i32(rubato)


@record_kind("guch")
def guitar_chord_body(s, measure, x, root=1, bass=0, tonality=b"", extension=b"", augmentation=b"",
                      grid=0x65, first_fret=1, words=(), appearance=0, pitch=0x08800C00, hidden=0):
    """A guitar chord: the positioned chunk's fields, root, bass, the three
    texts each as a string of its whole field (4, 6 and 10 bytes, padding
    included), grid, first fret, one u16 word per string of the grid, and the
    appearance override from 515 on. Texts are given as their field's bytes
    (shorter ones are padded with zeros)."""
    simple_pos_chunk(s, measure, x, pitch, hidden).u8(root).u8(bass)
    for text, width in ((tonality, 4), (extension, 6), (augmentation, 10)):
        s.string(text.ljust(width, b"\0"))
    s.u8(grid).u8(first_fret)
    for i in range(grid >> 4):
        s.u16(words[i] if i < len(words) else 0)
    if s.version >= 515:
        s.u8(appearance)
    return s


@record_kind("kysg")
def key_signature_body(s, kind=0x80, count=0, courtesy=0, hidden=0, mode=None):
    """mode: the trailing mode of a key whose mode was named (1 major, 2
    minor, 3 dorian ... 10 none), written only when given."""
    s.u8(kind).u8(count).u8(courtesy).u8(hidden)
    if mode is not None:
        s.u8(mode)
    return s


@record_kind("tmsg")
def time_signature_body(s, numerator=4, denominator=0, courtesy=1, hidden=0):
    return s.i32(numerator).i32(denominator).u8(courtesy).u8(hidden)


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



def spanner_body(s, staff=0, start=0, end=0, hidden=0):
    """The fields every spanner data stores first."""
    return s.u32(staff).u32(start).u32(end).u8(hidden)


def arc_body(s, staff, start, end, hidden, points):
    """A slur's or tie's spanner fields, then P0..P3 as (x, y) pairs."""
    spanner_body(s, staff, start, end, hidden)
    for x, y in points:
        s.i32(x).i32(y)
    return s


TIE_POINTS = ((0, 0), (1200, -256), (1200, -256), (0, 0))
SLUR_POINTS = ((0, 0x08800A00), (600, 375), (600, 375), (0, 0x08800A00))


@record_kind("tie-")
def tie_body(s, staff=0, start_note=0, end_note=0, below=1, hidden=0, points=TIE_POINTS):
    return arc_body(s, staff, 0, 0, hidden, points).u32(start_note).u32(end_note).u8(below)


@record_kind("slu-")
def slur_body(s, staff=0, start=0, end=0, hidden=0, points=SLUR_POINTS, voice=-1, extension=25, flag=0):
    arc_body(s, staff, start, end, hidden, points)
    return s.raw(struct.pack(">b", voice)).u8(extension).u8(flag)


@record_kind("bea-")
def beam_body(s, staff=0, stems=(), start_pitch=0x08801000, end_pitch=0x08801000, hidden=0):
    spanner_body(s, staff, 0, 0, hidden).u16(len(stems))
    for stem in stems:
        s.u32(stem)
    return s.u32(start_pitch).u32(end_pitch)


def relative_dynamics_body(s, staff, start, end, hidden, voice, subtype, base_pitch, begin, end_value):
    """A crescendo's or hairpin's spanner fields, voice (from 524), subtype,
    base pitch, then begin and end: u16 per mille from 586, before that two
    velocity bytes relative to 85."""
    spanner_body(s, staff, start, end, hidden)
    if s.version >= 524:
        s.raw(struct.pack(">b", voice))
    s.u32(subtype).u32(base_pitch)
    if s.version >= 586:
        return s.u16(begin).u16(end_value)
    return s.u8(begin).u8(end_value)


@record_kind("cre-")
def crescendo_body(s, staff=0, start=0, end=0, hidden=0, voice=-1, subtype=1, base_pitch=0x08801000,
                   begin=700, end_value=1300, text=""):
    relative_dynamics_body(s, staff, start, end, hidden, voice, subtype, base_pitch, begin, end_value)
    if s.version >= 577:
        s.string(text)
    return s


@record_kind("dyn-")
def hairpin_body(s, staff=0, start=0, end=0, hidden=0, voice=-1, subtype=1, base_pitch=0x08801300,
                 begin=700, end_value=1300, opening=512):
    relative_dynamics_body(s, staff, start, end, hidden, voice, subtype, base_pitch, begin, end_value)
    return s.i32(opening)


@record_kind("al8-")
def ottava_body(s, staff=0, start=0, end=0, hidden=0, kind=5, voice=-1, position=0x08801000, octaves=None):
    """octaves: the trailing field of a two-octave line (2), written only
    when given."""
    spanner_body(s, staff, start, end, hidden).u16(kind).raw(struct.pack(">b", voice)).u32(position)
    if octaves is not None:
        s.u8(octaves)
    return s


@record_kind("tri-")
def trill_body(s, staff=0, start=0, end=0, hidden=0, voice=0, speed=8, accidental=0, position=0x08801000):
    """Voice and position from version 529 on, the accidental from 520 on."""
    spanner_body(s, staff, start, end, hidden)
    if s.version > 528:
        s.raw(struct.pack(">b", voice))
    s.u16(speed)
    if s.version >= 520:
        s.u8(accidental)
    if s.version > 528:
        s.u32(position)
    return s


@record_kind("acc-")
def accelerando_body(s, staff=0, start=0, end=0, hidden=0, base_pitch=0x08801000, subtype=3, begin=100,
                     end_value=150, text=""):
    spanner_body(s, staff, start, end, hidden).u32(base_pitch).u16(subtype).u16(begin).u16(end_value)
    if s.version >= 577:
        s.string(text)
    return s


@record_kind("gli-")
def glissando_body(s, staff=0, start_note=0, end_note=0, hidden=0):
    return spanner_body(s, staff, 0, 0, hidden).u32(start_note).u32(end_note)


@record_kind("tre-")
def tremolo_body(s, staff=0, first=0, second=0, strokes=1, hidden=0):
    return spanner_body(s, staff, 0, 0, hidden).u32(first).u32(second).u8(strokes)


@record_kind("ped-")
def long_pedal_body(s, staff=0, kind=8, position=0x087FF000, height=2304, steps=(), hidden=0):
    spanner_body(s, staff, 0, 0, hidden).u16(kind).u32(position).u32(height).u16(len(steps))
    for step in steps:
        s.u32(step)
    return s


@record_kind("pedl")
def pedal_mark_body(s, measure, x, subtype=1, pitch=0x087FF900, hidden=0):
    return simple_symbol(s, measure, x, pitch, hidden, subtype)


@record_kind("arpg")
def arpeggio_body(s, event, upper=0, lower=0, kind=0, top=32776, bottom=32768, spread=32):
    return s.u32(event).u32(upper).u32(lower).u8(kind).i32(top).i32(bottom).u8(spread)


@record_kind("oss-")
def ossia_body(s, staff=0, start=0, end=0, hidden=0):
    """An ossia range stores the spanner fields and nothing of its own."""
    return spanner_body(s, staff, start, end, hidden)


def marker_body(s, measure, x, data):
    """A spanner's start or end marker: the measure chunk fields, the data id."""
    return measure_chunk(s, measure, x).u32(data)


for _marker_tag in ("tup[", "tup]", "slu[", "slu]", "cre[", "cre]", "dyn[", "dyn]", "al8[", "al8]", "tri[", "tri]", "acc[", "acc]", "ped^",
                    "oss[", "oss]"):
    record_kind(_marker_tag)(marker_body)


# ------------------------------------------------------ part-tree records
# A part record is followed by its staves (each with its spanner data), the
# left barline of the first system, then each system with its measures and
# its right barline.

# The default drum-set map: rows for 1 to 5 staff lines, 25 cells each.
DEFAULT_DRUM_ROWS = [
    [0] * 8 + [46, 44, 45, 69, 49, 51, 53, 74, 54] + [0] * 8,
    [0] * 6 + [38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56] + [0] * 6,
    [0] * 4 + [35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57] + [0] * 4,
    [0] * 2 + [60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59] + [0] * 2,
    [36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81],
]
DEFAULT_DRUM_MAP = bytes(note for row in DEFAULT_DRUM_ROWS for note in row)


@record_kind("part")
def part_body(s, name="", show_title=0, show_composer=0, title_offset=0, composer_offset=0,
              templates=None, staves=(), systems=(), images=()):
    s.string(name).u8(show_title).u8(show_composer)
    if s.version >= 523:
        s.i32(title_offset).i32(composer_offset)
    page_template_set(s, **(templates or {}))
    s.id_vector(list(staves)).id_vector(list(systems))
    s.u16(len(images))
    for path, page in images:
        s.string(path).u16(page)
    return s


def voice_block(s, port=0, channel=0, lock=0, transposition=100, program=255, volume=None, pan=None,
                mute=0, solo=0):
    """One voice instrument of a staff: from 521; volume and pan always
    present in 527 to 529, behind a presence byte from 530; mute and solo from 527."""
    s.u32(port).u8(channel).u8(lock).i32(transposition).u8(program)
    if s.version < 527:
        return s
    if s.version < 530:
        s.u8(100 if volume is None else volume).u8(64 if pan is None else pan)
    else:
        s.u8((1 if volume is not None else 0) | (2 if pan is not None else 0))
        if volume is not None:
            s.u8(volume)
        if pan is not None:
            s.u8(pan)
    return s.u8(mute).u8(solo)


@record_kind("staf")
def staff_body(s, part, position=0, name="", abbreviation="", flags=7, template=0, kind=0, voices=None,
               drums=DEFAULT_DRUM_MAP, measures=(), spanners=()):
    s.u32(part).u32(position).string(name).string(abbreviation).u32(flags).u32(template).u8(kind)
    if s.version >= 521:
        for voice in voices or [{}] * 4:
            voice_block(s, **voice)
    if s.version >= 576:
        s.raw(drums)
    return s.id_vector(list(measures)).id_vector(list(spanners))


@record_kind("syst")
def system_body(s, part, left, right, time_signature=0, multi_rest=0, measures=(), width=10668,
                line_spacing=0, left_indent=0, right_indent=0, line_offset=0, space_above=0, lock=1):
    s.u32(part).u32(left).u32(right).u32(time_signature).u32(multi_rest).id_vector(list(measures))
    s.u32(width).i16(line_spacing).i32(left_indent).i32(right_indent).i32(line_offset).i32(space_above)
    return s.u8(lock)


@record_kind("brln")
def barline_body(s, part, left=0, right=0, barline_type=1, jumps=(), endings=0, stops=0, repeat=2,
                 layout_break=0, hidden=0):
    s.u32(barline_type).u32(left).u32(right).u32(part).id_vector(list(jumps)).u32(endings).u8(stops)
    if s.version >= 518:
        s.u8(repeat)
    return s.u8(layout_break).u8(hidden)


def part_tree(version, staff_voices=None, drums=DEFAULT_DRUM_MAP, offsets=(1200, -300), images=None,
              system_measures=None, side_adjust=True, second_staff_voices=None, system_order=(10, 20),
              second_staff_measures=(12, 22), staff_ids=(2, 3)):
    """Part 1 with staves 2 and 3 and systems 10 and 20 in the order the
    program writes them. A 3/4 time signature starts at the first system and
    governs the second, a multi-measure rest of 4.
    Without side_adjust the page templates' left and right adjustments are
    0 (what a file older than 578 reads as)."""
    s = Stream(version).header()
    sides = (lambda a, b: (a, b)) if side_adjust else (lambda a, b: (0, 0))
    templates = dict(mode=0, paper=1, orientation=0,
                     variants=[dict(name="Centered", paper=1, orientation=0, variant=0),
                               dict(width=75600, height=106920, name="Header", variant=1,
                                    margins=(22860, 6858, 6858, 6858), adjust=(10, 20, *sides(30, 40))),
                               {}, {}],
                     pages=[dict(name="Recognized page 1", paper=3, adjust=(-5, 5, *sides(7, -7)))])
    s.record_of("part", 1, "Fl\u00f6te", 1, 0, *offsets, templates, list(staff_ids), list(system_order),
                images if images is not None else [("", 0), ("scan.tif", 2)])
    voices = staff_voices or [dict(port=1, channel=2, lock=1, transposition=-2, program=40, volume=90,
                                   pan=30, mute=1), {}, dict(program=73, pan=100), dict(volume=7, solo=1)]
    s.record_of("staf", 2, 1, 0, "Flute", "Fl.", 0x37, 5, 0, voices, drums, [11, 21], [])
    s.record_of("staf", 3, 1, 1, "", "", 7, 0, 2, second_staff_voices, drums, list(second_staff_measures), [])
    s.record_of("brln", 9, 1, 0, 10, 4, (), 0, 0, 2, 1, 0)
    measures = system_measures or ([11, 12], [21, 22])
    s.record_of("syst", 10, 1, 9, 19, 30, 0, measures[0], 10000, -2, 6705, 0, -4572, 300, 1)
    s.record_of("meas", 11, 10, 2, 0)
    s.record_of("meas", 12, 10, 3, 0, visible=0)
    s.record_of("tmsg", 30, 3, 4, 1, 0)
    s.record_of("brln", 19, 1, 10, 20, 1, (), 3, 1, 3, 2, 0)
    s.record_of("syst", 20, 1, 19, 29, 0, 4, measures[1], 8000, 0, 0, 0, 0, 0, 0)
    s.record_of("meas", 21, 20, 2, 0)
    s.record_of("meas", 22, 20, 3, 0)
    s.record_of("brln", 29, 1, 20, 0, 3)
    return s.bytes()

SCORE_TEMPLATES = [
    dict(index=0, name="PianoR", abbreviation="PiaR", program=0),
    dict(index=1, name="Fl\u00f6te", abbreviation="Fl", program=73, transposition=-5, colour=24576),
]
REHEARSAL_MARKS = dict(name=" Rehearsal Marks", height=-16, weight=700, char_set=0, frame_flags=1)


def score_body(s, title="Sonate", composer="Anon", tempo=(4, 1, 96), drum_entries=((0, 3, "Swing"),),
               drum_part=0, drum_row=None, levels=None, pan=64, volume=100, recognised=1,
               optional_block=b"\0"):
    """The 'scor' body: title, composer (strings), u16 tempo unit, u8 dots,
    u16 rate; instrument templates; text styles (six from 586 on, five
    before: the reader inserts the rehearsal marks); two empty property
    blocks (u32 0 each); from 581 the optional block; the drum pattern list;
    from 513 the u32 drum part id; below 576 the 25-byte drum row; from 528
    32 pairs of u16 output levels; from 525 u32 pan and volume; from 516 the
    recognised-layout byte."""
    v = s.version
    s.string(title).string(composer).u16(tempo[0]).u8(tempo[1]).u16(tempo[2])
    instrument_template_set(s, 3, SCORE_TEMPLATES)
    text_style_table(s, STANDARD_STYLES + ([REHEARSAL_MARKS] if v >= 586 else []))
    s.u32(0).u32(0)
    if v >= 581:
        s.raw(optional_block)
    drum_pattern_list(s, drum_entries)
    if v >= 513:
        s.u32(drum_part)
    if v < 576:
        s.raw(bytes(drum_row or range(30, 55)))
    if v >= 528:
        for first, second in levels or [(0xFFFF, 0xFFFF)] * 32:
            s.u16(first).u16(second)
    if v >= 525:
        s.u32(pan).u32(volume)
    if v >= 516:
        s.u8(recognised)
    return s


def score_file(version, part_ids=(1,), parts=None, tag=FORMAT_TAG, **body):
    """A whole score: the header, the 'scor' record (u16 part count, u32
    ids, the body) and the parts' records (by default part_tree's)."""
    s = Stream(version).header(tag=tag)
    scor = Stream(version)
    scor.u16(len(part_ids))
    for part_id in part_ids:
        scor.u32(part_id)
    score_body(scor, **body)
    s.record("scor", 0, scor.bytes())
    s.raw((part_tree(version) if parts is None else parts)[6:])
    return s.bytes()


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


def one_event_measure(voices):
    """Measure 100 holding event 101, whose voice slots hold the given ids."""
    s = Stream().header()
    s.record_of("meas", 100, 0, 0, 0, 2000, 2500, 700, 0x087FF800, 0x8000, 5, 0x2,
                3, (10, 20, 30, 40), 1, 0, [101])
    s.record_of("vert", 101, 100, 8192, 0, voices, 0)
    return s


@fixture("rest-base-pitch-stray-bits")
def _():
    # Rests whose base pitch words carry bits beside the staff position and
    # the staff they are written on, as only a damaged file has them, and a
    # rest on the staff above, whose word is whole.
    s = one_event_measure((102, 103, 104, 0))
    s.record_of("rest", 102, 101, 0, 4, 0, 0xFF088006)
    s.record_of("rest", 103, 101, 1, 4, 0, 0xFFFFFFFF)
    s.record_of("rest", 104, 101, 2, 4, 0, 0x20800A)
    return s.bytes()


@fixture("chord-stem-height-beyond-the-staves")
def _():
    # Chords whose stem heights reach beyond every position a note can stand
    # at, as only a damaged file has them (the longest up and down an int
    # holds), beside a stem of that longest reach and an ordinary one.
    s = one_event_measure((102, 104, 106, 108))
    for chord, slot, height in ((102, 0, 0x7FFFFFFF), (104, 1, -0x80000000), (106, 2, 0x2FFFFF00), (108, 3, 1792)):
        s.record_of("stem", chord, 101, slot, 4, 0, [chord + 1], [], height, 1)
        s.record_of("note", chord + 1, chord, pitch_word=0x88004)
    return s.bytes()


def text_measure(version, as_saved=False):
    """A measure with two texts (styles 5 and 4 as stored) and rehearsal mark
    number 2, hidden; as_saved gives what the program writes of it."""
    s = Stream(CURRENT_VERSION if as_saved else version).header()
    s.record_of("meas", 7, 0, 0, 0, 1000, 1100, 555, 0x087FF000, 0x7FFE, 4, 0x1, -1, None, 0, 1, [8, 9, 10])
    shift = 1 if as_saved and version < 586 else 0
    s.record_of("text", 8, 7, 1000, ("Dolce", "con moto \u00e9"), 5 + shift, 0x08801400)
    s.record_of("text", 9, 7, 2000, ("p. 2",), 4)
    s.record_of("fing", 10, 7, 3000, 2, hidden=1)
    return s.bytes()


fixture("texts-585")(lambda: text_measure(585))
fixture("texts-585-as-586")(lambda: text_measure(585, True))


@fixture("midi-chunks")
def _():
    # One chunk of every MIDI event kind in a 4/4 measure (172032 ticks).
    s = Stream().header()
    s.record_of("meas", 7, 0, 0, 0, 1000, 1100, 555, 0x087FF000, 0x7FFE, 4, 0x1, -1, None, 0, 1,
                [8, 9, 10, 11, 12, 13, 14])
    s.record_of("meta", 8, 7, 0, 3, 0, b"Fl\xc3\xb6te")
    s.record_of("sysx", 9, 7, 0, 0xF0, 5376, bytes([0x7E, 0x7F, 0x09, 0x01, 0xF7]))
    s.record_of("bend", 10, 7, 8192, 43008, -1, -200)
    s.record_of("pchg", 11, 7, 16384, 86016, 3, 40)
    s.record_of("chpr", 12, 7, 20000, 105000, 0, 90)
    s.record_of("kepr", 13, 7, 24576, 129024, 1, 70, 61)
    s.record_of("ctrl", 14, 7, 30000, 157500, 2, 7, 100)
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


@fixture("breath-marks")
def _():
    # A measure with two breath marks, one hidden and of a stray subtype.
    s = Stream()
    s.record_of("meas", 1, 0, 0, 0, chunks=[3, 2])
    s.record_of("brth", 3, 1, 1200, 0x087FFC00, 1, 0x1234)
    s.record_of("brth", 2, 1, 30000, 0x08800E00, 0, 0)
    return s.bytes()


@fixture("tuplets")
def _():
    s = Stream()
    s.record_of("tup-", 1, 0, 0, 0, 0, -1, 4, 5, "5")
    s.record_of("tup-", 2, 0, 0, 0, 0, -1, 0, 3, "3")
    s.record_of("tup-", 3, 0, 0, 0, 0, -1, 2, 0, "0")
    return s.bytes()


def tied_notes(s, notes=((30, 0x88004), (40, 0x88004), (50, 0x88004))):
    """A measure of quarter chords with one note each, at 2000, 12000, ...;
    note n stands in chord n + 2 of event n + 1."""
    s.record_of("meas", 1, 0, 0, 0, chunks=[note + 1 for note, _ in notes])
    for index, (note, word) in enumerate(notes):
        s.record_of("vert", note + 1, 1, 2000 + 10000 * index, 0, (note + 2, 0, 0, 0))
        s.record_of("stem", note + 2, note + 1, 0, 4, 0, [note], [], 1792, 1)
        s.record_of("note", note, note + 2, pitch_word=word)
    return s


@fixture("ties-damaged")
def _():
    # Tie 60 joins notes 30 and 40 and is sound. 61 ties note 50 to itself,
    # 64 names a missing note and 65 claims note 30 as its start and note 50
    # as its end, which ties 60 and 61 took first.
    s = tied_notes(Stream())
    s.record_of("tie-", 60, start_note=30, end_note=40, below=0)
    s.record_of("tie-", 61, start_note=50, end_note=50)
    s.record_of("tie-", 64, start_note=40, end_note=99)
    s.record_of("tie-", 65, start_note=30, end_note=50)
    return s.bytes()


@fixture("ties-cycle")
def _():
    # Ties 62 and 63 join notes 30 and 40 both ways: a chain without end.
    s = tied_notes(Stream(), notes=((30, 0x88004), (40, 0x88004)))
    s.record_of("tie-", 62, start_note=30, end_note=40)
    s.record_of("tie-", 63, start_note=40, end_note=30)
    return s.bytes()


@fixture("ties-chain-and-cycle")
def _():
    # Ties 100-103 run through notes 30 to 70, listed from the chain's start
    # and so checked in its order; ties 104 and 105 join notes 80 and 90 both
    # ways, a chain without end, as in "ties-cycle".
    notes = tuple((note, 0x88004) for note in (30, 40, 50, 60, 70, 80, 90))
    s = tied_notes(Stream(), notes=notes)
    for tie, (start, end) in enumerate(((30, 40), (40, 50), (50, 60), (60, 70), (80, 90), (90, 80))):
        s.record_of("tie-", 100 + tie, start_note=start, end_note=end)
    return s.bytes()


@fixture("slur-bare-heights")
def _():
    # P0.y without staff bits (the own staff is meant), P3.y on the staff
    # below; voice byte 0xFF, extension 30 % switched off, flag 2.
    s = Stream()
    s.record_of("slu-", 1, points=((0, 0x00800A00), (600, -375), (600, -375), (0, 0x01800400)),
                voice=-1, extension=0x80 | 30, flag=2)
    return s.bytes()


def spanner_part(version, first_chunks, second_chunks, spanners, records, staves=(2,)):
    """Part 1 with staff 2 (its spanner data listed) over systems 10 and 20,
    whose measures 11 and 21 hold the given chunk ids; records(s) adds the
    chunks' and spanners' records after the measure they belong to. The part
    lists the given staves."""
    s = Stream(version).header()
    s.record_of("part", 1, "", 0, 0, 0, 0, dict(mode=0, paper=0, orientation=0, variants=[{}] * 4), list(staves),
                [10, 20], [])
    s.record_of("staf", 2, 1, 0, "", "", 7, 0, 0, None, DEFAULT_DRUM_MAP, [11, 21], spanners)
    records(s, "staff")
    s.record_of("brln", 9, 1, 0, 10, 1)
    s.record_of("syst", 10, 1, 9, 19, 0, 0, [11])
    s.record_of("meas", 11, 10, 2, 0, chunks=first_chunks)
    records(s, 11)
    s.record_of("brln", 19, 1, 10, 20, 1)
    s.record_of("syst", 20, 1, 19, 29, 0, 0, [21])
    s.record_of("meas", 21, 20, 2, 0, chunks=second_chunks)
    records(s, 21)
    s.record_of("brln", 29, 1, 20, 0, 3)
    return s.bytes()


def eighth_rests(s, events, x0=1000, step=5000):
    """Eighth rests in voice 0 of the events (ids e, rest e + 1), step apart."""
    for index, event in enumerate(events):
        s.record_of("vert", event, s.measure, x0 + step * index, 0, (event + 1, 0, 0, 0))
        s.record_of("rest", event + 1, event, 0, 5)


def tuplet_part(version, write_version=None):
    """A triplet of eighth rests in the first measure: markers 41 and 42
    around events 12, 14 and 16; the tuplet's bracket words 0x08801200 and
    0x08801400 (read from 514 on), voice -1 (stored from 524 on)."""
    def records(s, owner):
        if owner == "staff":
            s.record_of("tup-", 40, 2, 41, 42, 0, -1, 2, 3, "3", 0x08801200, 0x08801400)
        elif owner == 11:
            s.measure = 11
            s.record_of("tup[", 41, 11, 999, 40)
            eighth_rests(s, [12, 14, 16])
            s.record_of("tup]", 42, 11, 11001, 40)
    return spanner_part(version, [41, 12, 14, 16, 42], [], [40], records)


for _version in (513, 523, 586):
    fixture(f"tuplet-part-{_version}")(lambda version=_version: tuplet_part(version))


@fixture("tuplet-part-513-as-586")
def _():
    # What a file of 513 saves as: the default bracket words.
    def records(s, owner):
        if owner == "staff":
            s.record_of("tup-", 40, 2, 41, 42, 0, -1, 2, 3, "3")
        elif owner == 11:
            s.measure = 11
            s.record_of("tup[", 41, 11, 999, 40)
            eighth_rests(s, [12, 14, 16])
            s.record_of("tup]", 42, 11, 11001, 40)
    return spanner_part(CURRENT_VERSION, [41, 12, 14, 16, 42], [], [40], records)


def slot_chord(s, event, measure, x, slot, word=0x88004, code=4, sounding=71):
    """Event e at x with chord e + 1 of one note e + 2 in the voice slot
    (B4 under the treble clef, sounding 71 unless an ottava moves it)."""
    voices = [0, 0, 0, 0]
    voices[slot] = event + 1
    s.record_of("vert", event, measure, x, 0, tuple(voices))
    s.record_of("stem", event + 1, event, slot, code, 0, [event + 2], [], 1792, 1)
    s.record_of("note", event + 2, event + 1, pitch_word=word, sounding=sounding)


@fixture("ottava-trill-part")
def _():
    # Ottava alta 40 over voice 1 from measure 11 x 999 to measure 21 x
    # 10000; trill 50 over all voices from 11 x 500 to 21 x 30000 with a
    # flat. Chords 101 (voice 0), 104, 107, 201 (voice 1) and 204 (voice 1,
    # after the ottava's end); the notes under the ottava sound 83.
    def records(s, owner):
        if owner == "staff":
            s.record_of("al8-", 40, 2, 41, 42, 0, 5, 1, 0x08801200)
            s.record_of("tri-", 50, 2, 51, 52, 0, -1, 8, 32, 0x08801400)
        elif owner == 11:
            s.record_of("tri[", 51, 11, 500, 50)
            s.record_of("al8[", 41, 11, 999, 40)
            slot_chord(s, 100, 11, 1000, 0)
            slot_chord(s, 103, 11, 16000, 1, sounding=83)
            slot_chord(s, 106, 11, 20000, 1, sounding=83)
        elif owner == 21:
            slot_chord(s, 200, 21, 5000, 1, sounding=83)
            s.record_of("al8]", 42, 21, 10000, 40)
            slot_chord(s, 203, 21, 20000, 1)
            s.record_of("tri]", 52, 21, 30000, 50)
    return spanner_part(CURRENT_VERSION, [51, 41, 100, 103, 106], [200, 42, 203, 52], [40, 50], records)


@fixture("ottava-two-octaves-part")
def _():
    # A 15mb line 40 (kind 6, trailing octaves 2) over all voices from
    # measure 11 x 999 to measure 21 x 10000: chords 103 and 200 sound two
    # octaves below B4 (47), chord 203 after the end sounds 71.
    def records(s, owner):
        if owner == "staff":
            s.record_of("al8-", 40, 2, 41, 42, 0, 6, -1, 0x087FFA00, 2)
        elif owner == 11:
            s.record_of("al8[", 41, 11, 999, 40)
            slot_chord(s, 103, 11, 16000, 0, sounding=47)
        elif owner == 21:
            slot_chord(s, 200, 21, 5000, 0, sounding=47)
            s.record_of("al8]", 42, 21, 10000, 40)
            slot_chord(s, 203, 21, 20000, 0)
    return spanner_part(CURRENT_VERSION, [41, 103], [200, 42, 203], [40], records)


def treble_note(word):
    """Diatonic step and sounding pitch of a pitch word under the treble
    clef without accidentals (the bottom line is E4, step 37)."""
    step = 37 + (word & 0xFFFF) - 0x8000
    return dict(step=step, sounding=12 * (step // 7) + (0, 2, 4, 5, 7, 9, 11)[step % 7])


def chord_with(s, event, measure, x, spanners=(), ties=(0, 0, 0, 0), word=0x88004):
    """Event e at x with chord e + 1 (voice 0, quarter) of one note e + 2,
    the chord's spanner ids and the note's tie and glissando cells."""
    s.record_of("vert", event, measure, x, 0, (event + 1, 0, 0, 0))
    s.record_of("stem", event + 1, event, 0, 4, 0, [event + 2], list(spanners), 1792, 1)
    s.record_of("note", event + 2, event + 1, pitch_word=word, ties=ties, **treble_note(word))


def pedal_gliss_tremolo_part(staves=(2,)):
    # A three-bar tremolo 45 between chords 101 and 104 of measure 11; a
    # glissando 40 from note 105 to note 202 of measure 21; a long pedal 50
    # (kind 8) with steps 60 (11 x 500), 61 (21 x 8000) and 62 (21 x 20000);
    # pedal marks 70 ('Ped', 11 x 2000) and 71 ('*', 11 x 17000).
    def records(s, owner):
        if owner == "staff":
            s.record_of("gli-", 40, 2, 105, 202)
            s.record_of("tre-", 45, 2, 101, 104, 3)
            s.record_of("ped-", 50, 2, 8, 0x087FE000, 2048, (60, 61, 62))
        elif owner == 11:
            s.record_of("ped^", 60, 11, 500, 50)
            chord_with(s, 100, 11, 1000, spanners=(45,))
            s.record_of("pedl", 70, 11, 2000, 1)
            chord_with(s, 103, 11, 16000, spanners=(45,), ties=(0, 0, 0, 40), word=0x88002)
            s.record_of("pedl", 71, 11, 17000, 0)
        elif owner == 21:
            chord_with(s, 200, 21, 5000, ties=(0, 0, 40, 0), word=0x88008)
            s.record_of("ped^", 61, 21, 8000, 50)
            s.record_of("ped^", 62, 21, 20000, 50)
    return spanner_part(CURRENT_VERSION, [60, 100, 70, 103, 71], [200, 61, 62], [40, 45, 50], records, staves)


@fixture("pedal-gliss-tremolo-part")
def _():
    return pedal_gliss_tremolo_part()


@fixture("pedal-of-an-unlisted-staff")
def _():
    # The same part listing no staff: staff 2 drops with its spanners, and
    # the long pedal takes its steps out of the part's measures with it.
    return pedal_gliss_tremolo_part(staves=())


@fixture("arpeggio-ring")
def _():
    # Two arpeggios naming each other as both upper and lower neighbour, and
    # one whose event names another arpeggio: damaged links to be let go.
    s = Stream()
    for event, arpeggio, other in ((10, 13, 23), (20, 23, 13)):
        s.record_of("vert", event, 0, 1000, 0, (event + 1, 0, 0, 0), arpeggio)
        s.record_of("rest", event + 1, event)
        s.record_of("arpg", arpeggio, event, other, other)
    s.record_of("arpg", 33, 10, 0, 0)
    return s.bytes()


@fixture("chord-of-a-damaged-stem-height")
def _():
    # Measure 1 with two quarter chords whose stems are as long as an int
    # holds, one up and one down: their extents must stay within an int.
    s = Stream()
    s.record_of("meas", 1, 0, 0, 0, chunks=[10, 20])
    for event, x, height in ((10, 1000, 0x7FFFFFFF), (20, 9000, -0x80000000)):
        s.record_of("vert", event, 1, x, 0, (event + 1, 0, 0, 0))
        s.record_of("stem", event + 1, event, 0, 4, 0, [event + 2], [], height, 1)
        s.record_of("note", event + 2, event + 1, pitch_word=0x88004)
    return s.bytes()


@fixture("gliss-same-note")
def _():
    # A glissando whose two note ids name one note, and a long pedal that
    # lists one step twice and a step id the file lacks.
    s = Stream()
    s.record_of("gli-", 40, 0, 12, 12)
    s.record_of("ped-", 50, 0, 8, 0x087FF000, 2304, (60, 60, 99))
    s.record_of("ped^", 60, 0, 500, 50)
    chord_with(s, 10, 0, 1000, ties=(0, 0, 40, 40))
    return s.bytes()


def lone_tremolo(strokes):
    s = Stream()
    s.record_of("tre-", 45, 0, 0, 0, strokes)
    return s.bytes()


# No alternation can be planned for these bar counts.
fixture("tremolo-strokes-0")(lambda: lone_tremolo(0))
fixture("tremolo-strokes-9")(lambda: lone_tremolo(9))


@fixture("arpeggio-chain")
def _():
    # Arpeggios 13 (arrow), 23 and 33 chained upper to lower on events 10,
    # 20 and 30 (chords 11, 21, 31 with notes at 32772, 32768 and 32762),
    # each spreading over half the chord; arpeggio 43 on event 40 names an
    # upper arpeggio 99 that the file lacks.
    s = Stream()
    for event, arpeggio, position, upper, lower, kind, top, bottom in (
            (10, 13, 0x8004, 0, 23, 1, 32776, 32774),
            (20, 23, 0x8000, 13, 33, 0, 32770, 32766),
            (30, 33, 0x7FFA, 23, 0, 0, 32766, 32764)):
        s.record_of("vert", event, 0, 1000, 0, (event + 1, 0, 0, 0), arpeggio)
        s.record_of("stem", event + 1, event, 0, 4, 0, [event + 2], [], 1792, 1)
        s.record_of("note", event + 2, event + 1, pitch_word=0x80000 | position, **treble_note(position))
        s.record_of("arpg", arpeggio, event, upper, lower, kind, top, bottom, 64)
    s.record_of("vert", 40, 0, 1000, 0, (41, 0, 0, 0), 43)
    s.record_of("rest", 41, 40)
    s.record_of("arpg", 43, 40, 99, 0, 0, 32770, 32766, 32)
    return s.bytes()


@fixture("ossia-part")
def _():
    # Ossia range 40 from the start of measure 11 to the end (0x7FFF) of 21.
    def records(s, owner):
        if owner == "staff":
            s.record_of("oss-", 40, 2, 41, 42, 0)
        elif owner == 11:
            s.record_of("oss[", 41, 11, 0, 40)
        elif owner == 21:
            s.record_of("oss]", 42, 21, 0x7FFF, 40)
    return spanner_part(CURRENT_VERSION, [41], [42], [40], records)


def lone_trill(version, **fields):
    s = Stream(version)
    s.record_of("tri-", 50, 0, 0, 0, 0, **fields)
    return s.bytes()


fixture("trill-519")(lambda: lone_trill(519, speed=12))
fixture("trill-519-as-586")(lambda: lone_trill(CURRENT_VERSION, speed=12))
fixture("trill-520")(lambda: lone_trill(520, speed=0x4C, accidental=128))
fixture("trill-520-as-586")(lambda: lone_trill(CURRENT_VERSION, speed=0x4C, accidental=128))
# A speed word whose low six bits are 0 gives no notes per quarter.
fixture("trill-speed-0")(lambda: lone_trill(CURRENT_VERSION, speed=0x40))


def beamed_chord(s, event, measure, x, code=5, word=0x88004, spanners=(40,)):
    """Event e at x with chord e + 1 (stem up) of one note e + 2."""
    s.record_of("vert", event, measure, x, 0, (event + 1, 0, 0, 0))
    s.record_of("stem", event + 1, event, 0, code, 0, [event + 2], list(spanners), 1792, 1)
    s.record_of("note", event + 2, event + 1, pitch_word=word)


def dynamics_part(version, kind, **data):
    """A crescendo or hairpin (40, markers 41 at 1000 and 42 at 20000 of
    measure 11) over event 12 at 2000 (chord 13 with note 14 of velocity
    100 in voice 0, chord 15 with note 16 in voice 1) and event 30 at 12000
    (chord 31, note 32)."""
    def records(s, owner):
        if owner == "staff":
            s.record_of(kind, 40, 2, 41, 42, **data)
        elif owner == 11:
            s.record_of(kind[:3] + "[", 41, 11, 1000, 40)
            s.record_of("vert", 12, 11, 2000, 0, (13, 15, 0, 0))
            s.record_of("stem", 13, 12, 0, 4, 0, [14], [], 1792, 1)
            s.record_of("note", 14, 13, velocity=100)
            s.record_of("stem", 15, 12, 1, 4, 0, [16], [], -1792, 1)
            s.record_of("note", 16, 15, pitch_word=0x88000, step=37, sounding=64)
            s.record_of("vert", 30, 11, 12000, 0, (31, 0, 0, 0))
            s.record_of("stem", 31, 30, 0, 4, 0, [32], [], 1792, 1)
            s.record_of("note", 32, 31)
            s.record_of(kind[:3] + "]", 42, 11, 20000, 40)
    return spanner_part(version, [41, 12, 30, 42], [], [40], records)


# A crescendo of every version gate: voice from 524, text from 577, per
# mille from 586; 64 and 100 were velocities and load as 752 and 1176.
@fixture("crescendo-part-523")
def _():
    return dynamics_part(523, "cre-", voice=1, begin=64, end_value=100)


@fixture("crescendo-part-577")
def _():
    return dynamics_part(577, "cre-", voice=1, begin=64, end_value=100, text="cresc. poco")


@fixture("crescendo-part-577-as-586")
def _():
    return dynamics_part(586, "cre-", voice=1, begin=752, end_value=1176, text="cresc. poco")


@fixture("crescendo-part-586")
def _():
    return dynamics_part(586, "cre-", subtype=2, begin=1300, end_value=600, text="dim.", base_pitch=0x08801200)


@fixture("hairpin-part-586")
def _():
    return dynamics_part(586, "dyn-", subtype=2, begin=1200, end_value=800, opening=300, voice=0)


@fixture("dynamics-marks")
def _():
    # An 'f' (velocity 90) at 5000 of measure 11 between event 12 (its note
    # of the default velocity plays at 85) and event 30 (at 90); measure 21
    # starts under the 'f' (event 40 at 90) until an 'mp' with its own text
    # at 8000 (event 50 at 70), and holds an expression. Records in x order.
    def chord_event(s, measure, event, x):
        s.record_of("vert", event, measure, x, 0, (event + 1, 0, 0, 0))
        s.record_of("stem", event + 1, event, 0, 4, 0, [event + 2], [], 1792, 1)
        s.record_of("note", event + 2, event + 1)

    def records(s, owner):
        if owner == 11:
            chord_event(s, 11, 12, 2000)
            s.record_of("dyns", 15, 11, 5000)
            chord_event(s, 11, 30, 12000)
        elif owner == 21:
            chord_event(s, 21, 40, 3000)
            s.record_of("dyns", 45, 21, 8000, level=6, velocity=70, text="mp dolce")
            chord_event(s, 21, 50, 12000)
            s.record_of("expr", 46, 21, 20000, text="espressivo", pitch=0x08800400)
    return spanner_part(CURRENT_VERSION, [12, 15, 30], [40, 45, 50, 46], [], records)


def tempo_part(version, show=0, text="rit. molto", subtype=9):
    """A ritardando (40, markers 41 at 1000 of measure 11 and 42 at 8000 of
    measure 21) over eighth-rest events 12 and 14 (2000, 6000) and 22
    (3000); event 26 at 9000 stands after it. Measure 11 holds a metronome
    mark (dotted quarter = 60, display flag from 522) at 4000, measure 21 a
    tempo word (Largo at 70, with a text) at 5000 and a rubato mark of 50
    per mille at 12000. Records in x order."""
    def records(s, owner):
        if owner == "staff":
            s.record_of("acc-", 40, 2, 41, 42, base_pitch=0x08801100, subtype=subtype, begin=100, end_value=60,
                        text=text)
        elif owner == 11:
            s.measure = 11
            s.record_of("acc[", 41, 11, 1000, 40)
            eighth_rests(s, [12], x0=2000)
            s.record_of("temk", 16, 11, 4000, beat=4, dots=1, bpm=60, show=show)
            eighth_rests(s, [14], x0=6000)
        elif owner == 21:
            s.measure = 21
            eighth_rests(s, [22], x0=3000)
            s.record_of("temp", 25, 21, 5000, word=2, tempo=70, text="Largo assai")
            s.record_of("acc]", 42, 21, 8000, 40)
            eighth_rests(s, [26], x0=9000)
            s.record_of("temr", 28, 21, 12000, rubato=50)
    return spanner_part(version, [41, 12, 16, 14], [22, 25, 42, 26, 28], [40], records)


@fixture("tempo-part-586")
def _():
    return tempo_part(586)


def guitar_chord_measure(version):
    """A measure with two guitar chords: C#m7(b5)/E with a barre, shown as a
    name only and hidden, whose tonality field keeps bytes after its
    terminator; and a four-string diagram at the fifth fret."""
    s = Stream(version).header()
    s.record_of("meas", 7, 0, 0, 0, 1000, 1100, 555, 0x087FF000, 0x7FFE, 4, 0x1, -1, None, 0, 1, [8, 9])
    s.record_of("guch", 8, 7, 4000, root=0x41, bass=0x03, tonality=b"m\0j", extension=b"7",
                augmentation=b"(b5)", grid=0x65, first_fret=0x84,
                words=(0x20, 0x4191, 0x13, 0x11, 0x12, 0x11), appearance=3, pitch=0x08801200, hidden=1)
    s.record_of("guch", 9, 7, 12000, root=0x87, tonality=b"maj", extension=b"9", grid=0x46, first_fret=5,
                words=(0x11, 0x12, 0x13, 0x14, 0xFFFF), appearance=0)
    return s.bytes()


fixture("guitar-chords-586")(lambda: guitar_chord_measure(586))
fixture("guitar-chords-514")(lambda: guitar_chord_measure(514))


# Before 522 a metronome mark has no display flag (it shows); before 577
# an accelerando has no text.
@fixture("tempo-part-521")
def _():
    return tempo_part(521)


@fixture("tempo-part-521-as-586")
def _():
    return tempo_part(586, show=1, text="")


@fixture("tempo-part-522")
def _():
    return tempo_part(522)


@fixture("tempo-part-522-as-586")
def _():
    return tempo_part(586, text="")


@fixture("accelerando-subtype-7")
def _():
    # Only the constructor limits the kind: a stored 7 is kept.
    return tempo_part(586, subtype=7)


def beam_part(version, stems=(13, 23, 26), staff_spanners=(40,)):
    """An eighth at the end of measure 11 beamed over the barline to two
    eighths of measure 21 (beam 40, stems listed in the given order; the
    staff lists the given spanner ids)."""
    def records(s, owner):
        if owner == "staff":
            s.record_of("bea-", 40, 2, list(stems), 0x08801200, 0x08801600)
        elif owner == 11:
            beamed_chord(s, 12, 11, 28000)
        elif owner == 21:
            beamed_chord(s, 22, 21, 3000, word=0x88005)
            beamed_chord(s, 25, 21, 9000, word=0x88006)
    return spanner_part(version, [12], [22, 25], list(staff_spanners), records)


@fixture("score-beam-across-barline")
def _():
    return score_file(CURRENT_VERSION, parts=beam_part(CURRENT_VERSION), drum_part=0)


@fixture("score-beam-unsorted")
def _():
    # The stems listed out of their order along the staff; saved sorted.
    return score_file(CURRENT_VERSION, parts=beam_part(CURRENT_VERSION, (26, 13, 23)), drum_part=0)


@fixture("score-beam-listed-twice")
def _():
    # A damaged staff record naming its beam twice: the beam is the staff's once.
    return score_file(CURRENT_VERSION, parts=beam_part(CURRENT_VERSION, staff_spanners=(40, 40)), drum_part=0)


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


@fixture("part-tree")
def _():
    return part_tree(586)


# Older versions of the part tree, each with the 586 stream that saving it
# must give: fields a version lacks take the values of a new object.
NEW_VOICES = [{}] * 4


@fixture("part-tree-520")
def _():
    # No voice blocks, no offsets; the staves take the reader's drum map.
    return part_tree(520, offsets=(0, 0))


@fixture("part-tree-520-as-586")
def _():
    return part_tree(586, side_adjust=False, staff_voices=NEW_VOICES, offsets=(0, 0))


@fixture("part-tree-528")
def _():
    return part_tree(528, staff_voices=[dict(volume=90, pan=30), dict(program=5), {}, dict(mute=1)])


@fixture("part-tree-528-as-586")
def _():
    # 527 to 529 always store volume and pan: both count as set.
    return part_tree(586, side_adjust=False,
                     staff_voices=[dict(volume=90, pan=30), dict(program=5, volume=100, pan=64),
                                   dict(volume=100, pan=64), dict(mute=1, volume=100, pan=64)],
                     second_staff_voices=[dict(volume=100, pan=64)] * 4)


@fixture("part-tree-530")
def _():
    return part_tree(530, staff_voices=[dict(pan=100), dict(volume=3), {}, dict(volume=1, pan=2)])


@fixture("part-tree-530-as-586")
def _():
    return part_tree(586, side_adjust=False,
                     staff_voices=[dict(pan=100), dict(volume=3), {}, dict(volume=1, pan=2)])


@fixture("part-tree-575")
def _():
    # Before 576 a staff stores no drum map of its own.
    return part_tree(575)


@fixture("part-tree-575-as-586")
def _():
    return part_tree(586, side_adjust=False)


@fixture("part-tree-dangling")
def _():
    # Staff 2 lists measure 99, which no record carries; system 20 lists it too.
    return part_tree(586, system_measures=([11, 12], [99, 22]))


@fixture("part-tree-measure-named-twice")
def _():
    # The second staff names its first measure again after its last.
    return part_tree(586, second_staff_measures=(12, 22, 12))


@fixture("part-tree-systems-reversed")
def _():
    # The part lists its systems against the order their barlines chain them.
    return part_tree(586, system_order=(20, 10))


@fixture("part-tree-unlisted-system")
def _():
    # System 20 is not in the part's list, yet shares barline 19 with the
    # part's last system and names the part.
    s = Stream().header()
    s.record_of("part", 1, "P", 0, 0, 0, 0, None, [2], [10], [])
    s.record_of("staf", 2, 1, 0, measures=[11])
    s.record_of("brln", 9, 1, 0, 10)
    s.record_of("syst", 10, 1, 9, 19, measures=[11])
    s.record_of("meas", 11, 10, 2, 0)
    s.record_of("brln", 19, 1, 10, 20)
    s.record_of("syst", 20, 1, 19, 29, measures=[21])
    s.record_of("meas", 21, 20, 2, 0)
    s.record_of("brln", 29, 1, 20, 0)
    return s.bytes()


@fixture("part-tree-staves-of-one-id")
def _():
    # Two staves of id 2, the part's one listed after the measures: measure
    # 12 names it and is listed by it, but the column's cell holds measure 11,
    # so the staff lets go of 12 only after 12 has checked its staff.
    s = Stream().header()
    s.record_of("part", 1, "P", 0, 0, 0, 0, None, [2], [10], [])
    s.record_of("staf", 2, 1, 0, measures=[11])
    s.record_of("brln", 9, 1, 0, 10)
    s.record_of("syst", 10, 1, 9, 19, measures=[11, 12])
    s.record_of("meas", 11, 10, 2, 0)
    s.record_of("meas", 12, 10, 2, 0)
    s.record_of("brln", 19, 1, 10, 0)
    s.record_of("staf", 2, 1, 1, measures=[12])
    return s.bytes()


@fixture("part-tree-foreign-staff")
def _():
    # Staff 3 names part 7: the part lists it, but it is not the part's.
    s = Stream().header()
    s.record_of("part", 1, "P", 0, 0, 0, 0, None, [2, 3], [10], [])
    s.record_of("staf", 2, 1, 0, measures=[11])
    s.record_of("staf", 3, 7, 1, measures=[12])
    s.record_of("brln", 9, 1, 0, 10)
    s.record_of("syst", 10, 1, 9, 19, measures=[11, 12])
    s.record_of("meas", 11, 10, 2, 0)
    s.record_of("meas", 12, 10, 3, 0)
    s.record_of("brln", 19, 1, 10, 0)
    return s.bytes()


@fixture("stem-512")
def _():
    # Before 513 no sforzato byte, before 517 no ornament accidentals,
    # before 519 no hook side.
    s = Stream(512)
    s.record_of("stem", 20, 10, 1, 5, 1, [21, 22], [], -1500,
                articulations=dict(marks=(-1, 0, 1, 0, 0, 0, 0, 2, -1), sforzato=1,
                                   amounts=(40, 20, 10), ornament=(0x20, 0x80)))
    return s.bytes()


@fixture("note-578")
def _():
    # Before 579 the sounding pitch is not stored.
    s = Stream(578)
    s.record_of("note", 21, 20, 0x88002, 0x80, 39, 1, 0, (0, 0, 0, 0), 100, 2, (3, 10, 20, 30, 40))
    return s.bytes()


def chord_measure(version, order=(30, 32, 31)):
    # A measure under the default treble clef with a three-note chord, then
    # a rest; each note stores the step, alteration and sounding pitch its
    # place gives. The chord lists its notes lowest first, as it writes them,
    # unless another order is asked for.
    notes = {
        30: dict(pitch_word=0x88000, step=37, sounding=64),
        31: dict(pitch_word=0x88004, accidental=0x20, step=41, sounding=70, velocity=90),
        32: dict(pitch_word=0x88002, accidental=0x84, step=39, sounding=67, head_kind=3),
    }
    s = Stream(version).header()
    s.record_of("meas", 1, 0, 0, 0, chunks=[2, 5])
    s.record_of("vert", 2, 1, 0, 0, (3, 0, 0, 0))
    s.record_of("stem", 3, 2, 0, 3, 1, list(order), [], 1792, 0,
                articulations=dict(marks=(-1, 0, 0, 0, 1, 0, 0, 0, 0)), fermata=-1)
    for note in order:
        s.record_of("note", note, 3, **notes[note])
    s.record_of("vert", 5, 1, 20000, 0, (6, 0, 0, 0))
    s.record_of("rest", 6, 5, 0, 4)
    return s.bytes()


def tab_measure(version, velocity=90, beams=()):
    # A six-line measure (lowest line 32767) with a dotted quarter tablature
    # chord whose notes are listed as they were added, not by string: G on
    # string 2 fret 5 (62 + 5) and G on string 0 fret 3 (52 + 3).
    s = Stream(version).header()
    s.record_of("meas", 1, 0, 0, 0, lowest_line=32767, lines=6, chunks=[2])
    s.record_of("vert", 2, 1, 0, 0, (3, 0, 0, 0))
    s.record_of("tstm", 3, 2, 0, 4, 1, [31, 30], list(beams))
    s.record_of("tnot", 31, 3, 2, 5, velocity, 67)
    s.record_of("tnot", 30, 3, 0, 3, 85, 55)
    return s.bytes()


@fixture("tab-measure")
def _():
    return tab_measure(CURRENT_VERSION)


@fixture("tab-measure-beam-id")
def _():
    # The chord names a beam the stream lacks: a beam binds the chords it
    # lists, so the link is left and the chord saves without it (as
    # "tab-measure").
    return tab_measure(CURRENT_VERSION, beams=[40])


@fixture("tab-measure-578")
def _():
    return tab_measure(578)


@fixture("tab-measure-578-as-586")
def _():
    # What the 578 file saves as: the constructor's velocity of 85.
    return tab_measure(CURRENT_VERSION, velocity=85)


@fixture("note-pitch-word-stray-bits")
def _():
    # A damaged pitch word: bits 22-30 are set, which neither place the note
    # nor name a staff. Taken for the place, they overflowed the pitch.
    s = Stream().header()
    s.record_of("meas", 1, 0, 0, 0, chunks=[2])
    s.record_of("vert", 2, 1, 0, 0, (3, 0, 0, 0))
    s.record_of("stem", 3, 2, 0, 4, 0, [4], [], 1792, 1)
    s.record_of("note", 4, 3, pitch_word=0x7FC88004)
    return s.bytes()


@fixture("four-quarters")
def _():
    # Four quarter chords of one note each in voice 0: they follow each other
    # a quarter (43008 ticks) apart and fill a whole note.
    s = Stream().header()
    s.record_of("meas", 1, 0, 0, 0, chunks=[10, 20, 30, 40])
    for event in (10, 20, 30, 40):
        s.record_of("vert", event, 1, event * 700, 0, (event + 1, 0, 0, 0))
        s.record_of("stem", event + 1, event, 0, 4, 0, [event + 2], [], 1792, 1)
        s.record_of("note", event + 2, event + 1)
    return s.bytes()


@fixture("chord-measure")
def _():
    return chord_measure(CURRENT_VERSION)


@fixture("chord-measure-578")
def _():
    return chord_measure(578)


@fixture("longa-measure")
def _():
    # A measure of 32 quarters: a longa chord (C5), a dotted longa rest, and
    # a breve chord after them that has no mark and stays a breve; a
    # tablature longa on a staff of its own.
    s = Stream().header()
    s.record_of("meas", 1, 0, 0, 0, chunks=[2, 5, 8])
    s.record_of("vert", 2, 1, 0, 0, (3, 0, 0, 0))
    s.record_of("stem", 3, 2, 0, 1, 0, [30], [], -1792, longa=True)
    s.record_of("note", 30, 3, pitch_word=0x88005, step=42, sounding=72)
    s.record_of("vert", 5, 1, 10000, 0, (6, 0, 0, 0))
    s.record_of("rest", 6, 5, 0, 1, 1, longa=True)
    s.record_of("vert", 8, 1, 25000, 0, (9, 0, 0, 0))
    s.record_of("stem", 9, 8, 0, 1, 0, [31], [], 0)
    s.record_of("note", 31, 9, pitch_word=0x88005, step=42, sounding=72)
    s.record_of("meas", 11, 0, 0, 0, lowest_line=32767, lines=6, chunks=[12])
    s.record_of("vert", 12, 11, 0, 0, (13, 0, 0, 0))
    s.record_of("tstm", 13, 12, 0, 1, 2, [32], [], longa=True)
    s.record_of("tnot", 32, 13, 0, 3, 85, 55)
    return s.bytes()


@fixture("chord-unsorted")
def _():
    return chord_measure(CURRENT_VERSION, (31, 30, 32))


# A4 portrait, Centered margins, a name and a variant slot, every adjustment set.
SAMPLE_PAGE = dict(width=75600, height=106920, margins=(6858, 6858, 6858, 6858), paper=1,
                   orientation=0, name="Seite \u00e9", variant=2, adjust=(-10, 20, 30, -40))


@fixture("page-layout-517")
def _():
    return page_layout(Stream(517), **SAMPLE_PAGE).bytes()


@fixture("page-layout-577")
def _():
    return page_layout(Stream(577), **SAMPLE_PAGE).bytes()


@fixture("page-layout-586")
def _():
    return page_layout(Stream(586), **SAMPLE_PAGE).bytes()


@fixture("page-template-set")
def _():
    variants = [dict(SAMPLE_PAGE, variant=slot, name=f"v{slot}") for slot in range(4)]
    pages = [dict(SAMPLE_PAGE, name="p1", variant=5), dict(width=100584, height=77724, paper=0,
                                                           orientation=1, name="p2")]
    return page_template_set(Stream(), 3, 1, 0, variants, pages).bytes()


@fixture("page-template-set-huge-count")
def _():
    # One page stored, but a count of four billion.
    return page_template_set(Stream(), 0, 0, 0, [{}] * 4, [{}], count=0xFFFFFFF0).bytes()


# Whole scores. Each version gate of the score body has a file on both sides.
for _version in (512, 513, 515, 516, 522, 523, 524, 525, 527, 528, 529, 530, 575, 576, 580, 581, 582, 583, 586):
    fixture(f"score-{_version}")(lambda version=_version: score_file(version, drum_part=1))


def notation_part(version):
    """One part (1) with one staff (2) and two systems (10, 20), in the order
    the program writes them. The first measure holds a treble clef, a chord
    of E and G (half notes, lowest first) and a half rest, and owns a key of
    two sharps (written after its chunks); a 4/4 starts at the first system;
    the second measure holds a whole B."""
    s = Stream(version).header()
    s.record_of("part", 1, "Piano", 1, 1, 0, 0, None, [2], [10, 20], [])
    s.record_of("staf", 2, 1, 0, "Piano", "Pno.", 7, 0, 0, None, DEFAULT_DRUM_MAP, [11, 21], [])
    s.record_of("brln", 9, 1, 0, 10, 1)
    s.record_of("syst", 10, 1, 9, 19, 30, 0, [11])
    s.record_of("meas", 11, 10, 2, 40, chunks=[12, 13, 16])
    s.record_of("clef", 12, 11, 0, 1)
    s.record_of("vert", 13, 11, 8000, 0, (14, 0, 0, 0))
    s.record_of("stem", 14, 13, 0, 3, 0, [141, 142], [])
    s.record_of("note", 141, 14, pitch_word=0x88000, step=37, sounding=64)
    s.record_of("note", 142, 14, pitch_word=0x88002, step=39, sounding=67)
    s.record_of("vert", 16, 11, 20000, 0, (161, 0, 0, 0))
    s.record_of("rest", 161, 16, 0, 3)
    s.record_of("kysg", 40, 0x80, 2, 1, 0)
    s.record_of("tmsg", 30, 4, 4, 1, 0)
    s.record_of("brln", 19, 1, 10, 20, 1)
    s.record_of("syst", 20, 1, 19, 29, 0, 0, [21])
    s.record_of("meas", 21, 20, 2, 0, chunks=[22])
    s.record_of("vert", 22, 21, 10000, 0, (23, 0, 0, 0))
    s.record_of("stem", 23, 22, 0, 2, 0, [24], [])
    s.record_of("note", 24, 23)
    s.record_of("brln", 29, 1, 20, 0, 3)
    return s.bytes()


@fixture("score-notation")
def _():
    return score_file(CURRENT_VERSION, parts=notation_part(CURRENT_VERSION), drum_part=0)


@fixture("score-zavi")
def _():
    return score_file(586, tag=OLD_FORMAT_TAG, drum_part=1)


@fixture("score-587")
def _():
    return score_file(587)


@fixture("score-bad-magic")
def _():
    return score_file(586, tag=b"RIFF")


@fixture("score-part-listed-twice")
def _():
    return score_file(586, part_ids=(1, 1))


@fixture("score-part-missing")
def _():
    return score_file(586, part_ids=(1, 5))


@fixture("score-zero-length-record")
def _():
    return score_file(586) + Stream().record("meas", 90, b"", length=0).bytes()


@fixture("score-staff-listing-no-measures")
def _():
    # The second staff's record lists none of the measures the systems hold
    # for it (as a damaged record leaves it).
    return score_file(586, parts=part_tree(586, second_staff_measures=()), drum_part=1)


@fixture("score-part-naming-a-staff-again-and-again")
def _():
    # The part record names its first staff 12000 times before the second.
    return score_file(586, parts=part_tree(586, staff_ids=(2,) * 12000 + (3,)), drum_part=1)


@fixture("score-optional-block")
def _():
    # A set flag and every run of the block, as an older writer left them.
    block = Stream().u8(1).u32(7).u32(3).raw(b"abc").u32(2).raw(b"wxyz").u32(2).u8(1).raw(bytes(8)).u8(0)
    block.u32(1).u8(0)
    return score_file(586, optional_block=block.bytes(), drum_part=1)


@fixture("time-signatures")
def _():
    # 3/4 shown hidden and without courtesy, and common time.
    s = Stream()
    s.record_of("tmsg", 1, 3, 4, 0, 1)
    s.record_of("tmsg", 2, 4, 0, 1, 0)
    return s.bytes()


@fixture("time-signatures-damaged")
def _():
    # Only 7/8 (courtesy written as 5) can be counted with: 0/0, a
    # denominator whose beat is shorter than a tick, a numerator whose
    # measure overflows 32 bits and a negative numerator are damaged.
    s = Stream()
    s.record_of("tmsg", 1, 0, 0)
    s.record_of("tmsg", 2, 4, 0x2A001)
    s.record_of("tmsg", 3, 12484, 1)
    s.record_of("tmsg", 4, -3, 4)
    s.record_of("tmsg", 5, 7, 8, 5, 0)
    return s.bytes()


def clef_measure(version, damaged=True):
    # A bass clef at the start and a tablature clef further on; before 585 a
    # clef stores no tuning. Types 0 and 13 are outside the clef table.
    s = Stream(version)
    chunks = [2, 3, 4, 5] if damaged else [2, 5]
    s.record_of("meas", 1, 0, 0, 0, chunks=chunks)
    s.record_of("clef", 2, 1, 0, 2)
    if damaged:
        s.record_of("clef", 3, 1, 100, 0)
        s.record_of("clef", 4, 1, 200, 13)
    s.record_of("clef", 5, 1, 16000, 11, 1)
    return s.bytes()


@fixture("clefs-584")
def _():
    return clef_measure(584)


@fixture("clefs-584-as-586")
def _():
    return clef_measure(586, damaged=False)


@fixture("two-octave-clefs")
def _():
    # A treble clef with 15 above and a bass clef with 15 below (octave
    # clefs 6 and 9 with the trailing octaves 2), then a plain treble clef
    # with 8 below.
    s = Stream(CURRENT_VERSION)
    s.record_of("meas", 1, 0, 0, 0, chunks=[2, 3, 4])
    s.record_of("clef", 2, 1, 0, 6, 0, (), 2)
    s.record_of("clef", 3, 1, 100, 9, 0, (), 2)
    s.record_of("clef", 4, 1, 200, 7)
    return s.bytes()


@fixture("key-signature-modes")
def _():
    # Measures owning A minor (mode 2), D dorian (no accidentals, mode 3)
    # and G major without a mode.
    s = Stream()
    for measure, key, kind, count, mode in ((1, 11, 0x80, 0, 2), (2, 12, 0x80, 0, 3), (3, 13, 0x80, 1, None)):
        s.record_of("meas", measure, 0, 0, key)
        s.record_of("kysg", key, kind, count, 1, 0, mode)
    return s.bytes()


@fixture("key-signatures-damaged")
def _():
    # Measures owning eight sharps, a kind that is neither flats nor sharps,
    # and seven flats; only the last key can be read.
    s = Stream()
    for measure, key, kind, count in ((1, 11, 0x80, 8), (2, 12, 0x40, 2), (3, 13, 0x20, 7)):
        s.record_of("meas", measure, 0, 0, key)
        s.record_of("kysg", key, kind, count, 0, 0)
    return s.bytes()

@record_kind("repe")
def jump_body(s, jump_type, barline, x_offset=0, y_position=0x8800E00, hidden=0):
    return s.u8(jump_type).u32(barline).i32(x_offset).i32(y_position).u8(hidden)


@fixture("barline-517")
def _():
    # Before 518 a barline stores no repeat count: a closing ending and a
    # page break follow the ending numbers directly.
    s = Stream(517)
    s.record_of("brln", 1, 0, 0, 0, 3, (), 0x5, 1, layout_break=1, hidden=1)
    return s.bytes()


@fixture("barline-517-as-586")
def _():
    s = Stream()
    s.record_of("brln", 1, 0, 0, 0, 3, (), 0x5, 1, 2, 1, 1)
    return s.bytes()


@fixture("barline-jumps")
def _():
    # A barline with a segno moved off its default place and a hidden
    # "D.C. al Coda", each written after the barline as its child.
    s = Stream()
    s.record_of("brln", 1, 0, 0, 0, 5, (2, 3), 0, 0, 3)
    s.record_of("repe", 2, 6, 1, -300, 0x8801000)
    s.record_of("repe", 3, 1, 1, 0, 0x8800E00, 1)
    return s.bytes()


@fixture("barline-jumps-damaged")
def _():
    # Jump 3 is listed by two barlines, jump 4 by none, and barline 6 lists
    # the id of a record that is no jump.
    s = Stream()
    s.record_of("brln", 1, 0, 0, 0, 1, (2, 3))
    s.record_of("brln", 6, 0, 0, 0, 1, (3, 7))
    s.record_of("repe", 2, 6, 1)
    s.record_of("repe", 3, 8, 6)
    s.record_of("repe", 4, 5, 1)
    s.record_of("kysg", 7, 0x80, 1, 0, 0)
    return s.bytes()

def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    import oldrozbuilder  # the files older than version 512
    for name, build in {**FIXTURES, **oldrozbuilder.FIXTURES}.items():
        (folder / f"{name}.roz").write_bytes(build())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
