#!/usr/bin/env bash
# ThreadSanitizer run of the recognition job: builds omrdev alone with
# -fsanitize=thread in build/tsan (configured on first use) and recognises
# eight truth pages with eight workers. Exit status 0 when ThreadSanitizer
# reported nothing.
#
#   tools/omrdev/tsan_recognize.sh [-jN]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TREE=$ROOT/build/tsan
JOBS=${1:--j4}
if [ ! -f "$TREE/build.ninja" ]; then
    cmake -G Ninja -S "$ROOT" -B "$TREE" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-fsanitize=thread" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DQV_BUILD_TESTS=OFF -DQV_CHECK_HEADERS_ALONE=OFF \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DQV_BENCHMARK_PROGRAMS=OFF
fi
# The build runs the program's own tools (the icon renderer) under the
# sanitizer too; uninstrumented Qt makes it report there.
TSAN_OPTIONS=report_bugs=0 ninja -C "$TREE" "$JOBS" omrdev
P=$ROOT/tests/tools/groundtruth/golden/pages
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=0 exitcode=66" "$TREE/bin/omrdev" recognize \
    "$P/s00101-verovio-p1-300dpi-g4.tif" "$P/s00101-verovio-p1-300dpi-scan-g4.tif" \
    "$P/s00103-verovio-p1-300dpi-g4.tif" "$P/s00103-verovio-p1-300dpi-scan-g4.tif" \
    "$P/s00104-verovio-p1-400dpi-g4.tif" "$P/s00104-verovio-p1-400dpi-scan-g4.tif" \
    "$P/s00105-lilypond-p1-300dpi-g4.tif" "$P/s00106-lilypond-p1-200dpi-g4.tif" \
    --workers 8 --out "$OUT/eight"
