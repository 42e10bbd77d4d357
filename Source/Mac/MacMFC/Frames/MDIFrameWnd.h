// The main window's document area and its document frames. CMDIFrameWnd is
// the base of the main window: it owns no Qt widget of its own here and
// reaches the main window's QMdiArea through GetMdiArea, which the program's
// main frame supplies. CMDIChildWnd is the base of every document frame: it
// builds its own QMdiSubWindow with a content widget, hands captions and
// command routing to the main frame, and the main frame carries out the
// Window menu (tile, cascade, stacked, side by side, new window).
// The active child is always the frame of the area's active sub-window.
// GUI thread only.
#pragma once

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"

class QMdiArea;

namespace qv {

class CMDIChildWnd;
class CStatusBarMac;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // ---------------------------------------------------------- virtual operations
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, void* pWindowMenu);
    virtual void* GetWindowMenuPopup(void* hMenuBar);
    virtual void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    virtual BOOL OnMDIWindowCmd(UINT nID);
    virtual void OnWindowNew();
    // The main window's document area; null here, the program's main frame
    // answers its QMdiArea from both.
    virtual QMdiArea* GetMdiClient();
    virtual QMdiArea* GetMdiArea();
    // The main frame rebuilds its menu bar for a frame's resource id, and
    // shows a frame's status bar in place of the one it shows; nothing here.
    virtual void RebuildMenuBar(UINT nIDResource);
    virtual void ShowStatusBar(CStatusBarMac* pStatusBar);

    // ---------------------------------------------------------- operations
    // The frame of the area's active sub-window, when that is an MDI child;
    // *pbMaximized tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr);
    CRect GetMDIClientRect();
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    // The frame of the process-wide list whose widget is pWidget, or null.
    static CFrameWnd* FindFrameOfWidget(const QWidget* pWidget);
    // Tells the children of the area when its active sub-window changes;
    // done once per area.
    void WatchSubWindowActivation();

    // ---------------------------------------------------------- overrides
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CFrameWnd* GetActiveFrame() override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void DelayUpdateFrameMenu(void* hMenuAlt) override;
    void OnIdleUpdateCmdUI() override;
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The main window is not deleted with its window: its owner deletes it.
    void PostNcDestroy() override;

    // The Window menu commands as the command registry calls them.
    void OnWindowCommand(UINT nID);
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Builds the sub-window (parent: the given MDI frame, else the main
    // window; FALSE without one). The sub-window enters the document area
    // when its template shows it.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = 0x50CF0000,
                        const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                        CCreateContext* pContext = nullptr);
    virtual void MDIDestroy();
    virtual void OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, void* hMenuAlt);

    CMDIFrameWnd* GetMDIFrame() const;

    // ---------------------------------------------------------- overrides
    using CFrameWnd::Create;
    using CFrameWnd::OnUpdateFrameMenu;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL DestroyWindow() override;
    void ActivateFrame(int nCmdShow = -1) override;
    CWnd* GetMessageBar() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnSize(UINT nType, int cx, int cy) override;

    void* m_hMenuShared = nullptr;
    BOOL m_bPseudoInactive = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};

} // namespace qv
