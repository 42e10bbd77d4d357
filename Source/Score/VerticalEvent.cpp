/*
 * Keeps the duration chunks that sound together at one x of a measure, a voice slot for each, with
 * their arpeggio, lyrics, dynamics and tempo links. A running accidental table is passed through
 * SetAccidentalContext: the event stores it as it arrives, writes the accidentals of its chords
 * into it and stores it again for whatever follows. Notes whose pitch word names a neighbouring
 * staff are handled by a visiting event, made on first demand in the measure above or below and
 * dropped when this event leaves its measure. Changes to the slots keep the chunk and event
 * pointers in step and then have the measure rebuild its column. On reading, the record supplies
 * ids first, and Link later turns them into pointers.
 */
#include "Ids/StringIds.h"
#include "Score/ScoreObject.h"
#include "Score/VerticalEvent.h"

#include "Score/Arpeggio.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpVerticalEvent.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TempoSpanner.h"
#include "Score/VisitingEvent.h"
#include "Score/VoicePlacement.h"

#include <algorithm>

namespace qv {

namespace {

// The clef of events whose measure has none: a treble clef, kept once.
CClefChunk* DefaultTrebleClef()
{
    // Built on the first call and shared by the events that fall back on it, so a change made
    // through the returned pointer would show in each of them.
    static CClefChunk clef(0);
    return &clef;
}

// The alteration an accidental byte sets in the context; false for no
// accidental, one in parentheses, or a byte that names none.
bool ContextAlteration(BYTE nAccidental, int* pAlteration)
{
    // The parenthesis bit is tested before the switch, so a bracketed sharp leaves the running
    // table as it was.
    if ((nAccidental & ACCIDENTAL_PARENTHESIS) != 0)
        return false;
    switch (nAccidental) {
    // A natural counts as an accidental: it returns true with 0, which overwrites an earlier sharp
    // or flat on the same step. False would leave the old value standing.
    case ACCIDENTAL_NATURAL:
        *pAlteration = 0;
        return true;
    case ACCIDENTAL_FLAT:
        *pAlteration = -1;
        return true;
    case ACCIDENTAL_DOUBLE_FLAT:
        *pAlteration = -2;
        return true;
    case ACCIDENTAL_SHARP:
        *pAlteration = 1;
        return true;
    case ACCIDENTAL_DOUBLE_SHARP:
        *pAlteration = 2;
        return true;
    default:
        return false;
    }
}

bool IsVoiceTag(DWORD nTag)
{
    // Link uses this as its first filter, so an object with another tag never reaches the slots.
    return nTag == TAG_CHORD || nTag == TAG_REST || nTag == TAG_TAB_CHORD;
}

} // namespace

// ----------------------------------------------------------- CVeBaseChunk

CVeBaseChunk::CVeBaseChunk(DWORD nTag, DWORD nId)
    : CMeasureChunk(nTag, nId)
{
}

// Takes the event off its clef's list, which would otherwise keep a pointer to a deleted object.
CVeBaseChunk::~CVeBaseChunk()
{
    SetClef(nullptr);
}

// Keeps both sides of the link in step: the old clef drops the event before the member changes,
// and the new one lists it afterwards. Setting the same clef again returns early, so the event is
// not listed twice.
void CVeBaseChunk::SetClef(CClefChunk* pClef)
{
    if (pClef == m_pClef)
        return;
    if (m_pClef != nullptr)
        m_pClef->RemoveEvent(this);
    m_pClef = pClef;
    if (pClef != nullptr)
        pClef->AddEvent(this);
}

// Tries the event's own clef, then the clef the measure starts with, then the shared treble clef.
// The result is never null, which is why callers here use it untested.
CClefChunk* CVeBaseChunk::GetClef() const
{
    if (m_pClef != nullptr)
        return m_pClef;
    if (m_pMeasure != nullptr && m_pMeasure->GetStartClef() != nullptr)
        return m_pMeasure->GetStartClef();
    return DefaultTrebleClef();
}

CClefChunk* CVeBaseChunk::GetClefForStaff(DWORD nStaffBits) const
{
    // Neighbouring staves are reached through visiting events.
    return nStaffBits == PITCH_WORD_OWN_STAFF ? GetClef() : nullptr;
}

// The table is the one after the event, so it includes the event's own accidentals. The null for
// another staff is replaced in CVerticalEventChunk, which asks its visiting event.
const AccidentalContext* CVeBaseChunk::GetContextTable(DWORD nStaffBits) const
{
    return nStaffBits == PITCH_WORD_OWN_STAFF ? &m_contextAfter : nullptr;
}

// A plain event adds no accidentals, so the table before and after it is the same and pRunning
// goes on unchanged.
void CVeBaseChunk::SetAccidentalContext(AccidentalContext* pRunning)
{
    m_contextBefore = *pRunning;
    m_contextAfter = *pRunning;
}

// A null result means that no accidentals are to be applied. The percussion test looks at this
// event's own clef, the tablature test at the clef found for nStaffBits.
const CClefChunk* CVeBaseChunk::AccidentalClef(const CVeBaseChunk* pOwner, DWORD nStaffBits) const
{
    // On a percussion staff the places name drums, not steps.
    if (pOwner == nullptr || pOwner->GetTag() != TAG_VERTICAL_EVENT || GetClef()->GetType() == CClefChunk::TYPE_PERCUSSION)
        return nullptr;
    const CClefChunk* pClef = GetClefForStaff(nStaffBits);
    return pClef != nullptr && pClef->GetType() != CClefChunk::TYPE_TABLATURE ? pClef : nullptr;
}

// The table is indexed by octave and step within the octave: nStep 37 goes to row 5, column 2. The
// remainder by 11 keeps the row within 0 to 10. The accidental is decoded before nStep is tested,
// but nothing is written unless both pass.
void CVeBaseChunk::ApplyAccidental(const CNoteChunk* pNote, int nStep, AccidentalContext* pRunning)
{
    int alteration = 0;
    // A head below the lowest C of the table has no cell.
    if (ContextAlteration(pNote->GetAccidental(), &alteration) && nStep >= 0)
        (*pRunning)[size_t((nStep / 7) % 11)][size_t(nStep % 7)] = static_cast<signed char>(alteration);
}

void CVeBaseChunk::ApplyAccidentals(const CVeBaseChunk* pOwner, DWORD nStaffBits, AccidentalContext* pRunning) const
{
    const CClefChunk* pClef = AccidentalClef(pOwner, nStaffBits);
    if (pClef == nullptr)
        return;
    // The cast holds because AccidentalClef returns null for an owner without the vertical event
    // tag, and that case has already returned.
    const auto* pEvent = static_cast<const CVerticalEventChunk*>(pOwner);
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CStemChunk* pChord = AsChord(pEvent->GetVoiceChunk(slot));
        if (pChord == nullptr)
            continue;
        for (const CNoteChunk* pNote : pChord->GetNotes()) {
            if (PitchWordStaff(pNote->GetPitchWord()) == nStaffBits)
                ApplyAccidental(pNote, pClef->DiatonicFromStaffPosition(int(PitchWordPosition(pNote->GetPitchWord()))),
                                pRunning);
        }
    }
}

// ---------------------------------------------------- CVerticalEventChunk

void CVerticalEventChunk::SetAccidentalContext(AccidentalContext* pRunning)
{
    // Stored before the walk, because the walk writes into pRunning itself.
    m_contextBefore = *pRunning;
    // One walk over the notes applies their accidentals and refreshes their
    // steps: on opening a large score every walk over them costs a cache
    // miss a note. Neither reads what the other writes.
    const CClefChunk* pClef = AccidentalClef(this, PITCH_WORD_OWN_STAFF);
    // A note on a neighbouring staff is refreshed by the visiting event that
    // stands in for it there. A word naming a staff the part does not have
    // (a pitch stepped past the staff bits, or a one-staff part's neighbour)
    // reads this event's clef, so it is refreshed here: left alone it kept
    // the step of whatever word it had before, and undo, which recreates the
    // note or sets its word back, could not give that step back.
    const auto hasNeighbour = [this](DWORD nStaffBits) {
        // Without a measure no staff counts as a neighbour, so notes naming another staff are
        // refreshed by this event.
        if (m_pMeasure == nullptr)
            return false;
        if (nStaffBits == PITCH_WORD_STAFF_ABOVE)
            return m_pMeasure->GetMeasureAbove(false) != nullptr;
        if (nStaffBits == PITCH_WORD_STAFF_BELOW)
            return m_pMeasure->GetMeasureBelow(false) != nullptr;
        return false;
    };
    // Slots are walked in ascending order and the last write wins: a sharp in slot 0 and a natural
    // on the same step in slot 1 leave the natural in the table.
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        CStemChunk* pChord = AsChord(m_voices[size_t(slot)]);
        if (pChord == nullptr)
            continue;
        for (CNoteChunk* pNote : pChord->GetNotes()) {
            const DWORD staff = PitchWordStaff(pNote->GetPitchWord());
            // A note naming another staff never changes this staff's table, whether or not its
            // step is refreshed here.
            if (staff != PITCH_WORD_OWN_STAFF) {
                if (!hasNeighbour(staff))
                    pNote->RefreshDiatonicStep();
                continue;
            }
            // A note of this event reads this event's clef, the one its
            // accidental follows: the step is worked out once.
            const int step = pNote->RefreshDiatonicStep();
            // pClef is null under a percussion or tablature clef. The steps have been refreshed by
            // then, and just the accidentals are left out.
            if (pClef != nullptr)
                ApplyAccidental(pNote,
                                pNote->GetVerticalEvent() == this
                                    ? step
                                    : pClef->DiatonicFromStaffPosition(int(PitchWordPosition(pNote->GetPitchWord()))),
                                pRunning);
        }
    }
    m_contextAfter = *pRunning;
}

// Falls back on the event's own clef when no visiting event can be had, for example above the top
// staff, so the result is not null merely because a neighbour is missing.
CClefChunk* CVerticalEventChunk::GetClefForStaff(DWORD nStaffBits) const
{
    if (nStaffBits == PITCH_WORD_OWN_STAFF)
        return GetClef();
    // Looking a note up on a neighbouring staff brings its visiting event
    // into being: a lookup, not a change of the event as its user sees it.
    const CVisitingVe* pVisiting = const_cast<CVerticalEventChunk*>(this)->EnsureVisitingEvent(nStaffBits);
    return pVisiting != nullptr ? pVisiting->GetClef() : GetClef();
}

// The pointer leads into this event or into its visiting event, so it must not be kept past the
// removal of either.
const AccidentalContext* CVerticalEventChunk::GetContextTable(DWORD nStaffBits) const
{
    if (nStaffBits == PITCH_WORD_OWN_STAFF)
        return &m_contextAfter;
    const CVisitingVe* pVisiting = const_cast<CVerticalEventChunk*>(this)->EnsureVisitingEvent(nStaffBits);
    return pVisiting != nullptr ? &pVisiting->GetContextAfter() : &m_contextAfter;
}

// Looks up without creating. Null can mean the own staff, unknown bits or a visiting event not
// made yet.
CVisitingVe* CVerticalEventChunk::GetVisitingEvent(DWORD nStaffBits) const
{
    if (nStaffBits == PITCH_WORD_STAFF_ABOVE)
        return m_pVisitingAbove;
    if (nStaffBits == PITCH_WORD_STAFF_BELOW)
        return m_pVisitingBelow;
    return nullptr;
}

// Returns the visiting event already there or makes one. Null comes back for the own staff, for an
// event without a measure or staff, and where the part has no staff on that side, so callers need
// a fallback.
CVisitingVe* CVerticalEventChunk::EnsureVisitingEvent(DWORD nStaffBits)
{
    if (nStaffBits == PITCH_WORD_OWN_STAFF)
        return nullptr;
    if (CVisitingVe* pVisiting = GetVisitingEvent(nStaffBits))
        return pVisiting;
    if (m_pMeasure == nullptr || m_pMeasure->GetStaff() == nullptr)
        return nullptr;
    CMeasure* pNeighbour = nullptr;
    if (nStaffBits == PITCH_WORD_STAFF_ABOVE)
        pNeighbour = m_pMeasure->GetMeasureAbove(false);
    else if (nStaffBits == PITCH_WORD_STAFF_BELOW)
        pNeighbour = m_pMeasure->GetMeasureBelow(false);
    if (pNeighbour == nullptr)
        return nullptr;
    // Never stored: without a document the event goes without an id.
    DWORD* pCounter = m_pMeasure->GetStaff()->GetIdCounter();
    const DWORD id = pCounter != nullptr ? TakeNextObjectId(pCounter) : 0;
    // The pointer is stored before the calls below, so a lookup made while they run finds this
    // visiting event instead of making a second one.
    auto* pVisiting = new CVisitingVe(id, this, nStaffBits);
    (nStaffBits == PITCH_WORD_STAFF_ABOVE ? m_pVisitingAbove : m_pVisitingBelow) = pVisiting;
    pVisiting->SetPosition(m_nX);
    pVisiting->SetMeasure(pNeighbour);
    // The neighbour's running accidentals are worked out again now that the visiting event stands
    // among its events.
    pNeighbour->RefreshClefContext();
    return pVisiting;
}

// Clears the pointer without deleting anything. The deletion is left to the caller.
void CVerticalEventChunk::ForgetVisitingEvent(const CVisitingVe* pVisiting)
{
    if (m_pVisitingAbove == pVisiting)
        m_pVisitingAbove = nullptr;
    if (m_pVisitingBelow == pVisiting)
        m_pVisitingBelow = nullptr;
}

CVerticalEventChunk::CVerticalEventChunk(DWORD nId)
    : CVeBaseChunk(TAG_VERTICAL_EVENT, nId)
{
}

CVerticalEventChunk::~CVerticalEventChunk()
{
    // The visiting events are told to forget their owner before anything else goes, so they hold
    // no pointer to an event half taken apart. They are not deleted here; RemoveFromMeasure does
    // that.
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (pVisiting != nullptr)
            pVisiting->ClearOwner();
    }
    m_pVisitingAbove = nullptr;
    m_pVisitingBelow = nullptr;
    if (CArpeggioChunk* pArpeggio = m_pArpeggio)
        pArpeggio->DetachAndDestroy(true);
    for (CDurationChunk*& pVoice : m_voices) {
        // The slot is emptied and the chunk's back pointer cleared before the delete, so that
        // neither can reach the other while the chunk is being destroyed.
        CDurationChunk* pChunk = pVoice;
        pVoice = nullptr;
        if (pChunk != nullptr) {
            pChunk->SetVerticalEventPointer(nullptr);
            delete pChunk;
        }
    }
    SetDynamics(nullptr);
    // Walks a copy, because RemoveTempoSpanner erases from m_tempoSpanners and would invalidate
    // the iterators of the loop.
    for (CTempoChunkData* pData : std::vector<CTempoChunkData*>(m_tempoSpanners))
        RemoveTempoSpanner(pData);
}

void CVerticalEventChunk::AddTempoSpanner(CTempoChunkData* pData)
{
    m_tempoSpanners.push_back(pData);
    pData->AddEvent(this);
}

// The list is shortened before the spanner is told, so a call back from RemoveEvent finds nothing
// here and returns.
void CVerticalEventChunk::RemoveTempoSpanner(CTempoChunkData* pData)
{
    if (std::find(m_tempoSpanners.begin(), m_tempoSpanners.end(), pData) == m_tempoSpanners.end())
        return;
    std::erase(m_tempoSpanners, pData);
    pData->RemoveEvent(this);
}

void CVerticalEventChunk::SetDynamics(CDynaSymbolChunk* pMark)
{
    // Returning early for the same mark keeps the event from being listed twice and ends a call
    // that comes back from the mark.
    if (m_pDynamics == pMark)
        return;
    if (m_pDynamics != nullptr)
        m_pDynamics->RemoveEvent(this);
    m_pDynamics = pMark;
    if (pMark != nullptr)
        pMark->AddEvent(this);
    // A mark inserted, deleted or moved before the event is heard at once.
    CDynaSymbolChunk::PlayLoudnessOf(this);
}

void CVerticalEventChunk::PrepareLinkIds()
{
    // An event being read has no rows yet.
    if (m_linkIds.empty()) {
        // The third row has one id for each voice slot and one more, in which the arpeggio's id
        // stands, in the order WriteBody writes them.
        m_linkIds.LayOut({1, 0, kVoiceSlots + 1});
        return;
    }
    CMeasureChunk::PrepareLinkIds();
    // An existing row is brought to the same length, with 0 for the ids it lacks.
    m_linkIds[kLinkRowVoices].resize(kVoiceSlots + 1, 0);
}

// Takes the fields in the order WriteBody stores them. The number of ids read is the length of the
// link row, so the row must be laid out before the loop; a shorter one would shift every later
// field.
void CVerticalEventChunk::Read(CRozReader* pReader)
{
    CMeasureChunk::Read(pReader);
    pReader->ReadRaw(&m_nGraceKind, 1);
    for (int& id : m_linkIds[kLinkRowVoices])
        pReader->ReadRaw(&id, 4);
    BYTE count = 0;
    pReader->ReadRaw(&count, 1);
    m_lyrics.clear();
    // The record's end also stops the loop, so a count larger than the syllables present cannot
    // read on into the next record.
    for (int i = 0; i < int(count) && pReader->InRecord(); ++i) {
        m_lyrics.emplace_back();
        m_lyrics.back().Read(pReader);
    }
}

void CVerticalEventChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    pWriter->WriteRaw(&m_nGraceKind, 1);
    for (const CDurationChunk* pVoice : m_voices) {
        // The id is 0 for an empty slot and, when the selection alone is written, for an
        // unselected voice. WriteChildren uses the same test, so a stored id names a chunk that is
        // written too; the two must be changed together.
        const DWORD id = pVoice != nullptr && (!bSelectionOnly || pVoice->IsSelected()) ? pVoice->GetId() : 0;
        pWriter->WriteRaw(&id, 4);
    }
    const DWORD arpeggioId =
        m_pArpeggio != nullptr && (!bSelectionOnly || m_pArpeggio->IsSelected()) ? m_pArpeggio->GetId() : 0;
    pWriter->WriteRaw(&arpeggioId, 4);
    // The count is stored in one byte. Without the limit, 300 syllables would be stored as 44
    // while 300 were written, and the reader would lose its place. With it, the first 255 are
    // kept.
    const size_t count = std::min<size_t>(m_lyrics.size(), 0xFF);
    const BYTE storedCount = BYTE(count);
    pWriter->WriteRaw(&storedCount, 1);
    for (size_t i = 0; i < count; ++i)
        m_lyrics[i].Write(pWriter);
}

void CVerticalEventChunk::WriteChildren(CRozWriter* pWriter, bool bSelectionOnly)
{
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr && (!bSelectionOnly || pVoice->IsSelected()))
            pVoice->Write(pWriter, bSelectionOnly);
    }
    if (m_pArpeggio != nullptr && (!bSelectionOnly || m_pArpeggio->IsSelected()))
        m_pArpeggio->Write(pWriter, bSelectionOnly);
}

// Gives a chunk that has been read the slot whose stored id matches its own: with ids 12, 0, 7 in
// the row, chunk 7 goes to slot 2. A chunk that matches no empty slot is left unlinked.
void CVerticalEventChunk::Link(CScoreObject* pObject)
{
    if (!IsVoiceTag(pObject->GetTag()))
        return;
    CDurationChunk* pChunk = pObject->AsDurationChunk();
    if (pChunk == nullptr || m_linkIds.size() <= size_t(kLinkRowVoices))
        return;
    // A chunk stands in one slot of one event: a damaged file that names it
    // twice cannot give it a second owner.
    if (pChunk->GetVerticalEvent() != nullptr && pChunk->GetVerticalEvent() != this)
        return;
    if (std::find(m_voices.begin(), m_voices.end(), pChunk) != m_voices.end())
        return;
    const auto ids = m_linkIds[kLinkRowVoices];
    for (int slot = 0; slot < kVoiceSlots && slot < int(ids.size()); ++slot) {
        // The slot must still be empty, so a second chunk with the same id cannot push out the
        // first.
        if (DWORD(ids[size_t(slot)]) == pChunk->GetId() && m_voices[size_t(slot)] == nullptr) {
            m_voices[size_t(slot)] = pChunk;
            pChunk->SetVerticalEventPointer(this);
            return;
        }
    }
}

// True means that the event has been destroyed and must not be touched again. The deletion here
// covers an event without a measure or one the measure did not remove.
bool CVerticalEventChunk::DropIfIncomplete(CTransaction*)
{
    if (CountVoiceChunks() != 0)
        return false;
    if (m_pMeasure == nullptr || !RemoveFromMeasure(m_pMeasure, true, nullptr))
        delete this;
    return true;
}

// The same test as DropIfIncomplete, without its effect.
bool CVerticalEventChunk::MayDropIfIncomplete() const
{
    return CountVoiceChunks() == 0;
}

// The voices and the arpeggio are listed before the event that holds them.
void CVerticalEventChunk::CollectObjects(CScoreObjectList* pList)
{
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->CollectObjects(pList);
    }
    if (m_pArpeggio != nullptr)
        pList->push_back(m_pArpeggio);
    pList->push_back(this);
}

void CVerticalEventChunk::ClearPendingSelected()
{
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->ClearPendingSelected();
    }
    CMeasureChunk::ClearPendingSelected();
}

void CVerticalEventChunk::SetSelected(bool bSelected)
{
    CMeasureChunk::SetSelected(bSelected);
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->SetSelected(bSelected);
    }
}

// The event has no selection of its own to commit: it ends up selected when at least one voice is.
// The loop goes on after the first such voice, because the others must commit as well.
bool CVerticalEventChunk::CommitSelection()
{
    m_bSelected = 0;
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr && pVoice->CommitSelection())
            m_bSelected = 1;
    }
    return IsSelected();
}

void CVerticalEventChunk::ClearMarkedDeep()
{
    ClearMarked();
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->ClearMarkedDeep();
    }
}

void CVerticalEventChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nEnabled)
{
    // The lyric anchor is drawn by the staff line through DrawLyrics, with
    // its neighbours on the line.
    if (nEnabled == 0 || (pEntry != nullptr && (pEntry->entryFlags & ENTRY_LYRIC_ANCHOR) != 0))
        return;
    // The voices of a playing event are drawn as playing event members.
    const int flags = (nFlags & DRAW_PLAYING) != 0 ? int(nFlags | DRAW_PLAYING_VE) : nFlags;
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->Draw(pContext, pEntry, flags, nEnabled);
    }
}

bool CVerticalEventChunk::IsValid() const
{
    return CountVoiceChunks() > 0;
}

// Searches the voices and the arpeggio but not the notes inside a chord.
CChunk* CVerticalEventChunk::FindChildById(DWORD nId)
{
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr && pVoice->GetId() == nId)
            return pVoice;
    }
    if (m_pArpeggio != nullptr && m_pArpeggio->GetId() == nId)
        return m_pArpeggio;
    return nullptr;
}

int CVerticalEventChunk::GetToolId(CDrawnItem*)
{
    return 0;
}

bool CVerticalEventChunk::IsPendingSelectedForward() const
{
    return IsPendingSelectedDeep(0);
}

// Tag 0 stands for any tag. A given tag narrows the test to voices of that kind.
bool CVerticalEventChunk::IsPendingSelectedDeep(DWORD nTag) const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [nTag](const CDurationChunk* pVoice) {
        return pVoice != nullptr && (nTag == 0 || pVoice->GetTag() == nTag) && pVoice->IsPendingSelected();
    });
}

// The clef context is refreshed even when the base reports no move. A null measure has nothing to
// refresh.
bool CVerticalEventChunk::SetMeasure(CMeasure* pMeasure)
{
    const bool bMoved = CMeasureChunk::SetMeasure(pMeasure);
    if (pMeasure != nullptr)
        pMeasure->RefreshClefContext();
    return bMoved;
}

void CVerticalEventChunk::CollectRemoved(CScoreObjectList* pRemoved) const
{
    // Empty slots contribute nothing.
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice == nullptr)
            continue;
        // The chunk goes in ahead of its notes. GetNextNote starts with null and then takes the
        // note before.
        pRemoved->push_back(pVoice);
        for (CChunk* pNote = pVoice->GetNextNote(nullptr); pNote != nullptr; pNote = pVoice->GetNextNote(pNote))
            pRemoved->push_back(pNote);
    }
}

bool CVerticalEventChunk::RemoveFromMeasure(CMeasure* pMeasure, bool bDestroy, CScoreObjectList* pRemoved)
{
    // Collected first, while the voices are still in their slots. A measure other than the event's
    // own collects nothing and leaves the visiting events alone.
    if (pRemoved != nullptr && pMeasure != nullptr && pMeasure == m_pMeasure)
        CollectRemoved(pRemoved);
    if (pMeasure != nullptr && pMeasure == m_pMeasure) {
        for (CVisitingVe** ppVisiting : {&m_pVisitingAbove, &m_pVisitingBelow}) {
            CVisitingVe* pVisiting = *ppVisiting;
            *ppVisiting = nullptr;
            if (pVisiting == nullptr)
                continue;
            // The slot has been cleared and the owner is now forgotten, so removing the visiting
            // event cannot lead back here. Its measure is fetched before the removal destroys it,
            // as the refresh still needs it.
            pVisiting->ClearOwner();
            // The neighbouring staff's accidentals no longer hold the visitor's.
            CMeasure* pNeighbour = pVisiting->GetMeasure();
            if (pNeighbour == nullptr || !pVisiting->RemoveFromMeasure(pNeighbour, true, pRemoved))
                delete pVisiting;
            if (pNeighbour != nullptr)
                pNeighbour->RefreshClefContext();
        }
    }
    // This comes last, because with bDestroy the event may be gone when the call returns.
    return CMeasureChunk::RemoveFromMeasure(pMeasure, bDestroy, pRemoved);
}

void CVerticalEventChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
                                int nFlags)
{
    const int pageX = nOriginX + GetX();
    const int index = TakeGraphicEntry(pPool);
    // When the pool gives no entry, nothing of the event is placed, its voices included.
    if (index < 0)
        return;
    // From the lowest position of the staff below to the highest of the staff above.
    (*pPool)[index].Set(this, pageX, 0x1000000, pageX + 1, 0x20FFFF00, pageX);
    for (CDurationChunk* pVoice : m_voices) {
        // Passes the entry's index and not a reference, which would be left dangling if the pool
        // grew.
        if (pVoice != nullptr && (!pVoice->IsHidden() || AreHiddenSymbolsShown()))
            pVoice->Place(pPool, index, nStaffSpace, nOriginX, pIndices, nFlags);
    }
    if (m_pArpeggio != nullptr)
        m_pArpeggio->Place(pPool, pageX, nStaffSpace, pIndices);
    // Placing the voices may have grown the pool: the entry is found again.
    ChunkGraphicEntry& entry = (*pPool)[index];
    entry.left -= 1;
    entry.bottom -= 1;
    entry.right += 1;
    entry.top += 1;
    // Keeps a narrow event wide enough. With a staff space of 16 the least width is 18, or 9 for a
    // grace event: an entry from 99 to 102 then reaches 117 or 108. The space is added on the
    // right and the left edge stays.
    const int minWidth = m_nGraceKind != 0 ? nStaffSpace * 9 / 16 : nStaffSpace * 9 / 8;
    if (entry.Width() < minWidth)
        entry.right = entry.left + minWidth;
    // Added last, after the voices and the arpeggio have had their turn to add their own entries.
    pIndices->push_back(index);
}

// The voices lay themselves out again from the new x, so m_nX is set first. The visiting events
// follow, to stay level with this event on their staves.
void CVerticalEventChunk::SetPosition(int x)
{
    m_nX = x;
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->RefreshLayout();
    }
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (pVisiting != nullptr)
            pVisiting->MoveTo(x);
    }
}

void CVerticalEventChunk::AfterMove()
{
    for (CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr)
            pVoice->RecalcNotes();
    }
}

// ------------------------------------------------------------ voice slots

CDurationChunk* CVerticalEventChunk::GetVoiceChunk(int nSlot) const
{
    return nSlot >= 0 && nSlot < kVoiceSlots ? m_voices[size_t(nSlot)] : nullptr;
}

int CVerticalEventChunk::FindFreeVoice() const
{
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (m_voices[size_t(slot)] == nullptr)
            return slot;
    }
    // No slot is free. AddDurationChunk passes this on to IsVoiceFree, which refuses it.
    return -1;
}

bool CVerticalEventChunk::IsVoiceFree(int nSlot) const
{
    return nSlot >= 0 && nSlot < kVoiceSlots && m_voices[size_t(nSlot)] == nullptr;
}

bool CVerticalEventChunk::AddDurationChunk(CDurationChunk* pChunk, int* pSlot)
{
    // A chunk that does not point to this event yet is handed to its own SetVerticalEvent, whose
    // result is returned. The slots are filled just for a chunk that already points here, and
    // pSlot is not read before that.
    if (pChunk->GetVerticalEvent() != this)
        return pChunk->SetVerticalEvent(this);
    if (std::find(m_voices.begin(), m_voices.end(), pChunk) != m_voices.end())
        return false;
    int slot = *pSlot;
    // -1 asks for the lowest free slot, and the slot chosen is written back for the caller. In a
    // full event it stays -1 and the chunk is refused.
    if (slot == -1) {
        slot = FindFreeVoice();
        *pSlot = slot;
    }
    if (!IsVoiceFree(slot))
        return false;
    m_voices[size_t(slot)] = pChunk;
    RefreshArpeggio();
    ArrangeVoices();
    if (m_pMeasure != nullptr)
        m_pMeasure->RebuildColumn();
    return true;
}

// Empties the slot but neither deletes the chunk nor clears its pointer to the event; both are
// left to the caller. A chunk that is not here changes nothing.
void CVerticalEventChunk::RemoveDurationChunk(CDurationChunk* pChunk)
{
    const auto found = std::find(m_voices.begin(), m_voices.end(), pChunk);
    if (found == m_voices.end())
        return;
    *found = nullptr;
    RefreshArpeggio();
    ArrangeVoices();
    if (m_pMeasure != nullptr)
        m_pMeasure->RebuildColumn();
}

bool CVerticalEventChunk::MoveVoice(CDurationChunk* pChunk, int nSlot, int nOtherSlot)
{
    if (pChunk == nullptr || nSlot < 0 || nSlot >= kVoiceSlots || nOtherSlot < 0 || nOtherSlot >= kVoiceSlots)
        return false;
    // The chunk leaves the slot it stood in; a third chunk in the other slot
    // would be lost, so the move is refused then.
    std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    // The chunk is taken out of a copy first, so its old slot counts as free and two chunks can
    // change places. With A in slot 0 and B in slot 1, moving A to 1 with 0 as the other slot puts
    // B in 0 and A in 1.
    std::replace(voices.begin(), voices.end(), pChunk, static_cast<CDurationChunk*>(nullptr));
    CDurationChunk* pOccupant = voices[size_t(nSlot)];
    if (pOccupant != nullptr && nOtherSlot != nSlot && voices[size_t(nOtherSlot)] != nullptr)
        return false;
    if (nOtherSlot != nSlot) {
        voices[size_t(nOtherSlot)] = pOccupant;
        if (pOccupant != nullptr)
            pOccupant->SetVoice(nOtherSlot);
    } else if (pOccupant != nullptr) {
        // Both arguments name one slot and another chunk holds it, so there is nowhere to put that
        // chunk. Like the refusal above, this returns before m_voices or any voice number has
        // changed.
        return false;
    }
    voices[size_t(nSlot)] = pChunk;
    m_voices = voices;
    pChunk->SetVoice(nSlot);
    if (m_pMeasure != nullptr)
        m_pMeasure->RebuildColumn();
    return true;
}

int CVerticalEventChunk::CountVoiceChunks() const
{
    return int(std::count_if(m_voices.begin(), m_voices.end(), [](const CDurationChunk* p) { return p != nullptr; }));
}

int CVerticalEventChunk::FindLowestFilledSlot() const
{
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (m_voices[size_t(slot)] != nullptr)
            return slot;
    }
    return -1;
}

// Walks the filled slots upwards, starting with null. A chunk no longer in the event ends the
// walk, so a caller that removes chunks must fetch the next one first.
CDurationChunk* CVerticalEventChunk::FindNextVoiceChunk(const CDurationChunk* pChunk) const
{
    size_t slot = 0;
    if (pChunk != nullptr) {
        const auto found = std::find(m_voices.begin(), m_voices.end(), pChunk);
        if (found == m_voices.end())
            return nullptr;
        slot = size_t(found - m_voices.begin()) + 1;
    }
    for (; slot < m_voices.size(); ++slot) {
        if (m_voices[slot] != nullptr)
            return m_voices[slot];
    }
    return nullptr;
}

void CVerticalEventChunk::RefreshArpeggio()
{
    // The event's arpeggio refills its notes here, and the MIDI measure is
    // queued for synchronisation, once both exist.
}

// The neighbouring measures are refreshed too, because notes of this event that stand on those
// staves take part in the accidentals there.
void CVerticalEventChunk::RefreshContexts()
{
    if (m_pMeasure != nullptr)
        m_pMeasure->RefreshClefContext();
    RefreshArpeggio();
    for (CVisitingVe* pVisiting : {m_pVisitingAbove, m_pVisitingBelow}) {
        if (pVisiting != nullptr && pVisiting->GetMeasure() != nullptr)
            pVisiting->GetMeasure()->RefreshClefContext();
    }
}

void CVerticalEventChunk::ArrangeVoices()
{
    // Every voice starts at the event's x; the placement then moves the
    // voices that would collide and sets the accidentals' columns.
    VoicePlacement::Arrange(this);
}

// There are as many entries as slots, so when each is in range and none repeats, every slot is
// named once. A list that starts 1, 1 fails at its second entry.
bool CVerticalEventChunk::IsPermutation(const std::array<int, kVoiceSlots>& permutation)
{
    std::array<bool, kVoiceSlots> seen{};
    for (int slot : permutation) {
        if (slot < 0 || slot >= kVoiceSlots || seen[size_t(slot)])
            return false;
        seen[size_t(slot)] = true;
    }
    return true;
}

bool CVerticalEventChunk::ReorderVoices(const std::array<int, kVoiceSlots>& permutation)
{
    // A slot named twice would hold one chunk twice and lose another.
    if (!IsPermutation(permutation))
        return false;
    // Entry n names the old slot whose chunk moves to slot n: a list starting 2, 0, 1 brings the
    // chunk of slot 2 to slot 0. The copy is needed because the loop overwrites slots it has yet
    // to read.
    const std::array<CDurationChunk*, kVoiceSlots> old = m_voices;
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        m_voices[size_t(slot)] = old[size_t(permutation[size_t(slot)])];
        if (m_voices[size_t(slot)] != nullptr)
            m_voices[size_t(slot)]->SetVoice(slot);
    }
    ArrangeVoices();
    if (m_pMeasure != nullptr)
        m_pMeasure->RebuildColumn();
    return true;
}

// ---------------------------------------------------------------- editing

bool CVerticalEventChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return CMeasureChunk::DeleteUndoable(pTransaction);
    // Begin and End make one undo step of the deletions in between. Undo runs them backwards, so
    // what must exist first on undo is deleted last here.
    pTransaction->Begin(IDS_UNDO_DELETE_VERTICAL_EVENT);
    // The arpeggio's chain goes first, so that undo brings it back.
    if (m_pArpeggio != nullptr && pTransaction->HasHistory())
        m_pArpeggio->DeleteUndoable(pTransaction);
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (CDurationChunk* pVoice = m_voices[size_t(slot)])
            pVoice->DeleteUndoable(pTransaction);
    }
    if (pTransaction->HasHistory()) {
        // Undo re-creates a plain event first; these atoms' inverses then
        // give it back its grace kind and syllables.
        pTransaction->Execute(new COpVeGrace(this, GRACE_NONE));
        // Sets each line to the syllable it already holds. The event does not change, but the
        // history gains an atom whose inverse can put the syllable back.
        for (int line = 0; line < int(m_lyrics.size()); ++line)
            SetLyricUndoable(pTransaction, line, m_lyrics[size_t(line)]);
    }
    // The event goes after its parts, because the atoms above still work on it.
    CMeasureChunk::DeleteUndoable(pTransaction);
    pTransaction->End();
    return true;
}

void CVerticalEventChunk::DeleteInvalidVoicesUndoable(CTransaction* pTransaction)
{
    // A copy is walked because deletions change m_voices. Looking the chunk up again before
    // IsValid guards against one that an earlier deletion has already taken away, whose pointer
    // must not be followed.
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr && std::find(m_voices.begin(), m_voices.end(), pVoice) != m_voices.end()
            && !pVoice->IsValid())
            pVoice->DeleteUndoable(pTransaction);
    }
}

void CVerticalEventChunk::SetGraceKindUndoable(CTransaction* pTransaction, BYTE nKind)
{
    // Without a transaction the grace kind stays as it is.
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpVeGrace(this, nKind));
}

// ----------------------------------------------------------------- lyrics

LyricSyllable CVerticalEventChunk::GetLyricLine(int nLine) const
{
    // A line out of range gives a default syllable, not an error, so callers can ask for any line
    // number.
    if (nLine < 0 || nLine >= int(m_lyrics.size()))
        return LyricSyllable();
    return m_lyrics[size_t(nLine)];
}

bool CVerticalEventChunk::SetLyricLine(const LyricSyllable& syllable, int nLine)
{
    if (nLine < 0 || nLine >= kMaxLyricLines)
        return false;
    bool bLengthChanged = false;
    if (int(m_lyrics.size()) < nLine + 1) {
        // Clearing a line past the end is a success with nothing to do, and the list does not grow
        // for it.
        if (syllable.IsEmpty)
            return true;
        m_lyrics.resize(size_t(nLine) + 1);
        bLengthChanged = true;
    }
    m_lyrics[size_t(nLine)] = syllable;
    if (syllable.IsEmpty) {
        TrimLyrics();
        // Set even if nothing was trimmed: emptying a middle line keeps the list's length but
        // lowers the number of lines with text, so the measure must count again.
        bLengthChanged = true;
    }
    if (bLengthChanged && m_pMeasure != nullptr)
        m_pMeasure->UpdateLyricLineCount();
    return true;
}

// Gaps are left out, so this can be less than the length of the list: text, empty, text counts as
// 2.
int CVerticalEventChunk::CountLyricLines() const
{
    return int(std::count_if(m_lyrics.begin(), m_lyrics.end(), [](const LyricSyllable& s) { return !s.IsEmpty; }));
}

// Removes the whole run of empty lines at the end, not just one. After text, empty, text loses its
// last line, one line remains. Gaps before a line with text stay, since they hold its number.
void CVerticalEventChunk::TrimLyrics()
{
    while (!m_lyrics.empty() && m_lyrics.back().IsEmpty)
        m_lyrics.pop_back();
}

void CVerticalEventChunk::SetLyricUndoable(CTransaction* pTransaction, int nLine, const LyricSyllable& syllable)
{
    if (pTransaction == nullptr)
        return;
    // Has its own Begin and End although a single atom runs, so the call works alone as well as
    // inside the group that DeleteUndoable opens.
    pTransaction->Begin(IDS_UNDO_SET_LYRIC);
    pTransaction->Execute(new COpVeLyric(this, nLine, syllable));
    pTransaction->End();
}

} // namespace qv
