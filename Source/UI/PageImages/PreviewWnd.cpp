#include "UI/PageImages/PreviewWnd.h"

#include "Image/Gear.h"
#include "Image/ImageDesc.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/WinApi/Resources.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace qv {

namespace {

constexpr COLORREF kPreviewFrameColour = 0x7D0000;
constexpr int kPreviewButtonFace = 15;
// The text, black as on paper, and its distance from the control's edge.
constexpr COLORREF kPreviewTextColour = 0x000000;
constexpr int kPreviewTextMargin = 8;

} // namespace

int PreviewFactor(int nWidth, int nHeight, int nClientWidth, int nClientHeight)
{
    if (nClientWidth <= 0 || nClientHeight <= 0)
        return 1;
    // The side that limits decides the first guess.
    const bool bWidthLimits = nHeight / nClientHeight < nWidth / nClientWidth;
    int nFactor = std::max(1, bWidthLimits ? nWidth / nClientWidth : nHeight / nClientHeight);
    while (nWidth / nFactor > nClientWidth || nHeight / nFactor > nClientHeight)
        ++nFactor;
    return nFactor;
}

std::vector<BYTE> BuildPreviewPicture(const ImageDesc* pImage, int nFactor, int* pWidth, int* pHeight,
                                      bool bInkClear)
{
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    const int nPictureWidth = nWidth / nFactor;
    const int nPictureHeight = nHeight / nFactor;
    *pWidth = nPictureWidth;
    *pHeight = nPictureHeight;
    std::vector<BYTE> picture(std::size_t(nPictureWidth) * std::size_t(nPictureHeight), 255);
    if (picture.empty())
        return picture;
    // Ink per block, as a share of 255.
    std::vector<int> values(picture.size(), 0);
    int nDensest = 0;
    for (int i = 0; i < nPictureHeight; ++i) {
        for (int y = i * nFactor; y < (i + 1) * nFactor && y < nHeight; ++y) {
            const BYTE* pRow = GetImageRow(pImage, y);
            for (int j = 0; j < nPictureWidth; ++j) {
                int nInk = 0;
                for (int x = j * nFactor; x < (j + 1) * nFactor && x < nWidth; ++x)
                    nInk += ((pRow[x >> 3] >> (7 - (x & 7))) & 1) ^ int(bInkClear);
                values[std::size_t(i) * std::size_t(nPictureWidth) + std::size_t(j)] += nInk;
            }
        }
        for (int j = 0; j < nPictureWidth; ++j) {
            int& nValue = values[std::size_t(i) * std::size_t(nPictureWidth) + std::size_t(j)];
            nValue = nValue * 255 / (nFactor * nFactor);
            nDensest = std::max(nDensest, nValue);
        }
    }
    if (nDensest == 0)
        return picture;
    // The tone curve: the densest block black, empty blocks white, light
    // blocks darkened so that thin lines survive the reduction.
    for (std::size_t k = 0; k < picture.size(); ++k) {
        const double dShare = 1.0 - double(values[k]) / nDensest;
        picture[k] = BYTE(255 - int(255 * (1 - dShare * dShare)));
    }
    return picture;
}

namespace {

// The share of set bits below which a row or column is paper only, and above
// which it is ink only (a black border of the scanner's lid, say).
constexpr double kContentShareLow = 0.005;
constexpr double kContentShareHigh = 0.995;
// The rows of content that must follow each other before a row counts: a
// speck of dust in the margin is shorter than seven rows.
constexpr int kContentRun = 7;

bool IsContent(std::int64_t nSet, std::int64_t nPixels)
{
    if (nPixels <= 0)
        return false;
    const double dShare = double(nSet) / double(nPixels);
    return dShare > kContentShareLow && dShare < kContentShareHigh;
}

// The index of the row that completes the first run of kContentRun content
// rows, walking from the first (or the last) row; -1 without such a run.
int RunEnd(const std::vector<bool>& rows, bool bFromEnd)
{
    int nRun = 0;
    const int nCount = int(rows.size());
    for (int k = 0; k < nCount; ++k) {
        const int i = bFromEnd ? nCount - 1 - k : k;
        nRun = rows[std::size_t(i)] ? nRun + 1 : 0;
        if (nRun == kContentRun)
            return i;
    }
    return -1;
}

// One tightening of rcContent (left a multiple of 8, right and bottom
// inclusive as the search counts them) to its content columns and rows.
// Returns whether the rectangle changed; an empty result leaves it alone.
bool TightenContent(const ImageDesc* pImage, CRect& rcContent)
{
    if (rcContent.IsRectEmpty())
        return false;
    const int nLeft = rcContent.left, nTop = rcContent.top;
    const int nRight = rcContent.right, nBottom = rcContent.bottom;
    const int nColumns = (nRight - nLeft + 7) / 8;
    std::vector<std::int64_t> columnSet(std::size_t(nColumns), 0);
    std::vector<bool> rowContent(std::size_t(nBottom - nTop), false);
    for (int y = nTop; y < nBottom; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        std::int64_t nRowSet = 0;
        for (int k = 0; k < nColumns; ++k) {
            const int x = nLeft + 8 * k;
            const int nBits = std::min(8, nRight - x);
            // Only the pixels inside the rectangle count.
            const BYTE nMask = BYTE(0xFF << (8 - nBits));
            const int nSet = std::popcount(unsigned(pRow[x >> 3] & nMask));
            columnSet[std::size_t(k)] += nSet;
            nRowSet += nSet;
        }
        rowContent[std::size_t(y - nTop)] = IsContent(nRowSet, nRight - nLeft);
    }
    const std::int64_t nRows = nBottom - nTop;
    int nFirst = -1, nLast = -1;
    for (int k = 0; k < nColumns; ++k) {
        const int nBits = std::min(8, nRight - (nLeft + 8 * k));
        if (IsContent(columnSet[std::size_t(k)], nRows * nBits)) {
            if (nFirst < 0)
                nFirst = k;
            nLast = k;
        }
    }
    CRect rcNew(0, 0, 0, 0);
    if (nFirst >= 0) {
        rcNew.left = nLeft + 8 * nFirst;
        rcNew.right = nLeft + 8 * nLast;
    }
    const int nRunTop = RunEnd(rowContent, false);
    if (nRunTop >= 0) {
        rcNew.top = nTop + nRunTop;
        rcNew.bottom = nTop + RunEnd(rowContent, true);
    }
    if (rcNew.IsRectEmpty() || rcNew == rcContent)
        return false;
    rcContent = rcNew;
    return true;
}

} // namespace

CRect FindPageContent(const ImageDesc* pImage)
{
    if (GetImageType(pImage) != kImageBilevel || pImage->bits == nullptr)
        return CRect(0, 0, 0, 0);
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    CRect rcContent(0, 0, nWidth - 1, nHeight - 1);
    // A page without content (blank, or a first search that finds nothing)
    // has no content rectangle rather than the whole page.
    if (!TightenContent(pImage, rcContent))
        return CRect(0, 0, 0, 0);
    TightenContent(pImage, rcContent);
    const int nMargin = std::min(nWidth >> 5, nHeight >> 5);
    rcContent.InflateRect(nMargin, nMargin);
    rcContent.left = std::max<LONG>(rcContent.left, 0);
    rcContent.top = std::max<LONG>(rcContent.top, 0);
    rcContent.right = std::min<LONG>(rcContent.right, nWidth - 1);
    rcContent.bottom = std::min<LONG>(rcContent.bottom, nHeight - 1);
    return rcContent;
}

IMPLEMENT_DYNAMIC(CPreviewWnd, CStatic)

CPreviewWnd::CPreviewWnd() = default;

CPreviewWnd::~CPreviewWnd() = default;

BOOL CPreviewWnd::SetImage(const ImageDesc* pImage)
{
    return ShowPicture(pImage, false);
}

BOOL CPreviewWnd::ShowPicture(const ImageDesc* pImage, bool bInkClear)
{
    m_bBitmapValid = 0;
    m_nPictureWidth = m_nPictureHeight = 0;
    auto* pLabel = qobject_cast<QLabel*>(GetSafeHwnd());
    if (pLabel != nullptr)
        pLabel->setPixmap(QPixmap());
    Invalidate(TRUE);
    if (pImage == nullptr || pImage->dib == nullptr || GetImageType(pImage) != kImageBilevel)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (QWidget* pWidget = GetSafeHwnd(); pWidget != nullptr && !pWidget->isVisible()) {
        // Not laid out yet: the size the form asks for at least.
        client.right = std::max<LONG>(client.right, pWidget->minimumWidth());
        client.bottom = std::max<LONG>(client.bottom, pWidget->minimumHeight());
    }
    m_nImageWidth = GetImageWidth(pImage);
    m_nImageHeight = GetImageHeight(pImage);
    m_nFactor = PreviewFactor(m_nImageWidth, m_nImageHeight, int(client.Width()), int(client.Height()));
    const std::vector<BYTE> picture
        = BuildPreviewPicture(pImage, m_nFactor, &m_nPictureWidth, &m_nPictureHeight, bInkClear);
    if (picture.empty())
        return FALSE;
    m_bitmap.SetGreyBytes(m_nPictureWidth, m_nPictureHeight, picture.data());
    m_bBitmapValid = 1;
    // A preview made as a plain label shows the picture as the label's own.
    if (pLabel != nullptr && m_bitmap.GetPixmap() != nullptr)
        pLabel->setPixmap(*m_bitmap.GetPixmap());
    return TRUE;
}

CPoint CPreviewWnd::GetOrigin() const
{
    CRect client;
    GetClientRect(&client);
    return CPoint(client.left + (client.Width() - m_nPictureWidth) / 2,
                  client.top + (client.Height() - m_nPictureHeight) / 2);
}

BOOL CPreviewWnd::SetGear(CGear* pGear, BOOL bKeepCopy)
{
    if (bKeepCopy && pGear != nullptr && pGear->HasImage()) {
        m_imageCopy.Clear();
        m_bHasCopy = m_imageCopy.CopyFrom(*pGear) == 0;
        const HWND hWindow = GetSafeHwnd();
        if (m_bHasCopy && hWindow != nullptr)
            m_imageCopy.FitToArea(CSize(hWindow->width(), hWindow->height()), nullptr, nullptr);
    }
    // A holder keeps paper as set bits, so its ink is the clear bits.
    return ShowPicture(pGear != nullptr && pGear->HasImage() ? pGear->m_pSource : nullptr, true);
}

BOOL CPreviewWnd::SetImageHandle(ImageDesc* pImage, BOOL bKeepCopy)
{
    CGear gear;
    gear.m_pSource = pImage;
    gear.UpdateRects();
    const BOOL bShown = SetGear(&gear, bKeepCopy);
    // The page is the caller's: the holder must not free it.
    gear.m_pSource = nullptr;
    return bShown;
}

BOOL CPreviewWnd::ShowFilePage(const CString& strPath, int nPage)
{
    CGear page;
    if (strPath.IsEmpty() || page.LoadPage(strPath.GetString(), nPage, 0) != 0 || !page.HasImage())
        return SetImage(nullptr);
    page.SetColours(0, 0xFFFFFF, 0x000000);
    return SetGear(&page, FALSE);
}

BOOL CPreviewWnd::FindContentRect(CRect* pRect) const
{
    CRect rcContent(0, 0, 0, 0);
    if (m_bHasCopy && m_imageCopy.HasImage()) {
        rcContent = FindPageContent(m_imageCopy.m_pSource);
        rcContent.left /= m_nFactor;
        rcContent.top /= m_nFactor;
        rcContent.right /= m_nFactor;
        rcContent.bottom /= m_nFactor;
    }
    *pRect = rcContent;
    return !rcContent.IsRectEmpty();
}

void CPreviewWnd::SetText(const CString& strText)
{
    if (m_strText == strText)
        return;
    m_strText = strText;
    Invalidate(TRUE);
}

void CPreviewWnd::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(kPreviewButtonFace));
    const CPoint origin = GetOrigin();
    const CRect picture(origin, CSize(m_nPictureWidth, m_nPictureHeight));
    if (m_bBitmapValid) {
        pDC->DrawBitmap(&picture, &m_bitmap, nullptr);
        if (m_bInverted && pDC->m_hDC != nullptr) {
            pDC->m_hDC->save();
            pDC->m_hDC->setCompositionMode(QPainter::RasterOp_NotDestination);
            pDC->m_hDC->fillRect(picture.ToQRect(), Qt::black);
            pDC->m_hDC->restore();
        }
    }
    CRect frame(m_rcFrame);
    frame.NormalizeRect();
    if (!frame.IsRectEmpty()) {
        frame.OffsetRect(origin);
        CPen pen(PS_SOLID, 2, kPreviewFrameColour);
        CPen* pOldPen = pDC->SelectObject(&pen);
        const POINT corners[] = {{frame.left, frame.top}, {frame.right, frame.top}, {frame.right, frame.bottom},
                                 {frame.left, frame.bottom}, {frame.left, frame.top}};
        pDC->MoveTo(corners[0]);
        for (const POINT& corner : corners)
            pDC->LineTo(corner);
        pDC->SelectObject(pOldPen);
    }
    if (!m_strText.IsEmpty()) {
        CRect text(client);
        text.DeflateRect(kPreviewTextMargin, kPreviewTextMargin);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(kPreviewTextColour);
        pDC->DrawText(m_strText, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
}

} // namespace qv
