// Shared helpers of the window-layer tests: a window class that builds a plain
// widget, the application's main window for a scope, and the deletion of
// widgets scheduled with deleteLater.
#pragma once

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace qv::test {

// Runs the deletions that deleteLater scheduled.
inline void FlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window whose CreateWidget builds a TWidget: a window-like widget without
// control kind, a control widget with one.
template <typename TWidget = QWidget>
class CTestWidgetWnd : public CWnd {
public:
    explicit CTestWidgetWnd(DWORD nKind = 0) { m_nControlKind = nKind; }

    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD, LPCSTR, UINT) override
    {
        auto* pWidget = new TWidget(pParentWidget);
        pWidget->setGeometry(rect.ToQRect());
        if (m_nControlKind != 0)
            m_pControlWidget = pWidget;
        else
            m_pWindowWidget = pWidget;
        return TRUE;
    }
};

// Makes pMainWnd the application's main window for the life of the scope.
class CMainWindowScope {
public:
    explicit CMainWindowScope(CWnd* pMainWnd) : m_pOldMainWnd(AfxGetModuleState()->m_pMainWnd)
    {
        AfxGetModuleState()->m_pMainWnd = pMainWnd;
    }
    ~CMainWindowScope() { AfxGetModuleState()->m_pMainWnd = m_pOldMainWnd; }
    CMainWindowScope(const CMainWindowScope&) = delete;
    CMainWindowScope& operator=(const CMainWindowScope&) = delete;

private:
    CWnd* m_pOldMainWnd;
};

// One main window for the whole test program. The command registry makes
// the first main window it sees the parent of its actions, so tests share
// one that lives as long as the process instead of taking the actions down
// with a window of their own.
inline CWnd* SharedMainWindow()
{
    static CWnd* s_pMainWnd = [] {
        auto* pWnd = new CWnd;
        pWnd->Attach(new QWidget);
        return pWnd;
    }();
    return s_pMainWnd;
}

} // namespace qv::test
