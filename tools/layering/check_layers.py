#!/usr/bin/python3
"""Fails when a library links or includes one of a higher layer, or one of
its own layer that uses it back (a circle); the layers are those of
tools/layering/layers.txt, the links those the build declares.

The edges that still run so today are listed in tools/layering/known-edges.txt,
one a line; the list only shrinks. An edge it does not hold fails, naming the
file, line and edge; a listed edge that no longer exists is printed as one
that can be removed (it fails nothing).

  tools/layering/check_layers.py [--build build/test]   the check
  tools/layering/check_layers.py --list                 every faulty edge, as list lines
  tools/layering/check_layers.py --prune                drops the list's removed edges
                                                        and names moved files anew
The build folder must have been configured (cmake writes its link graph)."""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402


def main(argv=None):
    root_default = os.path.dirname(os.path.dirname(layering.HERE))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=root_default, help="the project folder")
    parser.add_argument("--build", help="the configured build folder (default: ROOT/build/test)")
    parser.add_argument("--table", default=None, help="the layer table (default: tools/layering/layers.txt)")
    parser.add_argument("--known", default=None, help="the known edges (default: tools/layering/known-edges.txt)")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--list", action="store_true", help="print every faulty edge as a line of the list")
    mode.add_argument("--prune", action="store_true", help="rewrite the list without its removed edges")
    args = parser.parse_args(argv)

    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build", "test"))
    table = args.table or os.path.join(root, "tools", "layering", "layers.txt")
    known = args.known or os.path.join(root, "tools", "layering", "known-edges.txt")
    graph_file = os.path.join(build, "layering", "link-graph.txt")
    if not os.path.isfile(graph_file):
        print(f"layering: no link graph at {graph_file}: configure the build first "
              f"(cmake -S {root} -B {build})", file=sys.stderr)
        return 2
    try:
        layers = layering.read_table(table)
    except (OSError, layering.TableError) as e:
        print(f"layering: {e}", file=sys.stderr)
        return 2
    graph = layering.read_link_graph(graph_file)
    layered = {t for layer in layers for t in layer.targets if t in graph.types}
    if not layered:
        print(f"layering: the link graph {graph_file} holds none of the targets of {table}", file=sys.stderr)
        return 2

    failed = False
    for target, paths in layering.unlayered(graph, layers).items():
        print(f"{paths[0]}: {target} is built from {len(paths)} file(s) under Source/ "
              f"but stands in no layer of {os.path.relpath(table, root)}")
        failed = True

    edges = layering.collect_edges(root, graph, layered)
    found = layering.faults(edges, layers)
    if args.list:
        for line in sorted({f.edge.listed() for f in found}, key=lambda l: (not l.startswith("link "), l)):
            print(line)
        return 1 if failed else 0

    try:
        with open(known, encoding="utf-8") as f:
            listed_lines = f.readlines()
    except FileNotFoundError:
        listed_lines = []
    try:
        verdict = layering.judge(found, listed_lines)
    except layering.TableError as e:
        print(f"layering: {known}: {e}", file=sys.stderr)
        return 2

    if args.prune:
        drop = set(verdict.stale)
        kept = []
        for line in listed_lines:
            text = line.strip()
            if text in drop:
                continue
            if text in verdict.moved:
                line = verdict.moved[text].listed() + "\n"
            kept.append(line)
        with open(known, "w", encoding="utf-8") as f:
            f.writelines(kept)
        print(f"layering: {len(drop)} removed and {len(verdict.moved)} moved edge(s) written to "
              f"{os.path.relpath(known, root)}")
        return 0

    rel_known = os.path.relpath(known, root)
    for fault in verdict.new:
        e = fault.edge
        if e.kind == "link":
            where = layering.link_statement(root, e.source, e.target) or "CMake"
            print(f"{where}: {e.source} links {e.target}: {fault.reason}")
        else:
            print(f"{e.source}:{e.line}: #include \"{e.target}\": {fault.reason}")
    for line in verdict.stale:
        print(f"can be removed from {rel_known}: {line}")
    for line, e in sorted(verdict.moved.items()):
        print(f"moved (check_layers.py --prune names it anew): {line}  now  {e.listed()}")
    failed = failed or bool(verdict.new)
    print(f"layering: {len(edges)} edges between {len(layered)} targets; {len(verdict.new)} new faulty, "
          f"{len(verdict.known)} known in {rel_known}, {len(verdict.stale)} listed edge(s) gone")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
