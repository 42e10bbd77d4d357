// Edits of a part as a whole: header parameters and name, page templates,
// system indents and spacing, the distribution of systems over printed
// lines, and the paste of a clipboard part.
#include "Score/Part.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Barline.h"
#include "Score/BracketTable.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SpacingSnapshot.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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
                                     bool bKeepSpacing, IProgress* pProgress)
{
    // There is no direct path: a change that cannot be undone is not made,
    // and then there is no spacing to keep either.
    const bool bChange = StepOpen(pTransaction);
    CSpacingSnapshot snapshot(pProgress, this);
    if (pProgress != nullptr)
        pProgress->BeginRange(3);
    if (bChange && bKeepSpacing)
        snapshot.Capture(true);
    if (pProgress != nullptr)
        pProgress->Step();
    if (bChange)
        pTransaction->Execute(new COpPartPageTemplates(this, templates));
    if (pProgress != nullptr)
        pProgress->Step();
    // Every former line fills the new line width in the same proportions,
    // so the line breaks stay where they were.
    if (bChange && bKeepSpacing)
        snapshot.Restore(pTransaction);
    if (pProgress != nullptr) {
        pProgress->Step();
        pProgress->EndRange();
    }
}

void CPart::RepairBracketsUndoable(CTransaction* pTransaction)
{
    CBracketTable table;
    table.Build(this);
    table.DropStrayEnds();
    table.CompleteEnds();
    table.Commit(pTransaction);
    // Pedals copy themselves into the other staves of their new groups.
    m_systemManager.UpdatePedals();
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

// Systems were appended after the part's old end: a closing barline there
// (any style but single) moves to the new end as the final barline. A final
// barline at the old end only ended the music and becomes a plain one; any
// other style there (a repeat, a double barline, the close of an ending) was
// written on purpose and stays.
void MoveFinalBarline(CTransaction* pTransaction, CBarlineChunk* pOldEnd, CBarlineChunk* pNewEnd)
{
    if (pOldEnd == nullptr || pNewEnd == nullptr || pOldEnd == pNewEnd
        || pOldEnd->GetType() == CBarlineChunk::TYPE_SINGLE)
        return;
    pNewEnd->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_FINAL);
    if (pOldEnd->GetType() == CBarlineChunk::TYPE_FINAL && !pOldEnd->GetEndingStops())
        pOldEnd->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_SINGLE);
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
    CBarlineChunk* pOldEnd = pLast->GetRightBarline();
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
    MoveFinalBarline(pTransaction, pOldEnd, m_systemManager.GetLastSystem()->GetRightBarline());
    LayOut(this);
}

void CPart::ScaleUndoable(CTransaction* pTransaction, int nPercent)
{
    for (CSystem* pSystem : m_systemManager.GetSystems())
        pSystem->ScaleUndoable(pTransaction, nPercent);
    if (StepOpen(pTransaction)) {
        CPageTemplates scaled = m_pageTemplates;
        scaled.ScaleAll(nPercent);
        pTransaction->Execute(new COpPartPageTemplates(this, scaled));
    }
}

void CPart::SetUpNewPart(CTransaction* pTransaction, const NewPartDescription& description,
                         const CPageTemplates& templates)
{
    const bool bAtoms = StepOpen(pTransaction);
    SetParamUndoable(pTransaction, PARAM_SHOW_TITLE, description.bShowTitle ? 1 : 0);
    SetParamUndoable(pTransaction, PARAM_SHOW_COMPOSER, description.bShowComposer ? 1 : 0);
    if (bAtoms)
        SetNameUndoable(pTransaction, description.strName);
    else
        SetName(description.strName);

    // The columns, the first one indented for the staff names.
    const int columns = std::max(1, description.nLines * description.nSystemsPerLine);
    for (int i = 0; i < columns; ++i) {
        CSystem* pSystem =
            i == 0 ? m_systemManager.GetFirstSystem() : m_systemManager.InsertSystemUndoable(pTransaction, 1, true);
        if (pSystem == nullptr)
            break;
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_LEFT_INDENT, i == 0 ? kFirstLineIndent : 0);
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_OFFSET, kNewLineOffset);
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_SPACING,
                                        (description.nSpacingB - description.nSpacingA) * 127 / 2);
    }

    // The staves, each with its template and grouping.
    const int staffCount = int(description.staves.size());
    for (int j = 0; j < staffCount; ++j) {
        CStaff* pStaff = j == 0 ? m_systemManager.GetStaff(0)
                                : m_systemManager.InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, INT_MAX);
        if (pStaff == nullptr)
            break;
        m_systemManager.CreateMissingStaffMeasures(pStaff->GetIndex(), pTransaction);
        const NewPartStaff& row = description.staves[size_t(j)];
        if (bAtoms) {
            pTransaction->Execute(new COpStaffBracketing(pStaff, row.nBracketFlags));
            pTransaction->Execute(new COpStaffTemplate(pStaff, row.nTemplate));
        } else {
            pStaff->SetFlags(row.nBracketFlags);
            pStaff->SetTemplate(row.nTemplate);
        }
    }

    // A meter of one whole note per bar until the user sets one.
    if (CSystem* pFirst = m_systemManager.GetFirstSystem(); pFirst != nullptr && pTransaction != nullptr) {
        if (CTimeSignatureChunk* pTime = pTransaction->InsertTimeSignature(pFirst, pTransaction->NewObjectId()))
            pTime->ChangeUndoable(pTransaction, 4, 0, true);
    }

    // Staff geometry, first clef and key of every staff.
    const int margin = int(description.nSpacingA * 0.5 / 10 * 127);
    const int staffSpace = int(description.nLineDistance / 10.0 * 127);
    for (int k = 0; k < m_systemManager.GetStaffCount() && k < staffCount; ++k) {
        CStaff* pStaff = m_systemManager.GetStaff(k);
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pStaff->GetMeasure(i)) {
                // Through atoms, so that a redo of the step gives them back
                // and does not leave the measures at the defaults.
                pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_SPACE_ABOVE, margin);
                pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_SPACE_BELOW, margin);
                pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_STAFF_SPACE, staffSpace);
            }
        }
        CMeasure* pFirstMeasure = pStaff->GetMeasure(0);
        if (description.bClefAndKey && pFirstMeasure != nullptr && pTransaction != nullptr) {
            // A percussion part shows one clef (the second entry's) on every staff.
            const bool bPercussion = description.nKind == kPercussionPart;
            const int clef = description.staves[size_t(bPercussion && staffCount > 1 ? 1 : k)].nClef;
            if (CClefChunk* pClef = pTransaction->InsertClef(pFirstMeasure, 0, pTransaction->NewObjectId()))
                pClef->SetTypeUndoable(pTransaction, clef);
            if (!bPercussion) {
                const int key = description.staves[size_t(k)].nKey;
                if (CKeySignatureChunk* pKey =
                        pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pFirstMeasure))
                    pKey->ChangeUndoable(pTransaction, std::abs(key), key > 0 ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS, true);
            }
        }
        pStaff->RelinkKeySignatures();
        pStaff->UpdateClefContexts();
    }

    if (bAtoms)
        pTransaction->Execute(new COpPartPageTemplates(this, templates));
    LayOut(this);
    DistributeSystems(pTransaction, 0, m_systemManager.GetSystemCount() - 1, description.nSystemsPerLine);

    // A keyboard part of two staves sounds from both sides.
    if (description.nKind == kKeyboardPart) {
        std::vector<CStaff*> normal;
        for (CStaff* pStaff : m_systemManager.GetStaves()) {
            if (!pStaff->IsOssiaStaff())
                normal.push_back(pStaff);
        }
        if (normal.size() == 2)
            m_systemManager.SetPianoPans(pTransaction, normal[0], normal[1]);
    }
}

void CPart::UnifyScore(CTransaction* pTransaction, IProgress* pProgress, CSystem* pModel,
                       const UnifyScoreOptions& options)
{
    if (pTransaction == nullptr)
        return;
    auto step = [pProgress] {
        if (pProgress != nullptr)
            pProgress->Step();
    };
    pTransaction->Begin(IDS_UNDO_UNIFY_SCORE);
    if (pProgress != nullptr)
        pProgress->BeginRange(6);
    // Key signatures and clefs that only restate the one in force go first,
    // whatever was chosen, so that no unification below takes one for a
    // change.
    m_systemManager.RemoveDuplicateKeySignaturesUndoable(pTransaction, nullptr);
    m_systemManager.RemoveRedundantClefsUndoable(pTransaction, nullptr);
    step();
    if (options.bKeySignatures) {
        if (options.bKeysFromFirstMeasure) {
            m_systemManager.ReplaceKeySignaturesUndoable(pTransaction);
        } else {
            m_systemManager.UnifyKeySignaturesUndoable(pTransaction);
        }
    }
    step();
    if (options.bTimeSignatures)
        m_systemManager.UnifyTimeSignaturesUndoable(pTransaction);
    step();
    if (options.bClefs && !options.bParseClefChanges)
        m_systemManager.ReplaceClefsUndoable(pTransaction);
    step();
    if (pModel != nullptr && pModel->GetSystemManager() == &m_systemManager)
        m_systemManager.CopyLayoutFrom(pTransaction, pModel);
    step();
    m_systemManager.RelinkStaffContexts();
    step();
    if (pProgress != nullptr)
        pProgress->EndRange();
    pTransaction->End();
    LayOut(this);
}

// ------------------------------------------------------------------- drawing

void CPart::AddPagesToDrawing(CDrawContext* pContext)
{
    if (pContext == nullptr)
        return;
    for (const auto& pPage : m_pages)
        pPage->AddToDrawContext(pContext);
}

namespace {

// The page's rectangle in the drawing context meets the clip.
bool PageMeetsClip(const CDrawContext* pContext, const CScorePage* pPage, const CRect& clip)
{
    const int index = pContext->GetPageIndex(pPage);
    if (index < 0)
        return false;
    const CRect rect = pContext->GetPageRect(index);
    return rect.left < clip.right && clip.left < rect.right && rect.top < clip.bottom && clip.top < rect.bottom;
}

} // namespace

void CPart::DrawPages(CDrawContext* pContext, const ILayoutViewState* pState, const CRect& clip)
{
    if (pContext == nullptr)
        return;
    for (const auto& pPage : m_pages) {
        if (PageMeetsClip(pContext, pPage.get(), clip))
            pPage->Draw(pContext, pState, &clip);
    }
}

void CPart::DrawPageImages(CDrawContext* pContext, const CRect& clip, std::vector<std::unique_ptr<CBitmap>>* pCache)
{
    if (pContext == nullptr || pCache == nullptr)
        return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const CScorePage* pPage = m_pages[i].get();
        CString path;
        int page = 0;
        if (!PageMeetsClip(pContext, pPage, clip) || !m_pageImages.GetEntryInfo(int(i), &path, &page))
            continue;
        if (pCache->size() <= i)
            pCache->resize(i + 1);
        std::unique_ptr<CBitmap>& pBitmap = (*pCache)[i];
        CString message;
        if (pBitmap == nullptr)
            pBitmap = m_pageImages.MakeBitmap(int(i), pContext->GetScale(), pPage->GetWidth(), pPage->GetHeight(),
                                              &message);
        if (pBitmap != nullptr)
            pContext->DrawPageImage(pPage, pBitmap.get());
        else if (!message.IsEmpty())
            pContext->DrawPageText(pPage, message, clip);
    }
}

void CPart::PasteInto(CSystemManager* pTarget, int nInsertIndex, CTransaction* pTransaction,
                      CPasteAssociationsMap* pMap, PasteOptions* pOptions)
{
    m_systemManager.PasteSystems(pTarget, nInsertIndex, pTransaction, pMap, pOptions);
}

} // namespace qv
