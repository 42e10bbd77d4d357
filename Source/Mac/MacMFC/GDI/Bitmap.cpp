/*
 * Turns 1-bit and 8-bit grey rows into a 32-bit premultiplied buffer, makes the pixmap that is
 * drawn from it, and converts back to device-independent bitmaps. The three setters share one
 * path: check the sizes, allocate the buffer, fill it from the top row down, rebuild the pixmap,
 * then record the transparency and attach the handle. Buffer and pixmap are separate, so a pixel
 * changed in place shows up after RebuildPixmap. LoadBitmap and SetPixmap supply a pixmap without
 * a buffer of its own. SetPixmap and CopyToDIB free the buffer, and without one GetDIBits fails
 * and MakeOpaque and MakeTransparent do nothing.
 */
#include "Mac/MacMFC/GDI/Bitmap.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv {

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Multiplying copies a level into the three colour bytes: 0x40 becomes 0x404040. A level above 255
// would carry into the next channel.
constexpr std::uint32_t kGreyScale = 0x010101u; // grey level -> blue, green and red
// The product has colour 0, so it is a valid premultiplied pixel for every alpha: 0x40 becomes
// 0x40000000.
constexpr std::uint32_t kAlphaScale = 0x1000000u; // value -> alpha

// Bytes per stored row of a device-independent bitmap: padded to 4 bytes.
int PaddedRowBytes(long long bitsPerRow)
{
    // Rounds up to whole 32-bit words: 33 bits give (33 + 31) / 32 = 2 words, 8 bytes. The bit
    // count is a long long so that a wide row does not overflow before the division.
    return int(((bitsPerRow + 31) / 32) * 4);
}

int Blue(std::uint32_t pixel) { return int(pixel & 0xFF); }
int Green(std::uint32_t pixel) { return int((pixel >> 8) & 0xFF); }
int Red(std::uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
int Alpha(std::uint32_t pixel) { return int(pixel >> 24); }
// The plain mean of the channels, rounded down: blue 255, green 128 and red 0 give 383 / 3 = 127,
// which the tests for more than 127 still count as dark.
int GreyOf(std::uint32_t pixel) { return (Blue(pixel) + Green(pixel) + Red(pixel)) / 3; }

// The source pixels a destination pixel averages when an image of
// nSourceWidth x nSourceHeight is resampled to nWidth x nHeight. The box is
// centred on the source position of the destination pixel; its first and
// last rows and columns are both included and kept inside the image.
struct SourceBox {
    // Inclusive bounds, so a box is x1 - x0 + 1 pixels wide. At keeps the last index from falling
    // below the first, so a box holds at least one pixel and its count can be divided by.
    int x0, x1, y0, y1;
};

// Both destination sizes are divisors, so they must be positive; the callers make sure of it with
// ValidSizes.
class BoxFilter {
public:
    BoxFilter(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight)
        : m_nWidth(nWidth),
          m_nHeight(nHeight),
          m_nSourceWidth(nSourceWidth),
          m_nSourceHeight(nSourceHeight)
    {
    }

    // Each destination pixel averages exactly the source pixels it covers:
    // the boxes of a row tile the source, so no pixel is taken twice or left
    // out (a box reaching one further blended every pixel with its right and
    // lower neighbours, even at the bitmap's own size). Enlarging, a box is
    // the one source pixel under it.
    SourceBox At(int i, int j) const
    {
        // A box ends just before the start of the next one. Reducing 10 pixels to 4 gives 0-1,
        // 2-4, 5-6 and 7-9. Enlarging 2 to 5, index 0 would end at 2 * 1 / 5 - 1 = -1, and the max
        // lifts that to 0. The long long products keep large sizes from overflowing.
        const auto span = [](long long source, long long destination, int index, int& first, int& last) {
            first = int(source * index / destination);
            last = std::max(first, int(source * (index + 1) / destination) - 1);
        };
        SourceBox box{};
        span(m_nSourceWidth, m_nWidth, i, box.x0, box.x1);
        span(m_nSourceHeight, m_nHeight, j, box.y0, box.y1);
        return box;
    }

private:
    int m_nWidth, m_nHeight, m_nSourceWidth, m_nSourceHeight;
};

// A 1-bit image with rows stored bottom-up; y counts image rows from the top.
class BitRows {
public:
    // Keeps the pointer without copying, so the caller's bits must outlive this object.
    BitRows(const BYTE* pBits, int nWidth, int nHeight)
        : m_pBits(pBits), m_nHeight(nHeight), m_nStride(PaddedRowBytes(nWidth))
    {
    }
    // x and y are not checked; they must lie inside the image.
    bool IsSet(int x, int y) const
    {
        // Turns the image row into a stored row: with height 3, image row 0 is stored row 2.
        const BYTE* row = m_pBits + std::size_t(m_nHeight - 1 - y) * m_nStride;
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with the mask
        // 0x80 >> 2 = 0x20.
        return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    }

private:
    const BYTE* m_pBits;
    int m_nHeight;
    int m_nStride;
};

bool ValidSizes(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight, const void* pBits)
{
    return pBits != nullptr && nWidth > 0 && nHeight > 0 && nSourceWidth > 0 && nSourceHeight > 0;
}

} // namespace

CBitmap::CBitmap(int nResourceID, int nKind)
{
    LoadBitmap(nResourceID, nKind);
}

CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(int nResourceID, int nKind)
{
    // An unknown kind gives a null path and so fails in the same way as an unknown id.
    const char* lpszPath = nKind == BITMAP_KIND_ICON     ? FindIconPath(nResourceID)
                           : nKind == BITMAP_KIND_CURSOR ? FindCursorPath(nResourceID)
                                                         : nullptr;
    if (lpszPath == nullptr) {
        LOG(WARNING) << "Bitmap resource " << nResourceID << " doesn't exist";
        return FALSE;
    }
    // The old pixmap is replaced before the result is tested, so an image that does not load
    // leaves a null QPixmap here.
    m_pPixmap = std::make_unique<QPixmap>(QString::fromUtf8(lpszPath));
    if (m_pPixmap->isNull()) {
        LOG(WARNING) << "Bitmap " << lpszPath << " was not loaded.";
        return FALSE;
    }
    // The object's own address serves as its handle, and it is attached only once the image has
    // loaded.
    Attach(this);
    return TRUE;
}

BOOL CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (pBitMap == nullptr || !m_pPixmap)
        return FALSE;
    pBitMap->bmType = 0;
    pBitMap->bmWidth = m_pPixmap->width();
    pBitMap->bmHeight = m_pPixmap->height();
    pBitMap->bmWidthBytes = m_pPixmap->depth() * m_pPixmap->width();
    pBitMap->bmPlanes = 1;
    pBitMap->bmBitsPixel = WORD(m_pPixmap->depth());
    pBitMap->bmBits = nullptr;
    return TRUE;
}

CSize CBitmap::GetSize() const
{
    return m_pPixmap ? CSize(m_pPixmap->size()) : CSize();
}

void CBitmap::SetPixmap(const QPixmap& pixmap)
{
    // The copy is made before the old pixmap goes, so the bitmap's own pixmap may be passed in.
    m_pPixmap = std::make_unique<QPixmap>(pixmap);
    // The buffer still holds the previous picture; if it stayed, GetDIBits would return that and
    // RebuildPixmap would bring it back.
    FreeBits();
    m_bTransparent = FALSE;
}

void CBitmap::AllocateBits(int nWidth, int nHeight)
{
    // The new pixels start as 0, and pointers obtained from GetBits before this call become
    // invalid. The caller sets the transparency flag.
    m_pBits = std::make_unique<std::uint32_t[]>(std::size_t(nWidth) * std::size_t(nHeight));
    m_nBitsWidth = nWidth;
    m_nBitsHeight = nHeight;
}

void CBitmap::FreeBits()
{
    m_pBits.reset();
    m_nBitsWidth = 0;
    m_nBitsHeight = 0;
}

void CBitmap::RebuildPixmap()
{
    if (!m_pBits)
        return;
    // The image wraps the buffer without copying it, so it must not outlive the buffer; here it
    // ends with the method.
    const QImage image(reinterpret_cast<const uchar*>(m_pBits.get()), m_nBitsWidth, m_nBitsHeight,
                       m_nBitsWidth * 4, QImage::Format_ARGB32_Premultiplied);
    m_pPixmap = std::make_unique<QPixmap>(QPixmap::fromImage(image));
}

void CBitmap::SetPixels(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight, const BYTE* pBits,
                        BOOL bTransparent, BOOL bInvert)
{
    // Rejected arguments leave the buffer, the pixmap and the flag as they were.
    if (!ValidSizes(nWidth, nHeight, nSourceWidth, nSourceHeight, pBits))
        return;
    AllocateBits(nWidth, nHeight);
    std::uint32_t* pOut = m_pBits.get();
    const BitRows source(pBits, nSourceWidth, nSourceHeight);

    if (nWidth == nSourceWidth && nHeight == nSourceHeight) {
        // At equal sizes a pixel takes one of two values. Inverting swaps them, so a transparent
        // bitmap then has clear ink on solid black paper.
        const std::uint32_t paper = bTransparent ? 0u : kOpaqueWhite;
        const std::uint32_t inkValue = bInvert ? paper : kOpaqueBlack;
        const std::uint32_t paperValue = bInvert ? kOpaqueBlack : paper;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x)
                *pOut++ = source.IsSet(x, y) ? inkValue : paperValue;
        }
    } else {
        const BoxFilter filter(nWidth, nHeight, nSourceWidth, nSourceHeight);
        // One of the two scales is 0, so the same formula below yields grey from the clear pixels
        // or alpha from the set ones.
        const std::uint32_t greyScale = bTransparent ? 0u : kGreyScale;
        const std::uint32_t alphaScale = bTransparent ? kAlphaScale : 0u;
        for (int j = 0; j < nHeight; ++j) {
            for (int i = 0; i < nWidth; ++i) {
                const SourceBox box = filter.At(i, j);
                int set = 0, clear = 0;
                for (int y = box.y0; y <= box.y1; ++y) {
                    for (int x = box.x0; x <= box.x1; ++x)
                        (source.IsSet(x, y) ? set : clear)++;
                }
                if (bInvert)
                    std::swap(set, clear);
                const int n = set + clear;
                // With 1 set and 3 clear pixels in a box, an opaque pixel gets 3 * 255 / 4 = 191,
                // which is 0xFFBFBFBF once alpha is added; a transparent one gets 255 / 4 = 63,
                // which is 0x3F000000.
                std::uint32_t pixel = std::uint32_t(clear * 255 / n) * greyScale + std::uint32_t(set * 255 / n) * alphaScale;
                if (!bTransparent)
                    pixel |= kOpaqueBlack;
                *pOut++ = pixel;
            }
        }
    }
    RebuildPixmap();
    m_bTransparent = bTransparent;
    Attach(this);
}

void CBitmap::SetGreyPixels(int nWidth, int nHeight, int nSourceWidth, int nSourceHeight, const BYTE* pBits,
                            BOOL bTransparent)
{
    if (!ValidSizes(nWidth, nHeight, nSourceWidth, nSourceHeight, pBits))
        return;
    AllocateBits(nWidth, nHeight);
    std::uint32_t* pOut = m_pBits.get();
    const int stride = PaddedRowBytes(8LL * nSourceWidth);
    const BoxFilter filter(nWidth, nHeight, nSourceWidth, nSourceHeight);
    for (int j = 0; j < nHeight; ++j) {
        for (int i = 0; i < nWidth; ++i) {
            const SourceBox box = filter.At(i, j);
            long long sum = 0;
            for (int y = box.y0; y <= box.y1; ++y) {
                const BYTE* row = pBits + std::size_t(nSourceHeight - 1 - y) * stride;
                for (int x = box.x0; x <= box.x1; ++x)
                    sum += row[x];
            }
            // Both bounds belong to the box, hence the + 1 in each direction.
            const int count = (box.y1 - box.y0 + 1) * (box.x1 - box.x0 + 1);
            // The mean is truncated: 10, 20, 21 and 30 give 81 / 4 = 20.25, so grey 20. That is
            // stored as 0xFF141414, or as alpha 235 when transparent.
            const auto grey = std::uint32_t(double(sum) / count);
            // Premultiplied black with the darkness as alpha when transparent.
            *pOut++ = bTransparent ? (255 - grey) * kAlphaScale : grey * kGreyScale | kOpaqueBlack;
        }
    }
    RebuildPixmap();
    m_bTransparent = bTransparent;
    Attach(this);
}

void CBitmap::SetGreyBytes(int nWidth, int nHeight, const BYTE* pBytes)
{
    if (!ValidSizes(nWidth, nHeight, nWidth, nHeight, pBytes))
        return;
    AllocateBits(nWidth, nHeight);
    // Input and buffer share the same unpadded top-down layout, so one index runs through both;
    // the caller must supply nWidth * nHeight bytes.
    const std::size_t count = std::size_t(nWidth) * std::size_t(nHeight);
    for (std::size_t k = 0; k < count; ++k)
        m_pBits[k] = pBytes[k] * kGreyScale | kOpaqueBlack;
    RebuildPixmap();
    m_bTransparent = FALSE;
    Attach(this);
}

BOOL CBitmap::GetDIBits(const BITMAPINFOHEADER* pHeader, void* pDestination) const
{
    if (!m_pBits || pHeader == nullptr || pDestination == nullptr || pHeader->biWidth <= 0 || pHeader->biHeight <= 0)
        return FALSE;
    const int bitCount = pHeader->biBitCount;
    if (bitCount != 1 && bitCount != 24)
        return FALSE;
    const int width = pHeader->biWidth;
    const int height = pHeader->biHeight;
    // The destination must hold this many bytes for each of the header's rows. The image is not
    // scaled: buffer and result share their top left corner, and alpha is not read.
    const int stride = PaddedRowBytes(1LL * bitCount * width);
    auto* pOut = static_cast<BYTE*>(pDestination);
    // The 1-bit branch only sets bits, so the clear ones, the row padding and the area outside the
    // buffer depend on this.
    std::memset(pOut, 0, std::size_t(stride) * std::size_t(height));
    for (int r = 0; r < height; ++r) {
        // With a header height of 10 and a buffer of 6 rows, the first four stored rows stand for
        // image rows 9 to 6 and stay 0.
        const int y = height - 1 - r; // rows are stored bottom-up
        BYTE* row = pOut + std::size_t(r) * stride;
        if (y >= m_nBitsHeight)
            continue;
        const std::uint32_t* source = m_pBits.get() + std::size_t(y) * m_nBitsWidth;
        const int known = std::min(width, m_nBitsWidth);
        for (int x = 0; x < known; ++x) {
            const std::uint32_t pixel = source[x];
            if (bitCount == 1) {
                if (GreyOf(pixel) > 127)
                    row[x >> 3] |= BYTE(0x80 >> (x & 7));
            } else {
                row[3 * x] = BYTE(Blue(pixel));
                row[3 * x + 1] = BYTE(Green(pixel));
                row[3 * x + 2] = BYTE(Red(pixel));
            }
        }
    }
    return TRUE;
}

HGLOBAL CBitmap::CopyToDIB(const BITMAPINFO* pInfo)
{
    if (!m_pPixmap || pInfo == nullptr)
        return nullptr;
    FreeBits();
    const BITMAPINFOHEADER& header = pInfo->bmiHeader;
    const int width = m_pPixmap->width();
    const int height = m_pPixmap->height();
    if (header.biBitCount != 1 && header.biBitCount != 8)
        return nullptr;
    if (header.biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const int stride = PaddedRowBytes(1LL * header.biBitCount * width);
    // A count of 0 stands for the full table: 2 entries at 1 bit, 256 at 8 bits.
    const std::size_t colours = header.biClrUsed != 0 ? header.biClrUsed : (std::size_t(1) << header.biBitCount);
    // The table starts after biSize bytes, so a longer header is carried over too. All these bytes
    // are read from pInfo: 40 + 256 * 4 = 1064 for a full 8-bit table.
    const std::size_t headerBytes = header.biSize + colours * sizeof(RGBQUAD);
    const std::size_t imageBytes = std::size_t(stride) * std::size_t(height);

    // The pixmap is painted over transparent black, so its fully transparent parts come out as
    // grey 0.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0u);
    ImagePainter* pPainter = BeginImagePainter(reinterpret_cast<uchar*>(pixels.data()), width, height);
    pPainter->Painter().drawPixmap(0, 0, *m_pPixmap);
    // Ends the painter before the pixels are read below.
    EndImagePainter(pPainter);

    // The zeroed memory matters for 1-bit rows, where only light pixels set a bit, and for the
    // padding.
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerBytes + imageBytes);
    auto* pBlock = static_cast<BYTE*>(GlobalLock(hMem));
    if (pBlock == nullptr) {
        GlobalFree(hMem);
        return nullptr;
    }
    std::memcpy(pBlock, pInfo, headerBytes);
    auto* pCopy = reinterpret_cast<BITMAPINFOHEADER*>(pBlock);
    // The size copied from the caller may differ, while the rows below follow the pixmap.
    pCopy->biWidth = width;
    pCopy->biHeight = height;
    pCopy->biSizeImage = DWORD(imageBytes);

    BYTE* pRows = pBlock + headerBytes;
    for (int r = 0; r < height; ++r) {
        const std::uint32_t* source = pixels.data() + std::size_t(height - 1 - r) * width;
        BYTE* row = pRows + std::size_t(r) * stride;
        for (int x = 0; x < width; ++x) {
            const int grey = GreyOf(source[x]);
            // The grey level is stored as a colour table index, so the shades seen depend on the
            // table passed in.
            if (header.biBitCount == 8)
                row[x] = BYTE(grey);
            else if (grey > 127)
                row[x >> 3] |= BYTE(0x80 >> (x & 7));
        }
    }
    return hMem;
}

void CBitmap::MakeOpaque()
{
    // The conversion must not run twice: in an opaque bitmap alpha is 255 throughout, and every
    // pixel would turn black.
    if (!m_pBits || !m_bTransparent)
        return;
    const std::size_t count = std::size_t(m_nBitsWidth) * std::size_t(m_nBitsHeight);
    // Ink coverage becomes darkness: 0x3F000000 gives 255 - 63 = 192, so 0xFFC0C0C0.
    for (std::size_t k = 0; k < count; ++k)
        m_pBits[k] = std::uint32_t(255 - Alpha(m_pBits[k])) * kGreyScale | kOpaqueBlack;
    m_bTransparent = FALSE;
    RebuildPixmap();
}

void CBitmap::MakeTransparent()
{
    // A second run would find blue 0 in the black pixels and make them all solid.
    if (!m_pBits || m_bTransparent)
        return;
    const std::size_t count = std::size_t(m_nBitsWidth) * std::size_t(m_nBitsHeight);
    // Blue stands for the grey level, as the three channels of a grey pixel are equal: 0xFFC0C0C0
    // goes back to alpha 63.
    for (std::size_t k = 0; k < count; ++k)
        m_pBits[k] = std::uint32_t(255 - Blue(m_pBits[k])) * kAlphaScale;
    m_bTransparent = TRUE;
    RebuildPixmap();
}

} // namespace qv
