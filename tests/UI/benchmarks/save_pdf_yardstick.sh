#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): Save as
# PDF of every page through the score view (save_pdf_run from a Release
# build, the score opened first and not timed), a cold first run and warm
# repeats, and in the same run Verovio's load and SVG rendering of every
# page of the same file; prints both and the ratio. Not run by CTest.
#   tests/UI/benchmarks/save_pdf_yardstick.sh [build/release] [file.musicxml] [repeats] [core]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
REPEATS=${3:-5}
CORE=${4:-0}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
best=
i=0
while [ "$i" -le "$REPEATS" ]; do
    start=$(date +%s%N)
    line=$(taskset -c "$CORE" "$BUILD/bin/save_pdf_run" "$FILE" "$OUT/score.pdf" 2>/dev/null)
    whole=$(( ($(date +%s%N) - start) / 1000000 ))
    ms=$(echo "$line" | sed 's/save-pdf: \([0-9]*\) ms.*/\1/')
    kind=warm
    [ "$i" -eq 0 ] && kind=cold
    echo "ours: $kind $line, whole run $whole ms"
    if [ "$i" -gt 0 ] && { [ -z "$best" ] || [ "$ms" -lt "$best" ]; }; then best=$ms; fi
    i=$((i + 1))
done
echo "ours: best warm $best ms, $(wc -c < "$OUT/score.pdf") bytes"
theirs=$(taskset -c "$CORE" node "$ROOT/tests/UI/benchmarks/verovio_svg.cjs" "$FILE")
echo "$theirs"
ms_theirs=$(echo "$theirs" | sed 's/verovio: \([0-9]*\) ms.*/\1/')
awk -v a="$ms_theirs" -v b="$best" 'BEGIN { printf "ratio: %.1fx faster than verovio\n", a / (b > 0 ? b : 1) }'
