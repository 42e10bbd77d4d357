/*
 * Turns the bytes of a bitmap file into an image and writes an image back out as one. Reading runs
 * in a fixed order: ReadBmpHeaders loads the whole file, ParseBmp checks the headers and fills a
 * BmpLayout with offsets, and BmpToImage copies the rows those offsets locate. BmpToImage relies
 * on bounds that ParseBmp has proved, so it must run only after ParseBmp succeeds. The two public
 * readers differ only in whether they ask LoadBmpImage for a bilevel result. Writing builds the
 * headers in memory, then sends them, the palette and the rows through one CImageFileWriter.
 */
#include "Image/BmpFile.h"

#include "Image/ImageFileWriter.h"
#include "Image/ImageOps.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qv {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

std::uint16_t U16(const BYTE* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t U32(const BYTE* p)
{
    // Each byte is widened before its shift: a top byte of 0x80 or more shifted by 24 as a signed
    // int would not fit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void PutU16(BYTE* p, std::uint16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void PutU32(BYTE* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// Offsets count from the start of the file, so they index the byte vector directly.
struct BmpLayout {
    BITMAPINFOHEADER header;
    std::size_t nPaletteOffset;
    std::size_t nPaletteEntries;
    std::size_t nPixelOffset;
};

// The whole file, when it begins as a bitmap file does and is no larger than
// an image may be. Other files (every TIFF file) are left after two bytes.
bool ReadBmpHeaders(const char* lpszPath, std::vector<BYTE>& bytes)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::fopen(lpszPath, "rb"), &std::fclose);
    char magic[2] = {};
    if (!pFile || std::fread(magic, 1, 2, pFile.get()) != 2 || magic[0] != 'B' || magic[1] != 'M'
        || std::fseek(pFile.get(), 0, SEEK_END) != 0)
        return false;
    const long nLength = std::ftell(pFile.get());
    // The extra 65536 bytes leave room for headers and palette beside the pixels. The seek back to
    // the start is needed because the whole file, magic included, is read again below.
    if (nLength < 0 || std::uint64_t(nLength) > GetImageMemoryLimit() + 65536 || std::fseek(pFile.get(), 0, SEEK_SET) != 0)
        return false;
    try {
        bytes.resize(std::size_t(nLength));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::fread(bytes.data(), 1, bytes.size(), pFile.get()) == bytes.size();
}

// Checks the headers against the file's bytes.
bool ParseBmp(const std::vector<BYTE>& bytes, BmpLayout& layout, std::uint16_t* pCompression)
{
    const std::size_t nLength = bytes.size();
    if (nLength < kFileHeaderSize + kInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const BYTE* p = bytes.data();
    // The length the file header gives must be the file's.
    if (U32(p + 2) != nLength)
        return false;
    // Kept unsigned, while width and height go through LONG: a stored 0xFFFFFFFF becomes -1 there,
    // which lets BmpToImage refuse negative heights.
    const std::size_t nPixelOffset = U32(p + 10);
    const BYTE* q = p + kFileHeaderSize;
    BITMAPINFOHEADER& h = layout.header;
    h.biSize = U32(q);
    h.biWidth = LONG(U32(q + 4));
    h.biHeight = LONG(U32(q + 8));
    h.biPlanes = U16(q + 12);
    h.biBitCount = U16(q + 14);
    h.biCompression = U32(q + 16);
    h.biSizeImage = U32(q + 20);
    h.biXPelsPerMeter = LONG(U32(q + 24));
    h.biYPelsPerMeter = LONG(U32(q + 28));
    h.biClrUsed = U32(q + 32);
    h.biClrImportant = U32(q + 36);
    // A longer info header is accepted, but only its first 40 bytes are read. The subtraction
    // cannot wrap, since the length is already known to be at least 54.
    if (h.biSize < kInfoHeaderSize || h.biSize > nLength - kFileHeaderSize)
        return false;
    layout.nPaletteOffset = kFileHeaderSize + h.biSize;
    // The pixel offset must lie past the info header and inside the file; both this division's gap
    // and the room left for rows in BmpToImage are unsigned subtractions that would otherwise
    // wrap.
    if (nPixelOffset < layout.nPaletteOffset || nPixelOffset >= nLength)
        return false;
    // Counted from the gap before the pixels, not from biClrUsed: with a 40-byte info header,
    // pixels at 62 give (62 - 54) / 4 = 2 entries, and pixels at 1078 give 256.
    layout.nPaletteEntries = (nPixelOffset - layout.nPaletteOffset) / 4;
    layout.nPixelOffset = nPixelOffset;
    if (h.biCompression != 0) {
        // Set before the refusal, so a caller can tell a compressed bitmap from a file that is no
        // bitmap; the earlier refusals leave the value untouched.
        if (pCompression != nullptr)
            *pCompression = kCompressionCompressedBitmap;
        return false;
    }
    if (pCompression != nullptr)
        *pCompression = kCompressionBitmap;
    return true;
}

ImageDesc* BmpToImage(const std::vector<BYTE>& bytes, const BmpLayout& layout)
{
    const BITMAPINFOHEADER& h = layout.header;
    int nType = -1;
    switch (h.biBitCount) {
    case 1: nType = kImageBilevel; break;
    case 4: nType = kImageGrey4; break;
    case 8: nType = kImagePalette; break;
    case 16: nType = kImageTwoSample; break;
    case 24: nType = kImageRgb; break;
    case 32: nType = kImageRgb32; break;
    default: return nullptr;
    }
    // The rows must lie inside the file before anything is allocated.
    const std::int64_t nRowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    if (nRowBytes <= 0 || h.biHeight < 1
        || std::uint64_t(nRowBytes) * std::uint64_t(h.biHeight) > bytes.size() - layout.nPixelOffset)
        return nullptr;
    ImageDesc* pImage = NewImageDesc();
    if (pImage == nullptr || CreateImage(pImage, h.biHeight, h.biWidth, nType) != kImageOk) {
        DeleteImage(pImage);
        return nullptr;
    }
    SetXPelsPerMeter(pImage, h.biXPelsPerMeter);
    SetYPelsPerMeter(pImage, h.biYPelsPerMeter);
    std::memcpy(pImage->bits, bytes.data() + layout.nPixelOffset, std::size_t(nRowBytes) * std::size_t(h.biHeight));
    // Only the brightness order of the first two entries is used, each summed over its three
    // colour bytes. A 1-bit file with black then white (0 < 765) is inverted here, so its set bits
    // end up black.
    if (layout.nPaletteEntries >= 2) {
        const BYTE* pPalette = bytes.data() + layout.nPaletteOffset;
        if (pPalette[0] + pPalette[1] + pPalette[2] < pPalette[4] + pPalette[5] + pPalette[6])
            Invert(pImage);
    }
    // For an 8-bit file with a rising grey ramp this undoes the inversion above and the levels
    // stay as stored; with a falling ramp it is the only inversion.
    if (h.biBitCount > 1)
        Invert(pImage);
    return pImage;
}

// The caller owns the result. When a bilevel image is asked for and the source is of another type,
// the source is deleted whether or not the threshold succeeds.
ImageDesc* LoadBmpImage(const char* lpszPath, std::uint16_t* pCompression, bool bBinarize)
{
    std::vector<BYTE> bytes;
    BmpLayout layout{};
    if (lpszPath == nullptr || !ReadBmpHeaders(lpszPath, bytes) || !ParseBmp(bytes, layout, pCompression))
        return nullptr;
    ImageDesc* pImage = BmpToImage(bytes, layout);
    if (pImage == nullptr || !bBinarize)
        return pImage;
    const int nType = GetImageType(pImage);
    if (nType == kImageBilevel)
        return pImage;
    ImageDesc* pBilevel = nullptr;
    if (nType == kImageGrey) {
        pBilevel = NewImageDesc();
        if (pBilevel != nullptr && ThresholdImage(pBilevel, pImage, ComputeGreyThreshold(pImage)) != kImageOk) {
            DeleteImage(pBilevel);
            pBilevel = nullptr;
        }
    }
    DeleteImage(pImage);
    return pBilevel;
}

} // namespace

ImageShell* ReadBmpFile(const char* lpszPath, std::uint16_t* pCompression)
{
    return NewImageShellOf(LoadBmpImage(lpszPath, pCompression, false));
}

ImageShell* LoadBmpPages(const char* lpszPath, std::uint16_t* pCompression)
{
    return NewImageShellOf(LoadBmpImage(lpszPath, pCompression, true));
}

int WriteBmpFile(const char* lpszPath, const ImageShell* pShell)
{
    if (pShell == nullptr || pShell->count < 1 || GetShellImage(pShell, 0) == nullptr)
        return kImageBmpWriteFailed;
    const ImageDesc* pImage = GetShellImage(pShell, 0);
    const BITMAPINFOHEADER* pHeader = GetImageDib(pImage);
    if (pHeader == nullptr)
        return kImageBmpWriteFailed;
    const int nBitCount = pHeader->biBitCount;
    // A full colour table of four bytes per entry: 8 bytes for 1 bit, 1024 for 8 bits, none above
    // 8 bits.
    const std::uint32_t nPaletteBytes = nBitCount <= 8 ? 4u << nBitCount : 0u;
    const std::uint64_t nPixelBytes = std::uint64_t(pImage->bytesPerRow) * std::uint64_t(pHeader->biHeight);
    const std::uint64_t nFileSize = 54 + nPaletteBytes + nPixelBytes;
    // The size field holds 32 bits, so the sum is made in 64 and checked before it is narrowed. An
    // image whose header declares fewer colours than the full table is refused, as the table is
    // written whole: 8 bits with 16 colours fails, 1024 being more than 64.
    if (nFileSize > UINT32_MAX || nPaletteBytes > 4 * pHeader->biClrUsed)
        return kImageBmpWriteFailed;

    BYTE head[54];
    head[0] = 'B';
    head[1] = 'M';
    PutU32(head + 2, std::uint32_t(nFileSize));
    PutU16(head + 6, 0);
    PutU16(head + 8, 0);
    // The pixels follow the palette directly, so a 1-bit image has them at 62, the offset from
    // which ParseBmp counts two entries.
    PutU32(head + 10, 54 + nPaletteBytes);
    BYTE* q = head + 14;
    PutU32(q, 40);
    PutU32(q + 4, std::uint32_t(pHeader->biWidth));
    PutU32(q + 8, std::uint32_t(pHeader->biHeight));
    PutU16(q + 12, pHeader->biPlanes);
    PutU16(q + 14, pHeader->biBitCount);
    PutU32(q + 16, pHeader->biCompression);
    PutU32(q + 20, pHeader->biSizeImage);
    PutU32(q + 24, std::uint32_t(pHeader->biXPelsPerMeter));
    PutU32(q + 28, std::uint32_t(pHeader->biYPelsPerMeter));
    PutU32(q + 32, pHeader->biClrUsed);
    PutU32(q + 36, pHeader->biClrImportant);

    CImageFileWriter writer;
    if (!writer.Open(lpszPath))
        return kImageBmpWriteFailed;
    writer.Write(head, sizeof head);
    writer.Write(GetImagePalette(pImage), nPaletteBytes);
    writer.Write(pImage->bits, std::size_t(nPixelBytes));
    // Success rests on Commit alone; the results of the single writes are not looked at here.
    return writer.Commit() ? kImageOk : kImageBmpWriteFailed;
}

} // namespace qv
