#!/usr/bin/python3
"""Every Debian package that scripts/packages.txt installs and whose library
the program links is listed in THIRD-PARTY.md, so that the list of licences
cannot fall behind a new dependency.

    check_third_party.py PROGRAM SOURCE_DIR

A package is linked when one of its shared libraries (followed to its soname)
is among the program's NEEDED entries.
"""
import os
import re
import subprocess
import sys


def listed_packages(source):
    names = []
    with open(os.path.join(source, "scripts", "packages.txt")) as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                names.append(line)
    return names


def needed_sonames(program):
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic))


def soname_of(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    found = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", dynamic)
    return found.group(1) if found else os.path.basename(os.path.realpath(path))


def package_sonames(package):
    files = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split()
    return {soname_of(f) for f in files if re.search(r"\.so(\.\d+)*$", f) and os.path.exists(f)}


def main():
    program, source = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, "THIRD-PARTY.md"), encoding="utf-8") as notice:
        listed = notice.read()
    needed = needed_sonames(program)
    linked = []
    missing = []
    for package in listed_packages(source):
        if package_sonames(package) & needed:
            linked.append(package)
            if "`%s`" % package not in listed:
                missing.append(package)
    print("linked packages of scripts/packages.txt: " + ", ".join(linked))
    if not linked:
        print("FAIL: no listed package found among the program's libraries; the check itself is broken")
        return 1
    for package in missing:
        print("FAIL: %s is linked but not listed in THIRD-PARTY.md" % package)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
