/*
 * Puts a view's contents into a Qt scroll area and turns bar, wheel and size events into scroll
 * positions, which are read back through GetScrollPos rather than kept in a field here.
 * SetScrollSizes stores the totals and steps; it and OnSize then have UpdateBars decide which bars
 * are needed. A bar request goes from OnHScroll or OnVScroll to OnScroll, which works out the
 * wanted move, and on to OnScrollBy, which limits it and sets the bars. The repaint picks up the
 * new position in OnPrepareDC. The form view adds creation from a rectangle, focus memory and
 * message routing on top.
 */
#include "Mac/MacMFC/Document/ScrollView.h"

#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QMdiSubWindow>

#include <algorithm>

namespace qv {

namespace {

constexpr int kDefaultBarSize = 15; // room a bar takes when the view has no bar control

// The viewport events a scrolling view handles.
constexpr int kViewportEvents[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove,
                                   QEvent::Leave, QEvent::Resize, QEvent::Wheel, int(kSetCursorEventType)};

} // namespace

IMPLEMENT_DYNAMIC(CScrollView, CView)

const CSize CScrollView::sizeDefault(0, 0);

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_MBUTTONDOWN()
END_MESSAGE_MAP()

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

// Null before OnCreate has run, and also when m_hWnd is some other kind of widget, because
// qobject_cast checks the class. Callers test the result for that reason.
QVQtScrollArea* CScrollView::GetScrollArea() const
{
    return qobject_cast<QVQtScrollArea*>(m_hWnd);
}

// ---------------------------------------------------------------- creation

int CScrollView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    CWnd* pParent = GetParent();
    // The frame's bars are made before the scroll area, since InstallScrollBars below connects the
    // area with bars that must already exist. A view without a frame skips this.
    if (CFrameWnd* pFrame = GetOwningFrame()) {
        pFrame->CreateFrameScrollBar(WS_HSCROLL);
        pFrame->CreateFrameScrollBar(WS_VSCROLL);
    }

    QWidget* pParentWidget = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    auto* pArea = new QVQtScrollArea(pParentWidget, this);
    // Within an MDI sub-window the area has to join the content widget's layout, or it would not
    // follow the sub-window's size. m_pWindowWidget is the parent's widget, set by EnterParent
    // before OnCreate runs.
    if (auto* pSubWindow = qobject_cast<QMdiSubWindow*>(m_pWindowWidget)) {
        QWidget* pContent = pSubWindow->widget();
        if (pContent != nullptr && pContent->layout() != nullptr)
            pContent->layout()->addWidget(pArea);
    }
    m_hWnd = pArea;
    m_pControlWidget = pArea;
    m_bOwnsWidget = true;

    // Qt delivers a scroll area's mouse, wheel and resize events to its viewport, so the filter
    // goes there and not on the area itself.
    InstallEventFilter(std::begin(kViewportEvents), std::end(kViewportEvents), pArea->viewport());
    SetHandleProperty();
    const int nID = pParent != nullptr ? pParent->GetChildWindowId(this) : 0;
    SetControlIDProperty(pArea, ControlID{nID, kKindView});
    QVQtScrollArea::InstallScrollBars(pArea, this);

    // The base class hands the view to its document, so it comes last: by then the widget, its id
    // and its bars are in place.
    CView::OnCreate(lpCreateStruct);
    return 0;
}

void CScrollView::OnDestroy()
{
    // The area was built with a pointer to this view, so it is told to let go before the base
    // class tears the window down.
    if (QVQtScrollArea* pArea = GetScrollArea())
        pArea->ClearView();
    CView::OnDestroy();
}

// ---------------------------------------------------------------- painting

void CScrollView::SetCursor(CCursor* pCursor)
{
    QVQtScrollArea* pArea = GetScrollArea();
    // A null cursor leaves the present one alone. The cursor goes on the viewport because that is
    // the widget under the mouse.
    if (pCursor != nullptr && pArea != nullptr)
        pCursor->Apply(pArea->viewport());
}

void CScrollView::DoInvalidate()
{
    // update only queues a repaint, and Qt merges several of them into one, so calling this
    // repeatedly before the next paint is cheap.
    if (QVQtScrollArea* pArea = GetScrollArea())
        pArea->viewport()->update();
}

void CScrollView::DoInvalidateRect(LPCRECT lpRect)
{
    QVQtScrollArea* pArea = GetScrollArea();
    if (pArea == nullptr)
        return;
    if (lpRect == nullptr)
        pArea->viewport()->update();
    else
        pArea->viewport()->update(CRect(*lpRect).ToQRect());
}

// The answer starts at (0, 0) and leaves out the bars, so UpdateBars sees the room that is really
// left for drawing. Without a scroll area the rectangle is all zero.
void CScrollView::GetClientRect(LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = RECT{};
    if (QVQtScrollArea* pArea = GetScrollArea()) {
        lpRect->right = pArea->viewport()->width();
        lpRect->bottom = pArea->viewport()->height();
    }
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC == nullptr)
        return;
    // m_totalLog units are stretched over m_totalDev pixels, which OnSize keeps equal to the
    // client size. With a logical width of 1000 and a window 400 pixels wide, a point at 500 lands
    // on pixel 200.
    if (m_nMapMode == MM_SCALETOFIT) {
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowExt(m_totalLog);
        pDC->SetViewportExt(m_totalDev);
    } else {
        pDC->SetMapMode(m_nMapMode);
    }

    CPoint ptOrigin(0, 0);
    // Printed output ignores the scroll position and the centring, so a page begins at its own
    // origin wherever the window happens to be scrolled.
    if (!pDC->IsPrinting()) {
        // Scrolling by 120 pixels moves the drawing left or up by 120, hence the minus sign. On a
        // centred axis that fits, the origin is half the spare room instead: a drawing of 300 in a
        // window of 400 starts at 50.
        ptOrigin = CPoint(-GetScrollPos(SB_HORZ), -GetScrollPos(SB_VERT));
        if (m_bCenter) {
            CRect client;
            GetClientRect(&client);
            if (m_totalDev.cx < client.right)
                ptOrigin.x = (client.right - m_totalDev.cx) / 2;
            if (m_totalDev.cy < client.bottom)
                ptOrigin.y = (client.bottom - m_totalDev.cy) / 2;
        }
    }
    pDC->SetViewportOrg(ptOrigin);
    // Called last because the base class decides m_bContinuePrinting when there is print
    // information; the device context is fully set up by then.
    CView::OnPrepareDC(pDC, pInfo);
}

// ---------------------------------------------------------------- sizes and bars

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    const int nOldMapMode = m_nMapMode;
    m_nMapMode = nMapMode;
    // The logical and device totals start out equal, whatever the mapping mode. They part only
    // when OnSize, in scale-to-fit mode, replaces the device total with the window size.
    m_totalLog = sizeTotal;
    m_totalDev = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;

    m_totalDev.cy = std::abs(m_totalDev.cy);
    m_totalLog.cy = std::abs(m_totalLog.cy);
    m_pageDev.cy = std::abs(m_pageDev.cy);
    m_lineDev.cy = std::abs(m_lineDev.cy);

    // Pages are filled in before lines, because a missing line size is derived from the page size.
    // A total width of 1234 gives a page of 123 and a line of 12, as integer division drops the
    // rest.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;

    // Before the window exists the sizes are only stored. Afterwards the bars follow at once, but
    // a full repaint is asked for here only when the mapping mode changed.
    if (m_hWnd != nullptr) {
        UpdateBars();
        if (nOldMapMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    if (m_nMapMode == MM_SCALETOFIT)
        return CPoint(0, 0);
    CPoint pt(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    // The centring mirrors OnPrepareDC with the sign turned round: with a total of 300 in a window
    // of 400 this gives -50 where the viewport origin is 50. Change both together, or mouse
    // positions will no longer match the drawing.
    if (m_bCenter) {
        CRect client;
        GetClientRect(&client);
        if (m_totalDev.cx < client.right)
            pt.x = -((client.right - m_totalDev.cx) / 2);
        if (m_totalDev.cy < client.bottom)
            pt.y = -((client.bottom - m_totalDev.cy) / 2);
    }
    return pt;
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
}

void CScrollView::UpdateBars()
{
    // Showing or hiding a bar can resize the viewport, which leads through OnSize back into this
    // method. The flag cuts that loop off, so each way out below has to clear it.
    if (m_bInsideUpdate)
        return;
    m_bInsideUpdate = TRUE;

    CRect rectClient;
    GetClientRect(&rectClient);
    CSize sizeClient(rectClient.right, rectClient.bottom);
    // cx: the vertical bar's width, cy: the horizontal bar's height.
    const CSize sizeBars(GetScrollBarCtrl(SB_VERT) == nullptr ? kDefaultBarSize : 0,
                         GetScrollBarCtrl(SB_HORZ) == nullptr ? kDefaultBarSize : 0);
    // Where a bar takes its room from the view itself, the sizes are first worked out as if no bar
    // were shown; the room is taken off again below for the bars that turn out to be needed. With
    // bar controls sizeBars is zero and nothing changes.
    const DWORD dwStyle = GetStyle();
    if ((dwStyle & WS_VSCROLL) != 0 && sizeBars.cx != 0)
        sizeClient.cx += sizeBars.cx;
    if ((dwStyle & WS_HSCROLL) != 0 && sizeBars.cy != 0)
        sizeClient.cy += sizeBars.cy;

    if (!(sizeClient.cx > sizeBars.cx && sizeClient.cy > sizeBars.cy)) {
        // No room for bars.
        if (rectClient.right > 0 && rectClient.bottom > 0)
            EnableScrollBarCtrl(SB_BOTH, FALSE);
        m_bInsideUpdate = FALSE;
        return;
    }

    // The range is how far the drawing sticks out of the window. Zero or less means that axis
    // fits, needs no bar and goes back to position 0.
    CSize sizeRange(m_totalDev.cx - sizeClient.cx, m_totalDev.cy - sizeClient.cy);
    CPoint ptMove(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));

    bool bNeedHorz = sizeRange.cx > 0;
    if (bNeedHorz)
        sizeRange.cy += sizeBars.cy;
    else
        ptMove.x = 0;
    const bool bNeedVert = sizeRange.cy > 0;
    if (bNeedVert)
        sizeRange.cx += sizeBars.cx;
    else
        ptMove.y = 0;
    // A vertical bar can itself make the horizontal one necessary. With 15-pixel bars and no bar
    // styles set, a drawing of 290 by 400 in a window of 300 by 200 has ranges -10 and 200; the
    // vertical bar raises the first to 5, so both bars appear and the vertical range becomes 215.
    if (bNeedVert && !bNeedHorz && sizeRange.cx > 0) {
        bNeedHorz = true;
        sizeRange.cy += sizeBars.cy;
    }
    // A window that has grown may leave the old position beyond the new range, so it is pulled
    // back to the end.
    if (sizeRange.cx > 0 && ptMove.x >= sizeRange.cx)
        ptMove.x = sizeRange.cx;
    if (sizeRange.cy > 0 && ptMove.y >= sizeRange.cy)
        ptMove.y = sizeRange.cy;
    if (bNeedHorz)
        sizeClient.cy -= sizeBars.cy;
    if (bNeedVert)
        sizeClient.cx -= sizeBars.cx;

    ScrollToDevicePosition(ptMove);

    const struct {
        int nBar;
        bool bNeeded;
        int nTotal;
        int nPage;
        int nRange;
    } bars[] = {{SB_HORZ, bNeedHorz, m_totalDev.cx, sizeClient.cx, sizeRange.cx},
                {SB_VERT, bNeedVert, m_totalDev.cy, sizeClient.cy, sizeRange.cy}};
    for (const auto& bar : bars) {
        EnableScrollBarCtrl(bar.nBar, bar.bNeeded ? TRUE : FALSE);
        if (!bar.bNeeded)
            continue;
        SCROLLINFO info;
        info.fMask = SIF_PAGE | SIF_RANGE;
        info.nMin = 0;
        // The scroll range is inclusive and counts the page, hence the total less one: a total of
        // 1000 with a page of 300 gives 0 to 999. The fallback has no page, so it sets the largest
        // position directly, 700 in this case.
        info.nMax = bar.nTotal - 1;
        info.nPage = UINT(bar.nPage);
        if (!SetScrollInfo(bar.nBar, &info, TRUE))
            SetScrollRange(bar.nBar, 0, bar.nRange, TRUE);
    }
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_nMapMode != MM_SCALETOFIT) {
        UpdateBars();
        return;
    }
    m_nMapMode = MM_SCALETOFIT;
    if (m_hWnd != nullptr && (GetStyle() & (WS_HSCROLL | WS_VSCROLL)) != 0) {
        // The positions are reset and the bars turned off before the client size is read, so that
        // the drawing is scaled to the whole window.
        SetScrollPos(SB_HORZ, 0);
        SetScrollPos(SB_VERT, 0);
        EnableScrollBarCtrl(SB_BOTH, FALSE);
    }
    CRect client;
    GetClientRect(&client);
    m_totalDev = CSize(client.right, client.bottom);
    // The total now equals the client area, so this finds nothing to scroll and keeps the bars
    // off.
    UpdateBars();
    Invalidate(TRUE);
}

// ---------------------------------------------------------------- scrolling

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    QV_NOT_IMPLEMENTED_HERE();
    // Requests from any bar but this view's own are ignored. With no bar control both sides are
    // null and the request goes through.
    if (pScrollBar == GetScrollBarCtrl(SB_HORZ))
        OnScroll(UINT(BYTE(nSBCode)) | 0xFF00u, nPos, TRUE); // horizontal request, vertical left alone
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The two axes share one code: horizontal in the low byte, vertical in the high byte, and 0xFF
    // for an axis that stays put. SB_LINEDOWN, which is 1, becomes 0x01FF here and 0xFF01 in
    // OnHScroll.
    if (pScrollBar == GetScrollBarCtrl(SB_VERT))
        OnScroll((UINT(BYTE(nSBCode)) << 8) | 0xFFu, nPos, TRUE);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const auto step = [](BYTE nCode, int nCurrent, int nPos, int nLine, int nPage) {
        switch (nCode) {
        case SB_LINEUP:
            return nCurrent - nLine;
        case SB_LINEDOWN:
            return nCurrent + nLine;
        case SB_PAGEUP:
            return nCurrent - nPage;
        case SB_PAGEDOWN:
            return nCurrent + nPage;
        case SB_THUMBTRACK:
            return nPos;
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return 0x7FFFFFFF;
        default: // thumb positions and end of scrolling leave the position
            return nCurrent;
        }
    };
    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    const int x = step(LOBYTE(nScrollCode), x0, int(nPos), m_lineDev.cx, m_pageDev.cx);
    const int y = step(HIBYTE(nScrollCode), y0, int(nPos), m_lineDev.cy, m_pageDev.cy);

    // Only the wanted distance is passed on; OnScrollBy holds it within the limits. SB_BOTTOM can
    // therefore ask for the largest int and still stop at the end.
    const BOOL bResult = OnScrollBy(CSize(x - x0, y - y0), bDoScroll);
    // The repaint is left out when nothing moved or the caller was only asking, for instance at
    // the end of the range.
    if (bResult && bDoScroll)
        Invalidate(TRUE);
    return bResult;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    // An axis whose bar control is disabled does not scroll; without a control the window style
    // decides. The other axis can still move.
    const DWORD dwStyle = GetStyle();
    CScrollBar* pVert = GetScrollBarCtrl(SB_VERT);
    if ((pVert != nullptr && !pVert->IsWindowEnabled()) || (pVert == nullptr && (dwStyle & WS_VSCROLL) == 0))
        sizeScroll.cy = 0;
    CScrollBar* pHorz = GetScrollBarCtrl(SB_HORZ);
    if ((pHorz != nullptr && !pHorz->IsWindowEnabled()) || (pHorz == nullptr && (dwStyle & WS_HSCROLL) == 0))
        sizeScroll.cx = 0;

    const int xOrig = GetScrollPos(SB_HORZ);
    const int yOrig = GetScrollPos(SB_VERT);
    // Computed in 64 bits: SB_BOTTOM moves by as much as an int holds.
    const auto clampTo = [](int nOrig, int nDelta, int nLimit) {
        const long long nNew = (long long)nOrig + nDelta;
        // A negative limit counts as 0, since clamp needs its lower bound not to exceed the upper.
        // From 250, a move by the largest int with a limit of 700 ends at 700.
        return int(std::clamp<long long>(nNew, 0, std::max(0, nLimit)));
    };
    const int x = clampTo(xOrig, sizeScroll.cx, GetScrollLimit(SB_HORZ));
    const int y = clampTo(yOrig, sizeScroll.cy, GetScrollLimit(SB_VERT));
    // FALSE means that no axis would move. With bDoScroll FALSE the answer is the same but the
    // bars stay untouched, so a caller can test first.
    if (x == xOrig && y == yOrig)
        return FALSE;
    if (bDoScroll) {
        if (x != xOrig)
            SetScrollPos(SB_HORZ, x);
        if (y != yOrig)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Turned down with Shift or Control held, so that the caller can use those combinations for
    // something else.
    if ((nFlags & (MK_SHIFT | MK_CONTROL)) != 0)
        return FALSE;
    if (GetParentSplitter(this, TRUE) != nullptr)
        return FALSE; // the splitter scrolls its panes itself
    return DoMouseWheel(nFlags, zDelta, pt);
}

BOOL CScrollView::DoMouseWheel(UINT fFlags, short zDelta, CPoint)
{
    const bool bHorizontal = (fFlags & MK_HWHEEL) != 0;
    const UINT nCode = zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP;
    // The reference lets the doubled step reach OnScroll through the member it reads anyway. The
    // saved value must be put back afterwards, or the line size would double with each wheel
    // event.
    LONG& nLine = bHorizontal ? m_lineDev.cx : m_lineDev.cy;
    const LONG nSavedLine = nLine;
    nLine *= 2;
    if (bHorizontal)
        OnHScroll(nCode, 0, GetScrollBarCtrl(SB_HORZ));
    else
        OnVScroll(nCode, 0, GetScrollBarCtrl(SB_VERT));
    nLine = nSavedLine;
    return TRUE;
}

CSize CScrollView::GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert)
{
    // A tenth of the distance on each axis asked for and 0 on the other: (250, 80) with both gives
    // (25, 8).
    return CSize(bHorz ? sizeDistance.cx / 10 : 0, bVert ? sizeDistance.cy / 10 : 0);
}

void CScrollView::OnMButtonDown(UINT, CPoint) {}

// ================================================================ CFormView

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_SETFOCUS()
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(nIDTemplate & 0xFFFF) {}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    constexpr DWORD kDefaultViewStyle = 0x50800000; // child, visible, border
    constexpr UINT kNoZOrderNoActivate = 0x14;
    m_pCreateContext = pContext;
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle != 0 ? dwStyle : kDefaultViewStyle,
                                       rect, pParentWnd, nID, nullptr);
    // A refusal comes before EnterParent, so the parent never learns of the view and nothing has
    // to be undone except the context pointer.
    if (!PreCreateWindow(cs)) {
        m_pCreateContext = nullptr;
        return FALSE;
    }
    // OnCreate looks up the parent, the owning frame and the child id, all of which depend on this
    // call having been made.
    EnterParent(pParentWnd, nID);
    OnCreate(&cs);
    m_pCreateContext = nullptr;

    // PreCreateWindow may have changed the styles in cs, and these calls carry the result over to
    // the view. A style of 0 becomes 0x50800000, loses its border bit there to give 0x50000000,
    // and gets the client edge instead.
    ModifyStyle(WS_BORDER | WS_CAPTION, DWORD(cs.style) & WS_CAPTION);
    ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE);
    SetDlgCtrlID(int(nID));
    const CRect rectView(rect);
    // The rectangle is the form's full size, so bars appear only once the window gets smaller than
    // that.
    SetScrollSizes(MM_TEXT, rectView.Size());
    SetWindowPos(nullptr, rectView.left, rectView.top, rectView.Width(), rectView.Height(), kNoZOrderNoActivate);
    if (dwStyle == 0 || (dwStyle & WS_VISIBLE) != 0)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // This is how the context given to Create gets to CView::OnCreate, which takes the document
    // from lpCreateParams. Outside Create the member is null and the structure is left as it came.
    if (lpCreateStruct != nullptr && m_pCreateContext != nullptr)
        lpCreateStruct->lpCreateParams = m_pCreateContext;
    return CScrollView::OnCreate(lpCreateStruct);
}

void CFormView::OnSetFocus(CWnd*) {}

void CFormView::OnInitialUpdate()
{
    // The controls are filled from the members first, so an OnUpdate override called by the base
    // class finds them already loaded.
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

bool CFormView::RememberFocusedChild()
{
    // The form's controls sit on the scroll area's viewport.
    QWidget* pFocus = QApplication::focusWidget();
    QVQtScrollArea* pArea = GetScrollArea();
    // Focus outside the form gives false and keeps the control remembered earlier, so a visit to
    // another window does not wipe it.
    if (pFocus == nullptr || pArea == nullptr || (!IsChild(pArea, pFocus) && !IsChild(pArea->viewport(), pFocus)))
        return false;
    m_hWndFocus = pFocus;
    return true;
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // When one of the form's controls has the focus, the base class is skipped: it would set the
    // focus to the view and take it from the control the user is in.
    if (RememberFocusedChild())
        return;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd*)
{
    if (nState == WA_INACTIVE)
        RememberFocusedChild();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    CFrameWnd* pTopFrame = GetTopLevelFrame();
    if (pTopFrame != nullptr && pTopFrame->m_bHelpMode)
        return FALSE;
    // The frames around the form see the message first, from the nearest outwards, so their
    // shortcuts win over the form's own input handling.
    for (CWnd* pParent = GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        if (pParent->IsFrameWnd() && pParent->PreTranslateMessage(pMsg))
            return TRUE;
    }
    if (GetWindow(GW_CHILD) == nullptr)
        return FALSE;
    return PreTranslateInput(pMsg);
}

} // namespace qv
