#!/usr/bin/python3
"""The MusicXML export over the public suite: every file that imports is
exported, every written file is valid against the MusicXML schema (xmllint,
no network, through a catalogue of the local schema files), and importing
the export again gives the same dump as the first import, but for the
differences listed below with their reasons. One "qvmxl --round-trip"
process imports, exports and imports again all the files, and one xmllint
run validates them: a sanitized process costs more to start than a file.

    export_suite.py QVMXL SCHEMA_DIR CATALOGUE FILE...
"""
import os
import re
import subprocess
import sys
import tempfile

# Differences every file may show, made equal before comparing: what the
# export writes by rule where the file said nothing.
GENERAL = [
    # A measure without a key signature is written with fifths 0.
    (re.compile(r"^(  staff \d+:(?: hidden)?) key \+0 lines", re.M), r"\1 lines"),
    # A column without a time signature is written as 4/4.
    (re.compile(r"^(column 1) time 4/4$", re.M), r"\1"),
    # A staff named exactly PianoR or PianoL becomes the part "Piano".
    (re.compile(r'^(staff \d+) "Piano[RL]?"', re.M), r'\1 "Piano"'),
]

# Files whose round trip differs, with the reason (what the import drops or
# the export cannot write back).
KNOWN = {
    "31a-Directions": "events of some columns come back spaced at other places, and a pedal mark at its chord's place listed before the chord",
    "33a-Spanners": "a pedal mark at its chord's place comes back listed before the chord (same place)",
    "43d-MultiStaff-StaffChange": "the events of the second voice come back spaced at other places (the same events)",
    "71a-Chordnames": "a chord symbol at its chord's place comes back listed before the chord (same place, same names)",
    "71c-ChordsFrets": "chord symbols with diagrams come back at other places (their names alike)",
    "71f-AllChordTypes": "a chord symbol at its chord's place comes back listed before the chord (same place, same names)",
    "71g-MultipleChordnames": "a chord symbol's offset is written in whole divisions",
    "71d-ChordsFrets-Multistaff": "chord symbols with diagrams come back at other places (their names alike)",
}

# Files whose export the schema refuses, with the reason.
INVALID = {}


def run(args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")


def sanitizer_report(result):
    return "Sanitizer" in result.stderr or "runtime error" in result.stderr


def normalise(dump):
    for pattern, replacement in GENERAL:
        dump = pattern.sub(replacement, dump)
    return dump


def validation_errors(schema_dir, catalogue, targets):
    """Validates every exported file in one xmllint run; returns the refused
    files with xmllint's messages about each."""
    env = dict(os.environ, XML_CATALOG_FILES=catalogue)
    check = subprocess.run(["xmllint", "--nonet", "--noout", "--schema",
                            os.path.join(schema_dir, "musicxml.xsd")] + targets,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace", env=env)
    refused = {}
    for target in targets:
        if "%s validates" % target not in check.stdout.splitlines():
            messages = [line for line in check.stdout.splitlines() if line.startswith(target + ":")]
            refused[target] = "\n".join(messages)[:600] or check.stdout[-600:]
    return refused


def main():
    tool, schema_dir, catalogue = sys.argv[1:4]
    files = sys.argv[4:]
    failures = []
    counts = {"exported": 0, "same": 0, "known": 0, "valid": 0}
    with tempfile.TemporaryDirectory() as out:
        # One process imports, exports and imports the export of every file.
        result = run([tool, "--round-trip", out] + files)
        if result.returncode != 0 or sanitizer_report(result):
            failures.append("round trip failed (%d): %s%s" % (result.returncode, result.stdout, result.stderr[-3000:]))
        exported = []
        for path in files:
            name = os.path.splitext(os.path.basename(path))[0]
            base = os.path.join(out, name)
            if not os.path.exists(base + ".first"):
                continue
            if not os.path.exists(base + ".second"):
                failures.append("%s: export failed" % name)
                continue
            counts["exported"] += 1
            exported.append(name)
        refused = validation_errors(schema_dir, catalogue, [os.path.join(out, name + ".xml") for name in exported])
        for name in exported:
            base = os.path.join(out, name)
            if base + ".xml" not in refused:
                counts["valid"] += 1
            elif name not in INVALID:
                failures.append("%s: not valid: %s" % (name, refused[base + ".xml"]))
            with open(base + ".first", encoding="utf-8", errors="replace") as f:
                first = normalise(f.read())
            with open(base + ".second", encoding="utf-8", errors="replace") as f:
                second = normalise(f.read())
            if first == second:
                counts["same"] += 1
                if name in KNOWN:
                    print("note: %s now round-trips (listed: %s)" % (name, KNOWN[name]))
            elif name in KNOWN:
                counts["known"] += 1
            else:
                diff = [line for line in set(first.splitlines()) ^ set(second.splitlines())]
                failures.append("%s: round trip differs: %s" % (name, "\n  ".join(sorted(diff)[:12])))
    print("%(exported)d exported, %(valid)d valid, %(same)d round-trip alike, %(known)d listed differences" % counts)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
