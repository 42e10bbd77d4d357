#!/usr/bin/env bash
# The recognition benchmark as reported: makes the page sets it needs under
# build/groundtruth (once; the same seeds give the same pages) and runs
# `scripts/groundtruth recognition` over them with a Release omrdev, one
# worker pinned to one core, the first run of each page and two repeats.
#
#   tools/groundtruth/recognition_benchmark.sh [RELEASE_BUILD_DIR] [--json OUT]
#
# Page sets: the committed golden pages and suite page sets, generated
# scores 1001-1012 at 300 dpi and 1001-1004 at 200 and 400 dpi, and eleven
# files of the MusicXML suite at 300 dpi; both engravers, clean and
# scan-like.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${1:-$ROOT/build/release}
shift || true
GT=$ROOT/build/groundtruth
SUITE=$ROOT/../shared/data/musicxml-suite

if [ ! -d "$GT/bench300/pages" ]; then
    "$ROOT/scripts/groundtruth" generate --out "$GT/bench300" --seeds 1001-1012 --dpi 300 \
        --engravers verovio,lilypond
fi
if [ ! -d "$GT/bench200-400/pages" ]; then
    "$ROOT/scripts/groundtruth" generate --out "$GT/bench200-400" --seeds 1001-1004 --dpi 200,400 \
        --engravers verovio,lilypond
fi
if [ ! -d "$GT/suite300/pages" ]; then
    files=()
    for name in 01a-Pitches-Pitches 02a-Rests-Durations 03aa-Rhythm-Durations 11a-TimeSignatures \
                13a-KeySignatures 21a-Chord-Basic 33a-Spanners 43a-PianoStaff 45a-SimpleRepeat \
                46a-Barlines 61a-Lyrics; do
        files+=("$SUITE/$name.xml")
    done
    "$ROOT/scripts/groundtruth" engrave "${files[@]}" --out "$GT/suite300" --engravers verovio,lilypond --dpi 300
fi

PAGES=$ROOT/tests/tools/groundtruth
exec "$ROOT/scripts/groundtruth" recognition --omrdev "$BUILD/bin/omrdev" \
    "$PAGES/golden" "$GT/bench300" "$GT/bench200-400" "$GT/suite300" \
    "$PAGES/pagesets/suite-default" "$PAGES/pagesets/suite-small" \
    --scores "$SUITE" --repeats 2 --core "$(( $(nproc) - 1 ))" "$@"
