// Window objects: CWnd wraps a QWidget handle, and the widget leads back to its
// window object through the "CWnd" property. This header holds the window
// object with its creation, attachment and destruction, its child-control map,
// its relations to other windows, the installation of its Qt event filters,
// the handler operations every window class inherits, and message dispatch.
// Qt events reach the handlers through the window's event filters
// (QtEventBridge.h); messages the program sends itself go through WindowProc
// and the message maps (window-message map entries: MsgDispatch.h).
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>

#include <initializer_list>
#include <map>
#include <memory>

class QAbstractScrollArea;
class QObject;
class QPaintEvent;
class QPainter;
class QWidget;

namespace qv {

class CDC;
class CDataExchange;
class CFont;
class CFrameWnd;
class CListBox;
class CMenu;
class CRgn;
class CScrollBar;
class CCursor;
class CWnd;
class CWndTimer;
class Qt2MfcEventFilter;
struct CCreateContext;
struct COMPAREITEMSTRUCT;
struct DELETEITEMSTRUCT;
struct DRAWITEMSTRUCT;
struct SCROLLINFO;

// Brush handle a control-colour handler answers with.
using HBRUSH = void*;

// A window message as the Win32 interface passes it around.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// What CreateEx hands to PreCreateWindow and OnCreate.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    void* hInstance = nullptr;
    UINT_PTR hMenu = 0; // the window's id
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0; // 1 for a menu item
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    DWORD_PTR itemData = 0;
};

// Window messages the library itself names.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_MDIACTIVATE = 0x0222;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
inline constexpr UINT WM_USER = 0x0400;

// Hit-test codes.
inline constexpr int HTERROR = -2;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTBOTTOM = 15;

// The vertical-resize cursor shown on a window's bottom border.
inline constexpr UINT IDC_SIZENS = 32645;

// Window flag: the window runs a modal loop.
inline constexpr DWORD WF_CONTINUEMODAL = 0x0010;

// An owned object of a class defined in another unit: the deleter comes from
// where the object was made, so that the owner needs no complete type.
template <typename T>
using OwningPtr = std::unique_ptr<T, void (*)(T*)>;

template <typename T>
OwningPtr<T> MakeOwningPtr(T* pObject)
{
    return OwningPtr<T>(pObject, [](T* p) { delete p; });
}

// Services that window-layer units built apart from the window objects provide
// to them: control classes, the command probe and the thread object. Each unit fills in its entries when it comes
// into being; a null entry means the service is not there, and the caller
// takes the fallback named with the entry.
struct WndLayerHooks {
    // The control behind a window object, when it is one; null otherwise or
    // when the control classes are not there.
    CScrollBar* (*pfnAsScrollBar)(CWnd* pWnd) = nullptr;
    CListBox* (*pfnAsListBox)(CWnd* pWnd) = nullptr;
    // Makes the QScrollBar of a scroll-bar control the horizontal or vertical
    // bar of a scroll area and sends its scroll actions to pTarget's
    // OnHScroll or OnVScroll. Without it the area keeps its own bars.
    void (*pfnInstallScrollBar)(QAbstractScrollArea* pArea, CScrollBar* pBar, BOOL bVertical, CWnd* pTarget) = nullptr;

    // Whether the command-update handler of pTarget leaves command nID
    // enabled. Without it every command counts as enabled.
    BOOL (*pfnIsCommandEnabled)(CCmdTarget* pTarget, UINT nID) = nullptr;

    // Lets the application's thread object forget a window that is being
    // destroyed (its main and active window pointers).
    void (*pfnForgetThreadWindow)(CWnd* pWnd) = nullptr;
};
WndLayerHooks& AfxGetWndLayerHooks();

// The control classes register the wrapper class GetDlgItem builds for a
// widget of their kind that has no window object yet. 'Wdgt' widgets get a
// plain CWnd; kinds without a registered wrapper give no wrapper. Returns the
// factory registered for the kind before.
using ControlWrapperFactory = CWnd* (*)();
ControlWrapperFactory AfxRegisterControlWrapper(DWORD nKind, ControlWrapperFactory pfnCreate);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // Attaches hWnd at once unless it is one of the z-order markers.
    explicit CWnd(HWND hWnd);
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    // The z-order placements SetWindowPos takes (handles 0, 1, -1 and -2).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Expires when this object is destroyed. A widget that draws the window
    // may outlive it (its deletion waits for the event loop, or a dialog's
    // member window goes before the dialog's widgets), so it keeps this
    // beside the pointer and stops drawing once it has expired.
    std::weak_ptr<const void> GetLifetime() const { return m_pLifetime; }

    // ------------------------------------------------------- handle lookup
    // The window object stored on the widget; null for a null handle, a
    // marker or a widget without one. No wrapper is made.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetFocus();
    // The window holding the mouse capture (no Qt grab is made).
    static CWnd* GetCapture();
    // Makes this window the capture window; returns the previous one.
    CWnd* SetCapture();
    static const MSG* GetCurrentMessage();

    // ------------------------------------------------------- attachment
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    void SetHandleProperty();
    void ClearHandleProperty();

    // ------------------------------------------------------- children
    // The child window of control id nID: from the child map, else a wrapper
    // made for the control widget (a temporary one, deleted with this
    // window's children). Null when there is no such control or no wrapper
    // class for its kind.
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    CWnd* GetDlgItemFromMap(int nID) const;
    static void AddChildWindow(CWnd* pParent, int nID, CWnd* pChild);
    void RemoveChildWindow(CWnd* pChild);
    int GetChildWindowId(CWnd* pChild) const;
    void DestroyChildWindows();
    static CWnd* GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm);
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    BOOL PreTranslateInput(MSG* pMsg);

    // ------------------------------------------------------- identity and relations
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetParent() const { return m_pParentWnd; }
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    // The nearest ancestor window that is a frame (CFrameWnd is complete
    // wherever the answer is used as one).
    template <typename TFrame = CFrameWnd>
    TFrame* GetParentFrame() const
    {
        return static_cast<TFrame*>(FindParentFrameWnd());
    }
    CWnd* FindParentFrameWnd() const;
    CWnd* GetTopLevelParent() const;
    template <typename TFrame = CFrameWnd>
    TFrame* GetTopLevelFrame() const
    {
        return static_cast<TFrame*>(FindTopLevelFrameWnd());
    }
    CWnd* FindTopLevelFrameWnd() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetLastActivePopup() const;
    BOOL IsTopParentActive() const;

    // ------------------------------------------------------- events
    // Listens for the given Qt event types on pWidget (the handle when null):
    // one filter per widget, created the first time; later calls add types.
    void InstallEventFilter(const int* pTypesBegin, const int* pTypesEnd, QWidget* pWidget = nullptr);
    void InstallEventFilter(std::initializer_list<int> types, QWidget* pWidget = nullptr);
    // The filter this window installed on pWidget, null when none.
    Qt2MfcEventFilter* GetEventFilter(QObject* pWidget) const;
    // Lets the widget process the Qt event being handled; every default handler calls it.
    LRESULT Default();

    // Tags a widget built from a dialog form with its control id and kind; a
    // kind of 0 is detected from the widget's class.
    static void SetControlID(QObject* pObject, int nID, DWORD nKind);

    // ------------------------------------------------------- state (Win32 window operations)
    BOOL IsWindow() const { return ::qv::IsWindow(m_hWnd); }
    // Sending a message calls the window procedure.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return WindowProc(message, wParam, lParam); }

    // Geometry, visibility, painting, text, buttons, timers, scroll bars,
    // messages and data exchange; implemented with the device context and
    // timers.
    BOOL GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    QByteArray SaveWindowGeometry() const;
    BOOL RestoreWindowGeometry(const QByteArray& geometry);
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0, LPRECT lpRectParam = nullptr,
                        LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    void BringWindowToTop();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr, UINT flags = 0x0105);
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }
    void GetWindowText(CString& rString) const;
    void SetWindowText(LPCSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // The first id from nIDFirstButton to nIDLastButton whose button is
    // checked (an id without a button counts as checked); 0 when none is.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    int GetScrollPos(int nBar) const;
    int GetScrollLimit(int nBar);
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = 0);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // ------------------------------------------------------- virtual operations
    void SetEventHandled(BOOL bHandled) override;
    // Applies the cursor to the widget; nothing for a null cursor.
    virtual void SetCursor(CCursor* pCursor);
    virtual void CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd);
    virtual void PreSubclassControl();
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void GetClientRect(LPRECT lpRect) const;
    virtual void DoInvalidateRect(LPCRECT lpRect);
    virtual void DoInvalidate();
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Handlers. The defaults let the widget process the Qt event (Default);
    // those with a result answer 0 unless said otherwise.
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    virtual LRESULT OnActivateTopLevel(WPARAM wParam, LPARAM lParam);
    virtual void OnCancelMode();
    // Destroys the window.
    virtual void OnClose();
    virtual void OnContextMenu(CWnd* pWnd, CPoint point);
    // Installs the event filters; 0.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    virtual void OnDestroy();
    virtual void OnEnable(BOOL bEnable);
    virtual void OnEnterIdle(UINT nWhy, CWnd* pWho);
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual void OnParentNotify(UINT message, LPARAM lParam);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    virtual BOOL OnNcActivate(BOOL bActive);
    virtual BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    // Clears the application's pointers to this window, detaches, PostNcDestroy.
    virtual void OnNcDestroy();
    // HTCLIENT for a point on a control's client area, else HTNOWHERE.
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnNcPaint();
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnMouseLeave();
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    // The parent decides first; on the bottom border the vertical-resize cursor.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnInitMenu(CMenu* pMenu);
    virtual int OnCompareItem(int nIDCtl, COMPAREITEMSTRUCT* lpCompareItemStruct);
    virtual void OnDeleteItem(int nIDCtl, DELETEITEMSTRUCT* lpDeleteItemStruct);
    virtual void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    virtual int OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex);
    virtual int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Message dispatch through the message maps (MsgDispatch.cpp).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Views delete themselves here.
    virtual void PostNcDestroy();
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL IsFrameWnd() const;
    virtual void DestroyOrRelease();
    virtual LRESULT OnNTCtlColor(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
    virtual void OnDraw(CDC* pDC);
    // Each window class builds its widget here and stores it as control
    // widget or window widget; FALSE when it builds none.
    virtual BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                              UINT nID);

    DWORD GetControlKind() const { return m_nControlKind; }
    BOOL IsTemporary() const { return m_bTemporary ? TRUE : FALSE; }
    BOOL OwnsWidget() const { return m_bOwnsWidget ? TRUE : FALSE; }

    HWND m_hWnd = nullptr; // the widget; null when detached

protected:
    DECLARE_MESSAGE_MAP()

    CRect m_rectRestore;             // frame rectangle before ShowWindow maximised the window
    std::map<int, CWnd*> m_childWindows; // child windows by control id
    DWORD m_nControlKind = 0;        // control kind of this window, 0 for plain windows
    int m_nSubclassCount = 0;        // raised to 1 by PreSubclassControl
    CFont* m_pFont = nullptr;        // last font given to SetFont (not owned)
    OwningPtr<CDC> m_pCachedDC{nullptr, nullptr}; // the DC handed out by GetDC
    int m_nDCUseCount = 0;           // GetDC calls not yet matched by ReleaseDC
    bool m_bOwnsWidget = false;      // made by CreateEx; DestroyWindow deletes it
    QWidget* m_pControlWidget = nullptr; // the widget when this window is a control
    QWidget* m_pWindowWidget = nullptr;  // the widget itself, or a control's parent widget
    CWnd* m_pParentWnd = nullptr;    // not owned
    QWidget* m_pOwnerWidget = nullptr; // set by SetOwner; GetOwner falls back to the parent
    DWORD m_nFlags = 0;              // WF_CONTINUEMODAL while a modal loop runs
    int m_nModalResult = 0;          // the value given to EndModalLoop
    bool m_bTemporary = false;       // made by GetDlgItem; deleted with the parent's children
    // Timers by id, created on the first timer and freed when empty.
    std::unique_ptr<std::map<UINT_PTR, OwningPtr<CWndTimer>>> m_pTimers;
    std::map<QObject*, Qt2MfcEventFilter*> m_eventFilters; // owned, one per watched widget

private:
    std::shared_ptr<const void> m_pLifetime = std::make_shared<char>(0);

    BOOL IsZOrderMarkerObject() const;
    void AttachWidget(HWND hWnd, BOOL bControl);
    void RemoveEventFilterFrom(QObject* pWidget);
    void DeleteOwnedWidget(BOOL* pbResult);
    void ReleaseAllEventFilters();
};

// The window object of the mouse capture is cleared; TRUE.
BOOL ReleaseCapture();

} // namespace qv

Q_DECLARE_METATYPE(qv::CWnd*)
