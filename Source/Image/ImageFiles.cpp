#include "Image/ImageFiles.h"

#include "Image/BmpFile.h"
#include "Image/ImageOps.h"
#include "Image/TiffFile.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

constexpr const char* kSoftwareText = "PELOR";

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Whether the file begins as a PNG file does; only then is it read as one.
bool IsPngFile(const char* lpszPath)
{
    QFile file(QFile::decodeName(lpszPath));
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray(kPngSignature, 8);
}

std::uint32_t BigEndian32(const char* p)
{
    return std::uint32_t(std::uint8_t(p[0])) << 24 | std::uint32_t(std::uint8_t(p[1])) << 16
           | std::uint32_t(std::uint8_t(p[2])) << 8 | std::uint32_t(std::uint8_t(p[3]));
}

// Whether the bytes are a whole PNG file: the signature, then chunks whose
// checksums hold from IHDR to IEND. Qt's reader leaves libpng's own report
// of a damaged file on standard error, which belongs to whoever runs us;
// the file's own checksums tell that damage first.
bool IsWholePng(const QByteArray& bytes)
{
    if (!bytes.startsWith(QByteArray(kPngSignature, 8)))
        return false;
    qsizetype nAt = 8;
    bool bFirst = true;
    while (bytes.size() - nAt >= 12) {
        const std::uint32_t nLength = BigEndian32(bytes.constData() + nAt);
        if (nLength > std::uint32_t(bytes.size() - nAt - 12))
            return false;
        const char* pType = bytes.constData() + nAt + 4;
        const uLong nCrc = crc32(0L, reinterpret_cast<const Bytef*>(pType), uInt(nLength + 4));
        if (nCrc != BigEndian32(pType + 4 + nLength) || (bFirst && std::memcmp(pType, "IHDR", 4) != 0))
            return false;
        if (std::memcmp(pType, "IEND", 4) == 0)
            return true;
        bFirst = false;
        nAt += 12 + qsizetype(nLength);
    }
    return false;
}

// Whether the PNG file is whole and Qt takes its header as a picture's:
// what loading it checks before it decodes the rows.
bool IsReadablePng(const char* lpszPath)
{
    QFile file(QFile::decodeName(lpszPath));
    if (!file.open(QIODevice::ReadOnly) || !IsWholePng(file.readAll()))
        return false;
    file.seek(0);
    QImageReader reader(&file, "PNG");
    return reader.canRead() && reader.size().isValid() && !reader.size().isEmpty();
}

// The page of a PNG file (a picture of a page, as screen captures and
// exports make them) as an 8-bit grey image, or bilevel as grey scans are
// made bilevel (under the paper's grey); null when it does not read.
ImageDesc* LoadPngPage(const char* lpszPath, bool bBinarize)
{
    if (lpszPath == nullptr || !IsPngFile(lpszPath))
        return nullptr;
    QFile file(QFile::decodeName(lpszPath));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!IsWholePng(bytes))
        return nullptr;
    QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return nullptr;
    ImageDesc* pGrey = NewImageDesc();
    if (pGrey == nullptr || CreateImage(pGrey, image.height(), image.width(), kImageGrey) != 0) {
        DeleteImage(pGrey);
        return nullptr;
    }
    // A PNG file without its resolution reads as Qt's default of 96 dots per
    // inch, which the recognition measures from the staves anyway.
    SetXRes(pGrey, qRound(image.dotsPerMeterX() * 0.0254));
    SetYRes(pGrey, qRound(image.dotsPerMeterY() * 0.0254));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(GetImageRow(pGrey, y), image.constScanLine(y), std::size_t(image.width()));
    if (!bBinarize)
        return pGrey;
    ImageDesc* pBilevel = NewImageDesc();
    if (pBilevel != nullptr && ThresholdImageUnderPaper(pBilevel, pGrey, ComputeGreyThreshold(pGrey)) != kImageOk) {
        DeleteImage(pBilevel);
        pBilevel = nullptr;
    }
    DeleteImage(pGrey);
    return pBilevel;
}

ImageShell* ImageFilesLoadPages(const char* lpszPath, std::uint16_t* pCompression, bool bBinarize, int bAsk)
{
    std::uint16_t nCompression = 0;
    ImageShell* pShell = bBinarize ? LoadBmpPages(lpszPath, &nCompression) : ReadBmpFile(lpszPath, &nCompression);
    if (pShell == nullptr)
        pShell = NewImageShellOf(LoadPngPage(lpszPath, bBinarize));
    if (pShell == nullptr) {
        if (TiffHandle* pHandle = OpenTiffRead(lpszPath)) {
            GetTiffCompression(pHandle, &nCompression);
            pShell = bBinarize ? LoadTiffPagesBinarized(pHandle, bAsk) : LoadTiffPages(pHandle);
            CloseTiff(pHandle);
        }
    }
    if (pCompression != nullptr)
        *pCompression = nCompression;
    return pShell;
}

} // namespace

ImageShell* LoadImagePages(const char* lpszPath, std::uint16_t* pCompression)
{
    return ImageFilesLoadPages(lpszPath, pCompression, false, 0);
}

ImageShell* LoadImagePagesBinarized(const char* lpszPath, std::uint16_t* pCompression, int bAsk)
{
    return ImageFilesLoadPages(lpszPath, pCompression, true, bAsk);
}

ImageDesc* LoadImagePageBinarized(const char* lpszPath, int nPage, int* pnPageCount, int bAsk)
{
    if (pnPageCount != nullptr)
        *pnPageCount = 0;
    std::uint16_t nCompression = 0;
    if (ImageShell* pShell = LoadBmpPages(lpszPath, &nCompression)) {
        if (pnPageCount != nullptr)
            *pnPageCount = 1;
        ImageDesc* pImage = nullptr;
        if (nPage == 1) {
            // The list's record of the page is handed over; its block goes with it.
            pImage = pShell->items[0];
            pShell->count = 0;
        }
        FreeImageShell(pShell);
        return pImage;
    }
    if (IsPngFile(lpszPath)) {
        ImageDesc* pImage = LoadPngPage(lpszPath, true);
        if (pnPageCount != nullptr)
            *pnPageCount = pImage != nullptr ? 1 : 0;
        if (nPage == 1)
            return pImage;
        DeleteImage(pImage);
        return nullptr;
    }
    TiffHandle* pHandle = OpenTiffRead(lpszPath);
    if (pHandle == nullptr)
        return nullptr;
    ImageDesc* pImage = LoadTiffPageBinarized(pHandle, nPage, pnPageCount, bAsk);
    CloseTiff(pHandle);
    return pImage;
}

int CountImagePages(const char* lpszPath, int* pCount)
{
    if (pCount != nullptr)
        *pCount = 0;
    // A bitmap file is one page, read whole (it has no rows to skip).
    std::uint16_t nCompression = 0;
    if (ImageShell* pShell = LoadBmpPages(lpszPath, &nCompression)) {
        FreeImageShell(pShell);
        if (pCount != nullptr)
            *pCount = 1;
        return kImageOk;
    }
    if (nCompression == kCompressionCompressedBitmap)
        return kImageCompressedBmp;
    // The other kinds are counted from what their headers say, without
    // decoding a page: a file of a hundred scanned pages is counted each
    // time it is listed, and its pages are read one at a time when their
    // turn comes.
    int nCount = 0;
    if (lpszPath != nullptr && IsPngFile(lpszPath)) {
        if (!IsReadablePng(lpszPath))
            return kImageFailed;
        nCount = 1;
    } else if (TiffHandle* pHandle = OpenTiffRead(lpszPath)) {
        const int nResult = CountTiffPages(pHandle, &nCount);
        CloseTiff(pHandle);
        if (nResult != kImageOk)
            return kImageFailed;
    } else {
        return kImageFailed;
    }
    if (pCount != nullptr)
        *pCount = nCount;
    return nCount > 0 ? kImageOk : kImageFailed;
}

int SaveImage(const char* lpszPath, const ImageDesc* pImage, int nFormat)
{
    SetTiffSoftware(kSoftwareText);
    return nFormat == kFormatTiffRawLong ? SaveTiffRaw(lpszPath, pImage) : SaveTiffG4(lpszPath, pImage);
}

int SaveImages(const char* lpszPath, const ImageShell* pShell, int nFormat)
{
    SetTiffSoftware(kSoftwareText);
    switch (nFormat) {
    case kFormatTiffRaw:
    case kFormatTiffRawLong: return SaveShellTiff(lpszPath, pShell, kTiffNoCompression);
    case kFormatTiffG4:
    case kFormatTiffG4Long: return SaveShellTiff(lpszPath, pShell, kTiffGroup4);
    case kFormatTiffLzw:
    case kFormatTiffLzwLong: return SaveShellTiff(lpszPath, pShell, kTiffLzw);
    case kFormatTiffPackBits:
    case kFormatTiffPackBitsLong: return SaveShellTiff(lpszPath, pShell, kTiffPackBits);
    case kFormatBmp: return WriteBmpFile(lpszPath, pShell);
    default: return kImageBadArgument;
    }
}

int SaveImagesAs(const char* lpszPath, const ImageDesc* const* ppImages, int nCount, int nFormat)
{
    if (lpszPath == nullptr || ppImages == nullptr)
        return kImageBadArgument;
    ImageShell* pShell = NewImageShell();
    if (pShell == nullptr)
        return kImageFailed;
    for (int i = 0; i < nCount; ++i) {
        ImageDesc* pCopy = NewImageDesc();
        const int nResult = pCopy != nullptr ? CopyImage(pCopy, ppImages[i]) : kImageFailed;
        if (nResult != kImageOk || AddImage(pShell, pCopy) != kImageOk) {
            DeleteImage(pCopy);
            FreeImageShell(pShell);
            return nResult != kImageOk ? nResult : kImageFailed;
        }
        std::free(pCopy);
    }
    const int nResult = SaveImages(lpszPath, pShell, nFormat);
    FreeImageShell(pShell);
    return nResult;
}

} // namespace qv
