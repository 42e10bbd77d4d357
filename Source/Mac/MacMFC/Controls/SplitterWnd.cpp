/*
 * Runs a splitter window on a Qt splitter placed in the layout of an MDI document frame. Panes are
 * child windows whose ids encode row and column, so finding, deleting and renumbering them is id
 * arithmetic, bounded by m_nRows and m_nCols. Create makes two views, one above the other, while
 * CreateStatic makes the window alone and leaves the panes to CreateView. A mouse press goes
 * through HitTest to StartTracking, which sets the tracker rectangles and limits that OnMouseMove
 * then works with. Scrolling is passed along the row or column that shares a bar, with the bar put
 * back between panes.
 */
#include "Mac/MacMFC/Controls/SplitterWnd.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMdiSubWindow>

#include <algorithm>

namespace qv {

namespace {

// Pane ids run up to 16 rows of 16 columns.
constexpr int kMaxPanesPerAxis = 16;
// The first pane id plus 255, for 16 rows of 16 columns, with MFC's 0xE900 as the first id.
constexpr UINT kPaneIdLast = 0xE9FF;

// The most of the splitter's length the first pane may get from SetSplitPosition.
constexpr float kMaxFirstPaneShare = 0.95f;

constexpr UINT kSizeMinimized = 1;
constexpr UINT kRedrawAllChildrenNow = 0x180; // RDW_UPDATENOW | RDW_ALLCHILDREN
constexpr DWORD kClientEdge = 0x200;
constexpr UINT kFrameChanged = 0x20;

// Virtual keys of the keyboard tracking.
constexpr UINT kKeyReturn = 13;
constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyLeft = 37;
constexpr UINT kKeyUp = 38;
constexpr UINT kKeyRight = 39;
constexpr UINT kKeyDown = 40;

// Scroll codes carry the horizontal request in the low byte and the vertical
// one in the high byte; 0xFF leaves that direction alone.
constexpr UINT kNoScroll = 0xFF;

// Sixteen rows have at most 15 bars between them, hence 15 codes. The v codes belong to bars
// between rows, the h codes to bars between columns.
bool IsRowBar(int ht)
{
    return ht >= CSplitterWnd::vSplitterBar1 && ht < CSplitterWnd::vSplitterBar1 + 15;
}

bool IsColumnBar(int ht)
{
    return ht >= CSplitterWnd::hSplitterBar1 && ht < CSplitterWnd::hSplitterBar1 + 15;
}

// Codes run row bar by row bar with 15 column bars each; HitTest composes them and StartTracking
// takes them apart again.
bool IsIntersection(int ht)
{
    return ht >= CSplitterWnd::splitterIntersection1 && ht <= CSplitterWnd::splitterIntersectionLast;
}

// The pointer is not moved by the program on this platform: keyboard
// tracking computes where it would go and leaves it there.
void MoveCursorTo(CPoint)
{
}

} // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_NCCREATE()
    QV_WNDMSG_ENTRY(::qv::WM_SYSCOMMAND, AfxSig_v_ul, QV_PFN_WND(void, ::qv::UINT, ::qv::LPARAM), OnSysCommand)
    ON_WM_CANCELMODE()
    QV_WNDMSG_ENTRY(::qv::WM_DISPLAYCHANGE, AfxSig_vv, QV_PFN_WND(void), OnDisplayChange)
    QV_WNDMSG_ENTRY(::qv::WM_SETTINGCHANGE, AfxSig_vv, QV_PFN_WND(void), OnDisplayChange)
    QV_WNDMSG_ENTRY(::qv::WM_SETTINGCHANGE, AfxSig_vv, QV_PFN_WND(void), OnDisplayChange)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd()
{
    // Views delete themselves only when told: without this they would outlive
    // the splitter and stay in their documents.
    DestroyAllPanes();
    m_pRowInfo.reset();
    m_pColInfo.reset();
}

// ---------------------------------------------------------------- panes and records

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    return GetDlgItem(IdFromRowCol(row, col));
}

// A row out of range, or a splitter without records, leaves both arguments as they were.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    if (m_pRowInfo == nullptr || row < 0 || row >= m_nMaxRows)
        return;
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

// Only the wanted and the smallest height change; nCurSize, which GetRowInfo reports, stays as it
// is.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (m_pRowInfo == nullptr || row < 0 || row >= m_nMaxRows)
        return;
    m_pRowInfo[row].nIdealSize = cyIdeal;
    m_pRowInfo[row].nMinSize = cyMin;
}

// Asks the Qt splitter, not the records. The splitter is vertical, so the result is a height.
int CSplitterWnd::GetFirstPaneSize() const
{
    const auto* pSplitter = qobject_cast<const QSplitter*>(m_hWnd);
    if (pSplitter == nullptr)
        return 0;
    const QList<int> sizes = pSplitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.first();
}

// Relies on m_nRows and m_nCols still describing the panes, so callers must not reset them first.
// Cells without a pane are skipped. OnNcDestroy is the call that lets a view delete itself, so the
// pointer must not be used after it.
void CSplitterWnd::DestroyAllPanes()
{
    for (int col = 0; col < m_nCols; ++col) {
        for (int row = 0; row < m_nRows; ++row) {
            if (CWnd* pPane = GetPane(row, col)) {
                pPane->DestroyWindow();
                pPane->OnNcDestroy();
            }
        }
    }
}

// Accepts direct children with an id in the pane range; a window nested inside a pane does not
// count. The id is taken apart by 16: the first pane id plus 33 is row 2, column 1. For anything
// else, null included, both positions become -1.
BOOL CSplitterWnd::IsChildPane(const CWnd* pWnd, int* pRow, int* pCol) const
{
    const int nID = pWnd != nullptr && pWnd->GetParent() == this ? GetChildWindowId(const_cast<CWnd*>(pWnd)) : 0;
    const bool bPane = nID >= int(AFX_IDW_PANE_FIRST) && nID <= int(kPaneIdLast);
    if (pRow != nullptr)
        *pRow = bPane ? (nID - int(AFX_IDW_PANE_FIRST)) / 16 : -1;
    if (pCol != nullptr)
        *pCol = bPane ? (nID - int(AFX_IDW_PANE_FIRST)) % 16 : -1;
    return bPane ? TRUE : FALSE;
}

CRect CSplitterWnd::GetBorderedClientRect() const
{
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.DeflateRect(m_cxBorder, m_cyBorder);
    return rectClient;
}

BOOL CSplitterWnd::IsDynamicSplit() const
{
    return (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0 ? TRUE : FALSE;
}

// ---------------------------------------------------------------- creation

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID)
{
    // The splitter lives in the layout of the frame's content widget, so a parent that is not an
    // MDI subwindow with such a layout is refused. The counts are then zeroed, so that later loops
    // over the panes find nothing.
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr);
    QWidget* pContent = pSubWindow != nullptr ? pSubWindow->widget() : nullptr;
    QLayout* pLayout = pContent != nullptr ? pContent->layout() : nullptr;
    if (pLayout == nullptr) {
        LOG(WARNING) << "A splitter window needs a document frame with a content layout";
        m_nRows = m_nCols = 0;
        return FALSE;
    }

    // Vertical orientation stacks the panes, which is why the first pane's share is a height.
    auto* pSplitter = new QVQtSplitter;
    pSplitter->setOrientation(Qt::Vertical);
    pLayout->addWidget(pSplitter);

    // No CWnd::Create runs for the splitter itself, so the handle, its property, the entry in the
    // parent's child list and the parent pointer are all set by hand. From here on m_hWnd is set,
    // and a second Create is refused.
    m_hWnd = pSplitter;
    SetHandleProperty();
    m_pControlWidget = pSplitter;
    m_pWindowWidget = pSubWindow;
    m_bOwnsWidget = true;
    AddChildWindow(pParentWnd, int(nID), this);
    m_pParentWnd = pParentWnd;
    pSplitter->setVisible(true);

    // The records are sized for the largest number of rows and columns, not the present one, so
    // SplitColumn can add a column without reallocating.
    BOOL bCreated = TRUE;
    TRY {
        m_pColInfo = std::make_unique<CRowColInfo[]>(size_t(m_nMaxCols));
        for (int col = 0; col < m_nMaxCols; ++col)
            m_pColInfo[col] = CRowColInfo{sizeMin.cx, sizeMin.cx, -1};
        m_pRowInfo = std::make_unique<CRowColInfo[]>(size_t(m_nMaxRows));
        for (int row = 0; row < m_nMaxRows; ++row)
            m_pRowInfo[row] = CRowColInfo{sizeMin.cy, sizeMin.cy, -1};
        SetScrollStyle(dwStyle);
    }
    // The failure is only noted here; the cleanup runs after the handler has ended.
    CATCH(CException, e) {
        bCreated = FALSE;
    }
    END_CATCH
    if (!bCreated)
        AbandonCreation();
    return bCreated;
}

void CSplitterWnd::AbandonCreation()
{
    // A pane made before the failure must not stay in its document, and the
    // parent must not find a splitter that has no window.
    DestroyAllPanes();
    // The panes went first, while the counts still led to them. The parent's entry is removed
    // before m_pParentWnd is cleared, and the counts fall to zero last.
    DestroyWindow();
    if (m_pParentWnd != nullptr)
        m_pParentWnd->RemoveChildWindow(this);
    m_pParentWnd = nullptr;
    m_nRows = m_nCols = 0;
}

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID)
{
    if (m_hWnd != nullptr) {
        LOG(WARNING) << "A splitter window cannot be created twice";
        return FALSE;
    }
    // Both rows exist from the start, so there must be room for two.
    if (nMaxRows < 2 || nMaxRows > kMaxPanesPerAxis || nMaxCols < 1 || nMaxCols > kMaxPanesPerAxis) {
        LOG(WARNING) << "A splitter window cannot have " << nMaxRows << " rows and " << nMaxCols << " columns at most";
        return FALSE;
    }
    // The limits and counts must stand before CreateCommon, which sizes the records from them, and
    // before any failure, since AbandonCreation finds the panes by the counts.
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_nCols = 1;
    m_nRows = 2;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID))
        return FALSE;

    // Kept for SplitColumn, which builds its later views from the same class.
    m_pDynamicViewClass = pContext != nullptr ? pContext->m_pNewViewClass : nullptr;
    // The second view is tried only if the first was made. On failure AbandonCreation also removes
    // a first view that did succeed.
    if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)
        || !CreateView(1, 0, m_pDynamicViewClass, sizeMin, pContext)) {
        AbandonCreation();
        return FALSE;
    }
    // A share of 0 collapses the upper pane, so the splitter opens showing the lower view alone.
    SetSplitterRatio(qobject_cast<QSplitter*>(m_hWnd), 0.0f);
    m_pColInfo[0].nIdealSize = sizeMin.cx;
    m_pRowInfo[0].nIdealSize = sizeMin.cy;
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (m_hWnd != nullptr) {
        LOG(WARNING) << "A splitter window cannot be created twice";
        return FALSE;
    }
    if (nRows < 1 || nRows > kMaxPanesPerAxis || nCols < 1 || nCols > kMaxPanesPerAxis) {
        LOG(WARNING) << "A splitter window cannot have " << nRows << " rows and " << nCols << " columns";
        return FALSE;
    }
    // Limits equal to the counts make a static splitter full from the start, so SplitColumn
    // refuses to add to it. No views are made here; the caller adds them with CreateView.
    m_nMaxRows = m_nRows = nRows;
    m_nMaxCols = m_nCols = nCols;
    return CreateCommon(pParentWnd, SIZE{0, 0}, dwStyle, nID);
}

// Checks the cell against the limits, not the current counts. It does not look for a pane already
// in the cell, so the caller must pick an empty one. Without a context, the new view joins the
// document of the active pane.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (m_pRowInfo == nullptr || row < 0 || row >= m_nMaxRows || col < 0 || col >= m_nMaxCols
        || pViewClass == nullptr) {
        LOG(WARNING) << "No pane can be created at row " << row << ", column " << col;
        return FALSE;
    }
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;

    CCreateContext contextLocal;
    // Has to be noted before pContext is pointed at the local context, since the end of the method
    // still needs to know whether the caller gave one.
    const bool bSendInitialUpdate = pContext == nullptr;
    if (bSendInitialUpdate) {
        if (auto* pActiveView = dynamic_cast<CView*>(GetActivePane())) {
            contextLocal.m_pLastView = pActiveView;
            contextLocal.m_pCurrentDoc = pActiveView->GetDocument();
            if (contextLocal.m_pCurrentDoc != nullptr)
                contextLocal.m_pNewDocTemplate = contextLocal.m_pCurrentDoc->GetDocTemplate();
        }
        pContext = &contextLocal;
    }

    CObject* pObject = nullptr;
    TRY {
        pObject = pViewClass->CreateObject();
    }
    CATCH(CException, e) {
        pObject = nullptr;
    }
    END_CATCH
    CWnd* pWnd = dynamic_cast<CWnd*>(pObject);
    // Covers a failed creation as well as an object that is no window; deleting null does nothing.
    if (pWnd == nullptr) {
        delete pObject;
        return FALSE;
    }

    const CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
    if (!pWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, UINT(IdFromRowCol(row, col)), pContext))
        return FALSE;
    if (QWidget* pWidget = pWnd->GetSafeHwnd())
        pWidget->setVisible(true);
    ReportNotImplemented("HIView API", "Source/Mac/MacMFC/Controls/SplitterWnd", 400);

    // A view made with the caller's context gets no initial update here; the caller has to see to
    // it.
    if (bSendInitialUpdate) {
        if (auto* pView = dynamic_cast<CView*>(pWnd))
            pView->OnInitialUpdate();
    }
    return TRUE;
}

// ---------------------------------------------------------------- hooks without a body of their own

void CSplitterWnd::RecalcLayout() {}

void CSplitterWnd::OnDrawSplitter(CDC*, int, const CRect&) {}

void CSplitterWnd::OnInvertTracker(const CRect&) {}

// SplitColumn takes this FALSE as a refusal when m_bHasHScroll is set, and adds no column.
BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD, UINT)
{
    return FALSE;
}

void CSplitterWnd::GetInsideRect(CRect&) const {}

void CSplitterWnd::DrawAllSplitBars(CDC*, int, int) {}

void CSplitterWnd::SetSplitCursor(int) {}

void CSplitterWnd::StopTracking(BOOL) {}

void CSplitterWnd::OnSysCommand(UINT, LPARAM) {}

void CSplitterWnd::OnDisplayChange()
{
    // The marker test has to come first: m_hWnd is dereferenced only once it has passed. A
    // minimized or hidden splitter is not laid out.
    if (!IsZOrderMarker(m_hWnd) && !m_hWnd->isMinimized() && !m_hWnd->isHidden())
        RecalcLayout();
}

// ---------------------------------------------------------------- splitting and deleting

void CSplitterWnd::CollapseFirstPane()
{
    SetSplitterRatio(qobject_cast<QSplitter*>(m_hWnd), 0.0f);
}

void CSplitterWnd::SetSplitPosition(int pos)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    // A splitter without height gives the first pane the most it may have
    // for any position below it, and none for the top.
    const int nHeight = rectClient.Height();
    // With a height of 400, position 100 gives a share of 0.25, while 390 gives 0.975 and is held
    // at 0.95 by the clamp below. A negative position gives 0.
    const float fShare = nHeight > 0 ? float(pos) / float(nHeight) : (pos > 0 ? kMaxFirstPaneShare : 0.0f);
    SetSplitterRatio(qobject_cast<QSplitter*>(m_hWnd), std::clamp(fShare, 0.0f, kMaxFirstPaneShare));
}

// Adds no row: it moves the divider between the existing panes, with cyBefore measured from the
// top of the client area.
BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    SetSplitPosition(cyBefore);
    return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    // The records hold m_nMaxCols columns: a full splitter takes no more.
    if (m_pColInfo == nullptr || m_nCols < 1 || m_nCols >= m_nMaxCols)
        return FALSE;
    cxBefore -= m_cxBorder;
    const int colNew = m_nCols;
    const CRowColInfo& before = m_pColInfo[colNew - 1];
    if (cxBefore < before.nMinSize)
        return FALSE;
    // What remains for the new column: a last column of 300 with a splitter of 7, split at 100,
    // leaves 193. Both parts must reach their minimum, or nothing is changed.
    const int nSizeNew = before.nCurSize - m_cxSplitter - cxBefore;
    if (nSizeNew < m_pColInfo[colNew].nMinSize || nSizeNew == -1)
        return FALSE;

    if (m_bHasHScroll && !CreateScrollBarCtrl(0, AFX_IDW_HSCROLL_FIRST + UINT(colNew)))
        return FALSE;

    // The new column is counted while its panes are built; a failure below takes the count back.
    m_nCols += 1;
    for (int row = 0; row < m_nRows; ++row) {
        // The null context makes CreateView take the document from the active pane and send the
        // view its initial update.
        if (CreateView(row, colNew, m_pDynamicViewClass, SIZE{nSizeNew, m_pRowInfo[row].nCurSize}, nullptr))
            continue;
        // Undoes the panes already made in the rows above, then the bar and the count, so a failed
        // split leaves the earlier columns as they were.
        for (int rowDone = row - 1; rowDone >= 0; --rowDone)
            DeleteView(rowDone, colNew);
        if (m_bHasHScroll) {
            if (CWnd* pBar = GetDlgItem(int(AFX_IDW_HSCROLL_FIRST) + colNew))
                pBar->DestroyWindow();
        }
        m_nCols -= 1;
        return FALSE;
    }

    // The count has been raised, so m_nCols - 2 is the column that was split: index 0 when one
    // column became two.
    m_pColInfo[m_nCols - 2].nIdealSize = cxBefore;
    m_pColInfo[colNew].nIdealSize = nSizeNew;
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pPane = GetPane(row, col);
    if (pPane == nullptr)
        return;
    // The activation moves on before the pane is destroyed, so that the frame does not go on
    // holding a view that is about to go.
    if (GetActivePane() == pPane)
        ActivateNext(FALSE);
    pPane->DestroyWindow();
    // A destroyed view must also leave its document and this splitter, as
    // DestroyAllPanes lets it.
    pPane->OnNcDestroy();
}

// The last remaining row cannot be deleted. Panes and bars below the deleted row move up by one
// id, which keeps the ids free of gaps for GetPane.
void CSplitterWnd::DeleteRow(int rowDelete)
{
    if (rowDelete < 0 || rowDelete >= m_nRows || m_nRows <= 1)
        return;

    int rowActive = -1;
    int colActive = -1;
    // If the active pane lies in this row, the pane below it in the same column takes over, or the
    // one in row 0 when the last row goes.
    if (GetActivePane(&rowActive, &colActive) != nullptr && rowActive == rowDelete) {
        const int rowNext = rowDelete + 1 < m_nRows ? rowDelete + 1 : 0;
        SetActivePane(rowNext, colActive);
    }

    // Looked up before the loop, because the renumbering gives the bar below this same id.
    CWnd* pBar = m_bHasVScroll ? GetDlgItem(int(AFX_IDW_VSCROLL_FIRST) + rowDelete) : nullptr;
    for (int col = 0; col < m_nCols; ++col) {
        DeleteView(rowDelete, col);
        // Goes upwards so that an id is free before it is handed on: the pane deleted above
        // vacates the first one, and each move vacates the next.
        for (int row = rowDelete + 1; row < m_nRows; ++row) {
            if (CWnd* pPane = GetPane(row, col))
                pPane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
            // A vertical bar belongs to a whole row, so the bars are renumbered once, during the
            // pass over the last column.
            if (col == m_nCols - 1 && m_bHasVScroll) {
                if (CWnd* pBarBelow = GetDlgItem(int(AFX_IDW_VSCROLL_FIRST) + row))
                    pBarBelow->SetDlgCtrlID(int(AFX_IDW_VSCROLL_FIRST) + row - 1);
            }
        }
    }
    // Lowered only now, since the loops above run to the old count.
    m_nRows -= 1;
    if (pBar != nullptr)
        pBar->DestroyWindow();
    RecalcLayout();
}

// The counterpart of DeleteRow: the last column stays, the activation moves right or wraps to
// column 0, and the panes to the right move down by one id.
void CSplitterWnd::DeleteColumn(int colDelete)
{
    if (colDelete < 0 || colDelete >= m_nCols || m_nCols <= 1)
        return;

    int rowActive = -1;
    int colActive = -1;
    if (GetActivePane(&rowActive, &colActive) != nullptr && colActive == colDelete) {
        const int colNext = colDelete + 1 < m_nCols ? colDelete + 1 : 0;
        SetActivePane(rowActive, colNext);
    }

    // Fetched early for the same reason as in DeleteRow: its id passes to the bar on the right.
    CWnd* pBar = m_bHasHScroll ? GetDlgItem(int(AFX_IDW_HSCROLL_FIRST) + colDelete) : nullptr;
    for (int row = 0; row < m_nRows; ++row) {
        DeleteView(row, colDelete);
        for (int col = colDelete + 1; col < m_nCols; ++col) {
            if (CWnd* pPane = GetPane(row, col))
                pPane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
            if (row == m_nRows - 1 && m_bHasHScroll) {
                if (CWnd* pBarRight = GetDlgItem(int(AFX_IDW_HSCROLL_FIRST) + col))
                    pBarRight->SetDlgCtrlID(int(AFX_IDW_HSCROLL_FIRST) + col - 1);
            }
        }
    }
    m_nCols -= 1;
    if (pBar != nullptr)
        pBar->DestroyWindow();
    RecalcLayout();
}

// ---------------------------------------------------------------- the active pane

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    // The frame's active view comes before the focus window. Whichever is found must be a direct
    // pane of this splitter; otherwise the result is null and both positions become -1.
    CWnd* pWnd = nullptr;
    if (CFrameWnd* pFrame = GetParentFrame())
        pWnd = pFrame->GetActiveView();
    if (pWnd == nullptr)
        pWnd = GetFocus();
    // This return leaves the positions untouched, which is why callers preset them to -1.
    if (pWnd == nullptr)
        return nullptr;
    return IsChildPane(pWnd, pRow, pCol) ? pWnd : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    // A window passed in takes precedence over the row and column.
    CWnd* pPane = pWnd != nullptr ? pWnd : GetPane(row, col);
    if (pPane == nullptr)
        return;
    // Views are activated through the frame, because GetActivePane asks the frame first; other
    // windows just get the focus.
    if (pPane->IsKindOf(RUNTIME_CLASS(CView))) {
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SetActiveView(static_cast<CView*>(pPane), TRUE);
    } else {
        pPane->SetFocus();
    }
}

BOOL CSplitterWnd::CanActivateNext(BOOL)
{
    // The direction does not matter, because ActivateNext wraps around at both ends.
    return GetActivePane() != nullptr && (m_nRows > 1 || m_nCols > 1) ? TRUE : FALSE;
}

// Walks the panes row by row and wraps. With 2 rows of 2 columns, forward from row 1, column 1
// leads to row 0, column 0, and backward from there leads to row 1, column 1. Without an active
// pane nothing happens.
void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    int row = -1;
    int col = -1;
    if (GetActivePane(&row, &col) == nullptr)
        return;
    if (bPrev) {
        if (--col < 0) {
            col = m_nCols - 1;
            if (--row < 0)
                row = m_nRows - 1;
        }
    } else {
        if (++col >= m_nCols) {
            col = 0;
            if (++row >= m_nRows)
                row = 0;
        }
    }
    SetActivePane(row, col);
}

// ---------------------------------------------------------------- scrolling together

BOOL CSplitterWnd::ScrollTogether(CView* pViewFrom, const std::function<BOOL(CView*, ScrollShare)>& fnScroll)
{
    // Scrolls the given view in both directions, then the other panes of its row vertically and
    // those of its column horizontally. The result is TRUE if at least one of them scrolled.
    int rowFrom = -1;
    int colFrom = -1;
    if (!IsChildPane(pViewFrom, &rowFrom, &colFrom))
        return FALSE;

    // The vertical bar belongs to the row, the horizontal one to the column.
    CScrollBar* pBarVert = pViewFrom->GetScrollBarCtrl(SB_VERT);
    CScrollBar* pBarHorz = pViewFrom->GetScrollBarCtrl(SB_HORZ);
    // Both positions are read before the first scroll, which may move the bars.
    const int nOldVert = pBarVert != nullptr ? pBarVert->GetScrollPos() : 0;
    const int nOldHorz = pBarHorz != nullptr ? pBarHorz->GetScrollPos() : 0;

    BOOL bResult = fnScroll(pViewFrom, ScrollShare::all);
    const auto scrollPane = [&](int row, int col, ScrollShare share, CScrollBar* pSharedBar, int nOldPos, int nBar) {
        auto* pView = dynamic_cast<CView*>(GetPane(row, col));
        if (pView == nullptr)
            return;
        // Panes that share a bar start from its position. If the bar stood at 100 and the first
        // view moved it to 110, the next would go on to 120; putting it back to 100 makes both end
        // at 110.
        if (pSharedBar != nullptr && pView->GetScrollBarCtrl(nBar) == pSharedBar)
            pSharedBar->SetScrollPos(nOldPos, FALSE);
        if (fnScroll(pView, share))
            bResult = TRUE;
    };
    for (int col = 0; col < m_nCols; ++col) {
        if (col != colFrom)
            scrollPane(rowFrom, col, ScrollShare::vertical, pBarVert, nOldVert, SB_VERT);
    }
    for (int row = 0; row < m_nRows; ++row) {
        if (row != rowFrom)
            scrollPane(row, colFrom, ScrollShare::horizontal, pBarHorz, nOldHorz, SB_HORZ);
    }
    return bResult;
}

BOOL CSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll)
{
    // Blanks out the direction a neighbour must not follow. Code 0x0103 asks for 1 vertically and
    // 3 horizontally: panes in the same row get 0x01FF, panes in the same column get 0xFF03.
    return ScrollTogether(pViewFrom, [&](CView* pView, ScrollShare share) {
        UINT nCode = nScrollCode;
        if (share == ScrollShare::vertical)
            nCode = (UINT(HIBYTE(nScrollCode)) << 8) | kNoScroll;
        else if (share == ScrollShare::horizontal)
            nCode = (kNoScroll << 8) | UINT(LOBYTE(nScrollCode));
        return pView->OnScroll(nCode, 0, bDoScroll);
    });
}

BOOL CSplitterWnd::DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll)
{
    // The same sharing with distances: for a step of 5 across and 20 down, row neighbours get 0
    // and 20, column neighbours 5 and 0.
    return ScrollTogether(pViewFrom, [&](CView* pView, ScrollShare share) {
        CSize size = sizeScroll;
        if (share == ScrollShare::vertical)
            size.cx = 0;
        else if (share == ScrollShare::horizontal)
            size.cy = 0;
        return pView->OnScrollBy(size, bDoScroll);
    });
}

// ---------------------------------------------------------------- hit testing and tracking

int CSplitterWnd::HitTest(CPoint pt) const
{
    const CRect rectClient = GetBorderedClientRect();
    CRect rectInside;
    GetInsideRect(rectInside);

    // The split boxes are tested before the bars, and only where there is a scroll bar and room
    // for another row or column.
    const CRect rectRowBox(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter - 1);
    if (m_bHasVScroll && m_nRows < m_nMaxRows && rectRowBox.PtInRect(pt))
        return vSplitterBox;
    const CRect rectColumnBox(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter - 1,
                              rectClient.bottom);
    if (m_bHasHScroll && m_nCols < m_nMaxCols && rectColumnBox.PtInRect(pt))
        return hSplitterBox;

    // Adds up sizes and gaps from the left, testing the gap after each column but the last. The
    // rectangle keeps the full height, so a point where bars cross is found both here and in the
    // row search below.
    int colHit = -1;
    CRect rect = rectClient;
    for (int col = 0; col < m_nCols - 1; ++col) {
        rect.left += m_pColInfo[col].nCurSize;
        rect.right = rect.left + m_cxSplitterGap;
        if (rect.PtInRect(pt)) {
            colHit = col;
            break;
        }
        rect.left = rect.right;
    }
    int rowHit = -1;
    rect = rectClient;
    for (int row = 0; row < m_nRows - 1; ++row) {
        rect.top += m_pRowInfo[row].nCurSize;
        rect.bottom = rect.top + m_cySplitterGap;
        if (rect.PtInRect(pt)) {
            rowHit = row;
            break;
        }
        rect.top = rect.bottom;
    }

    // The crossing has to be tested first, because it satisfies both single tests too. Row bar 1
    // and column bar 2 give an offset of 1 * 15 + 2 = 17.
    if (colHit >= 0 && rowHit >= 0)
        return splitterIntersection1 + rowHit * 15 + colHit;
    if (colHit >= 0)
        return hSplitterBar1 + colHit;
    if (rowHit >= 0)
        return vSplitterBar1 + rowHit;
    return noHit;
}

// Besides filling the rectangle, this resets m_ptTrackOffset and narrows m_rectLimit, so
// StartTracking has to set the limits beforehand.
void CSplitterWnd::GetHitRect(int ht, CRect& rect)
{
    const CRect rectClient = GetBorderedClientRect();
    int cx = rectClient.Width();
    int cy = rectClient.Height();
    // The origin starts crossed over; the borders are the same on both axes.
    int x = rectClient.top;
    int y = rectClient.left;
    m_ptTrackOffset = CPoint(0, 0);

    if (ht == vSplitterBox) {
        // The thickness without its borders: a splitter of 7 with borders of 2 gives 4, and an
        // offset of -2. The offset keeps the pointer at the middle of the tracker, and taking the
        // thickness off the limit keeps the whole tracker inside.
        cy = m_cySplitter - 2 * m_cyBorder + 1;
        m_ptTrackOffset.y = -(cy / 2);
        m_rectLimit.bottom -= cy;
    } else if (ht == hSplitterBox) {
        cx = m_cxSplitter - 2 * m_cxBorder + 1;
        m_ptTrackOffset.x = -(cx / 2);
        m_rectLimit.right -= cx;
    } else if (IsRowBar(ht) && ht - vSplitterBar1 < m_nRows) {
        const int rowBar = ht - vSplitterBar1;
        cy = m_cySplitter - 2 * m_cyBorder + 1;
        m_ptTrackOffset.y = -(cy / 2);
        for (int row = 0; row < rowBar; ++row)
            y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
        // The upper limit is the top of the row before the bar, so the bar can be dragged up to it
        // but not into the rows above.
        m_rectLimit.top = y;
        y += m_pRowInfo[rowBar].nCurSize + m_cyBorderShare + 1;
        m_rectLimit.bottom -= cy;
    } else if (IsColumnBar(ht) && ht - hSplitterBar1 < m_nCols) {
        const int colBar = ht - hSplitterBar1;
        cx = m_cxSplitter - 2 * m_cxBorder + 1;
        m_ptTrackOffset.x = -(cx / 2);
        for (int col = 0; col < colBar; ++col)
            x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
        // Likewise, a column bar cannot be dragged to the left of the column before it.
        m_rectLimit.left = x;
        x += m_pColInfo[colBar].nCurSize + m_cxBorderShare + 1;
        m_rectLimit.right -= cx;
    }
    rect.SetRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::StartTracking(int ht)
{
    if (ht == noHit)
        return;
    // Comes before GetHitRect, which cuts these limits down for the part being dragged.
    GetInsideRect(m_rectLimit);

    if (IsIntersection(ht) || ht == bothSplitterBox) {
        const bool bBoxes = ht == bothSplitterBox;
        // Offset 17 means row bar 1 and column bar 2. For the two split boxes the number is not
        // used.
        const int n = ht - splitterIntersection1;
        GetHitRect(bBoxes ? int(vSplitterBox) : vSplitterBar1 + n / 15, m_rectTracker);
        // The second GetHitRect resets the offset, so the vertical part is saved here and put
        // back, leaving both axes with their own offset.
        const int yOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(bBoxes ? int(hSplitterBox) : hSplitterBar1 + n % 15, m_rectTracker2);
        m_ptTrackOffset.y = yOffset;
        if (bBoxes) {
            m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
            m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
        }
    } else {
        GetHitRect(ht, m_rectTracker);
    }

    if (auto* pView = dynamic_cast<CView*>(GetActivePane()))
        pView->OnActivateFrame(WA_INACTIVE, GetParentFrame());
    // OnMouseMove checks for this capture and stops tracking once it is lost. The focus is taken
    // so that the arrow, Return and Escape keys reach OnKeyDown.
    SetCapture();
    SetFocus();
    RedrawWindow(nullptr, nullptr, kRedrawAllChildrenNow);
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    // OnMouseMove and OnKeyDown read from this code which axes may move.
    m_htTrack = ht;
    SetSplitCursor(ht);
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
    if (m_pRowInfo == nullptr || row < 0 || row >= m_nRows)
        return;
    // Turns a position in the splitter into one in the pane, which is the height the pane would
    // get: a pane that starts at 120, with the bar at 200, gets 80.
    if (CWnd* pPane = GetPane(row, 0); pPane != nullptr && pPane->GetSafeHwnd() != nullptr && m_hWnd != nullptr)
        y = pPane->GetSafeHwnd()->mapFrom(m_hWnd, QPoint(0, y)).y();
    CRowColInfo& info = m_pRowInfo[row];
    info.nIdealSize = y;
    // Dragging a row below its minimum gives it a wanted height of 0. A dynamic splitter deletes
    // it; a static one keeps it.
    if (y < info.nMinSize) {
        info.nIdealSize = 0;
        if (IsDynamicSplit())
            DeleteRow(row);
    } else if (row + 1 < m_nRows && info.nCurSize + m_pRowInfo[row + 1].nCurSize < y + m_pRowInfo[row + 1].nMinSize
               && IsDynamicSplit()) {
        // Here it is the row below that gets too little. Two rows of 100 and 60 share 160; if the
        // upper one wants 130 and the lower one needs 40, that makes 170, so the lower row goes.
        DeleteRow(row + 1);
    }
}

// Does for a column what TrackRowSize does for a row, measuring from the left edge of the column's
// top pane.
void CSplitterWnd::TrackColumnSize(int x, int col)
{
    if (m_pColInfo == nullptr || col < 0 || col >= m_nCols)
        return;
    if (CWnd* pPane = GetPane(0, col); pPane != nullptr && pPane->GetSafeHwnd() != nullptr && m_hWnd != nullptr)
        x = pPane->GetSafeHwnd()->mapFrom(m_hWnd, QPoint(x, 0)).x();
    CRowColInfo& info = m_pColInfo[col];
    info.nIdealSize = x;
    if (x < info.nMinSize) {
        info.nIdealSize = 0;
        if (IsDynamicSplit())
            DeleteColumn(col);
    } else if (col + 1 < m_nCols && info.nCurSize + m_pColInfo[col + 1].nCurSize < x + m_pColInfo[col + 1].nMinSize
               && IsDynamicSplit()) {
        DeleteColumn(col + 1);
    }
}

BOOL CSplitterWnd::DoKeyboardSplit()
{
    // Existing bars are preferred to split boxes, and both axes to a single one. If the splitter
    // has one pane and may have no more, there is nothing to move and the result is FALSE.
    int ht = noHit;
    if (m_nRows > 1 && m_nCols > 1)
        ht = splitterIntersection1;
    else if (m_nRows > 1)
        ht = vSplitterBar1;
    else if (m_nCols > 1)
        ht = hSplitterBar1;
    else if (m_nMaxRows > 1 && m_nMaxCols > 1)
        ht = bothSplitterBox;
    else if (m_nMaxRows > 1)
        ht = vSplitterBox;
    else if (m_nMaxCols > 1)
        ht = hSplitterBox;
    else
        return FALSE;

    StartTracking(ht);
    CPoint pt(m_rectTracker.Width() / 2, m_rectTracker.Height() / 2);
    // A nonzero offset marks an axis that is being tracked; there the point starts at the
    // tracker's edge and not at half its size.
    if (m_ptTrackOffset.y != 0)
        pt.y = m_rectTracker.top;
    if (m_ptTrackOffset.x != 0)
        pt.x = m_bTracking2 ? m_rectTracker2.left : m_rectTracker.left;
    // Takes the offset away again because OnMouseMove adds it to the pointer position.
    pt.Offset(-m_ptTrackOffset.x, -m_ptTrackOffset.y);
    ClientToScreen(&pt);
    MoveCursorTo(pt);
    return TRUE;
}

// ---------------------------------------------------------------- handlers

void CSplitterWnd::OnMouseMove(UINT, CPoint pt)
{
    // Losing the capture means the button release may never arrive, so the tracking is given up.
    if (GetCapture() != this)
        StopTracking(FALSE);
    if (!m_bTracking) {
        SetSplitCursor(HitTest(pt));
        return;
    }

    // The offset turns the pointer position into the tracker's leading edge, which is then held
    // within the limits from StartTracking.
    pt.Offset(m_ptTrackOffset.x, m_ptTrackOffset.y);
    pt.x = pt.x < m_rectLimit.left ? m_rectLimit.left : (pt.x > m_rectLimit.right ? m_rectLimit.right : pt.x);
    pt.y = pt.y < m_rectLimit.top ? m_rectLimit.top : (pt.y > m_rectLimit.bottom ? m_rectLimit.bottom : pt.y);
    // The first inversion is meant for the old place and the second for the new one. Without
    // movement both are skipped.
    const auto moveTo = [this](CRect& rectTracker, int dx, int dy) {
        if (dx == 0 && dy == 0)
            return;
        OnInvertTracker(rectTracker);
        rectTracker.OffsetRect(dx, dy);
        OnInvertTracker(rectTracker);
    };
    if (m_htTrack == vSplitterBox || IsRowBar(m_htTrack)) {
        moveTo(m_rectTracker, 0, pt.y - m_rectTracker.top);
    } else if (m_htTrack == hSplitterBox || IsColumnBar(m_htTrack)) {
        moveTo(m_rectTracker, pt.x - m_rectTracker.left, 0);
    } else if (m_htTrack == bothSplitterBox || IsIntersection(m_htTrack)) {
        // At a crossing, the row tracker follows the pointer only vertically and the column
        // tracker only horizontally.
        moveTo(m_rectTracker, 0, pt.y - m_rectTracker.top);
        moveTo(m_rectTracker2, pt.x - m_rectTracker2.left, 0);
    }
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt)
{
    // A second press during tracking must not start over and reset the limits.
    if (m_bTracking)
        return;
    StartTracking(HitTest(pt));
    SetEventHandled(FALSE);
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
    SetEventHandled(FALSE);
}

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt)
{
    const int ht = HitTest(pt);
    // The first press of the double click may have begun tracking, so it is dropped before
    // anything is split or deleted.
    StopTracking(FALSE);
    if (!IsDynamicSplit())
        return;

    int rowActive = -1;
    int colActive = -1;
    GetActivePane(&rowActive, &colActive);
    if (ht == vSplitterBox) {
        SplitRow(m_pRowInfo[0].nCurSize / 2);
    } else if (ht == hSplitterBox) {
        SplitColumn(m_pColInfo[0].nCurSize / 2);
    } else if (IsRowBar(ht)) {
        const int row = ht - vSplitterBar1;
        // Deletes the neighbour of the bar that is not active, so the user keeps the pane in use:
        // for bar 0 with row 0 active, row 1 goes.
        DeleteRow(row == rowActive ? row + 1 : row);
    } else if (IsColumnBar(ht)) {
        const int col = ht - hSplitterBar1;
        DeleteColumn(col == colActive ? col + 1 : col);
    } else if (IsIntersection(ht)) {
        const int n = ht - splitterIntersection1;
        const int row = n / 15;
        const int col = n % 15;
        DeleteRow(row == rowActive ? row + 1 : row);
        DeleteColumn(col == colActive ? col + 1 : col);
    }
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case kKeyEscape:
        StopTracking(FALSE);
        return;
    case kKeyReturn:
        StopTracking(TRUE);
        return;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: {
        // Arrow keys move by 16, or by 1 for fine steps while Qt reports the Control modifier,
        // which on macOS is the Command key by default.
        const int nStep = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0 ? 1 : 16;
        CPoint pt(QCursor::pos());
        ScreenToClient(&pt);
        // A bar between rows ignores left and right, and one between columns ignores up and down.
        // At a crossing both flags are false, so all four keys count.
        const bool bRowsOnly = m_htTrack == vSplitterBox || IsRowBar(m_htTrack);
        const bool bColumnsOnly = m_htTrack == hSplitterBox || IsColumnBar(m_htTrack);
        if (!bRowsOnly) {
            if (nChar == kKeyLeft)
                pt.x -= nStep;
            else if (nChar == kKeyRight)
                pt.x += nStep;
        }
        if (!bColumnsOnly) {
            if (nChar == kKeyUp)
                pt.y -= nStep;
            else if (nChar == kKeyDown)
                pt.y += nStep;
        }
        pt.x = std::max<int>(m_rectLimit.left, std::min<int>(pt.x, m_rectLimit.right));
        pt.y = std::max<int>(m_rectLimit.top, std::min<int>(pt.y, m_rectLimit.bottom));
        ClientToScreen(&pt);
        MoveCursorTo(pt);
        return;
    }
    default:
        SetEventHandled(FALSE);
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE keeps the base class from replacing the cursor that OnMouseMove chooses
    // through SetSplitCursor.
    if (nHitTest == UINT(HTCLIENT) && pWnd == this && !m_bTracking)
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    // A minimized or empty window gives no usable size, so the layout is left as it was.
    if (nType != kSizeMinimized && cx > 0 && cy > 0)
        RecalcLayout();
    SetEventHandled(FALSE);
}

BOOL CSplitterWnd::OnNcCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (!CWnd::OnNcCreate(lpCreateStruct))
        return FALSE;
    // Takes the client edge off the parent and adds no style, but only after the base class has
    // accepted the creation.
    if (CWnd* pParent = GetParent())
        pParent->ModifyStyleEx(kClientEdge, 0, kFrameChanged);
    return TRUE;
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    const CRect rectClient = GetBorderedClientRect();
    CRect rectInside;
    GetInsideRect(rectInside);
    // These conditions match those of HitTest, so a split box is drawn exactly when it can be hit;
    // keep the two in step.
    if (m_bHasVScroll && m_nRows < m_nMaxRows)
        OnDrawSplitter(&dc, 0,
                       CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter));
    if (m_bHasHScroll && m_nCols < m_nMaxCols)
        OnDrawSplitter(&dc, 0,
                       CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter, rectClient.bottom));
    DrawAllSplitBars(&dc, rectInside.right, rectInside.bottom);
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return;
    // The bar's id gives the column it belongs to; a bar outside the present columns is ignored.
    const int col = pScrollBar->GetDlgCtrlID() - int(AFX_IDW_HSCROLL_FIRST);
    if (col < 0 || col >= m_nCols)
        return;
    const int nOldPos = pScrollBar->GetScrollPos();
    for (int row = 0; row < m_nRows; ++row) {
        CWnd* pPane = GetPane(row, col);
        if (pPane == nullptr)
            break;
        pPane->OnHScroll(nSBCode, nPos, pScrollBar);
        // The panes of the column must scroll from the same start, so the bar goes back after each
        // pane but the last, whose new position remains.
        if (row < m_nRows - 1)
            pScrollBar->SetScrollPos(nOldPos, FALSE);
    }
}

// The counterpart of OnHScroll: the bar's id gives the row, and the columns of that row scroll
// from the same starting position.
void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return;
    const int row = pScrollBar->GetDlgCtrlID() - int(AFX_IDW_VSCROLL_FIRST);
    if (row < 0 || row >= m_nRows)
        return;
    const int nOldPos = pScrollBar->GetScrollPos();
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* pPane = GetPane(row, col);
        if (pPane == nullptr)
            break;
        pPane->OnVScroll(nSBCode, nPos, pScrollBar);
        if (col < m_nCols - 1)
            pScrollBar->SetScrollPos(nOldPos, FALSE);
    }
}

BOOL CSplitterWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const bool bHorizontal = (nFlags & MK_HWHEEL) != 0;
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            auto* pView = dynamic_cast<CScrollView*>(GetPane(row, col));
            CScrollBar* pBar = pView != nullptr ? pView->GetScrollBarCtrl(bHorizontal ? SB_HORZ : SB_VERT) : nullptr;
            // Panes that are not scroll views, and those whose bar is missing or disabled, do not
            // take part.
            if (pBar == nullptr || !pBar->IsWindowEnabled())
                continue;
            const int nOldPos = pBar->GetScrollPos();
            pView->DoMouseWheel(nFlags, zDelta, pt);
            // A horizontal bar is shared down a column, so the last row leaves it at its new
            // position; a vertical one is shared along a row, so the last column does.
            const bool bLast = bHorizontal ? row == m_nRows - 1 : col == m_nCols - 1;
            if (!bLast)
                pBar->SetScrollPos(nOldPos, FALSE);
        }
    }
    return TRUE;
}

void CSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command the splitter does not take would go to the parent frame,
    // which is not offered it on this platform: it ends here either way.
    CWnd::OnCommand(wParam, lParam);
    return TRUE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The notification counts as handled in any case; if the base class did not take it, the
    // sender gets a result of 0.
    if (!CWnd::OnNotify(wParam, lParam, pResult) && pResult != nullptr)
        *pResult = 0;
    return TRUE;
}

} // namespace qv
