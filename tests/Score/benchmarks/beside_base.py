#!/usr/bin/python3
"""Times a score benchmark of two builds in the same run, one beside the other.

    beside_base.py BASE_PROGRAM NEW_PROGRAM FILTER [--rounds N] [--repetitions R]

Each round starts BASE_PROGRAM and then NEW_PROGRAM (the same benchmark
program of two builds, e.g. the one before a change and the one after) in a
fresh process each, with --benchmark_filter=FILTER and R repetitions, so that
the first repetition of each process is its cold run (ColdAndWarmRuns.h).
The rounds alternate the builds, so that the machine's load falls on both
alike. Prints every round's cold run and warm median (real and CPU
milliseconds) for each benchmark the filter takes, then the median over the
rounds and the ratio new / base. Pin it to cores of their own
(taskset -c ...); the machine's load at the start and the end is printed.
Not run by CTest.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run(program, pattern, repetitions):
    """{benchmark: {"cold": (real, cpu), "warm_median": (real, cpu)}} of one process."""
    out = subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True)
    if not out.stdout.strip():
        sys.exit(f"{program}: {out.stderr.strip() or 'no output'}")
    found = {}
    for row in json.loads(out.stdout)["benchmarks"]:
        kind = row.get("aggregate_name")
        if kind not in ("cold", "warm_median"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row.get("time_unit", "ns")]
        found.setdefault(row["run_name"], {})[kind] = (row["real_time"] * scale, row["cpu_time"] * scale)
    return found


def load():
    return " ".join(f"{v:.1f}" for v in os.getloadavg())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("base")
    parser.add_argument("new")
    parser.add_argument("filter")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=8)
    args = parser.parse_args()
    print(f"load at start: {load()}")
    runs = {"base": [], "new": []}
    for number in range(1, args.rounds + 1):
        for build, program in (("base", args.base), ("new", args.new)):
            result = run(program, args.filter, args.repetitions)
            runs[build].append(result)
            for name, figures in sorted(result.items()):
                cold, warm = figures["cold"], figures["warm_median"]
                print(f"round {number} {build:4} {name}: cold {cold[0]:.2f} ms (cpu {cold[1]:.2f}), "
                      f"warm median {warm[0]:.2f} ms (cpu {warm[1]:.2f})")
        sys.stdout.flush()
    print(f"load at end: {load()}")
    names = sorted(set().union(*runs["base"]) & set().union(*runs["new"]))
    for name in names:
        line = [name + ", medians over the rounds:"]
        for kind in ("cold", "warm_median"):
            for index, label in ((0, "real"), (1, "cpu")):
                base = statistics.median(r[name][kind][index] for r in runs["base"] if name in r)
                new = statistics.median(r[name][kind][index] for r in runs["new"] if name in r)
                line.append(f"{kind} {label} {base:.2f} -> {new:.2f} ms ({new / base:.2f}x)")
        print("  ".join(line))


if __name__ == "__main__":
    main()
