// Column editing: splitting a column where a barline is inserted, handing
// the signatures that start a column over to a neighbour, copying and
// scaling a column's format, relinking the measures of split systems and
// merging their columns, and the small whole-column passes the paste and
// the expansion of multi-measure rests use.
#include "Score/System.h"

#include "Score/Barline.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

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

void CSystem::JoinWith(CSystem* pOther, CTransaction* pTransaction, bool bKeepPositions)
{
    if (pOther == nullptr || pOther == this)
        return;
    for (int i = 0; i < GetMeasureCount() && i < pOther->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = GetMeasure(i);
        if (pMeasure != nullptr)
            pMeasure->MergeWithUndoable(pOther->GetMeasure(i), pTransaction, bKeepPositions);
    }
    if (m_nMultiRest <= 1 && pOther->m_nMultiRest <= 1)
        return;
    // Setting a multi-measure rest clears the column's notes: a column with
    // music keeps it and stays an ordinary bar.
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->CountEvents() > 0)
            return;
    }
    // The joined rest lasts as many bars as both columns did.
    SetMultiRestUndoable(pTransaction, std::max(m_nMultiRest, 1) + std::max(pOther->m_nMultiRest, 1));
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

void CSystem::ClearForDeletionUndoable(CTransaction* pTransaction)
{
    ResizeUndoable(pTransaction, m_nWidth);
    for (CBarlineChunk* pBarline : {m_pLeftBarline, m_pRightBarline}) {
        if (pBarline != nullptr)
            pBarline->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, pBarline->GetType());
    }
    if (OwnsTimeSignature())
        m_pTimeSignature->DeleteUndoable(pTransaction);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->DeleteContentsUndoable(pTransaction, false);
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

// ------------------------------------------------------------- scaling

void CSystem::ScaleUndoable(CTransaction* pTransaction, int nPercent)
{
    for (int param = PARAM_LINE_SPACING; param <= PARAM_SPACE_ABOVE; ++param)
        SetLayoutParamUndoable(pTransaction, param, int((long long)nPercent * GetLayoutParam(param) / 100));
    ResizeUndoable(pTransaction, int((long long)nPercent * m_nWidth / 100));
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ScaleSpacingUndoable(pTransaction, nPercent);
    }
}

// ----------------------------------------------------------- relinking

namespace {

// Exchanges the measures of two cells through the swap atom, or at once
// when nothing records.
void SwapCells(CTransaction* pTransaction, CStaff* pStaffA, CSystem* pColumnA, CStaff* pStaffB, CSystem* pColumnB)
{
    if (pStaffA == nullptr || pStaffB == nullptr || pColumnA == nullptr || pColumnB == nullptr)
        return;
    if (pTransaction != nullptr && pTransaction->IsOpen())
        pTransaction->Execute(new COpSwapMeasures(pStaffA, pColumnA, pStaffB, pColumnB));
    else if (CSystemManager* pManager = pColumnA->GetSystemManager())
        pManager->SwapMeasures(pStaffA, pColumnA->GetIndex(), pStaffB, pColumnB->GetIndex());
}

// The j-th ossia staff of the normal staff on that side (0 the nearest),
// or null.
CStaff* OssiaStaff(const CStaff* pStaff, bool bAbove, int j)
{
    const CSystemManager* pManager = pStaff->GetSystemManager();
    const int index = pStaff->GetIndex() + (bAbove ? -(j + 1) : j + 1);
    CStaff* pOssia = pManager != nullptr ? pManager->GetStaff(index) : nullptr;
    const int kind = bAbove ? CStaff::KIND_OSSIA_ABOVE : CStaff::KIND_OSSIA_BELOW;
    if (pOssia == nullptr || pOssia->GetOssiaKind() != kind)
        return nullptr;
    // Only a run of ossia staves that touches the staff belongs to it.
    for (int k = 0; k < j; ++k) {
        if (OssiaStaff(pStaff, bAbove, k) == nullptr)
            return nullptr;
    }
    return pOssia;
}

int CountOssia(const CStaff* pStaff, bool bAbove)
{
    int count = 0;
    while (OssiaStaff(pStaff, bAbove, count) != nullptr)
        ++count;
    return count;
}

// The staff's j-th ossia staff on that side, inserted (with the model's
// template and grouping) when it has fewer.
CStaff* EnsureOssiaStaff(CTransaction* pTransaction, CStaff* pStaff, bool bAbove, int j, const CStaff* pModel)
{
    CSystemManager* pManager = pStaff->GetSystemManager();
    while (CountOssia(pStaff, bAbove) <= j) {
        const int count = CountOssia(pStaff, bAbove);
        const int index = bAbove ? pStaff->GetIndex() - count : pStaff->GetIndex() + count + 1;
        CStaff* pNew = pManager->InsertStaffUndoable(
            pTransaction, bAbove ? CStaff::KIND_OSSIA_ABOVE : CStaff::KIND_OSSIA_BELOW, index);
        if (pNew == nullptr)
            return nullptr;
        if (pModel != nullptr) {
            if (pTransaction != nullptr && pTransaction->IsOpen()) {
                pTransaction->Execute(new COpStaffTemplate(pNew, pModel->GetTemplate()));
                pTransaction->Execute(new COpStaffBracketing(pNew, pModel->GetFlags()));
            } else {
                pNew->SetTemplate(pModel->GetTemplate());
                pNew->SetFlags(pModel->GetFlags());
            }
        }
    }
    return OssiaStaff(pStaff, bAbove, j);
}

} // namespace

void CSystem::SwapOssiaMeasuresUndoable(CTransaction* pTransaction, CStaff* pStaffA, CSystem* pColumnA,
                                        CStaff* pStaffB, CSystem* pColumnB)
{
    if (pStaffA == nullptr || pStaffB == nullptr || pStaffA == pStaffB)
        return;
    for (bool bAbove : {true, false}) {
        const int count = std::max(CountOssia(pStaffA, bAbove), CountOssia(pStaffB, bAbove));
        for (int j = 0; j < count; ++j) {
            CStaff* pB = EnsureOssiaStaff(pTransaction, pStaffB, bAbove, j, OssiaStaff(pStaffA, bAbove, j));
            CStaff* pA = EnsureOssiaStaff(pTransaction, pStaffA, bAbove, j, pB);
            SwapCells(pTransaction, pA, pColumnA, pB, pColumnB);
        }
    }
}

// Chains of moves only shorten; a bound keeps a damaged target list from
// running on.
constexpr size_t kMaxRelinkMoves = 4096;

void CSystem::RelinkMeasuresUndoable(const int* pTargets, int nCount, CTransaction* pTransaction, int nScope)
{
    if (m_pSystemManager == nullptr || (pTargets == nullptr && nCount != 0))
        return;
    // The k-th visible measure on a normal staff goes to normal staff targets[k].
    std::multimap<int, int> moves;
    int visible = 0;
    int ordinal = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr || pMeasure->GetStaff()->IsOssiaStaff())
            continue;
        if (pMeasure->IsVisible()) {
            if (visible < nCount && ordinal != pTargets[visible])
                moves.emplace(ordinal, pTargets[visible]);
            ++visible;
        }
        ++ordinal;
    }
    if (visible != nCount)
        return;
    auto visibleOn = [this](int nNormal) {
        const CStaff* pStaff = m_pSystemManager->FindVisibleStaff(nNormal);
        const CMeasure* pMeasure = pStaff != nullptr ? GetMeasure(pStaff->GetIndex()) : nullptr;
        return pMeasure != nullptr && pMeasure->IsVisible();
    };
    // A destination that is itself on the move passes its onward moves to
    // the measure that arrives; entries added here are walked too.
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        const int from = it->first;
        const int to = it->second;
        if (to == -1 || !visibleOn(to))
            continue;
        auto [begin, end] = moves.equal_range(to);
        std::vector<std::multimap<int, int>::iterator> onward;
        for (auto next = begin; next != end; ++next) {
            if (next->second != -1)
                onward.push_back(next);
        }
        for (auto next : onward) {
            // A measure that comes back where it started needs no move.
            if (next->second != from)
                moves.emplace(from, next->second);
            next->second = -1;
        }
        if (moves.size() > kMaxRelinkMoves)
            break;
    }
    for (const auto& [from, to] : moves) {
        if (to == -1)
            continue;
        CStaff* pFrom = m_pSystemManager->FindVisibleStaff(from);
        CStaff* pTo = m_pSystemManager->FindVisibleStaff(to);
        SwapCells(pTransaction, pFrom, this, pTo, this);
        SwapOssiaMeasuresUndoable(pTransaction, pFrom, this, pTo, this);
    }
    if (nScope == kRelinkFollowingColumns) {
        if (CSystem* pNext = GetNext())
            pNext->RelinkMeasuresUndoable(pTargets, nCount, pTransaction, nScope);
    }
}

bool CSystem::ApplyStaffOrder(const int* pOrder, int nCount, CTransaction* pTransaction, bool bWithOssias)
{
    if (m_pSystemManager == nullptr || pOrder == nullptr || nCount <= 0
        || m_pSystemManager->FindVisibleStaff(nCount - 1) == nullptr)
        return false;
    std::vector<bool> seen(static_cast<size_t>(nCount), false);
    for (int k = 0; k < nCount; ++k) {
        if (pOrder[k] < 0 || pOrder[k] >= nCount || seen[size_t(pOrder[k])])
            return false;
        seen[size_t(pOrder[k])] = true;
    }
    // at[k]: the staff whose measure stands on staff k now; slotOf the inverse.
    std::vector<int> at(static_cast<size_t>(nCount));
    std::vector<int> slotOf(static_cast<size_t>(nCount));
    for (int k = 0; k < nCount; ++k)
        at[size_t(k)] = slotOf[size_t(k)] = k;
    for (int k = 0; k < nCount; ++k) {
        const int j = slotOf[size_t(pOrder[k])];
        if (j == k)
            continue;
        CStaff* pA = m_pSystemManager->FindVisibleStaff(k);
        CStaff* pB = m_pSystemManager->FindVisibleStaff(j);
        SwapCells(pTransaction, pA, this, pB, this);
        if (bWithOssias)
            SwapOssiaMeasuresUndoable(pTransaction, pA, this, pB, this);
        std::swap(at[size_t(k)], at[size_t(j)]);
        slotOf[size_t(at[size_t(k)])] = k;
        slotOf[size_t(at[size_t(j)])] = j;
    }
    return true;
}

bool CSystem::MergeInto(CSystem* pTarget, CTransaction* pTransaction)
{
    if (pTarget == nullptr || pTarget == this || m_pSystemManager == nullptr
        || pTarget->GetSystemManager() != m_pSystemManager || pTarget->FindLastVisibleMeasure() == nullptr)
        return false;
    for (int i = 0; i < GetMeasureCount(); ++i) {
        bool bVisibleFromHere = false;
        for (int k = i; k < GetMeasureCount() && !bVisibleFromHere; ++k)
            bVisibleFromHere = GetMeasure(k) != nullptr && GetMeasure(k)->IsVisible();
        if (!bVisibleFromHere)
            break;
        CMeasure* pMeasure = GetMeasure(i);
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
            continue;
        // The target's free slot follows its last visible measure; past
        // its last slot a new staff is made for it.
        const int slot = pTarget->IndexOfMeasure(pTarget->FindLastVisibleMeasure()) + 1;
        CStaff* pFree = nullptr;
        if (slot >= pTarget->GetMeasureCount()) {
            pFree = m_pSystemManager->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, slot);
            if (pFree == nullptr)
                return false;
            const CStaff* pModel = GetMeasure(i)->GetStaff();
            if (pTransaction != nullptr && pTransaction->IsOpen()) {
                pTransaction->Execute(new COpStaffBracketing(pFree, pModel->GetFlags()));
                pTransaction->Execute(new COpStaffTemplate(pFree, pModel->GetTemplate()));
            } else {
                pFree->SetFlags(pModel->GetFlags());
                pFree->SetTemplate(pModel->GetTemplate());
            }
        } else {
            pFree = pTarget->GetMeasure(slot) != nullptr ? pTarget->GetMeasure(slot)->GetStaff() : nullptr;
        }
        SwapCells(pTransaction, pFree, pTarget, GetMeasure(i)->GetStaff(), this);
    }
    DeleteUndoable(pTransaction);
    return true;
}

} // namespace qv
