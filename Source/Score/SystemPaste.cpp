// The paste of one clipboard column into a part, and the trimming of
// empty columns from a fresh copy on the clipboard.
#include "Score/System.h"

#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/PasteOptions.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The (n + 1)-th measure of the column whose staff has the template, or null.
CMeasure* FindMeasureOfTemplate(const CSystem* pColumn, int nTemplate, int n)
{
    for (int i = 0; i < pColumn->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pColumn->GetMeasure(i);
        if (pMeasure != nullptr && pMeasure->GetStaff() != nullptr && pMeasure->GetStaff()->GetTemplate() == nTemplate
            && n-- == 0)
            return pMeasure;
    }
    return nullptr;
}

// A staff appended to the target part for a clipboard staff that found no
// place: it takes that staff's template, names and grouping.
CStaff* AppendStaffLike(CSystemManager* pTarget, const CStaff* pModel, int nTemplate, CTransaction* pTransaction)
{
    CStaff* pStaff = pTarget->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, INT_MAX);
    if (pStaff == nullptr)
        return nullptr;
    if (pTransaction != nullptr && pTransaction->IsOpen()) {
        pTransaction->Execute(new COpStaffTemplate(pStaff, nTemplate));
        pTransaction->Execute(new COpStaffNameAbbr(pStaff, pModel->GetOwnName(), pModel->GetOwnAbbreviation()));
        pTransaction->Execute(new COpStaffBracketing(pStaff, pModel->GetFlags()));
    } else {
        pStaff->SetTemplate(nTemplate);
        pStaff->SetNames(pModel->GetOwnName(), pModel->GetOwnAbbreviation());
        pStaff->SetFlags(pModel->GetFlags());
    }
    return pStaff;
}

} // namespace

CSystem* CSystem::PasteInto(CSystemManager* pTarget, int* pInsertIndex, CTransaction* pTransaction,
                            CPasteAssociationsMap* pMap, PasteOptions* pOptions)
{
    if (pTarget == nullptr || pInsertIndex == nullptr || pOptions == nullptr)
        return nullptr;
    std::fill(std::begin(pOptions->counters), std::end(pOptions->counters), 0);
    const bool bBarlineLeft = pOptions->Has(PasteOptions::FLAG_BARLINE_LEFT);
    const bool bWholeColumns = pOptions->Has(PasteOptions::FLAG_WHOLE_COLUMNS);

    // The target column: a new one, or the one at the index (a new one past
    // the end of the part).
    CSystem* pColumn = pOptions->Has(PasteOptions::FLAG_INSERT_COLUMNS) ? nullptr : pTarget->GetSystem(*pInsertIndex);
    if (pColumn == nullptr) {
        pColumn = pTarget->InsertSystemUndoable(pTransaction, *pInsertIndex, bBarlineLeft);
        if (pColumn == nullptr)
            return nullptr;
        pColumn->ResizeUndoable(pTransaction, m_nWidth);
    }
    ++*pInsertIndex;

    // Every clipboard measure finds the staff of its template (the n-th
    // clipboard staff of a template the n-th such target staff).
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
            continue;
        if (!pMeasure->IsVisible() && !pOptions->Has(PasteOptions::FLAG_INCLUDE_HIDDEN) && !bWholeColumns)
            continue;
        const int k = pOptions->MapTemplate(pMeasure->GetStaff()->GetTemplate());
        const int slot = std::clamp(k, 0, PasteOptions::kTemplates - 1);
        const int n = pOptions->counters[slot];
        CMeasure* pTargetMeasure = FindMeasureOfTemplate(pColumn, k, n);
        ++pOptions->counters[slot];
        if (pTargetMeasure == nullptr) {
            CStaff* pStaff = AppendStaffLike(pTarget, pMeasure->GetStaff(), k, pTransaction);
            pTargetMeasure = pStaff != nullptr ? pStaff->GetMeasure(pColumn->GetIndex()) : nullptr;
            if (pTargetMeasure == nullptr)
                continue;
        }
        pOptions->usedTemplates[slot] = 1;
        if (pOptions->Has(PasteOptions::FLAG_REPLACE))
            pTargetMeasure->DeleteChunksUndoable(pTransaction, 0, 0, MEASURE_X_END, false, false);
        pMeasure->PasteInto(pTargetMeasure, pTransaction, pMap, pOptions->flags, 0);
    }

    if (bWholeColumns
        || (pOptions->Has(PasteOptions::FLAG_INSERT_COLUMNS) && pOptions->Has(PasteOptions::FLAG_TIME_AND_LAYOUT))) {
        if (OwnsTimeSignature()) {
            m_pTimeSignature->InsertCopyUndoable(pColumn, pTransaction, pMap);
        } else if (pColumn->GetTimeSignature() == nullptr) {
            // No meter in force at the target yet: the part's first later
            // time signature moves to the pasted column. It is no clipboard
            // object, so it enters no association: its id is the target's
            // and may equal a clipboard id, whose entry the later steps of
            // the paste still need.
            for (CSystem* pLater = pColumn->GetNext(); pLater != nullptr; pLater = pLater->GetNext()) {
                if (!pLater->OwnsTimeSignature())
                    continue;
                CTimeSignatureChunk* pLaterTime = pLater->GetTimeSignature();
                pLaterTime->InsertCopyUndoable(pColumn, pTransaction, nullptr);
                pLaterTime->DeleteUndoable(pTransaction);
                break;
            }
        }
        pColumn->SetLayoutParamUndoable(pTransaction, PARAM_LINE_SPACING, m_nLineSpacing);
        pColumn->SetLayoutParamUndoable(pTransaction, PARAM_LINE_OFFSET, m_nLineOffset);
        const CSystem* pIndents = this;
        if (!bWholeColumns) {
            pIndents = pColumn->GetNext();
            if (pIndents == nullptr)
                pIndents = pColumn->GetPrev();
        }
        if (pIndents != nullptr) {
            pColumn->SetLayoutParamUndoable(pTransaction, PARAM_LINE_LEFT_INDENT, pIndents->m_nLineLeftIndent);
            pColumn->SetLayoutParamUndoable(pTransaction, PARAM_LINE_RIGHT_INDENT, pIndents->m_nLineRightIndent);
        }
    }

    if (!bWholeColumns) {
        CBarlineChunk* pSource = bBarlineLeft ? m_pLeftBarline : m_pRightBarline;
        if (pSource != nullptr)
            pSource->CopyAttributesUndoable(bBarlineLeft ? pColumn->GetLeftBarline() : pColumn->GetRightBarline(),
                                            pTransaction);
    }
    if (pColumn->GetMultiRest() != m_nMultiRest || m_nMultiRest != 0)
        pColumn->SetMultiRestUndoable(pTransaction, m_nMultiRest);
    return pColumn;
}

bool CSystem::RemoveIfEmpty(CSystem* pSystem, CScoreObjectList* pRemoved, bool bLeadingOrTrailingOnly)
{
    if (pSystem == nullptr || !pSystem->IsEmpty())
        return false;
    if (bLeadingOrTrailingOnly) {
        bool bContentAfter = false;
        for (const CSystem* pNext = pSystem->GetNext(); pNext != nullptr && !bContentAfter; pNext = pNext->GetNext())
            bContentAfter = !pNext->IsEmpty();
        if (bContentAfter) {
            for (const CSystem* pPrev = pSystem; pPrev != nullptr; pPrev = pPrev->GetPrev()) {
                if (!pPrev->IsEmpty())
                    return false;
            }
        }
    }
    pSystem->Delete(false, pRemoved);
    return true;
}

void CSystem::CarryClefChangesForward(CSystem* pSystem, DWORD* pIdCounter)
{
    if (pSystem == nullptr || pIdCounter == nullptr || !pSystem->IsEmpty())
        return;
    for (CMeasure* pMeasure : pSystem->m_measures) {
        if (pMeasure == nullptr)
            continue;
        const CClefChunk* pEnd = pMeasure->GetEndClef();
        CMeasure* pNext = pMeasure->GetNextMeasureOfStaff();
        if (pEnd == nullptr || pNext == nullptr)
            continue;
        const CMeasure* pPrev = pMeasure->GetPrevMeasureOfStaff();
        const CClefChunk* pPrevEnd = pPrev != nullptr ? pPrev->GetEndClef() : nullptr;
        if (pPrev != nullptr && pPrevEnd != nullptr && pPrevEnd->GetType() == pEnd->GetType())
            continue;
        // A next measure that starts with a clef of its own needs no copy.
        if (const CClefChunk* pOwn = pNext->FindClefAtStart(); pOwn != nullptr && pOwn->GetPosition() == 0)
            continue;
        pNext->CreateStartClef(pEnd, ++*pIdCounter);
    }
}

} // namespace qv
