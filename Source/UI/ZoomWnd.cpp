#include "UI/ZoomWnd.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Frames/Menu.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/Quavermill4View.h"
#include "UI/WindowPlacement.h"

#include "ui_ZoomWnd.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace qv {

namespace {

constexpr UINT kZoomWndFlagsEntry = 296; // "Settings\nZoomWndFlags\n65796"
constexpr UINT kZoomWndRectEntry = 297;  // "Settings\nZoomWndRect\n0"
constexpr UINT kZoomWndMenu = 380;

struct ZoomRow {
    DWORD nCode;
    UINT nCommand;
};
// Zoom codes 1 (100 %), 2 (50 %) and 4 (25 %), and a closing row.
constexpr ZoomRow kZoomRows[] = {{1, ID_SCAN_VIEW_ZOOM_NORMAL}, {2, ID_SCAN_VIEW_ZOOM_50}, {4, ID_SCAN_VIEW_ZOOM_25},
                                 {0, 0}};

} // namespace

CZoomWnd::CZoomWnd(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CZoomWnd>([this](Ui::CZoomWnd& ui, QVQtDialog* pWidget) {
        ui.frame->SetOwner(this);
        pWidget->resize(200, 200);
    });
}

CZoomWnd::~CZoomWnd()
{
    DestroyWindow();
}

BOOL CZoomWnd::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return TRUE;
    pWidget->setWindowFlag(Qt::Tool, true);
    // Showing and hiding place the window and keep its place.
    auto* pFilter = new LambdaEventFilter(pWidget);
    pFilter->SetHandler(int(QEvent::Show), [this](QObject*, QEvent*) {
        OnShowWindow(TRUE, 0);
        return false;
    });
    pFilter->SetHandler(int(QEvent::Hide), [this](QObject*, QEvent*) {
        OnShowWindow(FALSE, 0);
        return false;
    });
    pWidget->installEventFilter(pFilter);
    return TRUE;
}

void CZoomWnd::OnShowWindow(BOOL bShow, UINT)
{
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    if (!bShow) {
        const QRect frame = pWidget->geometry();
        WriteProfileRectById(kZoomWndRectEntry, RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
        WriteProfileIntById(kZoomWndFlagsEntry, int(m_nFlags));
        return;
    }
    RECT area{};
    GetScreenWorkArea(&area);
    RECT rect{area.right - kFirstSize, area.top + kFirstTop, area.right, area.top + kFirstTop + kFirstSize};
    GetProfileRectById(kZoomWndRectEntry, &rect);
    // Back inside the available area: the right and bottom edges first,
    // then the left and top ones.
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    int x = std::min<int>(rect.left, area.right - nWidth);
    int y = std::min<int>(rect.top, area.bottom - nHeight);
    x = std::max<int>(x, area.left);
    y = std::max<int>(y, area.top);
    m_nFlags = DWORD(GetProfileIntById(kZoomWndFlagsEntry));
    pWidget->setGeometry(x, y, nWidth, nHeight);
}

void CZoomWnd::OnClose()
{
    if (m_pOwnerView == nullptr)
        return;
    if (QVQtAction* pAction = GetCommandRegistry().FindAction(ID_SCAN_VIEW_SHOW))
        pAction->trigger();
}

void CZoomWnd::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (menu.LoadMenu(kZoomWndMenu))
        menu.TrackPopupMenu(0, point.x, point.y, GetSafeHwnd());
}

void CZoomWnd::OnDraw(CDC* pDC)
{
    if (m_pOwnerView != nullptr)
        m_pOwnerView->DrawScanView(pDC, m_nFocusKind);
}

BOOL CZoomWnd::SetImage(const char* lpszPath, int nPage)
{
    if (lpszPath == nullptr) {
        m_strImagePath.Empty();
        m_nImagePage = 0;
        m_image.Clear();
        m_pZoomed.reset();
        m_nBitmapZoom = 0;
        return FALSE;
    }
    if (m_strImagePath.CompareNoCase(lpszPath) == 0 && m_nImagePage == nPage && m_image.HasImage())
        return FALSE;
    m_strImagePath = lpszPath;
    m_nImagePage = nPage;
    m_image.Clear();
    m_pZoomed.reset();
    m_nBitmapZoom = 0;
    const QString strPath = QString::fromUtf8(lpszPath);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return FALSE;
    return m_image.LoadPage(lpszPath, nPage + 1, FALSE) == 0 && m_image.HasImage() ? TRUE : FALSE;
}

CGear* CZoomWnd::GetImage()
{
    return m_image.HasImage() ? &m_image : nullptr;
}

CBitmap* CZoomWnd::GetZoomedBitmap(int nPercent)
{
    if (!m_image.HasImage())
        return nullptr;
    if (m_pZoomed != nullptr && m_nBitmapZoom == nPercent)
        return m_pZoomed.get();
    int nWidth = 0;
    int nHeight = 0;
    m_image.GetBitCount(&nWidth, &nHeight);
    m_pZoomed = std::make_unique<CBitmap>();
    // The page's set bits are its paper: inverted, ink comes out black.
    m_pZoomed->SetPixels(std::max(1, MulDiv(nWidth, nPercent, 100)), std::max(1, MulDiv(nHeight, nPercent, 100)),
                         nWidth, nHeight, m_image.GetBits(), FALSE, TRUE);
    m_nBitmapZoom = nPercent;
    return m_pZoomed.get();
}

int CZoomWnd::GetZoomPercent() const
{
    switch (m_nFlags & kZoomMask) {
    case 2:
        return 50;
    case 4:
        return 25;
    default:
        return 100;
    }
}

int CZoomWnd::IsZoom(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(std::size(kZoomRows)))
        return 0;
    return int(m_nFlags & kZoomRows[nIndex].nCode);
}

int CZoomWnd::ZoomIndexFromCommand(UINT nID)
{
    for (int i = 0; i < int(std::size(kZoomRows)) - 1; ++i) {
        if (kZoomRows[i].nCommand == nID)
            return i;
    }
    return -1;
}

void CZoomWnd::GiveFocusBack()
{
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr || !pWidget->isActiveWindow())
        return;
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->GetSafeHwnd()->activateWindow();
}

void CZoomWnd::RepaintNow()
{
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->repaint();
}

int CZoomWnd::SetZoom(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(std::size(kZoomRows)))
        return -1;
    m_nFlags = (m_nFlags & ~kZoomMask) | kZoomRows[nIndex].nCode;
    if ((m_nFlags & kSkipRepaint) != 0) {
        m_nFlags &= ~kSkipRepaint;
    } else {
        GiveFocusBack();
        m_nFocusKind = 0;
        RepaintNow();
    }
    Invalidate(TRUE);
    return nIndex;
}

void CZoomWnd::SetViewMode(DWORD nMask, DWORD nValue)
{
    m_nFlags = (nValue & kViewModeMask) | (m_nFlags & ~(nMask & kViewModeMask));
}

BOOL CZoomWnd::ShowPoint(const CPoint* pPoint, int nFocusKind)
{
    if ((m_nFlags & kSkipRepaint) != 0) {
        m_nFlags &= ~kSkipRepaint;
        return FALSE;
    }
    GiveFocusBack();
    if (pPoint != nullptr)
        m_focusPoint = *pPoint;
    m_nFocusKind = nFocusKind;
    RepaintNow();
    return TRUE;
}

} // namespace qv
