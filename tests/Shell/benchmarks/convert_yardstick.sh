#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): the whole
# of "quavermill convert FILE -o out.pdf" (start, import, layout, every page
# printed to PDF) in fresh processes, a cold first run and warm repeats, and
# in the same run MuseScore 3's "mscore3 -o out.pdf" and Verovio's load and
# SVG pages of the same file (node), each on the same one core; prints every
# run's clock and peak memory and the ratios of the best warm runs. Then the
# PNG pages: "quavermill convert FILE -o out.png" on CORES (the page workers'
# share), beside Verovio's SVG pages alone. Needs a Release build; not run by
# CTest.
#   tests/Shell/benchmarks/convert_yardstick.sh [build/release] [file.musicxml] [repeats] [core] [cores]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
REPEATS=${3:-3}
CORE=${4:-0}
CORES=${5:-0-3}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
QUAVERMILL=$BUILD/bin/quavermill
VEROVIO=$ROOT/tests/UI/benchmarks/verovio_svg.cjs

# Runs the command REPEATS + 1 times on the cores; prints each run as
# "NAME: cold|warm S s, M MiB" and leaves the best warm clock in $best.
timed() {
    name=$1 cores=$2
    shift 2
    best=
    i=0
    while [ "$i" -le "$REPEATS" ]; do
        /usr/bin/time -f "%e %M" -o "$OUT/time" taskset -c "$cores" "$@" >/dev/null 2>"$OUT/err" || {
            echo "$name failed:"; tail -5 "$OUT/err"; exit 1; }
        read -r seconds kib < "$OUT/time"
        kind=warm
        [ "$i" -eq 0 ] && kind=cold
        echo "$name: $kind $seconds s, $((kib / 1024)) MiB"
        if [ "$i" -gt 0 ] && { [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; }; then
            best=$seconds
        fi
        i=$((i + 1))
    done
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $(basename "$FILE")"
timed "quavermill convert -o pdf" "$CORE" "$QUAVERMILL" convert "$FILE" -o "$OUT/ours.pdf"
ours=$best
echo "ours: $(pdfinfo "$OUT/ours.pdf" | sed -n 's/^Pages: *//p') pages"
REPEATS=${PEER_REPEATS:-1}
timed "mscore3 -o pdf" "$CORE" env QT_QPA_PLATFORM=offscreen mscore3 -o "$OUT/mscore.pdf" "$FILE"
mscore=$best
echo "mscore3: $(pdfinfo "$OUT/mscore.pdf" | sed -n 's/^Pages: *//p') pages"
timed "verovio svg" "$CORE" node "$VEROVIO" "$FILE"
verovio=$best
awk -v o="$ours" -v m="$mscore" -v v="$verovio" \
    'BEGIN { printf "ratio: PDF %.1fx faster than mscore3 -o pdf, %.1fx faster than verovio load + SVG\n", m / o, v / o }'

# PNG pages: ours on CORES beside Verovio's SVG pages alone (its load not
# counted) on one core.
REPEATS=${3:-3}
timed "quavermill convert -o png" "$CORES" "$QUAVERMILL" convert "$FILE" -o "$OUT/png/page.png"
png=$best
svg_ms=$(taskset -c "$CORE" node "$VEROVIO" "$FILE" | sed 's/.*SVG \([0-9]*\) ms.*/\1/')
awk -v p="$png" -v s="$svg_ms" \
    'BEGIN { printf "ratio: PNG pages (whole run, import and layout included) %.1fx faster than verovio SVG pages alone (%d ms)\n", s / 1000 / p, s }'
