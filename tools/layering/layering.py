"""The program's layers, its libraries' links and its includes, read from
the layer table (layers.txt), the link graph the build writes at configure
time (cmake/QvLayering.cmake) and the files under Source/.

An edge is one library using another: a link in CMake, or an include of a
header of the other library. An edge may run down or sideways; it is at
fault when it runs up to a higher layer, or sideways between libraries that
use each other in a circle."""

import os
import re
from collections import Counter, defaultdict
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "layers.txt")
KNOWN = os.path.join(HERE, "known-edges.txt")

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
NAME = re.compile(r"[A-Za-z0-9_.+:-]+")
# Target types that are parts of the program; the rest (utility targets,
# the header and clang checks' object libraries) only serve the build.
PROGRAM_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "EXECUTABLE", "INTERFACE_LIBRARY"}


class TableError(Exception):
    pass


@dataclass
class Layer:
    key: str
    title: str
    targets: list


def read_table(path=TABLE):
    """The layers, lowest first: 'key: title = target target ...' a line."""
    layers, seen = [], {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"([\w-]+)\s*:\s*([^=]*?)\s*=\s*(.*)", line)
            if not m:
                raise TableError(f"{path}:{number}: expected 'layer: title = targets', got {line!r}")
            layer = Layer(m.group(1), m.group(2), m.group(3).split())
            for target in layer.targets:
                if target in seen:
                    raise TableError(f"{path}:{number}: {target} stands in layer {seen[target]} already")
                seen[target] = layer.key
            layers.append(layer)
    return layers


@dataclass
class LinkGraph:
    types: dict = field(default_factory=dict)      # target -> CMake type
    links: dict = field(default_factory=lambda: defaultdict(list))  # target -> linked targets
    owner: dict = field(default_factory=dict)      # project-relative file -> target


def read_link_graph(path):
    graph = LinkGraph()
    raw_links = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                continue
            kind, target, value = parts
            if kind == "target":
                graph.types[target] = value
            elif kind == "link":
                raw_links.append((target, value))
            elif kind == "source":
                if graph.types.get(target) in PROGRAM_TYPES:
                    graph.owner.setdefault(value, target)
    for target, item in raw_links:
        # Generator expressions ($<LINK_ONLY:x>, $<$<CONFIG:Debug>:x>) are
        # read for the target names they hold.
        for name in NAME.findall(item) if "$<" in item else [item]:
            if name in graph.types and name != target and name not in graph.links[target]:
                graph.links[target].append(name)
    return graph


@dataclass(frozen=True)
class Edge:
    kind: str        # "include" or "link"
    source: str      # the including file, or the linking target
    line: int        # the include's line (0 for a link)
    target: str      # the include as written, or the linked target
    user: str        # the library that uses
    used: str        # the library used

    def key(self):
        return (self.kind, self.source, self.target)

    def listed(self):
        """The edge as a line of the known-edges list."""
        if self.kind == "link":
            return f"link {self.source} -> {self.target}"
        return f"{self.source} -> {self.target}"


def parse_listed(line):
    """The key of a known-edges line, or None for a blank or comment line."""
    line = line.split("#", 1)[0].strip()
    if not line:
        return None
    m = re.fullmatch(r"(link\s+)?(\S+)\s*->\s*(\S+)", line)
    if not m:
        raise TableError(f"not an edge: {line!r} (expected 'file -> header' or 'link lib -> lib')")
    return ("link" if m.group(1) else "include", m.group(2), m.group(3))


class Owners:
    """The target a file of the project belongs to: the one CMake builds it
    into, else the one that most files of its folder (or the nearest folder
    above) belong to, as for a header no library lists."""

    def __init__(self, owner):
        self.owner = owner
        self.by_folder = defaultdict(Counter)
        for path, target in owner.items():
            self.by_folder[os.path.dirname(path)][target] += 1

    def __call__(self, path):
        if path in self.owner:
            return self.owner[path]
        folder = os.path.dirname(path)
        while folder:
            if self.by_folder[folder]:
                return self.by_folder[folder].most_common(1)[0][0]
            folder = os.path.dirname(folder)
        return None


def source_files(root):
    """The program's sources, project-relative, in a stable order."""
    found = []
    for folder, dirs, files in os.walk(os.path.join(root, "Source")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def resolve(root, including, written):
    """The project file an include names: beside the including file first,
    then from Source/, as the compiler's quoted search finds it."""
    for base in (os.path.dirname(including), "Source"):
        path = os.path.normpath(os.path.join(base, written))
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def collect_edges(root, graph, layered):
    """Every edge between two layered targets: links, then includes."""
    edges = []
    for user in sorted(graph.links):
        if user not in layered:
            continue
        for used in graph.links[user]:
            if used in layered:
                edges.append(Edge("link", user, 0, used, user, used))
    owners = Owners(graph.owner)
    for path in source_files(root):
        user = owners(path)
        if user not in layered:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            header = resolve(root, path, m.group(1))
            if header is None:
                continue
            used = owners(header)
            if used is not None and used != user and used in layered:
                line = text.count("\n", 0, m.start()) + 1
                edges.append(Edge("include", path, line, m.group(1), user, used))
    return edges


def circles(edges):
    """The strongly connected groups of the libraries' graph (Tarjan), as a
    map from library to the sorted group it is in, for groups of two or more."""
    successors = defaultdict(set)
    for e in edges:
        successors[e.user].add(e.used)
    index, low, stack, on_stack, groups = {}, {}, [], set(), {}
    counter = [0]

    def visit(v):
        # Iterative, so that a long chain cannot reach Python's recursion limit.
        work = [(v, iter(sorted(successors[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, children = work[-1]
            for w in children:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(successors[w]))))
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            else:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        w = stack.pop()
                        on_stack.discard(w)
                        group.append(w)
                        if w == node:
                            break
                    if len(group) > 1:
                        group.sort()
                        for w in group:
                            groups[w] = group

    for v in sorted(successors):
        if v not in index:
            visit(v)
    return groups


@dataclass
class Fault:
    edge: Edge
    reason: str


def faults(edges, layers):
    """The edges that run upward, or sideways within a circle."""
    rank = {t: i for i, layer in enumerate(layers) for t in layer.targets}
    key = {t: layer.key for layer in layers for t in layer.targets}
    group = circles(edges)
    found = []
    for e in edges:
        if rank[e.used] > rank[e.user]:
            found.append(Fault(e, f"runs upward: {e.user} ({key[e.user]}) uses {e.used} ({key[e.used]})"))
        elif rank[e.used] == rank[e.user] and e.user in group and group[e.user] is group.get(e.used):
            found.append(Fault(e, f"closes a circle: {e.user} and {e.used} ({key[e.user]}) use each other"
                                  f" (circle of {', '.join(group[e.user])})"))
    return found


def unlayered(graph, layers):
    """Targets built from files under Source/ that no layer holds."""
    layered = {t for layer in layers for t in layer.targets}
    built = defaultdict(list)
    for path, target in graph.owner.items():
        if path.startswith("Source/") and target not in layered:
            built[target].append(path)
    return {t: sorted(paths) for t, paths in sorted(built.items())}


@dataclass
class Verdict:
    new: list        # faults the known list does not hold
    known: list      # faults it holds
    stale: list      # listed lines no fault matches any more
    moved: dict      # listed line -> the edge that now stands for it (a file moved)


def judge(found, listed_lines):
    """Sorts faults into new and known. A listed include also stands for the
    same include from a file of the same name elsewhere (a file that was
    moved) and of a header of the same name, so that a move needs no edit
    of the list; the pruned list then names the new place."""
    listed = {}
    for line in listed_lines:
        key = parse_listed(line)
        if key is not None:
            listed[key] = line.strip()
    by_name = defaultdict(list)
    for key in listed:
        if key[0] == "include":
            by_name[(os.path.basename(key[1]), os.path.basename(key[2]))].append(key)
    used, new, known, moved = set(), [], [], {}
    for fault in found:
        e = fault.edge
        if e.key() in listed:
            used.add(e.key())
            known.append(fault)
            continue
        if e.kind == "include":
            others = [k for k in by_name[(os.path.basename(e.source), os.path.basename(e.target))] if k not in used]
            if others:
                used.add(others[0])
                moved[listed[others[0]]] = e
                known.append(fault)
                continue
        new.append(fault)
    stale = [line for key, line in listed.items() if key not in used]
    return Verdict(new, known, stale, moved)


def link_statement(root, user, used):
    """Where a CMakeLists links user to used, as 'file:line', if found."""
    command = re.compile(r"\b(target_link_libraries|qv_add_library)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
    for folder, dirs, files in os.walk(os.path.join(root, "Source")):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in command.finditer(text):
            words = m.group(2).split()
            if words and words[0] == user and used in words[1:]:
                return f"{os.path.relpath(path, root)}:{text.count(chr(10), 0, m.start()) + 1}"
    return None
