"""Reads the musical content of any score-partwise MusicXML file into plain
records for comparison: per part its staves and measures, and per measure
its notes, rests, clefs, keys, times, barlines, lyrics and texts. Times are
Fractions of a quarter note, measured from the start of the measure."""
from __future__ import annotations

from dataclasses import dataclass, field
from fractions import Fraction

from lxml import etree


@dataclass
class MeasureContent:
    number: str
    # (staff, step, alter, octave, onset, duration); a tablature note (one
    # with a fret) by its sounding pitch, spelled with sharps
    notes: list = field(default_factory=list)
    rests: list = field(default_factory=list)  # (staff, onset, duration)
    clefs: list = field(default_factory=list)  # (staff, onset, sign, line, octave change)
    keys: list = field(default_factory=list)  # (fifths,)
    times: list = field(default_factory=list)  # (beats, beat_type)
    barline: str = "regular"  # right barline style, "+repeat" when it repeats back
    repeat_forward: bool = False
    lyrics: list = field(default_factory=list)  # (staff, onset, text, syllabic)
    texts: list = field(default_factory=list)  # words and chord symbols


@dataclass
class PartContent:
    id: str
    name: str
    staves: int = 1
    measures: list = field(default_factory=list)


@dataclass
class ScoreContent:
    titles: list = field(default_factory=list)
    parts: list = field(default_factory=list)


def _text(el, path, default=None):
    found = el.find(path)
    return found.text.strip() if found is not None and found.text else default


def _int(el, path, default=0):
    value = _text(el, path)
    try:
        return int(float(value)) if value is not None else default
    except ValueError:
        return default


class MalformedMusicXML(ValueError):
    """A file that is not well-formed XML, with the parser's own account of
    where and why. Its arguments are plain values, so it crosses process
    boundaries (the parser's own exception does not pickle)."""

    def __init__(self, source: str, line: int, message: str):
        super().__init__(source, line, message)
        self.source, self.line, self.message = source, line, message

    def __str__(self):
        return "%s:%d: %s" % (self.source, self.line, self.message)


def read_musicxml(path_or_bytes) -> ScoreContent:
    parser = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False,
                             huge_tree=True)
    try:
        if isinstance(path_or_bytes, (bytes, bytearray)):
            root = etree.fromstring(bytes(path_or_bytes), parser)
        else:
            root = etree.parse(path_or_bytes, parser).getroot()
    except etree.XMLSyntaxError as exc:
        source = "<bytes>" if isinstance(path_or_bytes, (bytes, bytearray)) else str(path_or_bytes)
        raise MalformedMusicXML(source, exc.lineno or 0, exc.msg) from None
    if root.tag != "score-partwise":
        raise ValueError("not a score-partwise MusicXML document: <%s>" % root.tag)
    score = ScoreContent()
    for path in ("work/work-title", "movement-title"):
        t = _text(root, path)
        if t:
            score.titles.append(t)
    for cw in root.iterfind("credit/credit-words"):
        if cw.text and cw.text.strip() and cw.text.strip() not in score.titles:
            score.titles.append(cw.text.strip())
    names = {sp.get("id"): _text(sp, "part-name", "") for sp in root.iterfind("part-list/score-part")}
    for part_el in root.iterfind("part"):
        part = PartContent(id=part_el.get("id", ""), name=names.get(part_el.get("id"), ""))
        _read_part(part_el, part)
        score.parts.append(part)
    return score


_SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
_SHARP_SPELLING = [("C", 0), ("C", 1), ("D", 0), ("D", 1), ("E", 0), ("F", 0),
                   ("F", 1), ("G", 0), ("G", 1), ("A", 0), ("A", 1), ("B", 0)]


def _sounding(step, alter, octave, transpose):
    """A written pitch moved by the part's transposition (semitones), spelled
    with sharps: a fret number has no spelling, and files write tablature
    either at sounding pitch or at written pitch with a transposition."""
    key = 12 * (octave + 1) + _SEMITONES.get(step, 0) + alter + transpose
    name, sharp = _SHARP_SPELLING[key % 12]
    return name, sharp, key // 12 - 1


def _read_part(part_el, part):
    divisions = 1
    transpose = {}  # staff (0 every staff) -> semitones
    for m_el in part_el.iterfind("measure"):
        m = MeasureContent(number=m_el.get("number", ""))
        pos = Fraction(0)
        last_onset = Fraction(0)
        for el in m_el:
            tag = el.tag
            if tag == "attributes":
                divisions = _int(el, "divisions", divisions) or divisions
                if el.find("staves") is not None:
                    part.staves = max(1, _int(el, "staves", 1))
                for key in el.iterfind("key"):
                    if key.find("fifths") is not None:
                        m.keys.append((_int(key, "fifths"),))
                for t in el.iterfind("time"):
                    if t.find("beats") is not None:
                        m.times.append((_text(t, "beats"), _text(t, "beat-type")))
                    elif t.get("symbol"):
                        m.times.append((t.get("symbol"), ""))
                for t in el.iterfind("transpose"):
                    transpose[int(t.get("number", "0"))] = (_int(t, "chromatic", 0) +
                                                            12 * _int(t, "octave-change", 0))
                for c in el.iterfind("clef"):
                    m.clefs.append((int(c.get("number", "1")), pos, _text(c, "sign", ""),
                                    _int(c, "line", 0), _int(c, "clef-octave-change", 0)))
            elif tag == "backup":
                pos -= Fraction(_int(el, "duration"), divisions)
            elif tag == "forward":
                pos += Fraction(_int(el, "duration"), divisions)
            elif tag == "note":
                if el.find("grace") is not None or el.find("cue") is not None:
                    continue
                dur = Fraction(_int(el, "duration"), divisions)
                onset = last_onset if el.find("chord") is not None else pos
                staff = _int(el, "staff", 1) or 1
                if el.find("rest") is not None:
                    m.rests.append((staff, onset, dur))
                else:
                    p = el.find("pitch")
                    if p is None:
                        p = el.find("unpitched")
                        step = _text(p, "display-step", "") if p is not None else ""
                        alter, octave = 0, _int(p, "display-octave") if p is not None else 0
                    else:
                        step = _text(p, "step", "")
                        alter = int(round(float(_text(p, "alter", "0") or 0)))
                        octave = _int(p, "octave")
                        if el.find("notations/technical/fret") is not None:
                            step, alter, octave = _sounding(step, alter, octave,
                                                            transpose.get(staff, transpose.get(0, 0)))
                    m.notes.append((staff, step, alter, octave, onset, dur))
                for ly in el.iterfind("lyric"):
                    text = "".join(t.text or "" for t in ly.iterfind("text"))
                    if text:
                        m.lyrics.append((staff, onset, text, _text(ly, "syllabic", "single")))
                if el.find("chord") is None:
                    last_onset = pos
                    pos += dur
            elif tag == "direction":
                for w in el.iterfind("direction-type/words"):
                    if w.text and w.text.strip():
                        m.texts.append(w.text.strip())
            elif tag == "harmony":
                m.texts.append(harmony_text(el))
            elif tag == "barline":
                style = _text(el, "bar-style", "regular")
                rep = el.find("repeat")
                if el.get("location", "right") == "left":
                    if rep is not None and rep.get("direction") == "forward":
                        m.repeat_forward = True
                else:
                    m.barline = style + ("+repeat" if rep is not None and
                                         rep.get("direction") == "backward" else "")
        part.measures.append(m)


def harmony_text(el) -> str:
    root = _text(el, "root/root-step", "")
    alter = _int(el, "root/root-alter", 0)
    kind = el.find("kind")
    kind_text = kind.get("text") if kind is not None and kind.get("text") is not None else \
        (kind.text or "" if kind is not None else "")
    text = root + {-1: "b", 1: "#", -2: "bb", 2: "##"}.get(alter, "") + kind_text
    bass = _text(el, "bass/bass-step")
    if bass:
        text += "/" + bass + {-1: "b", 1: "#"}.get(_int(el, "bass/bass-alter", 0), "")
    return text
