#!/usr/bin/python3
"""quavermill convert on bad input and wrong command lines: each case its
exit status and its message on standard error ("quavermill: FILE: ..."),
an output that was there before left as it was, and nothing written beside
it. A job with a bad entry among good ones still converts the good ones.

    convert_errors.py QUAVERMILL SHARED_DATA OUT_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import unittest

QUAVERMILL, DATA, OUT = sys.argv[1:4]
PIANO = os.path.join(DATA, "musicxml-suite", "43a-PianoStaff.xml")
OLD = b"the old file\n"


def convert(*arguments):
    return subprocess.run([QUAVERMILL, "convert", *arguments], capture_output=True, text=True, timeout=300)


def tiny_tiff():
    """A bilevel TIFF page of 8 x 1 pixels, uncompressed: the least page
    there is."""
    entries = [(256, 3, 8), (257, 3, 1), (258, 3, 1), (259, 3, 1), (262, 3, 0), (273, 4, 0), (278, 3, 1),
               (279, 4, 1)]
    pixels_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = pixels_at if tag == 273 else value
        ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + b"\xff"


class ConvertErrors(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(OUT, self.id().split(".")[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def test_bad_inputs_fail_alone_and_leave_the_old_output(self):
        with open(PIANO, "rb") as f:
            piano = f.read()
        truncated = self.write("truncated.musicxml", piano[: len(piano) // 2])
        unknown = self.write("notes.txt", b"not a score\n")
        fake_page = self.write("scan.tif", b"II*\0not a picture")
        fake_png = self.write("scan.png", b"\x89PNG\r\n\x1a\nnot a picture")
        fake_pdf = self.write("scan.pdf", b"%PDF-1.4\nnot a document\n")
        fake_mxl = self.write("zipped.mxl", b"PK\x03\x04not an archive")
        fake_midi = self.write("tune.mid", b"MThd\0\0\0\x06\0\x01\0\x02\0\x60MTrk\0\0\x10\0\x90")
        os.makedirs(self.path("folder.musicxml"))
        cases = [
            # input, what the message says
            (self.path("missing.musicxml"), "missing.musicxml"),
            (self.path("folder.musicxml"), "a folder without page files"),
            (truncated, "truncated.musicxml"),
            (unknown, "not a score file this program reads"),
            (fake_page, "not a page image this program reads"),
            (fake_png, "not a page image this program reads"),
            (fake_pdf, "its pages could not be turned into page images"),
            (fake_mxl, "zipped.mxl"),
            (fake_midi, "tune.mid"),
        ]
        for source, said in cases:
            with self.subTest(source=os.path.basename(source)):
                targets = [self.write("old." + ext, OLD) for ext in ("pdf", "png", "musicxml", "mxl", "wav")]
                run = convert(source, *[a for t in targets for a in ("-o", t)])
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertTrue(run.stderr.startswith("quavermill: " + source + ": "), run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                self.assertIn(said, run.stderr)
                for target in targets:
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), OLD)
        leftovers = sorted(set(os.listdir(self.folder)) - {"truncated.musicxml", "notes.txt", "folder.musicxml", "scan.tif",
                                                             "scan.png", "scan.pdf", "zipped.mxl", "tune.mid",
                                                             "old.pdf", "old.png", "old.musicxml", "old.mxl",
                                                             "old.wav"})
        self.assertEqual(leftovers, [])

    def test_pages_a_score_file_cannot_hold_are_refused_before_the_run(self):
        # 800 pages of one row each, under long names: their page list alone
        # is more than a score file's part holds. The refusal comes before
        # any page is read (the pages themselves would be reported as
        # unrecognised).
        pages = os.path.join(self.folder, "a folder of scans as an archive names them")
        os.makedirs(pages)
        for n in range(800):
            with open(os.path.join(pages, "volume-12-page-%04d.tif" % (n + 1)), "wb") as f:
                f.write(tiny_tiff())
        target = self.write("old.roz", OLD)
        run = convert(pages, "-o", target)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
        self.assertTrue(run.stderr.startswith("quavermill: " + target + ": 800 pages are more than a score file can "
                                              "store"), run.stderr)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), OLD)

    def test_unwritable_outputs_are_each_named_with_the_cause(self):
        # /proc takes no new files from anyone, root included; a file in the
        # place of a folder stops anyone too.
        blocker = self.write("blocker", OLD)
        for folder in ("/proc", blocker):
            with self.subTest(folder=folder):
                targets = [os.path.join(folder, "out." + ext)
                           for ext in ("pdf", "png", "svg", "musicxml", "mxl", "mid", "roz", "wav")]
                run = convert(PIANO, *[a for t in targets for a in ("-o", t)])
                self.assertEqual(run.returncode, 1, run.stderr)
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), len(targets), run.stderr)
                for line, target in zip(lines, targets):
                    self.assertTrue(line.startswith("quavermill: " + os.path.splitext(target)[0]), line)
        with open(blocker, "rb") as f:
            self.assertEqual(f.read(), OLD)

    def test_wrong_command_lines_do_nothing(self):
        job = self.write("bad.json", b"[{\"in\": 1}]")
        cases = [
            ([], "no file to convert"),
            ([PIANO], "no output"),
            ([PIANO, "-o", self.path("out.doc")], "not a format this program writes"),
            ([PIANO, "--to", "doc"], "not a format this program writes"),
            ([PIANO, PIANO, "-o", self.path("out.pdf")], "-o names the output of one file"),
            ([PIANO, "-o", self.path("out.pdf"), "--bogus"], "--bogus: unknown option"),
            ([PIANO, "-o", self.path("out.pdf"), "--jobs", "0"], "--jobs 0"),
            ([PIANO, "-o", self.path("out.pdf"), "--pages", "3-1"], "--pages 3-1"),
            ([PIANO, "-o", self.path("out.pdf"), "--dpi"], "--dpi needs a value"),
            (["--job", job], "bad.json: conversion 1 has no \"in\" file name"),
            (["--job", self.path("missing.json")], "missing.json: cannot be read"),
            (["--job", job, PIANO], "--job takes its files from the job file"),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                run = convert(*arguments)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(said, run.stderr)
                self.assertIn("quavermill convert --help", run.stderr)
                self.assertEqual(run.stdout, "")
        self.assertEqual(sorted(os.listdir(self.folder)), ["bad.json"])

    def test_help_documents_every_option(self):
        run = convert("--help")
        self.assertEqual(run.returncode, 0)
        for option in ("-o, --output", "--to", "--out-dir", "--job", "--dpi", "--pages", "--jobs", "--json",
                       "--quiet", "--help", "Exit status"):
            self.assertIn(option, run.stdout)

    def test_a_job_converts_its_good_entries_past_a_bad_one(self):
        entries = [
            {"in": self.path("missing.musicxml"), "out": self.path("a.pdf")},
            {"in": PIANO, "out": [self.path("b.pdf"), self.path("b.mid")]},
        ]
        job = self.write("job.json", json.dumps(entries).encode())
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                run = convert("--job", job, "--jobs", jobs)
                self.assertEqual(run.returncode, 1, run.stderr)
                lines = {os.path.basename(e["input"]): e for e in map(json.loads, run.stdout.splitlines())}
                self.assertEqual({name: e["ok"] for name, e in lines.items()},
                                 {"missing.musicxml": False, "43a-PianoStaff.xml": True})
                self.assertIn("missing.musicxml", lines["missing.musicxml"]["error"])
                self.assertEqual(run.stderr.count("quavermill: "), 1, run.stderr)
                self.assertTrue(os.path.isfile(self.path("b.pdf")))
                self.assertFalse(os.path.exists(self.path("a.pdf")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
