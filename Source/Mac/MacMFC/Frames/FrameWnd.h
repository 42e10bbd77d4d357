// Frame windows: the window around a document's view (and, for the main
// window, around the document area). A frame makes its first view from the
// creation context a template hands it, keeps the active view, routes
// commands to that view, then to itself, then to the application, builds its
// caption from the document's title and its window number, and runs the
// close protocol that asks documents to save.
//
// Every frame is in one process-wide list in order of construction; the MDI
// frame finds the frame of a sub-window through it. GUI thread only.
#pragma once

#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace qv {

class CControlBar;
class CDocument;
class CStatusBarMac;
class CView;
struct CCreateContext;

// Frame styles.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
inline constexpr DWORD FWS_SNAPTOBARS = 0x00002000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Ids of the frame's parts.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_STATUS_BAR = 59393;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr UINT AFX_IDS_HELPMODEMESSAGE = 57346;

// Frame messages sent through the window procedure.
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_INITIALUPDATE = 0x0364;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_RESTORE = 9;

// Activation states of OnActivate.
inline constexpr UINT WA_INACTIVE = 0;
inline constexpr UINT WA_ACTIVE = 1;
inline constexpr UINT WA_CLICKACTIVE = 2;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The rectangle frames made by LoadFrame start with.
    static const CRect rectDefault;
    // The first frame of the process-wide list; the rest follow m_pNextFrameWnd.
    static CFrameWnd* GetFirstFrame();

    // ---------------------------------------------------------- virtual operations
    // Needs the frame's widget already attached (the main window's, or the
    // one a subclass built): FALSE without it.
    using CWnd::Create;
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = 0x00CF0000,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The title is the first line of the string-table text of nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame();
    // The prompt of a command: the status text of its string (empty without one).
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The window the prompts are shown in: the status bar under this frame.
    virtual CWnd* GetMessageBar();
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    virtual void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    virtual BOOL OnBarCheck(UINT nID);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    virtual void OnUpdateFrameMenu(void* hMenuAlt);
    virtual void* GetDefaultAccelerator();
    virtual void DelayUpdateFrameMenu(void* hMenuAlt);
    virtual LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    virtual void OnIdleUpdateCmdUI();
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    virtual void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    // ---------------------------------------------------------- operations
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // Created on the first request with nPanes panes.
    CStatusBarMac* GetStatusBar(int nPanes = 11);
    CStatusBarMac* GetExistingStatusBar() const { return m_pStatusBar; }
    // WS_HSCROLL makes a horizontal bar (id 1), WS_VSCROLL a vertical one
    // (id 2), replacing one of that kind made before; null for other values.
    CScrollBar* CreateFrameScrollBar(DWORD dwStyle);
    CScrollBar* GetFrameScrollBar(int nBar) const;
    void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;
    void AddControlBar(CControlBar* pBar);
    // The status-bar command: shows or hides the bar of that id.
    void OnBarCheckCommand(UINT nID);
    // Shows this frame's menu and status bar in the main window.
    void NotifyMainFrameOfActivation();

    // ---------------------------------------------------------- CWnd overrides
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL IsFrameWnd() const override;
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    BOOL OnNcActivate(BOOL bActive) override;
    void OnEnterIdle(UINT nWhy, CWnd* pWho) override;
    virtual void OnEndSession(BOOL bEnding);
    virtual BOOL OnQueryEndSession();
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, QWidget* hSysMenu);

    // ---------------------------------------------------------- state
    CView* m_pViewFirst = nullptr;          // the view OnCreateClient made
    CScrollBar* m_pHorzScrollBar = nullptr; // owned
    CScrollBar* m_pVertScrollBar = nullptr; // owned
    CStatusBarMac* m_pStatusBar = nullptr;  // owned, unless its widget went with the frame's widget
    QPointer<QWidget> m_pStatusBarWidget;   // the status bar's widget, to tell whether it still exists
    BOOL m_bAutoMenuEnable = TRUE;
    int m_nWindow = -1;                     // -1 not numbered, 0 the only frame, 1.. numbered
    void* m_hMenuDefault = nullptr;
    void* m_hAccelTable = nullptr;
    DWORD m_dwPromptContext = 0;
    BOOL m_bHelpMode = FALSE;
    CFrameWnd* m_pNextFrameWnd = nullptr;
    CRect m_rectBorder;
    CPtrList m_listControlBars{10};
    int m_nShowDelay = -1;
    UINT m_nIDHelp = 0;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    CView* m_pViewActive = nullptr;
    BOOL (*m_lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
    UINT m_cModalStack = 0;
    QWidget** m_phWndDisable = nullptr;
    void* m_hMenuAlt = nullptr;
    CString m_strTitle;
    BOOL m_bInRecalcLayout = FALSE;
    CRuntimeClass* m_pFloatingFrameClass = nullptr;
    UINT m_nIdleFlags = 0;
    DWORD m_dwFrameStyle = 0; // the style given to Create: frame styles are not kept by the widget

    enum IdleFlags : UINT { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

protected:
    DECLARE_MESSAGE_MAP()

    LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
    // Takes the resource id and, from its string, the title (kept when the id has none).
    void LoadTitle(UINT nIDResource);
    // Whether this frame is the application's main window.
    BOOL IsMainFrame() const;
};

} // namespace qv
