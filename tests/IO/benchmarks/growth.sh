#!/bin/sh
# Timed tool run of the import's growth: the yardstick at 16 x 400, 800 and
# 1600 measures (made by the shared generator) for us and Verovio, then the
# shapes of shapes.py for us alone (VEROVIO_SHAPES=1 times Verovio on them
# too). Each line gives the first run in the process and the median of the
# warm repeats, with the CPU time per 1,000 notes, which stays the same
# across the sizes of one shape when the import grows linearly. The scores
# are written to OUTDIR (a temporary folder by default, removed at the end).
# Not run by CTest. Pin it to an idle core (taskset -c 0 ...).
#   tests/IO/benchmarks/growth.sh [build/release] [repeats] [OUTDIR]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
REPEATS=${2:-3}
if [ $# -ge 3 ]; then
    OUT=$3
    mkdir -p "$OUT"
else
    OUT=$(mktemp -d)
    trap 'rm -rf "$OUT"' EXIT
fi
GENERATOR=$ROOT/../shared/data/yardstick/yardstick.py
for measures in 400 800 1600; do
    file=$OUT/yardstick-16x$measures.musicxml
    [ -f "$file" ] || /usr/bin/python3 "$GENERATOR" --parts 16 --measures "$measures" --out "$file" >/dev/null
    "$BUILD/bin/bench_musicxml_import" --repeats "$REPEATS" "$file" | sed "s|^$OUT/|ours |"
    node "$ROOT/tests/IO/benchmarks/verovio_load.cjs" "$file" "$REPEATS" |
        sed "s|^verovio:|theirs yardstick-16x$measures.musicxml:|"
done
/usr/bin/python3 "$ROOT/tests/IO/benchmarks/shapes.py" "$OUT" >/dev/null
for shape in staff-2000 staff-4000 staff-8000 ties-1000 ties-2000 ties-4000 ties-8000 \
             parts-125 parts-250 parts-500 parts-1000; do
    "$BUILD/bin/bench_musicxml_import" --repeats "$REPEATS" "$OUT/$shape.musicxml" | sed "s|^$OUT/|ours |"
    if [ "${VEROVIO_SHAPES:-0}" = 1 ]; then
        node "$ROOT/tests/IO/benchmarks/verovio_load.cjs" "$OUT/$shape.musicxml" "$REPEATS" |
            sed "s|^verovio:|theirs $shape.musicxml:|"
    fi
done
