// Pasting a clipboard part's systems into a part, the clef repair at the
// seams of the pasted range, and the expansion of multi-measure rests the
// clipboard runs before such a paste.
#include "Score/SystemManager.h"

#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/PasteOptions.h"
#include "Score/Staff.h"
#include "Score/System.h"

namespace qv {

void CSystemManager::PasteSystems(CSystemManager* pTarget, int nInsertIndex, CTransaction* pTransaction,
                                  CPasteAssociationsMap* pMap, PasteOptions* pOptions)
{
    if (pTarget == nullptr || pTarget == this || pOptions == nullptr)
        return;
    CSystem* pFirst = nullptr;
    CSystem* pLast = nullptr;
    int index = nInsertIndex;
    for (CSystem* pSystem : std::vector<CSystem*>(m_systems)) {
        CSystem* pPasted = pSystem->PasteInto(pTarget, &index, pTransaction, pMap, pOptions);
        if (pFirst == nullptr)
            pFirst = pPasted;
        if (pPasted != nullptr)
            pLast = pPasted;
    }
    if (pOptions->Has(PasteOptions::FLAG_INSERT_COLUMNS) && pFirst != nullptr)
        pTarget->FixPasteClefs(pTransaction, pFirst, pLast);
    // Then the spanners: every clipboard staff whose measures landed on a
    // staff brings its spanners there, placed through the measures the
    // columns recorded (from the index the paste started at).
    if (pMap != nullptr) {
        for (CStaff* pStaff : std::vector<CStaff*>(m_staves)) {
            if (CStaff* pTargetStaff = pMap->FindStaff(pStaff->GetId()))
                pStaff->PasteInto(pTargetStaff, pTransaction, pMap, nullptr, nullptr, nInsertIndex, 0, true);
        }
    }
    // Staves the paste added join or close the groups around them.
    if (CPart* pPart = pTarget->GetOwner())
        pPart->RepairBracketsUndoable(pTransaction);
}

void CSystemManager::FixPasteClefs(CTransaction* pTransaction, CSystem* pFirst, CSystem* pLast)
{
    if (pTransaction == nullptr || pFirst == nullptr || pLast == nullptr)
        return;
    for (int i = 0; i < pFirst->GetMeasureCount(); ++i) {
        CMeasure* pStart = pFirst->GetMeasure(i);
        CMeasure* pEnd = pLast->GetMeasure(i);
        if (pStart == nullptr || pEnd == nullptr)
            continue;
        CMeasure* pBefore = pStart->GetPrevMeasureOfStaff();
        CMeasure* pAfter = pEnd->GetNextMeasureOfStaff();
        CClefChunk* pBeforeClef = pBefore != nullptr ? pBefore->GetEndClef() : nullptr;
        if (pBeforeClef == nullptr)
            continue;
        const int type = pBeforeClef->GetType();
        // The start seam: a clef of the range's own that repeats the one in
        // force goes.
        CClefChunk* pStartClef = pStart->GetStartClef();
        if (pStartClef != nullptr && pStartClef != pBeforeClef && pStartClef->GetMeasure() == pStart
            && pStartClef->GetType() == type) {
            pStartClef->DeleteUndoable(pTransaction);
            pStart->SetStartClefAndRefresh(pBeforeClef);
        }
        // The end seam: the measure after the range runs on in the range's
        // last clef; it gets the clef of before the paste back.
        CClefChunk* pAfterClef = pAfter != nullptr ? pAfter->GetStartClef() : nullptr;
        if (pAfterClef == nullptr || pAfterClef != pEnd->GetEndClef() || pAfterClef->GetType() == type)
            continue;
        if (CClefChunk* pClef = pTransaction->InsertClef(pAfter, 0, NewObjectId())) {
            pClef->SetHiddenUndoable(pTransaction, false);
            pClef->SetTypeUndoable(pTransaction, type);
        }
    }
}

void CSystemManager::ExpandMultiRests(CTransaction* pTransaction)
{
    for (int i = 0; i < GetSystemCount(); ++i) {
        CSystem* pSystem = GetSystem(i);
        const int count = pSystem->GetMultiRest();
        if (count <= 1)
            continue;
        for (int k = 1; k < count; ++k) {
            if (CSystem* pNew = InsertSystemUndoable(pTransaction, i + 1, true)) {
                pNew->AddHalfMeasureEventsUndoable(pTransaction);
                pNew->ShowAllMeasuresUndoable(pTransaction);
            }
        }
        pSystem->SetMultiRestUndoable(pTransaction, 0);
        pSystem->AddHalfMeasureEventsUndoable(pTransaction);
        pSystem->ShowAllMeasuresUndoable(pTransaction);
        i += count - 1;
    }
}

} // namespace qv
