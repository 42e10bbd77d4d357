#!/bin/sh
# Timed tool run of the program's start: from launching quavermill under a
# virtual X server of its own until its main window is shown (no file), and
# until the window names a score given on the command line. The first run
# has a fresh profile (no settings, no font cache); the repeats reuse it.
# Not run by CTest.
#   tests/Shell/benchmarks/startup.sh [build/f2-release] [runs] [score file]
set -eu
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
BUILD=${1:-$ROOT/build/f2-release}
RUNS=${2:-5}
SCORE=${3:-$ROOT/../shared/data/yardstick/yardstick-16x400.musicxml}
TITLE="Quavermill 64 ZR Ballader Edition"

WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
while [ ! -s "$WORK/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$WORK/display")"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data"
export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Cadorix" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
# The language chosen and the first start behind: no dialog comes first.
# The welcome dialog and the task window stay on, as a user has them; they
# come once the window is shown and a named score is open.
printf '[Language]\nLanguage=English\n\n[Settings]\n92=3\n' >"$XDG_CONFIG_HOME/Cadorix/$TITLE.conf"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A start that has not shown its window by then is reported, not waited for.
LIMIT_MS=${QV_STARTUP_LIMIT_MS:-60000}

# Milliseconds from launch until a visible window has exactly the title.
time_until_window() {
    wanted=$1; shift
    start=$(now_ms)
    "$BUILD/bin/quavermill" "$@" >/dev/null 2>&1 &
    pid=$!
    while ! xdotool search --onlyvisible --name "^$wanted\$" >/dev/null 2>&1; do
        kill -0 $pid 2>/dev/null || { echo "quavermill ended early" >&2; exit 1; }
        if [ $(($(now_ms) - start)) -gt "$LIMIT_MS" ]; then
            echo "no window titled \"$wanted\" after $LIMIT_MS ms; shown:" >&2
            xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null || true
            kill $pid; wait $pid 2>/dev/null || true
            exit 1
        fi
        sleep 0.005
    done
    end=$(now_ms)
    kill $pid; wait $pid 2>/dev/null || true
    echo $((end - start))
}

run_series() {
    label=$1; shift
    times=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        times="$times $(time_until_window "$@")"
        i=$((i + 1))
    done
    echo "$label: first (cold) and warm repeats, ms:$times"
}

run_series "empty main window" "$TITLE"
if [ -f "$SCORE" ]; then
    name=$(basename "$SCORE"); name=${name%.*}
    run_series "main window with $name" "$TITLE - $name" "$SCORE"
fi
