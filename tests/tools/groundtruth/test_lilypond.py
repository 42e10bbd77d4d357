"""The LilyPond engraver: the input written from the score model, and (where
LilyPond and rsvg-convert are installed) the truth of engraved pages, which
must account for every note, rest, lyric syllable, accidental, articulation
and dynamic of the score exactly once."""
import os
import re
import shutil
import tempfile
import unittest
from collections import Counter
from concurrent.futures import ProcessPoolExecutor

import support
from groundtruth.generator import LAYOUTS, generate_score
from groundtruth.lilypond_writer import chord_symbol_text, score_to_lilypond
from groundtruth.pipeline import build_score_pages, engraving_options

SHORT = 5  # measures of the engraved scores


def lilypond_present():
    return bool(shutil.which("lilypond") and shutil.which("rsvg-convert")
                and shutil.which("fc-match"))


def model_items(score):
    """What the truth must contain, from the score model."""
    notes, rests, lyrics, accidentals, articulations = {}, set(), {}, 0, 0
    directions = Counter()  # dynamics, hairpins and texts: what the page must show
    for part in score.parts:
        for m in part.measures:
            for ev in m.events:
                if ev.is_rest:
                    rests.add(ev.id)
                for k, p in enumerate(ev.pitches):
                    notes[ev.id if k == 0 else "%s-%d" % (ev.id, k)] = p
                for ly in ev.lyrics:
                    lyrics[ev.id] = ly.text
                if part.instrument != "tab":  # a tablature staff shows frets, not accidentals
                    accidentals += sum(1 for a in ev.accidentals if a)
                articulations += len(ev.articulations) if ev.pitches else 0
            for d in m.directions:
                if d.kind == "dynamics":
                    directions["dynamic_" + d.value] += 1
                elif d.kind == "wedge" and d.value != "stop":
                    directions["hairpin_" + d.value] += 1
                elif d.kind == "harmony":
                    directions[("chord_symbol", chord_symbol_text(d.value))] += 1
                elif d.kind == "words":
                    directions[("text_direction", d.value)] += 1
                elif d.kind == "tempo":
                    directions[("tempo_text", d.value[0])] += 1
    return notes, rests, lyrics, accidentals, articulations, directions


class WriterTest(unittest.TestCase):
    """The LilyPond input, checked without LilyPond."""

    def test_every_event_written_once_with_its_displayed_accidentals(self):
        for seed in range(1, 25):
            score = generate_score(seed)
            text = score_to_lilypond(score, engraving_options(seed, "lilypond"))
            music = text[text.index("\\score"):]
            ids = Counter(re.findall(r'\\eid "(e\d+)" (?!")', music))  # notes and rests
            events = Counter(ev.id for p in score.parts for m in p.measures for ev in m.events)
            self.assertEqual(ids, events, "seed %d" % seed)
            syllables = re.findall(r'\\eid "(e\d+)" "', music)
            sung = [ev.id for p in score.parts for m in p.measures for ev in m.events if ev.lyrics]
            self.assertEqual(sorted(syllables), sorted(sung), "seed %d" % seed)
            forced = len(re.findall(r"[a-g](?:is|es)*[',]*!", music))
            shown = sum(1 for p in score.parts for m in p.measures for ev in m.events
                        for a in ev.accidentals if a)
            self.assertEqual(forced, shown, "seed %d" % seed)
            self.assertEqual(music.count("{"), music.count("}"), "seed %d" % seed)
            self.assertEqual(music.count("<<"), music.count(">>"), "seed %d" % seed)


def _engrave(args):
    seed, layout, out = args
    return build_score_pages(seed, out, (100,), ("lilypond",), degraded=False, keep_svg=False,
                             layout=layout, measures=SHORT)


class EngravedTruthTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not lilypond_present():
            raise support.missing("LilyPond or rsvg-convert not installed")
        import json
        cls.dir = tempfile.mkdtemp(prefix="gt-lily-")
        jobs = [(200 + i, layout, cls.dir) for i, layout in enumerate(LAYOUTS)]
        with ProcessPoolExecutor(max_workers=min(len(jobs), os.cpu_count() or 1)) as pool:
            files = list(pool.map(_engrave, jobs))
        cls.cases = []
        for (seed, layout, _), paths in zip(jobs, files):
            truths = []
            for path in paths:
                with open(path, encoding="utf-8") as f:
                    truths.append(json.load(f))
            cls.cases.append((seed, layout, generate_score(seed, layout, SHORT), truths))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def symbols(self, truths):
        return [s for t in truths for s in t["symbols"]]

    def test_every_note_rest_and_syllable_once_with_its_id(self):
        for seed, layout, score, truths in self.cases:
            notes, rests, lyrics, *_ = model_items(score)
            syms = self.symbols(truths)
            heads = Counter(s["ref"] for s in syms
                            if s["class"].startswith("notehead_") or s["class"] == "fret_number")
            self.assertEqual(heads, Counter(notes.keys()), layout)
            for s in syms:
                if s["class"].startswith("notehead_"):
                    p = notes[s["ref"]]
                    self.assertEqual((s["pitch"]["step"], s["pitch"]["alter"], s["pitch"]["octave"]),
                                     (p.step, p.alter, p.octave), layout)
            self.assertEqual(Counter(s["ref"] for s in syms if s["class"].startswith("rest_")),
                             Counter(rests), layout)
            sung = {s["ref"]: s["text"] for s in syms if s["class"] == "lyric"}
            self.assertEqual(sung, lyrics, layout)

    def test_signs_match_the_score(self):
        for seed, layout, score, truths in self.cases:
            _, _, _, accidentals, articulations, directions = model_items(score)
            syms = self.symbols(truths)
            self.assertEqual(sum(1 for s in syms if s.get("role") == "accidental"), accidentals,
                             layout)
            self.assertEqual(sum(1 for s in syms if s.get("role") == "articulation"),
                             articulations, layout)
            drawn = Counter()
            for s in syms:
                if s["class"].startswith(("dynamic_", "hairpin_")):
                    drawn[s["class"]] += 1
                elif s["class"] in ("chord_symbol", "text_direction", "tempo_text"):
                    drawn[(s["class"], s["text"])] += 1
            self.assertEqual(drawn, directions, layout)

    def test_every_symbol_has_a_class_of_the_shared_vocabulary(self):
        for seed, layout, score, truths in self.cases:
            unknown = {s["class"] for s in self.symbols(truths)
                       if s["class"].startswith(("glyph_", "unknown_")) or s["class"] == "text"}
            self.assertEqual(unknown, set(), layout)
            parts = {p.id: p for p in score.parts}
            for t in truths:
                self.assertEqual(t["engraver"], "lilypond")
                for staff in t["staves"]:
                    part = parts[staff["part"]]
                    self.assertEqual(staff["lines"], part.staff_lines.get(staff["staff_in_part"], 5),
                                     layout)
                    self.assertGreater(staff["staff_space"], 0)


def _svg_page(groups):
    body = "".join('<g class="TextScript" data-staff="1" data-system="0" data-measure="2">%s</g>' % g
                   for g in groups)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">%s</svg>' % body)


def _line(x1, y1, x2, y2):
    return ('<line stroke-width="0.06" stroke="currentColor" x1="%g" y1="%g" x2="%g" y2="%g"/>'
            % (x1, y1, x2, y2))


def _text(x, y, string):
    return ('<g transform="translate(%g, %g)"><text font-family="sans-serif" font-size="0.9">'
            '<tspan>%s</tspan></text></g>' % (x, y, string))


class TextMarkupTest(unittest.TestCase):
    """Text markups read from a hand-written SVG (no engraver needed)."""

    def read(self, groups):
        from groundtruth.lilypond_svg import LilyPondPage
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "page.svg")
            with open(path, "w", encoding="utf-8") as f:
                f.write(_svg_page(groups))
            return LilyPondPage(path).symbols

    def test_a_fret_diagram_is_one_drawing_without_text(self):
        # Six strings, a nut and four frets, with open and muted string marks
        # and a fret number above it, as musicxml2ly's fret-diagram markup draws them.
        grid = "".join(_line(50 + k, 10, 50 + k, 15) for k in range(6))
        grid += "".join(_line(50, 10 + k, 55, 10 + k) for k in range(5))
        marks = _text(50, 9.5, "O") + _text(53, 9.5, "X") + _text(56, 12, "5")
        symbols = self.read([grid + marks])
        self.assertEqual([s["class"] for s in symbols], ["fret_diagram"])
        self.assertNotIn("text", symbols[0])

    def test_a_boxed_text_stays_text(self):
        box = _line(10, 10, 20, 10) + _line(20, 10, 20, 12) + _line(20, 12, 10, 12) + _line(10, 12, 10, 10)
        symbols = self.read([box + _text(11, 11.5, "dolce")])
        self.assertEqual([(s["class"], s.get("text")) for s in symbols], [("text_direction", "dolce")])


class ClefModifierTest(unittest.TestCase):
    """An octave clef's small number, from a hand-written SVG (no engraver needed)."""

    def read(self, number, y):
        from groundtruth.lilypond_svg import LilyPondPage
        ctx = 'data-staff="1" data-system="0" data-measure="1"'
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'
               '<g class="Clef" %s data-glyphs="clefs.F"><path d="M10 10 L14 10 L14 14 L10 14 Z"/></g>'
               '<g class="ClefModifier" %s>%s</g></svg>' % (ctx, ctx, _text(11, y, number)))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "page.svg")
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg)
            return [(s["class"], s["box"][3] > 15) for s in LilyPondPage(path).symbols]

    def test_the_number_names_the_octave_clef(self):
        cases = [("8", 16, [("clef_F8vb", True)]), ("15", 16, [("clef_F15mb", True)]),
                 ("15", 9.5, [("clef_F15ma", False)]),
                 # a modifier no clef of the font has stays text beside a plain clef
                 ("(8)", 16, [("clef_F", False), ("text", True)])]
        for number, y, symbols in cases:
            with self.subTest(number=number, y=y):
                self.assertEqual(sorted(self.read(number, y)), sorted(symbols))


if __name__ == "__main__":
    unittest.main()
