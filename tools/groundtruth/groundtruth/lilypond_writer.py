"""Writes a Score as LilyPond input for the second engraver.

The input is written from the score model itself rather than converted from
the MusicXML file, so that nothing is lost in a conversion: every note, rest
and lyric syllable carries its score element id through \\eid (see
engravers/symbol_attributes.ily), accidentals are printed exactly where the
score displays them (automatic accidentals are switched off and the
displayed ones forced), beams follow the score's beam groups, and clefs,
keys, times, bar lines, repeats and endings are set at the measures where the
score has them.
"""
from __future__ import annotations

from fractions import Fraction

from .model import DIVISIONS, Clef, Event, Measure, Part, Pitch, Score

LILYPOND_VERSION = "2.24.0"

DURATIONS = {"whole": "1", "half": "2", "quarter": "4", "eighth": "8", "16th": "16",
             "32nd": "32", "64th": "64"}
ALTER_SUFFIX = {-2: "eses", -1: "es", 0: "", 1: "is", 2: "isis"}
MAJOR_KEYS = {-7: "ces", -6: "ges", -5: "des", -4: "aes", -3: "ees", -2: "bes", -1: "f", 0: "c",
              1: "g", 2: "d", 3: "a", 4: "e", 5: "b", 6: "fis", 7: "cis"}
CLEF_NAMES = {"G2": "treble", "G2-8": "treble_8", "F4": "bass", "C3": "alto", "C4": "tenor",
              "C1": "soprano", "C2": "mezzosoprano", "percussion": "percussion",
              "tab": "tab"}
ARTICULATIONS = {"staccato": "-.", "accent": "->", "tenuto": "--", "strong-accent": "-^",
                 "staccatissimo": "-!", "fermata": "\\fermata"}
DYNAMICS = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "sf", "sfz", "fp"}
# Music-font signs inside texts (part names, chord symbols).
TEXT_SIGNS = {"\u266d": "\\flat", "\u266f": "\\sharp", "\u266e": "\\natural"}
ALTER_SIGN = {-2: "\u266d\u266d", -1: "\u266d", 0: "", 1: "\u266f", 2: "\u266f\u266f"}
# Middle-C position (half staff spaces from the middle line) that puts the
# drum staff's notes where the treble clef would.
PERCUSSION_MIDDLE_C = -6


def lily_string(text: str) -> str:
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def lily_markup(text: str) -> str:
    """Markup of a text whose flat, sharp and natural signs are drawn with the
    music font, as in engraved part names and chord symbols."""
    if not any(c in text for c in TEXT_SIGNS):
        return lily_string(text)
    parts = []
    run = ""
    for c in text:
        if c in TEXT_SIGNS:
            if run:
                parts.append(lily_string(run))
                run = ""
            parts.append("\\raise #0.6 \\fontsize #-3 %s" % TEXT_SIGNS[c])
        else:
            run += c
    if run:
        parts.append(lily_string(run))
    return "\\markup \\concat { %s }" % " ".join(parts)


def pitch_name(p: Pitch) -> str:
    marks = p.octave - 3
    return p.step.lower() + ALTER_SUFFIX[p.alter] + ("'" * marks if marks > 0 else "," * -marks)


def whole_fraction(divisions: int) -> str:
    """A length as a multiplier of a whole note, for spacers and measure rests."""
    f = Fraction(divisions, 4 * DIVISIONS)
    return "1*%d/%d" % (f.numerator, f.denominator)


def duration_text(ev: Event) -> str:
    return DURATIONS[ev.note_type] + "." * ev.dots


def clef_text(clef: Clef) -> str:
    name = CLEF_NAMES[clef.kind()]
    out = "\\clef %s" % lily_string(name)
    if name == "percussion":
        # The clef sets middle C itself: set after it, the position counts
        # only once middle C is worked out again.
        out += " \\set Staff.middleCClefPosition = #%d \\applyContext #ly:set-middle-C!" % PERCUSSION_MIDDLE_C
    return out


def chord_symbol_text(value: dict) -> str:
    text = value["root"] + ALTER_SIGN[value["alter"] or 0] + value["text"]
    if value.get("bass"):
        step, alter = value["bass"]
        text += "/" + step + ALTER_SIGN[alter or 0]
    return text


class _Staff:
    """One staff of a part: its score staff number and its voices."""

    def __init__(self, part: Part, part_index: int, staff: int, number: int):
        self.part = part
        self.part_index = part_index
        self.staff = staff
        self.number = number
        self.voices = sorted({ev.voice for m in part.measures for ev in m.events
                              if ev.staff == staff})

    def voice_name(self, voice: int) -> str:
        return "s%dv%d" % (self.number, voice)

    @property
    def tab(self) -> bool:
        return self.part.instrument == "tab"


class LilyPondWriter:
    def __init__(self, score: Score, options: dict):
        self.score = score
        self.options = options
        self.staves = []
        number = 0
        for pi, part in enumerate(score.parts):
            for st in range(1, part.staves + 1):
                number += 1
                self.staves.append(_Staff(part, pi, st, number))

    # -- document ---------------------------------------------------------------
    def document(self) -> str:
        out = ['\\version "%s"' % LILYPOND_VERSION,
               '\\include "symbol_attributes.ily"',
               "#(set-global-staff-size %s)" % self.options["staff_size"],
               self._paper(), self._header(), "\\score {", "  <<"]
        for line in self._systems():
            out.append("    " + line)
        out += ["  >>", self._layout(), "}", ""]
        return "\n".join(out)

    def _paper(self) -> str:
        names = [p.name for p in self.score.parts]
        shorts = [p.abbreviation for p in self.score.parts]
        size = self.options["staff_size"] / 20.0
        indent = max(15.0, 2.3 * max(len(n) for n in names) * size + 5)
        short_indent = max(5.0, 2.3 * max(len(n) for n in shorts) * size + 4)
        return "\n".join([
            "\\paper {",
            '  #(set-paper-size "%s")' % self.options["paper"],
            '  #(define fonts (set-global-fonts #:roman "C059" #:sans "Nimbus Sans"'
            ' #:typewriter "Nimbus Mono PS" #:factor (/ staff-height pt 20)))',
            "  print-page-number = ##f",
            "  indent = %.1f\\mm" % indent,
            "  short-indent = %.1f\\mm" % short_indent,
            "  system-system-spacing.basic-distance = #%d" % (8 + self.options["spacing_system"]),
            "}"])

    def _header(self) -> str:
        lines = ["\\header {"]
        for field, value in (("title", self.score.title), ("subtitle", self.score.subtitle),
                             ("composer", self.score.composer)):
            if value:
                lines.append("  %s = \\markup \\symbolclass %s %s"
                             % (field, lily_string(field), lily_string(value)))
        lines += ["  tagline = ##f", "}"]
        return "\n".join(lines)

    def _layout(self) -> str:
        spacing = self.options["spacing_staff"]
        return "\n".join([
            "  \\layout {",
            "    \\context { \\Score autoBeaming = ##f",
            "      melismaBusyProperties = #'(tieMelismaBusy)",
            "      \\override StaffGrouper.staff-staff-spacing.basic-distance = #%d }" % spacing,
            "    \\context { \\Staff autoAccidentals = #'() autoCautionaries = #'()",
            "      \\override VerticalAxisGroup.default-staff-staff-spacing.basic-distance = #%d }"
            % spacing,
            "    \\context { \\TabStaff \\revert Rest.stencil \\revert MultiMeasureRest.stencil }",
            "  }"])

    # -- staff groups -------------------------------------------------------------
    def _systems(self):
        """The score's contexts: groups (brackets, braces), staves, chord
        names above a staff with chord symbols and lyrics below a sung one."""
        group_of = {}
        for g in self.score.groups:
            for pi in range(g.first, g.last + 1):
                group_of.setdefault(pi, g)
        lines = []
        pi = 0
        parts = self.score.parts
        while pi < len(parts):
            g = group_of.get(pi)
            if g is not None and g.first == pi and not (g.symbol == "brace" and g.first == g.last):
                members = range(g.first, g.last + 1)
                sung = any(ev.lyrics for p in members for m in parts[p].measures for ev in m.events)
                kind = "GrandStaff" if g.symbol == "brace" else ("ChoirStaff" if sung else "StaffGroup")
                lines.append("\\new %s <<" % kind)
                for p in members:
                    lines += ["  " + x for x in self._part(p)]
                lines.append(">>")
                pi = g.last + 1
            else:
                lines += self._part(pi)
                pi += 1
        return lines

    def _part(self, pi):
        part = self.score.parts[pi]
        staves = [s for s in self.staves if s.part_index == pi]
        names = "instrumentName = %s shortInstrumentName = %s" % (
            lily_markup(part.name), lily_markup(part.abbreviation or part.name))
        lines = []
        if len(staves) > 1:
            lines.append("\\new PianoStaff \\with { %s } <<" % names)
            for s in staves:
                lines += ["  " + x for x in self._staff(s, None)]
            lines.append(">>")
        else:
            lines += self._staff(staves[0], names)
        return lines

    def _staff(self, s: _Staff, names):
        lines = []
        chords = self._chord_names(s)
        if chords:
            lines.append(chords)
        kind = "TabStaff" if s.tab else "Staff"
        with_block = ""
        settings = []
        if names:
            settings.append(names)
        if s.tab:
            settings.append("stringTunings = #guitar-tuning")
        lines_count = s.part.staff_lines.get(s.staff, 5)
        if not s.tab and lines_count != 5:
            settings.append("\\override StaffSymbol.line-count = #%d" % lines_count)
        if settings:
            with_block = " \\with { %s }" % " ".join(settings)
        lines.append('\\new %s = "%d"%s <<' % (kind, s.number, with_block))
        voice_kind = "TabVoice" if s.tab else "Voice"
        for k, voice in enumerate(s.voices):
            style = ""
            if len(s.voices) > 1:
                style = ["\\voiceOne ", "\\voiceTwo ", "\\voiceThree ", "\\voiceFour "][k]
            music = self._voice_music(s, voice, first=k == 0)
            lines.append('  \\new %s = "%s" { %s%s }' % (voice_kind, s.voice_name(voice), style,
                                                          music))
        lines.append(">>")
        if len(s.voices) == 1:
            lyrics = self._lyrics(s, s.voices[0])
            if lyrics:
                lines.append('\\new Lyrics \\lyricsto "%s" { %s }' % (s.voice_name(s.voices[0]),
                                                                      lyrics))
        return lines

    # -- music of one voice ------------------------------------------------------
    def _voice_music(self, s: _Staff, voice: int, first: bool) -> str:
        tokens = []
        measures = s.part.measures
        score_first_voice = first and s.number == 1
        for mi, m in enumerate(measures):
            if first:
                tokens += self._measure_start(s, m, measures[mi - 1] if mi else None,
                                              score_first_voice)
            if mi == 0 and score_first_voice:
                for d in m.directions:
                    if d.kind == "tempo":
                        tokens.append("\\tempo %s" % lily_string(d.value[0]))
            tokens += self._measure_events(s, m, voice, first)
            tokens.append("|")  # bar check: LilyPond warns if the measure is not full
        if first:
            last = measures[-1]
            tokens += self._bar(last, None)
            if score_first_voice and last.ending_stop:
                tokens.append("\\set Score.repeatCommands = #'((volta #f))")
        return " ".join(tokens)

    def _measure_start(self, s: _Staff, m: Measure, previous: Measure | None, volta: bool):
        tokens = []
        if previous is not None:
            tokens += self._bar(previous, m)
        if volta:
            commands = []
            if previous is not None and previous.ending_stop:
                commands.append("(volta #f)")
            if m.ending_start and m.ending_number:
                commands.append('(volta "%s.")' % m.ending_number)
            if commands:
                tokens.append("\\set Score.repeatCommands = #'(%s)" % " ".join(commands))
        if m.time:
            tokens.append("\\numericTimeSignature \\time %d/%d" % m.time)
        if m.key is not None and not s.tab:
            tokens.append("\\key %s \\major" % MAJOR_KEYS[m.key])
        if s.staff in m.clefs:
            tokens.append(clef_text(m.clefs[s.staff]))
        return tokens

    @staticmethod
    def _bar(before: Measure, after: Measure | None):
        """Bar line between two measures (after is None at the end)."""
        backward = before.repeat_backward
        forward = after is not None and after.repeat_forward
        double = before.right_bar == "light-light"
        if backward and forward:
            bar = ":|.|:"
        elif backward:
            bar = ":|."
        elif forward:  # at a line break the line before ends with the measure's own bar line
            bar = ".|:-||" if double else ".|:-|"
        elif double:
            bar = "||"
        elif before.right_bar == "light-heavy":
            bar = "|."
        else:
            return []
        return ['\\bar "%s"' % bar]

    def _measure_events(self, s: _Staff, m: Measure, voice: int, first: bool):
        events = [ev for ev in m.events if ev.voice == voice and ev.staff == s.staff]
        directions = self._directions_by_onset(s, m) if first else {}
        tokens = []
        cursor = 0
        tuplet_open = False
        for ev in events:
            if ev.onset > cursor:  # a gap in the voice (not made by the generator)
                tokens.append("s" + whole_fraction(ev.onset - cursor))
            if tuplet_open and not ev.tuplet:
                tokens.append("}")
                tuplet_open = False
            if ev.tuplet and ev.tuplet_start and not tuplet_open:
                tokens.append("\\tuplet %d/%d {" % ev.tuplet)
                tuplet_open = True
            tokens.append(self._event(s, m, ev, directions.pop(ev.onset, [])
                                      if ev.pitches else []))
            if tuplet_open and ev.tuplet_stop:
                tokens.append("}")
                tuplet_open = False
            cursor = ev.onset + ev.duration
        if tuplet_open:
            tokens.append("}")
        return tokens

    def _directions_by_onset(self, s: _Staff, m: Measure):
        out = {}
        for d in m.directions:
            if d.staff == s.staff and d.kind in ("dynamics", "wedge", "words"):
                out.setdefault(d.onset, []).append(d)
        return out

    def _event(self, s: _Staff, m: Measure, ev: Event, directions) -> str:
        if ev.is_rest:
            body = "R" + whole_fraction(m.duration) if ev.measure_rest else "r" + duration_text(ev)
        else:
            heads = []
            for i, p in enumerate(ev.pitches):
                head = pitch_name(p)
                if i < len(ev.accidentals) and ev.accidentals[i]:
                    head += "!"
                if s.tab and i < len(ev.tab):
                    head += "\\%d" % ev.tab[i][0]
                if ev.notehead == "x":
                    head = "\\tweak style #'cross " + head
                heads.append(head)
            if len(heads) == 1 and not s.tab and ev.notehead is None:
                body = heads[0] + duration_text(ev)
            else:
                body = "<%s>%s" % (" ".join(heads), duration_text(ev))
        post = []
        if ev.pitches:
            if ev.tie_start:
                post.append("~")
            if ev.beams.get(1) == "begin":
                post.append("[")
            elif ev.beams.get(1) == "end":
                post.append("]")
            if ev.slur_start:
                post.append("(")
            if ev.slur_stop:
                post.append(")")
            post += [ARTICULATIONS[a] for a in ev.articulations if a in ARTICULATIONS]
        for d in directions:
            post.append(self._direction(d))
        return "\\eid %s %s%s" % (lily_string(ev.id), body, "".join(post))

    @staticmethod
    def _direction(d) -> str:
        side = "^" if d.placement == "above" else "_"
        if d.kind == "dynamics" and d.value in DYNAMICS:
            return "%s\\%s" % (side, d.value)
        if d.kind == "wedge":
            return {"crescendo": side + "\\<", "diminuendo": side + "\\>"}.get(d.value, "\\!")
        if d.kind == "words":
            return "%s\\markup \\italic %s" % (side, lily_string(d.value))
        return ""

    # -- lyrics and chord symbols -------------------------------------------------
    def _lyrics(self, s: _Staff, voice: int) -> str:
        """Syllables in note order; a note with no syllable (other than the
        second note of a tie, which the lyrics skip) gets an empty one."""
        tokens = []
        for m in s.part.measures:
            for ev in m.events:
                if ev.voice != voice or ev.staff != s.staff or not ev.pitches or ev.tie_stop:
                    continue
                if not ev.lyrics:
                    tokens.append("\\skip 1")
                    continue
                ly = ev.lyrics[0]
                token = "\\eid %s %s" % (lily_string(ev.id), lily_string(ly.text))
                if ly.syllabic in ("begin", "middle"):
                    token += " --"
                tokens.append(token)
        if not any(t.startswith("\\eid") for t in tokens):
            return ""
        return " ".join(tokens)

    def _chord_names(self, s: _Staff) -> str:
        tokens = []
        found = False
        for m in s.part.measures:
            harmonies = sorted((d for d in m.directions if d.kind == "harmony" and d.staff == s.staff),
                               key=lambda d: d.onset)
            cursor = 0
            for k, d in enumerate(harmonies):
                if d.onset > cursor:
                    tokens.append("s" + whole_fraction(d.onset - cursor))
                end = harmonies[k + 1].onset if k + 1 < len(harmonies) else m.duration
                tokens.append("\\once \\override ChordName.text = %s c%s"
                              % (lily_markup(chord_symbol_text(d.value)),
                                 whole_fraction(end - d.onset)))
                cursor = end
                found = True
            if cursor < m.duration:
                tokens.append("s" + whole_fraction(m.duration - cursor))
        if not found:
            return ""
        return "\\new ChordNames { %s }" % " ".join(tokens)


def score_to_lilypond(score: Score, options: dict) -> str:
    return LilyPondWriter(score, options).document()
