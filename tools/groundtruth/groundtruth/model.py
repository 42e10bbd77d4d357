"""In-memory score model shared by the generator, the MusicXML writer/reader
and the scorer.

Durations are integers in divisions with a quarter note of DIVISIONS; every
note value from a whole note to a 64th, with up to two dots and in 3:2, 5:4
and 6:4 tuplets, is a whole number of divisions.
"""
from __future__ import annotations

from dataclasses import dataclass, field
from typing import Optional

DIVISIONS = 480  # per quarter note
WHOLE = 4 * DIVISIONS

NOTE_TYPES = ["whole", "half", "quarter", "eighth", "16th", "32nd", "64th"]
TYPE_DIVISIONS = {t: WHOLE >> i for i, t in enumerate(NOTE_TYPES)}
STEPS = "CDEFGAB"
STEP_SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


@dataclass(frozen=True)
class Pitch:
    step: str
    alter: int
    octave: int

    @property
    def diatonic(self) -> int:
        return self.octave * 7 + STEPS.index(self.step)

    @property
    def midi(self) -> int:
        return 12 * (self.octave + 1) + STEP_SEMITONES[self.step] + self.alter

    @staticmethod
    def from_diatonic(index: int, alter: int = 0) -> "Pitch":
        return Pitch(STEPS[index % 7], alter, index // 7)

    def name(self) -> str:
        return self.step + {-2: "bb", -1: "b", 0: "", 1: "#", 2: "##"}[self.alter] + str(self.octave)


def typed_duration(note_type: str, dots: int = 0, tuplet: Optional[tuple] = None) -> int:
    base = TYPE_DIVISIONS[note_type]
    total = base
    for i in range(1, dots + 1):
        total += base >> i
    if tuplet:
        actual, normal = tuplet
        total = total * normal // actual
    return total


@dataclass
class Clef:
    sign: str  # G, F, C, percussion, TAB
    line: int = 2
    octave_change: int = 0

    def kind(self) -> str:
        """Short name used in truth files and by the scorer."""
        if self.sign in ("percussion", "TAB"):
            return self.sign.lower()
        name = {"G": "G", "F": "F", "C": "C"}[self.sign] + str(self.line)
        if self.octave_change:
            name += "%+d" % (8 * self.octave_change // abs(self.octave_change))
        return name


@dataclass
class Lyric:
    text: str
    syllabic: str = "single"  # single, begin, middle, end
    number: int = 1


@dataclass
class Event:
    """A note, chord or rest of one voice."""
    id: str
    staff: int  # 1-based staff of the part
    voice: int
    onset: int  # divisions from the start of the measure
    duration: int
    note_type: str
    dots: int = 0
    tuplet: Optional[tuple] = None  # (actual, normal)
    tuplet_start: bool = False
    tuplet_stop: bool = False
    pitches: list = field(default_factory=list)  # empty for a rest
    accidentals: list = field(default_factory=list)  # displayed accidental per pitch or None
    unpitched: bool = False
    notehead: Optional[str] = None  # None = normal, "x"
    tab: list = field(default_factory=list)  # (string, fret) per pitch on a tablature staff
    stem: Optional[str] = None
    tie_start: bool = False
    tie_stop: bool = False
    slur_start: bool = False
    slur_stop: bool = False
    beams: dict = field(default_factory=dict)  # level -> begin/continue/end/forward hook/backward hook
    articulations: list = field(default_factory=list)  # staccato, accent, tenuto, strong-accent, fermata
    lyrics: list = field(default_factory=list)
    measure_rest: bool = False

    @property
    def is_rest(self) -> bool:
        return not self.pitches


@dataclass
class Direction:
    onset: int
    staff: int
    kind: str  # dynamics, wedge, words, tempo, harmony
    value: object = None
    placement: str = "below"


@dataclass
class Measure:
    number: int
    duration: int
    time: Optional[tuple] = None  # (beats, beat_type) when it changes here
    key: Optional[int] = None  # fifths when it changes here
    clefs: dict = field(default_factory=dict)  # staff -> Clef when it changes here
    events: list = field(default_factory=list)
    directions: list = field(default_factory=list)
    repeat_forward: bool = False
    repeat_backward: bool = False
    ending_number: str = ""  # volta number of an ending over this measure
    ending_start: bool = False
    ending_stop: Optional[str] = None  # "stop" (closed hook) or "discontinue"
    right_bar: str = "regular"  # regular, light-light, light-heavy
    system_break: bool = False


@dataclass
class Part:
    id: str
    name: str
    abbreviation: str = ""
    staves: int = 1
    staff_lines: dict = field(default_factory=dict)  # staff -> line count (default 5)
    tuning: list = field(default_factory=list)  # Pitch per string, string 1 first, for tablature
    measures: list = field(default_factory=list)
    instrument: str = "pitched"  # pitched, percussion, tab


@dataclass
class PartGroup:
    first: int
    last: int
    symbol: str  # brace or bracket


@dataclass
class Score:
    title: str = ""
    subtitle: str = ""
    composer: str = ""
    lyricist: str = ""
    parts: list = field(default_factory=list)
    groups: list = field(default_factory=list)
    seed: Optional[int] = None
    layout: str = ""

    def events(self):
        """Every event with its part index, measure index and onset from the score start."""
        for pi, part in enumerate(self.parts):
            start = 0
            for mi, measure in enumerate(part.measures):
                for ev in measure.events:
                    yield pi, mi, start + ev.onset, ev
                start += measure.duration
