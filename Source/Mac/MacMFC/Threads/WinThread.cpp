/*
 * Ties the class library's thread object to Qt: Run enters Qt's event loop, and other methods
 * route messages and refresh command state when called. Thread messages are looked up in the
 * object's message maps, while window messages are offered to the windows. The main and active
 * window pointers are shared by these steps, and a hook clears them when their window goes. The
 * dock state's clean-up is here too.
 */
#include "Mac/MacMFC/Threads/WinThread.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QApplication>
#include <QCursor>

namespace qv {

namespace {

// A window that goes is forgotten as the thread's main or active window.
void InstallThreadHooks()
{
    AfxGetWndLayerHooks().pfnForgetThreadWindow = [](CWnd* pWnd) {
        // A window can go when there is no thread object, and then nothing needs forgetting.
        if (CWinThread* pThread = AfxGetThread()) {
            if (pThread->m_pMainWnd == pWnd)
                pThread->m_pMainWnd = nullptr;
            if (pThread->m_pActiveWnd == pWnd)
                pThread->m_pActiveWnd = nullptr;
        }
    };
}

// The comma expression runs the installation during static initialisation; the value itself
// carries no information.
const bool s_bThreadHooksInstalled = (InstallThreadHooks(), true);

// The idle command-state refresh of a window and everything under it.
void SendIdleUpdate(CWnd* pWnd)
{
    pWnd->WindowProc(WM_IDLEUPDATECMDUI, TRUE, 0);
    pWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
}

// A thread message through the maps of the thread object: TRUE when an
// entry took it.
BOOL DispatchThreadMessage(CWinThread* pThread, const MSG* pMsg)
{
    // Starts at the most derived class and follows the base maps, so a subclass's entry wins over
    // an inherited one.
    for (const AFX_MSGMAP* pMap = pThread->GetMessageMap(); pMap != nullptr; pMap = pMap->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->nSig != AfxSig_end; ++pEntry) {
            // For a registered message nSig holds the address of the variable with the message
            // number, not a signature. The test for kRegisteredMessageBase must therefore come
            // before the dereference. Registered numbers start at 0xC000.
            const bool bRegistered = pEntry->nMessage == kRegisteredMessageBase && pMsg->message > 0xBFFF
                                     && *reinterpret_cast<const UINT*>(pEntry->nSig) == pMsg->message;
            // The signature must match because the handler is called below as one taking WPARAM
            // and LPARAM; entries of another shape are passed over.
            const bool bPlain = pEntry->nMessage == pMsg->message && pEntry->nMessage != WM_COMMAND
                                && pEntry->nSig == AfxSig_l_wl;
            if (!bRegistered && !bPlain)
                continue;
            auto pfn = AfxHandlerAs<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pEntry->pfn);
            (pThread->*pfn)(pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

BOOL AfxWinThreadStartup()
{
    QV_NOT_IMPLEMENTED_HERE();
    return TRUE;
}

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
{
    QV_NOT_IMPLEMENTED_HERE();
    AFX_THREAD_STATE* pState = AfxGetThreadState();
    pState->m_nMsgCurrent = 0;
    pState->m_nMsgLast = 0;
    pState->m_ptCursorLast = CPoint(QCursor::pos());
}

CWinThread::~CWinThread()
{
    QV_NOT_IMPLEMENTED_WARN("tags: event loop message timer");
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    QApplication::exec();
    return 1;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    if (pMsg->hwnd == nullptr && DispatchThreadMessage(this, pMsg))
        return TRUE;
    // This is the active window when one is set, so the walk and the fallback below may use that
    // instead of m_pMainWnd.
    CWnd* pMainWnd = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr, pMsg))
        return TRUE;
    if (pMainWnd != nullptr) {
        CWnd* pTarget = CWnd::FromHandle(pMsg->hwnd);
        CWnd* pTopLevel = pTarget != nullptr ? pTarget->GetTopLevelParent() : nullptr;
        // A target in another top-level window doesn't pass the main window on its way up, so the
        // main window is asked here. For a target inside it the walk has already done so, and
        // asking again would handle the message twice.
        if (pTopLevel != pMainWnd && pTarget != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // Nothing is pumped by hand, since Run leaves the message loop to Qt.
    return 0;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount > 0)
        return FALSE;
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        SendIdleUpdate(m_pMainWnd);
    for (CFrameWnd* pFrame = CFrameWnd::GetFirstFrame(); pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd) {
        QWidget* pWidget = pFrame->GetSafeHwnd();
        // The main window has had its refresh above, and a frame without a widget has nothing to
        // update.
        if (pWidget == nullptr || pFrame == m_pMainWnd)
            continue;
        // m_nShowDelay holds a pending request: 0 hides the frame, a positive value is the
        // ShowWindow command, and -1 means none.
        if (pFrame->m_nShowDelay == 0)
            pWidget->hide();
        // The refresh comes before the delayed ShowWindow, so a frame appears with its command
        // state already current. A hidden frame is refreshed only while a request is pending.
        if (pWidget->isVisible() || pFrame->m_nShowDelay >= 0)
            SendIdleUpdate(pFrame);
        if (pFrame->m_nShowDelay > 0)
            pFrame->ShowWindow(pFrame->m_nShowDelay);
        // Marks the request as done, or the next idle call would hide or show the frame again.
        pFrame->m_nShowDelay = -1;
    }
    return lCount < 0 ? TRUE : FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG*)
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return 0;
}

LRESULT CWinThread::ProcessWndProcException(CException*, const MSG*)
{
    return 0;
}

BOOL CWinThread::ProcessMessageFilter(int, MSG*)
{
    return 0;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd != nullptr)
        return m_pActiveWnd;
    if (m_pMainWnd != nullptr)
        return m_pMainWnd;
    return CWnd::FromHandle(QApplication::activeWindow());
}

void CWinThread::Delete()
{
    // An object with m_bAutoDelete set must come from new, and the caller must not touch it
    // afterwards.
    if (m_bAutoDelete)
        delete this;
}

// ---------------------------------------------------------------- CDockState

IMPLEMENT_SERIAL(CDockState, CObject, 0)

CDockState::CDockState() = default;

CDockState::~CDockState()
{
    // The array stores untyped pointers, so the cast is needed for each record's destructor to
    // run; RemoveAll then drops only the pointers.
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
        delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
    m_arrBarInfo.RemoveAll();
}

} // namespace qv
