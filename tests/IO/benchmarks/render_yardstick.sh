#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): our
# rendering of every page to PNG (scorepages --time from a Release build:
# drawing and writing the pages on up to four of the cores it may use; the
# import and layout before it are not timed), a cold first run and
# warm repeats, and in the same run Verovio's rendering of every page of the
# same file to SVG on one core (its load before it not counted); prints both
# and the ratio. CORES is a taskset list: ours gets all of them (one core
# gives the old one-core figure), Verovio the first. Not run by CTest.
#   tests/IO/benchmarks/render_yardstick.sh [build/release] [file.musicxml] [repeats] [cores]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
REPEATS=${3:-3}
CORES=${4:-0-3}
CORE=${CORES%%[-,]*}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
best=
i=0
while [ "$i" -le "$REPEATS" ]; do
    line=$(taskset -c "$CORES" "$BUILD/bin/scorepages" --time "$FILE" "$OUT/pages" 2>/dev/null)
    ms=$(echo "$line" | sed 's/render: \([0-9]*\) ms.*/\1/')
    kind=warm
    [ "$i" -eq 0 ] && kind=cold
    echo "ours: $kind ${line#render: }"
    if [ "$i" -gt 0 ] && { [ -z "$best" ] || [ "$ms" -lt "$best" ]; }; then best=$ms; fi
    i=$((i + 1))
done
echo "ours: best warm $best ms, $(du -sk "$OUT/pages" | cut -f1) KiB of PNG"
theirs=$(taskset -c "$CORE" node "$ROOT/tests/UI/benchmarks/verovio_svg.cjs" "$FILE" 2>/dev/null)
echo "$theirs"
ms_theirs=$(echo "$theirs" | sed 's/.*SVG \([0-9]*\) ms.*/\1/')
awk -v a="$ms_theirs" -v b="$best" 'BEGIN { printf "ratio: %.1fx faster than verovio'"'"'s SVG pages\n", a / (b > 0 ? b : 1) }'
