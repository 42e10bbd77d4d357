/*
 * Groups changes to a score and its MIDI model into undo steps, and offers helpers that insert
 * chunks and events as part of such a step. Begin and End nest by depth; Execute applies an atom
 * at once and records it in the open step. The outermost End hands the step to the history, while
 * Rollback applies its inverse and drops it. Most helpers draw a new id, run an insertion atom and
 * look the object up by that id, since an atom returns no pointer. Without history the chunk
 * helpers create the object directly.
 */
#include "Score/Operations/Transaction.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "Score/ScoreDocument.h"
#include "Score/ScoreObject.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/LayoutChangeLog.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/Operations/OpClef.h"
#include "Score/Operations/OpKeySignature.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpTimeSignature.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpNote.h"
#include "Score/Operations/OpStem.h"
#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TempoMark.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/Operations/UndoHistory.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace qv {

CTransaction::CTransaction(IScoreDocument* pDocument, CUndoHistory* pHistory, DWORD* pIdCounter)
    : m_pDocument(pDocument)
    , m_pHistory(pHistory)
    , m_pIdCounter(pIdCounter)
{
    // Without a shared counter the ids come from a private one starting at 0, so they can repeat
    // ids already used in a score that counts elsewhere. The flag makes the destructor free this
    // counter and leave a caller's counter alone.
    if (m_pIdCounter == nullptr) {
        m_pIdCounter = new DWORD(0);
        m_bOwnsCounter = true;
    }
}

CTransaction::~CTransaction()
{
    // A step still open is deleted without applying its inverse, so the changes its atoms made
    // stay in place and can no longer be undone. A caller that gives up has to call Rollback
    // first.
    if (m_pCurrent != nullptr) {
        LOG(ERROR) << "Transaction destroyed while open at depth " << m_nDepth << "; its step is dropped";
        delete m_pCurrent;
    }
    if (m_bOwnsCounter)
        delete m_pIdCounter;
}

void CTransaction::Begin(int nLabelId)
{
    // The outermost Begin alone creates the step, so its label names the whole step and the labels
    // of nested calls are ignored. InsertMidiEventCopy called inside an open step, for example,
    // raises the depth from 1 to 2, and its atoms join the outer step.
    if (++m_nDepth == 1)
        m_pCurrent = new CMultiOperation(nLabelId);
}

// Takes ownership of the atom whatever happens: a refused atom is deleted, an applied one belongs
// to the step. The caller must not delete it, and must not use the pointer after a false result.
bool CTransaction::Execute(CAtomOperation* pAtom)
{
    if (pAtom == nullptr)
        return false;
    if (m_pCurrent == nullptr) {
        LOG(ERROR) << "Operation executed outside a transaction; nothing changed";
        delete pAtom;
        return false;
    }
    // The document and, for score atoms, the override score are set before Apply, because an atom
    // may resolve its target as the first part of applying, as CScoreValueAtom does.
    pAtom->AttachDocument(m_pDocument);
    if (m_pScoreOverride != nullptr) {
        if (auto* pScoreAtom = dynamic_cast<CScoreAtomOperation*>(pAtom))
            pScoreAtom->SetScore(m_pScoreOverride);
    }
    // The count taken here is the atom's own place in the step. With 3 atoms recorded before and 2
    // more recorded during Apply, the count becomes 5, and the atom goes in at index 3, ahead of
    // those two.
    const int before = m_pCurrent->GetAtomCount();
    // A refused atom leaves the step open with the atoms recorded so far, so the caller may go on
    // with other changes or roll the whole step back.
    if (!pAtom->Apply()) {
        delete pAtom;
        return false;
    }
    CLayoutChangeLog::NoteAppliedAtom(pAtom);
    // Atoms recorded while this one applied (a slur's end marker that its
    // change moved) happened within it: they go after it, so that undo
    // takes them back before it, as redo replays it before them.
    if (m_pCurrent->GetAtomCount() != before)
        m_pCurrent->Insert(before, pAtom);
    else
        m_pCurrent->Append(pAtom);
    return true;
}

// Closes one level; the work of finishing a step happens at the outermost one. Slur ends are
// adjusted while the depth is still 1, because the atoms this records need an open step.
void CTransaction::End()
{
    if (m_nDepth <= 0) {
        // An End without its Begin: the depth stays at 0, so that the next
        // Begin still opens a step of its own.
        LOG(ERROR) << "Transaction closed more often than opened";
        m_nDepth = 0;
        assert(!"CTransaction::End without Begin");
        return;
    }
    // Slurs whose chords the step changed end where the layout would put
    // them, within the step (so undo gives them back as they were).
    if (m_nDepth == 1 && m_pCurrent != nullptr && m_pCurrent->GetAtomCount() > 0 && m_pHistory != nullptr
        && m_pDocument != nullptr && m_pDocument->GetTransaction() == this)
        SnapSlurEndsUndoable(m_pDocument->GetScore());
    // A nested End stops here and leaves the step open for the enclosing Begin.
    if (--m_nDepth != 0)
        return;
    // The step is detached before the MIDI model is updated, so an atom executed during that
    // update would be refused instead of being added to a finished step.
    CMultiOperation* pStep = m_pCurrent;
    m_pCurrent = nullptr;
    // The update reads the step's atoms, so it has to come before the step is given to the history
    // or deleted.
    SyncDocumentMidi(pStep);
    // An empty step is deleted, which keeps the undo list free of entries that would do nothing.
    // Without a history the step is deleted too, but its changes stay applied.
    if (pStep != nullptr && pStep->GetAtomCount() > 0 && m_pHistory != nullptr) {
        if (m_pDocument != nullptr)
            m_pDocument->OnStepRecorded();
        m_pHistory->Push(pStep);
    } else {
        delete pStep;
    }
}

// Takes back the whole open step at whatever depth it is called, not just the innermost level. The
// depth drops straight to 0, so code that rolls back must not run the End calls of the Begins
// still pending: each would count as unmatched.
void CTransaction::Rollback()
{
    if (m_pCurrent == nullptr)
        return;
    // The step remains current until its inverse has been applied. Anything recorded meanwhile
    // lands in the old step and is deleted with it, instead of reaching the history.
    std::unique_ptr<CMultiOperation> pInverse(m_pCurrent->CreateInverse());
    pInverse->Apply();
    // Events the model gained from the step's score (or lost with it) while
    // the step was open are made again from the score as it was before.
    SyncDocumentMidi(pInverse.get());
    delete m_pCurrent;
    m_pCurrent = nullptr;
    m_nDepth = 0;
}

void CTransaction::SyncDocumentMidi(const CMultiOperation* pApplied)
{
    // The document's MIDI model follows the score the atoms changed; a
    // score of a builder has no model of the document's.
    if (pApplied != nullptr && pApplied->GetAtomCount() > 0 && m_pDocument != nullptr && m_pScoreOverride == nullptr)
        SyncMidiAfterStep(m_pDocument->GetMidi(), pApplied);
}

DWORD CTransaction::NewObjectId()
{
    return TakeNextObjectId(m_pIdCounter);
}

// Inserts a copy of an event as a step of its own, or as part of the caller's open step. For a
// note, a negative nLength means the source's total performed duration and 0 leaves the copy
// without length; other events ignore nLength. The result is null when the source's values cannot
// be recorded or the insertion is refused.
CMidiTrackEvent* CTransaction::InsertMidiEventCopy(CMidiMeasure* pMeasure, int nOffset, const CMidiTrackEvent* pSource,
                                                   CMidiInstrument* pInstrument, int nLength)
{
    if (pMeasure == nullptr || pSource == nullptr)
        return nullptr;
    MidiEventRecord record = MidiEventRecord::Of(pSource);
    if (record.pValues == nullptr)
        return nullptr;
    const CMidiTrack* pTrack = pMeasure->GetTrack();
    // The instrument is recorded as an id, looked up against the MIDI model that owns the track.
    // The note's clone below has its instrument pointer cleared, so the id is what says which
    // instrument the copy gets.
    record.nInstrumentId = MidiEventRecord::InstrumentId(pInstrument, pTrack != nullptr ? pTrack->GetMidi() : nullptr);
    // The source's ties refer to its own neighbours; if they were kept, the copy would claim to be
    // tied to notes around the source.
    record.tiePrevious = record.tieNext = {};
    const auto* pSourceNote = dynamic_cast<const CMidiNote*>(pSource);
    if (pSourceNote != nullptr) {
        if (nLength < 0)
            nLength = pSourceNote->GetTotalDuration(MIDI_MODE_PERFORMED);
        // Made without length, then given its length: undo then takes the
        // tied pieces away before the note.
        auto* pValues = static_cast<CMidiNote*>(pSourceNote->Clone());
        pValues->SetInstrument(nullptr);
        pValues->SetDurations(0, 0);
        record.pValues.reset(pValues);
    }
    Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    const int nId = int(NewObjectId());
    CMidiTrackEvent* pEvent = nullptr;
    if (Execute(new COpMidiEventIns(pMeasure, nId, nOffset, record)))
        pEvent = pMeasure->FindEventById(nId);
    // The length is a second atom after the insertion, in the same step, and is skipped when the
    // insertion gave no note.
    if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && nLength > 0)
        Execute(new COpMidiNoteDurationChg(pNote, nLength));
    End();
    return pEvent;
}

namespace {

// A copy of the values' event; a measure of a score takes it as a meta mark
// of its bytes, and the model makes the event from that.
template <class T> T* InsertMetaCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset, const T& values)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (pMeasure->GetScoreMeasure() != nullptr)
        return dynamic_cast<T*>(
            pTransaction->InsertMidiMetaChunk(values.GetType(), pMeasure, nOffset, values.GetData()));
    return dynamic_cast<T*>(pTransaction->InsertMidiEventCopy(pMeasure, nOffset, &values, nullptr));
}

} // namespace

// Inserts the event by way of the score: the offset is turned from MIDI into score ticks, a meta
// chunk is put into the score measure, and the chunk's MIDI partner is returned. A measure without
// a score measure or a column gives null, and nothing is inserted.
CMidiMetaEvent* CTransaction::InsertMidiMetaChunk(int nType, CMidiMeasure* pMeasure, int nOffset,
                                                  const std::vector<BYTE>& bytes)
{
    CMeasure* pScoreMeasure = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
    if (pScoreMeasure == nullptr || pMeasure->GetSystem() == nullptr)
        return nullptr;
    const int nTime = pMeasure->GetSystem()->MidiToScoreTicks(nOffset);
    Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    CMetaEvChunk* pChunk = InsertMetaEvent(pScoreMeasure, NewObjectId(), nType, nTime, bytes);
    End();
    return pChunk != nullptr ? dynamic_cast<CMidiMetaEvent*>(pChunk->GetMidiPartner()) : nullptr;
}

CMidiMetaData* CTransaction::InsertMidiMetaData(int nType, CMidiMeasure* pMeasure, int nOffset,
                                                const std::vector<BYTE>& bytes)
{
    // The local event merely carries the type and bytes to InsertMetaCopy, which passes on its
    // data or has it copied; it is not itself placed in the measure. The two methods below work
    // the same way.
    CMidiMetaData values(0, nType);
    values.SetData(bytes);
    return InsertMetaCopy(this, pMeasure, nOffset, values);
}

CMidiMetaNumber* CTransaction::InsertMidiMetaNumber(int nType, CMidiMeasure* pMeasure, int nOffset, int nValue)
{
    CMidiMetaNumber values(0, 0, nType);
    values.SetValue(nValue);
    return InsertMetaCopy(this, pMeasure, nOffset, values);
}

CMidiMetaSMPTE* CTransaction::InsertMidiSMPTE(CMidiMeasure* pMeasure, int nOffset, const std::array<BYTE, 5>& offset)
{
    CMidiMetaSMPTE values(0);
    values.SetOffset(offset);
    return InsertMetaCopy(this, pMeasure, nOffset, values);
}

CMidiNote* CTransaction::InsertNote(CMidiMeasure* pMeasure, CMidiInstrument* pInstrument, int nOffset, int nLength,
                                    int nPitch, int nVelocity)
{
    // A temporary note supplies pitch and velocity, and InsertMidiEventCopy works on a clone of
    // it. Instrument and length are passed separately, because the copy takes neither from the
    // recorded values.
    const CMidiNote values(0, nPitch, nVelocity);
    return dynamic_cast<CMidiNote*>(InsertMidiEventCopy(pMeasure, nOffset, &values, pInstrument, nLength));
}

// Opens no step itself: with history the caller must be between Begin and End, otherwise Execute
// refuses the atom and the result is null. The event comes back with default values for the caller
// to fill in, as the tempo and signature methods below do.
CMidiTrackEvent* CTransaction::InsertEmptyMidiEvent(CMidiMeasure* pMeasure, int nOffset, int nStatus, int nType)
{
    if (pMeasure == nullptr)
        return nullptr;
    const int nId = int(NewObjectId());
    if (HasHistory()) {
        if (!Execute(new COpMidiEventIns(pMeasure, nId, nOffset, nStatus, nType)))
            return nullptr;
    } else if (CMidiTrackEvent* pNew = CreateMidiEvent(nId, nStatus, nType)) {
        pNew->SetTimes(nOffset, nOffset);
        // A refused event still belongs to this method, so it is deleted here; an accepted one
        // belongs to the measure.
        if (!pMeasure->AddEvent(pNew)) {
            delete pNew;
            return nullptr;
        }
    }
    // The new event may lie beyond the present end of the track, so the end is worked out again
    // before returning.
    if (CMidiTrack* pTrack = pMeasure->GetTrack())
        pTrack->UpdateEndOfTrack();
    return pMeasure->FindEventById(nId);
}

namespace {

// Status and type bytes of meta events as the Standard MIDI File format numbers them.
constexpr int kTransactionMetaStatus = 0xFF;
constexpr int kTransactionMetaTempo = 0x51;
constexpr int kTransactionMetaTimeSignature = 0x58;
constexpr int kTransactionMetaKeySignature = 0x59;

CMidiSystem* TransactionMidiSystemOf(const CMidiMeasure* pMeasure)
{
    return pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
}

} // namespace

// In a column of a score the tempo becomes a hidden tempo mark, and the mark's MIDI partner is
// returned. The mark counts whole quarters per minute: 500000 microseconds give 60000000 / 500000
// = 120, and 700000 give 85, rounded down. A quarter longer than a minute would give 0 and is
// raised to 1. Without a score column the event itself is inserted and keeps the exact
// microseconds.
CMidiTempo* CTransaction::InsertMidiTempo(CMidiMeasure* pMeasure, int nOffset, int nMicroseconds)
{
    CMidiSystem* pSystem = TransactionMidiSystemOf(pMeasure);
    // Refusing values below 1 also protects the division further down from a zero divisor.
    if (pSystem == nullptr || nMicroseconds < 1)
        return nullptr;
    if (const CSystem* pColumn = pSystem->GetScoreSystem()) {
        // The mark goes into the column's first visible measure, whichever measure was passed in;
        // a column with no visible measure takes no tempo.
        CMeasure* pScoreMeasure = pColumn->FindFirstVisibleMeasure();
        if (pScoreMeasure == nullptr)
            return nullptr;
        const int nPlace = pScoreMeasure->TimeToXClamped(pSystem->MidiToScoreTicks(nOffset));
        CTempoMarkChunk* pMark = InsertTempoMark(pScoreMeasure, nPlace, NewObjectId());
        if (pMark == nullptr)
            return nullptr;
        // A mark in quarters, as the event counts; hidden, as the event was
        // never printed.
        pMark->SetDataUndoable(this, 4, 0, std::max(1, 60000000 / nMicroseconds));
        pMark->SetHiddenUndoable(this, true);
        return dynamic_cast<CMidiTempo*>(pMark->GetMidiPartner());
    }
    Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    // The event goes into the system's first measure, not the one passed in, so that tempo events
    // of a column are kept in one track.
    auto* pTempo =
        dynamic_cast<CMidiTempo*>(InsertEmptyMidiEvent(pSystem->GetFirstMeasure(), nOffset, kTransactionMetaStatus, kTransactionMetaTempo));
    if (pTempo != nullptr)
        pTempo->ChangeTempo(this, nMicroseconds);
    End();
    return pTempo;
}

// The offset is ignored, because a time signature applies to a whole column and its event is
// placed at offset 0 of the first measure.
CMidiTimeSignature* CTransaction::InsertMidiTimeSignature(CMidiMeasure* pMeasure, int, const MidiMetrum& metrum)
{
    CMidiSystem* pSystem = TransactionMidiSystemOf(pMeasure);
    // A bar without length has no place in a column.
    if (pSystem == nullptr || metrum.numerator < 1 || metrum.denominator < 1)
        return nullptr;
    // An existing signature event of the first measure is reused, so outside a score repeated
    // calls change that one event instead of piling up several at the same place.
    CMidiMeasure* pFirst = pSystem->GetFirstMeasure();
    auto* pTime = pFirst != nullptr ? dynamic_cast<CMidiTimeSignature*>(
                                          pFirst->FindNextEvent(nullptr, kTransactionMetaStatus, kTransactionMetaTimeSignature))
                                    : nullptr;
    if (pSystem->GetScoreSystem() != nullptr) {
        pSystem->SetTimeSignatureUndoable(this, metrum.numerator, metrum.denominator);
        return pTime;
    }
    Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    if (pTime == nullptr)
        pTime = dynamic_cast<CMidiTimeSignature*>(InsertEmptyMidiEvent(pFirst, 0, kTransactionMetaStatus, kTransactionMetaTimeSignature));
    if (pTime != nullptr)
        pTime->ChangeMetrum(this, metrum);
    End();
    return pTime;
}

// In a score column the key goes to the measure's own undoable setter, and a measure without a
// score measure gives null. Elsewhere a key event is inserted at the offset and then given its
// values.
CMidiMetaKeySignature* CTransaction::InsertMidiKeySignature(CMidiMeasure* pMeasure, int nOffset, int nSharpsFlats,
                                                            int nMode)
{
    const CMidiSystem* pSystem = TransactionMidiSystemOf(pMeasure);
    if (pSystem == nullptr)
        return nullptr;
    if (pSystem->GetScoreSystem() != nullptr)
        return pMeasure->GetScoreMeasure() != nullptr ? pMeasure->SetKeySignatureUndoable(this, nSharpsFlats, nMode)
                                                      : nullptr;
    Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    auto* pKey =
        dynamic_cast<CMidiMetaKeySignature*>(InsertEmptyMidiEvent(pMeasure, nOffset, kTransactionMetaStatus, kTransactionMetaKeySignature));
    // Out-of-range values are clamped, not refused: 9 sharps become 7, and a mode of 3 becomes 1.
    if (pKey != nullptr)
        pKey->ChangeKey(this, std::clamp(nSharpsFlats, -7, 7), std::clamp(nMode, 0, 1));
    End();
    return pKey;
}

// Appends columns until the part reaches the tick, and returns true at once when it already does.
// A part with no column has no bar length to go by, so it fails for a tick beyond its end.
bool CTransaction::AppendMidiSystemsUpTo(CMidiPart* pPart, int nTick)
{
    if (pPart == nullptr)
        return false;
    const CMidiSystem* pLast = pPart->GetLastSystem();
    const int nEnd = pPart->GetEndTime();
    if (nTick <= nEnd)
        return true;
    const int nBar = pLast != nullptr ? pLast->GetBarLength() : 0;
    // A column without length would never get there; a far tick would fill
    // memory with empty bars.
    constexpr long long kMostColumns = 4096;
    // The needed columns are estimated by rounding up with the last bar's length. With the end at
    // 7680, a bar of 1920 and tick 10000, (2320 + 1919) / 1920 gives 2, for ends of 9600 and
    // 11520. The sum is done in 64 bits, so a tick near the int limit cannot overflow it.
    if (nBar <= 0 || (static_cast<long long>(nTick) - nEnd + nBar - 1) / nBar > kMostColumns)
        return false;
    Begin(IDS_UNDO_ADD_MIDI_SYSTEM);
    bool bDone = true;
    while (bDone && pPart->GetEndTime() < nTick) {
        const int nBefore = pPart->GetEndTime();
        // Each append must move the end forward; one that leaves it in place ends the loop, which
        // would otherwise run forever. Columns added before a failure stay in the step, so a
        // caller that gets false may have to roll back.
        bDone = Execute(new COpMidiSystemAppend(pPart)) && pPart->GetEndTime() > nBefore;
    }
    End();
    return bDone;
}

CMidiInstrument* CTransaction::InsertInstrument(CMidi* pMidi, int nProgram, int nPort, int nChannel,
                                                bool bChannelLocked, bool bPercussion)
{
    CMidiInstrumentList* pList = pMidi != nullptr ? pMidi->GetInstrumentList() : nullptr;
    if (pList == nullptr)
        return nullptr;
    Begin(IDS_UNDO_INSERT_INSTRUMENT);
    const int nId = int(NewObjectId());
    CMidiInstrument* pInstrument = nullptr;
    // The atom makes the instrument under an id chosen here, so the lookup finds this very
    // instrument even if others share its program, port and channel.
    if (Execute(new COpMidiInstrumentIns(pMidi, nId, nProgram, nPort, nChannel, bChannelLocked, bPercussion)))
        pInstrument = pList->FindById(nId);
    End();
    return pInstrument;
}

namespace {

// Creates a chunk of the measure's list through its insertion atom, or at
// once without history; the chunk of that id afterwards, or null.
CChunk* InsertMeasureChunkOfTag(CTransaction* pTransaction, CMeasure* pMeasure, DWORD nTag, int nPlace, DWORD nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    // With history the caller needs an open step, since Execute refuses an atom outside one;
    // without history the chunk is created directly and nothing is recorded.
    const bool bCreated = pTransaction->HasHistory()
                              ? pTransaction->Execute(new COpMeasureChunkIns(pMeasure, nTag, nPlace, nId, 0))
                              : COpMeasureChunkIns::CreateChunk(nTag, nId, pMeasure, nPlace, 0);
    CChunk* pChunk = bCreated ? pMeasure->FindChunkById(nId) : nullptr;
    // The tag check is what allows the callers to use static_cast on the result: a chunk of
    // another kind comes back as null.
    return pChunk != nullptr && pChunk->GetTag() == nTag ? pChunk : nullptr;
}

} // namespace

CVerticalEventChunk* CTransaction::InsertVerticalEvent(CMeasure* pMeasure, int nPlace)
{
    return static_cast<CVerticalEventChunk*>(
        InsertMeasureChunkOfTag(this, pMeasure, TAG_VERTICAL_EVENT, nPlace, NewObjectId()));
}

// The id comes from the caller here, while the other inserts of this group draw a new one
// themselves. It must be unused in the measure, because the chunk is found again by it.
CTempoMarkChunk* CTransaction::InsertTempoMark(CMeasure* pMeasure, int nPlace, DWORD nId)
{
    return static_cast<CTempoMarkChunk*>(InsertMeasureChunkOfTag(this, pMeasure, TAG_TEMPO_MARK, nPlace, nId));
}

CTextChunk* CTransaction::InsertText(CMeasure* pMeasure, int nPlace)
{
    return static_cast<CTextChunk*>(InsertMeasureChunkOfTag(this, pMeasure, TAG_TEXT, nPlace, NewObjectId()));
}

CTextChunk* CTransaction::InsertRehearsalMark(CMeasure* pMeasure, int nPlace)
{
    return static_cast<CTextChunk*>(
        InsertMeasureChunkOfTag(this, pMeasure, TAG_REHEARSAL_MARK, nPlace, NewObjectId()));
}

CClefChunk* CTransaction::InsertClef(CMeasure* pMeasure, int nPlace, DWORD nId)
{
    if (pMeasure == nullptr)
        return nullptr;
    const bool bCreated =
        HasHistory() ? Execute(new COpClefIns(pMeasure, nPlace, nId)) : COpClefIns::ApplyTo(pMeasure, nPlace, nId);
    return bCreated ? dynamic_cast<CClefChunk*>(pMeasure->FindChunkById(nId)) : nullptr;
}

// The outcome of the insertion is not reported separately: the result is whatever key signature
// the measure holds afterwards. A non-null result can therefore be one that was there before, and
// its id tells the two apart.
CKeySignatureChunk* CTransaction::InsertKeySignature(DWORD nId, CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (HasHistory())
        Execute(new COpKeySignatureIns(pMeasure, nId));
    else
        COpKeySignatureIns::ApplyTo(pMeasure, nId);
    return pMeasure->GetKeySignature();
}

namespace {

// Creates a chord or rest in the slot through the insertion atom (at once
// without history); the chunk found by the new id, or null.
CDurationChunk* InsertDurationChunk(CTransaction* pTransaction, CVerticalEventChunk* pEvent, int nVoice, DWORD nTag,
                                    int nDurationCode)
{
    const DWORD id = pTransaction->NewObjectId();
    // ApplyTo takes the voice by address, so it works on a copy. The chunk is then searched by id,
    // which finds it without relying on the voice number.
    int voice = nVoice;
    const bool bCreated = pTransaction->HasHistory()
                              ? pTransaction->Execute(new COpStemIns(pEvent, nVoice, nTag, nDurationCode, id))
                              : COpStemIns::ApplyTo(pEvent, &voice, nTag, nDurationCode, id);
    return bCreated ? dynamic_cast<CDurationChunk*>(pEvent->FindChildById(id)) : nullptr;
}

// A chord or tablature chord in the slot: a chunk other than a rest already
// there is returned as it is; a rest there is deleted first.
CDurationChunk* InsertChordChunk(CTransaction* pTransaction, CVerticalEventChunk* pEvent, int nVoice, DWORD nTag,
                                 int nDurationCode)
{
    if (pEvent == nullptr)
        return nullptr;
    // A chord already in the voice is reused with its own duration, and nDurationCode is ignored.
    // Several notes can thus be added to one chord by asking for the stem each time.
    if (CDurationChunk* pPresent = pEvent->GetVoiceChunk(nVoice)) {
        if (pPresent->GetTag() != TAG_REST)
            return pPresent;
        // The rest is deleted as a change of the same transaction, before the chord takes its
        // slot.
        pPresent->DeleteUndoable(pTransaction);
    }
    return InsertDurationChunk(pTransaction, pEvent, nVoice, nTag, nDurationCode);
}

// A new note of the chord or tablature chord through the insertion atom (at
// once without history); the note found by the new id, or null.
template <class TNote>
TNote* InsertNoteChunk(CTransaction* pTransaction, CDurationChunk* pChord)
{
    if (pChord == nullptr)
        return nullptr;
    const DWORD id = pTransaction->NewObjectId();
    // Receives an output of ApplyTo that is not needed here.
    DWORD lockedInstrument = 0;
    const bool bCreated = pTransaction->HasHistory() ? pTransaction->Execute(new COpNoteIns(pChord, id))
                                                     : COpNoteIns::ApplyTo(pChord, id, &lockedInstrument);
    return bCreated ? dynamic_cast<TNote*>(pChord->FindChildById(id)) : nullptr;
}

} // namespace

// The cast matters when the voice is already taken: if it holds a tablature chord, that chord
// stays and the result is null. InsertTabStem does the same with the kinds exchanged.
CStemChunk* CTransaction::InsertStem(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode)
{
    return dynamic_cast<CStemChunk*>(InsertChordChunk(this, pEvent, nVoice, TAG_CHORD, nDurationCode));
}

// Unlike the chord methods, this does not look at what the voice already holds; the insertion
// itself decides whether the rest is accepted.
CRestChunk* CTransaction::InsertRest(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode)
{
    if (pEvent == nullptr)
        return nullptr;
    return static_cast<CRestChunk*>(InsertDurationChunk(this, pEvent, nVoice, TAG_REST, nDurationCode));
}

// The pitch is set by a change of its own after the insertion, so with history both must fall
// within one step for undo to take them back together. InsertTabNote sets its string the same way.
CNoteChunk* CTransaction::InsertNote(CStemChunk* pStem, DWORD nPitchWord)
{
    auto* pNote = InsertNoteChunk<CNoteChunk>(this, pStem);
    if (pNote != nullptr)
        pNote->SetPitchWordUndoable(this, nPitchWord, false);
    return pNote;
}

CTabulatureStemChunk* CTransaction::InsertTabStem(CVerticalEventChunk* pEvent, int nVoice, int nDurationCode)
{
    return dynamic_cast<CTabulatureStemChunk*>(InsertChordChunk(this, pEvent, nVoice, TAG_TAB_CHORD, nDurationCode));
}

CTabulatureNoteChunk* CTransaction::InsertTabNote(CTabulatureStemChunk* pStem, int nString)
{
    auto* pNote = InsertNoteChunk<CTabulatureNoteChunk>(this, pStem);
    if (pNote != nullptr)
        pNote->SetParamUndoable(this, CTabulatureNoteChunk::PARAM_STRING, nString);
    return pNote;
}

// Finds the string from the staff position in the low 16 bits of the pitch word. With the lowest
// line at 10, position 14 is 4 steps up and gives string 2; position 15 also gives 2, because the
// half step is dropped. Strings count from 0 at the lowest line.
CTabulatureNoteChunk* CTransaction::InsertTabNoteAtPosition(CTabulatureStemChunk* pStem, DWORD nPitchWord)
{
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    const int lowest = pMeasure != nullptr ? pMeasure->GetLowestLinePos() : CMeasure::kDefaultLowestLinePos;
    // Lines two steps apart, counted in the staff position's 16 bits.
    const auto steps = WORD(WORD(nPitchWord & 0xFFFF) - WORD(lowest & 0xFFFF));
    return InsertTabNote(pStem, steps / 2);
}

// As with InsertKeySignature, the result is the signature the column holds afterwards, which can
// be an earlier one if the insertion was refused.
CTimeSignatureChunk* CTransaction::InsertTimeSignature(CSystem* pSystem, DWORD nId)
{
    if (pSystem == nullptr)
        return nullptr;
    if (HasHistory())
        Execute(new COpTimeSignatureIns(pSystem, nId));
    else
        COpTimeSignatureIns::ApplyTo(pSystem, nId);
    return pSystem->GetTimeSignature();
}

} // namespace qv
