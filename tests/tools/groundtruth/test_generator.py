"""The score generator: reproducible, valid MusicXML, full measures, and the
variety of notation the recognition work needs."""
import os
import unittest
from collections import Counter

from lxml import etree

import support
from groundtruth.generator import generate_score
from groundtruth.model import TYPE_DIVISIONS, Event, Measure, Part, Pitch, Score, typed_duration
from groundtruth.musicxml_reader import read_musicxml
from groundtruth.musicxml_writer import score_to_musicxml

SEEDS = range(1, 61)
_GENERATED = {}


def generated():
    """The scores of SEEDS and their MusicXML files, made once for every test."""
    if not _GENERATED:
        _GENERATED["scores"] = {s: generate_score(s) for s in SEEDS}
        _GENERATED["xml"] = {s: score_to_musicxml(sc) for s, sc in _GENERATED["scores"].items()}
    return _GENERATED["scores"], _GENERATED["xml"]


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scores, cls.xml = generated()

    def test_same_seed_same_file_and_seeds_differ(self):
        for seed in (1, 7, 33):
            self.assertEqual(score_to_musicxml(generate_score(seed)), self.xml[seed])
        self.assertEqual(len(set(self.xml.values())), len(self.xml))

    def test_every_voice_fills_its_measures(self):
        for seed, score in self.scores.items():
            for part in score.parts:
                for m in part.measures:
                    per_voice = Counter()
                    for ev in m.events:
                        if not ev.measure_rest:
                            self.assertEqual(ev.duration,
                                             typed_duration(ev.note_type, ev.dots, ev.tuplet),
                                             "seed %d measure %d" % (seed, m.number))
                        per_voice[ev.voice] += ev.duration
                    for voice, total in per_voice.items():
                        self.assertEqual(total, m.duration,
                                         "seed %d part %s measure %d voice %d"
                                         % (seed, part.id, m.number, voice))

    def test_written_file_reads_back_with_the_same_notes(self):
        for seed in (3, 9, 12):
            content = read_musicxml(self.xml[seed])
            score = self.scores[seed]
            self.assertEqual(len(content.parts), len(score.parts))
            for part, read in zip(score.parts, content.parts):
                expected = sorted((ev.staff, p.step, p.alter, p.octave)
                                  for m in part.measures for ev in m.events for p in ev.pitches)
                got = sorted(n[:4] for m in read.measures for n in m.notes)
                self.assertEqual(got, expected)

    def test_valid_against_the_musicxml_schema(self):
        xsd_path = os.path.join(support.SCHEMA_DIR, "musicxml.xsd")
        if not os.path.exists(xsd_path):
            raise support.missing("MusicXML schema not available")
        with open(xsd_path, "rb") as f:
            text = f.read()
        # the schema imports xml.xsd and xlink.xsd by URL; use the local copies
        text = text.replace(b"http://www.musicxml.org/xsd/xml.xsd", b"xml.xsd")
        text = text.replace(b"http://www.musicxml.org/xsd/xlink.xsd", b"xlink.xsd")
        schema = etree.XMLSchema(etree.fromstring(text, base_url=xsd_path))
        for seed in SEEDS:
            doc = etree.fromstring(self.xml[seed])
            self.assertTrue(schema.validate(doc), "seed %d: %s" % (seed, schema.error_log.last_error))

    def test_seeds_cover_the_notation_to_recognise(self):
        seen = Counter()
        for score in self.scores.values():
            seen["layout " + score.layout] += 1
            for part in score.parts:
                seen["staves %d" % part.staves] += 1
                seen["instrument " + part.instrument] += 1
                for m in part.measures:
                    if m.key is not None and m.number > 1:
                        seen["key change"] += 1
                    if m.time is not None and m.number > 1:
                        seen["time change"] += 1
                    if m.number > 1 and m.clefs:
                        seen["clef change"] += 1
                    seen["repeat"] += m.repeat_backward
                    seen["ending"] += bool(m.ending_number)
                    for clef in m.clefs.values():
                        seen["clef " + clef.kind()] += 1
                    for d in m.directions:
                        seen[d.kind] += 1
                    for ev in m.events:
                        seen["type " + ev.note_type] += 1
                        seen["dots %d" % ev.dots] += 1
                        seen["rest"] += ev.is_rest
                        seen["chord"] += len(ev.pitches) > 1
                        seen["tuplet"] += bool(ev.tuplet)
                        seen["tie"] += ev.tie_start
                        seen["slur"] += ev.slur_start
                        seen["beam"] += bool(ev.beams)
                        seen["lyric"] += bool(ev.lyrics)
                        seen["accidental"] += any(ev.accidentals)
                        for a in ev.articulations:
                            seen["articulation " + a] += 1
                        for ly in ev.lyrics:
                            seen["umlaut"] += any(c in ly.text for c in "äöüÄÖÜß")
        required = (["layout " + l for l in ("single", "piano", "choir", "ensemble", "leadsheet",
                                             "guitar", "percussion")] +
                    ["type " + t for t in TYPE_DIVISIONS] + ["dots 1", "dots 2", "staves 2"] +
                    ["clef G2", "clef F4", "clef C3", "clef C4", "clef G2-8", "clef percussion",
                     "clef tab"] +
                    ["key change", "time change", "clef change", "repeat", "ending", "rest",
                     "chord", "tuplet", "tie", "slur", "beam", "lyric", "umlaut", "accidental",
                     "dynamics", "wedge", "harmony", "tempo", "words"] +
                    ["articulation " + a for a in ("staccato", "accent", "tenuto",
                                                   "strong-accent", "fermata")])
        missing = [r for r in required if not seen[r]]
        self.assertEqual(missing, [])


def slurs_as_read(xml):
    """(start id, stop id) of every slur as a reader pairs them: by number,
    in document order, within each part; a start on a number still open or a
    stop on a closed one is a fault of the file."""
    pairs, faults = [], []
    for part in etree.fromstring(xml).iterfind("part"):
        open_ = {}
        for note in part.iter("note"):
            for slur in note.iterfind("notations/slur"):
                number = slur.get("number", "1")
                if slur.get("type") == "start":
                    if number in open_:
                        faults.append("%s starts slur %s, open since %s" % (note.get("id"), number, open_[number]))
                    open_[number] = note.get("id")
                elif number in open_:
                    pairs.append((open_.pop(number), note.get("id")))
                else:
                    faults.append("%s stops slur %s, which is not open" % (note.get("id"), number))
    return pairs, faults


def slurs_of_model(score):
    """(start id, stop id) of every slur of the score: within a voice a stop
    ends the slur opened last."""
    pairs = []
    for part in score.parts:
        stacks = {}
        for m in part.measures:
            for ev in sorted(m.events, key=lambda e: e.onset):
                stack = stacks.setdefault((ev.staff, ev.voice), [])
                if ev.slur_stop and stack:
                    pairs.append((stack.pop(), ev.id))
                if ev.slur_start:
                    stack.append(ev.id)
    return sorted(pairs)


class SlurNumberTest(unittest.TestCase):
    """Overlapping slurs need their own numbers, or readers pair the ends
    wrongly and drop slurs."""

    @staticmethod
    def two_voice_score(slurs):
        """One staff, two 4/4 measures of quarters in two voices; `slurs`
        maps a note id (vVmMnN: voice, measure, beat) to "start" and/or
        "stop"."""
        part = Part(id="P1", name="Voice")
        for number in (1, 2):
            m = Measure(number=number, duration=4 * 480, time=(4, 4) if number == 1 else None,
                        key=0 if number == 1 else None)
            for voice in (1, 2):
                for beat in range(4):
                    ev_id = "v%dm%dn%d" % (voice, number, beat + 1)
                    marks = slurs.get(ev_id, "")
                    m.events.append(Event(id=ev_id, staff=1, voice=voice, onset=beat * 480, duration=480,
                                          note_type="quarter", pitches=[Pitch("C" if voice == 2 else "G", 0, 4)],
                                          slur_start="start" in marks, slur_stop="stop" in marks))
            part.measures.append(m)
        return Score(title="Slurs", parts=[part])

    def test_overlapping_and_nested_slurs_read_back_as_written(self):
        cases = {
            # voice 1 over the bar line while voice 2 slurs inside measure 1: they overlap in the file
            "across voices": {"v1m1n2": "start", "v1m2n1": "stop", "v2m1n1": "start", "v2m1n3": "stop"},
            # one slur inside another in one voice
            "nested": {"v1m1n1": "start", "v1m1n2": "start", "v1m1n3": "stop", "v1m2n4": "stop"},
            # one slur ends where the next begins
            "chained": {"v1m1n1": "start", "v1m1n3": "start stop", "v1m2n2": "stop"},
            # slurs one after another, and overlapping ones from both voices in measure 2
            "in turn": {"v1m1n1": "start", "v1m1n2": "stop", "v1m1n3": "start", "v1m1n4": "stop",
                        "v1m2n1": "start", "v1m2n4": "stop", "v2m2n1": "start", "v2m2n2": "stop"},
        }
        for name, slurs in cases.items():
            with self.subTest(name):
                score = self.two_voice_score(slurs)
                pairs, faults = slurs_as_read(score_to_musicxml(score))
                self.assertEqual(faults, [])
                self.assertEqual(sorted(pairs), slurs_of_model(score))

    def test_a_number_is_free_again_once_its_slur_stops(self):
        score = self.two_voice_score({"v1m1n1": "start", "v1m1n2": "stop", "v1m1n3": "start", "v1m2n1": "stop",
                                      "v2m1n1": "start", "v2m1n4": "stop"})
        numbers = {n.get("id"): [s.get("number") for s in n.iterfind("notations/slur")]
                   for n in etree.fromstring(score_to_musicxml(score)).iter("note")}
        # in the file voice 1's measure comes first: its slurs take 1 in turn and leave 1 open
        # at the bar line, where voice 2's slur starts
        self.assertEqual((numbers["v1m1n1"], numbers["v1m1n3"], numbers["v2m1n1"], numbers["v1m2n1"]),
                         (["1"], ["1"], ["2"], ["1"]))

    def test_generated_scores_pair_every_slur(self):
        overlapping = 0
        scores, xml = generated()
        for seed, score in scores.items():
            pairs, faults = slurs_as_read(xml[seed])
            self.assertEqual(faults, [], "seed %d" % seed)
            self.assertEqual(sorted(pairs), slurs_of_model(score), "seed %d" % seed)
            overlapping += b'<slur type="start" number="2"' in xml[seed]
        self.assertGreater(overlapping, 0, "no seed has overlapping slurs to check")


if __name__ == "__main__":
    unittest.main()
