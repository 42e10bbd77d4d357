// CSystem: the column operations that tidy a recognised page: counting
// what a column holds, spotting the repeat-last-measure mark, restating
// key and time signatures before columns are joined, and each measure's
// normalisation after recognition.
#include "Score/System.h"

#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/TimeSignature.h"

namespace qv {

void CSystem::CountByTag(std::map<DWORD, int>* pCounts) const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsVisible())
            pMeasure->CountTags(pCounts);
    }
    if (OwnsTimeSignature())
        ++(*pCounts)[TAG_TIME_SIGNATURE];
}

bool CSystem::HasRepeatLastMeasure() const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetRepeatLast())
            return true;
    }
    return false;
}

void CSystem::ReapplyKeySignaturesUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr || !pMeasure->OwnsKeySignature())
            continue;
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        pKey->ChangeUndoable(pTransaction, pKey->GetAccidentalCount(), pKey->GetAccidentalKind(), true);
    }
}

void CSystem::ReapplyTimeSignatureUndoable(CTransaction* pTransaction)
{
    if (!OwnsTimeSignature())
        return;
    m_pTimeSignature->ChangeUndoable(pTransaction, m_pTimeSignature->GetNumerator(),
                                     m_pTimeSignature->GetDenominator(), true);
}

void CSystem::NormalizeAfterRecognitionUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->JoinOffsetVoices(pTransaction);
    }
}

} // namespace qv
