#!/usr/bin/python3
"""Draws the layers and their libraries (docs/architecture.svg) from the
layer table and the build's link graph, through Graphviz's dot.

Each layer is a box, lowest at the foot; an arrow runs from a library to one
it links. Links that run upward or close a circle are drawn red, and so are,
dotted, the libraries' upward includes of headers whose library they do not
link. The SVG carries the checksum of the graph it was drawn from:

  tools/layering/draw.py [--build build/test]    draws docs/architecture.svg
  tools/layering/draw.py --check                 fails when the picture is out of date
                                                 (needs no Graphviz)
Graphviz: . scripts/packages.sh && qv_install_tool_packages architecture"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402

STAMP = re.compile(r"<!-- drawn from graph sha256 ([0-9a-f]{64}) -->")


def folders_of(graph, target):
    """The folders under Source/ a target is built from, as short as they go."""
    dirs = sorted({os.path.dirname(p)[len("Source/"):] or p[len("Source/"):]
                   for p, t in graph.owner.items() if t == target and p.startswith("Source/")})
    if not dirs:
        return []
    common = os.path.commonpath(dirs)
    if common:
        return [common]
    return [d for d in dirs if not any(d != o and d.startswith(o + "/") for o in dirs)]


def quote(text):
    """A dot string; a label's \\n stays dot's line break."""
    return '"' + text.replace('"', '\\"') + '"'


def graph_text(root, graph, layers):
    """The dot source: deterministic, so that its checksum says whether the
    picture shows the tree."""
    layered = {t for layer in layers for t in layer.targets if t in graph.types}
    edges = layering.collect_edges(root, graph, layered)
    faulty = {(f.edge.user, f.edge.used) for f in layering.faults(edges, layers)}
    links = {(e.user, e.used) for e in edges if e.kind == "link"}
    includes = {(e.user, e.used) for e in edges if e.kind == "include"}
    # Programs that link nothing of the program's and that nothing links
    # (the build's helpers) are left out.
    linked = {t for pair in links for t in pair}
    shown = {t for t in layered if graph.types[t] != "EXECUTABLE" or t in linked}

    lines = ["digraph layers {",
             "  rankdir=BT; newrank=true; compound=true; nodesep=0.35; ranksep=0.45;",
             '  node [shape=box, style="rounded,filled", fillcolor="#ffffff", fontname="DejaVu Sans", fontsize=11];',
             '  edge [color="#555555", arrowsize=0.7];',
             '  graph [fontname="DejaVu Sans", fontsize=12, style="rounded,filled", color="#9aa5b1"];']
    anchors = []
    for i, layer in enumerate(layers):
        members = [t for t in layer.targets if t in shown]
        fill = "#eef2f7" if i % 2 == 0 else "#f7f4ec"
        lines.append(f"  subgraph cluster_{layer.key} {{")
        lines.append(f"    label={quote(layer.title)}; fillcolor={quote(fill)};")
        if not members:
            anchor = f"empty_{layer.key}"
            lines.append(f'    {anchor} [label="(no library yet)", style="rounded,dashed", fontcolor="#777777"];')
        for target in members:
            label = target + "".join(f"\\n{f}/" if not f.endswith(".cpp") else f"\\n{f}"
                                     for f in folders_of(graph, target))
            lines.append(f"    {target} [label={quote(label)}];")
        lines.append("  }")
        anchors.append(f"empty_{layer.key}" if not members else members[0])
    # Invisible edges stack the layers in their order.
    for lower, upper in zip(anchors, anchors[1:]):
        lines.append(f"  {lower} -> {upper} [style=invis];")
    for user, used in sorted(links):
        if user not in shown or used not in shown:
            continue
        if (user, used) in faulty:
            lines.append(f'  {used} -> {user} [dir=back, color="#c62828", penwidth=1.6, constraint=false];')
        else:
            lines.append(f"  {used} -> {user} [dir=back];")
    for user, used in sorted(includes - links):
        if (user, used) in faulty and user in shown and used in shown:
            lines.append(f'  {used} -> {user} [dir=back, color="#c62828", style=dotted, constraint=false];')
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv=None):
    root_default = os.path.dirname(os.path.dirname(layering.HERE))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=root_default)
    parser.add_argument("--build", help="the configured build folder (default: ROOT/build/test)")
    parser.add_argument("--output", help="the picture (default: ROOT/docs/architecture.svg)")
    parser.add_argument("--check", action="store_true", help="fail when the picture is out of date")
    parser.add_argument("--dot", action="store_true", help="print the dot source only")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build", "test"))
    output = args.output or os.path.join(root, "docs", "architecture.svg")
    graph_file = os.path.join(build, "layering", "link-graph.txt")
    if not os.path.isfile(graph_file):
        print(f"draw: no link graph at {graph_file}: configure the build first (cmake -S {root} -B {build})",
              file=sys.stderr)
        return 2
    layers = layering.read_table(os.path.join(root, "tools", "layering", "layers.txt"))
    text = graph_text(root, layering.read_link_graph(graph_file), layers)
    digest = hashlib.sha256(text.encode()).hexdigest()
    if args.dot:
        sys.stdout.write(text)
        return 0
    if args.check:
        try:
            with open(output, encoding="utf-8") as f:
                m = STAMP.search(f.read(4096))
        except FileNotFoundError:
            m = None
        if m is None or m.group(1) != digest:
            print(f"draw: {os.path.relpath(output, root)} does not show the build's graph: "
                  f"run tools/layering/draw.py", file=sys.stderr)
            return 1
        return 0
    dot = shutil.which("dot")
    if dot is None:
        print("draw: Graphviz's dot is missing: . scripts/packages.sh && qv_install_tool_packages architecture",
              file=sys.stderr)
        return 2
    svg = subprocess.run([dot, "-Tsvg"], input=text, capture_output=True, text=True, check=True).stdout
    # The stamp goes after the XML declaration and doctype, before the picture.
    at = svg.find("<svg")
    svg = svg[:at] + f"<!-- drawn from graph sha256 {digest} -->\n" + svg[at:]
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="utf-8") as f:
        f.write(svg)
    print(f"draw: wrote {os.path.relpath(output, root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
