// CTransaction: the one door through which edits reach a document. Code that
// edits opens a level with a label (Begin), hands it atoms (Execute), each
// applied at once, and closes the level (End). Levels nest; when the
// outermost closes, its atoms become one step of the undo history.
//
// Every score document has one recording transaction bound to its history
// and its object-id counter. Loading, importing and other builders of
// scores use standalone transactions, with no history: their changes are
// applied and never become undoable. Undoable setters check HasHistory and
// change objects directly when it is false.
#pragma once

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <vector>

namespace qv {

class CArpeggioChunk;
class CAtomOperation;
class CChanPressureChunk;
class CControlEvChunk;
class CKeyPressureChunk;
class CMetaEvChunk;
class CPitchBendChunk;
class CProgramChangeChunk;
class CSysExEvChunk;
class CClefChunk;
class CCrescendoChunkData;
class CDynaSymbolChunk;
class CExpressionChunk;
class CHairpinChunkData;
class CLongChunkData;
class CLongPedalChunkData;
class CLongTremoloChunkData;
class CLongPedalStepChunk;
class CPedalChunk;
class CKeySignatureChunk;
class CSystem;
class CTimeSignatureChunk;
class CMeasure;
class CMidi;
class CMidiInstrument;
class CMidiMeasure;
class CMidiMetaData;
class CMidiMetaEvent;
class CMidiMetaKeySignature;
class CMidiMetaNumber;
class CMidiMetaSMPTE;
class CMidiNote;
class CMidiPart;
class CMidiTempo;
class CMidiTimeSignature;
class CMidiTrackEvent;
class CMultiOperation;
class COssiaChunkData;
class CNoteChunk;
class CRestChunk;
class CScore;
class CSimpleMeasureChunk;
class CStemChunk;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTempoMarkChunk;
class CTextChunk;
struct MidiMetrum;
class CTempoRubatoChunk;
class CTempoSymbolChunk;
class CUndoHistory;
class IScoreDocument;
class CVerticalEventChunk;

class CTransaction {
public:
    // Without a counter the transaction keeps one of its own, starting at 0.
    CTransaction(IScoreDocument* pDocument, CUndoHistory* pHistory, DWORD* pIdCounter);
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    // A transaction is closed before it goes; one still open drops its step
    // (its atoms stay applied).
    ~CTransaction();

    // Opens a level; the outermost level's label names the step.
    void Begin(int nLabelId);
    // Applies the atom and records it in the open step; takes ownership.
    // False, with the atom destroyed, when no level is open or the atom
    // cannot be applied (nothing was changed then).
    bool Execute(CAtomOperation* pAtom);
    // Closes a level; closing the outermost level records the step in the
    // history (and marks the document modified) when it holds an atom and a
    // history is bound, and drops it otherwise.
    void End();
    // Takes back everything applied since the outermost Begin and closes
    // every level; the document's MIDI model follows the score back, as on
    // Undo. The history and the modified flag are left alone.
    void Rollback();

    // The next id of the counter.
    DWORD NewObjectId();

    // Creation helpers of the notation kinds: each draws a new id (or uses
    // the given one), creates the object through its insertion atom (at
    // once, without one, when the transaction keeps no history) and returns
    // it, or null when it could not be created (with history, no open step).
    // An empty vertical event at the place of the measure.
    CVerticalEventChunk* InsertVerticalEvent(CMeasure* pMeasure, int nPlace);
    // A metronome mark with the given id at the place of the measure.
    CTempoMarkChunk* InsertTempoMark(CMeasure* pMeasure, int nPlace, DWORD nId);
    // A treble clef with the given id at the place of the measure; the
    // staff works out its clefs again.
    CClefChunk* InsertClef(CMeasure* pMeasure, int nPlace, DWORD nId);
    // A key signature without accidentals with the given id, owned by the
    // measure; the staff chains its key signatures again. The measure's key
    // signature afterwards.
    CKeySignatureChunk* InsertKeySignature(DWORD nId, CMeasure* pMeasure);
    // A chord of the duration code in the event's voice slot (-1: the lowest
    // free one). A chord already in the slot is returned as it is; a rest
    // there is deleted first.
    CStemChunk* InsertStem(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode);
    // A rest of the duration code in the slot; null when the slot is taken.
    CRestChunk* InsertRest(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode);
    // A note head at the pitch word in the chord.
    CNoteChunk* InsertNote(CStemChunk* pStem, DWORD nPitchWord);
    // A tablature chord, as InsertStem: a chunk other than a rest already
    // in the slot is returned as it is (null when it is no tablature chord).
    CTabulatureStemChunk* InsertTabStem(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode);
    // A tablature note on the string (fret 0) in the tablature chord.
    CTabulatureNoteChunk* InsertTabNote(CTabulatureStemChunk* pStem, int nString);
    // The same on the string whose line is at the pitch word.
    CTabulatureNoteChunk* InsertTabNoteAtPosition(CTabulatureStemChunk* pStem, DWORD nPitchWord);
    // A common-time signature with the id, owned by the system and governing
    // the rest of the run it splits; the system's time signature afterwards
    // (the one it owned already when it had one).
    CTimeSignatureChunk* InsertTimeSignature(CSystem* pSystem, DWORD nId);
    // A dynamics spanner of the data tag ('cre-' or 'dyn-') and subtype on
    // the staff of measure A, from x A to x B of measure B. It opens no step.
    CLongChunkData* CreateDynamicsSpannerUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB,
                                                  DWORD nDataTag, int nSubtype);
    CCrescendoChunkData* CreateCrescendoUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB,
                                                 int nSubtype);
    CHairpinChunkData* CreateHairpinUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB,
                                             int nSubtype);
    // An ossia range ('oss-' with its markers 'oss[' and 'oss]', three
    // consecutive new ids) on the staff of measure A, from x A to x B of
    // measure B. It opens no step; null without a staff.
    CLongChunkData* InsertOssiaSpanner(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB);
    // A simple symbol of the tag and subtype at x of the measure, through
    // its atom with a history, directly without; null when the tag is no
    // simple kind.
    CSimpleMeasureChunk* InsertSimpleMeasureChunk(CMeasure* pMeasure, DWORD nTag, int nSubtype, int x);
    // A dynamics mark of the level; an expression without words. The
    // callers open the step.
    CDynaSymbolChunk* InsertDynamicsSymbol(CMeasure* pMeasure, int nLevel, int x);
    CExpressionChunk* InsertExpression(CMeasure* pMeasure, int x);
    // A text (one empty line, style 0) or rehearsal mark at the place of the
    // measure; the caller's step gives it its lines.
    CTextChunk* InsertText(CMeasure* pMeasure, int nPlace);
    CTextChunk* InsertRehearsalMark(CMeasure* pMeasure, int nPlace);
    // MIDI event chunks with the given id and event words (the voice -1 for
    // meta and system-exclusive events); each is created through the
    // insertion atom, so a step must be open (a meta event alone is made at
    // once without a history). Null when the chunk cannot be made or its
    // data bytes are more than a record holds.
    CMetaEvChunk* InsertMetaEvent(CMeasure* pMeasure, DWORD nId, int nMetaType, int nTime,
                                  const std::vector<BYTE>& bytes);
    CMetaEvChunk* InsertMetaText(CMeasure* pMeasure, DWORD nId, int nMetaType, int nTime, const CString& strText);
    CSysExEvChunk* InsertSysEx(CMeasure* pMeasure, DWORD nId, int nData1, int nTime, const std::vector<BYTE>& bytes);
    CPitchBendChunk* InsertPitchBend(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nValue);
    // At the x of the time between the measure's events.
    CProgramChangeChunk* InsertProgramChange(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nProgram);
    CChanPressureChunk* InsertChannelPressure(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nPressure);
    CKeyPressureChunk* InsertKeyPressure(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nPressure,
                                         int nKey);
    CControlEvChunk* InsertControlEvent(CMeasure* pMeasure, DWORD nId, int nTime, int nVoice, int nController,
                                        int nValue);
    // A tempo word with the id (its callers draw it and open the step).
    CTempoSymbolChunk* InsertTempoWord(CMeasure* pMeasure, int nWord, int x, DWORD nId);
    // A rubato mark with the id and the view's amount (truncated, kept to
    // -150..150); null when it cannot be created.
    CTempoRubatoChunk* InsertTempoRubato(CMeasure* pMeasure, int x, DWORD nId, double dValue);
    // A pedal mark of the subtype (1 'Ped', 0 '*'); null when it cannot be
    // made. The caller opens the step.
    CPedalChunk* InsertPedalMark(CMeasure* pMeasure, int nSubtype, int x);
    // A long pedal of the kind on the first measure's staff with a step at
    // each of the two places; null when it cannot be made.
    CLongPedalChunkData* CreateLongPedal(int nKind, CMeasure* pFirst, int nFirstX, CMeasure* pLast, int nLastX);
    // A step of the long pedal at x of the measure, joined to it.
    CLongPedalStepChunk* InsertPedalStep(CMeasure* pMeasure, int x, CLongPedalChunkData* pData);
    // A two-chord tremolo on the first chord's staff joining the two chords
    // (one bar); null when it cannot be made. The caller opens the step.
    CLongTremoloChunkData* CreateLongTremolo(CStemChunk* pFirst, CStemChunk* pSecond);
    // An arpeggio of the kind (1 with an arrowhead, 0 plain) on the event,
    // through its atom; null when the event has one or it cannot be made.
    CArpeggioChunk* InsertArpeggio(CVerticalEventChunk* pEvent, int nKind);
    // An ossia range on the staff of the first measure, from x of the first
    // to x of the last measure (data, start and end marker ids drawn in that
    // order); null when it cannot be made.
    COssiaChunkData* CreateOssia(CMeasure* pFirst, int nFirstX, CMeasure* pLast, int nLastX);
    // A note of a MIDI model with a new id at the offset of the measure,
    // played through the instrument, as one step "Insert midi event" (IDS_UNDO_INSERT_MIDI_EVENT);
    // a length past the bar line ties it on into the next bars (the part
    // must already reach its end). Null when it could not be made.
    CMidiNote* InsertNote(CMidiMeasure* pMeasure, CMidiInstrument* pInstrument, int nOffset, int nLength, int nPitch,
                          int nVelocity);
    // A copy of the event (detached or not) with a new id at the offset of
    // the measure, played through the instrument, as one step "Insert midi
    // event"; a note takes the length given (its chain's performed length
    // for -1), tied on over bar lines as it needs.
    CMidiTrackEvent* InsertMidiEventCopy(CMidiMeasure* pMeasure, int nOffset, const CMidiTrackEvent* pSource,
                                         CMidiInstrument* pInstrument, int nLength = -1);
    // An empty event of the status (and meta type) with a new id at the
    // offset of the measure: through the insertion atom with a history,
    // directly without; the track's end of track follows. The caller opens
    // the step. Null when the event could not be made.
    CMidiTrackEvent* InsertEmptyMidiEvent(CMidiMeasure* pMeasure, int nOffset, int nStatus, int nType);
    // The frame of a performance at the offset (ticks from the column's
    // start) of the measure. A model that plays a score keeps its frame in
    // the score: a hidden metronome mark of quarters at the place of the
    // time in the column's first shown measure, the column's time signature
    // (numerator and denominator), the key of the score measure; none opens
    // a level of its own, and the model makes its event when the step ends,
    // so the answer is the event when the model has it already, else null.
    // A model standing alone gets the event as one step "Insert midi event";
    // tempo and time signature go to the column's first measure, the time
    // signature to its start, and a column keeps one time signature.
    CMidiTempo* InsertMidiTempo(CMidiMeasure* pMeasure, int nOffset, int nMicroseconds);
    CMidiTimeSignature* InsertMidiTimeSignature(CMidiMeasure* pMeasure, int nOffset, const MidiMetrum& metrum);
    CMidiMetaKeySignature* InsertMidiKeySignature(CMidiMeasure* pMeasure, int nOffset, int nSharpsFlats, int nMode);
    // A meta event of the type kept as its bytes, a number of the type (its
    // own byte count) or an SMPTE offset, at the offset of the measure, as
    // one step "Insert midi event". Into a measure a score measure stands
    // for, the score takes a meta mark of the event's bytes
    // (InsertMidiMetaChunk). Null when the event could not be made.
    CMidiMetaData* InsertMidiMetaData(int nType, CMidiMeasure* pMeasure, int nOffset, const std::vector<BYTE>& bytes);
    CMidiMetaNumber* InsertMidiMetaNumber(int nType, CMidiMeasure* pMeasure, int nOffset, int nValue);
    CMidiMetaSMPTE* InsertMidiSMPTE(CMidiMeasure* pMeasure, int nOffset, const std::array<BYTE, 5>& offset);
    // A meta mark of the type and bytes in the score measure behind the MIDI
    // measure, at the place of the offset, as one step "Insert midi event";
    // its event once the model has it (null before, and without a score
    // measure).
    CMidiMetaEvent* InsertMidiMetaChunk(int nType, CMidiMeasure* pMeasure, int nOffset, const std::vector<BYTE>& bytes);
    // Appends columns of the metre of the last one to the part, as one
    // step "Add midi system" (IDS_UNDO_ADD_MIDI_SYSTEM), until its end reaches the tick. False
    // when a column cannot be made or more than 4096 would be needed.
    bool AppendMidiSystemsUpTo(CMidiPart* pPart, int nTick);
    // A new instrument of the model with a new id, as one step "Insert
    // instrument" (IDS_UNDO_INSERT_INSTRUMENT); null without the model's instrument list.
    CMidiInstrument* InsertInstrument(CMidi* pMidi, int nProgram, int nPort, int nChannel, bool bChannelLocked,
                                      bool bPercussion);
    bool HasHistory() const { return m_pHistory != nullptr; }
    // Score atoms work on this score instead of the document's (builders of
    // scores that are not, or not yet, the document's).
    void SetScoreOverride(CScore* pScore) { m_pScoreOverride = pScore; }

    int GetDepth() const { return m_nDepth; }
    bool IsOpen() const { return m_pCurrent != nullptr; }
    CMultiOperation* GetCurrentOperation() const { return m_pCurrent; }
    IScoreDocument* GetDocument() const { return m_pDocument; }
    DWORD* GetIdCounter() const { return m_pIdCounter; }

private:
    // Brings the document's MIDI model in line with the score after the
    // atoms were applied (nothing for a builder's score).
    void SyncDocumentMidi(const CMultiOperation* pApplied);

    int m_nDepth = 0;
    IScoreDocument* m_pDocument;
    CScore* m_pScoreOverride = nullptr;
    CMultiOperation* m_pCurrent = nullptr;
    CUndoHistory* m_pHistory;
    DWORD* m_pIdCounter;
    bool m_bOwnsCounter = false;
};

} // namespace qv
