/*
 * Turns a MIDI pitch and a key into a written note by table: the pitch class picks the row, the
 * key signature the column, and the cell holds step and accidental. The octave is first that of
 * the sounding pitch and then moves by one where the spelling crosses from B to C or back. There
 * is no state beyond constants, so calls do not depend on each other.
 */
#include "MIDI/PitchSpelling.h"

#include <algorithm>

namespace qv {

namespace {

// SpellPitch returns these values as the step, 0 for C to 6 for B, so their order is part of the
// result.
enum Step { C, D, E, F, G, A, B };
enum Accidental { bb, b, n, s, ss };

struct Cell {
    unsigned char step;
    unsigned char accidental;
};

// Rows: pitch classes C to B; columns: keys from seven flats (0) over the
// key without accidentals (7) to seven sharps (14).
constexpr Cell kSpelling[12][15] = {
    {{D, bb}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {C, n}, {B, s}, {C, n}, {B, s}, {B, s}},
    {{D, b}, {D, b}, {D, b}, {D, b}, {D, b}, {D, b}, {C, s}, {D, b}, {C, s}, {C, s}, {C, s}, {C, s}, {C, s}, {C, s}, {C, s}},
    {{E, bb}, {D, n}, {E, bb}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {D, n}, {C, ss}, {D, n}},
    {{E, b}, {E, b}, {E, b}, {E, b}, {E, b}, {E, b}, {E, b}, {E, b}, {D, s}, {E, b}, {D, s}, {D, s}, {D, s}, {D, s}, {D, s}},
    {{F, b}, {F, b}, {F, b}, {E, n}, {F, b}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}, {E, n}},
    {{F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {F, n}, {E, s}, {F, n}, {E, s}, {E, s}, {E, s}},
    {{G, b}, {G, b}, {G, b}, {G, b}, {G, b}, {F, s}, {G, b}, {F, s}, {F, s}, {F, s}, {F, s}, {F, s}, {F, s}, {F, s}, {F, s}},
    {{G, n}, {A, bb}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {G, n}, {F, ss}, {G, n}, {F, ss}},
    {{A, b}, {A, b}, {A, b}, {A, b}, {A, b}, {A, b}, {A, b}, {G, s}, {A, b}, {G, s}, {G, s}, {G, s}, {G, s}, {G, s}, {G, s}},
    {{B, bb}, {B, bb}, {A, n}, {B, bb}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {A, n}, {G, ss}},
    {{B, b}, {B, b}, {B, b}, {B, b}, {B, b}, {B, b}, {B, b}, {B, b}, {B, b}, {A, s}, {B, b}, {A, s}, {A, s}, {A, s}, {A, s}},
    {{C, b}, {C, b}, {C, b}, {C, b}, {B, n}, {C, b}, {B, n}, {B, n}, {B, n}, {B, n}, {B, n}, {B, n}, {B, n}, {B, n}, {B, n}},
};

// Indexed by Accidental, so both must keep the same order: b is 1 and gives SPELL_FLAT.
constexpr int kAccidentalFlags[] = {SPELL_DOUBLE_FLAT, SPELL_FLAT, 0, SPELL_SHARP, SPELL_DOUBLE_SHARP};

} // namespace

SpelledPitch SpellPitch(int nPitch, int nKeyKind, int nKeyCount)
{
    const int pitch = std::clamp(nPitch, 0, 127);
    const int count = std::clamp(nKeyCount, 0, 7);
    // Three flats give column 4, two sharps column 9. For any other key kind the count is ignored.
    const int column = nKeyKind == SPELL_FLAT ? 7 - count : nKeyKind == SPELL_SHARP ? 7 + count : 7;
    const Cell& cell = kSpelling[pitch % 12][column];
    SpelledPitch spelled;
    // Pitch 60 in seven sharps is B sharp, so octave 5 becomes 4; pitch 59 in seven flats is C
    // flat, so 4 becomes 5.
    spelled.octave = pitch / 12;
    spelled.step = cell.step;
    spelled.accidental = kAccidentalFlags[cell.accidental];
    // B sharp is written in the octave below its C, C flat in the one above its B.
    if (pitch % 12 <= 1 && cell.step == B)
        --spelled.octave;
    else if (pitch % 12 >= 10 && cell.step == C)
        ++spelled.octave;
    return spelled;
}

} // namespace qv
