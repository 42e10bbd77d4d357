"""Score files older than version 512, built from the old format's tables.

Such a file has no object records: after the header come the text styles,
the staff-size table, the instrument templates, the score's title and
composer and the parts; a part holds its staves and its pages, a page its
printed lines, a line one block of symbol records per staff entry.

Values are big-endian (the text styles' fields are stored little-endian);
the old files' strings have no encoding byte. With a page of 9144 units per
inch every scaled value is the layout value itself.

rozbuilder.py writes the fixtures registered here with its own.
"""

import struct

from rozbuilder import Stream, drum_pattern_list, instrument_template_set

FIXTURES = {}
UNITS = 9144           # layout units per inch: scaled values stay as they are
STAFF_SPACE = 800      # layout units between two staff lines
STAFF_SIZE = 4 * STAFF_SPACE


def fixture(name):
    def register(function):
        FIXTURES[name] = function
        return function
    return register


# ------------------------------------------------------------ symbol records
def record(s, tag, x=0, box=(0, 0, 0, 0), lead=1, flags=0, body=None):
    """A symbol record: tag; from 285 a lead byte, a flags byte and a scaled
    x word, before it a lead byte and an unscaled x byte; the box (four
    scaled words) unless the tag ends in ^ or ~; then the tag's body."""
    s.tag(tag)
    s.last_tag = tag
    if s.version >= 285:
        s.u8(lead).u8(flags).i16(x)
    else:
        s.u8(lead).u8(x)
    if tag[3] not in "^~":
        for value in box:
            s.i16(value)
    if body is not None:
        body(s)
    return s


def barl(kind=0, pair=(0, 0)):
    return lambda s: s.u16(0).u16(0).u8(kind).u8(0).u8(pair[0]).u8(pair[1])


def one_byte_kind(kind):
    """'clef', 'dyns', 'repe': the kind and a skipped byte."""
    return lambda s: s.u8(kind).u8(0)


def event(text_offset=0):
    """'vrte', 'grcn': skipped d, b, b; from 266 the text offset."""
    def body(s):
        s.u32(0).u8(0).u8(0)
        if s.version >= 266:
            s.u16(text_offset)
    return body


def stem(value1, value2=0, flags=0, extra=0, marks=(0, 0, 0, 0, 0, 0)):
    """'stem': two values, flags, extra, a skipped byte, the first mark;
    before 273 two skipped bytes, from it five marks and after 288 three
    skipped bytes; a skipped byte; after 292 one more; from 296 four more."""
    def body(s):
        s.u8(value1).u8(value2).u8(flags).u8(extra).u8(0).u8(marks[0])
        if s.version < 273:
            s.u8(0).u8(0)
        else:
            for mark in marks[1:]:
                s.u8(mark)
            if s.version > 288:
                s.raw(b"\0" * 3)
        s.u8(0)
        if s.version > 292:
            s.u8(0)
        if s.version >= 296:
            s.raw(b"\0" * 4)
    return body


def note(pitch_byte, value=0):
    """'not~': skipped b; the pitch byte; skipped b, b; the value; a skipped
    b before 290, a w from it; from 274 two skipped bytes."""
    def body(s):
        s.u8(0).u8(pitch_byte).u8(0).u8(0).u8(value)
        if s.version < 290:
            s.u8(0)
        else:
            s.u16(0)
        if s.version >= 274:
            s.u8(0).u8(0)
    return body


def kysg(key, sharps=True):
    """'kysg': skipped w, b, b; 16 for a key of sharps; the key; skipped b."""
    return lambda s: s.u16(0).u8(0).u8(0).u8(16 if sharps else 0).u8(key).u8(0)


def tmsg(first, second):
    return lambda s: s.u16(0).u8(first).u8(second)


def ped_tilde(span, step, kind, offset):
    """'ped~': after 274 offset, span, step word, kind; up to 274 span,
    step byte, kind, offset (and the record is then a 'ped^')."""
    def body(s):
        if s.version > 274:
            s.i16(offset).u16(span).u16(step).u8(kind)
        else:
            s.u16(span).u8(step).u8(kind).i16(offset)
    return body


def long_pedal(span, steps, kind):
    """'pedd': span, the step count (a byte before 275, a word from it), the
    kind."""
    def body(s):
        s.u16(span)
        s.u8(steps) if s.version < 275 else s.u16(steps)
        s.u8(kind)
    return body


def arpeggio(span, arrow, extra=0):
    """'arpg': span, arguments A, B and C (C not 0: an arrowhead); after 298
    the playback spread."""
    def body(s):
        s.u16(span).u8(0).u8(0).u8(1 if arrow else 0)
        if s.version > 298:
            s.u8(extra)
    return body


def tupl(span, a, b):
    def body(s):
        s.u16(span).u8(0).u8(0)
        if s.version > 279:
            s.u16(0).u16(0)
        s.u8(a).u8(b).raw(b"\0" * 4)
    return body


def line_body(span, kind, extra=0, second=0):
    """'acct', 'all8', 'cres', 'ritt': span, second number, the kind (a byte
    before 278); after 289 'cres' and 'acct' skip a word, after 296 'ritt';
    after 290 'cres' and 'all8' end with their extra."""
    def body(s):
        s.u16(span).u16(second)
        s.u8(kind) if s.version < 278 else s.u16(kind)
        if s.version > 289 and s.last_tag in ("cres", "acct"):
            s.u16(0)
        if s.version > 296 and s.last_tag == "ritt":
            s.u16(0)
        if s.version > 290 and s.last_tag in ("cres", "all8"):
            s.u16(extra)
    return body


def dyna_or_trill(span, kind, extra=0):
    """'dyna': span, kind, a skipped byte from 290; 'tril' the same with the
    skipped byte from 292; both end with their extra after 290."""
    def body(s):
        s.u16(span).u8(kind)
        if s.version >= (290 if s.last_tag == "dyna" else 292):
            s.u8(0)
        if s.version > 290:
            s.u16(extra)
    return body


def arc(span, points, extra=0):
    """'slur', 'tieb', 'tie-': span, a skipped byte, four points (scaled x
    and y words), two skipped words; a slur's further word from 291; a tie's
    extra from 294; a slur's skipped byte after 294."""
    def body(s):
        s.u16(span).u8(0)
        for x, y in points:
            s.u16(x).u16(y)
        s.u16(0).u16(0)
        if s.version >= 291 and s.last_tag == "slur":
            s.u16(0)
        if s.version >= 294 and s.last_tag in ("tieb", "tie-"):
            s.u16(extra)
        if s.version > 294 and s.last_tag == "slur":
            s.u8(0)
    return body


def beam(span):
    """'beam': span, two skipped bytes, from 280 two scaled words."""
    def body(s):
        s.u16(span).u8(0).u8(0)
        if s.version >= 280:
            s.u16(0).u16(0)
    return body


def beam_continued(span):
    return lambda s: s.u16(span).u8(0).u8(0)


def tuplet_continued(span):
    return lambda s: s.u16(span).raw(bytes(6))


def one_byte(kind):
    """'brth', 'fing', 'pedl', 'bowg': the kind."""
    return lambda s: s.u8(kind)


def tempo_word(kind):
    """'temp': the kind, a skipped byte, after 289 a skipped d."""
    def body(s):
        s.u8(kind).u8(0)
        if s.version > 289:
            s.u32(0)
    return body


def tempo_mark(a, b):
    return lambda s: s.u16(a).u16(b)


def guitar_chord(root, bass, quality, extension, alteration, layout, first_fret, words):
    """'guch': root and bass bytes, the three name texts as strings, the
    layout byte (strings in its high four bits) and the first-fret byte,
    then one word per string."""
    def body(s):
        s.u8(root).u8(bass).string(quality).string(extension).string(alteration)
        s.u8(layout).u8(first_fret)
        for word in words:
            s.u16(word)
    return body


GUITAR_CHORD = guitar_chord(0x45, 0, "maj", "7", "sus4", 0x65, 3, [0x20, 0x13, 0x12, 0x10, 0x11, 0x10])


def text(offset):
    return lambda s: s.u16(offset).u16(0)


def text_pool(items):
    """A block's text pool: the items (six header bytes, the sixth the kind
    of a first syllable, then the text and a NUL), then one index entry per
    item (little-endian back distance to the item and style). Returns the
    pool and each item's offset, counted back from the pool's end."""
    data = bytearray()
    starts = []
    for kind, body, _ in items:
        starts.append(len(data))
        data += bytes(5) + bytes([kind]) + body + b"\0"
    entries = []
    for i, (_, _, style) in enumerate(items):
        entries.append(len(data))
        data += struct.pack("<hh", len(data) - starts[i], style)
    return bytes(data), [len(data) - entry for entry in entries]


# ---------------------------------------------------------------- the file
def old_style(s, name, height=-16, width=5, weight=400, face="Times"):
    """132 bytes: 64-byte name, five little-endian i32 font values, eight
    font bytes, 32-byte face name, two little-endian i32 values."""
    s.raw(name.encode("latin-1").ljust(64, b"\0"))
    s.raw(struct.pack("<5i", height, width, 0, 0, weight))
    s.raw(bytes(8))
    s.raw(face.encode("latin-1").ljust(32, b"\0"))
    return s.raw(struct.pack("<2i", 0, 0))


def staff_block(s, records, box=(0, 0, 20000, 4000), pool=b""):
    """Skipped w; the box; after 278 a skipped w; skipped 4 bytes; four
    words, the fourth the byte budget (0: every lead byte exceeds it); from
    266 the pool length; the records; the pool."""
    s.u16(0)
    for value in box:
        s.u16(value)
    if s.version > 278:
        s.u16(0)
    s.u32(0).u16(0).u16(0).u16(0).u16(0)
    if s.version >= 266:
        s.u16(len(pool))
    for make in records:
        make(s)
    return s.raw(pool)


def line(s, entries, blocks):
    """Skipped 2, w, w; entries (staff byte, skipped byte, size index byte,
    skipped 4 (and 4 more up to 272), y word, skipped w); skipped 8 and w;
    one staff block per entry."""
    s.u16(0).u16(0).u16(0).u16(len(entries))
    for staff, table, y in entries:
        s.u8(staff).u8(0).u8(table).u32(0)
        if s.version <= 272:
            s.u32(0)
        s.u16(y).u16(0)
    s.raw(bytes(10))
    for block in blocks:
        staff_block(s, **block)
    return s


def old_table(s):
    s.u32(0).u16(0)


def part(s, staves, pages, name="Piano"):
    """A part block: skipped 4 and 22, the old table up to 275, skipped 4;
    the staves; up to 36 entries of 40 bytes; the part's name; pages."""
    s.raw(bytes(26))
    if s.version <= 275:
        old_table(s)
    s.u32(0).u16(len(staves))
    for staff in staves:
        s.raw(bytes(3))
        for program in staff.get("programs", (0, 0, 0, 0)):
            s.u8(program)
        if s.version < 273:
            s.u32(0)
        s.u16(0).u16(staff.get("flags", 7))
    for staff in staves:
        if s.version >= 276:
            s.i16(staff.get("template", -1))
        s.string(staff.get("name", "")).string(staff.get("short", ""))
    if s.version > 275:
        s.raw(bytes(40 * (36 if s.version >= 288 else 32)))
    if s.version > 281:
        s.raw(bytes(3))
    if s.version > 282:
        s.u8(0)
    s.string(name).string("")
    s.u16(len(pages))
    for page in pages:
        s.u16(0).u16(0).u16(page.get("orientation", 0)).u16(0).u16(page.get("units", UNITS)).u16(0)
        for value in (8500, 11000, 500, 500, 500, 500):
            s.u16(value)
        s.string(page.get("image", "")).u16(page.get("image_page", 0))
        s.u16(len(page["lines"]))
        for entries, blocks in page["lines"]:
            line(s, entries, blocks)
    return s


def old_score(version, parts, styles=None, staff_sizes=((0, STAFF_SIZE),), title="Alte Weise",
              composer="Anon"):
    """Header, from 267 the text styles (u16 count and the styles), the
    staff-size table (i16 count, pairs of i16), the instrument templates,
    after 291 the drum track, 22 skipped bytes, the old table up to 275, the
    part count, title and composer, the skipped settings, the parts."""
    s = Stream(version).header()
    if version > 266:
        styles = styles if styles is not None else ["Body", "Words"]
        s.u16(len(styles))
        for name in styles:
            old_style(s, name)
    s.i16(len(staff_sizes))
    for first, second in staff_sizes:
        s.i16(first).i16(second)
    instrument_template_set(s, 0, [])
    if version > 291:
        drum_pattern_list(s, [])
    s.raw(bytes(22))
    if version <= 275:
        old_table(s)
    s.u16(len(parts)).string(title).string(composer)
    if version > 285:
        s.u16(0)
    s.u16(0)
    if version > 264:
        s.u16(0)
    if version > 270:
        s.u16(0)
    if version > 275:
        s.raw(bytes(518))
    if version > 286:
        s.raw(bytes(33))
    for make in parts:
        make(s)
    return s.bytes()


def one_staff_part(blocks_of_lines, staves=1, entries=None):
    """A part of the staves whose one page has a line per block list."""
    lines = []
    for blocks in blocks_of_lines:
        line_entries = entries or [(i, 0, 2000) for i in range(len(blocks))]
        lines.append((line_entries, [b if isinstance(b, dict) else dict(records=b) for b in blocks]))
    return lambda s: part(s, [dict(name=f"Staff {i}") for i in range(staves)], [dict(lines=lines)])


def two_measures(version):
    """'sbeg clef barl vrte stem barl send': a treble clef, a barline at
    10000, a quarter rest and the closing barline at 20000."""
    return [
        lambda s: record(s, "sbeg"),
        lambda s: record(s, "clef", 100, (0, 0, 900, 3200), body=one_byte_kind(1)),
        lambda s: record(s, "barl", 0, (10000, 0, 10100, 3200), body=barl()),
        lambda s: record(s, "vrte", 0, (14000, 0, 14600, 3200), body=event()),
        lambda s: record(s, "stem", 0, (14000, 1000, 14600, 2000), body=stem(4)),
        lambda s: record(s, "barl", 0, (20000, 0, 20100, 3200), body=barl(132)),
        lambda s: record(s, "send"),
    ]


@fixture("old-297-styles")
def _():
    return old_score(297, [one_staff_part([[two_measures(297)]])], styles=["A", "B", "C", "D"])


@fixture("old-299-pages")
def _():
    # Two pages at half the layout's resolution: the first names the scanned
    # image it came from, the second a name without a folder.
    def make(s):
        lines = [([(0, 0, 2000)], [dict(records=two_measures(299))])]
        part(s, [dict(name="Staff")], [dict(units=UNITS // 2, orientation=1, image="scans/weise.tif", image_page=2,
                                            lines=lines),
                                       dict(units=UNITS // 2, image="weise.tif", lines=lines)])
    return old_score(299, [make])


@fixture("old-299-two-measures")
def _():
    return old_score(299, [one_staff_part([[two_measures(299)]])])


@fixture("old-270-two-measures")
def _():
    return old_score(270, [one_staff_part([[two_measures(270)]])])


def symbols(version):
    """Clefs, rests and a chord in two measures: a treble clef at the start
    (the measure's margin grows to its right edge, 900), an event after it; a
    clef of kind 0x81 at 15000, a 12-measure rest count, rests whose places
    compute to 32773 (kept at 32772) and to 32776, and a chord of one note."""
    return [
        lambda s: record(s, "sbeg"),
        lambda s: record(s, "clef", 0, (0, 0, 900, 3200), body=one_byte_kind(1)),
        lambda s: record(s, "vrte", 0, (5450, 0, 5900, 3200), body=event()),
        lambda s: record(s, "stem", 0, (5450, 0, 5900, 3200), flags=0, body=stem(4, 1, flags=8, extra=1)),
        lambda s: record(s, "not~", body=note(4)),
        lambda s: record(s, "barl", 0, (10000, 0, 10100, 3200), body=barl(136, (3, 2))),
        lambda s: record(s, "clef", 5000, (10000, 0, 10900, 3200), body=one_byte_kind(0x81)),
        lambda s: record(s, "vrte", 0, (12000, 0, 12400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (12000, 0, 12400, 3200), body=stem(12)),
        lambda s: record(s, "vrte", 0, (16000, 0, 16400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (16000, 0, 16400, 1200), body=stem(3)),
        lambda s: record(s, "vrte", 0, (18000, 0, 18400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (18000, 0, 18400, 0), body=stem(3)),
        lambda s: record(s, "barl", 0, (20000, 0, 20100, 3200), body=barl()),
        lambda s: record(s, "send"),
    ]


@fixture("old-299-symbols")
def _():
    return old_score(299, [one_staff_part([[symbols(299)]])])


@fixture("old-records-299")
def _():
    """Bare records of a version-299 stream, no header."""
    s = Stream(299)
    record(s, "kysg", body=kysg(3))
    record(s, "kysg", body=kysg(2, sharps=False))
    record(s, "not~", body=note(0x80))
    record(s, "tupl", body=tupl(7, 3, 2))
    record(s, "tupl", body=tupl(7, 3, 4))
    record(s, "barl", body=barl(136, (3, 2)))
    record(s, "barl", body=barl(141, (0, 5)))
    record(s, "ped~", body=ped_tilde(9, 2, 16, 300))
    record(s, "send", 0, (1, 2, 3, 4))
    record(s, "guch", body=GUITAR_CHORD)
    return s.bytes()


@fixture("old-records-274")
def _():
    s = Stream(274)
    record(s, "ped~", 7, body=ped_tilde(9, 2, 16, 300))
    record(s, "send", 3, (1, 2, 3, 4))
    return s.bytes()


# ---------------------------------------------------------- damaged files
def damaged_two_measures(**changes):
    return old_score(299, [one_staff_part([[two_measures(299)]], **changes.pop("part", {}))], **changes)


@fixture("old-damaged-staff-sizes")
def _():
    # 18 sizes for a table of 17.
    return damaged_two_measures(staff_sizes=[(0, STAFF_SIZE)] * 18)


@fixture("old-damaged-size-index")
def _():
    # A line entry naming size 1 of a table of one.
    return damaged_two_measures(part=dict(entries=[(0, 1, 2000)]))


@fixture("old-damaged-no-staves")
def _():
    # A part of no staves has nothing its lines could stand on.
    return damaged_two_measures(part=dict(staves=0))


@fixture("old-damaged-truncated")
def _():
    data = old_score(299, [one_staff_part([[two_measures(299)]])])
    return data[:len(data) - 40]


@fixture("old-299-guitar-chord")
def _():
    # The chord's block has a length of its own: the records after it read
    # as they stand.
    records = two_measures(299)
    records.insert(3, lambda s: record(s, "guch", 0, (14000, 0, 15000, 800), body=GUITAR_CHORD))
    return old_score(299, [one_staff_part([[records]])])


@fixture("old-damaged-no-end")
def _():
    # The block's records never reach 'send'.
    return old_score(299, [one_staff_part([[two_measures(299)[:-1]]])])


@fixture("old-damaged-zero-units")
def _():
    def make(s):
        lines = [([(0, 0, 2000)], [dict(records=two_measures(299))])]
        part(s, [dict(name="Staff")], [dict(units=0, lines=lines)])
    return old_score(299, [make])


@fixture("old-staff-index-above")
def _():
    # The second entry names staff 5 of a one-staff part: its block is read
    # and its symbols are skipped.
    return old_score(299, [one_staff_part([[two_measures(299), symbols(299)]],
                                          entries=[(0, 0, 2000), (5, 0, 2000)])])


# ------------------------------------------------------------ notation
NOTATION_POOL, NOTATION_OFFSETS = text_pool([
    (0, b"Dolce\r\ncon moto", 2),    # a text of stored style 2, two lines
    (12, b"al\x04\x00le", 1),        # two lyric lines: "al-" and "le "
])


def notation(version):
    """Two measures of the symbols the old files share with the current
    model: a text, lyrics, a beamed pair of chords (the first stem up, the
    second down) whose first note is tied into the second measure, a slur,
    crescendo, hairpin, trill, ottava, accelerando and ritardando lines, a
    grace chord, dynamics, breath, tempo and rehearsal marks, a segno, a
    repeated last measure and a triplet whose end a continuation moves on."""
    text_offset, lyric_offset = NOTATION_OFFSETS
    return [
        lambda s: record(s, "sbeg"),
        lambda s: record(s, "text", 0, (1000, 400, 3000, 800), body=text(text_offset)),
        lambda s: record(s, "repe", 0, (200, 0, 600, 400), body=one_byte_kind(6)),
        lambda s: record(s, "dyns", 2000, (0, 0, 400, 4000), body=one_byte_kind(5)),
        lambda s: record(s, "vrte", 0, (4000, 0, 4400, 3200), body=event(lyric_offset)),
        lambda s: record(s, "stem", 0, (4000, 400, 4400, 2000), body=stem(5, flags=8, marks=(0x80, 0, 0, 0, 0, 0))),
        lambda s: record(s, "not~", body=note(4)),
        lambda s: record(s, "beam", 0, (4000, 0, 7400, 400), body=beam(1)),
        lambda s: record(s, "tieb", 0, (4000, 0, 12000, 400),
                         body=arc(2, [(4000, 100), (6000, 300), (10000, 300), (12000, 100)])),
        lambda s: record(s, "slur", 0, (4000, 0, 7500, 800),
                         body=arc(3, [(4000, 800), (5000, 0), (6500, 0), (7500, 800)])),
        lambda s: record(s, "vrte", 0, (7000, 0, 7400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (7000, 1000, 7400, 3000), body=stem(5, flags=1)),
        lambda s: record(s, "not~", body=note(2)),
        lambda s: record(s, "bea~", body=beam_continued(1)),
        lambda s: record(s, "cres", 0, (3000, 0, 9000, 4000), body=line_body(4, 1, extra=1)),
        lambda s: record(s, "dyna", 0, (3000, 3000, 9000, 5000), body=dyna_or_trill(5, 2, extra=2)),
        lambda s: record(s, "tril", 0, (4000, 0, 7000, 1600), body=dyna_or_trill(6, 2)),
        lambda s: record(s, "all8", 0, (4000, 0, 9000, 800), body=line_body(7, 4096, extra=1)),
        lambda s: record(s, "acct", 0, (2000, 0, 5000, 800), body=line_body(8, 4)),
        lambda s: record(s, "ritt", 0, (6000, 0, 9000, 800), body=line_body(9, 0)),
        lambda s: record(s, "grcn", 0, (8000, 0, 8200, 3200), body=event()),
        lambda s: record(s, "stem", 0, (8000, 1000, 8200, 3000), body=stem(6, flags=1)),
        lambda s: record(s, "brth", 9000, (0, 0, 200, 400), body=one_byte(1)),
        lambda s: record(s, "barl", 0, (10000, 0, 10100, 3200), body=barl(136, (17, 1))),
        lambda s: record(s, "temk", 0, (11000, 0, 11400, 400), body=tempo_mark(4 | 1 << 8, 60)),
        lambda s: record(s, "temp", 11000, (0, 0, 400, 400), body=tempo_word(2)),
        lambda s: record(s, "fing", 11500, (0, 0, 400, 400), flags=2, body=one_byte(3)),
        lambda s: record(s, "vrte", 0, (12000, 0, 12400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (12000, 400, 12400, 2000), body=stem(5, flags=8)),
        lambda s: record(s, "not~", body=note(4)),
        lambda s: record(s, "tie-", 0, (4000, 0, 12000, 400),
                         body=arc(2, [(4000, 100), (6000, 300), (10000, 300), (12000, 100)])),
        lambda s: record(s, "tupl", 0, (12000, 0, 16000, 400), body=tupl(10, 3, 2)),
        lambda s: record(s, "vrte", 0, (14000, 0, 14400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (14000, 400, 14400, 2000), body=stem(5, flags=8)),
        lambda s: record(s, "not~", body=note(5)),
        lambda s: record(s, "vrte", 0, (16000, 0, 16400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (16000, 400, 16400, 2000), body=stem(5, flags=8)),
        lambda s: record(s, "not~", body=note(6)),
        lambda s: record(s, "tup~", body=tuplet_continued(10)),
        lambda s: record(s, "repe", 0, (18000, 0, 18400, 400), body=one_byte_kind(10)),
        lambda s: record(s, "barl", 0, (20000, 0, 20100, 3200), body=barl()),
        lambda s: record(s, "send"),
    ]


@fixture("old-299-notation")
def _():
    return old_score(299, [one_staff_part([[dict(records=notation(299), pool=NOTATION_POOL)]])])


@fixture("old-zero-staff-space")
def _():
    # A staff size of 3 file units is no staff space at all: the line keeps
    # its columns and the block's symbols are skipped.
    return old_score(299, [one_staff_part([[symbols(299)]])], staff_sizes=[(0, 3)])


@fixture("old-289-notation")
def _():
    # The same symbols before the lines and ties carried their extra word.
    return old_score(289, [one_staff_part([[dict(records=notation(289), pool=NOTATION_POOL)]])])


# ------------------------------------------------------ pedals, arpeggios
def chord_at(x, pitch_byte):
    return [
        lambda s: record(s, "vrte", 0, (x, 0, x + 400, 3200), body=event()),
        lambda s: record(s, "stem", 0, (x, 400, x + 400, 2000), body=stem(4, flags=8)),
        lambda s: record(s, "not~", body=note(pitch_byte)),
    ]


def pedals_upper(version):
    """The upper staff: an arpeggio before any chord of the part (nothing to
    hold it), a chord with an arpeggio with an arrowhead over the whole
    staff, a 'Ped' mark, and a chord in the second measure."""
    return ([lambda s: record(s, "sbeg"),
             lambda s: record(s, "arpg", 0, (1000, 0, 1200, 3200), body=arpeggio(5, True, 64))]
            + chord_at(4000, 4)
            + [lambda s: record(s, "arpg", 0, (3600, 0, 3900, 3200), body=arpeggio(1, True, 64)),
               lambda s: record(s, "pedl", 2000, (0, 0, 800, 4800), body=one_byte(1)),
               lambda s: record(s, "barl", 0, (10000, 0, 10100, 3200), body=barl())]
            + chord_at(12000, 5)
            + [lambda s: record(s, "barl", 0, (20000, 0, 20100, 3200), body=barl()),
               lambda s: record(s, "send")])


def pedals_lower(version):
    """The lower staff: a chord whose arpeggio continues the upper one, a
    hidden pedal line of four steps (the first record's count) from 2000 to
    16000 whose further steps come at 8000 and 14000 (a step numbered past
    the count and one more than the count holds are dropped, as is a step of
    no pedal), a bracket pedal, a '*' mark, and in the second measure an
    arpeggio of the same span that starts a chain of its own."""
    return ([lambda s: record(s, "sbeg")]
            + chord_at(4000, 2)
            + [lambda s: record(s, "arpg", 0, (3600, 800, 3900, 2400), body=arpeggio(1, False, 64)),
               lambda s: record(s, "pedd", 0, (2000, 3200, 16000, 4000), flags=2, body=long_pedal(2, 4, 16)),
               lambda s: record(s, "ped^", body=ped_tilde(2, 3, 16, 5000)),
               lambda s: record(s, "ped^", body=ped_tilde(2, 1, 16, 6000)),
               lambda s: record(s, "ped^", body=ped_tilde(2, 2, 16, 12000)),
               lambda s: record(s, "ped^", body=ped_tilde(2, 1, 16, 7000)),
               lambda s: record(s, "ped^", body=ped_tilde(9, 1, 16, 7000)),
               lambda s: record(s, "pedd", 0, (11000, 3200, 13000, 4000), body=long_pedal(3, 2, 0)),
               lambda s: record(s, "barl", 0, (10000, 0, 10100, 3200), body=barl())]
            + chord_at(12000, 3)
            + [lambda s: record(s, "arpg", 0, (11600, 800, 11900, 2400), body=arpeggio(1, False)),
               lambda s: record(s, "pedl", 18000, (0, 0, 800, 4800), body=one_byte(0)),
               lambda s: record(s, "barl", 0, (20000, 0, 20100, 3200), body=barl()),
               lambda s: record(s, "send")])


@fixture("old-299-pedals")
def _():
    return old_score(299, [one_staff_part([[pedals_upper(299), pedals_lower(299)]], staves=2)])


@fixture("old-289-pedals")
def _():
    # Before 299 arpeggios stored no playback spread.
    return old_score(289, [one_staff_part([[pedals_upper(289), pedals_lower(289)]], staves=2)])
