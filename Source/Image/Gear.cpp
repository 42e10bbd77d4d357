/*
 * Keeps one page as a source image and derives from it the reduced copy that is painted. Loading
 * or rotating changes the source, then UpdateRects sizes the rectangles from the scale and
 * BuildDisplayImage scales to the display rectangle, so the rectangle must be set first. FitToArea
 * goes the other way: it fits the rectangle to the window and derives the scale from it. TakeCopy,
 * behind SetImage and CopyFrom, replaces the source without building a display image.
 */
#include "Image/Gear.h"

#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Image/ImageReduce.h"
#include "Image/ImageRotate.h"
#include "Image/TiffFile.h"


#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

constexpr int kDisplayThreshold = 20;

// GetImagePalette returns an address even for an image without a palette, where these entries
// would be pixels, so biClrUsed is tested as well as the pointers.
void CopyTwoPaletteEntries(ImageDesc* pInto, const ImageDesc* pFrom)
{
    RGBQUAD* pTo = GetImagePalette(pInto);
    const RGBQUAD* pFromPalette = GetImagePalette(pFrom);
    if (pTo == nullptr || pFromPalette == nullptr || pInto->dib->biClrUsed < 2 || pFrom->dib->biClrUsed < 2)
        return;
    pTo[0] = pFromPalette[0];
    pTo[1] = pFromPalette[1];
}

} // namespace

void NormaliseBilevel(ImageDesc* pImage, const ImageDesc* pOther)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return;
    if (pOther != nullptr) {
        CopyTwoPaletteEntries(pImage, pOther);
        return;
    }
    if (GetImageType(pImage) != kImageBilevel)
        return;
    // An image with 10% of its bits set is inverted and ends with 90%; one with exactly half is
    // left as it is.
    if (BlackRatio(pImage) < 0.5)
        Invert(pImage);
    SetWhiteBlackPalette(pImage);
}

LONG DpiToPixelsPerMetre(double dDpi)
{
    // 300 dots per inch give 300 / 0.0254 = 11811.02, stored as 11811; GetDpi adds a half before
    // truncating and reads 300 back.
    return LONG(dDpi / 0.0254);
}

int NewGearImage(int nHeight, int nWidth, const BITMAPINFOHEADER* pHeader, ImageDesc** ppImage)
{
    if (ppImage == nullptr)
        return kImageFailed;
    ImageDesc* pImage = nullptr;
    if (pHeader != nullptr) {
        std::uint64_t nColours = pHeader->biClrUsed;
        if (nColours == 0)
            nColours = pHeader->biBitCount == 1 ? 2 : pHeader->biBitCount == 4 ? 16 : pHeader->biBitCount == 8 ? 256 : 0;
        const std::int64_t nRowBytes = DibRowBytes(pHeader->biWidth, pHeader->biBitCount);
        if (nRowBytes > 0 && pHeader->biHeight > 0 && nColours <= 256) {
            // Palette entries and row words are both four bytes, so they are counted together. A
            // 1-bit image of 100 by 50 with a 40-byte header has 16-byte rows: 40 + 4 * (2 + 4 *
            // 50) = 848 bytes, all of which must be readable at pHeader.
            const std::size_t nBytes =
                std::size_t(pHeader->biSize + 4 * (nColours + std::uint64_t(nRowBytes / 4) * pHeader->biHeight));
            if (HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nBytes)) {
                std::memcpy(GlobalLock(hBlock), pHeader, nBytes);
                // The image gets a block of its own, so the temporary handle is freed whether or
                // not the conversion succeeds.
                pImage = ImageFromDibHandle(hBlock);
                GlobalFree(hBlock);
            }
        }
    } else {
        pImage = NewBilevelImage(nHeight, nWidth);
        if (pImage != nullptr)
            std::memset(pImage->bits, 0, std::size_t(pImage->bytesPerRow) * std::size_t(nHeight));
    }
    *ppImage = pImage;
    if (pImage == nullptr)
        return kImageFailed;
    if (GetImageType(pImage) == kImageBilevel)
        NormaliseBilevel(pImage, nullptr);
    return kImageOk;
}

// m_ppImage holds the address of the member, not of an image, so it stays valid when m_pSource is
// replaced or set to null.
CGear::CGear() : m_ppImage(&m_pSource)
{
    m_rcDisplay.SetRectEmpty();
    m_rcImage.SetRectEmpty();
}

CGear::~CGear()
{
    DeleteImages();
}

void CGear::DeleteImages()
{
    DeleteImage(m_pSource);
    DeleteImage(m_pDisplay);
    m_pSource = nullptr;
    m_pDisplay = nullptr;
}

int CGear::Clear()
{
    DeleteImages();
    m_nStatus = 0;
    return 0;
}

int CGear::LoadPage(const char* lpszPath, int nPage, int bAsk)
{
    m_nStatus = kImageFailed;
    if (lpszPath == nullptr || lpszPath[0] == '\0') {
        BuildDisplayImage();
        return m_nStatus;
    }
    // The file is opened just to see whether it can be. This comes before DeleteImages, so a path
    // that cannot be opened leaves the present page in place.
    std::FILE* pFile = std::fopen(lpszPath, "rb");
    if (pFile == nullptr)
        return m_nStatus;
    std::fclose(pFile);

    m_nStatus = 0;
    DeleteImages();
    // Only the page asked for is read: recognition loads the pages of a long
    // file one by one.
    int nPages = 0;
    m_pSource = LoadImagePageBinarized(lpszPath, nPage, &nPages, bAsk);
    if (m_pSource == nullptr) {
        // The page count tells the failures apart: page 5 of a 3-page file gives
        // kGearPageBeyondFile, while page 2 of that file, if it cannot be read, gives
        // kGearNoPages.
        m_nStatus = nPages > 0 && (nPage < 1 || nPage > nPages) ? kGearPageBeyondFile : kGearNoPages;
        return m_nStatus;
    }
    if (GetImageType(*m_ppImage) == kImageBilevel)
        NormaliseBilevel(*m_ppImage, nullptr);
    UpdateRects();
    m_nStatus = 0;
    BuildDisplayImage();
    return m_nStatus;
}

// The old images are deleted before the copy is made, so pImage must not be one of them; CopyFrom
// returns early when both holders are the same.
int CGear::TakeCopy(const ImageDesc* pImage)
{
    if (HasImage())
        DeleteImages();
    m_nStatus = kImageFailed;
    m_pSource = CropImage(pImage, 0, 0, GetImageWidth(pImage), GetImageHeight(pImage));
    if (m_pSource == nullptr)
        return m_nStatus;
    CopyTwoPaletteEntries(*m_ppImage, pImage);
    CopyTwoPaletteEntries(m_pSource, pImage);
    m_nStatus = 0;
    return m_nStatus;
}

int CGear::SetImage(const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->bits == nullptr) {
        m_nStatus = kImageFailed;
        return m_nStatus;
    }
    return TakeCopy(pImage);
}

int CGear::CopyFrom(const CGear& other)
{
    m_nScale = other.m_nScale;
    m_rcDisplay = other.m_rcDisplay;
    m_rcImage = other.m_rcImage;
    if (&other == this)
        return m_nStatus;
    const ImageDesc* pImage = other.m_ppImage != nullptr ? *other.m_ppImage : nullptr;
    if (pImage == nullptr || pImage->bits == nullptr)
        return kImageFailed;
    return TakeCopy(pImage);
}

// Keeps the top-left corners and moves the opposite ones. At scale 33 a width of 2480 gives 2480 *
// 33 / 100 = 818, truncated; the product is formed in 64 bits so that a large page at a large
// scale does not overflow.
void CGear::UpdateRects()
{
    if (m_pSource == nullptr || m_pSource->dib == nullptr)
        return;
    const int W = GetImageWidth(m_pSource);
    const int H = GetImageHeight(m_pSource);
    m_rcImage.right = m_rcImage.left + W;
    m_rcImage.bottom = m_rcImage.top + H;
    m_rcDisplay.right = m_rcDisplay.left + int(std::int64_t(m_nScale) * W / 100);
    m_rcDisplay.bottom = m_rcDisplay.top + int(std::int64_t(m_nScale) * H / 100);
}

void CGear::BuildDisplayImage()
{
    if (m_pSource == nullptr)
        return;
    DeleteImage(m_pDisplay);
    m_pDisplay = ScaleAndThreshold(m_pSource, m_rcDisplay.Width(), m_rcDisplay.Height(), kDisplayThreshold);
    if (m_pDisplay == nullptr)
        return;
    // Painted top row first, with ink as set bits.
    const int nHeight = GetImageHeight(m_pDisplay);
    const std::size_t nWords = std::size_t(m_pDisplay->bytesPerRow) / 4;
    auto complementRow = [nWords](BYTE* pRow) {
        for (std::size_t i = 0; i < nWords; ++i) {
            std::uint32_t word;
            std::memcpy(&word, pRow + 4 * i, 4);
            word = ~word;
            std::memcpy(pRow + 4 * i, &word, 4);
        }
    };
    // The indices walk inward, so each row is complemented once. With 5 rows the swapped pairs are
    // (0, 4) and (1, 3); row 2 meets itself and is just complemented.
    for (int i = 0, j = nHeight - 1; i <= j; ++i, --j) {
        BYTE* pTop = m_pDisplay->bits + std::ptrdiff_t(i) * m_pDisplay->bytesPerRow;
        BYTE* pBottom = m_pDisplay->bits + std::ptrdiff_t(j) * m_pDisplay->bytesPerRow;
        complementRow(pTop);
        if (i != j) {
            complementRow(pBottom);
            std::swap_ranges(pTop, pTop + m_pDisplay->bytesPerRow, pBottom);
        }
    }
}

int CGear::FitToArea(const CSize& client, CRect* pRect, int* pScale)
{
    m_nStatus = kImageFailed;
    if (!HasImage())
        return m_nStatus;
    const int cw = client.cx;
    const int ch = client.cy;
    const int W = GetImageWidth(m_pSource);
    const int H = GetImageHeight(m_pSource);
    if (cw <= 0 || ch <= 0 || W <= 0 || H <= 0)
        return m_nStatus;
    m_nStatus = 0;
    // The tighter side sets the factor. A 2000 by 3000 page in a 600 by 600 area is limited by its
    // height: x = 600 / 3000 = 0.2, the rectangle is 400 by 600 and nLeft is (600 - 400) / 2 =
    // 100.
    const bool bWide = double(W) / H >= double(cw) / ch;
    const double x = bWide ? double(cw) / W : double(ch) / H;
    int nLeft = 0, nTop = 0;
    if (bWide)
        nTop = int(ch - H * x) / 2;
    else
        nLeft = int(cw - W * x) / 2;
    m_rcDisplay.SetRect(0, 0, int(W * x), int(H * x));
    m_rcDisplay.OffsetRect(nLeft, nTop);
    if (pRect != nullptr)
        *pRect = m_rcDisplay;
    // The percentage is truncated, then raised by one when the third decimal of x is above 5. A
    // width of 2340 fitted into 600 gives x = 0.2564: the division yields 25 and the digit 6 makes
    // it 26.
    int nScale = bWide ? m_rcDisplay.Width() * 100 / W : m_rcDisplay.Height() * 100 / H;
    if (int(x * 1000) % 10 > 5)
        ++nScale;
    m_nScale = nScale;
    if (pScale != nullptr)
        *pScale = nScale;
    BuildDisplayImage();
    return m_nStatus;
}

int CGear::Rotate(double dAngle, int nMode)
{
    if (m_ppImage == nullptr || *m_ppImage == nullptr || (*m_ppImage)->dib == nullptr)
        return kImageFailed;
    // The first two palette entries are put back whatever the rotation returns. The palette
    // address is asked for again afterwards, since the image may have another block by then.
    RGBQUAD saved[2] = {};
    const bool bHasPalette = m_pSource != nullptr && m_pSource->dib != nullptr && m_pSource->dib->biClrUsed >= 2;
    if (bHasPalette)
        std::memcpy(saved, GetImagePalette(m_pSource), sizeof saved);
    const int nResult = RotateImage(*m_ppImage, dAngle, nMode);
    if (bHasPalette && m_pSource->dib->biClrUsed >= 2)
        std::memcpy(GetImagePalette(m_pSource), saved, sizeof saved);
    if (nResult != kImageOk)
        return nResult;
    UpdateRects();
    BuildDisplayImage();
    return kImageOk;
}

int CGear::Save(const char* lpszPath, int nFormat, int bAppend)
{
    m_nStatus = kImageFailed;
    if (!HasImage() || lpszPath == nullptr)
        return m_nStatus;
    // Appending reads the whole file into a list, adds the page and writes the list back; when no
    // such file exists, the page is saved alone.
    ImageShell* pShell = bAppend > 0 ? LoadTiffFileBinarized(lpszPath, 0) : nullptr;
    // A file that is there but does not read is left alone: writing the page
    // alone would lose its pages.
    if (bAppend > 0 && pShell == nullptr && std::filesystem::exists(lpszPath))
        return m_nStatus;
    // The source is inverted for writing and inverted back at the end. A return between the two
    // calls would leave the held page reversed.
    InvertImage(m_pSource);
    if (pShell != nullptr) {
        if (AddImage(pShell, m_pSource) == kImageOk) {
            if (SaveImages(lpszPath, pShell, nFormat) == kImageOk)
                m_nStatus = 0;
            // The last record shares the holder's block: it leaves the list
            // without it.
            std::free(pShell->items[--pShell->count]);
        }
        FreeImageShell(pShell);
    } else if (SaveImage(lpszPath, m_pSource, nFormat) == kImageOk) {
        m_nStatus = 0;
    }
    InvertImage(m_pSource);
    return m_nStatus;
}

int CGear::SetColours(int nMode, COLORREF crLight, COLORREF crDark)
{
    if (!HasImage()) {
        m_nStatus = kImageFailed;
        return m_nStatus;
    }
    // COLORREF(-1) selects the default black or white. The colours are just stored;
    // BuildDisplayImage does not use them.
    m_crDark = crDark == COLORREF(-1) ? 0x000000 : crDark;
    m_crLight = crLight == COLORREF(-1) ? 0xFFFFFF : crLight;
    m_nColourMode = nMode;
    m_nStatus = 0;
    return m_nStatus;
}

// The pointer leads into the source's own block, so it is good until the source is replaced or
// freed.
BITMAPINFOHEADER* CGear::GetDib() const
{
    return m_pSource != nullptr ? m_pSource->dib : nullptr;
}

BYTE* CGear::GetBits() const
{
    return m_pSource != nullptr ? m_pSource->bits : nullptr;
}

double CGear::GetDpi() const
{
    if (!HasImage())
        return 0.0;
    return double(int(m_pSource->dib->biXPelsPerMeter * 0.0254 + 0.5));
}

void CGear::GetSize(CSize& size) const
{
    size.cx = HasImage() ? GetImageWidth(m_pSource) : 0;
    size.cy = HasImage() ? GetImageHeight(m_pSource) : 0;
}

// Unlike GetSize, this records a missing image in m_nStatus; success leaves an earlier status
// standing.
int CGear::GetBitCount(int* pWidth, int* pHeight)
{
    const bool bHas = HasImage();
    if (!bHas)
        m_nStatus = kImageFailed;
    if (pWidth != nullptr)
        *pWidth = bHas ? GetImageWidth(m_pSource) : 0;
    if (pHeight != nullptr)
        *pHeight = bHas ? GetImageHeight(m_pSource) : 0;
    return bHas ? m_pSource->dib->biBitCount : 0;
}

int CGear::IsBilevel()
{
    if (!HasImage()) {
        m_nStatus = kImageFailed;
        return 0;
    }
    return m_pSource->dib->biBitCount <= 1 && m_pSource->dib->biCompression == 0 ? 1 : 0;
}

} // namespace qv
