#!/usr/bin/python3
"""Writes the seed corpus of the midi_files fuzz target from the tables of
the Standard MIDI File format (not by the program's writer): each seed is
small and reaches one path of the reader.

usage: make_seeds.py CORPUS_FOLDER
"""
import os
import struct
import sys


def chunk(tag, data):
    return tag + struct.pack(">I", len(data)) + data


def smf(fmt, division, tracks, header_extra=b""):
    header = struct.pack(">HHH", fmt, len(tracks), division) + header_extra
    return chunk(b"MThd", header) + b"".join(chunk(b"MTrk", t) for t in tracks)


EOT = b"\x00\xff\x2f\x00"
NOTES = b"\x00\x90\x3c\x64\x60\x3c\x00\x00\x3e\x50\x81\x00\x80\x3e\x40"
TEMPO = b"\x00\xff\x51\x03\x07\xa1\x20"
SIGNATURE = b"\x00\xff\x58\x04\x03\x02\x18\x08"
CHANNEL = (b"\x00\xb0\x07\x64\x00\xb0\x27\x05\x00\xc0\x29\x00\xd0\x40"
           b"\x00\xe0\x00\x40\x00\xa0\x3c\x20\x00\xf0\x03\x7e\x01\xf7")


def rmid(data, before=b""):
    body = b"RMID" + before + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


SEEDS = {
    "format0-notes.mid": smf(0, 96, [TEMPO + SIGNATURE + NOTES + EOT]),
    "format1-channel-events.mid": smf(1, 480, [TEMPO + SIGNATURE + EOT, CHANNEL + NOTES + EOT]),
    "format2-three-tracks.mid": smf(2, 120, [NOTES + EOT, CHANNEL + EOT, TEMPO + EOT]),
    "header-of-ten.mid": smf(0, 96, [NOTES + EOT], header_extra=b"\x00\x00\x00\x00"),
    "rmid-with-list.rmi": rmid(smf(0, 96, [NOTES + EOT]), b"LIST" + struct.pack("<I", 4) + b"INFO"),
    "truncated.mid": smf(0, 96, [NOTES + EOT])[:-6],
    "tied-over-bars.mid": smf(0, 24, [b"\x00\x90\x40\x50\x83\x60\x80\x40\x00" + EOT]),
    "signature-late-in-bar.mid": smf(0, 120, [b"\x81\x71\xff\x58\x04\x03\x02\x18\x08" + NOTES + EOT]),
    # Thousands of chunks whose notes share one channel and pitch, and notes
    # one tick apart never ended: the reader once spent time on each event
    # for every other chunk or open note (seconds for a megabyte of either).
    "chunks-sharing-a-pitch.mid": smf(1, 96, [b"\x00\x90\x3c\x40\x60\x80\x3c\x00" + EOT] * 3000),
    "notes-never-ended.mid": smf(0, 96, [b"\x00\x90\x3c\x40" + b"\x01\x3c\x40" * 8000 + EOT]),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as stream:
            stream.write(data)


if __name__ == "__main__":
    main()
