/*
 * Scrolls a view in pixels and, in its zooming form, scales it while holding a chosen document
 * point in place. Bar messages, wheel turns and position requests meet in OnScroll, which turns a
 * scroll code into a pixel distance for OnScrollBy; that clamps it, moves the bars and repaints.
 * The bars hold the position, so the steps set by SetScrollSizes decide how it reads in pixels.
 * Zoom requests normally end in SetZoomAt, which changes the factor, lets OnUpdate react, and then
 * scrolls within the new limits.
 */
#include "UI/ScrView.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Properties/PropertiesItems.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/ScoreSelection.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSplitter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

// The viewport events and the view widget's own events a scrolling view handles.
constexpr int kScrViewViewportEvents[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                          QEvent::MouseButtonDblClick, QEvent::MouseMove,
                                          QEvent::Leave,            QEvent::Resize,
                                          QEvent::Wheel,            int(kSetCursorEventType)};
constexpr int kScrViewWidgetEvents[] = {QEvent::KeyPress, QEvent::KeyRelease, QEvent::InputMethod,
                                        int(kCharEventType)};

// Application properties of the zoom calibration.
constexpr int kScrViewPropPageUnits = 48;       // 0 inches, 1 centimetres
constexpr int kScrViewPropZoomCalibration = 49; // the measured length of the calibration line
constexpr double kScrViewDefaultZoomCalibration = 4.3;

// The percentages of the zoom commands 40270 to 40283.
constexpr int kScrViewZoomPercents[] = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400, 800, 1600};

// A rubber band is no larger than a click within this many document units.
constexpr int kScrViewZoomClickSize = 40;

// Falls back to the default unless the application, its properties, their local set and a double
// item under that id are all there.
double ScrViewZoomCalibrationProperty()
{
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const CPropertySet* pSet = pOwner != nullptr ? pOwner->GetLocalSet() : nullptr;
    if (pSet == nullptr || pSet->FindTyped<CPropertyItem_double>(PropertyId(kScrViewPropZoomCalibration)) == nullptr)
        return kScrViewDefaultZoomCalibration;
    return pOwner->GetLocalDouble(PropertyId(kScrViewPropZoomCalibration));
}

// The new pixel position of one axis for a scroll code.
// Computed percentages carry rounding noise: 100 / c * c may come out a
// hair above 100, which must still read 100.
int ScrViewRoundUpPercent(double dPercent)
{
    // Taking 1e-9 off first absorbs the noise: 100.0000000001 gives 100, while 90.09 still gives
    // 91.
    return int(std::ceil(dPercent - 1e-9));
}

// Gives the wanted pixel position of one axis without clamping; OnScrollBy does that, also for the
// INT_MAX of SB_BOTTOM. Lines and pages are multiplied by the step, so with a step of 4 and a line
// of 20 pixels one line down moves 80 pixels. nPos counts in scroll units and matters for
// SB_THUMBTRACK alone: unit 250 at step 4 is pixel 1000.
int ScrViewScrollTarget(UINT nCode, int nCurrent, int nStep, UINT nPos, int nLine, int nPage)
{
    switch (nCode) {
    case SB_LINEUP:
        return nCurrent - nStep * nLine;
    case SB_LINEDOWN:
        return nCurrent + nStep * nLine;
    case SB_PAGEUP:
        return nCurrent - nStep * nPage;
    case SB_PAGEDOWN:
        return nCurrent + nStep * nPage;
    case SB_THUMBTRACK:
        return nStep * int(nPos);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return INT_MAX;
    // An unchanged position means a distance of 0, which is how the code 0xFF leaves an axis
    // alone.
    default: // thumb position, end of scrolling, no action
        return nCurrent;
    }
}

} // namespace

// ================================================================ CScrView

IMPLEMENT_DYNCREATE(CScrView, CScrollView)

CScrView::CScrView() = default;

CScrView::~CScrView() = default;

// Looks for the view's own bar first, then the base class's. Inside a splitter the base is not
// asked, so a pane whose own bars do not exist yet has none and reads as position 0 and range 0.
CScrollBar* CScrView::GetScrollBarCtrl(int nBar) const
{
    const CScrollBar& own = nBar == SB_VERT ? m_wndVScroll : m_wndHScroll;
    if (own.GetSafeHwnd() != nullptr)
        return const_cast<CScrollBar*>(&own);
    if (GetParent() != nullptr && GetParent()->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return nullptr;
    return CScrollView::GetScrollBarCtrl(nBar);
}

bool CScrView::HasAxis(int nBar) const
{
    return GetScrollBarCtrl(nBar) != nullptr;
}

int CScrView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    CWnd* pParent = GetParent();
    QWidget* pParentWidget = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    // A splitter as the parent widget makes this view a pane. Otherwise the owning frame is asked
    // for scroll bars before the scroll area is built.
    const bool bPane = qobject_cast<QSplitter*>(pParentWidget) != nullptr;
    if (!bPane) {
        if (CFrameWnd* pFrame = GetOwningFrame()) {
            pFrame->CreateFrameScrollBar(WS_HSCROLL);
            pFrame->CreateFrameScrollBar(WS_VSCROLL);
        }
    }

    auto* pArea = new QVQtScrollArea(pParentWidget, this);
    pArea->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves just while a button is held, and m_ptMouse would go stale
    // in between.
    pArea->viewport()->setMouseTracking(true);
    if (!bPane) {
        if (auto* pSubWindow = qobject_cast<QMdiSubWindow*>(m_pWindowWidget)) {
            QWidget* pContent = pSubWindow->widget();
            if (pContent != nullptr && pContent->layout() != nullptr)
                pContent->layout()->addWidget(pArea);
        }
    }
    // The handle has to be set before the pane's bars are created below, because they take this
    // view as their parent.
    m_hWnd = pArea;
    m_pControlWidget = pArea;
    m_bOwnsWidget = true;

    InstallEventFilter(std::begin(kScrViewViewportEvents), std::end(kScrViewViewportEvents), pArea->viewport());
    InstallEventFilter(std::begin(kScrViewWidgetEvents), std::end(kScrViewWidgetEvents), pArea);
    SetHandleProperty();
    const int nID = pParent != nullptr ? pParent->GetChildWindowId(this) : 0;
    SetControlIDProperty(pArea, ControlID{nID, kKindView});

    if (bPane) {
        // A pane scrolls by bars of its own; its partner follows through the
        // score view's scroll handlers.
        m_wndHScroll.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, kScrViewHScrollId);
        m_wndVScroll.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 1, 1), this, kScrViewVScrollId);
    }
    QVQtScrollArea::InstallScrollBars(pArea, this);

    // Past the library scroll view's creation, which makes the area this made.
    CView::OnCreate(lpCreateStruct);
    return 0;
}

void CScrView::OnDraw(CDC*) {}

void CScrView::SetScrollBarVisible(int nBar, bool bVisible)
{
    QVQtScrollArea* pArea = GetScrollArea();
    if (pArea == nullptr)
        return;
    const Qt::ScrollBarPolicy policy = bVisible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (nBar == SB_VERT)
        pArea->setVerticalScrollBarPolicy(policy);
    else
        pArea->setHorizontalScrollBarPolicy(policy);
}

// ---------------------------------------------------------------- positions

int CScrView::GetScrollPos(int nBar) const
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->GetScrollPos() * (nBar == SB_VERT ? m_nStepY : m_nStepX) : 0;
}

void CScrView::GetScrollRange(int nBar, int* pMin, int* pMax) const
{
    int nMin = 0;
    int nMax = 0;
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->GetScrollRange(&nMin, &nMax);
    const int nStep = nBar == SB_VERT ? m_nStepY : m_nStepX;
    if (pMin != nullptr)
        *pMin = nMin * nStep;
    if (pMax != nullptr)
        *pMax = nMax * nStep;
}

int CScrView::GetScrollLimit(int nBar) const
{
    int nMax = 0;
    GetScrollRange(nBar, nullptr, &nMax);
    return nMax;
}

CPoint CScrView::GetScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

// The 0xFF in the high byte leaves the vertical axis still. The pixel position is divided down to
// whole units, so at a step of 4 pixel 1003 becomes unit 250 and lands on pixel 1000.
BOOL CScrView::ScrollHorz(UINT nCode, int nPixel)
{
    return OnScroll(nCode | 0xFF00u, UINT(nPixel / m_nStepX), TRUE);
}

BOOL CScrView::ScrollVert(UINT nCode, int nPixel)
{
    return OnScroll((nCode << 8) | 0x00FFu, UINT(nPixel / m_nStepY), TRUE);
}

void CScrView::ScrollToPosition(CPoint point)
{
    ScrollHorz(SB_THUMBTRACK, point.x);
    ScrollVert(SB_THUMBTRACK, point.y);
}

// Derives page, range and steps from the total size and the client area, loads the bars with them
// and scrolls back to where the view was. OnSize repeats it with unchanged sizes, since the range
// depends on the window.
void CScrView::SetScrollSizes(CSize sizeTotal, CSize sizeLine)
{
    CRect client;
    GetClientRect(&client);
    const CSize usable(client.right - m_nRulerLeft, client.bottom - m_nRulerTop);
    // Read in pixels before the steps change; afterwards the bar's unit count would be multiplied
    // by the new step and give another place.
    const CPoint position = GetScrollPosition();

    m_sizeTotal = sizeTotal;
    m_sizeLine = sizeLine;
    m_sizePage = usable;
    m_sizeRange = CSize(std::max(0L, long(sizeTotal.cx - usable.cx)), std::max(0L, long(sizeTotal.cy - usable.cy)));
    // Picks the step so that the bar stays within kScrViewMaxUnits. A range of 99000 pixels gives
    // 99000 / 32760 + 1 = 4 pixels per unit and 24750 units; a range of exactly 32760 keeps step
    // 1.
    m_nStepX = m_sizeRange.cx > kScrViewMaxUnits ? int(m_sizeRange.cx / kScrViewMaxUnits) + 1 : 1;
    m_nStepY = m_sizeRange.cy > kScrViewMaxUnits ? int(m_sizeRange.cy / kScrViewMaxUnits) + 1 : 1;
    m_sizeRangeUnits = CSize(m_sizeRange.cx / m_nStepX, m_sizeRange.cy / m_nStepY);

    if (m_hWnd != nullptr) {
        const struct {
            int nBar;
            long nUnits;
            long nTotal;
            long nPage;
            int nStep;
        } axes[] = {{SB_HORZ, m_sizeRangeUnits.cx, sizeTotal.cx, usable.cx, m_nStepX},
                    {SB_VERT, m_sizeRangeUnits.cy, sizeTotal.cy, usable.cy, m_nStepY}};
        for (const auto& axis : axes) {
            CScrollBar* pBar = GetScrollBarCtrl(axis.nBar);
            if (pBar == nullptr)
                continue;
            if (axis.nUnits > 0) {
                pBar->EnableWindow(TRUE);
                SCROLLINFO info;
                info.fMask = SIF_RANGE | SIF_PAGE;
                info.nMin = 0;
                // The bar gets the whole extent and the page, both in units. The page is at least
                // one unit, even when the area is smaller than a step.
                info.nMax = int(axis.nTotal / axis.nStep);
                info.nPage = UINT(std::max(1L, axis.nPage / axis.nStep));
                if (!pBar->SetScrollInfo(&info, TRUE))
                    pBar->SetScrollRange(0, int(axis.nUnits), TRUE);
            } else {
                // The area hides a bar without range.
                pBar->SetScrollRange(0, 0, FALSE);
                pBar->SetScrollPos(0, FALSE);
            }
        }
    }
    // Goes through OnScroll, so a position beyond the new range is cut to its end.
    ScrollHorz(SB_THUMBTRACK, position.x);
    ScrollVert(SB_THUMBTRACK, position.y);
}

// ---------------------------------------------------------------- scrolling

BOOL CScrView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    const int x = ScrViewScrollTarget(LOBYTE(nScrollCode), x0, m_nStepX, nPos, m_sizeLine.cx, m_sizePage.cx);
    // Code 8, SB_ENDSCROLL, and everything above it, 0xFF included, leave the vertical axis where
    // it is.
    const UINT nVertical = HIBYTE(nScrollCode);
    const int y = nVertical >= 8 ? y0 : ScrViewScrollTarget(nVertical, y0, m_nStepY, nPos, m_sizeLine.cy, m_sizePage.cy);
    // Widened so that a target of INT_MAX or a far negative one cannot overflow, then cut to the
    // int range for CSize.
    const long long dx = (long long)x - x0;
    const long long dy = (long long)y - y0;
    const auto toInt = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return OnScrollBy(CSize(toInt(dx), toInt(dy)), bDoScroll);
}

// Does the actual move for OnScroll, storing the clamped position in the bars in whole units. The
// result is TRUE even when nothing moved, so it does not tell a caller whether the view scrolled.
BOOL CScrView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const DWORD dwStyle = GetStyle();
    // An axis with neither a bar nor its scroll style does not move at all.
    if (!HasAxis(SB_HORZ) && (dwStyle & WS_HSCROLL) == 0)
        sizeScroll.cx = 0;
    if (!HasAxis(SB_VERT) && (dwStyle & WS_VSCROLL) == 0)
        sizeScroll.cy = 0;

    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    const auto clampTo = [](int nOrigin, long nDelta, int nLimit) {
        return int(std::clamp<long long>((long long)nOrigin + nDelta, 0, std::max(0, nLimit)));
    };
    const int x = clampTo(x0, sizeScroll.cx, GetScrollLimit(SB_HORZ));
    const int y = clampTo(y0, sizeScroll.cy, GetScrollLimit(SB_VERT));
    if (!bDoScroll)
        return TRUE;
    if (x != x0) {
        if (CScrollBar* pBar = GetScrollBarCtrl(SB_HORZ))
            pBar->SetScrollPos(x / m_nStepX, TRUE);
    }
    if (y != y0) {
        if (CScrollBar* pBar = GetScrollBarCtrl(SB_VERT))
            pBar->SetScrollPos(y / m_nStepY, TRUE);
    }
    if (x != x0 || y != y0)
        Invalidate(FALSE);
    return TRUE;
}

void CScrView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScroll(UINT(BYTE(nSBCode)) | 0xFF00u, nPos, TRUE);
}

void CScrView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScroll((UINT(BYTE(nSBCode)) << 8) | 0xFFu, nPos, TRUE);
}

void CScrView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy); // not the library scroll view's bars
    // Same sizes, new client area: this recomputes page, range and steps and pulls the position
    // back into range.
    SetScrollSizes(m_sizeTotal, m_sizeLine);
    GetCommandRegistry().UpdateAllActions();
}

void CScrView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC == nullptr)
        return;
    // Scrolled output starts at the ruler margin: at position 300 with a ruler of 20 the origin is
    // -280, so document pixel 300 lands on client pixel 20. Printing uses neither.
    if (pDC->IsPrinting())
        pDC->SetViewportOrg(0, 0);
    else
        pDC->SetViewportOrg(-GetScrollPos(SB_HORZ) + m_nRulerLeft, -GetScrollPos(SB_VERT) + m_nRulerTop);
    CView::OnPrepareDC(pDC, pInfo); // not the library scroll view's origin
}

void CScrView::OnMouseMove(UINT nFlags, CPoint point)
{
    m_ptMouse = point;
    CView::OnMouseMove(nFlags, point);
}

BOOL CScrView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // A turn without Ctrl scrolls one line whatever its size; the sign alone picks the direction.
    // The codes pair a line code with 0xFF, so 0x01FF is one line down with the horizontal axis
    // still. Ctrl with a horizontal turn neither scrolls nor zooms.
    const bool bHorizontal = (nFlags & MK_HWHEEL) != 0;
    if ((nFlags & MK_CONTROL) == 0) {
        if (bHorizontal)
            OnScroll(zDelta > 0 ? 0xFF00u : 0xFF01u, 0, TRUE);
        else
            OnScroll(zDelta > 0 ? 0x00FFu : 0x01FFu, 0, TRUE);
    } else if (!bHorizontal) {
        // The wheel's point comes in screen coordinates.
        CPoint pointer = pt;
        ScreenToClient(&pointer);
        ZoomByWheel(zDelta > 0, pointer);
    }
    Invalidate(TRUE);
    CView::OnMouseWheel(nFlags, zDelta, pt); // not the library scroll view's scrolling
    return TRUE;
}

// ================================================================ CScrollZoomView

IMPLEMENT_DYNAMIC(CScrollZoomView, CScrView)

CScrollZoomView::CScrollZoomView() = default;

CScrollZoomView::~CScrollZoomView() = default;

int CScrollZoomView::GetZoomPercentRoundedUp() const
{
    return ScrViewRoundUpPercent(GetZoomPercent());
}

double CScrollZoomView::GetZoomCalibration()
{
    // Turns the measured length into percent per unit of zoom. At the default 4.3 in inches this
    // is 4.3 * 0.291 * 72 = 90.0936, so a zoom of 1.0 shows as 91 percent. The centimetre factor
    // is 72 / 2.54. Whoever divides by the result must check for 0 first.
    const double dCalibration = ScrViewZoomCalibrationProperty();
    switch (ApplicationIntProperty(kScrViewPropPageUnits, 0)) {
    case 0:
        return dCalibration * 0.291 * 72.0;
    case 1:
        return dCalibration * 0.291 * 28.346456692913385;
    default:
        return 0.0;
    }
}

CSize CScrollZoomView::GetDocSize()
{
    return CSize(0, 0);
}

CPoint CScrollZoomView::GetDocOrigin(int)
{
    return CPoint(0, 0);
}

void CScrollZoomView::SetZoom(double dZoom)
{
    m_dZoom = std::clamp(dZoom, kMinZoom, kMaxZoom);
}

// Converts the visible corners to document units and takes their middle. At zoom 10, scrolled to
// 100 with 400 pixels showing, the edges are 1000 and 5000 and the centre is 3000.
CPoint CScrollZoomView::GetVisibleCentre(bool bWithoutRulers) const
{
    CRect client;
    GetClientRect(&client);
    if (bWithoutRulers) {
        client.right -= m_nRulerLeft;
        client.bottom -= m_nRulerTop;
    }
    // A score view has no zoom until its first update, and shows nothing yet:
    // its top left stands for the centre. Dividing by the zoom of 0 gave a
    // coordinate that was no number, which no int can hold.
    if (!(m_dZoom > 0.0))
        return CPoint(0, 0);
    const CPoint scroll = GetScrollPosition();
    const auto toDoc = [this](long nPixel) { return int(nPixel * 100.0 / m_dZoom); };
    const CPoint topLeft(toDoc(scroll.x), toDoc(scroll.y));
    const CPoint bottomRight(toDoc(scroll.x + client.right), toDoc(scroll.y + client.bottom));
    return CPoint(int(((long long)topLeft.x + bottomRight.x) / 2), int(((long long)topLeft.y + bottomRight.y) / 2));
}

void CScrollZoomView::SetZoomAt(double dZoom, CPoint centre, int nMode, BOOL)
{
    // Set first, so that the pixel sizes below use the clamped new zoom; centre comes in document
    // units.
    SetZoom(dZoom);
    CRect client;
    GetClientRect(&client);
    const CPoint centrePixels(int(centre.x * m_dZoom / 100.0), int(centre.y * m_dZoom / 100.0));
    const CSize doc = GetDocSize();
    const int nDocHeight = int(doc.cy * m_dZoom / 100.0);
    // Must come before the limits are read: here a view can set its scroll sizes for the new zoom,
    // and the limits of the old zoom would cut the target in the wrong place.
    OnUpdate(nullptr, 0, nullptr);
    const int x = std::clamp(int(centrePixels.x - client.right / 2), 0, std::max(0, GetScrollLimit(SB_HORZ)));
    // Mode 1 takes off half the document's height instead of half the window's. With a height of
    // 10000 units at zoom 10 the document is 1000 pixels high; a centre at 5000 is pixel 500, and
    // 500 - 500 = 0 shows the top.
    const int h = nMode == 1 ? nDocHeight : int(client.bottom);
    const int y = std::clamp(centrePixels.y - h / 2, 0, std::max(0, GetScrollLimit(SB_VERT)));
    ScrollHorz(SB_THUMBTRACK, x);
    ScrollVert(SB_THUMBTRACK, y);
}

// Unlike SetZoomAt this takes scroll pixels, not document units. Targets outside the range go to
// its nearer end.
void CScrollZoomView::ScrollToPoint(CPoint point, int nMode, BOOL)
{
    CRect client;
    GetClientRect(&client);
    int x = point.x;
    int y = point.y;
    if (nMode != 2) {
        x -= int(client.right / 2);
        y -= int(client.bottom / 2);
    }
    ScrollHorz(SB_THUMBTRACK, std::clamp(x, 0, std::max(0, GetScrollLimit(SB_HORZ))));
    ScrollVert(SB_THUMBTRACK, std::clamp(y, 0, std::max(0, GetScrollLimit(SB_VERT))));
}

void CScrollZoomView::ZoomKeeping(double dZoom, CPoint client, bool bCentre)
{
    const double dNew = std::clamp(dZoom, kMinZoom, kMaxZoom);
    // With no zoom yet there is no point to keep, and the divisions below need a zoom above 0.
    if (!(m_dZoom > 0.0)) {
        SetZoom(dNew);
        return;
    }
    CRect area;
    GetClientRect(&area);
    // The document point under the client point now, and the centre
    // SetZoomAt must be given (it puts the centre at the middle of the whole
    // client area) for that point to stay under the client point.
    const CPoint scroll = GetScrollPosition();
    // Take zoom 5, scroll 0, ruler 20, client x 120 and an area 800 wide. The document point is
    // 100 * 100 / 5 = 2000. For zoom 10 the centre becomes 2000 - (100 - 400) * 100 / 10 = 5000,
    // SetZoomAt scrolls to 500 - 400 = 100, and point 2000, now pixel 200, is again drawn at 200 -
    // 100 + 20 = 120.
    const double dDocX = (double(scroll.x) + client.x - m_nRulerLeft) * 100.0 / m_dZoom;
    const double dDocY = (double(scroll.y) + client.y - m_nRulerTop) * 100.0 / m_dZoom;
    const double dCentreX = dDocX - (client.x - m_nRulerLeft - area.right / 2.0) * 100.0 / dNew;
    const double dCentreY = dDocY - (client.y - m_nRulerTop - area.bottom / 2.0) * 100.0 / dNew;
    SetZoomAt(dNew, CPoint(int(std::lround(dCentreX)), int(std::lround(dCentreY))), 0, TRUE);
    // The scroll bars come and go with the zoom, and move in whole steps:
    // the point is put where it belongs once more, at the middle of the
    // area now visible when the middle was asked for.
    if (bCentre)
        client = VisibleCentreClient();
    // The scroll position that puts the point where it was, compared with what SetZoomAt reached;
    // the second scroll happens just when they differ.
    const long long nLeft = std::llround(dDocX * m_dZoom / 100.0) - (client.x - m_nRulerLeft);
    const long long nTop = std::llround(dDocY * m_dZoom / 100.0) - (client.y - m_nRulerTop);
    const CPoint scrolled = GetScrollPosition();
    if (nLeft != scrolled.x || nTop != scrolled.y)
        ScrollToPoint(CPoint(int(std::clamp<long long>(nLeft, 0, INT_MAX)), int(std::clamp<long long>(nTop, 0, INT_MAX))),
                      2, TRUE);
}

CPoint CScrollZoomView::VisibleCentreClient() const
{
    CRect area;
    GetClientRect(&area);
    // With a width of 800 and a ruler of 20 this is 410, the middle of the 780 pixels right of the
    // ruler.
    return CPoint(int((area.right + m_nRulerLeft) / 2), int((area.bottom + m_nRulerTop) / 2));
}

void CScrollZoomView::ZoomIn()
{
    ZoomKeeping(m_dZoom * kZoomStep, VisibleCentreClient(), true);
}

void CScrollZoomView::ZoomOut()
{
    ZoomKeeping(m_dZoom / kZoomStep, VisibleCentreClient(), true);
}

void CScrollZoomView::ZoomByWheel(bool bIn, CPoint pointer)
{
    // Leaves bCentre off, so the second scroll in ZoomKeeping still aims at the pointer.
    ZoomKeeping(bIn ? m_dZoom * kZoomStep : m_dZoom / kZoomStep, pointer);
}

void CScrollZoomView::ZoomAround(CPoint point, double dFactor)
{
    // Moves the centre so that the point keeps its distance from it in pixels. With factor 2,
    // point 100 and centre 300 the new centre is 50 + 150 = 200: half the distance at twice the
    // zoom.
    const CPoint c = GetVisibleCentre(false);
    const CPoint centre(int(point.x * (1.0 - 1.0 / dFactor) + c.x / dFactor),
                        int(point.y * (1.0 - 1.0 / dFactor) + c.y / dFactor));
    SetZoomAt(dFactor * m_dZoom, centre, 0, TRUE);
}

void CScrollZoomView::ZoomToRect(CSelectionRect* pRect, int nMode)
{
    if (pRect == nullptr)
        return;
    ZoomToCorners(pRect->GetAnchor().point, pRect->GetCorner().point, nMode);
}

void CScrollZoomView::ZoomToCorners(CPoint start, CPoint end, int nMode)
{
    CRect client;
    GetClientRect(&client);
    const double dWidth = double(client.right - m_nRulerLeft);
    const double dHeight = double(client.bottom - m_nRulerTop);
    // A box this small in both directions counts as a click and zooms by the square root of two,
    // two of the usual steps, about its middle.
    if (std::abs(start.x - end.x) <= kScrViewZoomClickSize && std::abs(start.y - end.y) <= kScrViewZoomClickSize) {
        ZoomAround(CPoint(int(((long long)start.x + end.x) / 2), int(((long long)start.y + end.y) / 2)),
                   1.4142135623730951);
        return;
    }
    const double w = std::abs(double(end.x) - start.x);
    const double h = std::abs(double(end.y) - start.y);
    double z = 0.0;
    // A flat box fits by width alone and an upright line by height alone; the infinity keeps the
    // missing width out of the minimum. Both cannot be 0 here, as such a box took the click
    // branch.
    if (h == 0.0)
        z = dWidth / w;
    else
        z = std::min(w == 0.0 ? INFINITY : dWidth / w, dHeight / h);
    // Pixels per unit become pixels per 100 units: 780 pixels over 7800 units give 0.1 and so zoom
    // 10.
    z *= 100.0;
    const CPoint centre = nMode == 1 ? CPoint(int((start.x + end.x) * 0.5), start.y)
                                     : CPoint(int((start.x + end.x) * 0.5), int((start.y + end.y) * 0.5));
    SetZoomAt(z, centre, nMode, TRUE);
}

int CScrollZoomView::ZoomCommandPercent(UINT nID)
{
    if (nID < ID_ZOOM_FIRST || nID > ID_ZOOM_LAST_PERCENT)
        return 0;
    return kScrViewZoomPercents[nID - ID_ZOOM_FIRST];
}

bool CScrollZoomView::IsZoomCommandEnabled(UINT nID, double dCalibration)
{
    if (nID > ID_ZOOM_LAST_PERCENT)
        return true;
    // Moves the ends of the id range past percentages the zoom limits cannot reach. With
    // calibration 90.0936 the limits are about 19.5 and 1271 percent, so 20 is the lowest enabled
    // command and 800 the highest. The lists must follow the order of kScrViewZoomPercents, as an
    // entry passed over shifts the id by one.
    UINT nLow = ID_ZOOM_FIRST;
    for (int nPercent : {8, 10, 12, 14, 16, 20, 25, 33, 50}) {
        if (nPercent < dCalibration * kMinZoom)
            ++nLow;
    }
    UINT nHigh = ID_ZOOM_LAST_PERCENT;
    for (int nPercent : {1600, 800, 400, 200}) {
        if (nPercent > dCalibration * kMaxZoom)
            --nHigh;
    }
    return nLow <= nID && nID <= nHigh;
}

void CScrollZoomView::OnZoomCommand(UINT nID)
{
    if (nID >= ID_ZOOM_FIRST && nID <= ID_ZOOM_LAST_PERCENT) {
        // The factor is the percentage over the calibration: 100 / 90.0936 is about 1.11. A
        // calibration of 0 leaves the zoom as it is.
        const double dCalibration = GetZoomCalibration();
        if (dCalibration > 0.0)
            ZoomKeeping(ZoomCommandPercent(nID) / dCalibration, VisibleCentreClient(), true);
        return;
    }
    const CPoint o = GetDocOrigin(0);
    const CSize s = GetDocSize();
    switch (nID) {
    case ID_ZOOM_FIT_WIDTH:
        // A horizontal line across the middle makes ZoomToCorners fit the width alone, and mode 1
        // then shows the top of the document. The height command below does the same with an
        // upright line.
        ZoomToCorners(CPoint(o.x, o.y + s.cy / 2), CPoint(o.x + s.cx, o.y + s.cy / 2), 1);
        break;
    case ID_ZOOM_FIT_HEIGHT:
        ZoomToCorners(CPoint(o.x + s.cx / 2, o.y), CPoint(o.x + s.cx / 2, o.y + s.cy), 0);
        break;
    case ID_ZOOM_LAST:
        // 100.0 lies above kMaxZoom, so the clamp makes this the largest zoom.
        ZoomKeeping(100.0, VisibleCentreClient(), true);
        break;
    default:
        break;
    }
}

void CScrollZoomView::OnUpdateZoomCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    const double dCalibration = GetZoomCalibration();
    // Compared as rounded whole numbers, since the zoom may come from percentage / calibration and
    // multiplying back is not exact.
    const int nPercent = ScrViewRoundUpPercent(dCalibration * m_dZoom);
    for (UINT nID = ID_ZOOM_FIRST; nID <= ID_ZOOM_LAST_PERCENT; ++nID) {
        if (ZoomCommandPercent(nID) == nPercent) {
            pCmdUI->SetCheck(pCmdUI->m_nID == nID ? 1 : 0);
            break;
        }
    }
    pCmdUI->Enable(IsZoomCommandEnabled(pCmdUI->m_nID, dCalibration) ? TRUE : FALSE);
}

BOOL CScrollZoomView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    return CScrView::OnMouseWheel(nFlags, zDelta, pt);
}

namespace {

void ScrollZoomViewCommandTable(CommandRegistry& registry)
{
    registry.AddCommandRange<CScrollZoomView>(ID_ZOOM_FIRST, ID_ZOOM_LAST, kCommandLevelView,
                                              &CScrollZoomView::OnZoomCommand,
                                              &CScrollZoomView::OnUpdateZoomCommand);
}

// Initialising this constant registers the table at program start; the comma drops the call's
// result and leaves true.
const bool s_bScrollZoomViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::ScrollZoomView, ScrollZoomViewCommandTable), true);

} // namespace

} // namespace qv
