// The structure of the score at the current line: systems inserted before
// or after it and deleted, the current staff cleared and hidden, ossia
// staves added above or below a staff line and removed. Each change is one
// undo step; afterwards the current part is laid out again and the context
// takes its pages again.
#include "Score/Pagging/StructureTools.h"

#include "Ids/StringIds.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ossia.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// The ossia range of the staff that covers the measure column; null for none.
CLongChunkData* StructureOssiaOver(const CStaff* pStaff, const CSystemManager* pManager, int nColumn)
{
    CLongChunkData* pFound = nullptr;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        const CMeasure* pStart = pData->GetTag() == TAG_OSSIA ? pData->GetStartMeasure() : nullptr;
        const CMeasure* pEnd = pStart != nullptr ? pData->GetEndMeasure() : nullptr;
        if (pEnd == nullptr)
            continue;
        const int nFirst = pManager->IndexOfSystem(pStart->GetSystem());
        const int nLast = pManager->IndexOfSystem(pEnd->GetSystem());
        if (nFirst <= nColumn && nColumn <= nLast)
            pFound = pData;
    }
    return pFound;
}

bool StructureHasOssiaContent(const CStaff* pStaff)
{
    const std::vector<CLongChunkData*>& spanners = pStaff->GetLongChunks();
    return std::any_of(spanners.begin(), spanners.end(),
                       [](const CLongChunkData* pData) { return pData->GetTag() == TAG_OSSIA; });
}

} // namespace

void StructureTools::NormalizePartVoices(CSystemManager* pManager)
{
    // From each staff's first measure the voices are ordered along the
    // whole staff.
    for (CMeasure* pMeasure = pManager->GetFirstMeasure(false); pMeasure != nullptr;
         pMeasure = pMeasure->GetMeasureBelow(false))
        pMeasure->NormalizeVoicesUndoable(Transaction(), false, false);
}

void StructureTools::InsertSystemNextTo(bool bBefore)
{
    Context().EnsureSynced();
    if (Part() == nullptr || Layout() == nullptr || Page() == nullptr || Transaction() == nullptr)
        return;
    CSystem* pBeside = bBefore ? Layout()->GetSystem() : Layout()->GetLastSystem();
    if (pBeside == nullptr)
        return;
    CSystemManager* pManager = Part()->GetSystemManager();
    Transaction()->Begin(bBefore ? IDS_UNDO_INSERT_SYSTEM_BEFORE : IDS_UNDO_INSERT_SYSTEM_AFTER);
    // The new barline stands left of the new column: before the current
    // line its own opening barline stays where it is, after it the closing
    // barline of the part stays at the end.
    const int nIndex = pManager->IndexOfSystem(pBeside) + (bBefore ? 0 : 1);
    if (CSystem* pNew = pManager->InsertSystemUndoable(Transaction(), nIndex, true)) {
        pBeside->CopyLayoutTo(pNew, Transaction(), false);
        pNew->ResizeUndoable(Transaction(), Page()->GetPrintableWidth());
        NormalizePartVoices(pManager);
    }
    Transaction()->End();
    Context().RecalcCurrentPart();
}

void StructureTools::InsertSystemBefore()
{
    InsertSystemNextTo(true);
}

void StructureTools::InsertSystemAfter()
{
    InsertSystemNextTo(false);
}

void StructureTools::DeleteSystems()
{
    Context().EnsureSynced();
    if (Part() == nullptr || Layout() == nullptr || Transaction() == nullptr)
        return;
    CSystemManager* pManager = Part()->GetSystemManager();
    // The columns of the line, taken before any goes.
    std::vector<CSystem*> columns;
    for (int i = 0; i < Layout()->GetColumnCount(); ++i) {
        if (CSystem* pSystem = Layout()->GetColumnSystem(i))
            columns.push_back(pSystem);
    }
    Transaction()->Begin(IDS_UNDO_DELETE_SYSTEM);
    for (CSystem* pSystem : columns) {
        // A part keeps one column: the last is emptied instead.
        if (pManager->GetSystemCount() >= 2)
            pSystem->DeleteUndoable(Transaction());
        else
            pSystem->ClearForDeletionUndoable(Transaction());
    }
    NormalizePartVoices(pManager);
    Transaction()->End();
    Context().RecalcCurrentPart();
}

void StructureTools::DeleteCurrentStaff()
{
    Context().EnsureSynced();
    if (Line() == nullptr || Transaction() == nullptr)
        return;
    Line()->DeleteStaff(Transaction());
    Context().RecalcCurrentPart();
}

CMeasure* StructureTools::PickMeasureAt(CPoint pixel, int* pLineX)
{
    const CPoint point = Context().ToLayout(pixel);
    MakePageCurrentAt(pixel);
    Context().PickAt(ScorePointerRecord{pixel, point}, false, false);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (Line() == nullptr || Line()->m_pStaff == nullptr || !Line()->MeasureAt(point.x, false, &pMeasure, &nOffset))
        return nullptr;
    Context().EnsureSynced();
    Drawing().SetCurrentStaffLine(Line());
    Drawing().SetOriginToStaffLine();
    *pLineX = point.x - Drawing().GetOriginX();
    return pMeasure;
}

void StructureTools::InsertOssia(CPoint pixel, bool bAbove)
{
    if (Score() == nullptr || Transaction() == nullptr)
        return;
    int x = 0;
    CMeasure* pMeasure = PickMeasureAt(pixel, &x);
    if (pMeasure == nullptr || Layout() == nullptr)
        return;
    CSystemManager* pManager = Part()->GetSystemManager();
    const int nColumn = pManager->IndexOfSystem(pMeasure->GetSystem());
    const CStaff* pStaff = Line()->m_pStaff;
    // Beside an ossia staff the new one is of its kind.
    const int nKind = pStaff->IsOssiaStaff() ? pStaff->GetOssiaKind()
                                             : (bAbove ? CStaff::KIND_OSSIA_ABOVE : CStaff::KIND_OSSIA_BELOW);
    Transaction()->Begin(bAbove ? IDS_UNDO_INSERT_OSSIA_ABOVE : IDS_UNDO_INSERT_OSSIA_BELOW);
    CStaff* pOssia = Layout()->InsertStaffNear(Transaction(), Line(), !bAbove, nKind, x);
    CMeasure* pTarget = pOssia != nullptr ? pOssia->GetMeasure(nColumn) : nullptr;
    if (pTarget != nullptr) {
        if (!pTarget->IsVisible())
            pTarget->SetVisibleUndoable(Transaction(), true);
        Transaction()->InsertOssiaSpanner(pTarget, 0, pTarget, MEASURE_X_END);
    }
    Transaction()->End();
    Context().RecalcCurrentPart();
}

void StructureTools::DeleteOssiaAt(CPoint pixel)
{
    Context().EnsureSynced();
    if (Score() == nullptr || Transaction() == nullptr)
        return;
    int x = 0;
    const CMeasure* pMeasure = PickMeasureAt(pixel, &x);
    CStaff* pStaff = pMeasure != nullptr ? Line()->m_pStaff : nullptr;
    if (pStaff == nullptr || !pStaff->IsOssiaStaff())
        return;
    CSystemManager* pManager = Part()->GetSystemManager();
    CLongChunkData* pOssia = StructureOssiaOver(pStaff, pManager, pManager->IndexOfSystem(pMeasure->GetSystem()));
    if (pOssia == nullptr)
        return;
    Transaction()->Begin(IDS_UNDO_DELETE_OSSIA);
    pOssia->DeleteUndoable(Transaction(), 0);
    // A staff left without ossia passages goes with the last of them.
    if (!StructureHasOssiaContent(pStaff)) {
        Transaction()->Begin(IDS_UNDO_DELETE_STAFF);
        pStaff->DeleteUndoable(Transaction());
        Transaction()->End();
    }
    Transaction()->End();
    Context().RecalcCurrentPart();
}

} // namespace qv
