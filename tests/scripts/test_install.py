#!/usr/bin/python3
"""The program installed as a user or a package installs it.

`cmake --install` into a scratch prefix: the installed files, the installed
program started from there (it finds its catalogues relative to its own path)
and converting a score to PDF, the desktop entry and metainfo checked by
freedesktop's validators, the file types registered in a MIME database of
their own; then the Debian package made by CPack from the same tree, unpacked
into a throwaway root, its dependencies read back and its program started.

    test_install.py BUILD_DIR
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

APP_ID = "org.quavermill.Quavermill"
ICON_SIDES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def run(arguments, **kwargs):
    return subprocess.run(arguments, capture_output=True, text=True, **kwargs)


def installed_files():
    """The files below the prefix that an installation must hold."""
    files = ["bin/quavermill",
             "share/quavermill/translations/Quavermill_de.qm",
             "share/applications/%s.desktop" % APP_ID,
             "share/mime/packages/%s.xml" % APP_ID,
             "share/metainfo/%s.metainfo.xml" % APP_ID,
             "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
             "share/doc/quavermill/LICENSE",
             "share/doc/quavermill/THIRD-PARTY.md",
             "share/doc/quavermill/README.md",
             "share/doc/quavermill/copyright",
             "share/doc/quavermill/changelog.gz",
             "share/man/man1/quavermill.1.gz"]
    files += ["share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in ICON_SIDES]
    return files


def check_program(program, environment):
    result = run([program, "--version"], env=environment, timeout=120)
    check(result.returncode == 0 and re.match(r"^Quavermill .* \d+\.\d+\.\d+\n$", result.stdout),
          "%s --version answered %r (exit %d)" % (program, result.stdout, result.returncode))


SCORE = b"""<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
      <clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
"""


def check_conversion(program, scratch, environment):
    """The installed program turns a MusicXML file into a PDF page without a
    display: what a user of the installed copy runs first."""
    source = os.path.join(scratch, "flute.musicxml")
    target = os.path.join(scratch, "flute.pdf")
    with open(source, "wb") as out:
        out.write(SCORE)
    result = run([program, "convert", source, "-o", target], env=environment, timeout=300)
    check(result.returncode == 0 and os.path.exists(target),
          "%s convert: exit %d, %s" % (program, result.returncode, (result.stdout + result.stderr)[-1000:]))
    if os.path.exists(target):
        with open(target, "rb") as pdf:
            check(pdf.read(5) == b"%PDF-", "the converted file is not a PDF")


def check_desktop_files(prefix):
    share = os.path.join(prefix, "share")
    result = run(["desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop")])
    check(result.returncode == 0 and "error" not in result.stdout.lower(),
          "desktop-file-validate: " + result.stdout + result.stderr)
    result = run(["appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")])
    check(result.returncode == 0, "appstreamcli validate: " + result.stdout + result.stderr)


def check_file_types(prefix, scratch):
    # A MIME database of the system's own types and ours alone, so that other
    # programs' registrations on this machine do not decide the answers.
    mime = os.path.join(scratch, "mimedb", "mime")
    os.makedirs(os.path.join(mime, "packages"))
    shutil.copy("/usr/share/mime/packages/freedesktop.org.xml", os.path.join(mime, "packages"))
    shutil.copy(os.path.join(prefix, "share", "mime", "packages", APP_ID + ".xml"), os.path.join(mime, "packages"))
    result = run(["update-mime-database", mime])
    check(result.returncode == 0 and "Error" not in result.stderr, "update-mime-database: " + result.stderr)

    samples = os.path.join(scratch, "samples")
    os.makedirs(samples)
    cases = [
        ("score.roz", b"ROZ \x02\x4a", "application/x-quavermill-score"),          # by extension
        ("score-without-extension", b"ROZ \x02\x4a\x00\x00", "application/x-quavermill-score"),  # by its tag
        ("older-score.dat", b"ZAVI\x02\x4a\x00\x00", "application/x-quavermill-score"),
        ("song.musicxml", b'<?xml version="1.0"?><score-partwise version="4.0"/>', "application/vnd.recordare.musicxml+xml"),
        # By its content where no extension tells; a file named .xml stays
        # application/xml, since a single glob match decides without reading.
        ("song-without-extension", b'<?xml version="1.0"?>\n<score-partwise version="4.0"><part-list/></score-partwise>\n',
         "application/vnd.recordare.musicxml+xml"),
        ("song.mxl", b"PK\x03\x04" + b"\x00" * 26, "application/vnd.recordare.musicxml"),
    ]
    environment = dict(os.environ, XDG_DATA_DIRS=os.path.join(scratch, "mimedb"), XDG_DATA_HOME=os.path.join(scratch, "nohome"))
    for name, data, expected in cases:
        path = os.path.join(samples, name)
        with open(path, "wb") as out:
            out.write(data)
        result = run(["gio", "info", "-a", "standard::content-type", path], env=environment)
        found = re.search(r"standard::content-type: (\S+)", result.stdout)
        check(found and found.group(1) == expected,
              "%s is %s, expected %s" % (name, found.group(1) if found else result.stderr.strip(), expected))


def check_maintainer(maintainer, changelog):
    """The package names a maintainer a user can write to: "Name <address>"
    on a real host (not one of the names reserved for examples), the same in
    the package's fields as in its changelog."""
    check(re.match(r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$", maintainer)
          and not re.search(r"[.@](?:example|invalid|test)\b", maintainer),
          "the package's maintainer is %r" % maintainer)
    with gzip.open(changelog, "rt", encoding="utf-8") as text:
        trailers = [line for line in text if line.startswith(" -- ")]
    check(trailers and all(line.startswith(" -- %s  " % maintainer) for line in trailers),
          "the changelog is signed %r, the package names %r" % (trailers, maintainer))


def check_package(build, scratch, environment):
    packages = os.path.join(scratch, "packages")
    # gzip, the quickest of the package formats: the test build's program is
    # large, and the compression is not what is checked.
    result = run(["cpack", "-G", "DEB", "-B", packages, "--config", os.path.join(build, "CPackConfig.cmake"),
                  "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip", "-D", "CPACK_THREADS=0"], cwd=build, timeout=900)
    if not check(result.returncode == 0, "cpack: " + result.stdout[-2000:] + result.stderr[-2000:]):
        return
    debs = [f for f in os.listdir(packages) if f.endswith(".deb")]
    if not check(len(debs) == 1 and re.match(r"^quavermill_\d+\.\d+\.\d+_amd64\.deb$", debs[0]),
                 "the package files are %s" % debs):
        return
    deb = os.path.join(packages, debs[0])
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    for needed in ("libqt6core6", "libqt6widgets6", "libfluidsynth3", "libtiff6", "fonts-liberation2"):
        check(needed in depends, "the package does not depend on %s: %s" % (needed, depends))
    root = os.path.join(scratch, "root")
    result = run(["dpkg-deb", "-x", deb, root])
    check(result.returncode == 0, "dpkg-deb -x: " + result.stderr)
    check_maintainer(run(["dpkg-deb", "-f", deb, "Maintainer"]).stdout.strip(),
                     os.path.join(root, "usr", "share", "doc", "quavermill", "changelog.gz"))
    for relative in installed_files():
        check(os.path.exists(os.path.join(root, "usr", relative)), "the package lacks /usr/" + relative)
    check_program(os.path.join(root, "usr", "bin", "quavermill"), environment)


def main():
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="qv-install-")
    try:
        prefix = os.path.join(scratch, "prefix")
        result = run(["cmake", "--install", build, "--prefix", prefix])
        if not check(result.returncode == 0, "cmake --install: " + result.stdout[-2000:] + result.stderr[-2000:]):
            return 1
        for relative in installed_files():
            check(os.path.exists(os.path.join(prefix, relative)), "cmake --install did not write " + relative)
        environment = dict(os.environ, HOME=os.path.join(scratch, "home"), XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                           QT_QPA_PLATFORM="offscreen")
        program = os.path.join(prefix, "bin", "quavermill")
        check_program(program, environment)
        check_conversion(program, scratch, environment)
        check_desktop_files(prefix)
        check_file_types(prefix, scratch)
        check_package(build, scratch, environment)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
