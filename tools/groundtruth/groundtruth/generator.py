"""Seeded generator of varied scores.

generate_score(seed) always returns the same Score for the same seed: all
randomness comes from one random.Random(seed).
"""
from __future__ import annotations

import random
from fractions import Fraction as F

from .model import (DIVISIONS, WHOLE, Clef, Direction, Event, Lyric, Measure, Part,
                    PartGroup, Pitch, Score, typed_duration, NOTE_TYPES, TYPE_DIVISIONS)
from . import texts

LAYOUTS = ["single", "piano", "choir", "ensemble", "leadsheet", "guitar", "percussion"]
LAYOUT_WEIGHTS = [3, 4, 2, 3, 2, 1, 1]

TIME_SIGNATURES = [(4, 4), (3, 4), (2, 4), (6, 8), (2, 2), (3, 8), (9, 8), (12, 8), (5, 4),
                   (3, 2), (7, 8), (5, 8), (6, 4)]
TIME_WEIGHTS = [8, 5, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1]

# Pitch at the middle stave line for each clef, as a diatonic index.
CLEF_MIDDLE = {"G2": Pitch("B", 0, 4), "G2-8": Pitch("B", 0, 3), "F4": Pitch("D", 0, 3),
               "C3": Pitch("C", 0, 4), "C4": Pitch("A", 0, 3), "C1": Pitch("G", 0, 4),
               "C2": Pitch("E", 0, 4), "percussion": Pitch("B", 0, 4)}
CLEFS = {"G2": Clef("G", 2), "G2-8": Clef("G", 2, -1), "F4": Clef("F", 4), "C3": Clef("C", 3),
         "C4": Clef("C", 4), "C1": Clef("C", 1), "C2": Clef("C", 2),
         "percussion": Clef("percussion", 0), "TAB": Clef("TAB", 5)}

SHARP_ORDER = "FCGDAEB"
DYNAMICS = ["ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "sf", "sfz", "fp"]
ARTICULATIONS = ["staccato", "accent", "tenuto", "strong-accent", "staccatissimo"]
CHORD_KINDS = [("major", ""), ("minor", "m"), ("dominant", "7"), ("major-seventh", "maj7"),
               ("minor-seventh", "m7"), ("diminished", "dim"), ("suspended-fourth", "sus4"),
               ("half-diminished", "m7b5"), ("augmented", "+"), ("major-sixth", "6")]
GUITAR_TUNING = [Pitch("E", 0, 4), Pitch("B", 0, 3), Pitch("G", 0, 3), Pitch("D", 0, 3),
                 Pitch("A", 0, 2), Pitch("E", 0, 2)]

# Rhythm patterns of one beat as fractions of the beat; "r" marks a rest,
# "t" a tuplet pattern (actual, normal).
SIMPLE_BEAT_PATTERNS = [
    (10, [F(1)]), (3, ["r", F(1)]), (8, [F(1, 2), F(1, 2)]), (4, [F(3, 4), F(1, 4)]),
    (3, [F(1, 4), F(1, 4), F(1, 2)]), (3, [F(1, 2), F(1, 4), F(1, 4)]),
    (4, [F(1, 4)] * 4), (2, ["r", F(1, 2), F(1, 2)]), (1, [F(1, 8)] * 8),
    (1, [F(1, 2), F(1, 8), F(1, 8), F(1, 8), F(1, 8)]),
    (1, [F(1, 4), F(1, 16), F(1, 16), F(1, 16), F(1, 16), F(1, 2)]),
    (1, [F(3, 8), F(1, 8), F(1, 2)]), (2, [F(1, 4), F(1, 2), F(1, 4)]),
    (3, ["t", (3, 2), [F(1, 3)] * 3]), (1, ["t", (6, 4), [F(1, 6)] * 6]),
    (1, ["t", (5, 4), [F(1, 5)] * 5]), (1, [F(7, 8), F(1, 8)]),
    (1, ["r", F(1, 4), F(1, 4), F(1, 2)]), (1, ["r", F(1, 8), F(1, 8), F(1, 4), F(1, 2)]),
    (1, ["r", F(1, 16), F(1, 16), F(1, 8), F(1, 4), F(1, 2)]),
]
COMPOUND_BEAT_PATTERNS = [
    (8, [F(1)]), (8, [F(1, 3)] * 3), (5, [F(2, 3), F(1, 3)]), (3, [F(1, 2), F(1, 6), F(1, 3)]),
    (2, [F(1, 6)] * 6), (2, [F(1, 3), F(1, 6), F(1, 6), F(1, 3)]), (2, ["r", F(1)]),
    (1, [F(1, 12)] * 4 + [F(1, 3), F(1, 3)]),
]


def _weighted(rng, items):
    total = sum(w for w, _ in items)
    x = rng.uniform(0, total)
    for w, item in items:
        x -= w
        if x <= 0:
            return item
    return items[-1][1]


def duration_type(duration: int, tuplet=None):
    """(type, dots) of a duration in divisions, or None when no single value fits."""
    for t in NOTE_TYPES:
        for dots in (0, 1, 2):
            if typed_duration(t, dots, tuplet) == duration:
                return t, dots
    return None


def key_alter(fifths: int, step: str) -> int:
    if fifths > 0 and step in SHARP_ORDER[:fifths]:
        return 1
    if fifths < 0 and step in SHARP_ORDER[::-1][:-fifths]:
        return -1
    return 0


class _VoiceWriter:
    """Produces the events of one voice of one staff, measure after measure,
    keeping melodic state (pitch walk, open slur, pending tie)."""

    def __init__(self, gen, part_id, staff, voice, clef_name, opts):
        self.gen = gen
        self.rng = gen.rng
        self.part_id = part_id
        self.staff = staff
        self.voice = voice
        self.opts = opts
        self.set_clef(clef_name)
        self.current = self.centre + self.rng.randint(-3, 3)
        self.slur_open = 0  # notes left before the slur closes, 0 = none
        self.tie_pitches = None
        self.last_note = None
        self.hairpin = None

    def set_clef(self, clef_name):
        self.clef_name = clef_name
        middle = CLEF_MIDDLE.get(clef_name, CLEF_MIDDLE["G2"])
        self.centre = middle.diatonic + self.opts.get("shift", 0)
        self.span = self.opts.get("span", 8)

    # -- rhythm -------------------------------------------------------------
    def rhythm(self, beats, beat_type, allow_tuplets=True):
        """List of (duration, rest, tuplet) filling one measure."""
        rng = self.rng
        measure = beats * WHOLE // beat_type
        compound = beat_type == 8 and beats % 3 == 0 and beats > 3
        beat = beat_length((beats, beat_type))
        n_beats = measure // beat
        style = self.opts.get("rhythm", "mixed")
        if rng.random() < (0.08 if style != "simple" else 0.04):
            # whole-measure value or whole-measure rest
            if rng.random() < 0.4:
                return [(measure, True, None, True)]
            if duration_type(measure):
                return [(measure, False, None, False)]
        out = []
        b = 0
        while b < n_beats:
            left = n_beats - b
            # long values over several beats
            if not compound and left >= 2 and rng.random() < 0.22:
                span = rng.choice([k for k in (2, 3, 4) if k <= left and duration_type(k * beat)]
                                  or [1])
                if span > 1 and (span != 3 or rng.random() < 0.5):
                    out.append((span * beat, rng.random() < 0.12, None, False))
                    b += span
                    continue
            if compound and left >= 2 and rng.random() < 0.1 and duration_type(2 * beat):
                out.append((2 * beat, False, None, False))
                b += 2
                continue
            patterns = COMPOUND_BEAT_PATTERNS if compound else SIMPLE_BEAT_PATTERNS
            if style == "simple":
                patterns = [(w, p) for w, p in patterns
                            if p[0] != "t" and all(isinstance(x, str) or x >= F(1, 4) for x in p)]
            if not allow_tuplets:
                patterns = [(w, p) for w, p in patterns if p[0] != "t"]
            pattern = _weighted(rng, patterns)
            for item in self._expand(pattern, beat):
                out.append(item)
            b += 1
        return out

    def _expand(self, pattern, beat):
        if pattern[0] == "t":
            tuplet, fracs = pattern[1], pattern[2]
            return [(int(beat * f), False, tuplet, False) for f in fracs]
        out = []
        rest_next = False
        for f in pattern:
            if f == "r":
                rest_next = True
                continue
            d = int(beat * f)
            if duration_type(d) is None:
                return [(beat, False, None, False)]
            out.append((d, rest_next, None, False))
            rest_next = False
        return out

    # -- pitches ------------------------------------------------------------
    def next_pitches(self, fifths, chord_prob):
        rng = self.rng
        step = rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3, 4, -4, 5, -5, 7, -7])
        low, high = self.centre - self.span, self.centre + self.span
        nxt = self.current + step
        if nxt < low or nxt > high:
            nxt = self.current - step
        nxt = max(low, min(high, nxt))
        self.current = nxt
        indices = [nxt]
        if rng.random() < chord_prob:
            extra = rng.choice([[2], [4], [5], [7], [2, 4], [3, 5], [2, 4, 7], [4, 7]])
            if self.voice == 2 or self.opts.get("chord_down"):
                indices = sorted({nxt - e for e in extra} | {nxt})
            else:
                indices = sorted({nxt + e for e in extra} | {nxt})
        pitches = []
        for idx in indices:
            p = Pitch.from_diatonic(idx)
            alter = key_alter(fifths, p.step)
            if rng.random() < self.opts.get("chromatic", 0.07):
                alter = max(-2, min(2, alter + rng.choice([-1, 1])))
                if abs(alter) == 2 and rng.random() < 0.7:
                    alter //= 2
            pitches.append(Pitch(p.step, alter, p.octave))
        return pitches

    # -- one measure --------------------------------------------------------
    def measure_events(self, mnum, beats, beat_type, fifths, ids):
        rng = self.rng
        opts = self.opts
        events = []
        onset = 0
        tuplet_run = 0
        rhythm = self.rhythm(beats, beat_type, allow_tuplets=not opts.get("no_tuplets"))
        for duration, rest, tuplet, whole_rest in rhythm:
            ev_id = ids()
            if whole_rest:
                typ = ("whole", 0)
            elif tuplet:
                typ = duration_type(duration, tuplet)
                if typ is None:
                    tuplet = None
                    typ = duration_type(duration) or ("quarter", 0)
            else:
                typ = duration_type(duration)
                if typ is None:
                    raise ValueError("no note value for %d divisions" % duration)
            ev = Event(id=ev_id, staff=self.staff, voice=self.voice, onset=onset,
                       duration=duration, note_type=typ[0], dots=typ[1], tuplet=tuplet)
            if whole_rest:
                ev.measure_rest = True
                ev.note_type = "whole"
                ev.dots = 0
            if tuplet:
                if tuplet_run == 0:
                    ev.tuplet_start = True
                    tuplet_run = tuplet[0]
                tuplet_run -= 1
                if tuplet_run == 0:
                    ev.tuplet_stop = True
            if rest and self.tie_pitches is None:
                pass
            elif self.tie_pitches is not None and whole_rest and duration_type(duration) is None:
                # no single note value lasts this measure: the tie ends before it
                self.last_note.tie_start = False
                self.tie_pitches = None
            elif self.tie_pitches is not None:
                if whole_rest:  # the tied note lasts the whole measure
                    ev.measure_rest = False
                    ev.note_type, ev.dots = duration_type(duration)
                ev.pitches = list(self.tie_pitches)
                ev.tie_stop = True
                self.tie_pitches = None
            else:
                ev.pitches = self.next_pitches(fifths, opts.get("chords", 0.1))
            if ev.pitches:
                self._decorate(ev)
            elif self.slur_open:
                pass
            onset += duration
            events.append(ev)
        return events

    def _decorate(self, ev):
        rng = self.rng
        opts = self.opts
        if self.slur_open:
            self.slur_open -= 1
            if self.slur_open == 0:
                ev.slur_stop = True
        elif not ev.tie_stop and rng.random() < opts.get("slurs", 0.08):
            ev.slur_start = True
            self.slur_open = rng.randint(1, 4)
        if rng.random() < opts.get("ties", 0.06) and not ev.tuplet:
            ev.tie_start = True
            self.tie_pitches = list(ev.pitches)
        if rng.random() < opts.get("articulations", 0.08):
            ev.articulations.append(rng.choice(ARTICULATIONS))
        if rng.random() < 0.012:
            ev.articulations.append("fermata")
        if opts.get("notehead_x") and ev.pitches and ev.pitches[-1].diatonic >= self.centre + 4:
            ev.notehead = "x"
        self.last_note = ev

    def close(self):
        """Closes an open slur or tie at the end of the piece."""
        if self.slur_open and self.last_note is not None:
            if self.last_note.slur_start:
                self.last_note.slur_start = False
            else:
                self.last_note.slur_stop = True
        self.slur_open = 0
        if self.tie_pitches is not None and self.last_note is not None:
            self.last_note.tie_start = False
        self.tie_pitches = None


class ScoreGenerator:
    def __init__(self, seed: int, layout: str | None = None, measures: int | None = None):
        self.seed = seed
        self.measures = measures
        self.rng = random.Random(seed)
        self.layout = layout or _weighted(self.rng, list(zip(LAYOUT_WEIGHTS, LAYOUTS)))
        self._next_id = 0

    def new_id(self):
        self._next_id += 1
        return "e%d" % self._next_id

    def generate(self) -> Score:
        rng = self.rng
        score = Score(seed=self.seed, layout=self.layout)
        language = rng.choice(["en", "de"])
        score.title = texts.title(rng, language)
        if rng.random() < 0.3:
            score.subtitle = texts.subtitle(rng, language)
        score.composer = texts.person(rng)
        staff_specs = self._parts(score, language)
        n_staves = sum(p.staves for p in score.parts)
        n_measures = max(6, min(64, int(rng.uniform(40, 70) / max(1.0, n_staves ** 0.85))))
        if self.measures:
            n_measures = self.measures
        self._measures(score, staff_specs, n_measures, language)
        return score

    # -- parts and their staves --------------------------------------------
    def _parts(self, score, language):
        """Creates the parts; returns a list of (part, {staff: (clef, voice options)})."""
        rng = self.rng
        specs = []
        lay = self.layout

        def add(name, abbr, clefs, opts_list, staves=1, instrument="pitched"):
            part = Part(id="P%d" % (len(score.parts) + 1), name=name, abbreviation=abbr,
                        staves=staves, instrument=instrument)
            score.parts.append(part)
            specs.append((part, {s + 1: (clefs[s], opts_list[s]) for s in range(staves)}))
            return part

        if lay == "single":
            clef = rng.choice(["G2", "G2", "G2", "F4", "C3", "C4", "G2-8"])
            name = {"G2": rng.choice(["Flute", "Violin", "Oboe", "Melody"]), "F4": "Bassoon",
                    "C3": "Viola", "C4": "Trombone", "G2-8": "Tenor"}[clef]
            add(name, name[:3] + ".", [clef], [{"chords": 0.03 if clef != "G2" else 0.08,
                                                "voices": 2 if rng.random() < 0.15 else 1}])
        elif lay == "piano":
            if rng.random() < 0.4:
                add("Violin", "Vl.", ["G2"], [{"chords": 0.0}])
            part = add("Piano", "Pno.", ["G2", "F4"],
                       [{"chords": 0.25, "voices": 2 if rng.random() < 0.25 else 1},
                        {"chords": 0.2, "chord_down": True}], staves=2)
            score.groups.append(PartGroup(len(score.parts) - 1, len(score.parts) - 1, "brace"))
        elif lay == "choir":
            lyr = {"lyrics": language, "no_tuplets": True, "rhythm": "simple", "chords": 0.0,
                   "span": 6}
            first = len(score.parts)
            for name, clef, shift in (("Soprano", "G2", 1), ("Alto", "G2", -2),
                                      ("Tenor", "G2-8", 0), ("Bass", "F4", -1)):
                add(name, name[0] + ".", [clef], [dict(lyr, shift=shift)])
            score.groups.append(PartGroup(first, len(score.parts) - 1, "bracket"))
            if rng.random() < 0.4:
                add("Piano", "Pno.", ["G2", "F4"], [{"chords": 0.3}, {"chords": 0.2}], staves=2)
                score.groups.append(PartGroup(len(score.parts) - 1, len(score.parts) - 1, "brace"))
        elif lay == "ensemble":
            pool = [("Flute", "G2", 3), ("Clarinet in B\u266d", "G2", -1), ("Violin I", "G2", 0),
                    ("Violin II", "G2", -1), ("Viola", "C3", 0), ("Violoncello", "F4", 0),
                    ("Horn in F", "G2", -2), ("Trumpet", "G2", 0), ("Bassoon", "F4", 1)]
            chosen = sorted(rng.sample(range(len(pool)), rng.randint(2, 4)))
            first = len(score.parts)
            for i in chosen:
                name, clef, shift = pool[i]
                add(name, name[:3] + ".", [clef], [{"chords": 0.02, "shift": shift}])
            score.groups.append(PartGroup(first, len(score.parts) - 1, "bracket"))
        elif lay == "leadsheet":
            add("Voice", "V.", ["G2"], [{"lyrics": language, "harmony": True, "chords": 0.0,
                                          "no_tuplets": rng.random() < 0.5, "span": 6}])
        elif lay == "guitar":
            add("Guitar", "Gtr.", ["G2-8"], [{"chords": 0.2, "harmony": True, "span": 8}])
            tab = add("Guitar (tab)", "T.", ["TAB"], [{"tab": True}], instrument="tab")
            tab.staff_lines[1] = 6
            tab.tuning = list(GUITAR_TUNING)
        elif lay == "percussion":
            add("Melody", "Mel.", ["G2"], [{"chords": 0.05}])
            drums = add("Drum Set", "Dr.", ["percussion"],
                        [{"chords": 0.35, "notehead_x": True, "no_tuplets": True,
                          "rhythm": "simple", "chromatic": 0.0}], instrument="percussion")
            drums.staff_lines[1] = 5
        return specs

    # -- measures -----------------------------------------------------------
    def _measures(self, score, specs, n_measures, language):
        rng = self.rng
        time = _weighted(rng, list(zip(TIME_WEIGHTS, TIME_SIGNATURES)))
        fifths = rng.randint(-6, 6) if rng.random() < 0.85 else rng.choice([-7, 7])
        if score.layout in ("guitar", "percussion"):
            fifths = rng.randint(-2, 3)
        key_change_at = rng.randint(3, n_measures - 2) if rng.random() < 0.3 else None
        time_change_at = rng.randint(2, n_measures - 2) if rng.random() < 0.25 else None
        clef_change_at = rng.randint(2, n_measures - 1) if rng.random() < 0.2 else None
        repeat = None
        if rng.random() < 0.45 and n_measures >= 6:
            start = rng.randint(0, n_measures // 2)
            end = rng.randint(start + 1, min(n_measures - 2, start + 6))
            repeat = (start, end, rng.random() < 0.55)
        tempo_words = texts.tempo_word(rng, language)
        with_metronome = rng.random() < 0.6
        lyric_streams = {}
        writers = []
        for part, staves in specs:
            part.measures = [Measure(number=i + 1, duration=0) for i in range(n_measures)]
            pw = []
            for staff, (clef_name, opts) in staves.items():
                part.measures[0].clefs[staff] = CLEFS[clef_name]
                n_voices = opts.get("voices", 1)
                vws = []
                for v in range(n_voices):
                    vopts = dict(opts)
                    if n_voices == 2:
                        vopts["shift"] = opts.get("shift", 0) + (3 if v == 0 else -3)
                        vopts["span"] = 5
                        vopts["chords"] = opts.get("chords", 0.1) / 2
                    vws.append(_VoiceWriter(self, part.id, staff, (staff - 1) * 4 + v + 1,
                                            clef_name, vopts))
                pw.append((staff, clef_name, opts, vws))
                if opts.get("lyrics"):
                    lyric_streams[(part.id, staff)] = texts.LyricStream(rng, opts["lyrics"])
            writers.append((part, pw))

        cur_time, cur_key = time, fifths
        for mi in range(n_measures):
            if mi == 0 or mi == time_change_at:
                if mi:
                    new = _weighted(rng, list(zip(TIME_WEIGHTS, TIME_SIGNATURES)))
                    cur_time = new if new != cur_time else (3, 4) if cur_time != (3, 4) else (2, 4)
                for part, _ in writers:
                    part.measures[mi].time = cur_time
            if mi == 0 or mi == key_change_at:
                if mi:
                    cur_key = max(-7, min(7, cur_key + rng.choice([-3, -2, -1, 1, 2, 3])))
                    if cur_key == fifths:
                        cur_key = 0 if fifths else 2
                    for part, _ in writers:
                        part.measures[mi - 1].right_bar = "light-light"
                for part, _ in writers:
                    part.measures[mi].key = cur_key
            beats, beat_type = cur_time
            mdur = beats * WHOLE // beat_type
            for part, pw in writers:
                m = part.measures[mi]
                m.duration = mdur
                for staff, clef_name, opts, vws in pw:
                    if mi == clef_change_at and part.instrument == "pitched" and not opts.get("lyrics"):
                        other = {"G2": "C3", "F4": "C4", "C3": "G2", "C4": "F4", "G2-8": "F4"}
                        new_clef = other.get(clef_name, "G2")
                        m.clefs[staff] = CLEFS[new_clef]
                        for vw in vws:
                            vw.set_clef(new_clef)
                    for vw in vws:
                        if opts.get("tab"):
                            evs = self._tab_measure(vw, beats, beat_type)
                        else:
                            evs = vw.measure_events(m.number, beats, beat_type, cur_key, self.new_id)
                        if len(vws) == 2:
                            for ev in evs:
                                ev.stem = "up" if vw is vws[0] else "down"
                        m.events.extend(evs)
                    stream = lyric_streams.get((part.id, staff))
                    if stream:
                        for ev in m.events:
                            if ev.staff == staff and ev.pitches and not ev.tie_stop:
                                ev.lyrics.append(stream.next())
                    if opts.get("harmony"):
                        self._harmonies(m, staff, cur_key, beats, beat_type)
                self._dynamics(part, m, mi)
            if mi == 0:
                first = writers[0][0].measures[0]
                first.directions.insert(0, Direction(0, 1, "tempo",
                                                     (tempo_words, self._metronome(cur_time)
                                                      if with_metronome else None), "above"))
        for part, pw in writers:
            for _, _, _, vws in pw:
                for vw in vws:
                    vw.close()
            self._fix_stream_lyrics(part)
            if repeat:
                s, e, endings = repeat
                part.measures[s].repeat_forward = s > 0
                part.measures[e].repeat_backward = True
                if endings and e + 1 < n_measures - 1:
                    part.measures[e].ending_number = "1"
                    part.measures[e].ending_start = True
                    part.measures[e].ending_stop = "stop"
                    part.measures[e + 1].ending_number = "2"
                    part.measures[e + 1].ending_start = True
                    part.measures[e + 1].ending_stop = "discontinue"
            part.measures[-1].right_bar = "light-heavy"
            time = None
            for m in part.measures:
                time = m.time or time
                _beam(m, time, rng)
                _accidentals(part, m)

    def _fix_stream_lyrics(self, part):
        """A word left open at the end gets its last syllable closed."""
        last = None
        for m in part.measures:
            for ev in m.events:
                if ev.lyrics:
                    last = ev
        if last and last.lyrics[0].syllabic in ("begin", "middle"):
            last.lyrics[0].syllabic = "end" if last.lyrics[0].syllabic == "middle" else "single"

    def _metronome(self, time):
        beats, beat_type = time
        compound = beat_type == 8 and beats % 3 == 0 and beats > 3
        unit = ("quarter", 1) if compound else ({1: "whole", 2: "half", 4: "quarter",
                                                8: "eighth"}[beat_type], 0)
        return unit[0], unit[1] if compound else 0, self.rng.choice([52, 60, 66, 72, 80, 92, 100,
                                                                     108, 120, 132, 144])

    def _dynamics(self, part, m, mi):
        rng = self.rng
        if part.instrument == "tab":
            return
        notes = [ev for ev in m.events if ev.pitches and ev.voice in (1, 5)]
        if not notes:
            return
        staff = 1
        if mi == 0 or rng.random() < 0.15:
            ev = notes[0] if mi == 0 else rng.choice(notes)
            m.directions.append(Direction(ev.onset, ev.staff, "dynamics", rng.choice(DYNAMICS)))
        elif rng.random() < 0.15 and len(notes) >= 2:
            a, b = sorted(rng.sample(range(len(notes)), 2))
            if notes[a].onset < notes[b].onset and notes[a].staff == notes[b].staff:
                kind = rng.choice(["crescendo", "diminuendo"])
                m.directions.append(Direction(notes[a].onset, notes[a].staff, "wedge", kind))
                m.directions.append(Direction(notes[b].onset, notes[b].staff, "wedge", "stop"))
        if rng.random() < 0.05:
            ev = rng.choice(notes)
            m.directions.append(Direction(ev.onset, ev.staff, "words",
                                          rng.choice(["dolce", "espressivo", "legato", "rit.",
                                                      "a tempo", "cresc.", "leise", "zart"]),
                                          "above" if rng.random() < 0.5 else "below"))

    def _harmonies(self, m, staff, fifths, beats, beat_type):
        rng = self.rng
        onsets = [0]
        if beats >= 4 and beat_type == 4 and rng.random() < 0.4:
            onsets.append(2 * DIVISIONS)
        starts = {ev.onset for ev in m.events if ev.staff == staff}
        for onset in onsets:
            if onset not in starts:
                continue
            degree = rng.choice([0, 3, 4, 5, 1, 0, 4])
            tonic = Pitch.from_diatonic((fifths * 4) % 7 + 28)  # tonic of the major key
            root = Pitch.from_diatonic(tonic.diatonic + degree)
            alter = key_alter(fifths, root.step)
            kind = rng.choice(CHORD_KINDS)
            bass = None
            if rng.random() < 0.1:
                b = Pitch.from_diatonic(root.diatonic + 2)
                bass = (b.step, key_alter(fifths, b.step))
            m.directions.append(Direction(onset, staff, "harmony",
                                          {"root": root.step, "alter": alter, "kind": kind[0],
                                           "text": kind[1], "bass": bass}, "above"))

    def _tab_measure(self, vw, beats, beat_type):
        rng = self.rng
        events = []
        onset = 0
        for duration, rest, tuplet, whole_rest in vw.rhythm(beats, beat_type, allow_tuplets=False):
            typ = ("whole", 0) if whole_rest else duration_type(duration)
            ev = Event(id=self.new_id(), staff=vw.staff, voice=vw.voice, onset=onset,
                       duration=duration, note_type=typ[0], dots=typ[1])
            if whole_rest:
                ev.measure_rest = True
            if not rest and not whole_rest:
                n = 1 if rng.random() < 0.75 else rng.randint(2, 3)
                strings = sorted(rng.sample(range(1, 7), n))
                for s in strings:
                    fret = rng.randint(0, 12)
                    base = GUITAR_TUNING[s - 1]
                    midi = base.midi + fret
                    ev.tab.append((s, fret))
                    ev.pitches.append(_midi_pitch(midi))
            events.append(ev)
            onset += duration
        return events


def _midi_pitch(midi):
    names = [("C", 0), ("C", 1), ("D", 0), ("E", -1), ("E", 0), ("F", 0), ("F", 1), ("G", 0),
             ("A", -1), ("A", 0), ("B", -1), ("B", 0)]
    step, alter = names[midi % 12]
    return Pitch(step, alter, midi // 12 - 1)


def beat_length(time):
    """Length of one beat in divisions: a dotted quarter in compound metres."""
    beats, beat_type = time
    if beat_type == 8 and beats % 3 == 0 and beats > 3:
        return 3 * WHOLE // 8
    return WHOLE // beat_type


def _beam(measure, time, rng):
    """Sets beam states: notes shorter than a quarter are beamed per beat
    (per quarter in metres of half-note beats)."""
    by_voice = {}
    for ev in measure.events:
        by_voice.setdefault(ev.voice, []).append(ev)
    beats, beat_type = time
    beat = DIVISIONS
    if beat_type == 8 and (beats == 3 or beat_length(time) > WHOLE // 8):
        beat = 3 * WHOLE // 8
    for evs in by_voice.values():
        groups = []
        current = []
        for ev in evs:
            levels = _beam_levels(ev)
            group_key = ev.onset // beat
            if ev.tuplet:
                group_key = ("t", ev.onset // beat)
            if levels and not ev.is_rest and ev.notehead is None and \
                    (current and current[-1][1] == group_key or not current):
                current.append((ev, group_key))
                continue
            if current:
                groups.append([e for e, _ in current])
            current = [(ev, group_key)] if levels and not ev.is_rest else []
        if current:
            groups.append([e for e, _ in current])
        for g in groups:
            if len(g) < 2 or rng.random() < 0.12:
                continue  # unbeamed: the notes get flags
            for i, ev in enumerate(g):
                lv = _beam_levels(ev)
                for level in range(1, lv + 1):
                    prev = i > 0 and _beam_levels(g[i - 1]) >= level
                    nxt = i + 1 < len(g) and _beam_levels(g[i + 1]) >= level
                    if prev and nxt:
                        state = "continue"
                    elif nxt:
                        state = "begin"
                    elif prev:
                        state = "end"
                    else:
                        state = "forward hook" if i == 0 else "backward hook"
                    ev.beams[level] = state


def _beam_levels(ev):
    return {"eighth": 1, "16th": 2, "32nd": 3, "64th": 4}.get(ev.note_type, 0)


def _accidentals(part, measure):
    """Decides which accidentals are printed: an alteration differing from the
    key or from an earlier note of the same step and octave in the measure."""
    if part.instrument == "percussion":
        for ev in measure.events:
            ev.accidentals = [None] * len(ev.pitches)
        return
    fifths = _current_key(part, measure)
    names = {-2: "flat-flat", -1: "flat", 0: "natural", 1: "sharp", 2: "double-sharp"}
    for staff in range(1, part.staves + 1):
        state = {}
        for ev in sorted((e for e in measure.events if e.staff == staff), key=lambda e: e.onset):
            ev.accidentals = []
            for p in ev.pitches:
                key = (p.step, p.octave)
                current = state.get(key, key_alter(fifths, p.step))
                if ev.tie_stop and ev.onset == 0:
                    ev.accidentals.append(None)
                elif p.alter != current:
                    ev.accidentals.append(names[p.alter])
                else:
                    ev.accidentals.append(None)
                state[key] = p.alter


def _current_key(part, measure):
    fifths = 0
    for m in part.measures:
        if m.key is not None:
            fifths = m.key
        if m is measure:
            break
    return fifths


def generate_score(seed: int, layout: str | None = None, measures: int | None = None) -> Score:
    return ScoreGenerator(seed, layout, measures).generate()
