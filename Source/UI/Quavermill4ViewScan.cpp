// The score view's side of the Scan View Window: following the mouse onto
// the scanned page of the score page under it, and painting the window.
#include "UI/Quavermill4View.h"

#include "MainFrm.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"
#include "Quavermill4.h"
#include "Score/PageImageList.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/ZoomWnd.h"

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
            double fScale = 9144.0 / kScanViewDefaultDpi;
            if (pEntry != nullptr && pEntry->width > 0 && pEntry->height > 0)
                fScale = PageImageScale(pEntry->width, pEntry->height, pScorePage->GetWidth(),
                                        pScorePage->GetHeight(), pEntry->resolution);
            const CPoint origin = draw.GetPageOrigin(nDrawn);
            pScan->pixel = CPoint(int((layout.x - origin.x) / fScale), int((layout.y - origin.y) / fScale));
            return true;
        }
    }
    return false;
}

} // namespace

CZoomWnd* CQuavermill4View::GetZoomWnd()
{
    CQuavermill4App* pApp = GetApp();
    CMainFrame* pMainFrame = pApp != nullptr ? pApp->GetMainFrame() : nullptr;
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

void CQuavermill4View::DrawScanView(CDC* pDC, int)
{
    CZoomWnd* pZoom = GetZoomWnd();
    if (pZoom == nullptr || pZoom->GetSafeHwnd() == nullptr || !pZoom->GetSafeHwnd()->isVisible())
        return;
    CRect client;
    pZoom->GetClientRect(&client);
    if ((pZoom->GetViewMode() & CZoomWnd::kScoreView) != 0) {
        pDC->FillSolidRect(&client, kScanViewScoreGround);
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
