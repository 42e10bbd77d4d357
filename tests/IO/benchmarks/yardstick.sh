#!/bin/sh
# Timed tool run on the yardstick score (16 parts x 400 measures): our import
# and full layout (qvmxl --time from a Release build) and, in the same run,
# Verovio's load and layout of the same file; prints both and the ratio. Not
# run by CTest.
#   tests/IO/benchmarks/yardstick.sh [build/release] [file.musicxml]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/release}
FILE=${2:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
ours=$("$BUILD/bin/qvmxl" --time "$FILE")
echo "ours: ${ours#import true: }"
theirs=$(node "$ROOT/tests/IO/benchmarks/verovio_load.cjs" "$FILE")
echo "$theirs"
ms_ours=$(echo "$ours" | sed 's/.*: \([0-9]*\) ms.*/\1/')
ms_theirs=$(echo "$theirs" | sed 's/.*: \([0-9]*\) ms.*/\1/')
awk -v a="$ms_theirs" -v b="$ms_ours" 'BEGIN { printf "ratio: %.1fx faster than verovio\n", a / (b > 0 ? b : 1) }'
