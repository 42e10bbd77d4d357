// Chord editing beyond its stem: paste, the spanner markers that follow the
// chord's event, articulations and their palette tools, ties across the
// chord, splitting it into two voices and matching its notes.
#include "Score/Stem.h"

#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Slur.h"
#include "Score/VerticalEvent.h"

namespace qv {

// ------------------------------------------------------------------- paste

void CStemChunk::PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                           CPasteAssociationsMap* pMap, const BYTE* pOptions)
{
    // Tablature staves take tablature chords, which are made elsewhere.
    if (pTarget == nullptr || pTransaction == nullptr || pTarget->IsOnTablatureStaff())
        return;
    CStemChunk* pCopy = pTransaction->InsertStem(pTarget, nSlot, m_nDurationCode);
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    pCopy->SetHeightUndoable(pTransaction, GetStemHeight());
    pCopy->SetLayerUndoable(pTransaction, m_nLayer);
    pCopy->SetFermataUndoable(pTransaction, m_nFermata);
    pCopy->SetParamByIdUndoable(pTransaction, PARAM_FERMATA_VALUE, m_nFermataValue);
    pCopy->SetDotsUndoable(pTransaction, m_nDots, false);
    pCopy->SetArticulationsUndoable(pTransaction, m_articulations);
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes)
        pNote->PasteInto(pCopy, pTransaction, pMap, pOptions);
}

// ------------------------------------------------------- spanner markers

void CStemChunk::MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded)
{
    CDurationChunk::MoveSpannerStartsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs) {
        if (pSlur->IsFirstCoveredEvent(m_pVerticalEvent))
            MoveSpannerMarkerUndoable(pTransaction, pSlur, true, x, bAnyMeasure, bOnlyIfNeeded,
                                      pSlur->CountCoveredEvents() < 2);
    }
}

void CStemChunk::MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded)
{
    CDurationChunk::MoveSpannerEndsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs) {
        if (pSlur->IsLastCoveredEvent(m_pVerticalEvent))
            MoveSpannerMarkerUndoable(pTransaction, pSlur, false, x, bAnyMeasure, bOnlyIfNeeded, false);
    }
}

} // namespace qv
