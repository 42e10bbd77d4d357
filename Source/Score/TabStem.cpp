/*
 * Keeps the notes of a tablature chord and carries them through loading, layout, drawing, editing
 * and pasting. Loading has two stages: Read stores the note ids, and Link later matches arriving
 * notes against them. The note list and each note's pointer back to its chord form one tie, which
 * JoinNote makes and RemoveNote undoes, so a change to one side needs the other. Place lays down
 * the rhythm item from which Draw takes its anchor, so a chord that was not placed draws nothing.
 * The editing methods work through a transaction, which deletion allows to be null.
 */
#include "Score/TabStem.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// The first version that stores a tablature chord's beam.
constexpr int kBeamVersion = 579;
// Palette tools: the note values from the double whole, the quarter, the
// beam positions and the dots.
// The duration code of a quarter: a stem without flags.
constexpr int kQuarterCode = 4;
// The rhythm's item: from 256 to 1280 beyond the outer line.
constexpr int kRhythmNear = 256;
constexpr int kRhythmFar = 1280;

// The own-staff pitch word of a line of the measure (in 16 bits, as staff
// positions are: a damaged file's line count cannot overflow it).
DWORD LineWord(const CMeasure* pMeasure, int nLine)
{
    const int lowest = pMeasure != nullptr ? pMeasure->GetLowestLinePos() : CMeasure::kDefaultLowestLinePos;
    return PITCH_WORD_OWN_STAFF | ((DWORD(lowest) + 2 * DWORD(nLine)) & PITCH_WORD_POSITION_MASK);
}

// Index of the highest line, counted from 0: six lines give 5. A measure with no lines gives 0
// rather than -1, so its top and bottom lines coincide.
int TopLine(const CMeasure* pMeasure)
{
    const int lines = pMeasure != nullptr ? TabStringCount(pMeasure) : CMeasure::kDefaultLineCount;
    return std::max(lines - 1, 0);
}

// Whether the tool's value leaves the chunk a legal dot count: the dotted
// and value tools that the filter offers while dots stay below six.
bool IsValueOrDotTool(int nTool)
{
    static constexpr int kTools[]
        = {ID_TOOL_CLUSTER, ID_TOOL_DOT, ID_TOOL_DOUBLE_DOT, ID_TOOL_LEGATO, ID_TOOL_SEPTUPLET};
    // The second test accepts every id between the two bounds, so a tool later numbered into that
    // range would be accepted here as well.
    return std::find(std::begin(kTools), std::end(kTools), nTool) != std::end(kTools)
           || (nTool >= ID_TOOL_DUPLET && nTool <= ID_TOOL_DECRESCENDO);
}

} // namespace

CTabulatureStemChunk::CTabulatureStemChunk(DWORD nId, int nDurationCode, int nDots)
    : CDurationChunk(TAG_TAB_CHORD, nId, nDurationCode, nDots)
{
}

CTabulatureStemChunk::~CTabulatureStemChunk()
{
    // The cast yields null for a chord without a beam. The beam has to drop the chord here, or it
    // would go on listing a deleted one.
    if (auto* pBeam = dynamic_cast<CBeamChunkData*>(m_pBeam))
        pBeam->RemoveStem(this);
    std::vector<CTabulatureNoteChunk*> notes;
    // The list is emptied before the first note is deleted, and each note loses its chord pointer
    // before its own deletion, so no note can reach back into a chord that is being destroyed.
    notes.swap(m_notes);
    for (CTabulatureNoteChunk* pNote : notes) {
        pNote->SetStem(nullptr);
        delete pNote;
    }
}

// ------------------------------------------------------------------ record

void CTabulatureStemChunk::PrepareLinkIds()
{
    CDurationChunk::PrepareLinkIds();
}

void CTabulatureStemChunk::Read(CRozReader* pReader)
{
    CDurationChunk::Read(pReader);
    // Only ids are stored here; m_notes stays empty until Link meets the notes themselves.
    pReader->ReadIdVector(m_linkIds[kLinkRowNotes]);
    if (pReader->GetVersion() >= kBeamVersion) {
        std::vector<int> beams;
        // The ids are not used, but they must be consumed because the longa mark follows them in
        // the stream. Files older than kBeamVersion hold neither, so both reads stay under the
        // version test.
        pReader->ReadIdVector(&beams);
        ReadLongaMark(pReader);
    }
}

void CTabulatureStemChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CDurationChunk::WriteBody(pWriter, bSelectionOnly);
    // The count is stored in 16 bits. The loop below runs to this limited count and not to the
    // list's size, so the number written always agrees with the ids that follow it.
    const WORD count = WORD(std::min<size_t>(m_notes.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    for (size_t i = 0; i < count; ++i) {
        const DWORD id = m_notes[i]->GetId();
        pWriter->WriteRaw(&id, 4);
    }
    // The single beam is written as an id list of length 0 or 1, which is the form Read takes in.
    // The field is written even without a beam, to keep the longa mark in its place.
    const WORD beams = m_pBeam != nullptr ? 1 : 0;
    pWriter->WriteRaw(&beams, 2);
    if (m_pBeam != nullptr) {
        const DWORD id = m_pBeam->GetId();
        pWriter->WriteRaw(&id, 4);
    }
    WriteLongaMark(pWriter);
}

void CTabulatureStemChunk::WriteChildren(CRozWriter* pWriter, bool bSelectionOnly)
{
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->Write(pWriter, bSelectionOnly);
}

void CTabulatureStemChunk::Link(CScoreObject* pObject)
{
    const DWORD tag = pObject->GetTag();
    // A tablature note whose id is not listed goes on to the base class like any other object. A
    // listed note that already has a chord stops here and is left as it is.
    if (tag == TAG_TAB_NOTE && IsLinkId(kLinkRowNotes, pObject->GetId())) {
        auto* pNote = dynamic_cast<CTabulatureNoteChunk*>(pObject);
        // A note has one chord: a damaged file that lists it twice cannot
        // give it a second owner.
        if (pNote != nullptr && pNote->GetStem() == nullptr)
            JoinNote(pNote);
    } else {
        CDurationChunk::Link(pObject);
    }
}

void CTabulatureStemChunk::CollectObjects(CScoreObjectList* pList)
{
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->CollectObjects(pList);
    pList->push_back(this);
}

bool CTabulatureStemChunk::IsValid() const
{
    // A chord without notes counts as invalid, whatever its duration or beam.
    return !m_notes.empty();
}

CChunk* CTabulatureStemChunk::FindChildById(DWORD nId)
{
    // Only the notes are searched; the chord's own id or its beam's id gives null.
    for (CTabulatureNoteChunk* pNote : m_notes) {
        if (pNote->GetId() == nId)
            return pNote;
    }
    return nullptr;
}

// --------------------------------------------------------------- selection

void CTabulatureStemChunk::SetPendingSelected()
{
    // The chord changes first and its notes follow, here and in the two methods below, so a state
    // set through the chord reaches every note it lists.
    CDurationChunk::SetPendingSelected();
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->SetPendingSelected();
}

void CTabulatureStemChunk::ClearPendingSelected()
{
    CDurationChunk::ClearPendingSelected();
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->ClearPendingSelected();
}

void CTabulatureStemChunk::SetSelected(bool bSelected)
{
    CDurationChunk::SetSelected(bSelected);
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->SetSelected(bSelected);
}

void CTabulatureStemChunk::ClearMarkedDeep()
{
    ClearMarked();
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->ClearMarked();
}

// ------------------------------------------------------------------- notes

void CTabulatureStemChunk::JoinNote(CTabulatureNoteChunk* pNote)
{
    // A second entry for the same note would make the destructor delete it twice.
    if (std::find(m_notes.begin(), m_notes.end(), pNote) != m_notes.end())
        return;
    // Both sides of the tie are set together. The layout is not refreshed here, so Link can bind
    // notes without it; AddNote does the refresh itself.
    pNote->SetStem(this);
    m_notes.push_back(pNote);
}

bool CTabulatureStemChunk::AddNote(CChunk* pChunk)
{
    if (pChunk == nullptr || pChunk->GetTag() != TAG_TAB_NOTE)
        return false;
    // The tag test above is what makes this unchecked cast valid.
    auto* pNote = static_cast<CTabulatureNoteChunk*>(pChunk);
    // A note moves: its former chord lets it go first.
    if (pNote->GetStem() != nullptr && pNote->GetStem() != this)
        pNote->GetStem()->RemoveNote(pNote);
    // Joining comes after the removal: once JoinNote has run, the note names this chord and its
    // former one could no longer be found through it.
    JoinNote(pNote);
    // The MIDI articulations and peer follow once the MIDI model keeps them.
    RefreshLayout();
    return true;
}

void CTabulatureStemChunk::RemoveNote(CChunk* pChunk)
{
    if (pChunk == nullptr || pChunk->GetTag() != TAG_TAB_NOTE)
        return;
    auto* pNote = static_cast<CTabulatureNoteChunk*>(pChunk);
    // A note that is not listed here leaves without a layout refresh. A removed note is not
    // deleted; from here on the chord's destructor no longer takes care of it.
    if (std::erase(m_notes, pNote) == 0)
        return;
    // The pointer is cleared only while it still names this chord, so a note already given to
    // another chord keeps its new one.
    if (pNote->GetStem() == this)
        pNote->SetStem(nullptr);
    RefreshLayout();
}

CTabulatureNoteChunk* CTabulatureStemChunk::CreateNote(DWORD nId, int nIndex)
{
    auto* pNote = new CTabulatureNoteChunk(nId);
    // A note that cannot join is deleted at once, and the caller gets null.
    if (!pNote->MoveToStem(this)) {
        delete pNote;
        return nullptr;
    }
    // The new note has joined at the end, so it is taken off the end and put in at the index. With
    // three notes before and index 1, the size is now 4, 1 < 3 holds, and the note becomes the
    // second. Index 3 is already the last place, and a negative index also leaves it there.
    if (nIndex >= 0 && size_t(nIndex) < m_notes.size() - 1) {
        m_notes.pop_back();
        m_notes.insert(m_notes.begin() + nIndex, pNote);
    }
    return pNote;
}

int CTabulatureStemChunk::IndexOfNote(const CChunk* pNote) const
{
    const auto found = std::find(m_notes.begin(), m_notes.end(), pNote);
    // A null or foreign note gives -1, so the result needs a test before it serves as an index.
    return found != m_notes.end() ? int(found - m_notes.begin()) : -1;
}

CChunk* CTabulatureStemChunk::GetFirstNote() const
{
    return m_notes.empty() ? nullptr : m_notes.front();
}

CChunk* CTabulatureStemChunk::GetLastNote() const
{
    return m_notes.empty() ? nullptr : m_notes.back();
}

CChunk* CTabulatureStemChunk::GetNextNote(const CChunk* pNote) const
{
    // Null starts the walk at the first note, and null also ends it. A loop must stop at that
    // null, since passing it back would start over. A note that is not in the chord ends the walk
    // too.
    if (pNote == nullptr)
        return GetFirstNote();
    const auto found = std::find(m_notes.begin(), m_notes.end(), pNote);
    return found != m_notes.end() && found + 1 != m_notes.end() ? *(found + 1) : nullptr;
}

void CTabulatureStemChunk::AppendNotes(std::vector<CTabulatureNoteChunk*>* pList) const
{
    pList->insert(pList->end(), m_notes.begin(), m_notes.end());
}

int CTabulatureStemChunk::GetLowestFret() const
{
    int lowest = kNoFret;
    for (const CTabulatureNoteChunk* pNote : m_notes) {
        // Open strings are passed over: frets 0, 5 and 3 give 3. A chord of open strings alone
        // gives kNoFret, the largest int, so callers must test for it before adding to the result.
        if (pNote->GetFret() != 0)
            lowest = std::min(lowest, pNote->GetFret());
    }
    return lowest;
}

bool CTabulatureStemChunk::HasNoteOnString(int nString) const
{
    return FindNoteOnString(nString) != nullptr;
}

CTabulatureNoteChunk* CTabulatureStemChunk::FindNoteOnString(int nString) const
{
    // Should two notes share a string, the one earlier in the list is found.
    const auto found = std::find_if(m_notes.begin(), m_notes.end(),
                                    [nString](const CTabulatureNoteChunk* p) { return p->GetString() == nString; });
    return found != m_notes.end() ? *found : nullptr;
}

std::vector<int> CTabulatureStemChunk::CollectSoundingPitches() const
{
    std::vector<int> pitches;
    for (const CTabulatureNoteChunk* pNote : m_notes)
        pitches.push_back(pNote->GetSoundingPitch(false));
    return pitches;
}

void CTabulatureStemChunk::CacheSoundingPitches()
{
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->RefreshSoundingPitch();
}

// ------------------------------------------------------------------ layout

int CTabulatureStemChunk::GetX(int nStaffSpace) const
{
    int x = CDurationChunk::GetX(nStaffSpace);
    if (!IsStemDown()) {
        const CMeasure* pMeasure = GetMeasure();
        // The staff space of the line the measure is laid out on, in page
        // units as the event's x is (the spacing unit, a fraction of the
        // measure's width, put a beam's first end far right of its stem).
        const int unit = nStaffSpace == -1 ? (pMeasure != nullptr ? pMeasure->GetLineStaffSpace() : 0) : nStaffSpace;
        // The half is rounded down: a unit of 25 adds 12. With -1 and no measure the unit is 0,
        // and the event's x stays as it is.
        x += unit / 2;
    }
    return x;
}

void CTabulatureStemChunk::RefreshLayout()
{
    // A chord that is not in an event has no contexts to refresh, so nothing happens.
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RefreshContexts();
}

int CTabulatureStemChunk::GetTopExtent(bool) const
{
    // The extent comes from the staff's lines and not from the notes, so adding or moving a note
    // does not change it. The argument makes no difference.
    return int(GetTopPitch()) * 256;
}

int CTabulatureStemChunk::GetBottomExtent(bool) const
{
    return int(GetBottomPitch()) * 256;
}

DWORD CTabulatureStemChunk::GetTopPitch() const
{
    const CMeasure* pMeasure = GetMeasure();
    return LineWord(pMeasure, TopLine(pMeasure));
}

DWORD CTabulatureStemChunk::GetBottomPitch() const
{
    return LineWord(GetMeasure(), 0);
}

void CTabulatureStemChunk::Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX,
                                 std::vector<int>* pIndices, int)
{
    if (m_pVerticalEvent == nullptr)
        return;
    // The items are centred on the event's own x, not on GetX, which would shift an upward stem by
    // half a staff space.
    const int x = nOriginX + m_pVerticalEvent->GetX();
    const int top = GetTopExtent(false);
    const int bottom = GetBottomExtent(false);
    // Half the width of the rhythm's item: a staff space of 32 gives 18, so the item is 36 wide.
    const int half = 9 * nStaffSpace / 16;
    // Remembers where this chord's indices begin, because the list may already hold those of other
    // items when GrowEventEntry receives it.
    const size_t first = pIndices->size();
    // Without a free entry the whole chord is skipped, its frets included.
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // Heights grow upward. With the top line at 2048, voice 0 gets 2304 to 3328; with the bottom
    // line at 0, any other voice gets -1280 to -256.
    if (m_nVoice == 0)
        (*pPool)[index].Set(this, x - half, top + kRhythmNear, x + half, top + kRhythmFar, x);
    else
        (*pPool)[index].Set(this, x - half, bottom - kRhythmFar, x + half, bottom - kRhythmNear, x);
    pIndices->push_back(index);
    for (CTabulatureNoteChunk* pNote : m_notes)
        pNote->PlaceFret(pPool, nStaffSpace, x, pIndices);
    GrowEventEntry(pPool, nEventEntry, *pIndices, first);
}

void CTabulatureStemChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry*, int nFlags, int nExtra)
{
    const ChunkGraphicEntry* pItem = GetFirstDrawnItem();
    if (pContext == nullptr || pItem == nullptr)
        return;
    UINT flags = TablatureDrawFlags(this, nFlags);
    pContext->PushStateColor(flags, GetVoice(), 0);
    // The notes draw themselves with the chord unless the caller draws them.
    if (nExtra != 0) {
        for (CTabulatureNoteChunk* pNote : m_notes)
            pNote->Draw(pContext, nullptr, int(flags), 0);
    }
    // The notes' colour is popped before the rhythm is tested, so the early return below leaves no
    // colour on the stack.
    pContext->PopColor(1);
    // The rhythm shows when notes values are printed, or greyed on screen
    // in the hidden-objects mode.
    if (!pContext->ShowsTabRhythm(&flags))
        return;
    // The colour is pushed afresh because ShowsTabRhythm receives the flags by address and can
    // change them.
    pContext->PushStateColor(flags, GetVoice(), 0);
    // A beamed chord's beam lines stand for its flags.
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(m_pBeam);
    // A beam with one chord has no second stem to reach, so that chord keeps its flags: code 6 is
    // drawn as 6 alone, but as 4 in a beam of two. The dots are drawn in both cases.
    const int code = pBeam != nullptr && pBeam->GetStemCount() > 1 ? kQuarterCode : m_nDurationCode;
    pContext->DrawTabStem(pItem->anchor, code, m_nDots, GetVoice() == 0);
    pContext->PopColor(1);
}

// ----------------------------------------------------------------- palette

int CTabulatureStemChunk::GetToolId(CDrawnItem*)
{
    if (m_nDurationCode < 1 || m_nDurationCode > 9 || m_nDurationCode == 4)
        return ID_TOOL_DEFAULT_DURATION;
    // Relies on the note tools having consecutive ids from ID_TOOL_NOTE_BREVE: code 1 gives that
    // tool itself and code 6 the one five further on.
    return ID_TOOL_NOTE_BREVE + m_nDurationCode - 1;
}

int CTabulatureStemChunk::GetSecondaryToolId2(CDrawnItem*)
{
    if (m_nDots == 0)
        return 0;
    // Only exactly two dots name the double-dot tool; one dot, or three and more, give the single
    // one.
    return m_nDots == 2 ? ID_TOOL_DOUBLE_DOT : ID_TOOL_DOT;
}

bool CTabulatureStemChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if ((nOption & 0x1) != 0)
        return true;
    // A value or dot tool is decided here for good, even when the answer is false. Other tools
    // fall through, so a mode with both bits set still reaches the removal tests.
    if ((nMode & kModeInsert) != 0) {
        if (nTool >= ID_TOOL_NOTE_BREVE && nTool <= ID_TOOL_NOTE_128TH)
            return true;
        if (IsValueOrDotTool(nTool))
            return m_nDots < kMaxDots;
    }
    if ((nMode & kModeRemove) != 0) {
        if (nTool == 0 || (nTool >= ID_TOOL_NOTE_BREVE && nTool <= ID_TOOL_NOTE_128TH))
            return true;
        if (nTool == ID_TOOL_DOT || nTool == ID_TOOL_DOUBLE_DOT)
            return m_nDots > 0;
    }
    return (nMode & 0x100) != 0;
}

// ----------------------------------------------------------------- editing

void CTabulatureStemChunk::RearrangeEventUndoable(CTransaction* pTransaction)
{
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RefreshTabFingering(pTransaction);
}

bool CTabulatureStemChunk::DeleteUndoable(CTransaction* pTransaction)
{
    return DeleteUndoable(pTransaction, nullptr);
}

bool CTabulatureStemChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem)
{
    // The whole event goes only when the deletion came through the chord's own item. A call
    // without an item, as from the overload above, always deletes just the chord.
    if (m_pVerticalEvent != nullptr && m_pVerticalEvent->CountNotes() == 1 && pItem != nullptr
        && pItem->chunk == this)
        return m_pVerticalEvent->DeleteUndoable(pTransaction);
    if (pTransaction != nullptr)
        pTransaction->Begin(IDS_UNDO_DELETE_NOTE);
    // From Begin to End there is no return, so each opened step is closed; the break below leaves
    // only the loop.
    LeaveBeamUndoable(pTransaction);
    const bool bHistory = pTransaction != nullptr && pTransaction->HasHistory();
    if (bHistory) {
        // Undo creates a fresh chord first; these atoms' inverses then give
        // it back its values.
        SetDotsUndoable(pTransaction, 0, false);
        SetLayerUndoable(pTransaction, 0);
        SetHiddenUndoable(pTransaction, false);
    }
    // Each deletion takes the note out of the list; one that cannot be
    // deleted would otherwise be met again.
    while (!m_notes.empty()) {
        // The front is read again on each turn because a deletion changes the list, which would
        // invalidate an iterator.
        CTabulatureNoteChunk* pNote = m_notes.front();
        if (!pNote->DeleteUndoable(pTransaction, nullptr) && !m_notes.empty() && m_notes.front() == pNote)
            break;
    }
    bool bDone = true;
    // Only this operation can make the result false; without a history the method reports success.
    // The lines after this branch use the transaction and bDone but no member of the chord.
    if (bHistory)
        bDone = pTransaction->Execute(new COpStemDel(this));
    else
        Detach(true);
    if (pTransaction != nullptr)
        pTransaction->End();
    return bDone;
}

void CTabulatureStemChunk::MergeFromUndoable(CTransaction* pTransaction, CTabulatureStemChunk* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    // A copy is walked because moving a note to this chord takes it out of the other's list.
    const std::vector<CTabulatureNoteChunk*> notes = pOther->m_notes;
    for (CTabulatureNoteChunk* pNote : notes) {
        // The string is tested anew for each note, so notes moved a moment ago count as well. With
        // strings 0 and 2 taken here and 2 and 3 in the other chord, the note on 3 moves and the
        // one on 2 stays behind.
        if (!HasNoteOnString(pNote->GetString()))
            pNote->ChangeStemUndoable(pTransaction, this);
    }
    // A higher code is a shorter value: a quarter (4) merged with a chord of code 5 becomes 5,
    // while the reverse leaves this chord at 5.
    if (pOther->GetDurationCode() > m_nDurationCode)
        SetDurationCodeUndoable(pTransaction, pOther->GetDurationCode());
    if (m_pBeam == nullptr && pOther->GetBeam() != nullptr)
        pOther->GetBeam()->AssociateUndoable(pTransaction, this);
}

// ------------------------------------------------------------------- paste

bool TakePastedValues(const CDurationChunk& source, CDurationChunk* pCopy, CTransaction* pTransaction,
                      CPasteAssociationsMap* pMap)
{
    if (pCopy == nullptr)
        return false;
    if (pMap != nullptr)
        pMap->Associate(source.GetId(), pCopy);
    // The duration is not set here, since PasteInto already creates the copy with the source's
    // code.
    pCopy->SetLayerUndoable(pTransaction, source.GetLayer());
    pCopy->SetDotsUndoable(pTransaction, source.GetDots(), false);
    return true;
}

void CTabulatureStemChunk::PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                                     CPasteAssociationsMap* pMap, const BYTE*)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // The target staff decides the kind of copy, and the same flag later selects the casts of
    // pCopy. Both choices must keep to this one value, or a cast would name the wrong class.
    const bool bTablature = pTarget->IsOnTablatureStaff();
    CDurationChunk* pCopy = bTablature ? static_cast<CDurationChunk*>(
                                             pTransaction->InsertTabStem(pTarget, nSlot, m_nDurationCode))
                                       : pTransaction->InsertStem(pTarget, nSlot, m_nDurationCode);
    if (!TakePastedValues(*this, pCopy, pTransaction, pMap))
        return;
    // The loop runs over a copy, so it does not depend on m_notes staying unchanged while the
    // notes are pasted.
    const std::vector<CTabulatureNoteChunk*> notes = m_notes;
    for (CTabulatureNoteChunk* pNote : notes) {
        if (bTablature)
            pNote->PasteInto(static_cast<CTabulatureStemChunk*>(pCopy), pTransaction, pMap);
        else
            pNote->PasteConverted(static_cast<CStemChunk*>(pCopy), pTransaction, pMap);
    }
}

} // namespace qv
