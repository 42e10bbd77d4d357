// Window messages in message maps: the signature codes that say how a window
// message is unpacked for its handler, the map-entry macros of the window
// handlers, and the process-wide lookup cache of CWnd::OnWndMsg.
//
// A handler is stored under the common member type and called back with the
// arguments of its entry's code; handlers whose pointer arguments differ in
// type only (the owner-draw records, the creation record) share one code.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

// Signature codes of window-message entries (commands use 16 and 53 to 64,
// CmdTarget.h). Argument notation: w and l are wParam and lParam; Lo and Hi
// their 16-bit halves.
enum AfxWndSig : UINT {
    AfxSig_i_D = 1,       // int (CDC* from w)
    AfxSig_b_b = 2,       // BOOL (BOOL w)
    AfxSig_b_u = 3,       // BOOL (UINT w)
    AfxSig_i_W = 4,       // int (WPARAM)
    AfxSig_i_Www = 5,     // int (CWnd* from w, UINT lLo, UINT lHi)
    AfxSig_i_Wl = 6,      // int (CWnd* from w, LPARAM)
    AfxSig_i_p = 7,       // int (void* from l)
    AfxSig_h_DWw = 8,     // HBRUSH (CDC*, CWnd*, UINT) from the control-colour record at l
    AfxSig_h_Dw = 9,      // HBRUSH (CDC*, UINT) from the record at l (reflected)
    AfxSig_i_wLw = 10,    // int (UINT wLo, CListBox* from l, UINT wHi)
    AfxSig_i_ww = 11,     // int (UINT wLo, UINT wHi)
    AfxSig_i_Www2 = 12,   // as 5
    AfxSig_i_CS = 13,     // int (CREATESTRUCT* from l)
    AfxSig_l_wl = 14,     // LRESULT (WPARAM, LPARAM)
    AfxSig_l_wwM = 15,    // LRESULT (UINT wLo, UINT wHi, CMenu*)
    AfxSig_v_w = 17,      // void (UINT_PTR w)
    AfxSig_v_wl = 18,     // void (UINT w, UINT l)
    AfxSig_v_ww = 19,     // void (UINT wLo, UINT wHi)
    AfxSig_v_ii = 20,     // void (int lLo, int lHi), signed
    AfxSig_v_www = 21,    // void (UINT w, UINT lLo, UINT lHi)
    AfxSig_v_wii = 22,    // void (UINT w, int lLo, int lHi)
    AfxSig_v_wW = 23,     // void (UINT w, CWnd* from l)
    AfxSig_b_b2 = 24,     // as 2
    AfxSig_u_u = 25,      // UINT (UINT w)
    AfxSig_i_v = 26,      // int ()
    AfxSig_v_ul = 27,     // void (UINT w, LPARAM)
    AfxSig_v_bWW = 28,    // void (BOOL l is this window, CWnd* from l, CWnd* from w)
    AfxSig_v_D = 29,      // void (CDC* from w)
    AfxSig_v_M = 30,      // void (CMenu*)
    AfxSig_v_Mww = 31,    // void (CMenu*, UINT lLo, UINT lHi)
    AfxSig_v_W = 32,      // void (CWnd* from w)
    AfxSig_v_Wl = 33,     // void (CWnd* from l)
    AfxSig_v_Www = 34,    // void (CWnd* from w, UINT lLo, UINT lHi)
    AfxSig_v_Wp = 35,     // void (CWnd* from w, CPoint from l)
    AfxSig_v_WL = 36,     // void (CWnd* from w, LPARAM)
    AfxSig_l_v = 37,      // LRESULT ()
    AfxSig_v_wWb = 38,    // void (UINT wLo, CWnd* from l, BOOL wHi)
    AfxSig_v_wwS = 39,    // void (UINT wLo, UINT wHi, CScrollBar* from l), halves signed
    AfxSig_v_ii2 = 40,    // void (int wLo, int wHi), signed
    AfxSig_v_p = 41,      // void (void* from l)
    AfxSig_v_wp = 42,     // void (UINT w, void* from l)
    AfxSig_OWNERDRAW = 43, // void (int w, void* from l); the result is always 1
    AfxSig_i_ip = 44,     // int (int w, void* from l)
    AfxSig_l_p = 45,      // LRESULT (CPoint from l), passed on as UINT
    AfxSig_u_v = 46,      // UINT ()
    AfxSig_v_wp2 = 47,    // as 42
    AfxSig_v_p2 = 48,     // as 41
    AfxSig_v_wwl = 49,    // void (UINT wLo, UINT wHi, LPARAM)
    AfxSig_v_up = 50,     // void (UINT w, CPoint from l)
    AfxSig_OWNERDRAW2 = 51, // as 43
    AfxSig_b_wsp = 52,    // BOOL (UINT wLo, short wHi, CPoint unsigned halves of l); 0 leaves the message unhandled
    AfxSig_l_v_EX = 65,   // LRESULT (); a non-zero result leaves the message unhandled
};

// Registered messages (numbers from 0xC000) sit in maps under this number.
inline constexpr UINT kRegisteredMessageBase = 0xC000;
// Reflected control-colour message.
inline constexpr UINT WM_REFLECT_CTLCOLOR = WM_REFLECT_BASE + WM_CTLCOLOR;

// The record behind lParam of WM_CTLCOLOR and its reflected form.
struct AFX_CTLCOLOR {
    HWND hWnd = nullptr; // the control
    HDC hDC = nullptr;
    UINT nCtlType = 0;
};

// Whether the dispatch cache holds a valid slot for a message looked up from
// pMap (the map of the window's class), and the entry found then (null when
// the chain has none).
BOOL AfxPeekDispatchCache(UINT nMsg, const AFX_MSGMAP* pMap, const AFX_MSGMAP_ENTRY** ppEntry);

} // namespace qv

// -------------------------------------------------------------- map macros
// ON_MESSAGE(WM_USER + 1, OnMyMessage) with LRESULT OnMyMessage(WPARAM, LPARAM).

#define QV_WNDMSG_ENTRY(message, sig, pfnType, memberFxn)                          \
    {::qv::UINT(message), 0, 0, 0, ::qv::sig, ::qv::AfxStoreHandler(static_cast<pfnType>(&ThisClass::memberFxn))},

#define ON_MESSAGE(message, memberFxn)                                              \
    QV_WNDMSG_ENTRY(message, AfxSig_l_wl, ::qv::LRESULT (::qv::CCmdTarget::*)(::qv::WPARAM, ::qv::LPARAM), memberFxn)
// The entry refers to the variable that holds the registered message number.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                          \
    {::qv::kRegisteredMessageBase, 0, 0, 0, reinterpret_cast<::qv::UINT_PTR>(&(nMessageVariable)),                \
     ::qv::AfxStoreHandler(static_cast<::qv::LRESULT (::qv::CCmdTarget::*)(::qv::WPARAM, ::qv::LPARAM)>(          \
         &ThisClass::memberFxn))},

#define QV_PFN_WND(result, ...) result (::qv::CWnd::*)(__VA_ARGS__)

#define ON_WM_CREATE()                                                              \
    QV_WNDMSG_ENTRY(::qv::WM_CREATE, AfxSig_i_CS, QV_PFN_WND(int, ::qv::LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE()                                                            \
    QV_WNDMSG_ENTRY(::qv::WM_NCCREATE, AfxSig_i_CS, QV_PFN_WND(::qv::BOOL, ::qv::LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() QV_WNDMSG_ENTRY(::qv::WM_DESTROY, AfxSig_vv, QV_PFN_WND(void), OnDestroy)
#define ON_WM_NCDESTROY() QV_WNDMSG_ENTRY(::qv::WM_NCDESTROY, AfxSig_vv, QV_PFN_WND(void), OnNcDestroy)
#define ON_WM_CLOSE() QV_WNDMSG_ENTRY(::qv::WM_CLOSE, AfxSig_vv, QV_PFN_WND(void), OnClose)
#define ON_WM_PAINT() QV_WNDMSG_ENTRY(::qv::WM_PAINT, AfxSig_vv, QV_PFN_WND(void), OnPaint)
#define ON_WM_NCPAINT() QV_WNDMSG_ENTRY(::qv::WM_NCPAINT, AfxSig_vv, QV_PFN_WND(void), OnNcPaint)
#define ON_WM_CANCELMODE() QV_WNDMSG_ENTRY(::qv::WM_CANCELMODE, AfxSig_vv, QV_PFN_WND(void), OnCancelMode)
#define ON_WM_MOUSELEAVE() QV_WNDMSG_ENTRY(::qv::WM_MOUSELEAVE, AfxSig_vv, QV_PFN_WND(void), OnMouseLeave)
#define ON_WM_SIZE() QV_WNDMSG_ENTRY(::qv::WM_SIZE, AfxSig_v_wii, QV_PFN_WND(void, ::qv::UINT, int, int), OnSize)
#define ON_WM_MOVE() QV_WNDMSG_ENTRY(::qv::WM_MOVE, AfxSig_v_ii, QV_PFN_WND(void, int, int), OnMove)
#define ON_WM_TIMER() QV_WNDMSG_ENTRY(::qv::WM_TIMER, AfxSig_v_w, QV_PFN_WND(void, ::qv::UINT_PTR), OnTimer)
#define ON_WM_ENABLE() QV_WNDMSG_ENTRY(::qv::WM_ENABLE, AfxSig_v_w, QV_PFN_WND(void, ::qv::BOOL), OnEnable)
#define ON_WM_SHOWWINDOW()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_SHOWWINDOW, AfxSig_v_wl, QV_PFN_WND(void, ::qv::BOOL, ::qv::UINT), OnShowWindow)
#define ON_WM_SETFOCUS() QV_WNDMSG_ENTRY(::qv::WM_SETFOCUS, AfxSig_v_W, QV_PFN_WND(void, ::qv::CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() QV_WNDMSG_ENTRY(::qv::WM_KILLFOCUS, AfxSig_v_W, QV_PFN_WND(void, ::qv::CWnd*), OnKillFocus)
#define ON_WM_ERASEBKGND()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_ERASEBKGND, AfxSig_i_D, QV_PFN_WND(::qv::BOOL, ::qv::CDC*), OnEraseBkgnd)
#define ON_WM_CTLCOLOR()                                                            \
    QV_WNDMSG_ENTRY(::qv::WM_CTLCOLOR, AfxSig_h_DWw, QV_PFN_WND(::qv::HBRUSH, ::qv::CDC*, ::qv::CWnd*, ::qv::UINT), \
                    OnCtlColor)
// In a control's map: the colour request its parent reflects to it.
#define ON_WM_CTLCOLOR_REFLECT(memberFxn)                                           \
    QV_WNDMSG_ENTRY(::qv::WM_REFLECT_CTLCOLOR, AfxSig_h_Dw, QV_PFN_WND(::qv::HBRUSH, ::qv::CDC*, ::qv::UINT), memberFxn)
#define ON_WM_DRAWITEM()                                                            \
    QV_WNDMSG_ENTRY(::qv::WM_DRAWITEM, AfxSig_OWNERDRAW, QV_PFN_WND(void, int, ::qv::DRAWITEMSTRUCT*), OnDrawItem)
#define ON_WM_MEASUREITEM()                                                         \
    QV_WNDMSG_ENTRY(::qv::WM_MEASUREITEM, AfxSig_OWNERDRAW, QV_PFN_WND(void, int, ::qv::MEASUREITEMSTRUCT*),       \
                    OnMeasureItem)
#define ON_WM_DELETEITEM()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_DELETEITEM, AfxSig_OWNERDRAW, QV_PFN_WND(void, int, ::qv::DELETEITEMSTRUCT*),         \
                    OnDeleteItem)
#define ON_WM_COMPAREITEM()                                                         \
    QV_WNDMSG_ENTRY(::qv::WM_COMPAREITEM, AfxSig_i_ip, QV_PFN_WND(int, int, ::qv::COMPAREITEMSTRUCT*), OnCompareItem)
#define ON_WM_CHARTOITEM()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_CHARTOITEM, AfxSig_i_wLw, QV_PFN_WND(int, ::qv::UINT, ::qv::CListBox*, ::qv::UINT),  \
                    OnCharToItem)
#define ON_WM_VKEYTOITEM()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_VKEYTOITEM, AfxSig_i_wLw, QV_PFN_WND(int, ::qv::UINT, ::qv::CListBox*, ::qv::UINT),  \
                    OnVKeyToItem)
#define ON_WM_HSCROLL()                                                             \
    QV_WNDMSG_ENTRY(::qv::WM_HSCROLL, AfxSig_v_wwS, QV_PFN_WND(void, ::qv::UINT, ::qv::UINT, ::qv::CScrollBar*),   \
                    OnHScroll)
#define ON_WM_VSCROLL()                                                             \
    QV_WNDMSG_ENTRY(::qv::WM_VSCROLL, AfxSig_v_wwS, QV_PFN_WND(void, ::qv::UINT, ::qv::UINT, ::qv::CScrollBar*),   \
                    OnVScroll)
#define QV_ON_WM_KEY(message, memberFxn)                                            \
    QV_WNDMSG_ENTRY(message, AfxSig_v_www, QV_PFN_WND(void, ::qv::UINT, ::qv::UINT, ::qv::UINT), memberFxn)
#define ON_WM_KEYDOWN() QV_ON_WM_KEY(::qv::WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() QV_ON_WM_KEY(::qv::WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() QV_ON_WM_KEY(::qv::WM_CHAR, OnChar)
#define QV_ON_WM_MOUSE(message, memberFxn)                                          \
    QV_WNDMSG_ENTRY(message, AfxSig_v_up, QV_PFN_WND(void, ::qv::UINT, ::qv::CPoint), memberFxn)
#define ON_WM_MOUSEMOVE() QV_ON_WM_MOUSE(::qv::WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QV_ON_WM_MOUSE(::qv::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QV_ON_WM_MOUSE(::qv::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QV_ON_WM_MOUSE(::qv::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QV_ON_WM_MOUSE(::qv::WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() QV_ON_WM_MOUSE(::qv::WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() QV_ON_WM_MOUSE(::qv::WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MOUSEWHEEL()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_MOUSEWHEEL, AfxSig_b_wsp, QV_PFN_WND(::qv::BOOL, ::qv::UINT, short, ::qv::CPoint),    \
                    OnMouseWheel)
#define ON_WM_SETCURSOR()                                                           \
    QV_WNDMSG_ENTRY(::qv::WM_SETCURSOR, AfxSig_i_Www, QV_PFN_WND(::qv::BOOL, ::qv::CWnd*, ::qv::UINT, ::qv::UINT), \
                    OnSetCursor)
#define ON_WM_MOUSEACTIVATE()                                                       \
    QV_WNDMSG_ENTRY(::qv::WM_MOUSEACTIVATE, AfxSig_i_Www2, QV_PFN_WND(int, ::qv::CWnd*, ::qv::UINT, ::qv::UINT),   \
                    OnMouseActivate)
#define ON_WM_NCHITTEST()                                                           \
    QV_WNDMSG_ENTRY(::qv::WM_NCHITTEST, AfxSig_l_p, QV_PFN_WND(::qv::LRESULT, ::qv::CPoint), OnNcHitTest)
#define ON_WM_NCACTIVATE()                                                          \
    QV_WNDMSG_ENTRY(::qv::WM_NCACTIVATE, AfxSig_b_b, QV_PFN_WND(::qv::BOOL, ::qv::BOOL), OnNcActivate)
#define ON_WM_ENTERIDLE()                                                           \
    QV_WNDMSG_ENTRY(::qv::WM_ENTERIDLE, AfxSig_v_wW, QV_PFN_WND(void, ::qv::UINT, ::qv::CWnd*), OnEnterIdle)
#define ON_WM_PARENTNOTIFY()                                                        \
    QV_WNDMSG_ENTRY(::qv::WM_PARENTNOTIFY, AfxSig_v_ul, QV_PFN_WND(void, ::qv::UINT, ::qv::LPARAM), OnParentNotify)
#define ON_WM_ACTIVATE()                                                            \
    QV_WNDMSG_ENTRY(::qv::WM_ACTIVATE, AfxSig_v_wWb, QV_PFN_WND(void, ::qv::UINT, ::qv::CWnd*, ::qv::BOOL),        \
                    OnActivate)
#define ON_WM_MDIACTIVATE()                                                         \
    QV_WNDMSG_ENTRY(::qv::WM_MDIACTIVATE, AfxSig_v_bWW, QV_PFN_WND(void, ::qv::BOOL, ::qv::CWnd*, ::qv::CWnd*),    \
                    OnMDIActivate)
#define ON_WM_INITMENU() QV_WNDMSG_ENTRY(::qv::WM_INITMENU, AfxSig_v_M, QV_PFN_WND(void, ::qv::CMenu*), OnInitMenu)
#define ON_WM_WINDOWPOSCHANGING()                                                   \
    QV_WNDMSG_ENTRY(::qv::WM_WINDOWPOSCHANGING, AfxSig_v_p, QV_PFN_WND(void, ::qv::WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_DISPLAYCHANGE()                                                       \
    QV_WNDMSG_ENTRY(::qv::WM_DISPLAYCHANGE, AfxSig_l_wl, QV_PFN_WND(::qv::LRESULT, ::qv::WPARAM, ::qv::LPARAM),    \
                    OnDisplayChange)
