// Moving the current position of the editing context through the score: to
// the next or previous page, part or system, to a part, page or measure
// number, and to a neighbour after the current part is removed. Each move
// sets the indices, takes the pages again and scrolls both panes so that
// the current system stands at the top left. The enabling queries serve
// the view's commands and the navigator of the system dialogs.
#include "Score/Pagging/ScoreContext.h"

#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextTools.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/Pagging/ScoreEditPrompts.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The scroll mode of the zoom view that puts a point at the top left.
constexpr int kNavigationScrollTopLeft = 2;

// The index in the score's page list of the part's page (its first page
// for 0, its last for -1); -1 when the part has none.
int NavigationScorePageIndex(const CScore* pScore, const CPart* pPart, int nPageInPart)
{
    // A part without pages gives -1 here, which callers either test for or clamp to 0 with
    // std::max.
    if (pScore == nullptr || pPart == nullptr || pPart->GetPageCount() == 0)
        return -1;
    // Any negative nPageInPart is turned into the last page: for a part of 4 pages, -1 becomes 3.
    const CScorePage* pPage = pPart->GetPage(nPageInPart < 0 ? pPart->GetPageCount() - 1 : nPageInPart);
    // Pages are matched by address, so the result counts across all parts. If the first part has 3
    // pages, page 0 of the second part gives 3.
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        if (pScore->GetScorePage(i) == pPage)
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- queries

bool ScoreContext::IsLastPart() const
{
    // Without a score the current part counts as the last one. With 3 parts, m_partIndex 2 gives 3
    // >= 3 and so true.
    return m_pScore == nullptr || int(m_partIndex) + 1 >= m_pScore->GetPartCount();
}

// Paging runs on across part borders: on the last page of a part the answer is still yes while
// another part follows. Only the last page of the last part refuses.
bool ScoreContext::CanNextPage()
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pPage == nullptr)
        return false;
    return !IsLastPart() || m_pPage->GetPageIndex() + 1 < m_pPart->GetPageCount();
}

bool ScoreContext::CanNextPart()
{
    if (m_pScore == nullptr)
        return false;
    EnsureSynced();
    return m_pPart != nullptr && !IsLastPart();
}

// CanNextPage has to come first, because it also brings m_pSystem up to date before the test below
// reads it. A following page is enough, even when the current system is the last on its page.
bool ScoreContext::CanNextSystem()
{
    if (CanNextPage())
        return true;
    return m_pSystem != nullptr && !m_pSystem->IsLastOnPage();
}

// The mirror of CanNextPage: the first page of a later part still has a predecessor, the last page
// of the part before.
bool ScoreContext::CanPrevPage()
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pPage == nullptr)
        return false;
    return m_partIndex > 0 || m_pPage->GetPageIndex() > 0;
}

bool ScoreContext::CanPrevPart()
{
    EnsureSynced();
    return m_pPart != nullptr && m_partIndex > 0;
}

bool ScoreContext::CanPrevSystem()
{
    if (CanPrevPage())
        return true;
    return m_pSystem != nullptr && !m_pSystem->IsFirstOnPage();
}

// At least one part has to stay in the score, so a score with a single part refuses. The query
// reads only the score and needs no sync.
bool ScoreContext::CanRemovePart() const
{
    return m_pScore != nullptr && m_pScore->GetPartCount() > 1;
}

bool ScoreContext::IsCurrentLineOssia()
{
    EnsureSynced();
    return m_pLine != nullptr && m_pLine->m_pStaff != nullptr && m_pLine->m_pStaff->IsOssiaStaff();
}

// Counts visible lines, not the part's staves, so a system with one shown staff refuses even when
// hidden ones exist.
bool ScoreContext::CanRemoveStaff()
{
    EnsureSynced();
    return m_pSystem != nullptr && m_pSystem->CountVisibleLines() > 1;
}

// Tells whether a neighbour of the current staff can be shown in this system. Ossia staves are
// left out of the count and of the neighbour search.
bool ScoreContext::CanShowStaffBeside(bool bAbove)
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pSystem == nullptr)
        return false;
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    std::vector<const CStaff*> regular;
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        if (!pManager->GetStaff(i)->IsOssiaStaff())
            regular.push_back(pManager->GetStaff(i));
    }
    // With fewer than three regular staves the answer is yes at once, without looking at the
    // current line or at what the system shows.
    if (regular.size() < 3)
        return true;
    if (m_pLine == nullptr)
        return false;
    // An ossia line is not in the list of regular staves, so the search fails and the query
    // refuses.
    const auto found = std::find(regular.begin(), regular.end(), m_pLine->m_pStaff);
    if (found == regular.end())
        return false;
    const int i = int(found - regular.begin());
    const int nOther = bAbove ? i - 1 : i + 1;
    // Nothing lies above the first staff, and below is offered only from the first two. With three
    // staves, index 1 may ask for 0 above or 2 below, while index 2 may only ask above.
    if (bAbove ? i == 0 : i >= 2)
        return false;
    if (nOther < 0 || nOther >= int(regular.size()))
        return false;
    // The last condition is that the neighbour is still absent from this system; one already shown
    // leaves nothing to do.
    return !m_pSystem->HasStaff(regular[size_t(nOther)]);
}

// ---------------------------------------------------------------- moves

void ScoreContext::ScrollToCurrentSystem()
{
    // Does nothing without a view or a system, so the moves can call it through FinishMove
    // unconditionally.
    if (m_pSystem == nullptr || m_pView == nullptr)
        return;
    CStaffLine* pLine = m_pSystem->GetFirstLine();
    if (pLine == nullptr)
        return;
    const CPoint point = m_drawContext.GetStaffLineLabelPoint(pLine);
    // The view scrolls its partner pane to the same point.
    m_pView->ScrollToPoint(point, kNavigationScrollTopLeft, TRUE);
}

// Repaints every view of the document when there is one; a view without a document repaints only
// itself.
void ScoreContext::RefreshViews()
{
    if (m_pView == nullptr)
        return;
    if (CDocument* pDocument = m_pView->GetEditDocument())
        pDocument->UpdateAllViews(nullptr);
    else
        m_pView->Repaint(TRUE);
}

// The common end of the moves. Callers set m_pageIndex and m_systemIndex first, since Sync derives
// the current page and system from them. The stamp is zeroed before Sync so that the pages are
// taken again, and scrolling comes last because it reads the m_pSystem that Sync leaves.
void ScoreContext::FinishMove()
{
    m_layoutStamp = 0;
    Sync();
    ScrollToCurrentSystem();
}

void ScoreContext::NextPage()
{
    if (!CanNextPage())
        return;
    // m_pageIndex counts pages of the whole score, so a plain increment also crosses into the next
    // part: from 2, the last page of a three-page first part, to 3.
    ++m_pageIndex;
    m_systemIndex = 0;
    FinishMove();
}

void ScoreContext::PrevPage()
{
    if (!CanPrevPage())
        return;
    --m_pageIndex;
    m_systemIndex = 0;
    FinishMove();
}

void ScoreContext::NextPart()
{
    if (!CanNextPart())
        return;
    m_systemIndex = 0;
    // One past the part's last page is the first page of the next part. With parts of 3 and 2
    // pages, the first part's last index 2 gives 3.
    m_pageIndex = NavigationScorePageIndex(m_pScore, m_pPart, -1) + 1;
    FinishMove();
}

void ScoreContext::PrevPart()
{
    if (!CanPrevPart())
        return;
    // One before the part's first page is the last page of the part before it, so the move lands
    // there and not on that part's first page. A part that starts at 3 leads to page 2.
    m_pageIndex = std::max(0, NavigationScorePageIndex(m_pScore, m_pPart, 0) - 1);
    m_systemIndex = 0;
    FinishMove();
}

void ScoreContext::NextSystem()
{
    if (!CanNextSystem())
        return;
    // At the foot of a page the move goes on to the first system of the next page; otherwise only
    // the system index changes and the page stays.
    if (m_pSystem->IsLastOnPage()) {
        ++m_pageIndex;
        m_systemIndex = 0;
    } else {
        ++m_systemIndex;
    }
    FinishMove();
}

void ScoreContext::PrevSystem()
{
    if (!CanPrevSystem())
        return;
    if (m_pSystem->IsFirstOnPage()) {
        --m_pageIndex;
        // Sync takes the last system of that page.
        m_systemIndex = INT_MAX;
    } else {
        --m_systemIndex;
    }
    FinishMove();
}

// Only moves the index and marks the layout stale. Unlike NextPage it neither syncs nor scrolls,
// so the page pointers keep their old values until a later sync. The limit is the page count of
// the whole score.
void ScoreContext::NextPageIndex()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pageIndex + 1 >= m_pScore->GetPageCount())
        return;
    ++m_pageIndex;
    m_layoutStamp = 0;
}

void ScoreContext::PrevPageIndex()
{
    if (m_pageIndex <= 0)
        return;
    --m_pageIndex;
    m_layoutStamp = 0;
}

// Part and page numbers count from 1 and are checked against the score. False means the target was
// not found and the position is unchanged, because the indices are set only after the last check
// of each case.
bool ScoreContext::GoToTarget(int nTarget, int nNumber)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr)
        return false;
    switch (nTarget) {
    case GOTO_PART: {
        if (nNumber < 1 || nNumber > m_pScore->GetPartCount())
            return false;
        // A part number leads to the first page of that part; a part without pages gives -1 and is
        // refused.
        const int nPage = NavigationScorePageIndex(m_pScore, m_pScore->GetPart(nNumber - 1), 0);
        if (nPage < 0)
            return false;
        m_pageIndex = nPage;
        m_systemIndex = 0;
        break;
    }
    case GOTO_PAGE:
        if (nNumber < 1 || nNumber > m_pScore->GetPageCount())
            return false;
        m_pageIndex = nNumber - 1;
        m_systemIndex = 0;
        break;
    case GOTO_MEASURE: {
        // Measures are looked up in the current part only, so the same number in another part is
        // not found.
        CSystemLayout* pLayout = m_pPart->FindSystemLayoutOfMeasure(nNumber);
        if (pLayout == nullptr || pLayout->GetPage() == nullptr)
            return false;
        // The page index inside the part is turned into an index of the score's page list: page 1
        // of a part that starts at 3 gives 4.
        const int nPage = NavigationScorePageIndex(m_pScore, m_pPart, pLayout->GetPage()->GetPageIndex());
        if (nPage < 0)
            return false;
        m_pageIndex = nPage;
        m_systemIndex = std::max(0, pLayout->GetPage()->IndexOfLayout(pLayout));
        break;
    }
    default:
        return false;
    }
    FinishMove();
    return true;
}

void ScoreContext::GoTo()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr || m_pSystem == nullptr)
        return;
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    const CSystem* pFirst = m_pSystem->GetSystem();
    if (pManager->GetSystemCount() == 0 || pFirst == nullptr)
        return;
    GotoFields dialog;
    // The fields open on the current position. Indices are raised by one for display, so part
    // index 0 shows as 1, and the measure shown is the number of the current system's measure.
    dialog.m_nValue[kGoToScorePart] = int(m_partIndex) + 1;
    dialog.m_nValue[kGoToPage] = m_pageIndex + 1;
    dialog.m_nValue[kGoToMeasure] = pFirst->GetMeasureNumber();
    dialog.m_nMax[kGoToScorePart] = m_pScore->GetPartCount();
    dialog.m_nMax[kGoToPage] = m_pScore->GetPageCount();
    // The measure limits come from the first and last systems of the current part, so they need
    // not start at 1. The count was tested above, which keeps both lookups in range.
    dialog.m_nMin[kGoToMeasure] = pManager->GetSystem(0)->GetMeasureNumber();
    dialog.m_nMax[kGoToMeasure] = pManager->GetSystem(pManager->GetSystemCount() - 1)->GetMeasureNumber();
    // A second view of the document for the target is not offered yet.
    dialog.m_nNewView = 0;
    if (GetScoreEditPrompts().Ask(dialog, m_pView) != IDOK)
        return;
    const int nKind = dialog.m_nChosenKind;
    // The chosen kind serves both as index into m_nValue and as target of GoToTarget, so the two
    // sets of constants must agree. A kind outside the range makes no move.
    if (nKind >= kGoToScorePart && nKind <= kGoToMeasure)
        GoToTarget(nKind, dialog.m_nValue[nKind]);
}

// Deletes the current part as an undoable operation and makes a neighbour current: the part before
// it, or the new first part when the first was removed.
void ScoreContext::RemovePart()
{
    EnsureSynced();
    if (!CanRemovePart() || m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    // The index has to be read before the deletion, while the part is still in the list. Removing
    // index 2 leads to 1; removing 0 stays at 0, now the part that followed.
    const int i = m_pScore->IndexOfPart(m_pPart);
    m_pScore->DeletePartUndoable(m_pPart, m_pTransaction);
    const int nNew = std::max(i - 1, 0);
    // The part and page pointers are replaced before FinishMove, so that Sync does not start from
    // the removed part.
    m_pPart = m_pScore->GetPart(nNew);
    m_partIndex = unsigned(nNew);
    m_pageIndex = std::max(0, NavigationScorePageIndex(m_pScore, m_pPart, 0));
    m_pPage = m_pageIndex < m_pScore->GetPageCount() ? m_pScore->GetScorePage(m_pageIndex) : nullptr;
    m_systemIndex = 0;
    m_lineIndex = 0;
    FinishMove();
}

void ScoreContext::InsertNewPart(bool bAfter)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    // Inserting before takes the current part's own index, inserting after the next one. With
    // index 1 current, after gives 2, which GoToTarget below is given as part number 3.
    const int nIndex = m_pScore->IndexOfPart(m_pPart) + (bAfter ? 1 : 0);
    NewPartFields dialog;
    // The prompt is answered before the score is touched, so leaving it by Cancel changes nothing.
    if (GetScoreEditPrompts().Ask(dialog) != IDOK)
        return;
    if (m_pScore->InsertTemplatePart(nIndex, m_pTransaction, dialog.m_pageTemplate, dialog.m_settings,
                                     dialog.m_system, dialog.m_pageTemplates) == nullptr)
        return;
    GoToTarget(GOTO_PART, nIndex + 1);
}

// Makes the item and the line, system, page and part that hold it current by following the owner
// links upward. The indices are set along with the pointers, so that a later sync finds the same
// place. It does not scroll.
void ScoreContext::MakeItemCurrent(ChunkGraphicEntry* pItem)
{
    if (pItem == nullptr || pItem->owner == nullptr)
        return;
    CStaffLine* pLine = pItem->owner;
    CSystemLayout* pLayout = pLine->GetLayout();
    CScorePage* pPage = pLayout != nullptr ? pLayout->GetPage() : nullptr;
    m_pHotItem = pItem;
    m_pLine = pLine;
    if (pLayout != nullptr)
        m_lineIndex = std::max(0, pLayout->IndexOfLine(pLine));
    // An item whose line is on no page still becomes the hot item with its line; page, system and
    // part keep their former values.
    if (pPage == nullptr || m_pScore == nullptr)
        return;
    m_pSystem = pLayout;
    m_systemIndex = std::max(0, pPage->IndexOfLayout(pLayout));
    m_pPage = pPage;
    m_pPart = pPage->GetPart();
    for (int i = 0; i < m_pScore->GetPageCount(); ++i) {
        if (m_pScore->GetScorePage(i) == pPage)
            m_pageIndex = i;
    }
}

// Makes the item current and scrolls only as far as needed to show its top left point. With
// bSamePartOnly an item of another part is ignored altogether and the position stays.
void ScoreContext::ScrollToItem(ChunkGraphicEntry* pItem, bool bSamePartOnly, bool)
{
    EnsureSynced();
    if (pItem == nullptr || pItem->owner == nullptr || pItem->owner->GetLayout() == nullptr)
        return;
    CScorePage* pPage = pItem->owner->GetLayout()->GetPage();
    if (pPage == nullptr || (bSamePartOnly && pPage->GetPart() != m_pPart))
        return;
    MakeItemCurrent(pItem);
    if (m_pView == nullptr || !CanPaint())
        return;
    // The item's x brought into the view, a tenth of the width from its left.
    m_drawContext.SetCurrentStaffLine(pItem->owner);
    // The origin has to be set to the item's line before the conversions below, since the item's
    // coordinates are relative to it.
    m_drawContext.SetOriginToStaffLine();
    const CRect clientArea = m_pView->GetClientArea();
    const CPoint scroll = m_pView->GetScrollPosition();
    // The visible area in scrolled coordinates, the same system that x and y are compared in.
    const CRect client(scroll.x, scroll.y, scroll.x + clientArea.Width(), scroll.y + clientArea.Height());
    const int x = m_drawContext.ToPixels(m_drawContext.GetOriginX() + pItem->left);
    const int y = m_drawContext.FinePositionToY(pItem->top);
    CPoint target = client.TopLeft();
    // Each axis moves only when the point lies outside. In a window 800 wide scrolled to 0, an
    // item at x 1000 gives 1000 - 80 = 920; one near the left edge is clamped to 0.
    if (x < client.left || x >= client.right)
        target.x = std::max(0, x - client.Width() / 10);
    // Vertically a sixth of the height is left above the item: with a height of 600 and y 900, the
    // target is 800.
    if (y < client.top || y >= client.bottom)
        target.y = std::max(0, y - client.Height() / 6);
    if (target != client.TopLeft())
        m_pView->ScrollToPosition(target);
}

bool ScoreContext::OnKeyDown(UINT nChar, UINT nFlags)
{
    return m_pTexts->OnKeyDown(nChar, nFlags);
}

bool ScoreContext::OnChar(UINT nChar, UINT nFlags)
{
    return m_pTexts->OnChar(nChar, nFlags);
}

} // namespace qv
