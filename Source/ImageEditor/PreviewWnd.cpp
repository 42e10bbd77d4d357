/*
 * Shrinks a bilevel page by a whole-number factor into a small grey picture and paints it centred
 * in a static control. SetImage picks the factor, has the picture built and keeps it as a bitmap
 * for OnDraw; ShowPage first loads a page from a path and then takes the same way. The picture,
 * its size and the valid flag belong together: SetImage clears them before it looks at a new page,
 * so a refused page leaves no old picture behind. The frame is held relative to the picture's
 * top-left corner, which GetOrigin works out afresh for each paint.
 */
#include "ImageEditor/PreviewWnd.h"

#include "ImageEditor/Gear.h"
#include "ImageEditor/ImageDesc.h"
#include "ImageEditor/ImageOps.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/WinApi/Resources.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace qv {

namespace {

constexpr COLORREF kPreviewFrameColour = 0x7D0000;
constexpr int kPreviewButtonFace = 15;
// The text, black as on paper, and its distance from the control's edge.
constexpr COLORREF kPreviewTextColour = 0x000000;
constexpr int kPreviewTextMargin = 8;

} // namespace

// Starts from the larger of the two rounded-down ratios and counts up until both sides fit. A 2480
// x 3508 page in a 200 x 300 client starts at 12, but 2480 / 12 is 206, so the result is 13 (190 x
// 269).
int PreviewFactor(int nWidth, int nHeight, int nClientWidth, int nClientHeight)
{
    // An empty client would divide by zero below.
    if (nClientWidth <= 0 || nClientHeight <= 0)
        return 1;
    // The side that limits decides the first guess.
    const bool bWidthLimits = nHeight / nClientHeight < nWidth / nClientWidth;
    int nFactor = std::max(1, bWidthLimits ? nWidth / nClientWidth : nHeight / nClientHeight);
    while (nWidth / nFactor > nClientWidth || nHeight / nFactor > nClientHeight)
        ++nFactor;
    return nFactor;
}

// Each byte of the result stands for one block of nFactor x nFactor pixels, 0 black and 255 white.
// nFactor must be at least 1. Pixels left over at the right and bottom are dropped: 2480 / 13
// gives 190 blocks, so the last 10 columns are not counted.
std::vector<BYTE> BuildPreviewPicture(const ImageDesc* pImage, int nFactor, int* pWidth, int* pHeight)
{
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    const int nPictureWidth = nWidth / nFactor;
    const int nPictureHeight = nHeight / nFactor;
    *pWidth = nPictureWidth;
    *pHeight = nPictureHeight;
    // White from the start, so that a page without ink can be returned as it stands.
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
                // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, shifted
                // right by 5.
                for (int x = j * nFactor; x < (j + 1) * nFactor && x < nWidth; ++x)
                    nInk += (pRow[x >> 3] >> (7 - (x & 7))) & 1;
                values[std::size_t(i) * std::size_t(nPictureWidth) + std::size_t(j)] += nInk;
            }
        }
        for (int j = 0; j < nPictureWidth; ++j) {
            int& nValue = values[std::size_t(i) * std::size_t(nPictureWidth) + std::size_t(j)];
            // With a factor of 13, a block holding 13 set pixels becomes 13 * 255 / 169 = 19.
            nValue = nValue * 255 / (nFactor * nFactor);
            nDensest = std::max(nDensest, nValue);
        }
    }
    // Without ink the division by nDensest below would be by zero.
    if (nDensest == 0)
        return picture;
    // The tone curve: the densest block black, empty blocks white, light
    // blocks darkened so that thin lines survive the reduction.
    for (std::size_t k = 0; k < picture.size(); ++k) {
        // A block half as dense as the densest gets 255 - 191 = 64, where a straight line would
        // give about 128.
        const double dShare = 1.0 - double(values[k]) / nDensest;
        picture[k] = BYTE(255 - int(255 * (1 - dShare * dShare)));
    }
    return picture;
}

IMPLEMENT_DYNAMIC(CPreviewWnd, CStatic)

CPreviewWnd::CPreviewWnd() = default;

CPreviewWnd::~CPreviewWnd() = default;

BOOL CPreviewWnd::SetImage(const ImageDesc* pImage)
{
    m_bBitmapValid = 0;
    m_nPictureWidth = m_nPictureHeight = 0;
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
    const std::vector<BYTE> picture = BuildPreviewPicture(pImage, m_nFactor, &m_nPictureWidth, &m_nPictureHeight);
    if (picture.empty())
        return FALSE;
    m_bitmap.SetGreyBytes(m_nPictureWidth, m_nPictureHeight, picture.data());
    m_bBitmapValid = 1;
    return TRUE;
}

// Half of the space left over on each axis: a picture 190 wide in a client of 200 starts at 5.
CPoint CPreviewWnd::GetOrigin() const
{
    CRect client;
    GetClientRect(&client);
    return CPoint(client.left + (client.Width() - m_nPictureWidth) / 2,
                  client.top + (client.Height() - m_nPictureHeight) / 2);
}

BOOL CPreviewWnd::ShowPage(const CString& strPath, int nPage)
{
    CGear page;
    if (strPath.IsEmpty() || page.LoadPage(strPath.GetString(), nPage, 0) != 0 || !page.HasImage())
        return SetImage(nullptr);
    // The holder keeps paper as set bits; the preview draws set bits as ink.
    InvertImage(page.m_pSource);
    return SetImage(page.m_pSource);
}

void CPreviewWnd::SetText(const CString& strText)
{
    // Setting the same text again costs no repaint.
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
        // The raster operation flips what is already painted, so it has to follow DrawBitmap, and
        // the brush colour plays no part. Restoring the painter keeps the mode away from the frame
        // and the text.
        if (m_bInverted && pDC->m_hDC != nullptr) {
            pDC->m_hDC->save();
            pDC->m_hDC->setCompositionMode(QPainter::RasterOp_NotDestination);
            pDC->m_hDC->fillRect(picture.ToQRect(), Qt::black);
            pDC->m_hDC->restore();
        }
    }
    CRect frame(m_rcFrame);
    // Crossed edges are put in order in the copy; m_rcFrame itself stays as it was set.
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
        // The old pen goes back before the local one is destroyed at the end of the block.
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
