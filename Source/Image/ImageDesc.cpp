/*
 * Creates, copies, converts and frees images whose header, palette and pixels share one malloc
 * block, described by a separate small record. Creation goes through CreateImageBlock, which
 * checks sizes against the memory limit and lays the block out; the importers and grey conversions
 * build on it. Rows are stored bottom first, so row access starts at firstRow and steps backwards.
 * Freeing dib frees the whole block, so a block shared by two records, as AddImage makes them,
 * must be freed through just one.
 */
#include "Image/ImageDesc.h"

#include "Image/ImageOps.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {
namespace {

constexpr DWORD kHeaderSize = sizeof(BITMAPINFOHEADER);
// Neither side of an image may exceed this, whatever the memory limit.
constexpr std::int64_t kMaxSide = 1 << 20;

// Upper bound in bytes for the block of a single image, not for all images together; it starts at
// 1 GiB and is atomic so that threads may read and change it.
std::atomic<std::size_t> g_nMemoryLimit{std::size_t(1) << 30};

struct TypeLayout {
    WORD nBitCount;
    DWORD nColours;
};

// Bit count and palette size of a type; false for a type that does not exist.
bool LayoutOfType(int nType, TypeLayout& layout)
{
    switch (nType) {
    case kImageBilevel: layout = {1, 2}; return true;
    case kImageGrey: layout = {8, 256}; return true;
    case kImageRgb: layout = {24, 0}; return true;
    case kImagePalette: layout = {8, 256}; return true;
    case kImageGrey4: layout = {4, 16}; return true;
    case kImageRgb32: layout = {32, 0}; return true;
    case kImageTwoSample: layout = {16, 256}; return true;
    default: return false;
    }
}

// The step spreads the entries over 0 to 255: 16 entries with step 17 end at 15 * 17 = 255, and
// 256 entries need step 1.
void WriteGreyRamp(RGBQUAD* pPalette, int nEntries, int nStep)
{
    for (int i = 0; i < nEntries; ++i) {
        const BYTE v = BYTE(i * nStep);
        pPalette[i] = RGBQUAD{v, v, v, 0};
    }
}

int PaletteBrightness(const RGBQUAD& entry)
{
    return entry.rgbBlue + entry.rgbGreen + entry.rgbRed;
}

using RowConverter = void (*)(const BYTE* pSource, BYTE* pDestination, int nWidth);

// Shared frame of the grey conversions: checks the source type, makes a grey image of the same
// size and hands the rows over in storage order, which keeps the picture upright because both
// images are bottom first. A null source fails the type test. The destination must be a different
// record without a block, since creation does not free one.
int ConvertRows(ImageDesc* pDestination, const ImageDesc* pSource, int nSourceType, RowConverter convert)
{
    if (pDestination == nullptr || GetImageType(pSource) != nSourceType)
        return kImageFailed;
    const int nWidth = GetImageWidth(pSource);
    const int nHeight = GetImageHeight(pSource);
    const int nResult = CreateImage(pDestination, nHeight, nWidth, kImageGrey);
    if (nResult != kImageOk)
        return nResult;
    pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter;
    pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter;
    for (int y = 0; y < nHeight; ++y)
        convert(pSource->bits + std::ptrdiff_t(y) * pSource->bytesPerRow,
                pDestination->bits + std::ptrdiff_t(y) * pDestination->bytesPerRow, nWidth);
    return kImageOk;
}

} // namespace

std::size_t GetImageMemoryLimit()
{
    return g_nMemoryLimit.load();
}

void SetImageMemoryLimit(std::size_t nBytes)
{
    g_nMemoryLimit.store(nBytes);
}

// Rounds a row up to whole 32-bit words. At 1 bit, 32 pixels give 63 >> 3 = 7, masked to 4 bytes,
// and 33 pixels give 64 >> 3 = 8. A width of 0 gives 0, and -1 marks a width or depth out of
// range, so callers must test the result before they multiply.
std::int64_t DibRowBytes(std::int64_t nWidth, int nBitCount)
{
    if (nWidth < 0 || nWidth > kMaxSide || nBitCount < 1 || nBitCount > 32)
        return -1;
    return ((nWidth * nBitCount + 31) >> 3) & ~std::int64_t(3);
}

// The record is zeroed, so DeleteImage can take it even if no block was ever attached.
ImageDesc* NewImageDesc()
{
    return static_cast<ImageDesc*>(std::calloc(1, sizeof(ImageDesc)));
}

int CreateImage(ImageDesc* pImage, int nHeight, int nWidth, int nType)
{
    const int nResult = CreateImageBlock(pImage, nHeight, nWidth, nType);
    if (nResult != kImageOk)
        return nResult;
    // The pixels are left to the caller, but the padding word that ends each
    // row is cleared so that files written from the block hold no stray bytes.
    for (int y = 0; y < nHeight; ++y)
        ClearRowPadding(pImage, y);
    return kImageOk;
}

namespace {

// A grey page of 300 dots per inch is 8 MB, touched row by row as it is read
// or made. Memory fresh from the system arrives a 4 KB page at a time, each
// arrival a fault; on virtual machines a fault costs tens of microseconds,
// which made the first opening of a 20-page grey scan take over a second in
// faults alone. Large blocks ask for huge pages instead, where the system
// offers them on request; nothing changes where it does not.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

void AdviseLargeBlock(void* pBlock, std::size_t nBytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (nBytes < 2 * kHugePageBytes)
        return;
    // The start is rounded up and the end down, so the advice covers whole huge pages inside the
    // block and no neighbouring memory. A 6 MB block starting at 3 MB yields the range 4 to 8 MB.
    // The result of madvise is ignored because the block works the same without it.
    const auto nStart = (reinterpret_cast<std::uintptr_t>(pBlock) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const auto nEnd = (reinterpret_cast<std::uintptr_t>(pBlock) + nBytes) & ~(kHugePageBytes - 1);
    if (nEnd > nStart)
        madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, MADV_HUGEPAGE);
#else
    (void)pBlock;
    (void)nBytes;
#endif
}

} // namespace

// Lays out header, palette and pixels in one block and leaves the pixels unset. A block already
// held by pImage is not freed, so callers pass an empty record. Bad arguments leave the record
// untouched.
int CreateImageBlock(ImageDesc* pImage, int nHeight, int nWidth, int nType)
{
    TypeLayout layout{};
    if (pImage == nullptr || !LayoutOfType(nType, layout) || nHeight < 1 || nWidth < 1)
        return kImageBadArgument;
    const std::int64_t nRowBytes = DibRowBytes(nWidth, layout.nBitCount);
    const std::size_t nHead = kHeaderSize + 4 * layout.nColours;
    const std::size_t nLimit = GetImageMemoryLimit();
    // nHead is compared first so that nLimit - nHead cannot wrap below zero. The side limits keep
    // the product small enough for 64 bits: at most 4 MB a row times 1048576 rows.
    if (nRowBytes < 0 || nHeight > kMaxSide || nHead > nLimit
        || std::uint64_t(nRowBytes) * std::uint64_t(nHeight) > nLimit - nHead)
        return kImageFailed;
    const std::size_t nPixelBytes = std::size_t(nRowBytes) * std::size_t(nHeight);

    auto* pBlock = static_cast<BYTE*>(std::malloc(nHead + nPixelBytes));
    if (pBlock == nullptr) {
        pImage->dib = nullptr;
        return kImageFailed;
    }
    AdviseLargeBlock(pBlock, nHead + nPixelBytes);
    std::memset(pBlock, 0, nHead);
    auto* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(pBlock);
    pHeader->biSize = kHeaderSize;
    pHeader->biWidth = nWidth;
    pHeader->biHeight = nHeight;
    pHeader->biPlanes = 1;
    pHeader->biBitCount = layout.nBitCount;
    pHeader->biCompression = 0;
    pHeader->biSizeImage = DWORD(nPixelBytes);
    pHeader->biXPelsPerMeter = kDefaultPelsPerMeter;
    pHeader->biYPelsPerMeter = kDefaultPelsPerMeter;
    pHeader->biClrUsed = layout.nColours;
    pHeader->biClrImportant = layout.nColours;

    auto* pPalette = reinterpret_cast<RGBQUAD*>(pBlock + kHeaderSize);
    // A new bilevel image has white as entry 0 and black as entry 1, so a set bit is ink. Types
    // with 256 entries start with the grey ramp, also when they are created as kImagePalette.
    if (nType == kImageBilevel) {
        pPalette[0] = RGBQUAD{255, 255, 255, 0};
        pPalette[1] = RGBQUAD{0, 0, 0, 0};
    } else if (nType == kImageGrey4) {
        WriteGreyRamp(pPalette, 16, 17);
    } else if (layout.nColours == 256) {
        WriteGreyRamp(pPalette, 256, 1);
    }

    pImage->dib = pHeader;
    pImage->bits = pBlock + nHead;
    pImage->bytesPerRow = std::int32_t(nRowBytes);
    // The last row in memory is the top of the picture; GetImageRow counts down from here.
    pImage->firstRow = pImage->bits + std::ptrdiff_t(nHeight - 1) * nRowBytes;
    pImage->tag = 0;
    pImage->originX = pImage->originY = pImage->angle = 0.0;
    return kImageOk;
}

// Clears the last four bytes of the row, which may hold pixels too: a 1-bit row 40 pixels wide has
// 8 bytes, and the last four contain pixels 32 to 39. It must therefore run before the pixels are
// written.
void ClearRowPadding(ImageDesc* pImage, int nRow)
{
    std::memset(GetImageRow(pImage, nRow) + pImage->bytesPerRow - 4, 0, 4);
}

ImageDesc* NewBilevelImage(int nHeight, int nWidth)
{
    ImageDesc* pImage = NewImageDesc();
    if (pImage == nullptr)
        return nullptr;
    if (CreateImage(pImage, nHeight, nWidth, kImageBilevel) != kImageOk) {
        std::free(pImage);
        return nullptr;
    }
    return pImage;
}

// Frees the block but keeps the record for reuse; DeleteImage frees both.
void FreeImageData(ImageDesc* pImage)
{
    if (pImage == nullptr)
        return;
    std::free(pImage->dib);
    // The record must not look as if it still held an image.
    pImage->dib = nullptr;
    pImage->bits = nullptr;
    pImage->firstRow = nullptr;
    pImage->bytesPerRow = 0;
}

void DeleteImage(ImageDesc* pImage)
{
    if (pImage == nullptr)
        return;
    std::free(pImage->dib);
    std::free(pImage);
}

// Makes an independent copy in pDestination, which must be another record without a block. The
// rows are copied in one piece, so the source must have the row length that DibRowBytes gives.
int CopyImage(ImageDesc* pDestination, const ImageDesc* pSource)
{
    const int nType = GetImageType(pSource);
    if (pDestination == nullptr || nType < 0)
        return nType < 0 ? kImageBadArgument : kImageFailed;
    const int nResult = CreateImage(pDestination, GetImageHeight(pSource), GetImageWidth(pSource), nType);
    if (nResult != kImageOk)
        return nResult;
    std::memcpy(pDestination->bits, pSource->bits,
                std::size_t(pSource->bytesPerRow) * std::size_t(GetImageHeight(pSource)));
    // The resolution is cut to a multiple of 39, the factor GetXRes divides by: 11811 becomes 302
    // * 39 = 11778, and both images report 302.
    pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter / 39 * 39;
    pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter / 39 * 39;
    const WORD nBitCount = pSource->dib->biBitCount;
    if (nBitCount <= 8) {
        // A colour count of 0 means the full palette for the depth. The smaller count is used so
        // that the copy stays inside the new palette; a source with 16 entries leaves entries 16
        // to 255 as the grey ramp.
        DWORD nEntries = pSource->dib->biClrUsed != 0 ? pSource->dib->biClrUsed : DWORD(1) << nBitCount;
        nEntries = std::min(nEntries, pDestination->dib->biClrUsed);
        std::memcpy(GetImagePalette(pDestination), GetImagePalette(pSource), 4 * std::size_t(nEntries));
    }
    pDestination->tag = pSource->tag;
    pDestination->originX = pSource->originX;
    pDestination->originY = pSource->originY;
    pDestination->angle = pSource->angle;
    return kImageOk;
}

// The type is worked out from the header and palette on each call, not stored. An 8-bit image is
// grey when its 256 entries are the exact ramp; changing one of them makes it kImagePalette, which
// ConvertToGrey8 refuses.
int GetImageType(const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return kImageBadArgument;
    switch (pImage->dib->biBitCount) {
    case 1: return kImageBilevel;
    case 4: return kImageGrey4;
    case 16: return kImageTwoSample;
    case 24: return kImageRgb;
    case 32: return kImageRgb32;
    case 8: {
        if (pImage->dib->biClrUsed < 256 && pImage->dib->biClrUsed != 0)
            return kImagePalette;
        const RGBQUAD* pPalette = GetImagePalette(pImage);
        for (int i = 0; i < 256; ++i)
            if (pPalette[i].rgbBlue != i || pPalette[i].rgbGreen != i || pPalette[i].rgbRed != i)
                return kImagePalette;
        return kImageGrey;
    }
    default: return kImageBadArgument;
    }
}

int GetImageWidth(const ImageDesc* pImage)
{
    return pImage != nullptr && pImage->dib != nullptr ? pImage->dib->biWidth : 0;
}

int GetImageHeight(const ImageDesc* pImage)
{
    return pImage != nullptr && pImage->dib != nullptr ? pImage->dib->biHeight : 0;
}

int GetBytesPerRow(const ImageDesc* pImage)
{
    return pImage != nullptr ? pImage->bytesPerRow : 0;
}

BITMAPINFOHEADER* GetImageDib(const ImageDesc* pImage)
{
    return pImage != nullptr ? pImage->dib : nullptr;
}

// The palette starts biSize bytes into the block, which allows for headers longer than the basic
// one. For an image without a palette the same address is that of the pixels, so callers check
// biClrUsed or the depth before using it.
RGBQUAD* GetImagePalette(const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pImage->dib) + pImage->dib->biSize);
}

// Row 0 is the top row and higher rows lie at lower addresses. Neither the pointer nor nRow is
// checked.
BYTE* GetImageRow(const ImageDesc* pImage, int nRow)
{
    return pImage->firstRow - std::ptrdiff_t(nRow) * pImage->bytesPerRow;
}

int GetRowStep(const ImageDesc* pImage)
{
    return -pImage->bytesPerRow;
}

// Uses 39 units per inch, so values written by SetXRes come back exactly: 300 is stored as 11700
// and read as 300. A value of 11811 set directly reads as 302.
int GetXRes(const ImageDesc* pImage)
{
    return pImage->dib->biXPelsPerMeter / 39;
}

int GetYRes(const ImageDesc* pImage)
{
    return pImage->dib->biYPelsPerMeter / 39;
}

void SetXRes(ImageDesc* pImage, int nDpi)
{
    pImage->dib->biXPelsPerMeter = nDpi * 39;
}

void SetYRes(ImageDesc* pImage, int nDpi)
{
    pImage->dib->biYPelsPerMeter = nDpi * 39;
}

void SetXPelsPerMeter(ImageDesc* pImage, LONG nPelsPerMeter)
{
    pImage->dib->biXPelsPerMeter = nPelsPerMeter;
}

void SetYPelsPerMeter(ImageDesc* pImage, LONG nPelsPerMeter)
{
    pImage->dib->biYPelsPerMeter = nPelsPerMeter;
}

// Turns the recorded origin by dAngle, in radians, and then shifts it: a quarter turn takes (10,
// 0) to (0, -10) before dx and dy are added. The origin is read into locals first, so source and
// result may be the same record.
void UpdateImageTransform(const ImageDesc* pSource, ImageDesc* pResult, double dx, double dy, double dAngle)
{
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    const double x = pSource->originX;
    const double y = pSource->originY;
    pResult->angle = pSource->angle + dAngle;
    pResult->originX = c * x + s * y + dx;
    pResult->originY = c * y - s * x + dy;
    pResult->tag = pSource->tag;
}

namespace {

// 8-bit pixels map to kImagePalette, but the new block carries the grey ramp, so GetImageType
// reports kImageGrey until the palette is changed.
int TypeOfDibBitCount(WORD nBitCount, bool bAllowTwoSample)
{
    switch (nBitCount) {
    case 1: return kImageBilevel;
    case 4: return kImageGrey4;
    case 8: return kImagePalette;
    case 16: return bAllowTwoSample ? kImageTwoSample : -1;
    case 24: return kImageRgb;
    case 32: return kImageRgb32;
    default: return -1;
    }
}

} // namespace

// There is no block size to check against, so pPixels must cover all rows in the padded DIB
// layout. A header with a zero or negative height is refused by CreateImage before anything is
// copied.
ImageDesc* ImageFromDib(const BITMAPINFOHEADER* pHeader, const RGBQUAD* pPalette, const void* pPixels)
{
    if (pHeader == nullptr || pPixels == nullptr)
        return nullptr;
    const int nType = TypeOfDibBitCount(pHeader->biBitCount, true);
    if (nType < 0)
        return nullptr;
    ImageDesc* pImage = NewImageDesc();
    if (pImage == nullptr)
        return nullptr;
    if (CreateImage(pImage, pHeader->biHeight, pHeader->biWidth, nType) != kImageOk) {
        DeleteImage(pImage);
        return nullptr;
    }
    pImage->dib->biXPelsPerMeter = pHeader->biXPelsPerMeter;
    pImage->dib->biYPelsPerMeter = pHeader->biYPelsPerMeter;
    std::memcpy(pImage->bits, pPixels, std::size_t(pImage->bytesPerRow) * std::size_t(pHeader->biHeight));
    // In a 1-bit DIB with black as entry 0 and white as entry 1, the sums are 0 < 765 and set bits
    // mean white; inverting makes them ink, as the new palette says.
    if (pPalette != nullptr && PaletteBrightness(pPalette[0]) < PaletteBrightness(pPalette[1]))
        Invert(pImage);
    return pImage;
}

// Copies a packed DIB out of a memory handle. Every size in its header is checked before pImage
// gets a block, and the handle stays with the caller. DIBs of 16 bits are refused here, though
// ImageFromDib takes them.
int ImageFromDibHandle(HGLOBAL hDib, ImageDesc* pImage)
{
    const auto* pBlock = static_cast<const BYTE*>(GlobalLock(hDib));
    const std::size_t nBlockSize = hDib != nullptr ? hDib->nSize : 0;
    if (pBlock == nullptr || pImage == nullptr || nBlockSize < kHeaderSize)
        return kImageFailed;
    BITMAPINFOHEADER header;
    std::memcpy(&header, pBlock, kHeaderSize);
    const int nType = TypeOfDibBitCount(header.biBitCount, false);
    if (nType < 0 || header.biSize < kHeaderSize || header.biSize > nBlockSize)
        return kImageFailed;

    // Everything the header claims must lie inside the block.
    std::uint64_t nColours = header.biClrUsed;
    if (nColours == 0)
        nColours = header.biBitCount >= 24 ? 0 : std::uint64_t(1) << header.biBitCount;
    const std::int64_t nRowBytes = DibRowBytes(header.biWidth, header.biBitCount);
    if (nRowBytes <= 0 || header.biHeight < 1 || nColours > 256)
        return kImageFailed;
    // The sum is formed in 64 bits so that large claims cannot wrap. A 1-bit image of 100 by 50
    // needs 40 + 4 * 2 = 48 bytes before the pixels and 16 * 50 = 800 for them, so a block under
    // 848 bytes is refused.
    const std::uint64_t nPixelOffset = header.biSize + 4 * nColours;
    if (nPixelOffset + std::uint64_t(nRowBytes) * std::uint64_t(header.biHeight) > nBlockSize)
        return kImageFailed;

    if (CreateImage(pImage, header.biHeight, header.biWidth, nType) != kImageOk)
        return kImageFailed;
    // The true factor is used for reading and the library's 39 for storing: 11811 / 39.37 rounds
    // to 300, kept as 11700, so GetXRes gives 300.
    SetXRes(pImage, int(std::lround(header.biXPelsPerMeter / 39.37007874015748)));
    SetYRes(pImage, int(std::lround(header.biYPelsPerMeter / 39.37007874015748)));
    std::memcpy(pImage->bits, pBlock + nPixelOffset, std::size_t(nRowBytes) * std::size_t(header.biHeight));
    // 8-bit images are left out because an ordinary grey ramp also begins with the darker entry
    // and would be inverted. The count ensures that both entries exist.
    if (header.biBitCount != 8 && nColours >= 2) {
        const auto* pPalette = reinterpret_cast<const RGBQUAD*>(pBlock + header.biSize);
        if (PaletteBrightness(pPalette[0]) < PaletteBrightness(pPalette[1]))
            Invert(pImage);
    }
    return kImageOk;
}

ImageDesc* ImageFromDibHandle(HGLOBAL hDib)
{
    ImageDesc* pImage = NewImageDesc();
    if (pImage == nullptr)
        return nullptr;
    if (ImageFromDibHandle(hDib, pImage) != kImageOk) {
        DeleteImage(pImage);
        return nullptr;
    }
    return pImage;
}

// A set bit becomes 0 and a clear one 255, so ink is dark in the grey image. The palette is not
// consulted.
int ExpandBilevel(ImageDesc* pDestination, const ImageDesc* pSource)
{
    return ConvertRows(pDestination, pSource, kImageBilevel, [](const BYTE* pSrc, BYTE* pDst, int nWidth) {
        for (int x = 0; x < nWidth; ++x)
            pDst[x] = (pSrc[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    });
}

// The plain mean gives the three samples equal weight, so their order does not matter: 10, 20 and
// 31 give 61 / 3 = 20.
int RgbToGrey(ImageDesc* pDestination, const ImageDesc* pSource)
{
    return ConvertRows(pDestination, pSource, kImageRgb, [](const BYTE* pSrc, BYTE* pDst, int nWidth) {
        for (int x = 0; x < nWidth; ++x, pSrc += 3)
            pDst[x] = BYTE((pSrc[0] + pSrc[1] + pSrc[2]) / 3);
    });
}

// The fourth byte of each pixel is skipped.
int Rgb32ToGrey(ImageDesc* pDestination, const ImageDesc* pSource)
{
    return ConvertRows(pDestination, pSource, kImageRgb32, [](const BYTE* pSrc, BYTE* pDst, int nWidth) {
        for (int x = 0; x < nWidth; ++x, pSrc += 4)
            pDst[x] = BYTE((pSrc[0] + pSrc[1] + pSrc[2]) / 3);
    });
}

// Takes the first byte of each pair and drops the second.
int TwoSampleToGrey(ImageDesc* pDestination, const ImageDesc* pSource)
{
    return ConvertRows(pDestination, pSource, kImageTwoSample, [](const BYTE* pSrc, BYTE* pDst, int nWidth) {
        for (int x = 0; x < nWidth; ++x)
            pDst[x] = pSrc[2 * x];
    });
}

// Null means that no conversion exists, as for palette and 4-bit images, or that none is needed,
// as for grey; ConvertToGrey8 tests for grey before it asks.
GreyConversion GreyConversionOf(int nType)
{
    switch (nType) {
    case kImageBilevel: return &ExpandBilevel;
    case kImageRgb: return &RgbToGrey;
    case kImageRgb32: return &Rgb32ToGrey;
    case kImageTwoSample: return &TwoSampleToGrey;
    default: return nullptr;
    }
}

// Frees the old block of pInto, moves the new one in and frees the emptied record pFrom. The tag
// is the one field kept; origin and angle come from pFrom. The two must be different records.
void TakeImageBlock(ImageDesc* pInto, ImageDesc* pFrom)
{
    std::free(pInto->dib);
    const std::int32_t nTag = pInto->tag;
    *pInto = *pFrom;
    pInto->tag = nTag;
    std::free(pFrom);
}

// The conversion works in a separate record, so a failure leaves the image unchanged. After a
// successful conversion, earlier pointers to its header or pixels are no longer valid.
int ConvertToGrey8(ImageDesc* pImage)
{
    const int nType = GetImageType(pImage);
    if (nType == kImageGrey)
        return kImageOk;
    const GreyConversion convert = GreyConversionOf(nType);
    if (convert == nullptr)
        return kImageFailed;
    ImageDesc* pGrey = NewImageDesc();
    if (pGrey == nullptr)
        return kImageFailed;
    if (convert(pGrey, pImage) != kImageOk) {
        DeleteImage(pGrey);
        return kImageFailed;
    }
    TakeImageBlock(pImage, pGrey);
    return kImageOk;
}

// The source is deleted on failure too, so the caller must not use it again.
ImageDesc* ConvertRgbToGrey(ImageDesc* pSource)
{
    ImageDesc* pGrey = NewImageDesc();
    if (pGrey != nullptr && RgbToGrey(pGrey, pSource) != kImageOk) {
        DeleteImage(pGrey);
        pGrey = nullptr;
    }
    DeleteImage(pSource);
    return pGrey;
}

ImageShell* NewImageShell()
{
    return static_cast<ImageShell*>(std::calloc(1, sizeof(ImageShell)));
}

namespace {

// Copies the record but not the block, which both records then share. The list must already have
// room for one more entry.
ImageDesc* PutInShell(ImageShell* pShell, const ImageDesc* pImage)
{
    auto* pRecord = static_cast<ImageDesc*>(std::malloc(sizeof(ImageDesc)));
    if (pRecord == nullptr) {
        ImageLibError("PutInShell", "Out of memory");
        return nullptr;
    }
    *pRecord = *pImage;
    pShell->items[pShell->count++] = pRecord;
    return pRecord;
}

} // namespace

// On success FreeImageShell will free the shared block, so the caller must either give up its own
// record, as NewImageShellOf does, or take the entry out first, as CGear::Save does.
int AddImage(ImageShell* pShell, const ImageDesc* pImage)
{
    if (pShell == nullptr || pImage == nullptr)
        return kImageFailed;
    if (pShell->count == pShell->capacity) {
        const int nCapacity = pShell->count + 128;
        // The list grows by 128 entries, and the first call starts from a null pointer, which
        // realloc treats as a new allocation. The result goes to a local first, so the old list
        // survives a failure.
        auto* pItems = static_cast<ImageDesc**>(std::realloc(pShell->items, sizeof(ImageDesc*) * nCapacity));
        if (pItems == nullptr) {
            ImageLibError("AddImage", "Out of memory");
            return kImageFailed;
        }
        pShell->items = pItems;
        pShell->capacity = nCapacity;
    }
    return PutInShell(pShell, pImage) != nullptr ? kImageOk : kImageFailed;
}

// Takes pImage over whatever the outcome. A failed AddImage has not counted the entry, so freeing
// the list leaves the block alone and DeleteImage frees it once.
ImageShell* NewImageShellOf(ImageDesc* pImage)
{
    if (pImage == nullptr)
        return nullptr;
    ImageShell* pShell = NewImageShell();
    if (pShell == nullptr || AddImage(pShell, pImage) != kImageOk) {
        FreeImageShell(pShell);
        DeleteImage(pImage);
        return nullptr;
    }
    // The list holds the block now; the record is freed.
    std::free(pImage);
    return pShell;
}

// The index is not checked, and the image still belongs to the list.
ImageDesc* GetShellImage(const ImageShell* pShell, int nIndex)
{
    return pShell->items[nIndex];
}

// Deletes the images with their blocks, then the list; null is accepted, which the failure path of
// NewImageShellOf relies on.
void FreeImageShell(ImageShell* pShell)
{
    if (pShell == nullptr)
        return;
    for (int i = 0; i < pShell->count; ++i)
        DeleteImage(pShell->items[i]);
    std::free(pShell->items);
    std::free(pShell);
}

} // namespace qv
