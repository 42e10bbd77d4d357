// CSystem: the passes that run one measure operation over the column, for
// the part-wide passes of the system manager: selection and marks, emptying
// and deleting the selection, key signatures made alike across the staves,
// texts, drawing preparation and clean-up.
#include "Score/System.h"

#include "Score/Pagging/ScoreSelection.h"
#include "Score/Barline.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

namespace qv {

namespace {

// A measure without a staff counts as not normal, so a caller that filters on this passes over it
// as well as over ossia staves.
bool OnNormalStaff(const CMeasure* pMeasure)
{
    return pMeasure->GetStaff() != nullptr && !pMeasure->GetStaff()->IsOssiaStaff();
}

} // namespace

// The time signature hangs on the column and not on a measure, so the loop over the measures does
// not reach it and it gets its own call.
void CSystem::ClearPendingDeep()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ClearPendingDeep();
    }
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->ClearPendingSelected();
}

// Marks sit at three levels: in the measures, on the barlines and on the time signature. Each
// level is cleared separately, and empty slots of the column are passed over.
void CSystem::ClearMarkedDeep()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ClearMarksDeep();
    }
    // A seam's barline is the right barline of the column before it.
    if (m_nIndex == 0 && m_pLeftBarline != nullptr)
        m_pLeftBarline->ClearMarkedDeep();
    // Every column clears its right barline. Together with the left barline of column 0, a pass
    // over all columns therefore covers both ends of the part and each seam.
    if (m_pRightBarline != nullptr)
        m_pRightBarline->ClearMarkedDeep();
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->ClearMarked();
}

// Stops at the first measure that is pending as a whole. Ossia staves are not filtered out here,
// so the answer can be true where ClearSelectedMeasuresUndoable finds nothing to empty.
bool CSystem::HasSelectedMeasure() const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsWholePending())
            return true;
    }
    return false;
}

// Empties the measures selected as a whole, but keeps the measures themselves. The result tells
// whether at least one was handed on for emptying; a selection on ossia staves alone gives false.
bool CSystem::ClearSelectedMeasuresUndoable(CTransaction* pTransaction)
{
    bool bAny = false;
    // The loop walks a copy of the list, so the iteration stays valid even if an operation changes
    // m_measures meanwhile.
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr || !pMeasure->IsWholePending() || !OnNormalStaff(pMeasure))
            continue;
        CSystemManager::DeleteMeasureContentsUndoable(pMeasure, pTransaction);
        bAny = true;
    }
    return bAny;
}

// Each measure decides for itself what of its content is selected. Unlike in
// ClearSelectedMeasuresUndoable, there is no test for a whole selection or for the kind of staff.
void CSystem::DeleteSelectedContentUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure != nullptr)
            pMeasure->DeleteSelectionUndoable(pTransaction);
    }
}

void CSystem::NormalizeVoicesUndoable(CTransaction* pTransaction, bool bGraceOnly)
{
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure != nullptr)
            pMeasure->NormalizeVoicesUndoable(pTransaction, bGraceOnly, false);
    }
}

void CSystem::ClearMeasureSelection()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ClearWholePending();
    }
}

// Adds up the counts of all measures, hidden and ossia ones included; an empty slot adds nothing.
int CSystem::CountPendingSelectedEvents() const
{
    int count = 0;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            count += pMeasure->CountPendingEvents();
    }
    return count;
}

// Makes the other measures follow one reference: the first visible measure, or measure 0 when none
// is visible. If the reference owns a signature with 3 accidentals, a measure owning one with 2 is
// changed to 3 and a measure owning none gets a new one.
void CSystem::UnifyKeySignaturesUndoable(CTransaction* pTransaction)
{
    CMeasure* pReference = FindFirstVisibleMeasure();
    if (pReference == nullptr)
        pReference = GetMeasure(0);
    if (pReference == nullptr || pTransaction == nullptr)
        return;
    // Only a signature the reference owns serves as the model. Without one the model stays null,
    // which below means removal and not a signature of zero accidentals.
    const CKeySignatureChunk* pModel = pReference->OwnsKeySignature() ? pReference->GetKeySignature() : nullptr;
    const int count = pModel != nullptr ? pModel->GetAccidentalCount() : 0;
    const int kind = pModel != nullptr ? pModel->GetAccidentalKind() : 0;
    const bool bCourtesy = pModel != nullptr && pModel->GetShowCourtesy();
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr || pMeasure == pReference)
            continue;
        CKeySignatureChunk* pOwn = pMeasure->OwnsKeySignature() ? pMeasure->GetKeySignature() : nullptr;
        // The reference changes no key here, so the other measures must not either: their own
        // signatures go, and measures without one stay as they are.
        if (pModel == nullptr) {
            if (pOwn != nullptr)
                pOwn->DeleteUndoable(pTransaction);
            continue;
        }
        // The inserted signature need not match the model yet; the comparison below brings it into
        // line. If the insertion gives null, the measure is left alone.
        if (pOwn == nullptr)
            pOwn = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pMeasure);
        // A change is made only where count, kind or courtesy differs, so staves that already
        // agree add no change to the transaction.
        if (pOwn != nullptr && (pOwn->GetAccidentalCount() != count || pOwn->GetAccidentalKind() != kind
                                || pOwn->GetShowCourtesy() != bCourtesy))
            pOwn->ChangeUndoable(pTransaction, count, kind, bCourtesy);
    }
}

// This loop runs over m_measures itself and not over a copy, so the call on a measure must not add
// measures to the column or remove them.
void CSystem::TextPassUndoable(CTransaction* pTransaction, int nStyle)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ResetTextStyleUndoable(pTransaction, nStyle);
    }
}

void CSystem::TextStylePassUndoable(CTransaction* pTransaction, int nStyle)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetSelectedTextStyleUndoable(pTransaction, nStyle);
    }
}

void CSystem::PrepareDrawing(CDC* pDC)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->MeasureTexts(pDC);
    }
}

void CSystem::DeleteInvalidChunksUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure != nullptr)
            pMeasure->DeleteInvalidChunksUndoable(pTransaction);
    }
}

// An index of -1 takes the whole column; 2 takes just the third slot, and an index past the last
// slot adds nothing.
void CSystem::CollectMeasureContents(CScoreSelection* pSelection, int nStaffIndex) const
{
    for (size_t i = 0; i < m_measures.size(); ++i) {
        if (m_measures[i] != nullptr && (nStaffIndex == -1 || int(i) == nStaffIndex))
            m_measures[i]->AddAllToSelection(pSelection);
    }
}

// Adds the measures as objects, where CollectMeasureContents has each measure add what it holds.
// The staff index works the same way in both.
void CSystem::CollectMeasures(CScoreSelection* pSelection, int nStaffIndex) const
{
    if (pSelection == nullptr)
        return;
    for (size_t i = 0; i < m_measures.size(); ++i) {
        if (m_measures[i] != nullptr && (nStaffIndex == -1 || int(i) == nStaffIndex))
            pSelection->AddMeasure(m_measures[i]);
    }
}

// Here the pending state of each measure picks what is collected, not a staff index.
void CSystem::CollectSelectedMeasureContents(CScoreSelection* pSelection) const
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsWholePending())
            pMeasure->AddAllToSelection(pSelection);
    }
}

} // namespace qv
