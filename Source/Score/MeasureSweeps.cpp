// CMeasure: the bulk edits that apply one operation of a vertical event, a
// chord or a symbol to every matching object of the measure, in list order.
// The staff runs them over all its measures.
#include "Score/Measure.h"

#include "Score/Arpeggio.h"
#include "Score/DynaSymbol.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/PedalMark.h"
#include "Score/Stem.h"
#include "Score/TempoSymbol.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// Every chord of every vertical event; the events are taken first, so a
// visit may change the list.
template <class Visit>
void ForEachChord(const CMeasure* pMeasure, Visit visit)
{
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                visit(pChord);
        }
    }
}

} // namespace

bool CMeasure::ResetVelocitiesUndoable(CTransaction* pTransaction)
{
    bool bChanged = false;
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        // Events of rests only have no velocity to reset.
        if (pEvent->CountNotes() > 0 && pEvent->GetAverageVelocity() != CNoteBaseChunk::kDefaultVelocity) {
            pEvent->SetVelocityUndoable(pTransaction, CNoteBaseChunk::kDefaultVelocity);
            bChanged = true;
        }
    }
    return bChanged;
}

void CMeasure::SetDynamicsVelocityUndoable(CTransaction* pTransaction, int nValue, int nSubtype)
{
    const std::vector<CMeasureChunk*> chunks = m_chunks;
    for (CMeasureChunk* pChunk : chunks) {
        auto* pMark = dynamic_cast<CDynaSymbolChunk*>(pChunk);
        if (pMark != nullptr && pChunk->GetTag() == TAG_DYNAMICS_SYMBOL && pMark->GetSubtype() == nSubtype)
            pMark->SetVelocityUndoable(pTransaction, nValue);
    }
}

void CMeasure::SetTempoSymbolTempoUndoable(CTransaction* pTransaction, int nValue, int nSubtype)
{
    const std::vector<CMeasureChunk*> chunks = m_chunks;
    for (CMeasureChunk* pChunk : chunks) {
        auto* pWord = dynamic_cast<CTempoSymbolChunk*>(pChunk);
        if (pWord != nullptr && pWord->GetSubtype() == nSubtype)
            pWord->SetTempoUndoable(pTransaction, nValue);
    }
}

void CMeasure::ResetSelectedArticulationsUndoable(CTransaction* pTransaction)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->IsPendingSelectedDeep(0))
            pEvent->ClearSelectedArticulationsUndoable(pTransaction);
    }
}

void CMeasure::ToggleSelectedHooksUndoable(CTransaction* pTransaction)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->IsPendingSelectedDeep(0))
            pEvent->ToggleSelectedHooksUndoable(pTransaction);
    }
}

void CMeasure::SetSelectedArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (pEvent->IsPendingSelectedDeep(0))
            pEvent->SetSelectedArticulationUndoable(pTransaction, nKind, bAbove);
    }
}

void CMeasure::SetNoteParam4Undoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue)
{
    ForEachChord(this, [&](CStemChunk* pChord) { pChord->SetMatchingNotesParamUndoable(pTransaction, pModel, nValue); });
}

void CMeasure::SetSelectedNoteParam4Undoable(CTransaction* pTransaction, int nValue)
{
    for (CVerticalEventChunk* pEvent : CollectEvents())
        pEvent->SetSelectedHeadKindUndoable(pTransaction, nValue);
}

void CMeasure::RecheckTiesUndoable(CTransaction* pTransaction)
{
    ForEachChord(this, [&](CStemChunk* pChord) { pChord->RepairTiesUndoable(pTransaction); });
}

void CMeasure::SetPitchPosOfTagUndoable(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly, int nValue)
{
    const std::vector<CMeasureChunk*> chunks = m_chunks;
    for (CMeasureChunk* pChunk : chunks) {
        if (pChunk->GetTag() == nTag && (!bSelectedOnly || pChunk->IsPendingSelected()))
            pChunk->SetPitchPosUndoable(pTransaction, nValue);
    }
}

void CMeasure::SetArpeggioSpreadUndoable(CTransaction* pTransaction, int nValue)
{
    for (CVerticalEventChunk* pEvent : CollectEvents()) {
        if (CArpeggioChunk* pArpeggio = pEvent->GetArpeggio())
            pArpeggio->SetPlaybackUndoable(pTransaction, nValue);
    }
}

void CMeasure::RefreshPedals()
{
    // A copy of the list: a step's or mark's copies come and go in other
    // staves' measures only, but the walk must not depend on it.
    const std::vector<CMeasureChunk*> chunks = m_chunks;
    for (CMeasureChunk* pChunk : chunks) {
        if (pChunk->GetTag() == TAG_PEDAL_STEP) {
            if (auto* pStep = dynamic_cast<CLongPedalStepChunk*>(pChunk))
                pStep->UpdateVisitors();
        } else if (pChunk->GetTag() == TAG_PEDAL_MARK) {
            if (auto* pMark = dynamic_cast<CPedalChunk*>(pChunk))
                pMark->UpdateVisitors();
        }
    }
}

} // namespace qv
