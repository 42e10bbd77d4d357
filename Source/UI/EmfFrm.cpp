/*
 * Keeps two views of one score document in a splitter, stacked or side by side, and ties the
 * frame's split and view commands to it. Pane numbers identify the views: 0 is the image, on top
 * or at the right, and 1 is the score, below or at the left. As the image is the first splitter
 * widget when stacked but the second when side by side, the ratio methods mirror their share by
 * m_nLayout. SwitchLayout changes widget order, row and column counts, child IDs and scroll bars
 * together. The frame forwards commands and reads their check marks back from the splitter.
 */
#include "UI/EmfFrm.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/MidiPlayRangeDialog.h"
#include "UI/Quavermill4View.h"

#include <QtWidgets/QSplitter>

#include <algorithm>

namespace qv {

namespace {

// The splitter of a score frame: dynamic, with both scroll styles.
constexpr DWORD kScoreSplitterStyle = 0x50300001;
constexpr int kScoreSplitterMinPane = 10;
// Largest share the split position gives the first pane.
constexpr float kScoreSplitterMaxShare = 0.95f;

// Null until the splitter window exists, or if it is no QSplitter; the callers check for that.
QSplitter* ScoreSplitterWidget(const CSplitterWnd* pSplitter)
{
    return qobject_cast<QSplitter*>(pSplitter->GetSafeHwnd());
}

} // namespace

// ================================================================ CEMFSplitter

IMPLEMENT_DYNCREATE(CEMFSplitter, CSplitterWnd)

CEMFSplitter::CEMFSplitter() = default;

CEMFSplitter::~CEMFSplitter() = default;

void CEMFSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0 ? TRUE : FALSE;
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0 ? TRUE : FALSE;
}

// The panes lie in a single row or a single column, so one of the two counts is enough.
int CEMFSplitter::GetPaneCount() const
{
    return m_nLayout == kLayoutColumns ? m_nCols : m_nRows;
}

void CEMFSplitter::RenumberPanes()
{
    const int nCount = GetPaneCount();
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            // Rows count from the top and columns from the right. With two columns, column 0 gets
            // 2 - 0 - 1 = 1 and column 1 gets 0, so each view keeps its number when the layout
            // switches.
            if (auto* pView = dynamic_cast<CQuavermill4View*>(GetPane(row, col)))
                pView->SetPane(m_nLayout == kLayoutColumns ? nCount - col - 1 : row, nCount);
        }
    }
}

// Searches by the number stored in the view, which spares callers the layout. Null when no view
// has that number.
CQuavermill4View* CEMFSplitter::GetPaneView(int nNumber) const
{
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            auto* pView = dynamic_cast<CQuavermill4View*>(GetPane(row, col));
            if (pView != nullptr && pView->GetPaneIndex() == nNumber)
                return pView;
        }
    }
    return nullptr;
}

BOOL CEMFSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext))
        return FALSE;
    // A new pane changes the count told to the views, so the existing ones are numbered again too.
    RenumberPanes();
    return TRUE;
}

void CEMFSplitter::DeleteView(int row, int col)
{
    // When one of two panes goes, the one left becomes pane 0 of 1. It is found before the base
    // call, while both places still exist: deleting row 0 leaves row 1.
    if (m_nRows * m_nCols == 2) {
        const int otherRow = m_nRows == 2 ? 1 - row : row;
        const int otherCol = m_nCols == 2 ? 1 - col : col;
        if (auto* pView = dynamic_cast<CQuavermill4View*>(GetPane(otherRow, otherCol)))
            pView->SetPane(0, 1);
    }
    CSplitterWnd::DeleteView(row, col);
}

// The length along the split direction, in pixels; 0 without a splitter widget, which
// SetSplitPosition allows for.
int CEMFSplitter::SplitLength() const
{
    QSplitter* pSplitter = ScoreSplitterWidget(this);
    if (pSplitter == nullptr)
        return 0;
    return m_nLayout == kLayoutColumns ? pSplitter->width() : pSplitter->height();
}

// The ratio is the share of the first widget: the image when stacked, the score when side by side.
void CEMFSplitter::SetSplitRatio(float fRatio)
{
    if (QSplitter* pSplitter = ScoreSplitterWidget(this))
        SetSplitterRatio(pSplitter, std::clamp(fRatio, 0.0f, 1.0f));
}

float CEMFSplitter::GetSplitRatio() const
{
    QSplitter* pSplitter = ScoreSplitterWidget(this);
    if (pSplitter == nullptr)
        return 1.0f;
    const QList<int> sizes = pSplitter->sizes();
    // Fewer than two panes, or panes without any size yet, count as the first pane having
    // everything; this also avoids dividing by zero. Sizes of 300 and 100 give 0.75.
    if (sizes.size() < 2 || sizes[0] + sizes[1] == 0)
        return 1.0f;
    return float(sizes[0]) / float(sizes[0] + sizes[1]);
}

// Gives 0 for both panes, 1 for the image only and 2 for the score only, the values
// OnUpdatePaneCommand compares with. A pane is taken as hidden when its size is 0.
int CEMFSplitter::GetPaneState() const
{
    QSplitter* pSplitter = ScoreSplitterWidget(this);
    const QList<int> sizes = pSplitter != nullptr ? pSplitter->sizes() : QList<int>();
    if (sizes.size() < 2 || (sizes[0] != 0 && sizes[1] != 0))
        return 0;
    // Only the first widget shows: the image when stacked, the score when side by side. Below,
    // only the second shows, so the answers swap.
    if (sizes[1] == 0)
        return m_nLayout == kLayoutRows ? 1 : 2;
    return m_nLayout == kLayoutRows ? 2 : 1;
}

// Hides the image and leaves the score: side by side the score is first and takes 1.0, stacked it
// is second and the first pane takes 0.0.
void CEMFSplitter::CollapsePane()
{
    SetSplitRatio(m_nLayout == kLayoutColumns ? 1.0f : 0.0f);
}

void CEMFSplitter::ShowImageOnly()
{
    SetSplitRatio(m_nLayout == kLayoutColumns ? 0.0f : 1.0f);
}

void CEMFSplitter::ShowBothPanes()
{
    CollapsePane();
    // Half of the length gives each pane about 0.5. A splitter without a length yet ends at 0.5 as
    // well, by the fallback in SetSplitPosition.
    SetSplitPosition(SplitLength() / 2);
}

// The position is the length given to the image. 300 of 400 is 0.75: stacked, the first pane takes
// 0.75; side by side, the score at the left takes 0.25. The cap leaves the score at least 0.05.
void CEMFSplitter::SetSplitPosition(int nPosition)
{
    const int nLength = SplitLength();
    const float d = nLength > 0 ? std::min(kScoreSplitterMaxShare, float(nPosition) / float(nLength)) : 0.5f;
    SetSplitRatio(m_nLayout == kLayoutColumns ? 1.0f - d : d);
}

void CEMFSplitter::Split(int nPosition)
{
    if (m_nLayout == kLayoutColumns)
        SplitColumn(nPosition);
    else
        SplitRow(nPosition);
}

int CEMFSplitter::MoveSplitter(int nPosition)
{
    SetSplitPosition(nPosition);
    return 0;
}

void CEMFSplitter::SwitchLayout(int nLayout)
{
    QSplitter* pSplitter = ScoreSplitterWidget(this);
    if (pSplitter == nullptr || (nLayout != kLayoutRows && nLayout != kLayoutColumns))
        return;
    // The overlay layout is brought back to two visible panes before it is rearranged.
    if (m_nLayout == kLayoutOverlay)
        ShowBothPanes();
    if (m_nLayout == nLayout)
        return;
    // Both views are looked up now, because GetPaneView goes by the row and column counts and
    // child IDs that change below.
    CQuavermill4View* pImage = GetPaneView(0);
    CQuavermill4View* pScore = GetPaneView(1);
    pSplitter->setOrientation(nLayout == kLayoutColumns ? Qt::Horizontal : Qt::Vertical);
    // insertWidget moves a widget the splitter already holds, so this swaps the two: image, score
    // becomes score, image, and the next switch turns them back.
    if (pSplitter->count() == 2)
        pSplitter->insertWidget(0, pSplitter->widget(1));
    const int nCount = pSplitter->count();
    if (nLayout == kLayoutColumns) {
        m_nCols = nCount;
        m_nRows = 1;
        // The limits change places with the direction: at most 2 rows and 1 column become 1 row
        // and 2 columns.
        std::swap(m_nMaxRows, m_nMaxCols);
        m_nMaxRows = 1;
        // MFC finds a pane by the child ID made from its row and column, so the IDs have to follow
        // the new places. The pane numbers stay as they are.
        if (pScore != nullptr)
            pScore->SetDlgCtrlID(IdFromRowCol(0, 0));
        if (pImage != nullptr)
            pImage->SetDlgCtrlID(IdFromRowCol(0, 1));
    } else {
        m_nRows = nCount;
        m_nCols = 1;
        std::swap(m_nMaxRows, m_nMaxCols);
        m_nMaxCols = 1;
        if (pImage != nullptr)
            pImage->SetDlgCtrlID(IdFromRowCol(0, 0));
        if (pScore != nullptr)
            pScore->SetDlgCtrlID(IdFromRowCol(1, 0));
    }
    m_nLayout = nLayout;
    // Only the outer pane keeps a shared bar: stacked, the horizontal bar is on the lower view,
    // the score; side by side, the vertical bar is on the right view, the image.
    if (pImage != nullptr) {
        pImage->SetScrollBarVisible(SB_HORZ, nLayout == kLayoutColumns);
        pImage->SetScrollBarVisible(SB_VERT, true);
    }
    if (pScore != nullptr) {
        pScore->SetScrollBarVisible(SB_HORZ, true);
        pScore->SetScrollBarVisible(SB_VERT, nLayout != kLayoutColumns);
    }
    if (nLayout == kLayoutColumns)
        SetSplitRatio(0.5f);
    // Either view will do to reach the document. The null sender means that no view is left out of
    // the update.
    CView* pAny = pScore != nullptr ? static_cast<CView*>(pScore) : pImage;
    if (pAny != nullptr && pAny->GetDocument() != nullptr)
        pAny->GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

// ================================================================ CEMFFrame

IMPLEMENT_DYNCREATE(CEMFFrame, CChildFrame)

CEMFFrame::CEMFFrame() = default;

CEMFFrame::~CEMFFrame() = default;

// Returning FALSE tells MFC that the client area could not be made, which fails the creation of
// the frame.
BOOL CEMFFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    const bool bColumns = m_wndSplitter.GetLayout() == CEMFSplitter::kLayoutColumns;
    // The library's dynamic splitter makes two rows; side by side is a switch after.
    if (!m_wndSplitter.Create(this, 2, bColumns ? 2 : 1, CSize(kScoreSplitterMinPane, kScoreSplitterMinPane),
                              pContext, kScoreSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    return TRUE;
}

void CEMFFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    // Null on deactivation, so the playback tools stay with their score until another score frame
    // comes to the front.
    auto* pDocument = bActivate ? dynamic_cast<CScoreWindowDoc*>(GetActiveDocument()) : nullptr;
    if (pDocument == nullptr)
        return;
    // The playback tools turn to the score now in front.
    if (CMidiPlayRangeDialog::GetInstance() != nullptr)
        CMidiPlayRangeDialog::Refresh(pDocument->GetMidi());
    CMidiConsole::FollowDocument(pDocument);
}

void CEMFFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (bMakeVisible) {
        const bool bColumns = m_wndSplitter.GetLayout() == CEMFSplitter::kLayoutColumns;
        const int nRows = m_wndSplitter.GetRowCount();
        const int nCols = m_wndSplitter.GetColumnCount();
        // Walks the single row or column of panes. Each view found is made active in turn, so the
        // last one ends up active: the lower or the right one.
        for (int i = 0; i < (bColumns ? nCols : nRows); ++i) {
            auto* pView = dynamic_cast<CView*>(bColumns ? m_wndSplitter.GetPane(0, i) : m_wndSplitter.GetPane(i, 0));
            if (pView == nullptr)
                continue;
            pView->OnInitialUpdate();
            SetActiveView(pView, TRUE);
        }
        // In MFC, -1 asks for the default way of showing the frame.
        int nCmdShow = -1;
        ActivateFrame(nCmdShow);
    }
    // Counting comes before the title, since MFC adds the frame's number to the title when a
    // document has several frames.
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CEMFFrame::OnSplitCommand(UINT nID)
{
    m_wndSplitter.SwitchLayout(nID == ID_SPLIT_VERTICAL ? CEMFSplitter::kLayoutColumns : CEMFSplitter::kLayoutRows);
}

void CEMFFrame::OnUpdateSplitCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    const int nLayout = pCmdUI->m_nID == ID_SPLIT_VERTICAL ? CEMFSplitter::kLayoutColumns : CEMFSplitter::kLayoutRows;
    // The mark follows the splitter's actual layout, not the last command chosen.
    pCmdUI->SetCheck(m_wndSplitter.GetLayout() == nLayout ? 1 : 0);
}

void CEMFFrame::OnPaneCommand(UINT nID)
{
    switch (nID) {
    case ID_VIEW_BOTH_PANES:
        m_wndSplitter.ShowBothPanes();
        break;
    case ID_VIEW_SCORE_ONLY:
        m_wndSplitter.CollapsePane();
        break;
    case ID_VIEW_IMAGE_ONLY:
        m_wndSplitter.ShowImageOnly();
        break;
    default:
        break;
    }
}

void CEMFFrame::OnUpdatePaneCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    const int nState = m_wndSplitter.GetPaneState();
    // These numbers must match GetPaneState: 0 both, 2 score only, 1 image only.
    const int nWanted = pCmdUI->m_nID == ID_VIEW_BOTH_PANES ? 0 : pCmdUI->m_nID == ID_VIEW_SCORE_ONLY ? 2 : 1;
    pCmdUI->SetCheck(nState == nWanted ? 1 : 0);
}

namespace {

// Each range takes in every ID between its two ends, so the IDs must stay consecutive and in this
// order for the handlers to get only their own commands.
void EMFFrameCommandTable(CommandRegistry& registry)
{
    registry.AddCommandRange<CEMFFrame>(ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL,
                                        kCommandLevelActiveFrame, &CEMFFrame::OnSplitCommand,
                                        &CEMFFrame::OnUpdateSplitCommand);
    registry.AddCommandRange<CEMFFrame>(ID_VIEW_BOTH_PANES, ID_VIEW_IMAGE_ONLY,
                                        kCommandLevelActiveFrame, &CEMFFrame::OnPaneCommand,
                                        &CEMFFrame::OnUpdatePaneCommand);
}

// The comma expression registers the table while statics are initialised and then yields true; the
// constant exists only to make that call happen.
const bool s_bEMFFrameCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::EMFFrame, EMFFrameCommandTable), true);

} // namespace

} // namespace qv
