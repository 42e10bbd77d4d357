// The link from a score to its MIDI model: building the model's parts,
// tracks, columns and measures from the score's, turning note heads into
// MIDI notes (ties chained across bar lines), tempo marks into tempo events
// and time signatures into the columns' metra, and bringing the measures
// that a score edit touched up to date again.
//
// Score times count 43008 ticks a quarter; every time is converted with the
// target measure's ScoreToMidiTicks. Performed values always follow from
// the score: a measure that is brought up to date is emptied and filled
// again from its score measure.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CMeasure;
class CMidi;
class CMidiChunk;
class CMidiControlEvent;
class CMidiInstrument;
class CMidiLyricText;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiProgramChange;
class CProgramChangeChunk;
class CMidiSystem;
class CMidiTempo;
class CMidiTrackEvent;
class CMidiTrack;
class CMultiOperation;
class CNoteBaseChunk;
class CPart;
class CScore;
class CStaff;
class CSystem;
class CVerticalEventChunk;
class IControlChange;
class ITempoChange;
class CMeasureChunk;

// The program-wide score synchronisation switch: while it is clear the
// builders leave the model as it is (the MIDI-to-score conversion clears it
// while it builds a score). Set when a model is attached to a score.
bool IsScoreSyncEnabled();
void SetScoreSyncEnabled(bool bEnabled);

// Rebuilds the whole model from the score: the initial tempo from the
// score's default tempo, then one part per score part. False, and a model
// without parts, for a score without parts or a part that cannot be filled.
bool BuildMidiFromScore(CScore* pScore, CMidi* pMidi);

// A part's columns (one per score system) and one track per ordinary staff
// (ossia staves have none), each filled from its staff.
bool FillMidiPart(CPart* pScorePart, CMidiPart* pPart);
bool FillMidiTrack(CStaff* pStaff, CMidiTrack* pTrack);
// The notes, tempo events and column metrum of one score measure.
bool FillMidiMeasure(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure);
// The column's metrum (4/4 without a time signature; a denominator below 1
// takes the numerator), its bar count (a multi-measure rest's count) and
// its lock: a column locked to its time signature lasts the metrum's bars,
// one played as written its longest measure.
void UpdateMidiSystem(const CSystem* pSystem, CMidiSystem* pMidiSystem);

// Creates or updates the MIDI note of a note head in the measure; null when
// measure or note head is missing. The given note unchanged while the
// switch is clear.
CMidiNote* SyncMidiNote(CNoteBaseChunk* pNote, CMidiMeasure* pMeasure, CMidiNote* pMidiNote);
// Whether b continues a's sound: in the same measure b starts where a ends;
// across measures b starts the next measure of the track and a lasts to
// the end of its own.
bool IsTieContinuation(const CMidiNote* pA, const CMidiNote* pB);
// The tempo event of a tempo mark, rate and place; it lives in the first
// measure of its column.
CMidiTempo* SyncMidiTempo(ITempoChange* pTempo, CMeasureChunk* pChunk, CMidiMeasure* pMeasure);

// The program change of a program-change mark in the measure, made or
// updated from the mark (program, time, the staff's instrument of its
// voice) and linked with it.
CMidiProgramChange* SyncMidiProgramChange(CProgramChangeChunk* pChunk, CMidiMeasure* pMeasure);

// The event of a channel pressure, key pressure, pitch bend, meta or
// system-exclusive mark in the measure, made or updated from its words
// (a channel event with the staff's instrument of its voice) and linked
// with it. Null for another chunk, and for a meta mark of the end of track,
// a tempo or a time or key signature: the score keeps those itself.
CMidiTrackEvent* SyncMidiMarkEvent(CMidiChunk* pChunk, CMidiMeasure* pMeasure);

// The lyric event of a vertical event's lyric line in the measure: made or
// updated from the syllable ("_" sounds as no text; a syllable that ends
// its word carries its separator), destroyed with a null answer when the
// line is empty.
CMidiLyricText* SyncLyric(CVerticalEventChunk* pEvent, int nLine, CMidiMeasure* pMeasure, CMidiLyricText* pLyric);

// The controller events of a control source (a controller mark, a pedal
// mark, a long pedal's step or their copies in the staff group) in the
// measure: those it had go, and one is made for each event it answers, at
// its time, with the staff's instrument of its voice, bound to it by index.
// The last one made, null for none (or while the switch is clear).
CMidiControlEvent* SyncMidiControlEvents(IControlChange* pSource, CMidiMeasure* pMeasure);
// A bound controller event takes time, instrument, controller and value of
// its source's event again, where it stands.
void SyncMidiControlEvent(CMidiControlEvent* pEvent);
// The stored score symbol behind a control source: the source itself, or
// for a copy in another staff of a pedal's group the symbol it copies. Null
// for none.
CMeasureChunk* GetControlSymbol(IControlChange* pSource);
// Whether the chunk's tag is one of a symbol that sends controller events.
bool IsControlSourceTag(DWORD nTag);

// Empties the MIDI measure of what the score measure made and fills it
// again; ties into and out of it are chained again.
void ResyncMidiMeasure(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure);
// Asks that the MIDI measure of the score measure be filled again once the
// present step of score atoms has been applied (for measures the atoms do
// not name: a long pedal's steps change one another's roles). Nothing for a
// measure without a MIDI partner.
void RequestMidiMeasureResync(CMeasure* pMeasure);
// After a step of score atoms was applied (done, undone or redone): the
// MIDI measures of the score measures the atoms name are filled again; an
// atom on anything larger than a measure, or one whose measure is gone or
// has no MIDI partner, rebuilds the whole model.
void SyncMidiAfterStep(CMidi* pMidi, const CMultiOperation* pStep);

// A staff's own voice instruments go with the staff: the events of its MIDI
// track that use one of them are given no instrument first, so that none
// is left naming a destroyed instrument.
void ReleaseStaffInstruments(CStaff* pStaff, CMidiInstrument* const* ppInstruments, int nCount);

// Tempo in beats of a note value (duration code, dots) against quarter
// notes per minute, in 32-bit integer arithmetic: (5, 0, 120) is 60,
// (4, 1, 100) is 150; back, (100, 3, 0) is 50.
int ToQuarterNoteTempo(int nCode, int nDots, int nRate);
int FromQuarterNoteTempo(int nQuarterRate, int nCode, int nDots);
// A note value's length with its dots, a quarter being 16384.
int GetNoteValueUnits(int nCode, int nDots);

} // namespace qv
