#!/usr/bin/python3
"""Other programs read what the MusicXML export writes: the given suite
files are imported and exported by one "qvmxl --round-trip" process, then
every export is loaded by Verovio (one node process, verovio_check.cjs)
without an error in its log, and converted to LilyPond input by musicxml2ly.

musicxml2ly takes a part named "MusicXML Part" for an unnamed one and keeps
no name of it; when a file also has a page layout and a part abbreviation it
then divides by the length of the longest kept name, zero, while writing
the paper block, and fails. That is the reader's fault, whoever writes the
file: such an export is converted again without its abbreviations, which
must then succeed.

    export_readers.py QVMXL VEROVIO_MODULE FILE...
"""
import os
import re
import subprocess
import sys
import tempfile

ABBREVIATION = re.compile(r"<part-abbreviation>[^<]*</part-abbreviation>")
UNNAMED_ONLY = re.compile(r"<part-name>(?!MusicXML Part<)")


def run(args, cwd=None, timeout=120):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                          cwd=cwd, timeout=timeout)


def musicxml2ly(path, out_dir):
    """None when the file converts, else the end of musicxml2ly's output."""
    target = os.path.join(out_dir, os.path.basename(path) + ".ly")
    result = run(["musicxml2ly", "--output", target, path], cwd=out_dir)
    if result.returncode == 0 and "Traceback" not in result.stdout and os.path.getsize(target) > 0:
        return None
    return result.stdout[-400:]


def reader_fault_of_unnamed_parts(text, failure):
    return ("ZeroDivisionError" in failure and "short-indent" in failure and ABBREVIATION.search(text)
            and not UNNAMED_ONLY.search(text))


def main():
    tool, verovio = sys.argv[1:3]
    files = sys.argv[3:]
    failures = []
    counts = {"exported": 0, "verovio": 0, "musicxml2ly": 0, "unnamed": 0}
    with tempfile.TemporaryDirectory() as out:
        result = run([tool, "--round-trip", out] + files, timeout=600)
        if result.returncode != 0:
            failures.append("round trip failed (%d): %s" % (result.returncode, result.stdout[-2000:]))
        exports = []
        for path in files:
            name = os.path.splitext(os.path.basename(path))[0]
            if os.path.exists(os.path.join(out, name + ".first")):
                exports.append(os.path.join(out, name + ".xml"))
        counts["exported"] = len(exports)
        checked = run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "verovio_check.cjs"), verovio]
                      + exports, timeout=600)
        # Verovio's own messages come before the line of the file they are about.
        messages = []
        for line in checked.stdout.splitlines():
            if not any(line.startswith(export + ": ") for export in exports):
                if "[Error]" in line:
                    messages.append(line.strip())
                continue
            if line.endswith(" pages") and ": ok, " in line and not messages:
                counts["verovio"] += 1
            else:
                failures.append("verovio: %s %s" % (line, " ".join(messages)))
            messages = []
        if checked.returncode not in (0, 1) or counts["verovio"] + len(failures) < len(exports):
            failures.append("verovio did not check every file (%d): %s" % (checked.returncode, checked.stdout[-600:]))
        for export in exports:
            failure = musicxml2ly(export, out)
            if failure is None:
                counts["musicxml2ly"] += 1
                continue
            with open(export, encoding="utf-8") as f:
                text = f.read()
            if not reader_fault_of_unnamed_parts(text, failure):
                failures.append("musicxml2ly: %s: %s" % (os.path.basename(export), failure))
                continue
            stripped = export[:-4] + "-unabbreviated.xml"
            with open(stripped, "w", encoding="utf-8", newline="") as f:
                f.write(ABBREVIATION.sub("", text))
            failure = musicxml2ly(stripped, out)
            if failure is None:
                counts["unnamed"] += 1
            else:
                failures.append("musicxml2ly: %s without abbreviations: %s" % (os.path.basename(export), failure))
    print("%(exported)d exported, %(verovio)d loaded by verovio, %(musicxml2ly)d converted by musicxml2ly, "
          "%(unnamed)d more once their abbreviations are gone (musicxml2ly's fault with parts named "
          "\"MusicXML Part\")" % counts)
    for failure in failures:
        print(failure)
    return 1 if failures or counts["exported"] != len(files) else 0


if __name__ == "__main__":
    sys.exit(main())
