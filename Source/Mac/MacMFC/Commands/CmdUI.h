// Command-update objects: what an update handler uses to enable, check and
// relabel a command's menu item or action, the probe that only asks whether a
// command is enabled, and the scopes that record the frame or view routing a
// command.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

class QAction;
class QWidget;

namespace qv {

class CCmdTarget;
class CFrameWnd;
class CView;
struct AFX_THREAD_STATE;

class CCmdUI {
public:
    CCmdUI() = default;

    // On a menu item (m_pMenu set) enables or greys the item at m_nIndex;
    // an item that opens a sub-menu is left alone. Otherwise enables the
    // action, when there is one.
    virtual void Enable(BOOL bOn = TRUE);
    // Checks the action (making it checkable first); nothing without one.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* lpszText);

    // Asks pTarget's update handler for m_nID. With bDisableIfNoHndler, a
    // command that no update handler enabled or disabled is enabled exactly
    // when pTarget has a handler for it. Ids 0 and 0xFFFF are not routed.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // Called by an update handler that wants the command offered to the next
    // target as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    UINT m_nID = 0;                      // the command being updated
    UINT m_nIndex = 0;                   // position of the item in m_pMenu
    QAction* m_pAction = nullptr;        // the command's action, if any
    QWidget* m_pMenu = nullptr;          // the menu holding the item, if any
    QWidget* m_pSubMenu = nullptr;       // set when the item opens a sub-menu
    BOOL m_bEnableChanged = FALSE;       // set once the handler enabled or disabled the item
    BOOL m_bContinueRouting = FALSE;     // set by a handler that lets the next target answer too
    UINT m_nIndexMax = 0;                // number of items in m_pMenu
};

// The probe: records whether the update handler enabled the command and
// touches no menu or action.
class CTestCmdUI final : public CCmdUI {
public:
    CTestCmdUI() = default;

    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(const char* lpszText) override;

    BOOL m_bEnabled = TRUE;
};

// Records the frame that routes a command for as long as the scope lasts.
class CPushRoutingFrame {
public:
    explicit CPushRoutingFrame(CFrameWnd* pNewRoutingFrame);
    ~CPushRoutingFrame();
    CPushRoutingFrame(const CPushRoutingFrame&) = delete;
    CPushRoutingFrame& operator=(const CPushRoutingFrame&) = delete;

private:
    CFrameWnd* m_pOldRoutingFrame;
    AFX_THREAD_STATE* m_pThreadState;
    CPushRoutingFrame* m_pOldPushRoutingFrame;
};

// Records the view that routes a command for as long as the scope lasts.
class CPushRoutingView {
public:
    explicit CPushRoutingView(CView* pNewRoutingView);
    ~CPushRoutingView();
    CPushRoutingView(const CPushRoutingView&) = delete;
    CPushRoutingView& operator=(const CPushRoutingView&) = delete;

private:
    CView* m_pOldRoutingView;
    AFX_THREAD_STATE* m_pThreadState;
    CPushRoutingView* m_pOldPushRoutingView;
};

} // namespace qv
