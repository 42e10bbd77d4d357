// A measure's selection as a whole and through its chunks, the selection of
// whole voices, and the paste of a clipboard measure into a target measure.
#include "Score/Measure.h"

#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Staff.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// Turns pending selection into selection for a measure and its chunks, selects by voice, collects
// selected objects, and pastes a clipboard measure into a target. The key signature is held apart
// from the chunk list, so the selecting methods treat it separately. A paste first finds the
// measure its offset falls in, then inserts copies of the chunks, and after that settles key, clef
// and spacing. Voices are normalized once the contents are complete, and the association map then
// learns where the measure went, so that spanners can find their ends.
constexpr DWORD TAG_META = MakeTag("meta");

// The spanner kinds whose markers select themselves with their voice.
bool IsVoiceMarker(const CMeasureChunk* pChunk, bool bTupletsToo)
{
    if (!pChunk->IsLongChunkEnd())
        return false;
    // Masking out the low byte makes tags that differ only there count as one kind, so a single
    // entry of the list covers all markers of that kind.
    const DWORD kind = pChunk->GetTag() & 0xFFFFFF00;
    for (DWORD tag : {MakeTag("slu["), MakeTag("al8["), MakeTag("cre["), MakeTag("dyn[")}) {
        if (kind == (tag & 0xFFFFFF00))
            return true;
    }
    return bTupletsToo && kind == (MakeTag("tup[") & 0xFFFFFF00);
}

bool IsTupletMarker(const CMeasureChunk* pChunk)
{
    return pChunk->IsLongChunkEnd() && (pChunk->GetTag() & 0xFFFFFF00) == (MakeTag("tup[") & 0xFFFFFF00);
}

// The paste options that let the key signature, the first clef and the
// staff geometry through: none given, whole columns, or new bars at a barline.
bool PastesStaffSettings(const BYTE* pOptions)
{
    // Options 1 and 3 count only together, while option 4 is enough alone. A non-null pointer must
    // lead to at least five bytes.
    return pOptions == nullptr || pOptions[4] != 0 || (pOptions[1] != 0 && pOptions[3] != 0);
}

} // namespace

// ---------------------------------------------------------------- selection

void CMeasure::SetSelected(bool bSelected)
{
    CScoreObject::SetSelected(bSelected);
    // Chunks tagged as meta are kept out of the selection even when the whole measure is selected.
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->SetSelected(pChunk->GetTag() == TAG_META ? false : bSelected);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetSelected(bSelected);
}

bool CMeasure::CommitSelection()
{
    // The measure's own pending flag counts as pending as a whole.
    const bool bWhole = m_bWholePending || IsPendingSelected();
    CScoreObject::SetSelected(bWhole);
    const auto commit = [this, bWhole](CChunk* pChunk) {
        if (pChunk->GetTag() == TAG_META) {
            pChunk->SetSelected(false);
        } else if (bWhole) {
            // With the whole measure pending, chunks are selected without regard to their own
            // pending state.
            pChunk->SetSelected(true);
        } else if (pChunk->CommitSelection()) {
            // One chunk with a committed selection is enough to mark the measure as selected, so a
            // true result does not mean that all of it is.
            CScoreObject::SetSelected(true);
        }
    };
    for (CMeasureChunk* pChunk : m_chunks)
        commit(pChunk);
    if (m_pKeySignature != nullptr)
        commit(m_pKeySignature);
    return IsSelected();
}

// Events and voice markers, tuplets included, are selected by voice; everything else in the
// measure is selected outright. With bSkipMarkers the markers keep the state they had.
void CMeasure::SelectVoices(const int* pVoices, int nCount, bool bSkipMarkers)
{
    for (CMeasureChunk* pChunk : m_chunks) {
        if (IsVoiceMarker(pChunk, true)) {
            if (!bSkipMarkers)
                static_cast<CLongChunkEnd*>(pChunk)->SelectIfVoice(pVoices, nCount);
        } else if (CVerticalEventChunk* pEvent = pChunk->GetTag() == TAG_VERTICAL_EVENT
                                                     ? static_cast<CVerticalEventChunk*>(pChunk)
                                                     : nullptr) {
            pEvent->SelectVoices(pVoices, nCount, false);
        } else {
            pChunk->SetSelected(true);
        }
    }
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetSelected(true);
}

// Bit 1 admits the events, bit 2 the tuplet markers, and either bit 2 or bit 4 the other voice
// markers. Flags of 4 thus take slurs without tuplets, and flags of 2 take both. Chunks outside
// these groups and the key signature are selected whatever the flags are.
void CMeasure::SelectVoicesFiltered(const int* pVoices, int nCount, int nFlags)
{
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT) {
            // The flag is tested inside the branch so that an event left out does not fall through
            // to the last branch and get selected there.
            if ((nFlags & 1) != 0)
                static_cast<CVerticalEventChunk*>(pChunk)->SelectVoices(pVoices, nCount, false);
        } else if (IsTupletMarker(pChunk)) {
            if ((nFlags & 2) != 0)
                static_cast<CLongChunkEnd*>(pChunk)->SelectIfVoice(pVoices, nCount);
        } else if (IsVoiceMarker(pChunk, false)) {
            if ((nFlags & 6) != 0)
                static_cast<CLongChunkEnd*>(pChunk)->SelectIfVoice(pVoices, nCount);
        } else {
            pChunk->SetSelected(true);
        }
    }
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetSelected(true);
}

void CMeasure::ClearMarksDeep()
{
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->ClearMarkedDeep();
    if (m_pKeySignature != nullptr)
        m_pKeySignature->ClearMarked();
    ClearWholeMarked();
}

void CMeasure::AddAllToSelection(CScoreSelection* pSelection)
{
    if (pSelection == nullptr)
        return;
    if (CTimeSignatureChunk* pTime = GetTimeSignature())
        pSelection->AddObject(pTime);
    for (CMeasureChunk* pChunk : m_chunks) {
        // An event adds its voices and not itself.
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<CVerticalEventChunk*>(pChunk)->CollectVoices(pSelection);
        else
            pSelection->AddObject(pChunk);
    }
    pSelection->AddMeasure(this);
}

void CMeasure::AddSelectedToSelection(CScoreSelection* pSelection)
{
    if (pSelection == nullptr)
        return;
    // A measure pending as a whole is added together with its contents. Otherwise only the pending
    // parts are added and the measure itself is not.
    if (m_bWholePending) {
        AddAllToSelection(pSelection);
        return;
    }
    CTimeSignatureChunk* pTime = GetTimeSignature();
    if (pTime != nullptr && pTime->IsPendingSelected())
        pSelection->AddObject(pTime);
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<CVerticalEventChunk*>(pChunk)->CollectPendingVoices(pSelection);
        else if (pChunk->IsPendingSelected())
            pSelection->AddObject(pChunk);
    }
}

// -------------------------------------------------------------------- paste

void CMeasure::PasteInto(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                         const BYTE* pOptions, int nOffsetX)
{
    if (pTransaction == nullptr || nOffsetX < 0)
        return;
    // An offset of a measure or more lands in the following measures.
    while (pTarget != nullptr && nOffsetX >= MEASURE_X_END) {
        pTarget = pTarget->GetNextMeasureOfStaff();
        nOffsetX -= MEASURE_X_END;
    }
    if (pTarget == nullptr || pTarget == this)
        return;
    // An association that exists already is kept, so the first measure pasted from a staff
    // decides.
    if (pMap != nullptr && m_pStaff != nullptr && pMap->FindStaff(m_pStaff->GetId()) == nullptr)
        pMap->AssociateStaff(m_pStaff->GetId(), pTarget->GetStaff());
    pTarget->SetVisibleUndoable(pTransaction, m_bVisible);
    // A shifted paste covers parts of two measures, so the repeat sign is carried over only when
    // the measures coincide.
    if (nOffsetX == 0)
        pTransaction->Execute(new COpMeasureMakeRepeatLast(pTarget, m_bRepeatLast));
    // Iterates over a copy of the list, which stays valid even if the inserting changes the
    // original.
    for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(m_chunks))
        pChunk->InsertCopyUndoable(pTarget, pTransaction, pMap, pOptions, nOffsetX);
    if (PastesStaffSettings(pOptions)) {
        PasteKeySignature(pTarget, pTransaction, pMap);
        // Has to follow the inserting of the chunks, because it looks whether the target has
        // received a clef.
        pTarget->TakeFirstClefUndoable(pTransaction);
        pTarget->SetSpacingUndoable(pTransaction, m_nSpaceAbove, m_nSpaceBelow, m_nStaffSpace);
        pTarget->SetParamUndoable(pTransaction, PARAM_LYRICS_POS, m_nLyricsPos);
    }
    pTarget->NormalizeVoicesUndoable(pTransaction, false, false);
    if (pMap != nullptr) {
        pMap->AssociateMeasure(GetId(), 0, pTarget);
        if (nOffsetX >= 1) {
            // Spanners that end in the second covered measure find it.
            if (CMeasure* pNext = pTarget->GetNextMeasureOfStaff())
                pMap->AssociateMeasure(GetId(), MEASURE_X_END - nOffsetX, pNext);
        }
    }
}

void CMeasure::PasteKeySignature(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap) const
{
    if (OwnsKeySignature()) {
        m_pKeySignature->InsertCopyUndoable(pTarget, pTransaction, pMap);
        return;
    }
    // A staff without any key so far takes the first one found after the target.
    for (const CMeasure* pMeasure = pTarget; pMeasure != nullptr; pMeasure = pMeasure->GetPrevMeasureOfStaff()) {
        if (pMeasure->GetKeySignature() != nullptr)
            return;
    }
    for (CMeasure* pLater = pTarget->GetNextMeasureOfStaff(); pLater != nullptr;
         pLater = pLater->GetNextMeasureOfStaff()) {
        if (pLater->OwnsKeySignature()) {
            pLater->GetKeySignature()->InsertCopyUndoable(pTarget, pTransaction, pMap);
            return;
        }
    }
}

// Moves the first clef found later on the staff to the start of this measure. Nothing happens if a
// measure comes before this one, if it has a clef already or if no later measure has one.
void CMeasure::TakeFirstClefUndoable(CTransaction* pTransaction)
{
    // The first measure of a staff always has a clef.
    if (GetPrevMeasureOfStaff() != nullptr || FindFirstChunk(TAG_CLEF) != nullptr)
        return;
    for (CMeasure* pLater = GetNextMeasureOfStaff(); pLater != nullptr; pLater = pLater->GetNextMeasureOfStaff()) {
        auto* pLaterClef = static_cast<CClefChunk*>(pLater->FindFirstChunk(TAG_CLEF));
        if (pLaterClef == nullptr)
            continue;
        // The type is read before the later clef is deleted. The deletion completes the move, as
        // the new clef at the start now takes over its role.
        const int type = pLaterClef->GetType();
        if (CClefChunk* pClef = pTransaction->InsertClef(this, 0, pTransaction->NewObjectId()))
            pClef->SetTypeUndoable(pTransaction, type);
        pLaterClef->DeleteUndoable(pTransaction);
        return;
    }
}

} // namespace qv
