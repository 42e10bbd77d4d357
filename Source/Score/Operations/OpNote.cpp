#include "Score/Operations/OpNote.h"

#include "Score/Note.h"
#include "Score/Operations/OpDurationChunk.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

// The chord's path and the note: depth 3.
void SetNotePath(CScoreAtomOperation* pAtom, CNoteBaseChunk* pNote)
{
    SetDurationChunkPath(pAtom, pNote->GetStem());
    pAtom->SetTarget(TARGET_GRANDCHILD, pNote);
    pAtom->SetChunkDepth(3);
}

CNoteBaseChunk* TargetNote(const CScoreTargetPath& path)
{
    return dynamic_cast<CNoteBaseChunk*>(path.objects[TARGET_GRANDCHILD]);
}

CDurationChunk* TargetChord(const CScoreTargetPath& path)
{
    return dynamic_cast<CDurationChunk*>(path.objects[TARGET_CHILD]);
}

} // namespace

// ------------------------------------------------------------ COpNoteIns

COpNoteIns::COpNoteIns(CDurationChunk* pStem, DWORD nId)
{
    SetDurationChunkPath(this, pStem);
    m_target.ids[TARGET_GRANDCHILD] = nId;
}

COperation* COpNoteIns::CreateInverse()
{
    auto* pInverse = new COpNoteDel();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(3);
    pInverse->m_nLockedInstrument = m_nLockedInstrument;
    pInverse->m_nIndex = m_nIndex;
    return pInverse;
}

bool COpNoteIns::Apply()
{
    if (!EnsureResolved())
        return false;
    CDurationChunk* pStem = TargetChord(m_target);
    return pStem != nullptr && ApplyTo(pStem, m_target.ids[TARGET_GRANDCHILD], &m_nLockedInstrument, m_nIndex);
}

bool COpNoteIns::ApplyTo(CDurationChunk* pStem, DWORD nId, DWORD* pLockedInstrument, int nIndex)
{
    if (pStem == nullptr || pStem->FindChildById(nId) != nullptr)
        return false;
    CNoteBaseChunk* pNote = nullptr;
    if (auto* pChord = dynamic_cast<CStemChunk*>(pStem))
        pNote = pChord->CreateNote(nId);
    else if (auto* pTabChord = dynamic_cast<CTabulatureStemChunk*>(pStem))
        pNote = pTabChord->CreateNote(nId, nIndex);
    if (pNote == nullptr)
        return false;
    // A note whose MIDI track locks every channel locks the first unlocked
    // instrument of the track; notes have no MIDI peers until the MIDI
    // model joins them, so nothing is locked yet.
    if (pNote->GetMidiNote() == nullptr)
        *pLockedInstrument = 0;
    return true;
}

// ------------------------------------------------------------ COpNoteDel

COpNoteDel::COpNoteDel(CNoteBaseChunk* pNote)
{
    SetNotePath(this, pNote);
    // A tablature chord keeps its notes in their order: undo puts the note
    // back where it was.
    if (const auto* pTabChord = dynamic_cast<const CTabulatureStemChunk*>(pNote->GetStem()))
        m_nIndex = pTabChord->IndexOfNote(pNote);
}

COperation* COpNoteDel::CreateInverse()
{
    auto* pInverse = new COpNoteIns();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(2);
    pInverse->m_nLockedInstrument = m_nLockedInstrument;
    pInverse->m_nIndex = m_nIndex;
    return pInverse;
}

bool COpNoteDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CNoteBaseChunk* pNote = TargetNote(m_target);
    return pNote != nullptr && ApplyTo(pNote, m_nLockedInstrument);
}

bool COpNoteDel::ApplyTo(CNoteBaseChunk* pNote, DWORD)
{
    // The instrument that the insertion locked is unlocked by its id once
    // the MIDI model keeps instruments; an id it no longer knows is skipped.
    pNote->DetachAndDestroy();
    return true;
}

// ---------------------------------------------------------- COpNoteParam

COpNoteParam::COpNoteParam(CNoteBaseChunk* pNote, int nIndex, int nValue)
{
    m_newValue = nValue;
    m_oldValue = pNote->GetStoredParam(nIndex);
    m_nIndex = nIndex;
    SetNotePath(this, pNote);
    m_nMergeKey = MERGE_KEY_NOTE_PARAM;
}

bool COpNoteParam::Store(int nValue)
{
    CNoteBaseChunk* pNote = TargetNote(m_target);
    return pNote != nullptr && ApplyTo(pNote, m_nIndex, nValue);
}

bool COpNoteParam::ApplyTo(CNoteBaseChunk* pNote, int nIndex, int nValue)
{
    pNote->SetParam(nIndex, nValue);
    return true;
}

// ---------------------------------------------------- COpNoteHeadChgStem

COpNoteHeadChgStem::COpNoteHeadChgStem(CNoteBaseChunk* pNote, CDurationChunk* pDestination)
{
    SetNotePath(this, pNote);
    CVerticalEventChunk* pEvent = pDestination->GetVerticalEvent();
    SetPathFromMeasure(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, &m_destination);
    m_destination.ids[TARGET_CHUNK] = pEvent != nullptr ? pEvent->GetId() : 0;
    m_destination.ids[TARGET_CHILD] = pDestination->GetId();
    m_destination.ids[TARGET_GRANDCHILD] = 0;
}

COperation* COpNoteHeadChgStem::CreateInverse()
{
    auto* pInverse = new COpNoteHeadChgStem();
    CopyTargetTo(pInverse);
    // The note comes back from the destination to the chord it left.
    std::copy(std::begin(m_destination.ids), std::end(m_destination.ids), std::begin(pInverse->m_target.ids));
    pInverse->m_target.ids[TARGET_GRANDCHILD] = m_target.ids[TARGET_GRANDCHILD];
    std::copy(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pInverse->m_destination.ids));
    pInverse->m_destination.ids[TARGET_GRANDCHILD] = 0;
    return pInverse;
}

bool COpNoteHeadChgStem::Apply()
{
    if (!EnsureResolved())
        return false;
    // The destination is always looked up again, down to its chord.
    const bool bFound = ResolvePath(&m_destination, 2);
    CNoteBaseChunk* pNote = TargetNote(m_target);
    CDurationChunk* pDestination = TargetChord(m_destination);
    return bFound && pNote != nullptr && pDestination != nullptr && ApplyTo(pNote, pDestination);
}

bool COpNoteHeadChgStem::ApplyTo(CNoteBaseChunk* pNote, CDurationChunk* pDestination)
{
    return pNote->MoveToStem(pDestination);
}

} // namespace qv
