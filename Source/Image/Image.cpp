/*
 * Owns one image descriptor and turns top-based pixel coordinates into addresses in rows stored
 * bottom first. Pixel access goes through GetRow, which assumes 1-bit rows and an attached image.
 * Ownership moves by exchanging pointers with null, so one object at a time deletes the
 * descriptor.
 */
#include "Image/Image.h"

#include "Image/ImageOps.h"

#include <utility>

namespace qv {

CImage::CImage(ImageDesc* pImage) : m_pImage(pImage) {}

CImage::CImage(int nWidth, int nHeight) : m_pImage(NewBilevelImage(nHeight, nWidth)) {}

CImage::CImage(const BITMAPINFOHEADER* pPackedDib)
{
    if (pPackedDib == nullptr)
        return;
    // The pixels follow two four-byte palette entries, so pPalette + 2 is also the address of the
    // first stored row.
    const auto* pPalette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(pPackedDib) + pPackedDib->biSize);
    m_pImage = ImageFromDib(pPackedDib, pPalette, pPalette + 2);
}

CImage::CImage(CImage&& other) noexcept : m_pImage(std::exchange(other.m_pImage, nullptr)) {}

CImage& CImage::operator=(CImage&& other) noexcept
{
    if (this != &other)
        Attach(std::exchange(other.m_pImage, nullptr));
    return *this;
}

CImage::~CImage()
{
    DeleteImage(m_pImage);
}

int CImage::GetWidth() const
{
    return GetImageWidth(m_pImage);
}

int CImage::GetHeight() const
{
    return GetImageHeight(m_pImage);
}

int CImage::RowBytes() const
{
    return int(DibRowBytes(GetWidth(), 1));
}

BYTE* CImage::GetRow(int y) const
{
    // In an image 10 rows high, row 0 lies 9 rows after bits and row 9 at bits itself.
    return m_pImage->bits + std::ptrdiff_t(GetHeight() - 1 - y) * RowBytes();
}

int CImage::GetRowStep() const
{
    return -RowBytes();
}

int CImage::GetPixel(int x, int y) const
{
    // The leftmost pixel is the top bit: x = 10 is byte 1, shifted right by 7 - 2 = 5.
    return (GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void CImage::SetPixel(int x, int y, int nValue)
{
    BYTE& b = GetRow(y)[x >> 3];
    const BYTE mask = BYTE(0x80 >> (x & 7));
    b = BYTE(nValue ? b | mask : b & ~mask);
}

int CImage::Fill(int nValue)
{
    return SetPixelRun(m_pImage, 0, 0, GetWidth(), GetHeight(), nValue);
}

void CImage::Paste(int x0, int y0, const CImage& other)
{
    if (m_pImage == nullptr || other.m_pImage == nullptr)
        return;
    const int nWidth = GetWidth(), nHeight = GetHeight();
    for (int j = 0; j < other.GetHeight(); ++j) {
        const int y = y0 + j;
        if (y < 0)
            continue;
        if (y >= nHeight)
            break;
        for (int i = 0; i < other.GetWidth(); ++i) {
            const int x = x0 + i;
            if (x < 0)
                continue;
            if (x >= nWidth)
                break;
            SetPixel(x, y, other.GetPixel(i, j));
        }
    }
}

CImage CImage::Crop(const CRect& rect) const
{
    if (rect.IsRectEmpty())
        return CImage(CropImage(m_pImage, 0, 0, GetWidth(), GetHeight()));
    return CImage(CropImage(m_pImage, rect.left, rect.top, rect.Width(), rect.Height()));
}

ImageDesc* CImage::Detach()
{
    return std::exchange(m_pImage, nullptr);
}

void CImage::Attach(ImageDesc* pImage)
{
    // Without this test, attaching the descriptor already held would free it and keep the dangling
    // pointer.
    if (pImage == m_pImage)
        return;
    DeleteImage(m_pImage);
    m_pImage = pImage;
}

} // namespace qv
