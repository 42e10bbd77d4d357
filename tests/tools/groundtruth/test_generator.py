"""The score generator: reproducible, valid MusicXML, full measures, and the
variety of notation the recognition work needs."""
import os
import unittest
from collections import Counter

from lxml import etree

import support
from groundtruth.generator import generate_score
from groundtruth.model import TYPE_DIVISIONS, typed_duration
from groundtruth.musicxml_reader import read_musicxml
from groundtruth.musicxml_writer import score_to_musicxml

SEEDS = range(1, 61)


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scores = {s: generate_score(s) for s in SEEDS}
        cls.xml = {s: score_to_musicxml(sc) for s, sc in cls.scores.items()}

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


if __name__ == "__main__":
    unittest.main()
