"""Writes a Score as a MusicXML 4.0 score-partwise document."""
from __future__ import annotations

import xml.etree.ElementTree as ET

from .model import DIVISIONS, Score

ACCIDENTAL_OF_ALTER = {-2: "flat-flat", -1: "flat", 0: "natural", 1: "sharp", 2: "double-sharp"}
NOTEHEAD_TYPE = {"whole": "whole", "half": "half", "quarter": "quarter", "eighth": "eighth",
                 "16th": "16th", "32nd": "32nd", "64th": "64th"}


def _sub(parent, tag, content=None, **attrs):
    el = ET.SubElement(parent, tag, {k.replace("_", "-"): str(v) for k, v in attrs.items()})
    if content is not None:
        el.text = str(content)
    return el


class SlurNumbers:
    """The number of every slur of one part. Readers pair a slur's start and
    stop by number in document order, so two slurs open at the same point of
    the file (in two voices or staves, or one inside the other) must differ:
    a start takes the lowest number no open slur holds, and the number is
    free again once its slur stops. Within a voice a stop closes the slur
    that voice opened last."""

    LIMIT = 16  # the most concurrent slurs MusicXML numbers

    def __init__(self):
        self.open = set()
        self.stacks = {}  # (staff, voice) -> numbers of its open slurs, innermost last

    def of(self, ev):
        """(start, stop) numbers of the event's slurs, None where it has none;
        a stop with no slur open in its voice has nothing to close."""
        stack = self.stacks.setdefault((ev.staff, ev.voice), [])
        stop = stack.pop() if ev.slur_stop and stack else None
        start = None
        if ev.slur_start:
            # the number stopping on this note stays taken, so a slur that
            # begins where another ends reads the same whichever a reader
            # takes first
            start = next((n for n in range(1, self.LIMIT + 1) if n not in self.open), None)
            if start is None:
                raise ValueError("more than %d slurs open at note %s" % (self.LIMIT, ev.id))
            self.open.add(start)
            stack.append(start)
        if stop is not None:
            self.open.discard(stop)
        return start, stop


def score_to_musicxml(score: Score) -> bytes:
    root = ET.Element("score-partwise", {"version": "4.0"})
    work = _sub(root, "work")
    _sub(work, "work-title", score.title)
    if score.subtitle:
        _sub(root, "movement-title", score.subtitle)
    ident = _sub(root, "identification")
    if score.composer:
        _sub(ident, "creator", score.composer, type="composer")
    enc = _sub(ident, "encoding")
    _sub(enc, "software", "Quavermill ground-truth generator")
    if score.seed is not None:
        _sub(ident, "miscellaneous")
        misc = ident.find("miscellaneous")
        _sub(misc, "miscellaneous-field", score.seed, name="seed")
        _sub(misc, "miscellaneous-field", score.layout, name="layout")
    credit = _sub(root, "credit", page="1")
    _sub(credit, "credit-type", "title")
    _sub(credit, "credit-words", score.title, justify="center", valign="top", font_size="22",
         default_x="600", default_y="1600")
    if score.subtitle:
        credit = _sub(root, "credit", page="1")
        _sub(credit, "credit-type", "subtitle")
        _sub(credit, "credit-words", score.subtitle, justify="center", valign="top",
             font_size="14", default_x="600", default_y="1540")
    if score.composer:
        credit = _sub(root, "credit", page="1")
        _sub(credit, "credit-type", "composer")
        _sub(credit, "credit-words", score.composer, justify="right", valign="top",
             font_size="11", default_x="1150", default_y="1500")

    part_list = _sub(root, "part-list")
    groups_open = {g.first: g for g in score.groups}
    groups_close = {g.last: g for g in score.groups}
    for pi, part in enumerate(score.parts):
        if pi in groups_open:
            g = groups_open[pi]
            pg = _sub(part_list, "part-group", type="start", number=str(score.groups.index(g) + 1))
            _sub(pg, "group-symbol", g.symbol)
            _sub(pg, "group-barline", "yes")
        sp = _sub(part_list, "score-part", id=part.id)
        _sub(sp, "part-name", part.name)
        if part.abbreviation:
            _sub(sp, "part-abbreviation", part.abbreviation)
        if pi in groups_close:
            g = groups_close[pi]
            _sub(part_list, "part-group", type="stop", number=str(score.groups.index(g) + 1))

    for part in score.parts:
        pel = _sub(root, "part", id=part.id)
        slurs = SlurNumbers()
        for mi, m in enumerate(part.measures):
            _write_measure(pel, part, m, mi == 0, slurs)
    ET.indent(root, space=" ")
    body = ET.tostring(root, encoding="unicode")
    header = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
              '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
              '"http://www.musicxml.org/dtds/partwise.dtd">\n')
    return (header + body + "\n").encode("utf-8")


def _write_measure(pel, part, m, first, slurs):
    mel = _sub(pel, "measure", number=str(m.number))
    if m.system_break:
        _sub(mel, "print", new_system="yes")
    if m.repeat_forward or (m.ending_start and m.ending_number):
        bl = _sub(mel, "barline", location="left")
        if m.repeat_forward:
            _sub(bl, "bar-style", "heavy-light")
        if m.ending_start and m.ending_number:
            _sub(bl, "ending", m.ending_number + ".", number=m.ending_number, type="start")
        if m.repeat_forward:
            _sub(bl, "repeat", direction="forward")
    if first or m.time or m.key is not None or m.clefs:
        attrs = _sub(mel, "attributes")
        if first:
            _sub(attrs, "divisions", DIVISIONS)
        if m.key is not None:
            key = _sub(attrs, "key")
            _sub(key, "fifths", m.key)
        if m.time:
            t = _sub(attrs, "time")
            _sub(t, "beats", m.time[0])
            _sub(t, "beat-type", m.time[1])
        if first and part.staves > 1:
            _sub(attrs, "staves", part.staves)
        for staff in sorted(m.clefs):
            clef = m.clefs[staff]
            c = _sub(attrs, "clef", **({"number": staff} if part.staves > 1 else {}))
            _sub(c, "sign", clef.sign)
            if clef.sign not in ("percussion",):
                _sub(c, "line", clef.line)
            if clef.octave_change:
                _sub(c, "clef-octave-change", clef.octave_change)
        if first:
            for staff, lines in sorted(part.staff_lines.items()):
                sd = _sub(attrs, "staff-details", **({"number": staff} if part.staves > 1 else {}))
                _sub(sd, "staff-lines", lines)
                for i, p in enumerate(reversed(part.tuning)):
                    st = _sub(sd, "staff-tuning", line=i + 1)
                    _sub(st, "tuning-step", p.step)
                    if p.alter:
                        _sub(st, "tuning-alter", p.alter)
                    _sub(st, "tuning-octave", p.octave)

    directions = sorted(m.directions, key=lambda d: (d.onset, d.staff))
    voices = {}
    for ev in m.events:
        voices.setdefault(ev.voice, []).append(ev)
    position = 0
    first_voice = True
    for voice in sorted(voices):
        evs = voices[voice]
        if not first_voice:
            _sub(_sub(mel, "backup"), "duration", position)
            position = 0
        for ev in evs:
            if ev.onset > position:
                _sub(_sub(mel, "forward"), "duration", ev.onset - position)
                position = ev.onset
            for d in [d for d in directions if d.onset == ev.onset and d.staff == ev.staff]:
                _write_direction(mel, part, d)
                directions.remove(d)
            _write_event(mel, part, ev, slurs)
            position += ev.duration
        first_voice = False
    for d in directions:  # anything left (no event at its onset) goes at the end
        _write_direction(mel, part, d)

    if m.right_bar != "regular" or m.repeat_backward or m.ending_stop:
        bl = _sub(mel, "barline", location="right")
        style = "light-heavy" if m.repeat_backward else m.right_bar
        if style != "regular":
            _sub(bl, "bar-style", style)
        if m.ending_stop and m.ending_number:
            _sub(bl, "ending", number=m.ending_number, type=m.ending_stop)
        if m.repeat_backward:
            _sub(bl, "repeat", direction="backward")


def _write_direction(mel, part, d):
    if d.kind == "harmony":
        h = _sub(mel, "harmony")
        v = d.value
        root = _sub(h, "root")
        _sub(root, "root-step", v["root"])
        if v["alter"]:
            _sub(root, "root-alter", v["alter"])
        _sub(h, "kind", v["kind"], text=v["text"])
        if v.get("bass"):
            bass = _sub(h, "bass")
            _sub(bass, "bass-step", v["bass"][0])
            if v["bass"][1]:
                _sub(bass, "bass-alter", v["bass"][1])
        if part.staves > 1:
            _sub(h, "staff", d.staff)
        return
    de = _sub(mel, "direction", placement=d.placement)
    if d.kind == "dynamics":
        dt = _sub(de, "direction-type")
        dyn = _sub(dt, "dynamics")
        _sub(dyn, d.value)
    elif d.kind == "wedge":
        dt = _sub(de, "direction-type")
        _sub(dt, "wedge", type=d.value)
    elif d.kind == "words":
        dt = _sub(de, "direction-type")
        _sub(dt, "words", d.value, font_style="italic")
    elif d.kind == "tempo":
        words, metronome = d.value
        dt = _sub(de, "direction-type")
        _sub(dt, "words", words, font_weight="bold")
        # The metronome value goes only into <sound>: Verovio draws the note of a
        # metronome mark with a text font that the rasteriser cannot use.
    if part.staves > 1:
        _sub(de, "staff", d.staff)
    if d.kind == "tempo" and d.value[1]:
        unit, dots, bpm = d.value[1]
        quarters = {"whole": 4, "half": 2, "quarter": 1, "eighth": 0.5}[unit] * (1.5 if dots else 1)
        _sub(de, "sound", tempo="%g" % (bpm * quarters))


def _write_event(mel, part, ev, slurs):
    pitches = ev.pitches or [None]
    slur_start, slur_stop = slurs.of(ev)
    for i, p in enumerate(pitches):
        attrs = {"id": ev.id if i == 0 else "%s-%d" % (ev.id, i)}
        n = _sub(mel, "note", **attrs)
        if i > 0:
            _sub(n, "chord")
        if p is None:
            r = _sub(n, "rest", **({"measure": "yes"} if ev.measure_rest else {}))
            del r
        elif ev.unpitched or part.instrument == "percussion":
            u = _sub(n, "unpitched")
            _sub(u, "display-step", p.step)
            _sub(u, "display-octave", p.octave)
        else:
            pe = _sub(n, "pitch")
            _sub(pe, "step", p.step)
            if p.alter:
                _sub(pe, "alter", p.alter)
            _sub(pe, "octave", p.octave)
        _sub(n, "duration", ev.duration)
        if p is not None and ev.tie_stop:
            _sub(n, "tie", type="stop")
        if p is not None and ev.tie_start:
            _sub(n, "tie", type="start")
        _sub(n, "voice", ev.voice)
        if not ev.measure_rest:
            _sub(n, "type", ev.note_type)
            for _ in range(ev.dots):
                _sub(n, "dot")
        if p is not None and i < len(ev.accidentals) and ev.accidentals[i]:
            _sub(n, "accidental", ev.accidentals[i])
        if ev.tuplet:
            tm = _sub(n, "time-modification")
            _sub(tm, "actual-notes", ev.tuplet[0])
            _sub(tm, "normal-notes", ev.tuplet[1])
        if p is not None and ev.stem:
            _sub(n, "stem", ev.stem)
        if p is not None and ev.notehead:
            _sub(n, "notehead", ev.notehead)
        if part.staves > 1:
            _sub(n, "staff", ev.staff)
        if i == 0:
            for level in sorted(ev.beams):
                _sub(n, "beam", ev.beams[level], number=level)
        notations = []
        if p is not None and ev.tie_stop:
            notations.append(("tied", {"type": "stop"}))
        if p is not None and ev.tie_start:
            notations.append(("tied", {"type": "start"}))
        if i == 0:
            if slur_start is not None:
                notations.append(("slur", {"type": "start", "number": str(slur_start)}))
            if slur_stop is not None:
                notations.append(("slur", {"type": "stop", "number": str(slur_stop)}))
            if ev.tuplet_start:
                notations.append(("tuplet", {"type": "start", "bracket": "yes"}))
            if ev.tuplet_stop:
                notations.append(("tuplet", {"type": "stop"}))
            if "fermata" in ev.articulations:
                notations.append(("fermata", {"type": "upright"}))
        arts = [a for a in ev.articulations if a != "fermata"] if i == 0 else []
        tech = ev.tab[i] if p is not None and i < len(ev.tab) else None
        if notations or arts or tech:
            ne = _sub(n, "notations")
            for tag, attrs in notations:
                _sub(ne, tag, **attrs)
            if arts:
                ae = _sub(ne, "articulations")
                for a in arts:
                    _sub(ae, a, **({"type": "up"} if a == "strong-accent" else {}))
            if tech:
                te = _sub(ne, "technical")
                _sub(te, "string", tech[0])
                _sub(te, "fret", tech[1])
        if i == 0:
            for ly in ev.lyrics:
                le = _sub(n, "lyric", number=ly.number)
                _sub(le, "syllabic", ly.syllabic)
                _sub(le, "text", ly.text)
