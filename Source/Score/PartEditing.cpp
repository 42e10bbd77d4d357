// Edits of a part as a whole: header parameters and name, page templates,
// system indents and spacing, the distribution of systems over printed
// lines, and the paste of a clipboard part.
#include "Score/Part.h"

#include "Score/Measure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "UI/ProgressDlg.h"

#include <algorithm>

namespace qv {

namespace {

bool StepOpen(const CTransaction* pTransaction)
{
    return pTransaction != nullptr && pTransaction->IsOpen();
}

} // namespace

void CPart::SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue)
{
    if (nParam < PARAM_SHOW_TITLE || nParam > PARAM_COMPOSER_OFFSET)
        return;
    if (StepOpen(pTransaction))
        pTransaction->Execute(new COpPartParam(this, nParam, nValue));
    else
        SetParam(nParam, nValue);
}

void CPart::SetNameUndoable(CTransaction* pTransaction, const CString& strName)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpPartName(this, strName));
}

void CPart::SetPageTemplatesUndoable(CTransaction* pTransaction, const CPageTemplates& templates,
                                     CProgressDlg* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginRange(3);
    if (pProgress != nullptr)
        pProgress->Step();
    // There is no direct path: a change that cannot be undone is not made.
    if (StepOpen(pTransaction))
        pTransaction->Execute(new COpPartPageTemplates(this, templates));
    if (pProgress != nullptr) {
        pProgress->Step();
        pProgress->Step();
        pProgress->EndRange();
    }
}

void CPart::RepairBracketsUndoable(CTransaction* pTransaction)
{
    const std::vector<CStaff*>& staves = m_systemManager.GetStaves();
    std::vector<int> flags;
    for (const CStaff* pStaff : staves)
        flags.push_back(pStaff->GetFlags());
    std::vector<int> repaired = flags;
    // Member, first and last bit of each grouping field.
    for (int shift : {0, 4, 8}) {
        const int member = 1 << shift;
        const int first = 2 << shift;
        const int last = 4 << shift;
        for (size_t i = 0; i < staves.size(); ++i) {
            int word = repaired[i] & ~(first | last);
            if ((flags[i] & member) != 0) {
                const bool bAboveEnds = i == 0 || (flags[i - 1] & member) == 0 || (flags[i - 1] & last) != 0;
                const bool bBelowStarts = i + 1 == staves.size() || (flags[i + 1] & member) == 0
                                          || (flags[i + 1] & first) != 0;
                if ((flags[i] & first) != 0 || bAboveEnds)
                    word |= first;
                if ((flags[i] & last) != 0 || bBelowStarts)
                    word |= last;
            }
            repaired[i] = word;
        }
    }
    bool bOpened = false;
    for (size_t i = 0; i < staves.size(); ++i) {
        if (repaired[i] == flags[i])
            continue;
        if (pTransaction != nullptr && !bOpened) {
            pTransaction->Begin(IDS_UNDO_CHANGE_BRACKETING);
            bOpened = true;
        }
        if (pTransaction != nullptr && pTransaction->IsOpen())
            pTransaction->Execute(new COpStaffBracketing(staves[i], repaired[i]));
        else
            staves[i]->SetFlags(repaired[i]);
    }
    if (bOpened)
        pTransaction->End();
}

void CPart::ResetSystemIndents(CTransaction* pTransaction, int nFirstIndent)
{
    for (CSystem* pSystem : m_systemManager.GetSystems()) {
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_LEFT_INDENT,
                                        pSystem->GetIndex() == 0 ? nFirstIndent : 0);
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_RIGHT_INDENT, 0);
    }
}

void CPart::SetSystemLayout(CTransaction* pTransaction, int nLineSpacing, int nSpaceAbove, int nSpaceBelow)
{
    for (CSystem* pSystem : m_systemManager.GetSystems()) {
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_SPACING, nLineSpacing);
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->SetSpacingUndoable(pTransaction, nSpaceAbove, nSpaceBelow, pMeasure->GetStaffSpace());
        }
    }
}

void CPart::SetMeasureLayout(CTransaction* pTransaction, int nStaffSpace)
{
    for (CSystem* pSystem : m_systemManager.GetSystems()) {
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->SetSpacingUndoable(pTransaction, pMeasure->GetSpaceAbove(), pMeasure->GetSpaceBelow(),
                                             nStaffSpace);
        }
    }
}

namespace {

// The printed line that holds the system, or null.
CSystemLayout* FindLineOfSystem(const CPart* pPart, const CSystem* pSystem)
{
    for (int i = 0; i < pPart->GetPageCount(); ++i) {
        if (CSystemLayout* pLine = pPart->GetPage(i)->FindLayoutOfSystem(pSystem))
            return pLine;
    }
    return nullptr;
}

void LayOut(CPart* pPart)
{
    if (pPart->GetScore() != nullptr)
        pPart->GetScore()->RelayoutParts(pPart);
    else
        pPart->Layout(false);
}

} // namespace

void CPart::DistributeSystems(CTransaction* pTransaction, int nFirst, int nLast, int nPerLine)
{
    const int n = std::max(1, nPerLine);
    nLast = std::min(nLast, m_systemManager.GetSystemCount() - 1);
    for (int s = std::max(nFirst, 0); s <= nLast; s += n) {
        CSystem* pSystem = m_systemManager.GetSystem(s);
        const CSystemLayout* pLine = FindLineOfSystem(this, pSystem);
        if (pLine == nullptr)
            return;
        const int width = pLine->GetAvailableWidth() / n;
        pSystem = pLine->GetSystem();
        for (int k = 0; k < n && pSystem != nullptr; ++k, pSystem = pSystem->GetNext())
            pSystem->ResizeUndoable(pTransaction, width);
        LayOut(this);
    }
}

void CPart::AppendSystemLines(CTransaction* pTransaction, int nLines, int nPerLine)
{
    CSystem* pLast = m_systemManager.GetLastSystem();
    if (pLast == nullptr)
        return;
    const int perLine = std::max(1, nPerLine);
    // A width no page holds puts the new system on a line of its own; its
    // justified width is then the line's width.
    constexpr int kLineOfItsOwn = 429496729;
    for (int line = 0; line < nLines; ++line) {
        CSystem* pFirst = m_systemManager.InsertSystemUndoable(pTransaction, m_systemManager.GetSystemCount(), false);
        if (pFirst == nullptr)
            return;
        pFirst->ResizeUndoable(pTransaction, kLineOfItsOwn);
        pFirst->ShowAllMeasuresUndoable(pTransaction);
        pLast->CopyFormatTo(pFirst, pTransaction, false);
        LayOut(this);
        const int width = pFirst->GetJustifiedWidth() / perLine;
        pFirst->ResizeUndoable(pTransaction, width);
        for (int k = 1; k < perLine; ++k) {
            CSystem* pNext =
                m_systemManager.InsertSystemUndoable(pTransaction, m_systemManager.GetSystemCount(), false);
            if (pNext == nullptr)
                return;
            pNext->ResizeUndoable(pTransaction, width);
            pLast->CopyFormatTo(pNext, pTransaction, false);
        }
    }
    LayOut(this);
}

void CPart::PasteInto(CSystemManager* pTarget, int nInsertIndex, CTransaction* pTransaction,
                      CPasteAssociationsMap* pMap, PasteOptions* pOptions)
{
    m_systemManager.PasteSystems(pTarget, nInsertIndex, pTransaction, pMap, pOptions);
}

} // namespace qv
