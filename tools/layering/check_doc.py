#!/usr/bin/python3
"""Lists what docs/architecture.md names that the tree no longer has: files
and folders, classes, functions and Class::Member names, libraries; the
folders of Source/ that its folder table misses; and rows of that table whose
library is not the one the build makes of the folder (with a configured
build). Exits 1 when it lists anything.

  tools/layering/check_doc.py [--build build/test] [docs/architecture.md]"""

import argparse
import fnmatch
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402

CODE = re.compile(r"`([^`\n]+)`")
EXTENSIONS = (".h", ".cpp", ".py", ".txt", ".md", ".cmake", ".svg", ".ui", ".sh")


class Tree:
    """The project's files, read once."""

    def __init__(self, root):
        self.root = root
        self.files = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in ("build", "node_modules"))
            rel = os.path.relpath(folder, root)
            self.files += [os.path.normpath(os.path.join(rel, f)) for f in sorted(files)]
        self.names = {os.path.basename(f) for f in self.files}
        self.folders = set()
        for f in self.files:
            folder = os.path.dirname(f)
            while folder and folder not in self.folders:
                self.folders.add(folder)
                folder = os.path.dirname(folder)
        self.folder_names = {os.path.basename(f) for f in self.folders}
        self._names = None

    def code_names(self):
        """The classes, the called or defined functions and the Class::Member
        names of Source/, read in one pass."""
        if self._names is None:
            classes, calls, members = set(), set(), set()
            for path in self.files:
                if path.startswith("Source/") and path.endswith(layering.SOURCE_ENDINGS):
                    with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                        text = f.read()
                    classes.update(re.findall(r"\b(?:class|struct)\s+(\w+)", text))
                    calls.update(re.findall(r"(\w+)\s*\(", text))
                    members.update(re.findall(r"\b(\w+::~?\w+)", text))
            self._names = (classes, calls, members)
        return self._names

    def has_path(self, token):
        token = token.rstrip("/")
        bases = ["", "Source"]
        if any(c in token for c in "*?["):
            return any(fnmatch.fnmatch(f, os.path.join(b, token) if b else token) or
                       fnmatch.fnmatch(os.path.basename(f), token) for f in self.files for b in bases)
        for base in bases:
            path = os.path.normpath(os.path.join(base, token))
            if path in self.folders or os.path.isfile(os.path.join(self.root, path)):
                return True
        # A file or folder named alone, as within the one named before it.
        return "/" not in token and (token in self.names or token in self.folder_names)


def missing_names(text, tree, libraries):
    """(line, token, what) for each name of the text the tree lacks."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        for token in CODE.findall(line):
            if " " in token or "<" in token or token.startswith(("-", "build/")):
                continue
            classes, calls, members = tree.code_names()
            if "::" in token:
                if token.rstrip("()") not in members:
                    found.append((number, token, "no such member in Source/"))
            elif "/" in token or token.endswith(EXTENSIONS):
                if not tree.has_path(token):
                    found.append((number, token, "no such file or folder"))
            elif re.fullmatch(r"qv_[a-z0-9_]+|quavermill", token):
                if token not in libraries:
                    found.append((number, token, "no such target in tools/layering/layers.txt"))
            elif re.fullmatch(r"[A-Z][A-Za-z0-9_]*[a-z][A-Za-z0-9_]*(\(\))?", token):
                name = token.rstrip("()")
                if name not in classes and name not in calls:
                    found.append((number, token, "no such class or function in Source/"))
    return found


def folder_rows(text):
    """(line, folder, library) of the folder table's rows."""
    rows = []
    for number, line in enumerate(text.splitlines(), 1):
        m = re.match(r"\|\s*`(Source/[^`]*)`\s*\|\s*`([^`]+)`\s*\|", line)
        if m:
            rows.append((number, os.path.normpath(m.group(1)), m.group(2)))
    return rows


def table_gaps(rows, tree, graph):
    """Folders with sources that no row covers, and rows whose library is
    not the one most of the folder's files are built into."""
    found = []
    listed = {folder for _, folder, _ in rows}
    for folder in sorted(tree.folders):
        if not folder.startswith("Source") or not any(
                f.endswith(layering.SOURCE_ENDINGS) and os.path.dirname(f) == folder for f in tree.files):
            continue
        covered, up = False, folder
        while up:
            if up in listed and (up != "Source" or folder == "Source"):
                covered = True
                break
            up = os.path.dirname(up)
        if not covered:
            found.append((0, folder + "/", "a folder of Source/ that the folder table misses"))
    if graph is not None:
        owners = layering.Owners(graph.owner)
        for number, folder, library in rows:
            direct = [f for f in tree.files if os.path.dirname(f) == folder and f.endswith(layering.SOURCE_ENDINGS)]
            built = {owners(f) for f in direct} - {None}
            if built and library not in built:
                found.append((number, folder + "/", f"is built into {', '.join(sorted(built))}, not {library}"))
    return found


def layer_rows(text, layers):
    """Rows of the layer table whose libraries are not those of layers.txt,
    and layers the page has no row for."""
    found = []
    rows = {}
    for number, line in enumerate(text.splitlines(), 1):
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else []
        if len(cells) >= 2:
            rows[cells[0]] = (number, set(re.findall(r"`(qv_[a-z0-9_]+|quavermill)`", cells[1])))
    for layer in layers:
        wanted = {t for t in layer.targets if t.startswith("qv_") or t == "quavermill"}
        if layer.title not in rows:
            found.append((0, layer.title, "a layer of tools/layering/layers.txt the page has no row for"))
        elif rows[layer.title][1] != wanted:
            number, named = rows[layer.title]
            found.append((number, layer.title, f"holds {', '.join(sorted(wanted)) or 'no library'} in layers.txt, "
                                               f"the page names {', '.join(sorted(named)) or 'none'}"))
    return found


def main(argv=None):
    root_default = os.path.dirname(os.path.dirname(layering.HERE))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("doc", nargs="?", help="the page (default: ROOT/docs/architecture.md)")
    parser.add_argument("--root", default=root_default)
    parser.add_argument("--build", help="a configured build folder, for the libraries' folders (default: ROOT/build/test)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    doc = args.doc or os.path.join(root, "docs", "architecture.md")
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    tree = Tree(root)
    layers = layering.read_table(os.path.join(root, "tools", "layering", "layers.txt"))
    libraries = {t for layer in layers for t in layer.targets}
    graph_file = os.path.join(os.path.abspath(args.build or os.path.join(root, "build", "test")),
                              "layering", "link-graph.txt")
    graph = layering.read_link_graph(graph_file) if os.path.isfile(graph_file) else None
    found = (missing_names(text, tree, libraries) + layer_rows(text, layers)
             + table_gaps(folder_rows(text), tree, graph))
    rel = os.path.relpath(doc, root)
    for number, token, what in found:
        print(f"{rel}:{number}: `{token}`: {what}" if number else f"{rel}: `{token}`: {what}")
    if graph is None:
        print(f"{rel}: no link graph at {graph_file}: the table's libraries were not compared", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
