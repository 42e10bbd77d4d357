// A score document with one part whose staves and systems form a grid of
// measures, for tests of measures, chunks and their atoms.
#pragma once

#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

namespace qv::test {

class ScoreGrid {
public:
    // Every system's measure area spans 0 .. nWidth layout units.
    ScoreGrid(int nStaves, int nSystems, int nWidth = 32768)
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_pTransaction = m_document.CreateTransaction();
        m_pPart = new CPart(NewId());
        m_pScore->AddPart(m_pPart);
        CSystemManager* pManager = m_pPart->GetSystemManager();
        for (int i = 0; i < nStaves; ++i)
            pManager->SetStaffAt(i, new CStaff(NewId()));
        for (int j = 0; j < nSystems; ++j) {
            auto* pSystem = new CSystem(NewId());
            pManager->SetSystemAt(j, pSystem);
            pSystem->SetMeasureArea(0, nWidth, 0);
            for (int i = 0; i < nStaves; ++i) {
                auto* pMeasure = new CMeasure(NewId());
                pMeasure->AttachToStaff(pSystem, pManager->GetStaff(i));
                pMeasure->SetVisible(true);
            }
        }
    }

    DWORD NewId() { return ++*m_document.GetIdCounter(); }
    CMeasure* Measure(int nStaff, int nSystem) const
    {
        return m_pPart->GetSystemManager()->GetSystem(nSystem)->GetMeasure(nStaff);
    }
    // A vertical event inserted as one undo step.
    CVerticalEventChunk* InsertEvent(CMeasure* pMeasure, int x)
    {
        m_pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pEvent = m_pTransaction->InsertVerticalEvent(pMeasure, x);
        m_pTransaction->End();
        return pEvent;
    }
    // A clef of the type at x, as one undo step.
    CClefChunk* InsertClef(CMeasure* pMeasure, int x, int nType)
    {
        m_pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CClefChunk* pClef = m_pTransaction->InsertClef(pMeasure, x, NewId());
        if (pClef != nullptr)
            pClef->SetTypeUndoable(m_pTransaction, nType);
        m_pTransaction->End();
        return pClef;
    }
    CSystem* System(int nSystem) const { return m_pPart->GetSystemManager()->GetSystem(nSystem); }
    CTransaction* Transaction() const { return m_pTransaction; }
    CUndoHistory& History() { return m_document.GetHistory(); }
    CScore* Score() const { return m_pScore; }

private:
    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    CPart* m_pPart = nullptr;
    CTransaction* m_pTransaction = nullptr;
};

} // namespace qv::test
