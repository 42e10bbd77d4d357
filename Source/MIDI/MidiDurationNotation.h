// How the timed notes of one voice of a MIDI measure are written in a score
// measure: rests for the gaps, plain or dotted values that respect the beat
// grid tied together, tuplet groups and lyrics. Everything is measured in
// notation units of 1/512 whole note and read from the nominal times.
#pragma once

#include <string>
#include <vector>

namespace qv {

// A whole note in notation units.
inline constexpr int NOTATION_WHOLE = 512;
// The shortest value the score writes (a 128th); a length with no bit from
// this one up to the longa's is not a note value.
inline constexpr int NOTATION_SHORTEST = 4;
// The longest value the score writes: a longa, four whole notes.
inline constexpr int NOTATION_LONGEST = 4 * NOTATION_WHOLE;

// One event of a voice, in nominal ticks from the system start.
struct MidiNotationEvent {
    enum Kind { NoteOn, NoteEnd, Lyric };
    Kind kind = NoteOn;
    int time = 0;
    // Note-on: nominal duration. A note tied on into the next measure has
    // no end event here.
    int duration = 0;
    int pitch = 60;
    std::string text;
};

// The measure the voice is written into.
struct MidiNotationMeasure {
    // Ticks of one beat (division x 4 / denominator).
    int beatTicks = 480;
    int denominator = 4;
    int systemLength = 1920;

    int UnitsPerBeat() const { return NOTATION_WHOLE / denominator; }
    // A time in ticks as units, truncated.
    int TimeUnits(int nTicks) const;
    // A duration in ticks as units, truncated.
    int DurationUnits(int nTicks) const;
};

// What the score side does with the written values. Positions and lengths
// are notation units from the measure start; a handle below 0 means nothing
// was inserted.
class IMidiNotationSink {
public:
    virtual ~IMidiNotationSink() = default;
    virtual int InsertNote(int nPitch, int nStart, int nLength, int nVoice) = 0;
    virtual int InsertRest(int nStart, int nLength, int nVoice) = 0;
    virtual void InsertMeasureRest() = 0;
    virtual void Tie(int nFrom, int nTo) = 0;
    virtual void CreateTuplet(int nFirst, int nLast, int nVoice, int nNormal, int nActual) = 0;
    // Lyric line 0 at a position, with the separator written after it.
    virtual void SetLyric(int nStart, const std::string& text, char separator) = 0;
};

// The first and last score note written for one MIDI note (-1: none).
struct MidiNotePieces {
    int first = -1;
    int last = -1;
};

// One unbroken run of set bits: a plain or dotted value.
bool IsSimpleNoteValue(int nUnits);
// A simple value the score holds: a longa, dotted or not, at the longest.
bool IsWritableValue(int nUnits);
// nValue when it is a multiple of nGrid, else the next multiple above it.
int CeilToGrid(int nValue, int nGrid);
// A value in units on the grid of the shortest written value, halves going
// down, so that no piece reaches the score that it cannot write.
int SnapToWritable(int nUnits);

// Whether a note of nominal duration nTicks is a tuplet member, with
// x = unitsPerBeat / beatTicks. On success the ratio (normal count, actual
// count) and the untupled length in units. A unit shorter than the shortest
// written value is refused: such notes are written one by one instead.
bool DetectTuplet(int* pNormal, int* pActual, int* pUnit, float x, int nTicks);

// Writes one voice (0..3) of a measure; answers the pieces of every note-on
// in event order. nTransposition is subtracted from every pitch.
std::vector<MidiNotePieces> NotateVoice(const std::vector<MidiNotationEvent>& events,
                                        const MidiNotationMeasure& measure, IMidiNotationSink& sink, int nVoice,
                                        int nTransposition);

} // namespace qv
