// The performance of the notation in the score's MIDI model: articulations
// (accents, staccato, tenuto), ornaments (trill, mordents, turn, tremolo,
// glissando, arpeggio), dynamics (crescendo) and tempo changes (fermata,
// accelerando) turn the written notes of a measure into performed times,
// lengths and velocities, added notes and tempo events; while the
// application asks for it, each chord also sends its loudness as the
// modulation wheel.
//
// The written values stay as the nominal ones; everything a modifier adds
// carries its note group (MidiNoteGroup.h), so that a file written for
// notation programs (mode 1) plays the notes as written and a performed
// file (mode 0) carries the effects. The crescendo is the exception: it
// sets the nominal velocities too.
//
// The planners below are the arithmetic of each modifier in ticks; the
// Apply functions read the score and place the result in the model.
#pragma once

#include <vector>

namespace qv {

class CMeasure;
class CMidiMeasure;
class CMidiPart;
class CMidiSystem;

// The trill rate that stands in for one of 0 (a file can hold it, the trill
// dialog cannot make it): the default rate of a new trill.
inline constexpr int kDefaultMidiTrillRate = 8;

// One performed note of an ornament: its start from the written note's
// start, its length, and its step from the written pitch (0 the written
// pitch, +1 the upper and -1 the lower neighbour). The first note is the
// written note itself, shortened.
struct MidiOrnamentNote {
    int nStart;
    int nLength;
    int nStep;
    bool operator==(const MidiOrnamentNote&) const = default;
};

// Staccato keeps p percent of the length, tenuto adds p percent; never
// below 1 tick.
int PerformStaccatoLength(int nLength, int nPercent);
int PerformTenutoLength(int nLength, int nPercent);
// An accent adds p percent of the velocity, held in 0-127.
int PerformAccentVelocity(int nVelocity, int nPercent);
// A note under a slur starting at nStart sounds p percent longer (a
// negative p: as long as before), but never past nEnd, where the slur's
// last note stops sounding. 0 or below when it cannot sound at all.
int PerformSlurLength(int nLength, int nPercent, int nStart, int nEnd);

// A trill of the rate (notes a quarter, pairs of main and upper note) over
// a written note of nLength ticks at nDivision ticks a quarter: notes of
// equal length from the main note on, alternating with the upper one, the
// last one lengthened to the written end. A rate of 0 or below plays at
// kDefaultMidiTrillRate. The written note alone when no alternation fits.
std::vector<MidiOrnamentNote> PlanMidiTrill(int nRate, int nLength, int nDivision);
// Main, neighbour, main in 1/8, 1/8 and the rest of the length (lower
// neighbour for the inverted mordent); the written note alone below 8 ticks.
std::vector<MidiOrnamentNote> PlanMidiMordent(int nLength, bool bInverted);
// Main, lower, main, upper, main in fifths of the length (the remainder
// silent); the written note alone below 5 ticks.
std::vector<MidiOrnamentNote> PlanMidiTurn(int nLength);
// Repeats of the written pitch every division / 2^strokes ticks, each
// sounding two thirds of its slot; the written note alone when the length
// does not pass one slot, or when so many strokes would sound for less
// than a tick.
std::vector<MidiOrnamentNote> PlanMidiTremolo(int nLength, int nStrokes, int nDivision);
// A tremolo between two written notes, the second starting where the first
// ends: strokes of division / 2^strokes ticks alternate from the first note
// to the second and back (nStep 0 the first note's pitch, 1 the second's),
// each sounding two thirds of its slot, over both lengths. The first entry
// is the first note itself, shortened; the last is the second note, moved
// to the last stroke. Empty (both notes as written) when no stroke fits or
// a stroke would sound for less than a tick.
std::vector<MidiOrnamentNote> PlanMidiTwoNoteTremolo(int nFirstLength, int nSecondLength, int nStrokes,
                                                     int nDivision);

// A glissando from the start note's pitch to the end note's over nSpan
// ticks: the start note's new length, then the chromatic steps between
// the two pitches with their starts (from the start note's), lengths and
// velocities stepping from the start velocity toward the end one. Empty
// when the pitches are neighbours or the span is not positive.
struct MidiGlissandoStep {
    int nStart;
    int nLength;
    int nPitch;
    int nVelocity;
    bool operator==(const MidiGlissandoStep&) const = default;
};
std::vector<MidiGlissandoStep> PlanMidiGlissando(int nStartPitch, int nEndPitch, int nStartVelocity,
                                                 int nEndVelocity, int nSpan);

// The starts of an arpeggio's notes (pitches in playing order) that all
// start at 0 and share nCommonLength ticks: each new pitch starts
// spread/128 of the length divided among the pitches later. Empty when the
// arpeggio does not act (one pitch, or no delay).
std::vector<int> PlanMidiArpeggio(const std::vector<int>& pitches, int nCommonLength, int nSpread);

// The tempo events of an accelerando (or ritardando) from a to b over the
// base tempo in quarters a minute, ramping from the start to the end
// percentage in ten steps, for the column from nColumnStart to nColumnEnd
// (absolute ticks): the grid points of the ramp that fall into it. The last
// one goes back to the base tempo (bRestore) in the column that holds b.
struct MidiTempoStep {
    int nTick;
    int nBpm;
    bool bRestore;
    bool operator==(const MidiTempoStep&) const = default;
};
std::vector<MidiTempoStep> PlanMidiAccelerando(int a, int b, int nBaseBpm, int nStartPercent, int nEndPercent,
                                               int nColumnStart, int nColumnEnd);

// A fermata's tempo: p percent of the tempo, rounded, at least 1.
int PerformFermataTempo(int nBpm, int nPercent);
// The velocity of a crescendo's note at tick t, the crescendo's notes
// running from t0 to t1: a straight line from vs to ve, held in 0-127;
// vs when all its notes start together.
int PerformCrescendoVelocity(int nStartVelocity, int nEndVelocity, int t, int t0, int t1);

// The modulation wheel's 14-bit value for a chord of the velocities: their
// average (truncated) scaled from 0-128 to 0-16383. -1 for no velocity.
int PerformModulationValue(const std::vector<int>& velocities);

// Quarter notes a minute of a tempo in microseconds a quarter, 0 for a
// value that is not positive.
int MidiTempoBpm(int nMicroseconds);

// Applies the note modifiers of the score measure to its freshly filled
// MIDI measure, in the order of their kinds: the chords' loudness as the
// modulation wheel (while application property 1825 is on), crescendo,
// accents, staccato and tenuto, slur, arpeggio, glissando, trill,
// mordents, tremolo, two-note tremolo, turn.
void ApplyMidiPerformance(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure);
// The tempo events of accelerandos and fermatas in the column's control
// measure: those made before go, those the column's score measures ask
// for now are placed again (accelerandos first).
void ApplyMidiColumnTempo(CMidiSystem* pSystem);
// The same for every column of a part.
void ApplyMidiPartTempo(CMidiPart* pPart);

} // namespace qv
