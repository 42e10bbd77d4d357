#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): our
# MusicXML export (qvmxl --export from a Release build: the page layout
# brought up to date, the file built and saved through its mirror), a cold
# first run and warm repeats, and in the same run Verovio's load and
# conversion of the same file to MEI; prints both and the ratio. Not run by
# CTest.
#   tests/IO/benchmarks/export_yardstick.sh [build/release] [file.musicxml] [repeats]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
REPEATS=${3:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
best=
i=0
while [ "$i" -le "$REPEATS" ]; do
    line=$("$BUILD/bin/qvmxl" --export "$FILE" "$OUT/export.xml" 2>/dev/null)
    ms=$(echo "$line" | sed 's/.*: \([0-9]*\) ms.*/\1/')
    if [ "$i" -eq 0 ]; then
        echo "ours: cold $ms ms"
    else
        echo "ours: warm $ms ms"
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    fi
    i=$((i + 1))
done
echo "ours: best warm $best ms, $(wc -c < "$OUT/export.xml") bytes"
theirs=$(node "$ROOT/tests/IO/benchmarks/verovio_mei.cjs" "$FILE")
echo "$theirs"
ms_theirs=$(echo "$theirs" | sed 's/verovio: \([0-9]*\) ms.*/\1/')
awk -v a="$ms_theirs" -v b="$best" 'BEGIN { printf "ratio: %.1fx faster than verovio\n", a / (b > 0 ? b : 1) }'
