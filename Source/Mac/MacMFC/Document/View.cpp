/*
 * Ties a window to a document and a frame, routes commands from the one to the other, and runs
 * printing. A view enters its parent, is created and joins the document named in its create
 * context; its destructor leaves that document again. Painting and printing share OnPrepareDC and
 * OnDraw, so a subclass can draw both with the same code. OnFilePrint drives the print hooks page
 * by page and puts a printed file in place only at the end. The static initialiser fills in the
 * view services that documents call through a table of function pointers.
 */
#include "Mac/MacMFC/Document/View.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QTemporaryFile>

#include <cstdio>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

constexpr UINT kIdViewCommandNotAvailable = 61705; // "This command is not available."
constexpr UINT kIdNoPrinter = 46;              // "No printer is installed."
constexpr UINT kIdCannotWrite = 61732;         // "Unable to write %1: the file is read-only or in use."

// The window layer's part of the document services: views.
void InstallViewHooks()
{
    AfxDocViewHooks& hooks = AfxGetDocViewHooks();
    // Sets only the back pointer; the list of views is the document's own affair. The destructor
    // relies on this pointer to know whether there is a document to leave.
    hooks.pfnSetViewDocument = [](CView* pView, CDocument* pDocument) { pView->m_pDocument = pDocument; };
    hooks.pfnUpdateView = [](CView* pView, CView* pSender, LPARAM lHint, CObject* pHint) {
        pView->OnUpdate(pSender, lHint, pHint);
    };
    hooks.pfnGetParentFrame = [](CView* pView) { return pView->GetOwningFrame(); };
    hooks.pfnIsViewVisible = [](CView* pView) -> BOOL {
        // Shown within its frame, and the frame not hidden: the main window
        // around it need not be on screen yet.
        CFrameWnd* pFrame = pView->GetOwningFrame();
        QWidget* pFrameWidget = pFrame != nullptr ? pFrame->GetSafeHwnd() : nullptr;
        QWidget* pViewWidget = pView->GetSafeHwnd();
        if (pFrameWidget == nullptr || pFrameWidget->isHidden())
            return FALSE;
        // A view that has no widget yet counts as visible as long as its frame is not hidden.
        return pViewWidget == nullptr || pViewWidget->isVisibleTo(pFrameWidget) ? TRUE : FALSE;
    };
}

// The comma expression runs the installation while static objects are initialised, so no start-up
// code has to call it. The constant exists only to trigger that.
const bool s_bViewHooksInstalled = (InstallViewHooks(), true);

// The dialog's page number, or the fallback for 0, within the dialog's range.
UINT PageOrDefault(int nPage, int nFallback, int nMin, int nMax)
{
    // With pages 1 to 12, a choice of 0 and a fallback of 12 give 12, and a choice of 20 is also
    // cut to 12. The upper bound is raised to the lower one if need be, because clamp is undefined
    // for a reversed range.
    const int nChosen = nPage != 0 ? nPage : nFallback;
    return UINT(std::clamp(nChosen, nMin, std::max(nMin, nMax)));
}

// Tells the user why nothing could be printed (into the file, when printing
// to one).
void ReportPrintFailure(const QString& strFile)
{
    // An empty name means that a printer was the target, so the message is about the printer and
    // not about a file.
    if (strFile.isEmpty()) {
        AfxMessageBox(kIdNoPrinter, MB_ICONEXCLAMATION);
        return;
    }
    CString strMessage;
    AfxFormatString1(strMessage, kIdCannotWrite, CString(strFile));
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}

} // namespace

// The rectangle becomes a position and a size: (10, 20, 110, 70) gives x 10, y 20, cx 100 and cy
// 50. As is usual for child windows, hMenu carries the child id. A null parent gives a null parent
// handle.
CREATESTRUCT MakeCreateStruct(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                              CWnd* pParentWnd, UINT_PTR nID, LPVOID lpCreateParams, DWORD dwExStyle)
{
    const CRect rectWindow(rect);
    CREATESTRUCT cs;
    cs.lpCreateParams = lpCreateParams;
    cs.hMenu = nID;
    cs.hwndParent = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.cx = rectWindow.Width();
    cs.cy = rectWindow.Height();
    cs.x = rectWindow.left;
    cs.y = rectWindow.top;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    return cs;
}

void PostUpdateAllActions()
{
    // The task captures nothing, so it can still run after the view that posted it has been
    // deleted, as happens in PostNcDestroy.
    PostTask([] { GetCommandRegistry().UpdateAllActions(); });
}

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND_EX(ID_WINDOW_SPLIT, OnSplitCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateSplitCmd)
    ON_COMMAND_EX_RANGE(ID_NEXT_PANE, ID_PREV_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI_RANGE(ID_NEXT_PANE, ID_PREV_PANE, OnUpdateNextPaneMenuRange)
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // The document keeps plain pointers to its views, so a view that went away without this call
    // would leave a dangling one for the next UpdateAllViews.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetOwningFrame() const
{
    // The search begins at the parent and stops at the nearest frame, passing over splitters and
    // other windows in between. The IsFrameWnd test is what makes the cast valid.
    for (CWnd* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        if (pParent->IsFrameWnd())
            return static_cast<CFrameWnd*>(pParent);
    }
    return nullptr;
}

// ---------------------------------------------------------------- creation

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    QV_NOT_IMPLEMENTED_WARN("QVMacView HIView API");
    EnterParent(pParentWnd, nID);
    // The context travels in lpCreateParams, where OnCreate picks it up to find the document.
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
    OnCreate(&cs);
    return TRUE;
}

void CView::EnterParent(CWnd* pParentWnd, UINT nID)
{
    // The view has no widget of its own until OnCreate of a subclass makes one; m_pWindowWidget is
    // the parent's widget, which CScrollView::OnCreate uses to find the layout it should join.
    m_hWnd = nullptr;
    m_pControlWidget = nullptr;
    m_pWindowWidget = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    AddChildWindow(pParentWnd, int(nID), this);
    m_pParentWnd = pParentWnd;
}

BOOL CView::CreateEx(DWORD, LPCSTR, LPCSTR, DWORD, const RECT&, CWnd*, UINT, LPVOID)
{
    return TRUE;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = kFrameOrViewClassName;
    // A plain border is swapped for a client edge: 0x50800000 becomes 0x50000000 with
    // WS_EX_CLIENTEDGE added. Callers have to read the styles back from cs afterwards.
    if ((DWORD(cs.style) & WS_BORDER) != 0) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~LONG(WS_BORDER);
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Whatever is in lpCreateParams is taken for a CCreateContext without a check, so callers may
    // pass only that or null. Without a context or a current document the view simply starts with
    // no document.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct != nullptr ? lpCreateStruct->lpCreateParams : nullptr);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetOwningFrame();
    // The frame has to forget the view while the parent chain still leads to it; otherwise it
    // would go on using a deleted active view.
    if (pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, TRUE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    PostUpdateAllActions();
    // The view owns itself, so it must come from new, and nothing may touch it after this call.
    delete this;
}

// ---------------------------------------------------------------- commands

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view's own handlers come first and the document gets only what they leave.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocument == nullptr)
        return FALSE;
    // Marks this view as the one routing the command while the document handles it; the mark ends
    // with the scope, on every return.
    CPushRoutingView routing(this);
    return m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnUpdateSplitCmd(CCmdUI*) {}

BOOL CView::OnSplitCmd(UINT)
{
    // FALSE tells the command routing that the command was not handled, so it goes on to the next
    // target.
    return FALSE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI*) {}

void CView::OnUpdateNextPaneMenuRange(CCmdUI* pCmdUI, UINT)
{
    OnUpdateNextPaneMenu(pCmdUI);
}

BOOL CView::OnNextPaneCmd(UINT)
{
    return FALSE;
}

// ---------------------------------------------------------------- painting and activation

void CView::OnPaint()
{
    CPaintDC dc(this);
    // The origin and mapping must be set before OnDraw, since a scrolling view applies its
    // position there. The null print information marks this as painting on the screen.
    OnPrepareDC(&dc, nullptr);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // If the base class refuses activation, the active view stays as it was and the answer is
    // passed on unchanged.
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    if (CFrameWnd* pFrame = GetOwningFrame())
        pFrame->SetActiveView(this, TRUE);
    return nResult;
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a known last page only page 1 is printed: at page 2 this gives FALSE and OnFilePrint
    // stops. An override that finds its own end has to set the flag after calling the base class,
    // which overwrites it.
    if (pInfo != nullptr)
        pInfo->m_bContinuePrinting = UINT(pInfo->m_dialog.maxPage()) != kPrintPageUnknown || pInfo->m_nCurPage == 1;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    // No sender and no hint stand for everything having changed, so OnUpdate overrides must cope
    // with a null hint.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    // The focus is taken only when the top window is active, so activating a view in the
    // background does not pull the keyboard away from another window. The actions are refreshed on
    // deactivation too.
    if (bActivate && IsTopParentActive())
        SetFocus();
    PostUpdateAllActions();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    // Repaints the whole view whatever the hint says; a subclass that can use the hint overrides
    // this to repaint less.
    Invalidate();
}

BOOL CView::OnScroll(UINT, UINT, BOOL)
{
    return FALSE;
}

BOOL CView::OnScrollBy(CSize, BOOL)
{
    return FALSE;
}

CWnd* CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState)
{
    if (pWnd == nullptr)
        return nullptr;
    // Only the direct parent counts; a splitter further up is not found.
    CWnd* pParent = pWnd->GetParent();
    // The program's own splitters derive from the library's.
    if (pParent == nullptr || !pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return nullptr;
    // Unless any state will do, a minimised window anywhere from the view up to the top hides the
    // splitter from the caller.
    if (!bAnyState) {
        for (const CWnd* p = pWnd; p != nullptr; p = p->GetParent()) {
            if (p->IsIconic())
                return nullptr;
        }
    }
    return pParent;
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const
{
    CWnd* pParent = GetParent();
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) {
        // Panes are numbered 16 to a row, so views in one row share a vertical bar and views in
        // one column a horizontal one. Pane 33 is row 2, column 1: its vertical bar has id 59922
        // and its horizontal one 0xEA01. Ids outside the 256 panes fall through to the frame's
        // bars.
        const int nPane = pParent->GetChildWindowId(const_cast<CView*>(this)) - int(AFX_IDW_PANE_FIRST);
        if (nPane >= 0 && nPane < 256) {
            const int nBarID = nBar == SB_VERT ? 59920 + nPane / 16 : int(0xEA00 | (nPane & 0xF));
            return dynamic_cast<CScrollBar*>(pParent->GetDlgItem(nBarID));
        }
    }
    CFrameWnd* pFrame = GetOwningFrame();
    return pFrame != nullptr ? pFrame->GetFrameScrollBar(nBar) : nullptr;
}

// ---------------------------------------------------------------- printing

void CView::OnPreparePrintPage(CPrintInfo*) {}

// A subclass that prints to a file overrides this together with GetPrintFileName, as
// DoPreparePrinting asks for the name only after TRUE here.
BOOL CView::IsPrintingToFile()
{
    return FALSE;
}

CString CView::GetPrintFileName()
{
    return CString();
}

BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    // Accepts without showing a dialog; an override that wants one calls DoPreparePrinting and
    // returns its answer.
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnEndPrintPreview(CDC*, CPrintInfo*, POINT, CView*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (pInfo == nullptr)
        return FALSE;
    if (!IsPrintingToFile()) {
        QPrintDialog& dialog = pInfo->m_dialog;
        // Offers the full range as the starting choice, so the page limits have to be set on the
        // dialog before this method is called.
        dialog.setFromTo(dialog.minPage(), dialog.maxPage());
        return dialog.exec() == QDialog::Accepted ? TRUE : FALSE;
    }
    const CString strFileName = GetPrintFileName();
    // An empty name cancels the printing, just as closing the dialog does.
    if (strFileName.IsEmpty())
        return FALSE;
    pInfo->m_printer.setOutputFormat(QPrinter::PdfFormat);
    pInfo->m_printer.setOutputFileName(strFileName.ToQString());
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;

    const QPrintDialog& dialog = info.m_dialog;
    const int nMin = dialog.minPage();
    const int nMax = dialog.maxPage();
    const UINT nEndPage = PageOrDefault(dialog.toPage(), nMax, nMin, nMax);
    const UINT nStartPage = PageOrDefault(dialog.fromPage(), nMin, nMin, nMax);
    // A range given backwards prints backwards. Pages 3 to 5 step by 1 and stop at 6; pages 5 to 3
    // step by -1 and stop at 2. The stop page itself is not printed.
    const int nStep = nEndPage >= nStartPage ? 1 : -1;
    // With an unknown end there is no real page to stop at, so the loop runs until the view clears
    // m_bContinuePrinting.
    const UINT nStopPage = nEndPage == kPrintPageUnknown ? kPrintPageUnknown : UINT(int(nEndPage) + nStep);

    // Runs once before the painter starts, so the view can still adjust the printer, and then
    // again for each page in the loop.
    OnPreparePrintPage(&info);
    // A file is written under a name of its own beside the target and takes
    // the target's name only once it is whole: a printout that fails half-way
    // leaves neither a partial file nor a lost earlier one under that name.
    const QString strTarget = info.m_printer.outputFileName();
    QString strPartial;
    if (!strTarget.isEmpty()) {
        // Being in the same folder keeps the temporary file on the target's volume, which rename
        // requires. For report.pdf the name is .report.pdf. followed by six characters that Qt
        // chooses.
        const QFileInfo target(strTarget);
        QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                               + QStringLiteral(".XXXXXX"));
        // The file must outlive this object, which goes away at the end of the block. From here on
        // each failure path has to remove it by name.
        partial.setAutoRemove(false);
        if (!partial.open()) {
            ReportPrintFailure(strTarget);
            return;
        }
        // Temporary files are the owner's alone; the printout is not.
        partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                               | QFileDevice::ReadOther);
        strPartial = partial.fileName();
        info.m_printer.setOutputFileName(strPartial);
    }
    // A printer that cannot be used, or a file that cannot be written, must
    // not pass for a finished printout.
    QPainter painter;
    if (!info.m_printer.isValid() || !painter.begin(&info.m_printer)) {
        // The partial file is removed, but the message names the target, which is the only name
        // the user knows.
        if (!strPartial.isEmpty())
            QFile::remove(strPartial);
        ReportPrintFailure(strTarget);
        return;
    }

    bool bFirstPage = true;
    for (info.m_nCurPage = nStartPage; info.m_nCurPage != nStopPage; info.m_nCurPage = UINT(int(info.m_nCurPage) + nStep)) {
        OnPreparePrintPage(&info);
        // The drawing area is measured once, in printer pixels, before OnBeginPrinting needs it.
        // Later pages keep it, along with any change the view has made.
        if (bFirstPage)
            info.m_rectDraw = CRect(info.m_printer.pageLayout().paintRectPixels(info.m_printer.resolution()));

        // Each page gets a fresh device context, so mapping set for one page does not carry over
        // in it, while the painter is shared by all of them. Detach lets go of the painter before
        // the context is destroyed.
        auto pDC = std::make_unique<CDC>(nullptr, &painter, nullptr);
        pDC->m_bPrinting = TRUE;
        if (bFirstPage)
            OnBeginPrinting(pDC.get(), &info);
        // A page starts only once the view has said it prints one: a view that
        // stops at OnPrepareDC leaves no empty page behind.
        OnPrepareDC(pDC.get(), &info);
        if (!info.m_bContinuePrinting) {
            pDC->Detach();
            break;
        }
        // Starting the painter has already opened the first page, so a new one is asked for only
        // from the second on.
        if (!bFirstPage)
            info.m_printer.newPage();
        OnPrint(pDC.get(), &info);
        pDC->Detach();
        bFirstPage = false;
    }

    // Ending the painter finishes the output, so it has to come before the rename; its result
    // decides whether the file may take the target's name.
    const bool bWritten = painter.end();
    // Called even when the view stopped at the first page. There is no device context any more, so
    // overrides must not draw here.
    OnEndPrinting(nullptr, &info);
    if (strPartial.isEmpty())
        return;
    // rename replaces an earlier file of the name in one step.
    if (!bWritten || std::rename(QFile::encodeName(strPartial).constData(), QFile::encodeName(strTarget).constData()) != 0) {
        QFile::remove(strPartial);
        ReportPrintFailure(strTarget);
    }
}

void CView::OnFilePrintPreview()
{
    AfxMessageBox(kIdViewCommandNotAvailable);
}

} // namespace qv
