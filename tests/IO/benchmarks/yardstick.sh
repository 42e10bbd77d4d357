#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): our
# import and full layout (bench_musicxml_import from a Release build) and, in
# the same run, Verovio's load and layout of the same file; each the first
# run in its process (what a user waits for) beside the median of warm
# repeats, wall-clock and CPU time, then the ratios of the CPU times. Not
# run by CTest. Pin it to an idle core (taskset -c 0 ...).
#   tests/IO/benchmarks/yardstick.sh [build/release] [file.musicxml] [repeats]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
REPEATS=${3:-5}
ours=$("$BUILD/bin/bench_musicxml_import" --repeats "$REPEATS" "$FILE")
echo "ours: ${ours#"$FILE: "}"
theirs=$(node "$ROOT/tests/IO/benchmarks/verovio_load.cjs" "$FILE" "$REPEATS")
echo "$theirs"
cpu() { echo "$1" | sed "s/.*$2 [0-9]* ms (cpu \([0-9]*\) ms).*/\1/"; }
awk -v a="$(cpu "$theirs" cold)" -v b="$(cpu "$ours" cold)" -v c="$(cpu "$theirs" 'warm median')" \
    -v d="$(cpu "$ours" 'warm median')" 'BEGIN {
    printf "ratio of cpu times: cold %.1fx, warm %.1fx faster than verovio\n", a / (b > 0 ? b : 1), c / (d > 0 ? d : 1) }'
