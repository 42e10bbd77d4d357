// Bitmaps: a pixmap that device contexts draw, and for bitmaps made from pixel
// data a pixel buffer that the image code reads and writes directly (and that
// a device context can draw into).
//
// The pixel buffer is width x height pixels of 32 bits, rows top-down without
// padding, in the byte order blue, green, red, alpha of premultiplied ARGB32.
// A transparent bitmap is black with the ink coverage as alpha; an opaque one
// is grey or colour with alpha 255.
#pragma once

#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/WinApi/Memory.h"

#include <QtGui/QPixmap>

#include <cstdint>
#include <memory>

namespace qv {

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header followed by its colour table (as many entries as the header says).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Where LoadBitmap looks an id up.
inline constexpr int BITMAP_KIND_ICON = 0;
inline constexpr int BITMAP_KIND_CURSOR = 1;

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    // No pixmap, no pixel buffer, not transparent, no handle.
    CBitmap() = default;
    // Calls LoadBitmap.
    CBitmap(int nResourceID, int nKind);
    ~CBitmap() override;

    // Loads the image of a resource id (kind 0: the icon map, kind 1: the
    // cursor map) into a new pixmap. An id without a path logs "Bitmap
    // resource <id> doesn't exist" and keeps the old pixmap; an image that
    // does not load logs "Bitmap <path> was not loaded." Both give FALSE.
    // A pixel buffer that was there is kept.
    BOOL LoadBitmap(int nResourceID, int nKind);

    // FALSE for null or without pixmap; otherwise the pixmap's size and depth.
    BOOL GetBitmap(BITMAP* pBitMap) const;
    CSize GetSize() const;
    // The pixmap that is drawn; null when there is none.
    const QPixmap* GetPixmap() const { return m_pPixmap.get(); }
    // Replaces the pixmap and frees the pixel buffer; the bitmap becomes
    // opaque, the handle is left as it was.
    void SetPixmap(const QPixmap& pixmap);

    // The pixel buffer (null when there is none) and its size in pixels.
    std::uint32_t* GetBits() { return m_pBits.get(); }
    const std::uint32_t* GetBits() const { return m_pBits.get(); }
    CSize GetBitsSize() const { return CSize(m_nBitsWidth, m_nBitsHeight); }
    BOOL IsTransparent() const { return m_bTransparent; }
    // Makes the pixmap again from the pixel buffer after it was changed in place.
    void RebuildPixmap();

    // A 1-bit image (rows bottom-up, padded to 4 bytes, most significant bit
    // first, a set bit is ink) as a width x height bitmap: copied pixel for
    // pixel at the same size, box-filtered otherwise. Ink is black; no ink is
    // white, or fully transparent for a transparent bitmap; invert swaps them.
    void SetPixels(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight, const BYTE* pBits,
                   BOOL bTransparent, BOOL bInvert);
    // An 8-bit grey image (rows bottom-up, padded to 4 bytes), box-filtered to
    // width x height: grey, or black with alpha 255 - grey when transparent.
    void SetGreyPixels(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight, const BYTE* pBits,
                       BOOL bTransparent);
    // width x height grey bytes, rows top-down without padding, as opaque grey.
    void SetGreyBytes(int nWidth, int nHeight, const BYTE* pBytes);

    // The pixel buffer as a device-independent bitmap of the header's width
    // and height (rows bottom-up, padded to 4 bytes): 1 bit per pixel (set for
    // light pixels) or 24 bits (blue, green, red). FALSE without a pixel
    // buffer, for another bit count or a size that is not positive. Pixels
    // beyond the buffer come out as 0.
    BOOL GetDIBits(const BITMAPINFOHEADER* pHeader, void* pDestination) const;
    // The pixmap as a packed device-independent bitmap in a new movable
    // memory block: the header and colour table given (its size and image
    // size set), then 1- or 8-bit rows bottom-up. Frees the pixel buffer.
    // Null without pixmap, for another bit count or when memory runs out.
    HGLOBAL CopyToDIB(const BITMAPINFO* pInfo);

    // A transparent bitmap with a pixel buffer becomes opaque grey (255 - alpha).
    void MakeOpaque();
    // An opaque bitmap with a pixel buffer becomes black with alpha 255 - blue.
    void MakeTransparent();

private:
    void AllocateBits(int nWidth, int nHeight);
    void FreeBits();

    std::unique_ptr<QPixmap> m_pPixmap;
    std::unique_ptr<std::uint32_t[]> m_pBits;
    int m_nBitsWidth = 0;
    int m_nBitsHeight = 0;
    BOOL m_bTransparent = FALSE;
};

} // namespace qv
