#!/bin/sh
# Timed tool run: a folder of engraved pages (the first COUNT page images of
# tests/tools/omrdev/pages, linked into a scratch folder) recognised into one
# score by "quavermill convert FOLDER -o score.roz" on one core and on CORES,
# each a cold first run and warm repeats in fresh processes; prints each
# run's clock and peak memory, the throughput ratio against one core, and
# whether both scores are the same bytes. Needs a Release build; not run by
# CTest.
#   tests/Shell/benchmarks/recognise_pages.sh [build/release] [count] [repeats] [core] [cores]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
COUNT=${2:-100}
REPEATS=${3:-2}
CORE=${4:-0}
CORES=${5:-0-7}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
mkdir "$OUT/pages"
ls "$ROOT"/tests/tools/omrdev/pages/*.tif | head -n "$COUNT" | while read -r page; do ln -s "$page" "$OUT/pages/"; done

# Runs REPEATS + 1 times on the cores; the best warm clock in $best.
timed() {
    name=$1 cpus=$2 score=$3
    best=
    i=0
    while [ "$i" -le "$REPEATS" ]; do
        /usr/bin/time -f "%e %M" -o "$OUT/time" taskset -c "$cpus" "$BUILD/bin/quavermill" convert --quiet \
            "$OUT/pages" -o "$score" >/dev/null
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

cores=$(taskset -c "$CORES" nproc)
echo "machine: $(nproc --all) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $COUNT pages"
timed "one core" "$CORE" "$OUT/one.roz"
one=$best
timed "$cores cores" "$CORES" "$OUT/many.roz"
many=$best
awk -v a="$one" -v b="$many" -v n="$cores" \
    'BEGIN { printf "ratio: %.2fx the one-core throughput on %d cores (%.2f of the cores)\n", a / b, n, a / b / n }'
cmp -s "$OUT/one.roz" "$OUT/many.roz" && echo "scores: the same bytes" || echo "scores: DIFFER"
