/*
 * Gives the static, tab and tree controls their window behaviour. Each Create passes a Win32 class
 * name to the CWnd base, and only CStatic overrides CreateWidget, where it builds a QLabel.
 * Messages then arrive through the message maps and OnChildNotify, which sends owner-draw requests
 * to the virtual DrawItem. A handler that calls SetEventHandled(FALSE) leaves the event to the Qt
 * widget.
 */
#include "Mac/MacMFC/Controls/StaticTabTree.h"

#include "Mac/MacMFC/Controls/ControlHelpers.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"

#include <QtWidgets/QLabel>

namespace qv {

namespace {

// The message a tab control's selection change arrives as.
constexpr UINT kTabSelChangeMessage = 0x03F4;

} // namespace

// ------------------------------------------------------------ CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BEGIN_MESSAGE_MAP(CStatic, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStatic::CStatic()
{
    m_nControlKind = kKindStatic;
}

CStatic::~CStatic()
{
    // Called here and not left to the base destructor, because virtual calls made during the
    // teardown still reach CStatic's overrides only while this destructor runs.
    DestroyWindow();
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID, nullptr);
}

void CStatic::DrawItem(DRAWITEMSTRUCT* /*lpDrawItemStruct*/) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // For WM_DRAWITEM, lParam is the address of the DRAWITEMSTRUCT. Returning TRUE reports the
    // message as dealt with even when DrawItem is the empty default.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CStatic::OnLButtonDown(UINT /*nFlags*/, CPoint /*point*/)
{
    if ((GetStyle() & SS_NOTIFY) == 0)
        SetEventHandled(FALSE);
}

void CStatic::OnDraw(CDC* pDC)
{
    if (pDC == nullptr)
        return;
    // The low four bits hold one value, not separate flags, so they are compared as a whole: style
    // 0x107 gives 7 and draws the frame, while SS_RIGHT (2) shares a bit with 7 and must not
    // match.
    if ((GetStyle() & 0xF) != SS_BLACKFRAME) {
        SetEventHandled(FALSE);
        return;
    }
    CRect rect;
    GetClientRect(&rect);
    CBrush black(RGB(0, 0, 0));
    pDC->FrameRect(&rect, &black);
}

BOOL CStatic::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD dwStyle, LPCSTR lpszWindowName,
                           UINT /*nID*/)
{
    auto* pLabel = new QLabel(QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : ""), pParentWidget);
    // setAlignment replaces both directions at once, so vertical centring is given again along
    // with the horizontal value. When the style yields no alignment, the label keeps Qt's default.
    if (const auto alignment = TextAlignmentOfStyle(dwStyle))
        pLabel->setAlignment(*alignment | Qt::AlignVCenter);
    m_pControlWidget = pLabel;
    m_nControlKind = kKindStatic;
    return TRUE;
}

// ------------------------------------------------------------ CTabCtrl

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTabCtrl, CWnd)
    ON_WM_DESTROY()
    ON_MESSAGE(kTabSelChangeMessage, OnSelChange)
END_MESSAGE_MAP()

CTabCtrl::CTabCtrl()
{
    m_nControlKind = kKindTabCtrl;
}

CTabCtrl::~CTabCtrl()
{
    DestroyWindow();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CTabCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

void CTabCtrl::DrawItem(DRAWITEMSTRUCT* /*lpDrawItemStruct*/) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CTabCtrl::OnSelChange(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Marking the event unhandled is the whole effect; the zero result carries no information.
    SetEventHandled(FALSE);
    return 0;
}

// ------------------------------------------------------------ CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTreeCtrl, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTreeCtrl::CTreeCtrl()
{
    m_nControlKind = kKindTreeCtrl;
}

CTreeCtrl::~CTreeCtrl()
{
    DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

} // namespace qv
