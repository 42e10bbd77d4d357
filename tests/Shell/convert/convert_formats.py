#!/usr/bin/python3
"""quavermill convert, every format it writes, read back by other programs.

One job file converts a piano staff of the MusicXML suite, a compressed
MusicXML file of the suite, a score with a repeat written for this test, a
ROZ fixture, a format-0 MIDI file of the MIDI suite (through MIDI To ROZ),
two engraved TIFF pages (through recognition, into one score) and the
repeat's own PDF and PNG page (recognised again) to PDF, PNG, SVG, ROZ,
MusicXML, compressed MusicXML and MIDI in one process; the JSON lines are
checked against the files, and the files are read by pdfinfo and pdffonts,
rsvg-convert, xmllint against the MusicXML schema and mido, and the written
ROZ and MusicXML files are converted again. Then the same files through two
worker processes (--jobs 2) must give the same pictures, MIDI and MusicXML
bytes. The repeat's playback rendered as WAV, FLAC and MP3 is read by soxi.

    convert_formats.py QUAVERMILL SHARED_DATA ROZ_FIXTURE OUT_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
QUAVERMILL, DATA, ROZ, OUT = sys.argv[1:5]
PIANO = os.path.join(DATA, "musicxml-suite", "43a-PianoStaff.xml")
COMPRESSED = os.path.join(DATA, "musicxml-suite", "90a-Compressed-MusicXML.mxl")
MIDI = os.path.join(DATA, "midi-suite", "test-2-tracks-type-0.mid")
REPEAT = os.path.join(HERE, "repeat.musicxml")
PAGES = [os.path.join(HERE, "..", "..", "tools", "omrdev", "pages", name)
         for name in ("arpeggios-lilypond-300dpi-g4.tif", "arpeggios-verovio-300dpi-g4.tif")]
SCHEMA = os.path.join(DATA, "musicxml-schema", "musicxml.xsd")
CATALOGUE = os.path.join(DATA, "musicxml-schema", "catalog.xml")
OUTPUTS = ["pdf", "png", "svg", "roz", "musicxml", "mxl", "mid"]
# Pages of this program's own engraving, which recognition reads back.
SCANNED = ("scan-pdf", "scan-png")


def convert(*arguments, cwd=None):
    return subprocess.run([QUAVERMILL, "convert", *arguments], capture_output=True, text=True, cwd=cwd, timeout=300)


def job(folder, inputs):
    entries = []
    for name, path in inputs.items():
        entries.append({"in": path, "out": [os.path.join(folder, name + "." + ext) for ext in OUTPUTS]})
    path = os.path.join(folder, "job.json")
    with open(path, "w") as f:
        json.dump(entries, f)
    return path


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class ConvertFormats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.one = os.path.join(OUT, "jobs-1")
        cls.two = os.path.join(OUT, "jobs-2")
        cls.engraved = os.path.join(OUT, "engraved")
        for folder in (cls.one, cls.two, cls.engraved):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        cls.run_engraved = convert(REPEAT, "-o", os.path.join(cls.engraved, "repeat.pdf"),
                                   "-o", os.path.join(cls.engraved, "repeat.png"), "--dpi", "300")
        cls.inputs = {"piano": PIANO, "compressed": COMPRESSED, "repeat": REPEAT, "roz": ROZ, "midi": MIDI,
                      "pages": PAGES, "scan-pdf": os.path.join(cls.engraved, "repeat.pdf"),
                      "scan-png": os.path.join(cls.engraved, "repeat-1.png")}
        cls.run_one = convert("--job", job(cls.one, cls.inputs), "--jobs", "1")
        cls.run_two = convert("--job", job(cls.two, cls.inputs), "--jobs", "2")
        cls.lines = {}
        for line in cls.run_one.stdout.splitlines():
            entry = json.loads(line)
            cls.lines[os.path.basename(entry["output"][0]).split(".")[0]] = entry

    def test_every_entry_succeeds_with_one_json_line_each(self):
        self.assertEqual(self.run_engraved.returncode, 0, self.run_engraved.stderr)
        for run in (self.run_one, self.run_two):
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(run.stderr, "")
            self.assertEqual(len(run.stdout.splitlines()), len(self.inputs))
        self.assertEqual(sorted(self.lines), sorted(self.inputs))
        for name, entry in self.lines.items():
            self.assertTrue(entry["ok"])
            self.assertEqual(entry["input"], self.inputs[name])
            self.assertGreater(entry["pages"], 0)
            self.assertGreaterEqual(entry["seconds"], 0)
            for path in entry["output"]:
                self.assertTrue(os.path.isfile(path), path)
        self.assertEqual(self.lines["piano"]["notes"], 2)
        self.assertEqual(self.lines["compressed"]["notes"], 4)
        self.assertEqual(self.lines["repeat"]["notes"], 9)
        # Every note of the file, its one track split into a staff per channel.
        self.assertEqual(self.lines["midi"]["notes"], 16)
        # The repeat's page read back from its PDF and from its picture.
        for name in SCANNED:
            self.assertEqual(self.lines[name]["notes"], 9, name)
        # Two pages of the same four measures of chords, one score.
        self.assertEqual(self.lines["pages"]["pages"], 2)
        self.assertGreater(self.lines["pages"]["notes"], 40)

    def test_pdf_has_every_page_with_its_fonts_embedded(self):
        for name, entry in self.lines.items():
            pdf = os.path.join(self.one, name + ".pdf")
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
            self.assertRegex(info, r"\nPages: +%d\n" % entry["pages"])
            fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True, check=True).stdout
            rows = fonts.splitlines()[2:]
            self.assertTrue(rows, name)
            for row in rows:
                self.assertEqual(row.split()[-5], "yes", row)  # emb

    def test_pictures_one_file_per_page_read_by_other_programs(self):
        for name, entry in self.lines.items():
            pngs = [p for p in entry["output"] if p.endswith(".png")]
            svgs = [p for p in entry["output"] if p.endswith(".svg")]
            self.assertEqual(len(pngs), entry["pages"])
            self.assertEqual(len(svgs), entry["pages"])
            self.assertEqual(os.path.basename(pngs[0]), name + "-1.png")
            # Letter paper at 150 pixels per inch; recognised pages keep the
            # paper of their scans. Each SVG page draws as large as its PNG
            # (it gives its paper in millimetres, rounded: a pixel either way).
            for png, svg in zip(pngs, svgs):
                size = png_size(png)
                if name != "pages" and name not in SCANNED:
                    self.assertEqual(size, (1275, 1650))
                picture = svg + ".png"
                subprocess.run(["rsvg-convert", "--dpi-x", "150", "--dpi-y", "150", svg, "-o", picture], check=True,
                               capture_output=True)
                drawn = png_size(picture)
                self.assertLessEqual(max(abs(drawn[0] - size[0]), abs(drawn[1] - size[1])), 1, (svg, drawn, size))

    def test_musicxml_is_valid_and_converts_again(self):
        files = [os.path.join(self.one, name + ".musicxml") for name in self.lines]
        # A compressed file holds the same score, named in its container.
        for name in self.lines:
            with zipfile.ZipFile(os.path.join(self.one, name + ".mxl")) as archive:
                self.assertEqual(archive.namelist()[0], "mimetype")
                self.assertEqual(archive.read("mimetype"), b"application/vnd.recordare.musicxml")
                self.assertIn(b'full-path="%s.musicxml"' % name.encode(), archive.read("META-INF/container.xml"))
                with open(os.path.join(self.one, name + ".musicxml"), "rb") as plain:
                    self.assertEqual(archive.read(name + ".musicxml"), plain.read(), name)
        # The schema's imports from the local copies, never the network.
        check = subprocess.run(["xmllint", "--nonet", "--noout", "--schema", SCHEMA, *files], capture_output=True,
                               text=True, env=dict(os.environ, XML_CATALOG_FILES=CATALOGUE))
        self.assertEqual(check.returncode, 0, check.stderr[-2000:])
        for name in self.lines:
            for ext in ("musicxml", "mxl", "roz"):
                again = convert("--json", os.path.join(self.one, name + "." + ext),
                                "-o", os.path.join(OUT, "again-" + name + "-" + ext + ".mid"))
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertEqual(json.loads(again.stdout)["notes"], self.lines[name]["notes"], (name, ext))

    def test_midi_plays_the_notes_in_play_order(self):
        for name, entry in self.lines.items():
            midi = mido.MidiFile(os.path.join(self.one, name + ".mid"))
            self.assertEqual(midi.type, 1)
            played = sum(1 for track in midi.tracks for m in track if m.type == "note_on" and m.velocity > 0)
            self.assertGreaterEqual(played, entry["notes"], name)
        # The play order: the two measures under the repeat twice, 8 + 8 + 1.
        midi = mido.MidiFile(os.path.join(self.one, "repeat.mid"))
        self.assertEqual(sum(1 for track in midi.tracks for m in track if m.type == "note_on" and m.velocity > 0), 17)

    def test_playback_renders_into_wav_flac_and_mp3(self):
        names = [os.path.join(OUT, "played." + ext) for ext in ("wav", "flac", "mp3")]
        run = convert(REPEAT, *[a for name in names for a in ("-o", name)])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")
        # The play order with the repeat, as the MIDI file has it, and the
        # last notes' release after it.
        played = mido.MidiFile(os.path.join(self.one, "repeat.mid")).length
        lengths = []
        for name in names:
            info = {}
            for field in ("-r", "-c", "-D"):
                info[field] = subprocess.run(["soxi", field, name], capture_output=True, text=True,
                                             check=True).stdout.strip()
            self.assertEqual((info["-r"], info["-c"]), ("44100", "2"), name)
            lengths.append(float(info["-D"]))
        self.assertGreaterEqual(lengths[0], played)
        self.assertLessEqual(lengths[0], played + 3)
        self.assertEqual(lengths[1], lengths[0])
        # The encoder's own frames at either end.
        self.assertAlmostEqual(lengths[2], lengths[0], delta=0.1)
        self.assertEqual(sorted(n for n in os.listdir(OUT) if n.startswith(".partial")), [])

    def test_files_do_not_depend_on_the_number_of_jobs(self):
        for name, entry in self.lines.items():
            for path in entry["output"]:
                if path.endswith(".pdf") or path.endswith(".roz") or path.endswith(".mxl"):
                    continue  # a creation time inside
                other = os.path.join(self.two, os.path.basename(path))
                with open(path, "rb") as a, open(other, "rb") as b:
                    self.assertEqual(a.read(), b.read(), path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
