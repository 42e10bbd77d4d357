#!/usr/bin/python3
"""Standard MIDI Files through qvmidi, checked by other programs.

usage: check_midi_suite.py QVMIDI [--made-here] SUITE_FILE...

For every file given from the public MIDI test suite, `qvmidi events` must
list the notes (channel, pitch, tick, length, velocity), tempo changes and
lyrics that python3-mido reads in it, and `qvmidi dump` the counts of the
table below (taken from mido; the file mido cannot read by hand), or the
reader's message for a file that mido refuses too. Every file that opens is
then written with `qvmidi convert` as format 0 and as format 1: midicsv must
read both, mido must find the same notes, tempo changes and lyrics, and the
file written in the format it was read in must read back to the same model.
With --made-here a file made by mido with tempo changes, time signatures,
lyrics and channel events goes the same way, and written files are
rendered by the fluidsynth command-line program. qvmidi runs its commands
in batches (`qvmidi batch`), so that a part of the suite starts the program
three times, not once for every command; leaks and sanitizer reports of
any command still fail it.
"""
import os
import re
import subprocess
import sys
import tempfile

import mido

WRONG_STATUS = "Wrong MIDI status byte"

# name: (tracks, notes, tempo changes) or the message of a refused file.
SUITE = {
    "2-tracks-type-0": (2, 16, 0),
    "2-tracks-type-1": (2, 16, 0),
    "2-tracks-type-2": (2, 16, 0),
    "all-gm-percussion": (1, 183, 0),
    "all-gm2-sounds": (1, 1060, 0),
    "all-gs-sounds": (1, 5044, 0),
    "all-microsoft-gs-wavetable-synth-sounds": (1, 904, 0),
    "all-xg-sounds": (1, 4560, 0),
    "control-00-20-bank-select": (1, 8, 0),
    "control-40-damper": (1, 8, 0),
    "control-41-portamento": (1, 8, 0),
    "control-54-portamento-control": (1, 1, 0),
    "control-7d-omni-mode-on": (1, 0, 0),
    "control-7e-mono-mode-on": (1, 0, 0),
    "control-7f-poly-mode-on": (1, 0, 0),
    "corrupt-file-extra-byte": (1, 8, 0),
    "empty-file": "Unexpected end of MIDI file",
    "empty": (1, 0, 0),
    "gm2-doggy-78-00-38-4c": (1, 3, 0),
    "gm2-doggy-79-01-7b": (1, 3, 0),
    # Status bytes that no MIDI message has (0xF4, 0xF5, 0xF9, 0xFD) are
    # refused, as mido refuses them; the messages of a live stream
    # (0xF1-0xF3, 0xF6, 0xF8-0xFE) are passed over, as players do.
    "illegal-message-all": WRONG_STATUS,
    "illegal-message-f1-xx": (1, 8, 0),
    "illegal-message-f2-xx-xx": (1, 8, 0),
    "illegal-message-f3-xx": (1, 8, 0),
    "illegal-message-f5": WRONG_STATUS,
    "illegal-message-f6": (1, 8, 0),
    "illegal-message-f8": (1, 8, 0),
    "illegal-message-f9": WRONG_STATUS,
    "illegal-message-fb": (1, 8, 0),
    "illegal-message-fc": (1, 8, 0),
    "illegal-message-fd": WRONG_STATUS,
    "illegal-message-fe": (1, 8, 0),
    "multichannel-chords-0": (1, 24, 0),
    "multichannel-chords-1": (3, 24, 0),
    "multichannel-chords-2": (2, 24, 0),
    "multichannel-chords-3": (3, 24, 0),
    "not-a-midi-file": "This is not MIDI file",
    "note-on-velocity": (1, 9, 0),
    "rpn-00-00-pitch-bend-range": (1, 5, 0),
    "rpn-00-01-fine-tuning": (1, 25, 0),
    "rpn-00-05-modulation-depth-range": (1, 5, 0),
    "running-status-metaevent": (1, 8, 0),
    # mido stops at the running status after the system-exclusive event;
    # the program keeps the running status across it (8 notes by hand).
    "running-status-sysex": (1, 8, 0),
    "silence-all-notes-off": (1, 0, 0),
    "silence-text-metaevent": (1, 0, 0),
    "smpte-offset": (1, 8, 0),
    "sysex-7e-06-01-id-request": (1, 0, 0),
    "sysex-7e-09-01-gm1-enable": (1, 0, 0),
    "sysex-7e-09-03-gm2-enable": (1, 0, 0),
    "sysex-7f-04-03-master-fine-tuning": (1, 5, 0),
    "sysex-7f-04-04-master-coarse-tuning": (1, 8, 0),
    "sysex-7x-08-0x-scale-tuning": (1, 65, 0),
    "sysex-gs-40-1x-4x-scale-tuning": (1, 3, 0),
    "track-length": (1, 1, 0),
    "vlq-2-byte": (1, 8, 0),
    "vlq-3-byte": (1, 8, 0),
    "xg-doggy-40-00-30": (1, 3, 0),
    "xg-doggy-7e-00-00-54": (1, 3, 0),
}

SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"

failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, errors="replace", timeout=120)


EXIT_LINE = re.compile(r"^%%qvmidi exit (-?\d+)$")


def split_batch_output(text):
    """The output of each command of a batch, up to its exit line."""
    parts, lines = [], []
    for line in text.splitlines():
        match = EXIT_LINE.match(line)
        if match:
            parts.append((int(match.group(1)), "\n".join(lines)))
            lines = []
        else:
            lines.append(line)
    return parts, "\n".join(lines)


def run_batch(qvmidi, commands):
    """Runs qvmidi commands (lists of words) in one start of the program:
    [(exit status, output, error output)], one for every command."""
    if not commands:
        return []
    text = "".join("\t".join(command) + "\n" for command in commands)
    result = subprocess.run([qvmidi, "batch"], input=text, capture_output=True, text=True,
                            errors="replace", timeout=600)
    outputs, _ = split_batch_output(result.stdout)
    errors, rest = split_batch_output(result.stderr)
    if result.returncode != 0 or len(outputs) != len(commands) or len(errors) != len(commands):
        fail("qvmidi batch of %d commands ended with %d after %d: %s"
             % (len(commands), result.returncode, len(outputs), rest.strip()[-2000:]))
        return [(1, "", "qvmidi batch failed")] * len(commands)
    return [(code, out, err) for (code, out), (_, err) in zip(outputs, errors)]


def parse_dump(result):
    """The model lines (without the first, which names the file) and the
    counts of a dump, or None, None and the error output."""
    code, out, err = result
    if code != 0:
        return None, None, err
    lines = out.splitlines()
    counts = {}
    for line in lines[-3:]:
        key, value = line.rsplit(":", 1)
        counts[key] = int(value)
    return lines[1:], (counts["tracks"], counts["notes"], counts["tempo changes"]), ""


def mido_counts(path):
    midi = mido.MidiFile(path, clip=True)
    notes = sum(1 for t in midi.tracks for m in t if m.type == "note_on" and m.velocity > 0)
    tempos = sum(1 for t in midi.tracks for m in t if m.type == "set_tempo")
    return midi.type, notes, tempos


def mido_events(path):
    """The lines of `qvmidi events` as mido reads the file: each note-off
    (or note-on of velocity 0) ends the latest open note of its channel and
    pitch in its own track (of another track when its own has none), the
    End of Track every note its track left open; events after it are not
    read."""
    midi = mido.MidiFile(path, clip=True)
    lines = []
    open_notes = {}  # (channel, pitch): [(track, tick, velocity)]
    for index, track in enumerate(midi.tracks):
        tick = 0
        for message in track:
            tick += message.time
            if message.type == "end_of_track":
                break
            if message.type == "note_on" and message.velocity > 0:
                open_notes.setdefault((message.channel, message.note), []).append((index, tick, message.velocity))
            elif message.type in ("note_on", "note_off"):
                stack = open_notes.get((message.channel, message.note), [])
                if not stack:
                    continue
                own = [i for i, entry in enumerate(stack) if entry[0] == index]
                _, start, velocity = stack.pop(own[-1] if own else len(stack) - 1)
                lines.append("note %d %d %d %d %d" % (message.channel, message.note, start, tick - start, velocity))
            elif message.type == "set_tempo":
                lines.append("tempo %d %d" % (tick, message.tempo))
            elif message.type == "lyrics":
                lines.append("lyric %d %s" % (tick, message.text.encode("latin-1").hex()))
        for (channel, pitch), stack in open_notes.items():
            for entry in [e for e in stack if e[0] == index]:
                lines.append("note %d %d %d %d %d" % (channel, pitch, entry[1], tick - entry[1], entry[2]))
                stack.remove(entry)
    return sorted(lines)


def compare_events(name, what, mine, theirs):
    """Fails with the first lines that differ between two event lists."""
    if mine == theirs:
        return
    only_mine = sorted(set(mine) - set(theirs))[:3]
    only_theirs = sorted(set(theirs) - set(mine))[:3]
    fail("%s: %s: %d lines beside mido's %d; only ours %s, only mido's %s"
         % (name, what, len(mine), len(theirs), only_mine, only_theirs))


def check_format(name, fmt, out, counts, render, source_events):
    """A file qvmidi wrote as format FMT, read by midicsv and mido (and
    rendered by fluidsynth when RENDER)."""
    csv = run("midicsv", out)
    if csv.returncode != 0:
        fail("%s: midicsv refuses format %d: %s" % (name, fmt, csv.stderr.strip()))
    else:
        csv_notes = 0
        for row in csv.stdout.splitlines():
            fields = [f.strip() for f in row.split(",")]
            if len(fields) >= 6 and fields[2] == "Note_on_c" and int(fields[5]) > 0:
                csv_notes += 1
        if csv_notes != counts[1]:
            fail("%s: midicsv finds %d notes in format %d, not %d" % (name, csv_notes, fmt, counts[1]))
    try:
        written = mido_counts(out)
    except Exception as error:  # mido's own errors are of many kinds
        fail("%s: mido refuses format %d: %r" % (name, fmt, error))
        return
    if written != (fmt, counts[1], counts[2]):
        fail("%s: mido reads format %d as (type, notes, tempos) %s, not %s"
             % (name, fmt, written, (fmt, counts[1], counts[2])))
    if source_events is not None:
        compare_events(name, "mido's reading of format %d written" % fmt, mido_events(out), source_events)
    if render and os.path.exists(SOUNDFONT):
        raw = out + ".raw"
        synth = run("fluidsynth", "-ni", "-F", raw, "-r", "22050", SOUNDFONT, out)
        if synth.returncode != 0 or not os.path.exists(raw) or os.path.getsize(raw) == 0:
            fail("%s: fluidsynth does not render format %d: %s" % (name, fmt, synth.stderr.strip()[-200:]))


def readable_by_mido(path):
    """mido's events of the file, None when mido cannot read it."""
    try:
        return mido_events(path)
    except Exception:  # mido's own errors are of many kinds
        return None


def check_events(qvmidi, opened):
    """The notes, tempo changes and lyrics of every opened file as mido reads them."""
    results = run_batch(qvmidi, [["events", source] for _, source, _, _, _ in opened])
    for (name, source, _, _, _), (code, out, err) in zip(opened, results):
        theirs = readable_by_mido(source)
        if theirs is None:
            continue
        if code != 0:
            fail("%s: events not listed: %s" % (name, err.strip()))
            continue
        compare_events(name, "events read", out.splitlines(), theirs)


def check_written(qvmidi, opened, folder):
    """Every opened file (name, source, model, counts, render) written as
    format 0 and 1 and checked by other programs; read, written in the
    same format and read again, it gives the same model."""
    commands, jobs = [], []
    for name, source, model, counts, render in opened:
        for fmt in (0, 1):
            out = os.path.join(folder, "%s-format%d.mid" % (name, fmt))
            commands.append(["convert", "--format", str(fmt), source, out])
            # The source, whose events mido's reading of the written file must give.
            jobs.append(("format", name, fmt, out, counts, render, source))
        with open(source, "rb") as stream:
            header = stream.read(10)
        # A format-0 file of several chunks (invalid, 2-tracks-type-0) becomes
        # one track when written as format 0.
        if header[8:10] == b"\0\1" or (header[8:10] == b"\0\0" and counts[0] == 1):
            same = os.path.join(folder, name + "-same.mid")
            commands.append(["convert", source, same])
            jobs.append(("same", name, None, same, counts, False, model))
    again = []
    for (code, _, err), (kind, name, fmt, out, counts, render, extra) in zip(run_batch(qvmidi, commands), jobs):
        if kind == "format":
            if code != 0:
                fail("%s: not written as format %d: %s" % (name, fmt, err.strip()))
            else:
                check_format(name, fmt, out, counts, render, readable_by_mido(extra))
        elif code == 0:
            again.append((name, out, extra))
    dumps = run_batch(qvmidi, [["dump", out] for _, out, _ in again])
    for (name, _, model), result in zip(again, dumps):
        if parse_dump(result)[0] != model:
            fail("%s: the written file reads back to another model" % name)


def made_by_mido(folder):
    """A format 1 file with tempo changes, a time signature in the middle
    and channel events of several kinds, written by mido."""
    path = os.path.join(folder, "mido-made.mid")
    midi = mido.MidiFile(type=1, ticks_per_beat=240)
    control = mido.MidiTrack()
    control.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    control.append(mido.MetaMessage("time_signature", numerator=3, denominator=4, time=0))
    control.append(mido.MetaMessage("set_tempo", tempo=400000, time=720))
    control.append(mido.MetaMessage("time_signature", numerator=6, denominator=8, time=720))
    control.append(mido.MetaMessage("set_tempo", tempo=16777215, time=240))
    midi.tracks.append(control)
    words = mido.MidiTrack()
    for i, syllable in enumerate(["Twin", "kle ", "twin", "kle ", "lit", "tle ", "star\xe9"]):
        words.append(mido.MetaMessage("lyrics", text=syllable, time=0 if i == 0 else 240))
    midi.tracks.append(words)
    for channel in (0, 9):
        track = mido.MidiTrack()
        track.append(mido.Message("program_change", channel=channel, program=40, time=0))
        track.append(mido.Message("control_change", channel=channel, control=7, value=100, time=0))
        for i in range(12):
            track.append(mido.Message("note_on", channel=channel, note=60 + i, velocity=90, time=0))
            track.append(mido.Message("pitchwheel", channel=channel, pitch=i * 100, time=60))
            track.append(mido.Message("note_off", channel=channel, note=60 + i, velocity=0, time=300))
        midi.tracks.append(track)
    midi.save(path)
    return path


def main():
    qvmidi = sys.argv[1]
    made_here = sys.argv[2:3] == ["--made-here"]
    files = sys.argv[3:] if made_here else sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        entries = []
        for source in files:
            name = os.path.basename(source)[len("test-"):-len(".mid")]
            if name not in SUITE:
                fail("%s: not in the table" % name)
                continue
            entries.append((name, source, SUITE[name]))
        if made_here:
            entries.append(("mido-made", made_by_mido(folder), (4, 24, 3)))
        opened = []
        dumps = run_batch(qvmidi, [["dump", source] for _, source, _ in entries])
        for (name, source, expected), result in zip(entries, dumps):
            model, counts, error = parse_dump(result)
            if isinstance(expected, str):
                if model is not None or expected not in error:
                    fail("%s: read, or refused with another message: %s" % (name, error.strip()))
                continue
            if model is None:
                fail("%s: refused: %s" % (name, error.strip()))
                continue
            if counts != expected:
                fail("%s: (tracks, notes, tempo changes) %s, not %s" % (name, counts, expected))
                if name == "mido-made":
                    continue
            opened.append((name, source, model, counts, name == "mido-made"))
        check_events(qvmidi, opened)
        check_written(qvmidi, opened, folder)
    print("%d files, %d failures" % (len(files) + (1 if made_here else 0), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
