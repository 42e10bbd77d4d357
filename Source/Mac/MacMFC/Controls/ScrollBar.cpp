/*
 * Presents a Qt slider or scroll bar as a Win32 scroll bar. User actions and the release of the
 * handle are translated into scroll codes and emitted as scrollActionTriggered; the bar scrolls
 * nothing itself, and its owner answers the signal. GetScrollInfo and SetScrollInfo convert
 * between the two notions of a maximum, since Win32 counts the last page and Qt does not, with
 * m_nPage as the link. A static initializer registers the hooks through which the window layer
 * recognises these bars and places them in scroll areas.
 */
#include "Mac/MacMFC/Controls/ScrollBar.h"

#include "Mac/MacMFC/Controls/SliderStyle.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

namespace qv {

// One set of codes serves both orientations, as Win32 gives left and right the same numbers as up
// and down. Adding to the value means down, subtracting means up.
UINT ScrollCodeOfSliderAction(int nAction)
{
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

namespace {

// Scroll areas of views take the view's scroll-bar controls as their bars.
void InstallScrollBar(QAbstractScrollArea* pArea, CScrollBar* pBar, BOOL bVertical, CWnd* pTarget)
{
    auto* pWidget = pBar != nullptr ? qobject_cast<QScrollBar*>(pBar->GetSafeHwnd()) : nullptr;
    if (pArea == nullptr || pWidget == nullptr || pTarget == nullptr)
        return;
    if (bVertical) {
        // The scroll area takes ownership of the new bar and deletes the one it had.
        pArea->setVerticalScrollBar(pWidget);
        // The bar is the context of the connection, which therefore ends with it. The target is
        // captured as a bare pointer and must outlive the bar's reports.
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [pTarget](UINT nCode, UINT nPos, CScrollBar* pScrollBar) {
                             pTarget->OnVScroll(nCode, nPos, pScrollBar);
                         });
    } else {
        pArea->setHorizontalScrollBar(pWidget);
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [pTarget](UINT nCode, UINT nPos, CScrollBar* pScrollBar) {
                             pTarget->OnHScroll(nCode, nPos, pScrollBar);
                         });
    }
}

bool InstallScrollBarHooks()
{
    WndLayerHooks& hooks = AfxGetWndLayerHooks();
    hooks.pfnAsScrollBar = [](CWnd* pWnd) { return dynamic_cast<CScrollBar*>(pWnd); };
    hooks.pfnInstallScrollBar = &InstallScrollBar;
    return true;
}

// Exists for its initializer, which runs during static initialization, so AfxGetWndLayerHooks has
// to work that early.
[[maybe_unused]] const bool g_bScrollBarHooksInstalled = InstallScrollBarHooks();

} // namespace

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CScrollBar::CScrollBar()
{
    m_nControlKind = kKindScrollBar;
}

CScrollBar::~CScrollBar()
{
    DestroyWindow();
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

// Casts to the common base class, so a form's QSlider is accepted as well as a QScrollBar.
QAbstractSlider* CScrollBar::GetSliderWidget() const
{
    return qobject_cast<QAbstractSlider*>(m_hWnd);
}

int CScrollBar::GetScrollPos() const
{
    QAbstractSlider* pSlider = GetSliderWidget();
    return pSlider != nullptr ? pSlider->value() : 0;
}

// The result is a constant 1; code that needs the old position asks GetScrollPos first, as
// CSplitterWnd::OnHScroll does.
int CScrollBar::SetScrollPos(int nPos, BOOL /*bRedraw*/)
{
    if (QAbstractSlider* pSlider = GetSliderWidget()) {
        CSignalBlocker blocker(pSlider);
        pSlider->setValue(nPos);
    }
    return 1;
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const
{
    QAbstractSlider* pSlider = GetSliderWidget();
    if (pSlider == nullptr)
        return;
    if (lpMinPos != nullptr)
        *lpMinPos = pSlider->minimum();
    if (lpMaxPos != nullptr)
        *lpMaxPos = pSlider->maximum();
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL /*bRedraw*/)
{
    QAbstractSlider* pSlider = GetSliderWidget();
    if (pSlider == nullptr)
        return;
    {
        CSignalBlocker blocker(pSlider);
        pSlider->setRange(nMinPos, nMaxPos);
    }
    // A scroll area decides from rangeChanged whether its bars show, and the blocker above has
    // held that signal back, so the area is prompted by hand.
    RefreshScrollArea();
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    QAbstractSlider* pSlider = GetSliderWidget();
    if (lpScrollInfo == nullptr || pSlider == nullptr)
        return FALSE;
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = UINT(m_nPage);
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = pSlider->value();
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = pSlider->minimum();
        // Adds back the last page that Qt leaves out: a Qt maximum of 90 with a page of 10 is
        // reported as 99.
        lpScrollInfo->nMax = pSlider->maximum() + m_nPage - 1;
    }
    if (nMask & SIF_TRACKPOS)
        lpScrollInfo->nTrackPos = pSlider->value();
    if (nMask & SIF_LINESTEP)
        lpScrollInfo->nLineStep = pSlider->singleStep();
    return TRUE;
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL /*bRedraw*/)
{
    QAbstractSlider* pSlider = GetSliderWidget();
    if (lpScrollInfo == nullptr || pSlider == nullptr)
        return FALSE;
    const UINT nMask = lpScrollInfo->fMask;
    // The page comes first because the range below is computed from it: nMax 99 with a page of 10
    // gives a Qt maximum of 90. Without SIF_PAGE the page stored earlier applies. If the page
    // exceeds the content, Qt raises the maximum to the minimum and nothing can scroll.
    if (nMask & SIF_PAGE)
        m_nPage = int(lpScrollInfo->nPage);
    {
        CSignalBlocker blocker(pSlider);
        if (nMask & SIF_PAGE)
            pSlider->setPageStep(m_nPage);
        if (nMask & SIF_LINESTEP)
            pSlider->setSingleStep(lpScrollInfo->nLineStep);
        if (nMask & SIF_RANGE)
            pSlider->setRange(lpScrollInfo->nMin, lpScrollInfo->nMax - m_nPage + 1);
    }
    if (nMask & SIF_RANGE)
        RefreshScrollArea();
    // The position is set after the range, because Qt bounds it by the range in force: 95 against
    // a maximum of 90 becomes 90.
    if (nMask & SIF_POS) {
        CSignalBlocker blocker(pSlider);
        pSlider->setValue(lpScrollInfo->nPos);
    }
    return TRUE;
}

void CScrollBar::SetSliderStyle(int a, int b, int c, int d, int e)
{
    if (m_hWnd == nullptr)
        return;
    const bool bSlider = qobject_cast<QSlider*>(m_hWnd) != nullptr;
    m_hWnd->setStyleSheet(bSlider ? BuildSliderStyleSheet(a, b, c, d, e) : QString());
}

void CScrollBar::RefreshScrollArea() const
{
    // Qt keeps a scroll area's bars in a container widget, so the area is the bar's grandparent.
    QWidget* pParent = m_hWnd != nullptr ? m_hWnd->parentWidget() : nullptr;
    auto* pArea = pParent != nullptr ? qobject_cast<QAbstractScrollArea*>(pParent->parentWidget()) : nullptr;
    if (pArea == nullptr)
        return;
    // Setting the policy it already has looks idle, but it makes a visible scroll area lay out its
    // bars again.
    pArea->setVerticalScrollBarPolicy(pArea->verticalScrollBarPolicy());
    pArea->setHorizontalScrollBarPolicy(pArea->horizontalScrollBarPolicy());
}

void CScrollBar::ConnectWidget(QAbstractSlider* pSlider)
{
    // A null slider returns before the disconnecting, so existing connections stay.
    if (pSlider == nullptr)
        return;
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    m_connections.push_back(connect(pSlider, &QAbstractSlider::actionTriggered, this, &CScrollBar::sliderActionHandler));
    // Qt has no slider action for letting go of the handle; its release supplies the
    // SB_THUMBPOSITION that ends a run of SB_THUMBTRACK.
    m_connections.push_back(connect(pSlider, &QAbstractSlider::sliderReleased, this, [this, pSlider] {
        emit scrollActionTriggered(SB_THUMBPOSITION, UINT(pSlider->sliderPosition()), this);
    }));
}

// The signal carries the position being moved to, while GetScrollPos still gives the old one. Qt
// adopts whatever position stands when the signal returns, so a receiver may correct it with
// SetScrollPos.
void CScrollBar::sliderActionHandler(int nAction)
{
    if (QAbstractSlider* pSlider = GetSliderWidget())
        emit scrollActionTriggered(ScrollCodeOfSliderAction(nAction), UINT(pSlider->sliderPosition()), this);
}

void CScrollBar::PreSubclassControl()
{
    ConnectWidget(GetSliderWidget());
    CWnd::PreSubclassControl();
}

BOOL CScrollBar::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD dwStyle, LPCSTR /*lpszWindowName*/,
                              UINT /*nID*/)
{
    auto* pBar = new QScrollBar((dwStyle & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, pParentWidget);
    ConnectWidget(pBar);
    m_pControlWidget = pBar;
    m_nPage = 100;
    m_nControlKind = kKindScrollBar;
    return TRUE;
}

} // namespace qv
