#include "ImageEditor/ImageView.h"

#include "ImageEditor/ImageDoc.h"
#include "MainFrm.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Quavermill4.h"
#include "UI/TaskDlg.h"

#include <QtGui/QGuiApplication>

namespace qv {

namespace {

// Virtual keys the view answers.
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyRight = 0x27;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyAdd = 0x6B;
constexpr UINT kKeySubtract = 0x6D;

constexpr int kRecognizeCommand = 32863;
constexpr int kConvertToBwCommand = 34107;
constexpr UINT kIdsPageOf = 24695; // " Page %d / %d"
constexpr int kApplicationWorkspace = 12;
constexpr int kDocumentKindImage = 32;

// Status-bar pane widths of the image frame; panes 5 to 9 stay hidden.
constexpr int kPaneWidths[kStatusBarPaneCount] = {0, 100, 100, 100, 100, 0, 0, 0, 0, 0, 30};

void ViewCommandTable(CommandRegistry& registry)
{
    using V = CImageView;
    constexpr int L = kCommandLevelView;
    registry.AddCommandRange<V>(int(kImageZoomFirstCommand), int(kImageZoomFirstCommand) + kImageZoomCount - 1, L,
                                &V::OnZoom, &V::OnUpdateZoom);
    registry.AddCommand<V>(kRecognizeCommand, L, &V::OnRecognize);
}

const bool s_bImageViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::ImageView, ViewCommandTable), true);

} // namespace

IMPLEMENT_DYNCREATE(CImageView, CScrollView)

CImageView::CImageView() = default;

CImageView::~CImageView() = default;

CImageDoc* CImageView::GetImageDocument() const
{
    return dynamic_cast<CImageDoc*>(GetDocument());
}

double CImageView::GetZoomFactor() const
{
    return kImageZoomPercents[m_nZoom] / 100.0;
}

int CImageView::ToView(int nImage) const
{
    return int(nImage * GetZoomFactor());
}

int CImageView::ToImage(int nView) const
{
    return int(nView / GetZoomFactor());
}

CSize CImageView::GetZoomedPageSize() const
{
    CImageDoc* pDocument = GetImageDocument();
    const ImageDesc* pPage = pDocument != nullptr ? pDocument->GetCurrentPage() : nullptr;
    if (pPage == nullptr)
        return CSize(0, 0);
    return CSize(ToView(GetImageWidth(pPage)), ToView(GetImageHeight(pPage)));
}

void CImageView::ResetEditing()
{
    if (CImageDoc* pDocument = GetImageDocument(); pDocument != nullptr && pDocument->GetSelectionImage() != nullptr)
        pDocument->DropSelection();
    Invalidate(TRUE);
}

// ---------------------------------------------------------------- bitmaps

BOOL CImageView::RenderImageToBitmap(CBitmap* pBitmap, const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return FALSE;
    const CRect whole(0, 0, GetImageWidth(pImage), GetImageHeight(pImage));
    return CreateBitmapFromImage(pBitmap, pImage, whole, whole);
}

BOOL CImageView::CreateBitmapFromImage(CBitmap* pBitmap, const ImageDesc* pImage, const CRect& src, const CRect& dst)
{
    if (pBitmap == nullptr || pImage == nullptr || pImage->dib == nullptr || pImage->bits == nullptr)
        return FALSE;
    const int nType = GetImageType(pImage);
    if ((nType != kImageBilevel && nType != kImageGrey) || dst.Width() <= 0 || dst.Height() <= 0)
        return FALSE;
    // Only the part of the image the source rectangle covers.
    const ImageDesc* pSource = pImage;
    ImageDesc* pPart = nullptr;
    if (src.left != 0 || src.top != 0 || src.Width() != GetImageWidth(pImage) || src.Height() != GetImageHeight(pImage)) {
        pPart = NewImageDesc();
        if (pPart == nullptr
            || ExtractImageRect(pPart, pImage, int(src.left), int(src.top), int(src.Width()), int(src.Height()))
                   != kImageOk) {
            DeleteImage(pPart);
            return FALSE;
        }
        pSource = pPart;
    }
    if (nType == kImageBilevel)
        pBitmap->SetPixels(int(dst.Width()), int(dst.Height()), GetImageWidth(pSource), GetImageHeight(pSource),
                           pSource->bits, FALSE, FALSE);
    else
        pBitmap->SetGreyPixels(int(dst.Width()), int(dst.Height()), GetImageWidth(pSource), GetImageHeight(pSource),
                               pSource->bits, FALSE);
    DeleteImage(pPart);
    return TRUE;
}

// ---------------------------------------------------------------- creation and updates

int CImageView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The keys for scrolling and zooming reach the view.
    if (QVQtScrollArea* pArea = GetScrollArea())
        pArea->setFocusPolicy(Qt::StrongFocus);
    CTaskDlg::CloseTaskWindow();
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->GetExistingStatusBar() == nullptr) {
        CStatusBarMac* pBar = pFrame->GetStatusBar(kStatusBarPaneCount);
        for (int i = 1; i < kStatusBarPaneCount; ++i)
            pBar->SetPaneWidth(i, kPaneWidths[i]);
    }
    return 0;
}

BOOL CImageView::OnEraseBkgnd(CDC*)
{
    return 0;
}

void CImageView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CImageView::OnUpdate(CView*, LPARAM, CObject*)
{
    CImageDoc* pDocument = GetImageDocument();
    const ImageDesc* pPage = pDocument != nullptr ? pDocument->GetCurrentPage() : nullptr;
    if (pPage == nullptr)
        return;

    // A grey page is offered for conversion once per view.
    if (!m_bConversionOffered && !pDocument->IsCurrentPageBilevel()) {
        CQuavermill4App* pApp = GetApp();
        if (pApp != nullptr && pApp->GetMainFrame() != nullptr)
            PostTask([] { GetCommandRegistry().PostCommand(kConvertToBwCommand); });
        m_bConversionOffered = TRUE;
    }

    const CSize zoomed = GetZoomedPageSize();
    SetScrollSizes(MM_TEXT, zoomed, CSize(0, 0), CSize(0, 0));
    // Above 100 % the bitmap stays at the page's size: the painter repeats
    // its pixels, and a 400 % page needs no bitmap sixteen times its size.
    const int nPercent = kImageZoomPercents[m_nZoom];
    m_nBitmapScale = nPercent > 100 ? nPercent / 100 : 1;
    const CRect whole(0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
    if (m_nBitmapScale > 1)
        RenderImageToBitmap(&m_pageBitmap, pPage);
    else
        CreateBitmapFromImage(&m_pageBitmap, pPage, whole, CRect(0, 0, zoomed.cx, zoomed.cy));

    UpdateStatusPanes();
    Invalidate(TRUE);
    GetCommandRegistry().UpdateAllActions();
}

void CImageView::SetPaneText(int nPane, const CString& strText)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->GetExistingStatusBar() : nullptr)
        pBar->SetPaneText(nPane, strText);
}

void CImageView::UpdateStatusPanes()
{
    CImageDoc* pDocument = GetImageDocument();
    const ImageDesc* pPage = pDocument != nullptr ? pDocument->GetCurrentPage() : nullptr;
    if (pPage == nullptr)
        return;
    CString strText;
    strText.Format("%d%%", kImageZoomPercents[m_nZoom]);
    SetPaneText(kImagePaneZoom, strText);
    CString strFormat;
    strFormat.LoadString(kIdsPageOf);
    strText.Format(strFormat, pDocument->GetCurrentPageIndex() + 1, pDocument->GetPageCount());
    SetPaneText(kImagePanePage, strText);
    strText.Format("%dx%d", std::abs(GetImageWidth(pPage)), std::abs(GetImageHeight(pPage)));
    SetPaneText(kImagePaneSize, strText);
}

void CImageView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CImageDoc* pDocument = GetImageDocument();
    if (bActivate && pDocument != nullptr && pDocument->GetCurrentPage() != nullptr) {
        UpdateStatusPanes();
        if (CQuavermill4App* pApp = GetApp())
            pApp->SetActiveDocumentKind(kDocumentKindImage, FALSE);
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// ---------------------------------------------------------------- drawing

void CImageView::OnDraw(CDC* pDC)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDC == nullptr || pDocument == nullptr || pDocument->GetCurrentPage() == nullptr)
        return;
    const CPoint scroll = GetDeviceScrollPosition();
    const CSize zoomed = GetZoomedPageSize();
    const CRect page(-scroll.x, -scroll.y, zoomed.cx - scroll.x, zoomed.cy - scroll.y);
    pDC->DrawBitmap(&page, &m_pageBitmap, nullptr);

    // The workspace beside and below a page smaller than the window.
    CRect client;
    GetClientRect(&client);
    const COLORREF crWorkspace = GetSysColor(kApplicationWorkspace);
    LONG nRight = client.right;
    if (page.bottom < client.bottom) {
        nRight = client.right + scroll.x;
        const CRect below(client.left, page.bottom, nRight, client.bottom);
        pDC->FillSolidRect(&below, crWorkspace);
    }
    if (page.right < nRight) {
        const CRect beside(page.right, 0, nRight, page.bottom);
        pDC->FillSolidRect(&beside, crWorkspace);
    }
}

// ---------------------------------------------------------------- zoom and input

void CImageView::OnZoom(UINT nID)
{
    if (nID < kImageZoomFirstCommand || nID >= kImageZoomFirstCommand + UINT(kImageZoomCount))
        return;
    m_nZoom = int(nID - kImageZoomFirstCommand);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr);
}

void CImageView::OnUpdateZoom(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(pCmdUI->m_nID == kImageZoomFirstCommand + UINT(m_nZoom));
}

void CImageView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CImageDoc* pDocument = GetImageDocument();
    const bool bPage = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    UINT nCode = 0;
    switch (nChar) {
    case kKeyLeft:
        nCode = bPage ? 0xFF02 : 0xFF00;
        break;
    case kKeyUp:
        nCode = bPage ? 0x02FF : 0x00FF;
        break;
    case kKeyRight:
        nCode = bPage ? 0xFF03 : 0xFF01;
        break;
    case kKeyDown:
        nCode = bPage ? 0x03FF : 0x01FF;
        break;
    case kKeyAdd:
        if (m_nZoom <= kImageZoomCount - 2)
            OnZoom(kImageZoomFirstCommand + UINT(m_nZoom + 1));
        break;
    case kKeySubtract:
        if (m_nZoom > 0)
            OnZoom(kImageZoomFirstCommand + UINT(m_nZoom - 1));
        break;
    default:
        break;
    }
    if (nCode != 0 && pDocument != nullptr && pDocument->GetCurrentPage() != nullptr)
        OnScroll(nCode, 0, TRUE);
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CImageView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if ((nFlags & MK_CONTROL) != 0 && (nFlags & MK_HWHEEL) == 0) {
        if (zDelta <= 0 && m_nZoom > 0)
            OnZoom(kImageZoomFirstCommand + UINT(m_nZoom - 1));
        else if (zDelta > 0 && m_nZoom <= kImageZoomCount - 2)
            OnZoom(kImageZoomFirstCommand + UINT(m_nZoom + 1));
    }
    return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point)
{
    const CPoint scroll = GetDeviceScrollPosition();
    CString strText;
    strText.Format("%d,%d", ToImage(point.x + scroll.x), ToImage(point.y + scroll.y));
    SetPaneText(kImagePanePosition, strText);
    CScrollView::OnMouseMove(nFlags, point);
}

// ---------------------------------------------------------------- printing

BOOL CImageView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CImageDoc* pDocument = GetImageDocument();
    pInfo->m_dialog.setMinMax(1, std::max(1, pDocument != nullptr ? pDocument->GetPageCount() : 1));
    return DoPreparePrinting(pInfo);
}

void CImageView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CImageDoc* pDocument = GetImageDocument();
    const ImageDesc* pPage = pDocument != nullptr ? pDocument->GetPage(int(pInfo->m_nCurPage) - 1) : nullptr;
    if (pPage == nullptr || GetImageHeight(pPage) <= 0)
        return;
    // The page as large as the paper holds it, centred.
    const double dAspect = double(GetImageWidth(pPage)) / double(GetImageHeight(pPage));
    const CRect area = pInfo->m_rectDraw;
    CRect target(0, 0, area.Width(), area.Height());
    if (target.Height() * dAspect < target.Width())
        target.right = LONG(target.Height() * dAspect);
    else
        target.bottom = LONG(target.Width() / dAspect);
    target.OffsetRect(area.left + (area.Width() - target.Width()) / 2, area.top + (area.Height() - target.Height()) / 2);
    CBitmap bitmap;
    if (RenderImageToBitmap(&bitmap, pPage))
        pDC->DrawBitmap(&target, &bitmap, nullptr);
}

// ---------------------------------------------------------------- recognition

void CImageView::OnRecognize()
{
    CImageDoc* pDocument = GetImageDocument();
    CQuavermill4App* pApp = GetApp();
    if (pDocument == nullptr || pApp == nullptr)
        return;
    const BOOL bSaved = pDocument->SaveModified();
    const unsigned nBefore = pApp->CountDocuments(~0u);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr)
        pFrame->ShowWindow(SW_HIDE);
    RecognitionPresetFile() = pDocument->GetPathName();
    pApp->OnRecognition();
    RecognitionPresetFile().Empty();
    if (bSaved && pApp->CountDocuments(~0u) > nBefore)
        pDocument->OnCloseDocument();
    else if (pFrame != nullptr)
        pFrame->ShowWindow(SW_SHOWNORMAL);
}

} // namespace qv
