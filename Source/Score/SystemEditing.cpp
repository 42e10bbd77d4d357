// Column editing: splitting a column where a barline is inserted, handing
// the signatures that start a column over to a neighbour, copying a
// column's format, and the small whole-column passes the paste and the
// expansion of multi-measure rests use.
#include "Score/System.h"

#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/Operations/Transaction.h"

namespace qv {

CSystem* CSystem::SplitUndoable(int x, CTransaction* pTransaction)
{
    if (m_pSystemManager == nullptr)
        return nullptr;
    const int w = m_nJustifiedWidth;
    // The measure area runs from the start offset to the width less the end
    // offset; a split must fall strictly inside it, or one half would have
    // no width and every place in it would be divided by zero.
    const long long area = (long long)w - m_nRightInset - m_nLeftX;
    if (area <= 0)
        return nullptr;
    const long long e = ((long long)x - m_nLeftX) * MEASURE_X_END / area;
    if (e <= 0 || e >= MEASURE_X_END)
        return nullptr;

    CSystem* pNew = m_pSystemManager->InsertSystemUndoable(pTransaction, m_nIndex + 1, true);
    if (pNew == nullptr)
        return nullptr;
    // The new column stands where the split is; the measures divide their
    // contents at the same place (the measure's x is the column's).
    for (int i = 0; i < GetMeasureCount(); ++i) {
        CMeasure* pMeasure = GetMeasure(i);
        CMeasure* pOther = pNew->GetMeasure(i);
        if (pMeasure != nullptr && pOther != nullptr)
            pMeasure->SplitAtUndoable(x, pOther, pTransaction);
    }
    ResizeUndoable(pTransaction, x);
    pNew->ResizeUndoable(pTransaction, w - x);

    // A multi-measure rest follows the larger part of the column.
    const int count = m_nMultiRest;
    if (count != 0 && x < w / 2) {
        pNew->SetMultiRestUndoable(pTransaction, count);
        SetMultiRestUndoable(pTransaction, 0);
    }
    CopyFormatTo(pNew, pTransaction, true);
    return pNew;
}

void CSystem::HandOverStartTo(CTransaction* pTransaction, CSystem* pOther)
{
    if (pTransaction == nullptr || pOther == nullptr || pOther == this)
        return;
    if (OwnsTimeSignature() && !pOther->OwnsTimeSignature()) {
        CTimeSignatureChunk* pTime = m_pTimeSignature;
        const int numerator = pTime->GetNumerator();
        const int denominator = pTime->GetDenominator();
        const bool bCourtesy = pTime->GetShowCourtesy();
        pTime->DeleteUndoable(pTransaction);
        if (CTimeSignatureChunk* pCopy = pTransaction->InsertTimeSignature(pOther, pTransaction->NewObjectId()))
            pCopy->ChangeUndoable(pTransaction, numerator, denominator, bCourtesy);
    }
    const int count = std::min(GetMeasureCount(), pOther->GetMeasureCount());
    for (int i = 0; i < count; ++i) {
        if (CMeasure* pMeasure = GetMeasure(i))
            pMeasure->MoveKeyAndClefTo(pTransaction, pOther->GetMeasure(i));
    }
}

void CSystem::CopyFormatTo(CSystem* pOther, CTransaction* pTransaction, bool bPartial)
{
    if (pOther == nullptr || pOther == this)
        return;
    const int count = std::min(GetMeasureCount(), pOther->GetMeasureCount());
    for (int i = 0; i < count; ++i) {
        CMeasure* pMeasure = GetMeasure(i);
        CMeasure* pTarget = pOther->GetMeasure(i);
        if (pMeasure != nullptr && pTarget != nullptr)
            pMeasure->CopyParamsTo(pTarget, pTransaction, true, false);
    }
    const int last = bPartial ? PARAM_LINE_OFFSET : PARAM_SPACE_ABOVE;
    for (int param = PARAM_LINE_SPACING; param <= last; ++param)
        pOther->SetLayoutParamUndoable(pTransaction, param, GetLayoutParam(param));
}

void CSystem::ShowAllMeasuresUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetStaff() != nullptr && !pMeasure->GetStaff()->IsOssiaStaff())
            pMeasure->SetVisibleUndoable(pTransaction, true);
    }
}

void CSystem::AddHalfMeasureEventsUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->InsertWholeRest(pTransaction);
    }
}

bool CSystem::IsEmpty() const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && !pMeasure->IsEmpty())
            return false;
    }
    return !OwnsTimeSignature();
}

} // namespace qv
