#!/usr/bin/python3
"""MuseScore 3 reads what the MusicXML export writes: the given files are
imported and exported by one "qvmxl --round-trip" process, and each export is
converted by MuseScore 3 (Debian's mscore3, offscreen) to its own format.
A file passes when MuseScore converts it and logs no complaint about its
structure (lines with "Error", "unknown" or "unexpected"). Too slow for the
test suite (a MuseScore process a file); a developer's check:

    tools/qvmxl/musescore_readback.py build/test/bin/qvmxl ../shared/data/musicxml-suite/*

Prints one line per file that fails, with MuseScore's complaints, and a count.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

COMPLAINT = re.compile(r"error|unknown|unexpected", re.I)


def main():
    tool = sys.argv[1]
    files = sys.argv[2:]
    if not shutil.which("mscore3"):
        print("mscore3 is missing (Debian package musescore3)")
        return 77
    with tempfile.TemporaryDirectory() as out:
        home = os.path.join(out, "home")
        runtime = os.path.join(out, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_RUNTIME_DIR=runtime)
        subprocess.run([tool, "--round-trip", out] + files, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counts = {"exported": 0, "read": 0}
        for path in files:
            name = os.path.splitext(os.path.basename(path))[0]
            export = os.path.join(out, name + ".xml")
            if not os.path.exists(os.path.join(out, name + ".first")) or not os.path.exists(export):
                continue
            counts["exported"] += 1
            target = os.path.join(out, name + ".mscx")
            result = subprocess.run(["mscore3", "-o", target, export], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, errors="replace", env=env, timeout=300)
            complaints = [line for line in result.stdout.splitlines() if COMPLAINT.search(line)]
            if result.returncode == 0 and os.path.exists(target) and not complaints:
                counts["read"] += 1
            else:
                print("%s: exit %d: %s" % (name, result.returncode, " | ".join(complaints[:4])))
    print("%(exported)d exported, %(read)d read by MuseScore 3 without a complaint" % counts)
    return 0 if counts["read"] == counts["exported"] else 1


if __name__ == "__main__":
    sys.exit(main())
