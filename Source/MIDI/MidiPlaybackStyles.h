// Playback styles: ways of playing a whole score that make it sound less
// mechanical, applied to each measure of the score's MIDI model before its
// note groups (accents, trills ...). They change only what is performed:
// the written times, lengths and velocities stay as the score has them.
// Swing plays pairs of beamed eighths long-short (two thirds and one
// third of the pair); the randomiser moves each note's start and velocity
// a little at random. A score document switches each on and off, as one
// undo step, through its properties.
#pragma once

namespace qv {

class CMeasure;
class CMidiMeasure;

struct MidiPlaybackStyles {
    bool bSwing = false;
    bool bRandom = false;
    int nTimeAmount = 5;     // ticks at most, 1..50
    int nVelocityAmount = 15; // percent of 127 at most, 1..50
    bool operator==(const MidiPlaybackStyles&) const = default;
};

// The document properties that hold the styles.
inline constexpr int kPropSwingStyle = 8322;
inline constexpr int kPropRandomStyle = 8323;
inline constexpr int kPropRandomTime = 8324;
inline constexpr int kPropRandomVelocity = 8326;

// A swung pair: the first eighth lasts 4/3 of its length and the second
// starts by the difference later and lasts 2/3 of its own (60 + 60 become
// 80 + 40, the second starting 20 later).
struct MidiSwingPair {
    int nFirstLength;
    int nSecondLength;
    int nShift;
    bool operator==(const MidiSwingPair&) const = default;
};
MidiSwingPair PlanMidiSwing(int nFirstLength, int nSecondLength);

// The randomiser's changes for draws u in [-1, 1): the time moves by
// s x u^2 x amount ticks (s the sign of u, +1 for 0), towards 0 more
// often than not; the velocity by 1.27 x u^2 x amount the other way
// (s -1 for u = 0, so that 0 changes nothing).
int PerformRandomTimeOffset(double u, int nAmount);
int PerformRandomVelocityChange(double u, int nAmount);
// The next draw of the shared generator, in [-1, 1); Seed starts it from
// the clock, as switching the randomiser on does.
double DrawMidiRandom();
void SeedMidiRandom();

// The model's styles applied to the freshly filled MIDI measure of the
// score measure (the performance fill calls it first).
void ApplyMidiPlaybackStyles(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure);

} // namespace qv
