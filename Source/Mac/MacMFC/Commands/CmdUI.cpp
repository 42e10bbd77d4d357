/*
 * Carries an update handler's answer to one menu item or action, and marks the frame or view that
 * is routing. DoUpdate passes the object itself to the target, whose handler calls back into
 * Enable, SetCheck, SetRadio or SetText; the m_bEnableChanged flag left by Enable decides whether
 * DoUpdate falls back on looking for a command handler. The routing scopes share the thread state
 * and must end in the reverse order of their creation.
 */
#include "Mac/MacMFC/Commands/CmdUI.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Frames/Menu.h"

#include <QAction>
#include <QString>

namespace qv {

// ---------------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu != nullptr)
            return; // an item that opens a sub-menu is never greyed
        EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pAction != nullptr) {
        m_pAction->setEnabled(bOn != FALSE);
    }
    // Set even when there is neither menu nor action, but not after the sub-menu return above.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pAction == nullptr)
        return;
    if (!m_pAction->isCheckable())
        m_pAction->setCheckable(true);
    // A nonzero value checks the action, so 2 gives the same mark as 1.
    m_pAction->setChecked(nCheck != 0);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn != FALSE ? 1 : 0);
}

void CCmdUI::SetText(const char* lpszText)
{
    if (m_pAction != nullptr)
        m_pAction->setText(QString::fromUtf8(lpszText != nullptr ? lpszText : ""));
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE; // separators and items without a command are not routed

    // Cleared first, since an object reused for several items would otherwise keep the previous
    // answer and skip the fallback.
    m_bEnableChanged = FALSE;
    const BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);

    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // Only look for a command handler; nothing is run.
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        // Enable is virtual, so a CTestCmdUI stores this answer in m_bEnabled. bResult still
        // reports the update call alone.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}

// ------------------------------------------------------------------ CTestCmdUI

void CTestCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

void CTestCmdUI::SetCheck(int) {}

void CTestCmdUI::SetRadio(BOOL) {}

void CTestCmdUI::SetText(const char*) {}

// ------------------------------------------------------------- routing scopes

CPushRoutingFrame::CPushRoutingFrame(CFrameWnd* pNewRoutingFrame)
    : m_pThreadState(AfxGetThreadState())
{
    // The old values are saved before they are overwritten, so nested scopes unwind step by step
    // to the outermost.
    m_pOldRoutingFrame = m_pThreadState->m_pRoutingFrame;
    m_pOldPushRoutingFrame = m_pThreadState->m_pPushRoutingFrame;
    m_pThreadState->m_pRoutingFrame = pNewRoutingFrame;
    m_pThreadState->m_pPushRoutingFrame = this;
}

CPushRoutingFrame::~CPushRoutingFrame()
{
    m_pThreadState->m_pRoutingFrame = m_pOldRoutingFrame;
    m_pThreadState->m_pPushRoutingFrame = m_pOldPushRoutingFrame;
}

CPushRoutingView::CPushRoutingView(CView* pNewRoutingView)
    : m_pThreadState(AfxGetThreadState())
{
    m_pOldRoutingView = m_pThreadState->m_pRoutingView;
    m_pOldPushRoutingView = m_pThreadState->m_pPushRoutingView;
    m_pThreadState->m_pRoutingView = pNewRoutingView;
    m_pThreadState->m_pPushRoutingView = this;
}

CPushRoutingView::~CPushRoutingView()
{
    m_pThreadState->m_pRoutingView = m_pOldRoutingView;
    m_pThreadState->m_pPushRoutingView = m_pOldPushRoutingView;
}

} // namespace qv
