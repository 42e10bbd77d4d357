// How a MIDI pitch is written in a key: its diatonic step, octave and
// accidental, from a table of the 12 pitch classes in the 15 keys from
// seven flats to seven sharps.
#pragma once

namespace qv {

// Accidental kinds of a spelled pitch, as the score's accidental bytes
// code them (0: none).
inline constexpr int SPELL_DOUBLE_FLAT = 0x30;
inline constexpr int SPELL_FLAT = 0x20;
inline constexpr int SPELL_SHARP = 0x80;
inline constexpr int SPELL_DOUBLE_SHARP = 0xC0;

struct SpelledPitch {
    // MIDI octave (middle C, pitch 60, is in octave 5) of the written note.
    int octave = 0;
    // 0 = C ... 6 = B.
    int step = 0;
    int accidental = 0;
};

// The spelling of a pitch (taken into 0..127) in a key: key kind 0x20 for
// flats, 0x80 for sharps, anything else for the key without accidentals;
// the count is taken into 0..7. A pitch spelled across the octave boundary
// (B sharp for a C, C flat for a B) gets the octave of its written step, so
// that the written note sounds the pitch.
SpelledPitch SpellPitch(int nPitch, int nKeyKind, int nKeyCount);

} // namespace qv
