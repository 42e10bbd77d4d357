#!/usr/bin/env bash
# Makes the weights of the symbol classifier networks (a development tool;
# the build and the tests never run it).
#
#   tools/trainer/train_nets.sh data      engraved pages, synthetic pages, samples
#   tools/trainer/train_nets.sh train [network...]
#                                          trains (all networks by default) and
#                                          copies each weight file and manifest
#                                          into Source/Recognition/Glyphon/weights/
#   tools/trainer/train_nets.sh ci        draws the held-out windows the tests check
#                                          the weights with (tests/Recognition/Glyphon/heldout/)
#
# Training pages: seeds 101-130 (200 and 400 dpi) and 201-224 (300 dpi) of the
# ground-truth tool, and 64 synthetic pages of a second music font (seed 1).
# Held-out pages, never seen in training: seeds 3001-3008 (200 and 400 dpi)
# and 3101-3106 (300 dpi), and 16 synthetic pages (seed 2). Every page is used
# clean and scan-like, grey and bilevel. Everything is fixed by its seed.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$ROOT/build/glyphon-rel
DATA=$ROOT/build/glyphon-data
WEIGHTS=$ROOT/Source/Recognition/Glyphon/weights
PY=/usr/bin/python3
JOBS=${JOBS:-11}
THREADS=${THREADS:-1}

install_packages() {
    local missing=()
    for pkg in lilypond librsvg2-bin python3-numpy python3-pil python3-scipy fonts-dejavu-core fonts-liberation2; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_tools() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" --target glyphon_crops glyphon_train
}

generate() { # out seeds dpi
    [ -f "$DATA/$1/index.json" ] && return 0
    PYTHONPATH=$ROOT/tools/groundtruth $PY -m groundtruth generate --out "$DATA/$1" --seeds "$2" --dpi "$3" \
        --engravers verovio --jobs "$JOBS"
}

samples() { # corpus split seed augment group tag
    $PY "$ROOT/tools/trainer/make_samples.py" --corpus "$1" --split "$2" --out "$DATA/set" \
        --crops "$BUILD/bin/glyphon_crops" --seed "$3" --augment "$4" --jobs "$JOBS" --group "$5" --tag "$6"
}

make_data() {
    install_packages
    build_tools
    generate gt-train 101-130 200,400
    generate gt-train300 201-224 300
    generate gt-heldout 3001-3008 200,400
    generate gt-heldout300 3101-3106 300
    [ -d "$DATA/synth-train" ] || $PY "$ROOT/tools/trainer/synth.py" --out "$DATA/synth-train" --pages 64 --seed 1 --jobs "$JOBS"
    [ -d "$DATA/synth-heldout" ] || $PY "$ROOT/tools/trainer/synth.py" --out "$DATA/synth-heldout" --pages 16 --seed 2 --jobs "$JOBS"
    rm -rf "$DATA/set"
    samples "$DATA/gt-train,$DATA/gt-train300" train 1 1 1 gttrain
    samples "$DATA/synth-train" train 1 2 3 synthtrain
    samples "$DATA/gt-heldout" heldout 2 0 2 gtheld
    samples "$DATA/gt-heldout300" heldout 2 0 2 gtheld300
    samples "$DATA/synth-heldout" heldout 2 0 4 synthheld
}

# Epochs of 40000 drawn samples per network: more for the many-class networks.
epochs_of() {
    case "$1" in
        all) echo 30 ;;
        musicalSymbolsNet) echo 20 ;;
        restsNet|timeSignNumbersNet|flagNet|SingleDigitsNet|digitRecognitionNet) echo 8 ;;
        *) echo 3 ;;
    esac
}

# A second stage, from the first stage's weights, with the cross-entropy
# error (the first stage's squared error through tanh stalls outputs that
# sit near -1, which left whole classes of the many-class networks unused).
stage2_epochs_of() {
    case "$1" in
        all|musicalSymbolsNet) echo 70 ;;
        stemMiddlesNet|shortTieNet) echo 8 ;;
        *) echo 0 ;;
    esac
}

# A third stage for the character network, from the second stage's weights:
# classes are drawn in proportion to their samples (class balance power 1)
# instead of the square root of their counts. Letters that look the same once
# their own box is scaled to 29 x 29 (l, 1, | and I; o, O and 0; s and S; v
# and V, ...) then go to the class that is more frequent in text, where the
# square root had pushed them towards the rarer one ('l' read as '1').
stage3_epochs_of() {
    case "$1" in
        all) echo 90 ;;
        *) echo 0 ;;
    esac
}

train_one() {
    local net=$1
    list() { ls "$DATA"/set/samples/"$net".$1-*.glys 2>/dev/null | paste -sd, -; }
    local train heldout data heldout_data
    train=$(list gttrain),$(list synthtrain)
    heldout=$(list gtheld),$(list gtheld300),$(list synthheld)
    data="ground-truth seeds 101-130 (200, 400 dpi) and 201-224 (300 dpi), clean and scan-like, grey and bilevel; 64 synthetic pages of a second music font and of printed text (seed 1); one augmented copy per window (rotation up to 1.5 degrees, one-pixel thinner or thicker strokes, grey noise, size within 8%), two for synthetic pages"
    heldout_data="ground-truth seeds 3001-3008 (200, 400 dpi) and 3101-3106 (300 dpi), clean and scan-like, grey and bilevel; 16 synthetic pages (seed 2); windows cut as the program cuts them"
    mkdir -p "$DATA/weights" "$DATA/stage2"
    "$BUILD/bin/glyphon_train" --net "$net" --train "$train" --heldout "$heldout" --out "$DATA/weights" \
        --epochs "$(epochs_of "$net")" --checkpoint 5 --threads "$THREADS" --seed 20261214 --lr 0.01 --loss squared \
        --data-seed 1 --data "$data" --heldout-data "$heldout_data" > "$DATA/weights/$net.log" 2>&1
    local out=$DATA/weights
    if [ "$(stage2_epochs_of "$net")" -gt 0 ]; then
        cp "$DATA/weights/$net.bin" "$DATA/stage2/$net.stage1.bin"
        cp "$DATA/weights/$net.manifest.json" "$DATA/stage2/$net.stage1.manifest.json"
        "$BUILD/bin/glyphon_train" --net "$net" --train "$train" --heldout "$heldout" --out "$DATA/stage2" \
            --init "$DATA/stage2/$net.stage1.bin" --epochs "$(stage2_epochs_of "$net")" --checkpoint 5 \
            --threads "$THREADS" --seed 20261215 --lr 0.005 --data-seed 1 \
            --data "as stage 1 ($data); continued from the stage-1 weights (learning rate 0.01, seed 20261214, squared error through tanh)" \
            --heldout-data "$heldout_data" > "$DATA/stage2/$net.log" 2>&1
        out=$DATA/stage2
    fi
    if [ "$(stage3_epochs_of "$net")" -gt 0 ]; then
        mkdir -p "$DATA/stage3"
        cp "$DATA/stage2/$net.bin" "$DATA/stage3/$net.stage2.bin"
        cp "$DATA/stage2/$net.manifest.json" "$DATA/stage3/$net.stage2.manifest.json"
        "$BUILD/bin/glyphon_train" --net "$net" --train "$train" --heldout "$heldout" --out "$DATA/stage3" \
            --init "$DATA/stage3/$net.stage2.bin" --epochs "$(stage3_epochs_of "$net")" --checkpoint 5 \
            --threads "$THREADS" --seed 20261216 --lr 0.002 --balance 1 --data-seed 1 \
            --data "as stage 1 ($data); continued from the stage-1 weights (learning rate 0.01, seed 20261214, squared error through tanh), then from the stage-2 weights (70 epochs, learning rate 0.005, seed 20261215, cross-entropy, class balance power 0.5)" \
            --heldout-data "$heldout_data" > "$DATA/stage3/$net.log" 2>&1
        out=$DATA/stage3
    fi
    cp "$out/$net.bin" "$out/$net.manifest.json" "$WEIGHTS/"
    tail -n 1 "$out/$net.log"
}

ALL_NETS=(all musicalSymbolsNet stemMiddlesNet stemNotesLinesNet stemNotesSpacesNet noteheadsNet solidNoteheadsNet
          flagNet dotNet restsNet timeSignNumbersNet semicircleTimeSignNet shortTieNet SingleDigitsNet
          digitRecognitionNet pedalsNet TrillNet SimileMarkNet wholeNotesNet wholeNotesOnLinesNet
          wholeNotesOnSpacesNet)

case "${1:-}" in
    data) make_data ;;
    train)
        shift
        nets=("$@")
        [ ${#nets[@]} -gt 0 ] || nets=("${ALL_NETS[@]}")
        build_tools
        export -f train_one epochs_of stage2_epochs_of stage3_epochs_of
        export DATA BUILD WEIGHTS THREADS
        printf '%s\n' "${nets[@]}" | xargs -P "$JOBS" -I{} bash -c 'train_one {}'
        ;;
    ci)
        $PY "$ROOT/tools/trainer/ci_windows.py" --samples "$DATA/set/samples" --tags gtheld,gtheld300,synthheld \
            --out "$ROOT/tests/Recognition/Glyphon/heldout"
        ;;
    *) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
