#!/usr/bin/env bash
# Recognition on held-out pages only, per engraver: makes the held-out page
# sets under build/groundtruth (once; the same files and seeds give the same
# pages) and runs `scripts/groundtruth recognition --split` over them with a
# Release omrdev, strict note F1 per engraver, kind of music and variant.
#
#   tools/groundtruth/heldout_benchmark.sh [RELEASE_BUILD_DIR] [--json OUT] [--jobs N]
#       [--write-figures tools/groundtruth/heldout-figures.json] ...
#
# Page sets (tools/groundtruth/split.txt): the suite's held-out files and
# the held-out seeds 7001-7024 at 300 dpi, clean and scan-like, engraved by
# Verovio, LilyPond, MuseScore 3 and MuseScore 3 in its jazz font. Only the
# first run of each page is made (no timing repeats); the figures are for
# accuracy, not speed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${1:-$ROOT/build/release}
shift || true
GT=$ROOT/build/groundtruth
SPLIT=$ROOT/tools/groundtruth/split.txt
SUITE=$ROOT/../shared/data/musicxml-suite
ENGRAVERS=verovio,lilypond,musescore,musescore-jazz

if [ ! -d "$GT/heldout-suite/pages" ]; then
    files=()
    while read -r name; do
        files+=("$SUITE/$name.xml")
    done < <(sed -n 's/^held-out //p' "$SPLIT")
    "$ROOT/scripts/groundtruth" engrave "${files[@]}" --out "$GT/heldout-suite" --engravers "$ENGRAVERS" --dpi 300
fi
if [ ! -d "$GT/heldout-seeds/pages" ]; then
    seeds=$(sed -n 's/^held-out-seeds //p' "$SPLIT")
    "$ROOT/scripts/groundtruth" generate --out "$GT/heldout-seeds" --seeds "$seeds" --engravers "$ENGRAVERS" \
        --dpi 300
fi

exec "$ROOT/scripts/groundtruth" recognition --omrdev "$BUILD/bin/omrdev" "$GT/heldout-suite" "$GT/heldout-seeds" \
    --split "$SPLIT" --only held-out --repeats 0 "$@"
