#!/usr/bin/python3
"""Build the built-in drum pattern styles Resources/data/drum_patterns/*.qvd.

A style file is little-endian: "QVDP", the version 1 (16 bits), the genre
index (8 bits), beats and measures (16 bits each), the step count (32 bits),
then 9 bytes per step: pattern measure (16), beat (8), offset in thousandths
of a beat (16), General MIDI percussion key (8), length in thousandths of a
beat (16) and velocity (8). Steps are written by measure, beat and offset,
the order playback relies on.

Every style is written here from a table of grooves: each pattern measure is
a set of lanes, one drum each, whose hits are a string over an even grid of
the measure ("x" a hit, "X" an accent, "o" a soft note, "." none).

    /usr/bin/python3 tools/drumstyles/make_drum_styles.py            # rewrite the files
    /usr/bin/python3 tools/drumstyles/make_drum_styles.py --check D  # compare folder D with a fresh build

--check exits 0 when D holds exactly the files this script builds, 1 when not.
"""

import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "Resources", "data", "drum_patterns")

GENRES = ["Rock", "Pop", "Rock & Roll", "Rhytm & Blues", "Blues", "Dance", "Disco", "Triad Jazz",
          "Contemp Jazz", "Latin", "Caribbean", "Country & Western", "World Music", "Ballroom Standard",
          "Ballroom Latin", "Classic", "Swing", "Easy Jazz", "Rap", "House", "Trance", "AfroCuban",
          "New Country", "Waltz"]

# General MIDI percussion keys.
KICK, STICK, SNARE, CLAP, LFTOM, HH, HFTOM, PEDAL, LTOM, OHH, LMTOM, HMTOM, CRASH, HTOM, RIDE = (
    36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51)
BELL, TAMB, COWBELL, HBONGO, LBONGO, MCONGA, OCONGA, LCONGA, HTIMB, LTIMB = 53, 54, 56, 60, 61, 62, 63, 64, 65, 66
CABASA, MARACAS, CLAVES, HWOOD, LWOOD, MCUICA, OCUICA = 69, 70, 75, 76, 77, 78, 79


def lane(key, hits, vel=90, length=None):
    return (key, hits.replace(" ", ""), vel, length)


def steps_of(measure_index, beats, lanes):
    """The steps of one pattern measure from its lanes."""
    steps = []
    for key, hits, vel, length in lanes:
        cells = len(hits)
        for i, mark in enumerate(hits):
            if mark == ".":
                continue
            velocity = {"x": vel, "X": vel + 25, "o": vel - 30}[mark]
            position = i * beats * 1000 // cells
            steps.append((measure_index, position // 1000, position % 1000, key,
                          length if length is not None else beats * 1000 // cells, velocity))
    return steps


def style(genre, beats, measures):
    """A style: its genre index, beats and the lanes of each pattern measure."""
    steps = []
    for m, lanes in enumerate(measures):
        steps += steps_of(m, beats, lanes)
    steps.sort(key=lambda s: (s[0], s[1], s[2], s[3]))
    return GENRES.index(genre), beats, len(measures), steps


# ---------------------------------------------------------------- grooves

def click(beats, divisi=False, downbeat=False):
    measure = [lane(LWOOD, "x" * beats, 85, 1000)]
    if downbeat:
        measure = [lane(HWOOD, "x" + "." * (beats - 1), 100, 1000), lane(LWOOD, "." + "x" * (beats - 1), 85, 1000)]
    if divisi:
        measure.append(lane(HWOOD, ".o" * beats, 85))
    return [measure]


def rock(hat="xxxxxxxx", kick="x...x...", snare="..x...x.", hat_key=HH, vel=90):
    return [lane(hat_key, hat, vel - 10), lane(KICK, kick, vel + 10), lane(SNARE, snare, vel + 5)]


def fill(toms="..xxxxxx", kick="x.......", crash=False):
    measure = [lane(KICK, kick, 100), lane(SNARE, "xx......", 95)]
    keys = [HTOM, HMTOM, LMTOM, LTOM, HFTOM, LFTOM]
    for i, mark in enumerate(toms):
        if mark != ".":
            measure.append(lane(keys[i % len(keys)], "." * i + "x" + "." * (len(toms) - i - 1), 95))
    if crash:
        measure.append(lane(CRASH, "x" + "." * (len(toms) - 1), 110, 2000))
    return measure


def swing(beats=4, ride=RIDE, hat=True, kick=None, snare=None):
    # Triplet eighths: the ride on every beat and the last third of 2 and 4.
    pattern = "".join("x.." if b % 2 == 0 else "x.x" for b in range(beats))
    measure = [lane(ride, pattern, 85)]
    if hat:
        measure.append(lane(PEDAL, "".join("..." if b % 2 == 0 else "x.." for b in range(beats)), 75))
    if kick:
        measure.append(lane(KICK, kick, 80))
    if snare:
        measure.append(lane(SNARE, snare, 70))
    return measure


def shuffle(beats=4, snare_beats=(1, 3), key=HH):
    measure = [lane(key, "x.x" * beats, 85)]
    measure.append(lane(KICK, "".join("x.." if b % 2 == 0 else "..." for b in range(beats)), 100))
    measure.append(lane(SNARE, "".join("x.." if b in snare_beats else "..." for b in range(beats)), 95))
    return measure


def waltz(kick="x..", snare=".xx", hat=None):
    measure = [lane(KICK, kick, 95), lane(SNARE, snare, 75)]
    if hat:
        measure.append(lane(HH, hat, 70))
    return measure


def latin(clave, conga, kick="x..x..x.", hat="xxxxxxxx", beats=4):
    return [lane(CLAVES, clave, 90), lane(OCONGA, conga, 85), lane(KICK, kick, 90), lane(CABASA, hat, 65)]


def repeat(measure, n):
    return [measure] * n


# Sweet 16 Cha-cha: sixteen bars of cha-cha, the guiro-like cabasa on
# sixteenths with the cowbell, timbales and congas moving through the form.
def cha_cha():
    bars = []
    for b in range(16):
        bar = [lane(CABASA, "x" * 16, 60), lane(COWBELL, "x...x...x.x.x...", 85),
               lane(KICK, "x.......x.......", 95), lane(MCONGA, "....x.......x...", 80),
               lane(OCONGA, "........x.x.....", 85)]
        if b % 4 == 3:
            bar.append(lane(HTIMB, "............xxxx", 95))
        if b < 15:
            bar.append(lane(CLAVES, "....x...x.......", 80))
        bar.append(lane(LCONGA, "..............x.", 80))
        bars.append(bar)
    return bars


def twelve_bar_closeout():
    ride = lane(RIDE, "x" * 12, 80)
    bar = [ride, lane(KICK, "x.....x.....", 95), lane(SNARE, "...x.....x..", 90)]
    close = [ride, lane(KICK, "x.....x.....", 100), lane(SNARE, "...x.....x.x", 95),
             lane(CRASH, "x...........", 110, 3000), lane(LTOM, "......x.....", 95)]
    return [bar, bar, bar, close]


def five_on_the_floor():
    ride = lane(RIDE, "x" * 15, 80)                # triplets over five beats
    kick = lane(KICK, "x..x..x..x..x..", 95)
    hat = lane(PEDAL, "...x.....x.....", 70)
    bars = [[ride, kick, lane(SNARE, "......x.....x..", 80), hat],
            [ride, kick, lane(SNARE, "......x..x..x.x", 80), hat],
            [ride, kick, lane(SNARE, "......x.....x..", 80), hat]]
    last = [ride, kick, lane(SNARE, "......x..xxxxxx", 85), lane(PEDAL, "x..x..x..x..x..", 70),
            lane(CRASH, "x..............", 110, 2000)]
    return bars + [last]


def jazz_waltz():
    bars = []
    for b in range(12):
        bar = [lane(RIDE, "x..x.xx..", 80), lane(PEDAL, "...x.....", 70)]
        if b % 2 == 1:
            bar.append(lane(SNARE, "......x..", 65))
        if b % 4 == 0:
            bar.append(lane(SNARE, "........o", 65))
        if b % 4 == 2:
            bar.append(lane(PEDAL, "......x..", 70))
        if b % 2 == 1:
            bar.append(lane(KICK, "x........", 85))
        if b == 0:
            bar.append(lane(CRASH, "x........", 100, 3000))
        bars.append(bar)
    return bars


STYLES = {
    "12 Bar w 16ths": style("Blues", 12, [[lane(HH, "xx" * 12, 75), lane(KICK, "x..........." * 2, 95),
                                            lane(SNARE, "......x.....x.....x....." , 90)]] * 4),
    "12 Bar w closeout": style("Rock", 12, twelve_bar_closeout()),
    "2-Step": style("Country & Western", 2, [[lane(KICK, "x...", 95), lane(SNARE, "..x.", 85), lane(HH, "xxxx", 70)]]),
    "3 And 4 And": style("Pop", 4, [rock(snare="....x.x.")]),
    "4 Bar w 4ths #1": style("Rock", 4, [rock(hat="x.x.x.x.")] * 3 + [fill(crash=True)]),
    "4 Bar w 4ths #2": style("Rock", 4, [rock(hat="x.x.x.x.", kick="x..xx...")] * 3 + [fill("....xxxx")]),
    "50 Ways": style("Pop", 4, [[lane(HH, "xxxxxxxxxxxxxxxx", 75), lane(SNARE, "..x..x.x..x..x.x", 70),
                                 lane(KICK, "x.....x...x.....", 95), lane(LTOM, "............x...", 85)]]),
    "6 Bar w 8ths": style("Rock", 6, [[lane(HH, "x" * 6, 75), lane(KICK, "x.....", 95), lane(SNARE, "...x..", 90)]] * 2),
    "8 Bar Shuffle": style("Blues", 4, [shuffle()] * 7 + [shuffle(snare_beats=(1, 2, 3))]),
    "Ballad": style("Pop", 4, [rock(snare="....x...", kick="x.....x.")]),
    "Ballad Basic": style("Pop", 4, [[lane(HH, "xxxxxxxx", 70), lane(KICK, "x.......", 90), lane(STICK, "....x...", 80)]]),
    "Ballad groove #1": style("Pop", 4, [rock(kick="x.....x.", snare="..x...x.", vel=80)] * 2),
    "Ballad groove #2": style("Pop", 4, [rock(kick="x..x....", snare="..x...x.", vel=80)] * 2),
    "Ballad groove #3": style("Pop", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x.........x.....", snare="....x.......x...", vel=75)] * 2),
    "Ballad groove #4": style("Rhytm & Blues", 12, [[lane(HH, "x" * 12, 70), lane(KICK, "x.....x.x...", 90), lane(SNARE, "...x.....x..", 85)]] * 2),
    "Ballad Intro": style("Pop", 4, [[lane(RIDE, "x.x.x.x.", 70), lane(KICK, "x.......", 85)], [lane(RIDE, "x.x.x.x.", 70), lane(KICK, "x...x...", 85), lane(SNARE, "......xx", 80)]]),
    "Ballad power groove": style("Rock", 4, [rock(hat="x.x.x.x.", hat_key=RIDE, kick="x..x.x..", vel=100)] * 2),
    "Ballad Salad": style("Pop", 4, [rock(hat="x.xxx.xx", kick="x.....x.", vel=80), rock(hat="x.xxx.xx", kick="x..x....", vel=80)]),
    "Bassa Nova 1": style("Latin", 4, [[lane(STICK, "x..x..x...x..x..", 80), lane(KICK, "x..xx..xx..xx..x", 85), lane(HH, "x.x.x.x.x.x.x.x.", 65)],
                                        [lane(STICK, "..x..x..x..x....", 80), lane(KICK, "x..xx..xx..xx..x", 85), lane(HH, "x.x.x.x.x.x.x.x.", 65)]]),
    "Batucada Samba": style("Latin", 2, [[lane(KICK, "x..x", 100), lane(SNARE, "xoxx", 80), lane(TAMB, "xxxx", 75), lane(OCUICA, "..x.", 85)]] * 2),
    "Blues #1": style("Blues", 4, [shuffle()]),
    "Blues #2": style("Blues", 4, [shuffle(key=RIDE)] * 2),
    "Carnivale!": style("Caribbean", 2, [[lane(KICK, "x..x", 100), lane(SNARE, ".x.x", 85), lane(COWBELL, "xxxx", 80), lane(HTIMB, "...x", 90)]] * 2),
    "Chunka": style("Rock & Roll", 4, [rock(hat="xxxxxxxx", kick="x.x.x.x.", snare="..x...x.")]),
    "Click 2_4": style("Rock", 2, click(2)),
    "Click 2_4 with divisi": style("Rock", 2, click(2, divisi=True)),
    "Click 3_4": style("Rock", 3, click(3)),
    "Click 3_4 with divisi": style("Rock", 3, click(3, divisi=True)),
    "Click 4_4": style("Rock", 4, click(4)),
    "Click 4_4 with divisi": style("Rock", 4, click(4, divisi=True)),
    "Click 4_4 with downbeat": style("Rock", 4, click(4, downbeat=True)),
    "Click 6_8 (in 2)": style("Rock", 6, [[lane(LWOOD, "x..x..", 85, 3000)]]),
    "Conga Songo": style("AfroCuban", 4, [[lane(OCONGA, "..x..x.x..x..x.x", 85), lane(MCONGA, "x...x...x...x...", 75), lane(KICK, "...x......x.....", 90)]] * 2),
    "Cool Ride": style("Easy Jazz", 4, [swing()]),
    "Country Shuffle": style("Country & Western", 4, [shuffle(key=SNARE)]),
    "Country Two And": style("Country & Western", 4, [[lane(KICK, "x...x...", 95), lane(SNARE, "..x...x.", 85), lane(HH, "xxxxxxxx", 70)]]),
    "Cuica Samba": style("Latin", 2, [[lane(KICK, "x..x", 95), lane(OCUICA, "x.x.", 85), lane(MCUICA, ".x.x", 80), lane(TAMB, "xxxx", 70)]] * 2),
    "Disco 12": style("Disco", 12, [[lane(KICK, "x..x..x..x..", 100), lane(SNARE, "...x.....x..", 90), lane(OHH, ".x..x..x..x.", 80), lane(HH, "x.xx.xx.xx.x", 70)]]),
    "Disco Down": style("Disco", 4, [[lane(KICK, "x.x.x.x.", 100), lane(CLAP, "..x...x.", 90), lane(OHH, ".x.x.x.x", 80)]]),
    "Dotted Ride": style("Contemp Jazz", 4, [[lane(RIDE, "x..xx..xx..xx..x", 80), lane(PEDAL, "....x.......x...", 70)]]),
    "Double Metal": style("Rock", 4, [[lane(KICK, "xxxxxxxxxxxxxxxx", 100), lane(SNARE, "....x.......x...", 105), lane(CRASH, "x...x...x...x...", 90)]]),
    "Double Time": style("Rock", 4, [rock(hat="xxxxxxxx", kick="x.x.x.x.", snare=".x.x.x.x")]),
    "Down Town": style("Rhytm & Blues", 4, [rock(hat="x.x.x.x.x.x.x.x.", kick="x.....x...x.....", snare="....x.......x...")] * 2),
    "Drivin' Groove": style("Rock", 4, [rock(hat="xxxxxxxx", hat_key=RIDE, kick="x..xx...", vel=100)]),
    "Easy Swing": style("Swing", 4, [swing(kick="x.....x.....")]),
    "Eighth Triplets": style("Rock", 4, [[lane(HH, "xxx" * 4, 75), lane(KICK, "x.....x.....", 95), lane(SNARE, "...x.....x..", 90)]]),
    "Five on the Floor": style("Contemp Jazz", 5, five_on_the_floor()),
    "Four And": style("Pop", 4, [rock(snare="......xx")]),
    "Foxy Trot": style("Ballroom Standard", 4, [[lane(KICK, "x.x.", 85), lane(SNARE, ".x.x", 70), lane(PEDAL, ".x.x", 60)]]),
    "Funk 'n Drive": style("Rhytm & Blues", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x..x..x...x..x..", snare="....x..x.x..x...")]),
    "Half Time Funk": style("Rhytm & Blues", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x.x.......x..x..", snare="........x.......")] * 2),
    "Hard Rockin 16ths": style("Rock", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x.x...x.x.x...x.", snare="....X.......X...", vel=100)]),
    "HiHat Ka-Chunk": style("Rock & Roll", 4, [[lane(HH, "x.x.x.x.", 80), lane(OHH, ".x.x.x.x", 85), lane(KICK, "x...x...", 95)]]),
    "HipHop": style("Rap", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x..x......x.....", snare="....x.......x...", vel=95)] * 2),
    "Intro #1": style("Rock", 4, [fill("xxxxxxxx", crash=False)]),
    "Intro #2": style("Rock", 4, [[lane(SNARE, "xxxxxxxx", 85), lane(KICK, "x...x...", 95)], fill(crash=True)]),
    "Intro #3": style("Rock", 4, [[lane(HH, "x.x.x.x.", 80)], [lane(HH, "xxxxxxxx", 80), lane(SNARE, "......xx", 90)]]),
    "Jazz Waltz": style("Contemp Jazz", 3, jazz_waltz()),
    "Jazzy Ride": style("Contemp Jazz", 4, [swing(snare="........x..x")]),
    "Laid Back": style("Pop", 4, [rock(hat="x.x.x.x.", kick="x.......", snare="....x...", vel=75)]),
    "Laid Back Country": style("Country & Western", 4, [[lane(KICK, "x...x...", 85), lane(STICK, "..x...x.", 75), lane(HH, "x.x.x.x.", 65)]]),
    "Mambo": style("Latin", 4, [[lane(COWBELL, "x.x.x.x.", 90), lane(CLAVES, "x..x..x.", 85), lane(OCONGA, "...x..x.", 85), lane(KICK, "...x...x", 90)],
                                 [lane(COWBELL, "x.x.x.x.", 90), lane(CLAVES, "..x.x...", 85), lane(OCONGA, "...x..x.", 85), lane(KICK, "...x...x", 90)]]),
    "Mo' Town Yo' Town": style("Rhytm & Blues", 4, [[lane(TAMB, "xxxxxxxx", 75), lane(SNARE, "x.x.x.x.", 85), lane(KICK, "x.x.x.x.", 90)]]),
    "Moving Triple": style("Waltz", 3, [waltz(hat="xxxxxx")]),
    "New Country Beat": style("New Country", 4, [rock(hat="xxxxxxxx", kick="x..xx...", snare="..x...x.")] * 2),
    "New Skiffle": style("New Country", 4, [[lane(SNARE, "xxxxxxxxxxxxxxxx", 65), lane(KICK, "x...x...x...x...", 90)]]),
    "Offbeat Cymbal": style("Pop", 4, [[lane(OHH, ".x.x.x.x", 80), lane(KICK, "x...x...", 95), lane(SNARE, "..x...x.", 85)]]),
    "One And Ah": style("Pop", 4, [rock(kick="xx.x....")]),
    "One Two 3": style("Waltz", 3, [waltz(kick="xx.", snare="..x")]),
    "Push Feel": style("Rock", 4, [rock(kick="x.....xx", snare="..x...x.")]),
    "Quad Time": style("Rock", 8, [rock(hat="xxxxxxxxxxxxxxxx", kick="x...x...x...x...", snare="..x...x...x...x.")]),
    "Quarter Cows": style("Rock & Roll", 4, [[lane(COWBELL, "xxxx", 85), lane(KICK, "x.x.", 95), lane(SNARE, ".x.x", 90)]]),
    "Quarter Triplets": style("Contemp Jazz", 4, [[lane(RIDE, "x.x.x.", 85), lane(KICK, "x.....", 90), lane(SNARE, "...x..", 80)]]),
    "Ride Swing": style("Swing", 4, [swing(ride=RIDE)]),
    "Ride with claps": style("Dance", 4, [[lane(RIDE, "xxxxxxxx", 80), lane(CLAP, "..x...x.", 95), lane(KICK, "x.x.x.x.", 100)]]),
    "Ride with claps and closeout": style("Dance", 4, [[lane(RIDE, "xxxxxxxx", 80), lane(CLAP, "..x...x.", 95), lane(KICK, "x.x.x.x.", 100)]] * 3
                                          + [[lane(CRASH, "x.......", 110, 4000), lane(CLAP, "..x.xxxx", 95), lane(KICK, "x.x.x.x.", 100)]]),
    "Rock Fill #1": style("Rock", 4, [fill()]),
    # A flam: the grace note of length 0 sounds as the shortest note.
    "Rock Fill #2": style("Rock", 4, [fill("xxxxxxxx", kick="x...x...", crash=True) + [lane(SNARE, "x.......", 60, 0)]]),
    "Simple Shuffle": style("Blues", 4, [shuffle()]),
    "Skiffle": style("Rock & Roll", 4, [[lane(SNARE, "xxxxxxxx", 70), lane(KICK, "x...x...", 90)]]),
    "Steady": style("Pop", 4, [rock()]),
    "Steppin' Out": style("Rock & Roll", 4, [rock(hat="x.x.x.x.", kick="x.xx.xx.")]),
    "Straight 16ths": style("Rock", 4, [rock(hat="x" * 16, kick="x.......x.......", snare="....x.......x...")]),
    "Straight 2 and 4": style("Rock", 4, [rock(hat="x.x.x.x.", kick="x...x...", snare="..x...x.")]),
    "Straight 3": style("Waltz", 3, [waltz(hat="x.x.x.")]),
    "Straight 8ths": style("Rock", 4, [rock()]),
    "Straight Country": style("Country & Western", 4, [[lane(KICK, "x...x...", 95), lane(SNARE, "..x...x.", 85), lane(RIDE, "xxxxxxxx", 70)]]),
    "Straight four": style("Rock", 4, [[lane(KICK, "xxxx", 100), lane(SNARE, ".x.x", 90), lane(HH, "xxxx", 75)]]),
    "Straight Shuffle": style("Blues", 4, [shuffle(key=RIDE)]),
    "Straight Swing": style("Swing", 4, [swing(kick="x..x..x..x..")]),
    "Straightahead": style("Triad Jazz", 4, [swing(snare="..........x.")]),
    "Super Funk": style("Rhytm & Blues", 4, [rock(hat="xxxxxxxxxxxxxxxx", kick="x..x..x.x.x....x", snare="....x..x.x..x..x", vel=100)] * 2),
    "Sweet 16 Cha-cha": style("Ballroom Latin", 4, cha_cha()),
    "Swing": style("Swing", 4, [swing()]),
    "Swingin Hat": style("Swing", 4, [swing(ride=HH)]),
    "Swingin'": style("Swing", 4, [swing(kick="x.....x.....", snare=".....x.....x")]),
    "Take Three": style("Contemp Jazz", 3, [[lane(RIDE, "x..x.xx..", 80), lane(KICK, "x........", 85), lane(SNARE, "......x..", 70)]]),
    "Three And": style("Pop", 4, [rock(snare="....xx..")]),
    "Train brush": style("Country & Western", 4, [[lane(SNARE, "xoxoxoxoxoxoxoxo", 80), lane(KICK, "x...x...x...x...", 85)]]),
    "Triple 2and3": style("Waltz", 3, [waltz(kick="x..", snare=".x.", hat=".x.x.x")]),
    "Triple Hi Hat": style("Waltz", 3, [[lane(HH, "xxxxxx", 75), lane(KICK, "x.....", 90)]]),
    "Triple Snare": style("Waltz", 3, [[lane(SNARE, "xxx", 80), lane(KICK, "x..", 90)]]),
    "Two Four": style("Rock", 2, [[lane(KICK, "x.", 95), lane(SNARE, ".x", 90), lane(HH, "xx", 75)]]),
    "Walzin'": style("Waltz", 3, [waltz(hat="x.x.x.")] * 3 + [waltz(kick="x..", snare="xxx")]),
}

# Rows the program's documentation names: (genre, beats, measures, steps).
KNOWN = {
    "Click 4_4": ("Rock", 4, 1, 4),
    "Click 6_8 (in 2)": ("Rock", 6, 1, 2),
    "12 Bar w closeout": ("Rock", 12, 4, 67),
    "Five on the Floor": ("Contemp Jazz", 5, 4, 107),
    "Jazz Waltz": ("Contemp Jazz", 3, 12, 79),
    "Sweet 16 Cha-cha": ("Ballroom Latin", 4, 16, 494),
    "Walzin'": ("Waltz", 3, 4, 22),
}


def encode(genre, beats, measures, steps):
    data = b"QVDP" + struct.pack("<HBHHI", 1, genre, beats, measures, len(steps))
    for measure, beat, offset, key, length, velocity in steps:
        data += struct.pack("<HBHBHB", measure, beat, offset, key, length, min(velocity, 255))
    return data


def build():
    if len(STYLES) != 104:
        raise SystemExit("%d styles, not 104" % len(STYLES))
    for name, (genre, beats, measures, count) in KNOWN.items():
        g, b, m, steps = STYLES[name]
        if (GENRES[g], b, m, len(steps)) != (genre, beats, measures, count):
            raise SystemExit("%s: %s" % (name, (GENRES[g], b, m, len(steps))))
    return {name + ".qvd": encode(*value) for name, value in STYLES.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="FOLDER")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    files = build()
    if args.check:
        present = sorted(f for f in os.listdir(args.check) if f.endswith(".qvd"))
        if present != sorted(files):
            return 1
        for name, data in files.items():
            with open(os.path.join(args.check, name), "rb") as f:
                if f.read() != data:
                    return 1
        return 0
    os.makedirs(args.output, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(args.output, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
