/*
 * Shows the current page of an image document and turns mouse, keys and commands into zooming,
 * selecting and drawing. Client points gain the scroll offset to become view points, and these are
 * divided by the zoom to become image pixels; the tracker's rectangle stays in view units.
 * OnUpdate brings bitmaps and selection in line with the document, and OnDraw paints them. A
 * lifted piece exists twice, as the document's selection image and as m_pOverlay, and both go
 * together. Strokes, erasing and dropped pieces reach the page through PaintOnPage, which leaves
 * m_pageBitmap unzoomed, so a view update must follow.
 */
#include "ImageEditor/ImageView.h"

#include "Ids/CommandIds.h"
#include "Ids/ResourceIds.h"
#include "Image/ImageOps.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageEditorHost.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/Menu.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/TaskDlg.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Virtual keys the view answers.
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyRight = 0x27;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyAdd = 0x6B;
constexpr UINT kKeySubtract = 0x6D;
constexpr UINT kKeyEscape = 0x1B;

// Cursors: the tracker's hit codes pick the standard ones; the drawing tools
// and the zoom tool have their own.
constexpr UINT kTrackerCursors[] = {32512, 32646, 32644, 32644, 32645, 32645, 32642, 32642, 32643, 32643};
constexpr UINT kDrawingCursor = 292;
constexpr UINT kZoomCursor = 20603;

// The feedback of the deskew tool.
constexpr COLORREF kDeskewLineColour = 255;
constexpr int kViewRopNotXorPen = 10;
// Dragging this close to the window's edge scrolls by as much.
constexpr int kAutoScrollMargin = 10;
constexpr UINT kIdsPageOf = 24695; // " Page %d / %d"
constexpr int kApplicationWorkspace = 12;
constexpr int kDocumentKindImage = 32;

// Status-bar pane widths of the image frame; panes 5 to 9 stay hidden.
constexpr int kPaneWidths[kStatusBarPaneCount] = {0, 100, 100, 100, 100, 0, 0, 0, 0, 0, 30};

void ViewCommandTable(CommandRegistry& registry)
{
    using V = CImageView;
    constexpr int L = kCommandLevelView;
    // Zoom commands have consecutive ids: the id less ID_ZOOM_FIRST is the index into
    // kImageZoomPercents, which OnZoom and OnUpdateZoom rely on. Ids and percentages must
    // therefore keep the same order and number.
    registry.AddCommandRange<V>(ID_ZOOM_FIRST, ID_ZOOM_FIRST + kImageZoomCount - 1, L,
                                &V::OnZoom, &V::OnUpdateZoom);
    registry.AddCommand<V>(ID_RECOGNITION, L, &V::OnRecognize);
    registry.AddCommand<V>(ID_CROP, L, &V::OnCrop, &V::OnUpdateSelectionCommand);
    registry.AddCommand<V>(ID_LINE_WIDTH, L, &V::OnLineWidth);
    registry.AddCommand<V>(ID_EDIT_COPY, L, &V::OnCopy, &V::OnUpdateSelectionCommand);
    registry.AddCommand<V>(ID_EDIT_PASTE, L, &V::OnPaste, &V::OnUpdatePaste);
    registry.AddCommand<V>(ID_EDIT_CUT, L, &V::OnCut, &V::OnUpdateSelectionCommand);
    // No update handler greys this command; RemoveSelection itself checks the tool and the
    // rectangle.
    registry.AddCommand<V>(ID_EDIT_DELETE, L, &V::OnErase);
    registry.AddCommand<V>(ID_EDIT_SELECT_ALL, L, &V::OnSelectAll);
    registry.AddCommand<V>(IDCANCEL, L, &V::OnCancel);
}

// A stroke through the points (a dot for one point) with round ends, as a
// brush leaves it.
void DrawBrushStroke(QPainter* pPainter, const std::vector<CPoint>& points, double dWidth, COLORREF crColour)
{
    if (pPainter == nullptr || points.empty())
        return;
    QPen pen(QColor(int(crColour & 0xFF), int((crColour >> 8) & 0xFF), int((crColour >> 16) & 0xFF)));
    pen.setWidthF(std::max(1.0, dWidth));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pPainter->save();
    pPainter->setPen(pen);
    if (points.size() == 1) {
        // Half a pixel is added to reach the centre of the pixel: point 10, 20 is drawn at 10.5,
        // 20.5.
        pPainter->drawPoint(QPointF(points[0].x + 0.5, points[0].y + 0.5));
    } else {
        QPolygonF line;
        for (const CPoint& pt : points)
            line << QPointF(pt.x + 0.5, pt.y + 0.5);
        pPainter->drawPolyline(line);
    }
    pPainter->restore();
}

// Evaluated while the program starts, so the table is registered before a view is created; the
// comma expression gives the constant its value.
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

// Cuts towards zero, so a trip there and back loses pixels when the page is shown smaller: at 10 %
// image column 15 gives view column 1, and that gives image column 10.
int CImageView::ToView(int nImage) const
{
    return int(nImage * GetZoomFactor());
}

// At 400 % view columns 4 to 7 all fall on image column 1.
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

// Gives up a lifted piece without putting it on the page, and clears the rectangle with it.
void CImageView::ResetEditing()
{
    DropOverlay();
    if (CImageDoc* pDocument = GetImageDocument(); pDocument != nullptr && pDocument->GetSelectionImage() != nullptr)
        pDocument->DropSelection();
    m_tracker.m_rect.SetRectEmpty();
    Invalidate(TRUE);
}

// The flag tells how the overlay was rendered, so it must not outlive it.
void CImageView::DropOverlay()
{
    m_pOverlay.reset();
    m_bBilevelOverlay = FALSE;
}

// For scroll position 200, 0 the client point 10, 5 is view point 210, 5.
CPoint CImageView::ToView(CPoint ptClient) const
{
    const CPoint scroll = GetDeviceScrollPosition();
    return CPoint(ptClient.x + scroll.x, ptClient.y + scroll.y);
}

CPoint CImageView::ToImage(CPoint ptView) const
{
    return CPoint(ToImage(int(ptView.x)), ToImage(int(ptView.y)));
}

CRect CImageView::ToImage(const CRect& rectView) const
{
    return CRect(ToImage(rectView.TopLeft()), ToImage(rectView.BottomRight()));
}

// ---------------------------------------------------------------- bitmaps

BOOL CImageView::RenderImageToBitmap(CBitmap* pBitmap, const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return FALSE;
    // Source and target are the same size, so one bitmap pixel stands for one image pixel;
    // PaintOnPage needs this to store the bitmap back as the page.
    const CRect whole(0, 0, GetImageWidth(pImage), GetImageHeight(pImage));
    return CreateBitmapFromImage(pBitmap, pImage, whole, whole);
}

// Of dst only the size counts, not the position. FALSE comes back for an image without pixels, for
// a type other than bilevel or grey, and for an empty target, which a small piece at a low zoom
// could give.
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
    const int nWidth = GetImageWidth(pSource);
    const int nHeight = GetImageHeight(pSource);
    if (nType == kImageBilevel) {
        pBitmap->SetPixels(int(dst.Width()), int(dst.Height()), nWidth, nHeight, pSource->bits, FALSE, FALSE);
    } else if (dst.Width() == nWidth && dst.Height() == nHeight) {
        // At its own size every grey is taken as it is: the scaler's box
        // would blend each pixel with its neighbours, and a drawing stored
        // back would change the whole page.
        std::vector<BYTE> greys(std::size_t(nWidth) * std::size_t(nHeight));
        for (int y = 0; y < nHeight; ++y)
            std::copy_n(GetImageRow(pSource, y), nWidth, greys.begin() + std::ptrdiff_t(y) * nWidth);
        pBitmap->SetGreyBytes(nWidth, nHeight, greys.data());
    } else {
        pBitmap->SetGreyPixels(int(dst.Width()), int(dst.Height()), nWidth, nHeight, pSource->bits, FALSE);
    }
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
    // SetPaneText writes only to an existing bar, so the bar is made here, once per frame. Pane 0
    // is left out of the loop and keeps the width it has.
    if (pFrame != nullptr && pFrame->GetExistingStatusBar() == nullptr) {
        CStatusBarMac* pBar = pFrame->GetStatusBar(kStatusBarPaneCount);
        for (int i = 1; i < kStatusBarPaneCount; ++i)
            pBar->SetPaneWidth(i, kPaneWidths[i]);
    }
    return 0;
}

BOOL CImageView::OnEraseBkgnd(CDC*)
{
    // Nothing is erased, because OnDraw covers the window with the page and the workspace around
    // it; erasing first would only flicker.
    return 0;
}

void CImageView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

// Also called directly by OnInitialUpdate and OnCancel, so it must not need its arguments. The
// steps build on one another: scroll range and page bitmap, then selection and overlay, then the
// pending scroll. Without a page nothing changes.
void CImageView::OnUpdate(CView*, LPARAM, CObject*)
{
    CImageDoc* pDocument = GetImageDocument();
    const ImageDesc* pPage = pDocument != nullptr ? pDocument->GetCurrentPage() : nullptr;
    if (pPage == nullptr)
        return;

    // A grey page is offered for conversion once per view.
    if (!m_bConversionOffered && !pDocument->IsCurrentPageBilevel()) {
        IImageEditorHost* pHost = GetImageEditorHost();
        // The command is posted, not run, so that it cannot replace the page while this update
        // still works with pPage.
        if (pHost != nullptr && pHost->HasMainWindow())
            PostTask([] { GetCommandRegistry().PostCommand(ID_CONVERT_TO_BW); });
        // Set even when no command was posted, so the matter is settled by the first update that
        // finds a grey page.
        m_bConversionOffered = TRUE;
    }

    const CSize zoomed = GetZoomedPageSize();
    SetScrollSizes(MM_TEXT, zoomed, CSize(0, 0), CSize(0, 0));
    // Above 100 % the bitmap stays at the page's size: the painter repeats
    // its pixels, and a 400 % page needs no bitmap sixteen times its size.
    const int nPercent = kImageZoomPercents[m_nZoom];
    // The division drops the rest: 400 % gives 4, while a step such as 150 % would give 1 and be
    // scaled in the bitmap like the lower ones.
    m_nBitmapScale = nPercent > 100 ? nPercent / 100 : 1;
    const CRect whole(0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
    if (m_nBitmapScale > 1)
        RenderImageToBitmap(&m_pageBitmap, pPage);
    else
        CreateBitmapFromImage(&m_pageBitmap, pPage, whole, CRect(0, 0, zoomed.cx, zoomed.cy));

    // A piece left without its rectangle (another tool, Cancel) is dropped.
    if (pDocument->GetTool() != kImageToolSelect)
        m_tracker.m_rect.SetRectEmpty();
    // The checks run as a chain: another tool empties the rectangle, an empty rectangle drops the
    // selection image, and a missing selection image drops the overlay below.
    if (pDocument->GetSelectionImage() != nullptr && m_tracker.GetNormalizedRect().IsRectEmpty())
        pDocument->DropSelection();
    const ImageDesc* pSelection = pDocument->GetSelectionImage();
    if (m_pOverlay != nullptr && pSelection == nullptr) {
        DropOverlay();
    } else if (m_pOverlay != nullptr) {
        // The page can change between grey and bilevel while a piece lies over it. The selection
        // image itself stays grey and only the overlay is thresholded, so the greys come back if
        // the page is grey again.
        const bool bBilevelPage = pDocument->IsCurrentPageBilevel() != FALSE;
        if (bBilevelPage && GetImageType(pSelection) == kImageGrey) {
            // A grey piece over a bilevel page shows as it will land.
            ImageDesc* pBilevel = NewImageDesc();
            if (pBilevel != nullptr
                && ThresholdImage(pBilevel, pSelection, ComputeGreyThreshold(pSelection)) == kImageOk) {
                // Given an image, LiftSelection only renders the overlay anew and leaves the page
                // and the document's selection alone.
                LiftSelection(FALSE, pBilevel);
                m_bBilevelOverlay = TRUE;
            }
            DeleteImage(pBilevel);
        } else if (!bBilevelPage && m_bBilevelOverlay) {
            LiftSelection(FALSE, pSelection);
            m_bBilevelOverlay = FALSE;
        }
    }

    UpdateStatusPanes();
    Invalidate(TRUE);
    // Has to follow SetScrollSizes, which sets the range for the new zoom. The clicked image point
    // goes to the middle of the window: column 100 at 400 % is 400, and with a window 300 wide the
    // scroll position is 250.
    if (m_bCentrePending) {
        CRect client;
        GetClientRect(&client);
        ScrollToDevicePosition(CPoint(std::max(0, ToView(int(m_ptCentre.x)) - int(client.Width()) / 2),
                                      std::max(0, ToView(int(m_ptCentre.y)) - int(client.Height()) / 2)));
        m_bCentrePending = false;
    }
    GetCommandRegistry().UpdateAllActions();
}

// Without a status bar the text is dropped; none is created here.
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
        if (IImageEditorHost* pHost = GetImageEditorHost())
            pHost->SetActiveDocumentKind(kDocumentKindImage, FALSE);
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

    if (m_pOverlay != nullptr) {
        // Set at each painting, so a change of paste mode shows without rendering the overlay
        // again.
        if (pDocument->GetPasteMode() == kImageRopOpaque)
            m_pOverlay->MakeOpaque();
        else
            m_pOverlay->MakeTransparent();
        CRect piece(m_tracker.m_rect);
        piece.OffsetRect(-scroll.x, -scroll.y);
        pDC->DrawBitmap(&piece, m_pOverlay.get(), nullptr);
    }

    // The tool's feedback, in view coordinates.
    const int nTool = pDocument->GetTool();
    if (nTool >= kImageToolSelect && nTool <= kImageToolDeskew) {
        // The tracker keeps view coordinates, so the origin moves by the scroll position while it
        // draws and goes back afterwards for the workspace, which is in client coordinates.
        const CPoint oldOrigin = pDC->SetViewportOrg(-scroll.x, -scroll.y);
        // Rounded up so that a thin pen does not vanish: width 1 at 10 % gives 0.1 and so 1.
        const int nPenWidth = int(std::ceil(GetZoomFactor() * pDocument->GetPenWidth()));
        if (nTool == kImageToolSelect) {
            m_tracker.Draw(pDC, nullptr, FALSE);
        } else if (nTool == kImageToolLine) {
            if (m_tracker.IsTracking())
                m_tracker.DrawLine(pDC, nPenWidth, 0, kViewRopNotXorPen);
        } else if (nTool == kImageToolBrush) {
            // Brush points are kept in image pixels and are scaled here; the scroll offset is
            // taken off by hand, as the stroke goes straight to the painter.
            std::vector<CPoint> stroke;
            for (const CPoint& pt : m_brushPoints)
                stroke.emplace_back(ToView(int(pt.x)) - scroll.x, ToView(int(pt.y)) - scroll.y);
            DrawBrushStroke(pDC->m_hDC, stroke, nPenWidth, pDocument->GetPenColor());
        } else if (m_tracker.IsTracking()) {
            m_tracker.DrawLine(pDC, 1, kDeskewLineColour, kViewRopNotXorPen);
        }
        pDC->SetViewportOrg(oldOrigin);
    }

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
    if (nID < ID_ZOOM_FIRST || nID >= ID_ZOOM_FIRST + UINT(kImageZoomCount))
        return;
    // The update sent to all views comes back to this one as OnUpdate, which rebuilds the bitmap
    // and the scroll range for the new zoom.
    m_nZoom = int(nID - ID_ZOOM_FIRST);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr);
}

void CImageView::OnUpdateZoom(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(pCmdUI->m_nID == ID_ZOOM_FIRST + UINT(m_nZoom));
}

void CImageView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CImageDoc* pDocument = GetImageDocument();
    const bool bPage = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    // The code holds two scroll commands, the horizontal one in the low byte and the vertical one
    // in the high byte, with 0xFF for none. 0xFF03 is a page to the right, 0x01FF a line down.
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
        // Keys and wheel go through the indexes down to 0, whereas ZoomToolClick stops at 1.
        if (m_nZoom <= kImageZoomCount - 2)
            OnZoom(ID_ZOOM_FIRST + UINT(m_nZoom + 1));
        break;
    case kKeySubtract:
        if (m_nZoom > 0)
            OnZoom(ID_ZOOM_FIRST + UINT(m_nZoom - 1));
        break;
    case kKeyEscape:
        OnCancel();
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
    // Each event moves the zoom by one index, however large its delta; the horizontal wheel is
    // left out.
    if ((nFlags & MK_CONTROL) != 0 && (nFlags & MK_HWHEEL) == 0) {
        if (zDelta <= 0 && m_nZoom > 0)
            OnZoom(ID_ZOOM_FIRST + UINT(m_nZoom - 1));
        else if (zDelta > 0 && m_nZoom <= kImageZoomCount - 2)
            OnZoom(ID_ZOOM_FIRST + UINT(m_nZoom + 1));
    }
    return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

void CImageView::SetPointPane(int nPane, CPoint pt, const char* lpszFormat)
{
    CString strText;
    strText.Format(lpszFormat, int(pt.x), int(pt.y));
    SetPaneText(nPane, strText);
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point)
{
    CImageDoc* pDocument = GetImageDocument();
    const CPoint ptView = ToView(point);
    if ((nFlags & (MK_LBUTTON | MK_RBUTTON)) == 0 || pDocument == nullptr) {
        SetPointPane(kImagePanePosition, ToImage(ptView), "%d,%d");
        CScrollView::OnMouseMove(nFlags, point);
        return;
    }
    // Dragging near an edge scrolls the page under the pointer.
    CRect client;
    GetClientRect(&client);
    CSize step(0, 0);
    // The distance is negative once the pointer has left the window, so dragging beyond an edge
    // scrolls as well. Where the window is so narrow that both margins apply, the two steps cancel
    // out.
    if (client.right - point.x < kAutoScrollMargin)
        step.cx += kAutoScrollMargin;
    if (point.x - client.left < kAutoScrollMargin)
        step.cx -= kAutoScrollMargin;
    if (client.bottom - point.y < kAutoScrollMargin)
        step.cy += kAutoScrollMargin;
    if (point.y - client.top < kAutoScrollMargin)
        step.cy -= kAutoScrollMargin;
    if (step.cx != 0 || step.cy != 0)
        OnScrollBy(step, TRUE);

    switch (pDocument->GetTool()) {
    case kImageToolSelect:
        SelectionMouseMove(nFlags, ptView);
        break;
    case kImageToolLine:
    case kImageToolDeskew:
        if ((nFlags & MK_LBUTTON) == 0)
            break;
        m_tracker.Track(ptView);
        Invalidate(FALSE);
        if (!m_tracker.GetNormalizedRect().IsRectNull()) {
            SetPointPane(kImagePanePosition, ToImage(m_tracker.m_rect.TopLeft()), "%d,%d");
            const CPoint end = ToImage(ptView);
            SetPointPane(kImagePaneSize, CPoint(std::abs(end.x), std::abs(end.y)), "%dx%d");
        }
        break;
    case kImageToolBrush:
        if ((nFlags & MK_LBUTTON) == 0)
            break;
        m_tracker.Track(ptView);
        m_tracker.m_rect.left = ptView.x;
        m_tracker.m_rect.top = ptView.y;
        // Stored in image pixels, so the stroke stays in place when the page scrolls and can be
        // painted on the page as it is.
        m_brushPoints.push_back(ToImage(ptView));
        Invalidate(FALSE);
        SetPointPane(kImagePanePosition, ToImage(ptView), "%d,%d");
        break;
    default:
        break;
    }
    CScrollView::OnMouseMove(nFlags, point);
}

BOOL CImageView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    if (!bDoScroll)
        return TRUE;
    // The piece is drawn at an offset from the scroll position, so it has to be painted again when
    // that moves.
    if (m_pOverlay != nullptr)
        Invalidate(FALSE);
    return CScrollView::OnScrollBy(sizeScroll, bDoScroll);
}

// ---------------------------------------------------------------- tools

void CImageView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetCurrentPage() == nullptr) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    const CPoint ptView = ToView(point);
    switch (pDocument->GetTool()) {
    case kImageToolSelect:
        SelectionLButtonDown(ptView);
        break;
    case kImageToolBrush:
        // A new stroke starts with the pressed point, so a click without a drag still leaves a
        // dot. The tracker is started as well, because OnLButtonUp acts only while it is tracking.
        m_brushPoints.clear();
        m_brushPoints.push_back(ToImage(ptView));
        [[fallthrough]];
    case kImageToolLine:
    case kImageToolDeskew:
        m_tracker.StartTrack(ptView, this, m_tracker.HitTest(ptView), 0);
        Invalidate(FALSE);
        break;
    case kImageToolZoom:
        ZoomToolClick(ptView, 1);
        break;
    default:
        break;
    }
}

void CImageView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetCurrentPage() == nullptr || !m_tracker.IsTracking()) {
        CScrollView::OnLButtonUp(nFlags, point);
        return;
    }
    switch (pDocument->GetTool()) {
    case kImageToolSelect:
        SelectionLButtonUp();
        break;
    case kImageToolLine: {
        WaitStatus wait;
        // FALSE leaves the corners in the order they were drawn. Put in order, a line from bottom
        // left to top right would become the other diagonal.
        m_tracker.EndTrack(FALSE);
        // No undo copy, no change: the page is painted only when PrepareUndo succeeds.
        if (pDocument->PrepareUndo())
            CommitToPage();
        m_tracker.m_rect.SetRectEmpty();
        Invalidate(FALSE);
        break;
    }
    case kImageToolBrush: {
        WaitStatus wait;
        m_tracker.EndTrack(TRUE);
        if (pDocument->PrepareUndo())
            CommitToPage();
        m_brushPoints.clear();
        m_tracker.m_rect.SetRectEmpty();
        Invalidate(FALSE);
        break;
    }
    case kImageToolDeskew: {
        WaitStatus wait;
        // The line as drawn, before the rectangle is normalised.
        const CPoint from = m_tracker.m_rect.TopLeft();
        const CPoint to = m_tracker.m_rect.BottomRight();
        m_tracker.EndTrack(TRUE);
        m_tracker.m_rect.SetRectEmpty();
        // The points are in view units; since the zoom scales both axes alike, the slope of the
        // line is unaffected.
        pDocument->DeskewByLine(from, to);
        break;
    }
    default:
        m_tracker.EndTrack(TRUE);
        break;
    }
}

void CImageView::OnRButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetCurrentPage() == nullptr) {
        CScrollView::OnRButtonDown(nFlags, point);
        return;
    }
    const CPoint ptView = ToView(point);
    if (pDocument->GetTool() == kImageToolZoom) {
        ZoomToolClick(ptView, -1);
        return;
    }
    if (pDocument->GetTool() != kImageToolSelect)
        return;
    // Once a piece is lifted, only a drag inside it goes on. Before that, a drag inside the
    // rectangle lifts a copy, and any other drag draws or changes the rectangle.
    const int nHit = m_tracker.HitTest(ptView);
    if (nHit == kTrackMove && pDocument->GetSelectionImage() == nullptr) {
        // A copy of the piece moves; the page keeps it.
        m_ptLiftOrigin = m_tracker.m_rect.TopLeft();
        Invalidate(FALSE);
        if (!LiftSelection(FALSE, nullptr))
            return;
    } else if (nHit != kTrackMove && pDocument->GetSelectionImage() != nullptr) {
        return;
    }
    m_tracker.StartTrack(ptView, this, nHit, 0);
}

void CImageView::OnRButtonUp(UINT nFlags, CPoint point)
{
    // A right-button drag of a new rectangle goes on until the left button
    // comes up; a moved piece stops here.
    if (m_tracker.GetDragMode() == kTrackMove)
        m_tracker.EndTrack(TRUE);
    CScrollView::OnRButtonUp(nFlags, point);
}

void CImageView::ZoomToolClick(CPoint ptView, int nStep)
{
    const int nIndex = m_nZoom + nStep;
    // The tool stops at 10 % and 400 %.
    if (nIndex <= 0 || nIndex >= kImageZoomCount)
        return;
    WaitStatus wait;
    // Converted with the old zoom, so it has to come before m_nZoom changes; OnUpdate uses it to
    // centre the page.
    m_ptCentre = ToImage(ptView);
    m_nZoom = nIndex;
    m_bCentrePending = true;
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr);
}

void CImageView::SelectionLButtonDown(CPoint ptView)
{
    CImageDoc* pDocument = GetImageDocument();
    const int nHit = m_tracker.HitTest(ptView);
    if (nHit == kTrackNone) {
        if (pDocument->GetSelectionImage() != nullptr) {
            // A click beside the moved piece puts it down.
            WaitStatus wait;
            // The order matters: CommitToPage reads the selection image and the overlay, so both
            // are dropped only after it.
            CommitToPage();
            pDocument->DropSelection();
            DropOverlay();
        }
        pDocument->UpdateAllViews(nullptr);
        m_tracker.StartTrack(ptView, this, kTrackNone, 0);
        return;
    }
    if (nHit == kTrackMove) {
        if (pDocument->GetSelectionImage() == nullptr) {
            WaitStatus wait;
            Invalidate(FALSE);
            // Taken before the drag starts; SelectionMouseMove measures the distance moved from
            // here.
            m_ptLiftOrigin = m_tracker.m_rect.TopLeft();
            // With TRUE the page turns white under the piece, unlike the copy that the right
            // button lifts.
            if (!LiftSelection(TRUE, nullptr))
                return;
        }
        m_tracker.StartTrack(ptView, this, kTrackMove, 0);
        return;
    }
    // An edge or corner: the piece once lifted keeps its size.
    if (pDocument->GetSelectionImage() != nullptr)
        return;
    m_tracker.StartTrack(ptView, this, nHit, 0);
}

void CImageView::SelectionMouseMove(UINT nFlags, CPoint ptView)
{
    CImageDoc* pDocument = GetImageDocument();
    // A lifted piece follows either button, while a rectangle is drawn with the left one only.
    if (pDocument->GetSelectionImage() != nullptr) {
        m_tracker.Track(ptView);
        Invalidate(FALSE);
        SetPointPane(kImagePanePosition, ToImage(ptView), "%d,%d");
        // The distance is converted as a whole: 40 view pixels at 400 % are shown as 10.
        const CPoint moved(ToImage(int(m_tracker.m_rect.left - m_ptLiftOrigin.x)),
                           ToImage(int(m_tracker.m_rect.top - m_ptLiftOrigin.y)));
        SetPointPane(kImagePaneSize, moved, "%dx%d");
        return;
    }
    if ((nFlags & MK_LBUTTON) == 0)
        return;
    m_tracker.Track(ptView);
    Invalidate(FALSE);
    const CRect rect = m_tracker.GetNormalizedRect();
    if (!rect.IsRectEmpty()) {
        SetPointPane(kImagePanePosition, ToImage(rect.TopLeft()), "%d,%d");
        const CPoint topLeft = ToImage(rect.TopLeft());
        const CPoint bottomRight = ToImage(rect.BottomRight());
        // Taken between the converted corners, as ToImage does for a rectangle: at 400 % edges at
        // 3 and 9 become 0 and 2, so the width is 2, not 6 / 4 = 1.
        SetPointPane(kImagePaneSize, CPoint(std::abs(bottomRight.x - topLeft.x), std::abs(bottomRight.y - topLeft.y)),
                     "%dx%d");
    }
}

void CImageView::SelectionLButtonUp()
{
    CImageDoc* pDocument = GetImageDocument();
    m_tracker.EndTrack(TRUE);
    if (pDocument->GetSelectionImage() == nullptr) {
        // The rectangle stays on the page.
        const CSize zoomed = GetZoomedPageSize();
        CRect page(0, 0, zoomed.cx, zoomed.cy);
        // The rectangle lies one view pixel outside the piece, a margin that LiftSelection takes
        // off again. Clipped to the bare page, a selection reaching the edge would lose its
        // outermost pixels.
        page.InflateRect(1, 1);
        CRect inside;
        if (inside.IntersectRect(&m_tracker.m_rect, &page)) {
            m_tracker.m_rect = inside;
            SetPointPane(kImagePanePosition, ToImage(inside.TopLeft()), "%d,%d");
        }
    }
    Invalidate(FALSE);
}

// Makes the overlay for the piece under the rectangle. Without pImage and without a selection
// image, SelectRect first takes the piece from the page; with pImage the overlay shows that image
// instead. With bErase the place on the page is then filled with white.
BOOL CImageView::LiftSelection(BOOL bErase, const ImageDesc* pImage)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr)
        return FALSE;
    CRect rect(m_tracker.m_rect);
    rect.NormalizeRect();
    rect.DeflateRect(1, 1);
    rect = ToImage(rect);
    if (pImage == nullptr && pDocument->GetSelectionImage() == nullptr && !pDocument->SelectRect(rect))
        return FALSE;
    const ImageDesc* pSource = pImage != nullptr ? pImage : pDocument->GetSelectionImage();
    if (m_pOverlay == nullptr)
        m_pOverlay = std::make_unique<CBitmap>();
    const CRect whole(0, 0, GetImageWidth(pSource), GetImageHeight(pSource));
    // At a low zoom a piece can shrink to nothing, 5 pixels at 10 % for example; one pixel is kept
    // because CreateBitmapFromImage refuses an empty target.
    const CRect zoomed(0, 0, std::max(1, ToView(GetImageWidth(pSource))), std::max(1, ToView(GetImageHeight(pSource))));
    if (!CreateBitmapFromImage(m_pOverlay.get(), pSource, whole, zoomed))
        return FALSE;
    if (!bErase)
        return TRUE;
    // Comes last, as FillWhite updates the views, and OnUpdate keeps a piece only while its
    // rectangle and selection image stand.
    return FillWhite(rect);
}

// Renders the page at its own size into m_pageBitmap, lets the caller paint on it in image pixels
// and turns the bitmap back into an image that takes the page's slot. Even after a failure
// m_pageBitmap may no longer be the zoomed picture, so the callers update the views afterwards.
BOOL CImageView::PaintOnPage(const std::function<void(CDC&)>& paint)
{
    CImageDoc* pDocument = GetImageDocument();
    ImageDesc** ppSlot = pDocument != nullptr ? pDocument->GetCurrentPageSlot() : nullptr;
    if (ppSlot == nullptr || !RenderImageToBitmap(&m_pageBitmap, *ppSlot))
        return FALSE;
    // Read before the painting, because the new image gets its resolution from these values.
    const LONG nXPelsPerMeter = GetImageDib(*ppSlot)->biXPelsPerMeter;
    const LONG nYPelsPerMeter = GetImageDib(*ppSlot)->biYPelsPerMeter;
    {
        // The block ends the device context before the bitmap is read, so all painting has
        // finished by then.
        CDC dc;
        if (!dc.AttachBitmapBits(&m_pageBitmap))
            return FALSE;
        paint(dc);
    }
    // Keep the page when the painted one cannot be stored.
    ImageDesc* pPainted = nullptr;
    if (!pDocument->ImageFromBitmap(&pPainted, &m_pageBitmap, nXPelsPerMeter, nYPelsPerMeter))
        return FALSE;
    DeleteImage(*ppSlot);
    *ppSlot = pPainted;
    return TRUE;
}

// Takes the rectangle in image pixels. The views are updated even when storing fails, since
// PaintOnPage may have replaced the bitmap shown here.
BOOL CImageView::FillWhite(const CRect& rect)
{
    // Whole pixels: the rectangle's own, none half-covered.
    CRect white(rect);
    white.NormalizeRect();
    const BOOL bStored = PaintOnPage([&white](CDC& dc) { dc.m_hDC->fillRect(white.ToQRect(), Qt::white); });
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr);
    return bStored;
}

// Puts the current tool's work on the page: the lifted piece, the line or the brush stroke.
// Dropping the piece afterwards is left to the caller.
BOOL CImageView::CommitToPage()
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetCurrentPage() == nullptr)
        return FALSE;
    const int nTool = pDocument->GetTool();
    CRect rect(m_tracker.m_rect);
    // A line keeps its corners as drawn; only a selection is put in order and loses its one-pixel
    // margin.
    if (nTool == kImageToolSelect) {
        rect.NormalizeRect();
        rect.DeflateRect(1, 1);
    }
    rect = ToImage(rect);

    const BOOL bStored = PaintOnPage([&](CDC& dc) {
        if (nTool == kImageToolSelect && m_pOverlay != nullptr && pDocument->GetSelectionImage() != nullptr) {
            const ImageDesc* pPiece = pDocument->GetSelectionImage();
            ImageDesc* pBilevel = nullptr;
            // The selection image is still grey although the overlay showed it in black and white,
            // so it is thresholded again to land as it looked.
            if (m_bBilevelOverlay) {
                pBilevel = NewImageDesc();
                if (pBilevel == nullptr || ThresholdImage(pBilevel, pPiece, ComputeGreyThreshold(pPiece)) != kImageOk) {
                    DeleteImage(pBilevel);
                    return;
                }
                pPiece = pBilevel;
            }
            // The piece lands at its own size where its rectangle's corner is.
            const CRect whole(0, 0, GetImageWidth(pPiece), GetImageHeight(pPiece));
            CBitmap piece;
            if (CreateBitmapFromImage(&piece, pPiece, whole, whole)) {
                if (pDocument->GetPasteMode() != kImageRopOpaque)
                    piece.MakeTransparent();
                // The size comes from the piece and not from the rectangle, whose rounding would
                // rescale it: 15 pixels at 10 % are 1 in the view and would come back as 10.
                const CRect target(rect.TopLeft(), whole.Size());
                dc.DrawBitmap(&target, &piece, nullptr);
            }
            DeleteImage(pBilevel);
        } else if (nTool == kImageToolLine) {
            CSelectionTracker line;
            line.m_rect = rect;
            line.DrawLine(&dc, pDocument->GetPenWidth(), pDocument->GetPenColor(), R2_COPYPEN);
        } else if (nTool == kImageToolBrush) {
            DrawBrushStroke(dc.m_hDC, m_brushPoints, pDocument->GetPenWidth(), pDocument->GetPenColor());
            m_brushPoints.clear();
        }
    });
    Invalidate(FALSE);
    pDocument->SetModifiedFlag(TRUE);
    pDocument->UpdateAllViews(nullptr);
    return bStored;
}

BOOL CImageView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CImageDoc* pDocument = GetImageDocument();
    if (nHitTest != HTCLIENT || pDocument == nullptr)
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    UINT nCursor = 0;
    switch (pDocument->GetTool()) {
    case kImageToolSelect: {
        QVQtScrollArea* pArea = GetScrollArea();
        // The message brings no position, so the pointer is asked for it and mapped to the
        // viewport before the scroll offset is added.
        const QPoint local = pArea != nullptr ? pArea->viewport()->mapFromGlobal(QCursor::pos()) : QPoint();
        const int nHit = m_tracker.HitTest(ToView(CPoint(local.x(), local.y())));
        // A lifted piece can only be moved, so its edges and corners offer no sizing cursor.
        if (pDocument->GetSelectionImage() != nullptr && nHit != kTrackMove)
            return CScrollView::OnSetCursor(pWnd, nHitTest, message);
        nCursor = nHit >= 0 && nHit < int(std::size(kTrackerCursors)) ? kTrackerCursors[nHit] : kTrackerCursors[0];
        break;
    }
    case kImageToolLine:
    case kImageToolBrush:
    case kImageToolDeskew:
        nCursor = kDrawingCursor;
        break;
    case kImageToolZoom:
        nCursor = kZoomCursor;
        break;
    default:
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    }
    SetCursor(LoadCursorById(nCursor));
    return TRUE;
}

// ---------------------------------------------------------------- edit commands

void CImageView::OnUpdateSelectionCommand(CCmdUI* pCmdUI)
{
    CImageDoc* pDocument = GetImageDocument();
    pCmdUI->Enable(pDocument != nullptr && pDocument->GetTool() == kImageToolSelect
                   && !m_tracker.GetNormalizedRect().IsRectEmpty());
}

void CImageView::OnCrop()
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || m_tracker.GetNormalizedRect().IsRectEmpty())
        return;
    WaitStatus wait;
    // The selection must stand while the page is cut: an update without
    // a rectangle would drop it.
    pDocument->CropPage(ToImage(m_tracker.GetNormalizedRect()), TRUE);
    // With the rectangle empty, the update below also drops a selection image the document still
    // holds.
    m_tracker.m_rect.SetRectEmpty();
    DropOverlay();
    pDocument->UpdateAllViews(nullptr);
}

void CImageView::OnCopy()
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetTool() != kImageToolSelect || m_tracker.GetNormalizedRect().IsRectEmpty())
        return;
    WaitStatus wait;
    // TRUE puts the corners in order, which a rectangle drawn upwards or leftwards needs before it
    // is copied.
    m_tracker.EndTrack(TRUE);
    pDocument->CopySelectionToClipboard(ToImage(m_tracker.m_rect));
}

void CImageView::OnCut()
{
    RemoveSelection(TRUE);
}

void CImageView::OnErase()
{
    RemoveSelection(FALSE);
}

void CImageView::RemoveSelection(BOOL bCopy)
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetTool() != kImageToolSelect || m_tracker.GetNormalizedRect().IsRectEmpty())
        return;
    WaitStatus wait;
    m_tracker.EndTrack(TRUE);
    if (pDocument->GetSelectionImage() != nullptr) {
        // The lifted piece left white behind already.
        if (bCopy)
            pDocument->CopySelectionToClipboard(ToImage(m_tracker.m_rect));
        DropOverlay();
        pDocument->DropSelection();
    } else if (pDocument->PrepareUndo()) {
        // Copied first, since FillWhite removes the pixels from the page.
        if (bCopy)
            pDocument->CopySelectionToClipboard(ToImage(m_tracker.m_rect));
        CRect rect(m_tracker.m_rect);
        // Takes off the margin as LiftSelection does, so erasing and lifting whiten the same
        // pixels.
        rect.DeflateRect(1, 1);
        FillWhite(ToImage(rect));
    }
    m_tracker.m_rect.SetRectEmpty();
    pDocument->SetModifiedFlag(TRUE);
    pDocument->UpdateAllViews(nullptr);
    Invalidate(FALSE);
}

void CImageView::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsClipboardFormatAvailable(CF_BITMAP));
}

void CImageView::OnPaste()
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr)
        return;
    WaitStatus wait;
    if (m_tracker.IsTracking())
        m_tracker.EndTrack(FALSE);
    m_tracker.m_rect.SetRectEmpty();
    DropOverlay();
    // The undo copy is made before the document takes in the piece; if either step fails, the view
    // is left without a rectangle and overlay.
    if (!pDocument->PrepareUndo() || !pDocument->PasteFromClipboard(this))
        return;
    // The piece appears at the window's top-left corner; its rectangle is one
    // pixel wider on each side, as a lifted piece's is.
    const ImageDesc* pPiece = pDocument->GetSelectionImage();
    const CPoint scroll = GetDeviceScrollPosition();
    // In view units: with the page scrolled to 200, 100, a piece of 50 by 30 pixels at 100 % gets
    // 200, 100, 250, 130, and with its margin 199, 99, 251, 131.
    m_tracker.m_rect = CRect(std::max(0L, long(scroll.x)), std::max(0L, long(scroll.y)), 0, 0);
    m_tracker.m_rect.right = m_tracker.m_rect.left + ToView(GetImageWidth(pPiece));
    m_tracker.m_rect.bottom = m_tracker.m_rect.top + ToView(GetImageHeight(pPiece));
    m_tracker.m_rect.InflateRect(1, 1);
    m_ptLiftOrigin = m_tracker.m_rect.TopLeft();
    LiftSelection(FALSE, pPiece);
    pDocument->SetModifiedFlag(TRUE);
    pDocument->UpdateAllViews(nullptr);
}

void CImageView::OnSelectAll()
{
    CImageDoc* pDocument = GetImageDocument();
    if (pDocument == nullptr || pDocument->GetCurrentPage() == nullptr)
        return;
    // Set before the rectangle, because OnUpdate empties the rectangle under any other tool.
    pDocument->SetTool(kImageToolSelect);
    // The whole page, whatever was selected before.
    m_tracker.m_rect.SetRectEmpty();
    const CSize zoomed = GetZoomedPageSize();
    // Plays a drag from corner to corner, which leaves the tracker as a mouse selection would.
    m_tracker.StartTrack(CPoint(0, 0), this, m_tracker.HitTest(CPoint(0, 0)), 0);
    m_tracker.Track(CPoint(zoomed.cx, zoomed.cy));
    m_tracker.EndTrack(TRUE);
    Invalidate(FALSE);
    // Crop, Cut and Copy are enabled by the rectangle, which has just changed without an update of
    // the views.
    GetCommandRegistry().UpdateAllActions();
}

void CImageView::OnCancel()
{
    if (!m_tracker.GetNormalizedRect().IsRectEmpty()) {
        m_tracker.EndTrack(TRUE);
        m_tracker.m_rect.SetRectEmpty();
    }
    m_brushPoints.clear();
    m_bBilevelOverlay = FALSE;
    // The empty rectangle makes OnUpdate drop the selection image and then the overlay, so a
    // lifted piece is given up, not put down.
    OnUpdate(nullptr, 0, nullptr);
}

void CImageView::OnLineWidth()
{
    CImageDoc* pDocument = GetImageDocument();
    IImageEditorHost* pHost = GetImageEditorHost();
    QWidget* pButton = pHost != nullptr ? pHost->GetLineWidthButton() : nullptr;
    if (pButton == nullptr)
        return;
    // Brings the command states up to date before the menu shows them.
    GetCommandRegistry().UpdateAllActions();
    CMenu menu;
    if (!menu.LoadMenu(IDR_POPUP_LINE_WIDTH))
        return;
    auto* pCheckable = qobject_cast<QAbstractButton*>(pButton);
    // The button looks pressed while its menu is open; it is released below once TrackPopupMenu
    // has returned.
    if (pCheckable != nullptr && pCheckable->isCheckable())
        pCheckable->setChecked(true);
    const QPoint corner = pButton->mapToGlobal(pButton->rect().bottomLeft());
    menu.TrackPopupMenu(0, corner.x(), corner.y(), pButton);
    if (pCheckable != nullptr && pCheckable->isCheckable())
        pCheckable->setChecked(false);
    pButton->update();
    if (pDocument != nullptr)
        pDocument->ResetTransientTool();
}

// ---------------------------------------------------------------- printing

BOOL CImageView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CImageDoc* pDocument = GetImageDocument();
    // Pages count from 1 for printing, and the range holds one page even without a document.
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
    // The side that would overflow gives way. A page 2000 by 1000 has aspect 2; on an area 600 by
    // 800 the height of 800 would need a width of 1600, so the width stays 600, the height becomes
    // 300 and the picture starts 250 down.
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
    IImageEditorHost* pHost = GetImageEditorHost();
    if (pDocument == nullptr || pHost == nullptr)
        return;
    // Recognition is given the file's path, so the edited page has to be saved before it can be
    // recognised as it looks.
    const BOOL bSaved = pDocument->SaveModified();
    // The count before and after tells whether recognition opened a document; the call itself
    // returns nothing.
    const unsigned nBefore = pHost->CountDocuments(~0u);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr)
        pFrame->ShowWindow(SW_HIDE);
    pHost->RecognizeFile(pDocument->GetPathName());
    // The image is closed only when SaveModified agreed and something new was opened; otherwise
    // its hidden frame is shown again.
    if (bSaved && pHost->CountDocuments(~0u) > nBefore)
        pDocument->OnCloseDocument();
    else if (pFrame != nullptr)
        pFrame->ShowWindow(SW_SHOWNORMAL);
}

} // namespace qv
