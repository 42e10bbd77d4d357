/*
 * Runs a frame window from creation to close: it creates the first view, tracks the active one,
 * places status bar, scroll bars and view, and passes commands from view to frame to application.
 * LoadFrame leads through Create and OnCreate to OnCreateClient; InitialUpdateFrame then picks the
 * active view and shows the frame. Frames link themselves into one list, and hooks installed at
 * static initialisation let document and command code reach them. Work that can wait is marked in
 * m_nIdleFlags and done by OnIdleUpdateCmdUI. OnClose asks the document before anything is
 * destroyed.
 */
#include "Mac/MacMFC/Frames/FrameWnd.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/ControlBar.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/App/WinApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace qv {

namespace {

// Head of the list of frames, linked through m_pNextFrameWnd in the order of construction.
CFrameWnd* s_pFirstFrame = nullptr;

constexpr UINT kCloseProcMessage = 61190;  // the idle prompt, replaced while a close procedure runs
constexpr UINT kCloseProcPrompt = 61445;
constexpr UINT kSysMaximize = 61488;
constexpr UINT kSysRestore = 61728;
constexpr UINT kKeyCapsLock = 59137;
constexpr UINT kKeyNumLock = 59138;
constexpr UINT kKeyScrollLock = 59139;
constexpr UINT kKeyOverwrite = 59142;

CFrameWnd* AsFrame(CWnd* pWnd)
{
    return dynamic_cast<CFrameWnd*>(pWnd);
}

// The window layer's part of the document services: frames.
void InstallFrameHooks()
{
    AfxDocViewHooks& hooks = AfxGetDocViewHooks();
    // These hooks call straight through the frame pointer, so the caller must hold a live frame.
    // pfnAsFrame is the exception: its dynamic_cast turns null or an object that is no frame into
    // null.
    hooks.pfnGetWindowNumber = [](CFrameWnd* pFrame) { return pFrame->m_nWindow; };
    hooks.pfnSetWindowNumber = [](CFrameWnd* pFrame, int nWindow) { pFrame->m_nWindow = nWindow; };
    hooks.pfnUpdateFrameTitle = [](CFrameWnd* pFrame, BOOL bAddToTitle) { pFrame->OnUpdateFrameTitle(bAddToTitle); };
    hooks.pfnDestroyFrame = [](CFrameWnd* pFrame) { pFrame->DestroyWindow(); };
    hooks.pfnAsFrame = [](CObject* pObject) { return dynamic_cast<CFrameWnd*>(pObject); };
    hooks.pfnLoadFrame = [](CFrameWnd* pFrame, UINT nIDResource, DWORD dwStyle, CWnd* pParent,
                            CCreateContext* pContext) { return pFrame->LoadFrame(nIDResource, dwStyle, pParent, pContext); };
    hooks.pfnInitialUpdateFrame = [](CFrameWnd* pFrame, CDocument* pDocument, BOOL bMakeVisible) {
        pFrame->InitialUpdateFrame(pDocument, bMakeVisible);
    };
    hooks.pfnGetFrameWidget = [](CFrameWnd* pFrame) -> QWidget* { return pFrame->GetSafeHwnd(); };

    CommandTargetHooks& targets = GetCommandTargetHooks();
    // A main window that is no frame is handed back as it is, while the view and document hooks
    // below answer null for it.
    targets.pfnGetActiveFrame = [](CWnd* pMainWnd) -> CWnd* {
        CFrameWnd* pFrame = AsFrame(pMainWnd);
        return pFrame != nullptr ? pFrame->GetActiveFrame() : pMainWnd;
    };
    targets.pfnGetActiveView = [](CWnd* pFrame) -> CObject* {
        CFrameWnd* pFrameWnd = AsFrame(pFrame);
        return pFrameWnd != nullptr ? pFrameWnd->GetActiveView() : nullptr;
    };
    targets.pfnGetActiveDocument = [](CWnd* pFrame) -> CObject* {
        CFrameWnd* pFrameWnd = AsFrame(pFrame);
        return pFrameWnd != nullptr ? pFrameWnd->GetActiveDocument() : nullptr;
    };
    targets.pfnShowCommandPrompt = [](CWnd* pMainWnd, int nID) {
        if (CFrameWnd* pFrame = AsFrame(pMainWnd))
            pFrame->OnSetMessageString(WPARAM(nID), 0);
    };
}

// The comma expression runs the installation while this file's statics are initialised; the bool
// exists only to hang the call on.
const bool s_bFrameHooksInstalled = (InstallFrameHooks(), true);

void FrameCommandTable(CommandRegistry& registry)
{
    // The status bar's window id doubles as the command id that toggles the bar, and the update
    // handler sets the check mark from the bar's visibility.
    registry.AddCommand<CFrameWnd>(int(AFX_IDW_STATUS_BAR), kCommandLevelMainWindow, &CFrameWnd::OnBarCheckCommand,
                                   &CFrameWnd::OnUpdateControlBarMenu);
}

const bool s_bFrameCommandTableAnnounced = (RegisterCommandTable(CommandTableOwner::FrameWnd, FrameCommandTable), true);

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(400, 400, 800, 800);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
{
    // Walks over the addresses of the links, so an empty list needs no case of its own: ppLink
    // then still points at s_pFirstFrame and the new frame becomes the head.
    CFrameWnd** ppLink = &s_pFirstFrame;
    while (*ppLink != nullptr)
        ppLink = &(*ppLink)->m_pNextFrameWnd;
    *ppLink = this;
}

CFrameWnd::~CFrameWnd()
{
    // Unlinking must happen before the frame's memory goes, or GetFirstFrame and later walks would
    // follow a dead pointer.
    for (CFrameWnd** ppLink = &s_pFirstFrame; *ppLink != nullptr; ppLink = &(*ppLink)->m_pNextFrameWnd) {
        if (*ppLink == this) {
            *ppLink = m_pNextFrameWnd;
            break;
        }
    }
    // m_pStatusBar counts only while m_pStatusBarWidget is set as well, a rule the other methods
    // keep too. With the guard null, the pointer is dropped without a delete.
    if (m_pStatusBarWidget != nullptr)
        delete m_pStatusBar;
    m_pStatusBar = nullptr;
    delete m_pHorzScrollBar;
    delete m_pVertScrollBar;
}

CFrameWnd* CFrameWnd::GetFirstFrame()
{
    return s_pFirstFrame;
}

BOOL CFrameWnd::IsMainFrame() const
{
    CWinThread* pThread = AfxGetThread();
    // The current thread's main window decides; the global main window is asked only when there is
    // no thread object.
    const CWnd* pMainWnd = pThread != nullptr ? pThread->m_pMainWnd : AfxGetMainWnd();
    return pMainWnd == this ? TRUE : FALSE;
}

// ---------------------------------------------------------------- creation

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The title has to be loaded first, because Create is given m_strTitle as the window name.
    LoadTitle(nIDResource);
    CREATESTRUCT cs;
    cs.style = LONG(dwDefaultStyle);
    PreCreateWindow(cs); // what it changes is not used further

    // The resource id travels inside the menu name pointer, which is never read as text; Create
    // turns it back into a number for the creation record.
    return Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd,
                  reinterpret_cast<LPCSTR>(UINT_PTR(nIDResource)), 0, pContext);
}

void CFrameWnd::LoadTitle(UINT nIDResource)
{
    m_nIDHelp = nIDResource;
    CString strFullString;
    // Only the first part of the resource string becomes the title: "Viewer\nDoc" gives "Viewer".
    // When the string cannot be loaded, m_strTitle keeps its value.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    // The widget must exist already; this method only places and names it. With rectDefault (400,
    // 400, 800, 800) the frame lands at (400, 400) and measures 400 by 400.
    if (m_hWnd == nullptr)
        return FALSE;
    const CRect rectFrame(rect);
    m_hWnd->move(rectFrame.left, rectFrame.top);
    m_hWnd->resize(rectFrame.Width(), rectFrame.Height());
    m_strTitle = lpszWindowName;
    m_hWnd->setWindowTitle(m_strTitle.ToQString());
    // Kept because the title code later reads the FWS_ADDTOTITLE and FWS_PREFIXTITLE bits from it.
    m_dwFrameStyle = dwStyle;

    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd,
                                       UINT_PTR(lpszMenuName), pContext, dwExStyle);
    OnCreate(&cs);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // lpCreateParams carries the context that Create put in the record; it is null for a frame
    // created without one.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct != nullptr ? lpCreateStruct->lpCreateParams : nullptr);
    if (!OnCreateClient(lpCreateStruct, pContext))
        return -1;
    if (m_pStatusBar != nullptr && m_pStatusBarWidget != nullptr)
        m_pStatusBar->SetPaneText(0, CString(QCoreApplication::translate("QObject", "Ready")));
    RecalcLayout(TRUE);
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A missing context or view class is no failure: the frame simply starts without a view, and
    // m_pViewFirst stays as it was.
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return TRUE;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    m_pViewFirst = dynamic_cast<CView*>(pObject);
    if (m_pViewFirst == nullptr) {
        // The class may have produced an object that is no view, so the object is deleted through
        // pObject; deleting null does nothing when creation itself failed.
        delete pObject;
        AfxTrace("Warning: Dynamic create of view type %hs failed.\n", pContext->m_pNewViewClass->m_lpszClassName);
        return FALSE;
    }
    if (!m_pViewFirst->Create(nullptr, nullptr, 0x50800000, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST, pContext))
        return FALSE;
    // Only one of the two keeps the client edge: a view that has it makes the frame give it up.
    if ((m_pViewFirst->GetExStyle() & WS_EX_CLIENTEDGE) != 0)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0x20);
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxFrameOrView70s";
    if ((DWORD(cs.style) & FWS_ADDTOTITLE) != 0)
        cs.style |= LONG(FWS_PREFIXTITLE);
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::IsFrameWnd() const
{
    return TRUE;
}

void CFrameWnd::PostNcDestroy()
{
    // The frame owns itself, so it must be allocated with new, and a caller must not touch it
    // after DestroyWindow has led here.
    delete this;
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------- views and documents

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = nullptr; // no view is active while the old one is told
    if (pViewOld != nullptr) {
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
        if (m_pViewActive != nullptr)
            return; // the old view made another view active
    }
    m_pViewActive = pViewNew;
    // bNotify spares only the new view; the old one has been told of its deactivation either way.
    if (pViewNew != nullptr && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Assigned directly, so the view gets no OnActivateView from here. A view made active earlier,
    // for instance during creation, is kept.
    if (m_pViewActive == nullptr)
        m_pViewActive = m_pViewFirst;

    if (bMakeVisible) {
        // The initial update goes out before ActivateFrame, so the views have had it by the time
        // the frame is shown.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        // The application's start-up show command applies once, to the main frame. Resetting it to
        // -1 makes a later call fall back on the frame's current state.
        if (pApp != nullptr && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    // The title comes last because it includes m_nWindow, which the recount of the document's
    // frames can change.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (m_hWnd == nullptr)
        return;
    // -1 asks for whatever makes the frame visible: a hidden frame is shown normally and a
    // minimised one restored. Otherwise it stays -1 and the frame is only raised.
    if (nCmdShow == -1) {
        if (m_hWnd->isHidden())
            nCmdShow = SW_SHOWNORMAL;
        else if (m_hWnd->isMinimized())
            nCmdShow = SW_RESTORE;
    }
    const auto raise = [this, nCmdShow] {
        // The listed commands leave the stacking order alone; any other value, -1 included, brings
        // the frame to the front.
        switch (nCmdShow) {
        case 0:
        case 4:
        case 6:
        case 7:
        case 8:
            return;
        default:
            m_hWnd->raise();
        }
    };
    raise();
    // A value still at -1 means the frame is already visible and not minimised, so the raise above
    // was enough. Otherwise the frame is raised again once ShowWindow has changed its state.
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        raise();
    }
}

// ---------------------------------------------------------------- bars and layout

CWnd* CFrameWnd::GetMessageBar()
{
    if (m_hWnd == nullptr)
        return nullptr;
    return GetDescendantWindow(int(AFX_IDW_STATUS_BAR), TRUE);
}

CStatusBarMac* CFrameWnd::GetStatusBar(int nPanes)
{
    // The bar is made on first use. nPanes counts only then; an existing bar is returned with the
    // panes it has.
    if (m_pStatusBar != nullptr && m_pStatusBarWidget != nullptr)
        return m_pStatusBar;
    m_pStatusBar = new CStatusBarMac;
    m_pStatusBarWidget = m_pStatusBar;
    m_pStatusBar->Create(this, nPanes);
    return m_pStatusBar;
}

CScrollBar* CFrameWnd::CreateFrameScrollBar(DWORD dwStyle)
{
    CScrollBar** ppBar = nullptr;
    UINT nID = 0;
    DWORD dwBarStyle = 0;
    // dwStyle must be exactly one of the two styles; a combination of both matches neither branch
    // and yields null.
    if (dwStyle == WS_HSCROLL) {
        ppBar = &m_pHorzScrollBar;
        nID = 1;
    } else if (dwStyle == WS_VSCROLL) {
        ppBar = &m_pVertScrollBar;
        nID = 2;
        dwBarStyle = SBS_VERT;
    } else {
        return nullptr;
    }
    // A second call for the same direction replaces the bar, so pointers returned earlier for it
    // become invalid.
    delete *ppBar;
    *ppBar = new CScrollBar;
    (*ppBar)->Create(WS_CHILD | WS_VISIBLE | dwBarStyle, CRect(0, 0, 30, 30), this, nID);
    return *ppBar;
}

CScrollBar* CFrameWnd::GetFrameScrollBar(int nBar) const
{
    return nBar == SB_VERT ? m_pVertScrollBar : (nBar == SB_HORZ ? m_pHorzScrollBar : nullptr);
}

void CFrameWnd::RecalcLayout(BOOL bNotify)
{
    // Keeps a layout request that arises inside RepositionBars from starting a second layout
    // within the first.
    if (m_bInRecalcLayout)
        return;
    if (m_pViewFirst != nullptr && m_hWnd != nullptr) {
        CRect client;
        GetClientRect(&client);
        // Only pieces that sit directly on the frame's widget are placed here;
        // a view's scroll area lays out its own bars.
        const auto place = [this](CWnd* pPiece, int x, int y, int cx, int cy) {
            QWidget* pWidget = pPiece != nullptr ? pPiece->GetSafeHwnd() : nullptr;
            if (pWidget != nullptr && pWidget->parentWidget() == m_hWnd)
                pWidget->setGeometry(x, y, cx, cy);
        };
        // Each piece takes its strip from what the earlier ones left, so the order matters. With
        // all three bars in an 800 by 600 client area, the status bar gets (0, 580) at 785 by 20,
        // the vertical bar (785, 0) at 15 by 565, the horizontal bar (0, 565) at 785 by 15, and
        // the view 785 by 565. The strip is deducted even when place leaves a piece alone.
        if (m_pStatusBar != nullptr && m_pStatusBarWidget != nullptr) {
            place(m_pStatusBar, 0, client.bottom - 20, client.right - 15, 20);
            client.bottom -= 20;
        }
        if (m_pVertScrollBar != nullptr) {
            place(m_pVertScrollBar, client.right - 15, client.top, 15, client.bottom - client.top - 15);
            client.right -= 15;
        }
        if (m_pHorzScrollBar != nullptr) {
            place(m_pHorzScrollBar, 0, client.bottom - 15, client.right, 15);
            client.bottom -= 15;
        }
        place(m_pViewFirst, client.left, client.top, client.right, client.bottom);
    }
    // This layout also settles a pending one, so the idle refresh need not repeat it.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    m_bInRecalcLayout = TRUE;
    // There are no docked control bars: repositioning them leaves the client area as it is.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, 0, nullptr, &m_rectBorder, bNotify);
    m_bInRecalcLayout = FALSE;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    // Id 0 names no bar; without this check a bar whose own id is 0 would match.
    if (nID == 0)
        return nullptr;
    POSITION pos = m_listControlBars.GetHeadPosition();
    while (pos != nullptr) {
        // The list hands back untyped pointers, so it may hold only pointers stored as
        // CControlBar, as AddControlBar stores them. The const_cast serves GetNext, which here
        // only advances pos.
        auto* pBar = static_cast<CControlBar*>(const_cast<CPtrList&>(m_listControlBars).GetNext(pos));
        if (pBar != nullptr && UINT(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    }
    return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // Null and a bar already listed are ignored, so a bar appears once. The list does not own its
    // bars: the frame's destructor does not delete them.
    if (pBar != nullptr && m_listControlBars.Find(pBar) == nullptr)
        m_listControlBars.AddTail(pBar);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == nullptr)
        return FALSE;
    // Toggles from what is on screen now and without delay; FALSE is returned only when no listed
    // bar has the id.
    ShowControlBar(pBar, pBar->IsWindowVisible() ? FALSE : TRUE, FALSE);
    return TRUE;
}

void CFrameWnd::OnBarCheckCommand(UINT nID)
{
    OnBarCheck(nID);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (pBar == nullptr)
        return;
    // The docking frame can be a different frame from this one; it is the one whose layout is
    // renewed or marked for idle work.
    CFrameWnd* pDockingFrame = pBar->GetDockingFrame();
    const CSize size = pBar->CalcFixedLayout(FALSE, TRUE);
    if (QWidget* pWidget = pBar->GetSafeHwnd(); pWidget != nullptr && size.cx > 0 && size.cy > 0)
        pWidget->resize(size.cx, size.cy);
    if (bDelay) {
        // A delayed command leaves the widget's visibility and m_bVisible unchanged; it only
        // records the wish on the bar and marks the docking frame.
        pBar->DelayShow(bShow);
        if (pDockingFrame != nullptr)
            pDockingFrame->m_nIdleFlags |= idleNotify | idleLayout;
        return;
    }
    // An immediate command overrides a delayed one that is still waiting.
    pBar->m_nDelayedShow = -1;
    if (QWidget* pWidget = pBar->GetSafeHwnd())
        pWidget->setVisible(bShow != FALSE);
    pBar->m_bVisible = bShow;
    // Hiding a bar that no dock bar holds triggers no new layout; showing one does.
    if (pDockingFrame != nullptr && (bShow || pBar->m_pDockBar != nullptr))
        pDockingFrame->RecalcLayout(FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    CWnd* pBar = GetControlBar(pCmdUI->m_nID);
    // The status bar is created by GetStatusBar without entering the control bar list, so it is
    // looked up among the frame's descendants instead.
    if (pBar == nullptr && pCmdUI->m_nID == AFX_IDW_STATUS_BAR)
        pBar = GetMessageBar();
    if (pBar == nullptr) {
        // No bar has this id here, so the next target in the route gets the chance to set the
        // state.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsWindowVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    switch (pCmdUI->m_nID) {
    case kKeyCapsLock:
    case kKeyNumLock:
    case kKeyScrollLock:
    case kKeyOverwrite:
        // Toggle keys have no state that Qt reports: the indicators stay off.
        pCmdUI->Enable(FALSE);
        break;
    default:
        pCmdUI->ContinueRouting();
        break;
    }
}

// ---------------------------------------------------------------- titles and menus

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without this style the window keeps the plain title that Create gave it.
    if ((m_dwFrameStyle & FWS_ADDTOTITLE) == 0)
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != nullptr)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName)
{
    CString strName;
    if (lpszDocName != nullptr) {
        strName = lpszDocName;
        // For window number 2, document "Plan" and frame title "Viewer", the result is "Plan:2 -
        // Viewer" with FWS_PREFIXTITLE and "Viewer - Plan:2" without. A number of 0 adds no
        // suffix, and a null name leaves "Viewer" alone. m_strTitle itself is not changed, so
        // repeated calls do not pile up.
        if (m_nWindow > 0) {
            CString strNumber;
            strNumber.Format(":%d", m_nWindow);
            strName += strNumber;
        }
    }
    CString strText;
    if ((m_dwFrameStyle & FWS_PREFIXTITLE) != 0) {
        if (lpszDocName != nullptr) {
            strText = strName;
            strText += " - ";
        }
        strText += m_strTitle;
    } else {
        strText = m_strTitle;
        if (lpszDocName != nullptr) {
            strText += " - ";
            strText += strName;
        }
    }
    if (m_hWnd != nullptr)
        m_hWnd->setWindowTitle(strText.ToQString());
}

void CFrameWnd::OnUpdateFrameMenu(void*) {}

void* CFrameWnd::GetDefaultAccelerator()
{
    CDocument* pDocument = GetActiveDocument();
    if (pDocument != nullptr) {
        // The document's own table takes precedence; the frame's serves when there is no active
        // document or it has none.
        if (void* hAccel = pDocument->GetDefaultAccelerator())
            return hAccel;
    }
    return m_hAccelTable;
}

void CFrameWnd::DelayUpdateFrameMenu(void* hMenuAlt)
{
    // Only the latest menu is remembered: several calls before the next idle refresh lead to one
    // OnUpdateFrameMenu.
    m_hMenuAlt = hMenuAlt;
    m_nIdleFlags |= idleMenu;
}

void CFrameWnd::NotifyMainFrameOfActivation()
{
    // Does something only when the main window is an MDI frame, which then takes over the menu for
    // this frame's resource id and shows its status bar.
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (pMainFrame == nullptr)
        return;
    pMainFrame->RebuildMenuBar(m_nIDHelp);
    if (m_pStatusBar != nullptr && m_pStatusBarWidget != nullptr)
        pMainFrame->ShowStatusBar(m_pStatusBar);
}

// ---------------------------------------------------------------- prompts and idle work

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage = GetCommandStrings(nID).first;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    const UINT nIDLast = m_nIDLastMessage;
    UINT nID = UINT(wParam);
    if (CWnd* pMessageBar = GetMessageBar()) {
        CString strMessage;
        if (lParam != 0) {
            // A text passed in lParam takes precedence over the id. When both are 0 the message
            // stays empty and clears the pane.
            strMessage = reinterpret_cast<LPCSTR>(lParam);
        } else if (nID != 0) {
            // The replaced id is also the one recorded below, so the tracking fields match the
            // text on display.
            if (nID == kCloseProcMessage && m_lpfnCloseProc != nullptr)
                nID = kCloseProcPrompt;
            GetMessageString(nID, strMessage);
        }
        if (auto* pStatusBar = dynamic_cast<CStatusBarMac*>(pMessageBar))
            pStatusBar->SetPaneText(0, strMessage, TRUE);
        else
            pMessageBar->SetWindowText(strMessage);
        // The message bar may sit in another frame; its record has to follow too, or it would name
        // a prompt no longer shown.
        if (CFrameWnd* pBarFrame = pMessageBar->GetParentFrame()) {
            pBarFrame->m_nIDLastMessage = nID;
            pBarFrame->m_nIDTracking = nID;
        }
    }
    m_nIDLastMessage = nID;
    m_nIDTracking = nID;
    // Returns the id shown before, which lets a caller put the old prompt back.
    return LRESULT(nIDLast);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMessage(WPARAM, LPARAM)
{
    OnIdleUpdateCmdUI();
    return 0;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    if ((m_nIdleFlags & idleMenu) != 0) {
        m_nIdleFlags &= ~idleMenu;
        OnUpdateFrameMenu(m_hMenuAlt);
    }
    if ((m_nIdleFlags & idleTitle) != 0)
        OnUpdateFrameTitle(TRUE);
    if ((m_nIdleFlags & idleLayout) != 0) {
        // The notify bit is read as the argument before RecalcLayout clears it together with the
        // layout bit.
        RecalcLayout((m_nIdleFlags & idleNotify) != 0 ? TRUE : FALSE);
        UpdateWindow();
    }
    // Clears everything, including marks set while the steps above ran; those do not carry over to
    // the next idle round.
    m_nIdleFlags = 0;
}

void CFrameWnd::OnSysCommand(UINT nID, LPARAM)
{
    if (nID == kSysMaximize)
        ShowWindow(SW_SHOWMAXIMIZED);
    else if (nID == kSysRestore)
        ShowWindow(SW_RESTORE);
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0) {
        // Commands and frames get separate number ranges for help: a tracked id 0xE100 becomes
        // 0x1E100, while resource id 0x80 becomes 0x20080. The idle and help mode prompts are not
        // topics, so they lead to the frame's own help.
        if (m_nIDTracking != 0 && m_nIDTracking != AFX_IDS_IDLEMESSAGE && m_nIDTracking != AFX_IDS_HELPMODEMESSAGE)
            lParam = LPARAM(m_nIDTracking) + 0x10000;
        else
            lParam = LPARAM(m_nIDHelp) + 0x20000;
    }
    if (lParam == 0)
        return FALSE;
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelpInternal(DWORD_PTR(lParam), 1);
    return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp != 0 ? LRESULT(m_nIDHelp) + 0x20000 : 0;
}

// ---------------------------------------------------------------- commands

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Lives until the method returns, so the frame stays the routing frame for all three targets,
    // whichever return is taken.
    CPushRoutingFrame routing(this);
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CFrameWnd* pTopFrame = GetTopLevelFrame();
    const UINT nID = LOWORD(DWORD_PTR(wParam));
    // In help mode, commands without a control behind them (lParam 0) are swallowed as handled,
    // except the ids from ID_CONTEXT_HELP to ID_DEFAULT_HELP. Messages from controls still go
    // through.
    if (pTopFrame != nullptr && pTopFrame->m_bHelpMode && lParam == 0
        && (nID < ID_CONTEXT_HELP || nID > ID_DEFAULT_HELP))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- handlers

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE)
        NotifyMainFrameOfActivation();

    // A derived frame can name another frame as active, whose view is then the one to tell; this
    // frame's own active view is the fallback.
    CFrameWnd* pActiveFrame = GetActiveFrame();
    CView* pActiveView = pActiveFrame != nullptr ? pActiveFrame->GetActiveView() : m_pViewActive;
    if (pActiveView == nullptr)
        pActiveView = m_pViewActive;
    if (pActiveView != nullptr) {
        // A minimised frame does not change the view's activation, but OnActivateFrame is called
        // in either case.
        if (!bMinimized) {
            CView* pPassed = nState != WA_INACTIVE ? pActiveView : nullptr;
            pActiveView->OnActivateView(nState != WA_INACTIVE ? TRUE : FALSE, pPassed, pPassed);
        }
        pActiveView->OnActivateFrame(nState, this);
    }
}

void CFrameWnd::OnClose()
{
    // Runs before the document is asked, so it has already happened even when the close is refused
    // below.
    if (m_lpfnCloseProc != nullptr)
        m_lpfnCloseProc(this);

    CDocument* pDocument = GetActiveDocument();
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
        return; // the frame stays open

    if (IsMainFrame()) {
        CWinApp* pApp = AfxGetApp();
        // With no active document, nothing has been asked about unsaved work yet, so the
        // application asks here and can still stop the close.
        if (pDocument == nullptr && pApp != nullptr && !pApp->SaveAllModified())
            return;
        // From here on nothing cancels the close. The application is hidden first, the documents
        // are closed while the frame's widget still exists, and ExitInstance comes last.
        if (pApp != nullptr)
            pApp->HideApplication();
        if (pApp != nullptr)
            pApp->CloseAllDocuments(FALSE);
        Default(); // the widget closes
        if (pApp != nullptr)
            pApp->ExitInstance();
        return;
    }

    // The document goes with its last frame. If it has views in frames A and B, closing A finds
    // B's view and destroys only A; closing B then finds no other and closes the document. Without
    // m_bAutoDelete the document is left alone and just the frame goes.
    if (pDocument != nullptr && pDocument->m_bAutoDelete) {
        BOOL bOtherFrame = FALSE;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr) {
            CView* pView = pDocument->GetNextView(pos);
            if (pView->GetOwningFrame() != this) {
                bOtherFrame = TRUE;
                break;
            }
        }
        if (!bOtherFrame) {
            pDocument->OnCloseDocument(); // destroys this frame too
            // The frame may already be deleted at this point, so no member may be used after the
            // call.
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    // bEnding is FALSE when the session end was called off. Other frames do nothing, so the
    // application is shut down once.
    if (!bEnding || !IsMainFrame())
        return;
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->CloseAllDocuments(TRUE);
        pApp->ExitInstance();
    }
}

BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp* pApp = AfxGetApp();
    // Only the main frame can hold up the end of the session; any other frame agrees at once.
    if (IsMainFrame() && pApp != nullptr)
        return pApp->SaveAllModified();
    return TRUE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != 1) // not minimised
        RecalcLayout(TRUE);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    Default();
    return TRUE;
}

void CFrameWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CFrameWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CFrameWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive)
{
    return CWnd::OnNcActivate(bActive);
}

void CFrameWnd::OnEnterIdle(UINT, CWnd*) {}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, QWidget*)
{
    CFrameWnd* pTopFrame = GetTopLevelFrame();
    if (nFlags == 0xFFFF) {
        // With these flags the menu has closed, so the prompt returns to the idle text, or to the
        // help text in help mode.
        m_nIDTracking = m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
    } else if (nItemID == 0 || (nFlags & 0x0810) != 0) {
        m_nIDTracking = 0;
    } else if (nItemID >= 0xF000 && nItemID < 0xF1F0) {
        // Sixteen neighbouring ids share one prompt because the low four bits are dropped: 0xF020
        // gives 0xEF02, and the last id, 0xF1EF, gives 0xEF1E. The branch below uses the next
        // number, 0xEF1F, for ids from 0xFF00 up.
        m_nIDTracking = ((nItemID - 0xF000) >> 4) + 0xEF00;
    } else if (nItemID >= 0xFF00) {
        m_nIDTracking = 0xEF1F;
    } else {
        m_nIDTracking = nItemID;
    }
    // The pane is rewritten only when the id differs from the one last shown, so moving within one
    // item causes no repaint.
    if (m_nIDTracking != m_nIDLastMessage && pTopFrame != nullptr)
        OnSetMessageString(m_nIDTracking, 0);
}

} // namespace qv
