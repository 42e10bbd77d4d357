// Spelling MIDI pitches in keys: the step, octave and accidental written.
#include "MIDI/PitchSpelling.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(PitchSpellingTest, PitchesAreWrittenAsTheKeyWantsThem)
{
    struct Case {
        int pitch;
        int kind;
        int count;
        int octave;
        int step;
        int accidental;
    };
    const Case cases[] = {
        {60, 0, 0, 5, 0, 0},                      // C in C
        {61, 0, 0, 5, 1, SPELL_FLAT},             // D flat in C
        {66, 0, 0, 5, 3, SPELL_SHARP},            // F sharp in C
        {66, SPELL_FLAT, 1, 5, 4, SPELL_FLAT},    // G flat with one flat
        {62, SPELL_SHARP, 6, 5, 0, SPELL_DOUBLE_SHARP}, // C double sharp with six sharps
        {60, SPELL_FLAT, 7, 5, 1, SPELL_DOUBLE_FLAT},   // D double flat with seven flats
        {67, SPELL_FLAT, 6, 5, 5, SPELL_DOUBLE_FLAT},   // A double flat with six flats
        // Across the octave boundary the written step keeps its octave.
        {60, SPELL_SHARP, 7, 4, 6, SPELL_SHARP},  // B sharp below middle C's octave
        {71, SPELL_FLAT, 7, 6, 0, SPELL_FLAT},    // C flat above B's octave
        // A key kind that is neither flats nor sharps reads as C; counts and
        // pitches out of range are taken to the nearest.
        {66, 0x40, 3, 5, 3, SPELL_SHARP},
        {66, SPELL_SHARP, 9, 5, 3, SPELL_SHARP},
        {200, 0, 0, 10, 4, 0},
        {-5, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SpelledPitch spelled = SpellPitch(c.pitch, c.kind, c.count);
        EXPECT_EQ(spelled.octave, c.octave) << c.pitch << " " << c.kind << " " << c.count;
        EXPECT_EQ(spelled.step, c.step) << c.pitch << " " << c.kind << " " << c.count;
        EXPECT_EQ(spelled.accidental, c.accidental) << c.pitch << " " << c.kind << " " << c.count;
    }
}
