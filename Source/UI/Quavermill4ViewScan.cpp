// The score view's side of the Scan View Window: following the mouse onto
// the scanned page of the score page under it, and painting the window.
#include "UI/Quavermill4View.h"

#include "UI/MainWindow.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"
#include "UI/WindowsApp.h"
#include "Score/PageImageList.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/ZoomWnd.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace qv {

namespace {

constexpr COLORREF kScanViewImageGround = 0xC0FFFF;
constexpr COLORREF kScanViewScoreGround = 0xCCCCCC;
constexpr double kScanViewDefaultDpi = 300.0;

struct ScanPoint {
    CString strPath;
    int nPage = 0;
    CPoint pixel;
    // Layout units per image pixel.
    double fScale = 9144.0 / kScanViewDefaultDpi;
};

// The scanned page under a desk pixel and the image pixel there; false
// where no score page, or a page without a scan, lies.
bool ScanPointAt(ScoreContext* pContext, CPoint desk, ScanPoint* pScan)
{
    CScore* pScore = pContext->GetScore();
    CDrawContext& draw = pContext->GetDrawContext();
    const CPoint layout = pContext->ToLayout(desk);
    const int nDrawn = draw.FindPage(layout);
    if (pScore == nullptr || nDrawn < 0)
        return false;
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        CScorePage* pScorePage = pScore->GetScorePage(i);
        CPart* pPart = pScorePage != nullptr ? pScorePage->GetPart() : nullptr;
        if (pPart == nullptr || draw.GetPageIndex(pScorePage) != nDrawn)
            continue;
        for (int j = 0; j < pPart->GetPageCount(); ++j) {
            if (pPart->GetPage(j) != pScorePage)
                continue;
            if (!pPart->GetPageImages().GetEntryInfo(j, &pScan->strPath, &pScan->nPage))
                return false;
            // Layout units per image pixel, as the page's scan is drawn.
            const CPageImageEntry* pEntry = pPart->GetPageImages().GetEntry(j);
            if (pEntry != nullptr && pEntry->width > 0 && pEntry->height > 0)
                pScan->fScale = PageImageScale(pEntry->width, pEntry->height, pScorePage->GetWidth(),
                                               pScorePage->GetHeight(), pEntry->resolution);
            const CPoint origin = draw.GetPageOrigin(nDrawn);
            pScan->pixel = CPoint(int((layout.x - origin.x) / pScan->fScale), int((layout.y - origin.y) / pScan->fScale));
            return true;
        }
    }
    return false;
}

} // namespace

CZoomWnd* CQuavermill4View::GetZoomWnd()
{
    IWindowsApp* pApp = GetWindowsApp();
    IMainWindow* pMainFrame = pApp != nullptr ? pApp->GetMainWindow() : nullptr;
    return pMainFrame != nullptr ? pMainFrame->GetZoomWnd() : nullptr;
}

void CQuavermill4View::TrackScanView(CPoint point)
{
    CZoomWnd* pZoom = GetZoomWnd();
    if (pZoom == nullptr || !pZoom->IsShown() || (pZoom->GetTrackingBits() & CZoomWnd::kTracking) == 0 ||
        m_pContext == nullptr)
        return;
    pZoom->SetOwnerView(this);
    const CPoint desk = ToDeskPixels(point);
    if ((pZoom->GetViewMode() & CZoomWnd::kScoreView) != 0) {
        pZoom->ShowPoint(&desk, 1);
        return;
    }
    ScanPoint scan;
    if (!ScanPointAt(m_pContext.get(), desk, &scan)) {
        pZoom->SetImage(nullptr, 0);
        pZoom->Invalidate(TRUE);
        return;
    }
    pZoom->SetImage(scan.strPath, scan.nPage);
    pZoom->ShowPoint(&scan.pixel, 1);
}

void CQuavermill4View::DrawScoreAroundFocus(CDC* pDC, const CRect& client, CZoomWnd* pZoom)
{
    // The score beside its scan: as large as the scan's pixels show at the
    // window's zoom, so both views of a place compare at one scale.
    ScanPoint scan;
    const CPoint focus = pZoom->GetFocusPoint();
    if (m_pContext == nullptr || pZoom->GetImage() == nullptr || !ScanPointAt(m_pContext.get(), focus, &scan))
        return;
    const CPoint origin = m_pContext->ToLayout(CPoint(0, 0));
    const double fLayoutPerDesk = double(m_pContext->ToLayout(CPoint(1000, 0)).x - origin.x) / 1000.0;
    const double fFactor = fLayoutPerDesk * pZoom->GetZoomPercent() / 100.0 / scan.fScale;
    if (fLayoutPerDesk <= 0.0 || fFactor <= 0.0)
        return;
    // The desk pixels the window shows, centred on the focus.
    const int nHalfWidth = int(client.Width() / 2 / fFactor) + 1;
    const int nHalfHeight = int(client.Height() / 2 / fFactor) + 1;
    const CRect clip(focus.x - nHalfWidth, focus.y - nHalfHeight, focus.x + nHalfWidth, focus.y + nHalfHeight);
    QPainter* pPainter = pDC->m_hDC;
    pPainter->save();
    pPainter->setClipRect(QRect(client.left, client.top, client.Width(), client.Height()));
    pPainter->translate(client.Width() / 2.0, client.Height() / 2.0);
    pPainter->scale(fFactor, fFactor);
    const CPoint previous = pDC->SetViewportOrg(-focus.x, -focus.y);
    m_pContext->Draw(pDC, &clip);
    pDC->SetViewportOrg(previous.x, previous.y);
    pPainter->restore();
}

void CQuavermill4View::DrawScanView(CDC* pDC, int)
{
    CZoomWnd* pZoom = GetZoomWnd();
    if (pZoom == nullptr || pZoom->GetSafeHwnd() == nullptr || !pZoom->GetSafeHwnd()->isVisible())
        return;
    CRect client;
    pZoom->GetClientRect(&client);
    if ((pZoom->GetViewMode() & CZoomWnd::kScoreView) != 0) {
        pDC->FillSolidRect(&client, kScanViewScoreGround);
        DrawScoreAroundFocus(pDC, client, pZoom);
        return;
    }
    pDC->FillSolidRect(&client, kScanViewImageGround);
    const int nPercent = pZoom->GetZoomPercent();
    const CBitmap* pBitmap = pZoom->GetZoomedBitmap(nPercent);
    if (pBitmap == nullptr)
        return;
    // The focus point, scaled, at the window's centre.
    const CPoint focus = pZoom->GetFocusPoint();
    const int x = client.Width() / 2 - MulDiv(focus.x, nPercent, 100);
    const int y = client.Height() / 2 - MulDiv(focus.y, nPercent, 100);
    const CSize size = pBitmap->GetSize();
    const CRect destination(x, y, x + size.cx, y + size.cy);
    pDC->DrawBitmap(&destination, pBitmap, nullptr);
}

} // namespace qv
