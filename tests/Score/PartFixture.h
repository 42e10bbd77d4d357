// A score document whose parts are built the way the program builds them
// (staves and columns through the system manager, with their barlines),
// for tests of whole-part, column and paste operations. Building happens
// outside the undo history; the document's recording transaction is left
// for the operation under test.
#pragma once

#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace qv::test {

class PartFixture {
public:
    PartFixture()
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_pTransaction = m_document.CreateTransaction();
        m_builder.Begin(0);
    }
    ~PartFixture() { m_builder.End(); }

    // A part of nStaves staves and nSystems columns, each column nWidth
    // wide with its measure area across the whole width.
    CPart* AddPart(int nStaves, int nSystems, int nWidth = 10000)
    {
        CPart* pPart = m_pScore->InsertPartUndoable(&m_builder, m_pScore->GetPartCount());
        CSystemManager* pManager = pPart->GetSystemManager();
        for (int i = 1; i < nStaves; ++i)
            pManager->InsertStaffUndoable(&m_builder, CStaff::KIND_NORMAL, i);
        for (int j = 1; j < nSystems; ++j)
            pManager->InsertSystemUndoable(&m_builder, j, false);
        for (CSystem* pSystem : pManager->GetSystems()) {
            pSystem->SetWidth(nWidth);
            pSystem->SetMeasureArea(0, nWidth, 0);
        }
        return pPart;
    }
    CClefChunk* AddClef(CMeasure* pMeasure, int x, int nType)
    {
        CClefChunk* pClef = m_builder.InsertClef(pMeasure, x, m_builder.NewObjectId());
        if (pClef != nullptr)
            pClef->SetTypeUndoable(&m_builder, nType);
        return pClef;
    }

    CScore* Score() const { return m_pScore; }
    CQuavermill4Doc& Document() { return m_document; }
    // Applies at once and records nothing (building).
    CTransaction* Builder() { return &m_builder; }
    // Records undo steps (the operation under test).
    CTransaction* T() const { return m_pTransaction; }
    CUndoHistory& History() { return m_document.GetHistory(); }

private:
    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    CTransaction* m_pTransaction = nullptr;
    CTransaction m_builder{&m_document, nullptr, m_document.GetIdCounter()};
};

} // namespace qv::test
