#include "Image/TiffFile.h"

#include "Image/ImageFileWriter.h"
#include "Image/ImageOps.h"

#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace qv {
namespace {

std::mutex g_softwareMutex;
std::string g_strSoftware;

// Set once while the program starts, like the library's reporting hooks.
ThresholdQuestion g_pThresholdQuestion = nullptr;

// Bytes a whole page list may hold, as a multiple of the single-image limit.
constexpr std::size_t kListLimitFactor = 4;

int TiffErrorHandler(TIFF*, void* pUserData, const char* lpszModule, const char* lpszFormat, va_list args)
{
    if (auto* pHandle = static_cast<TiffHandle*>(pUserData))
        pHandle->bFailed = true;
    ImageLibMessageV(lpszModule, kImageMsgError, lpszFormat, args);
    return 1;
}

int TiffWarningHandler(TIFF*, void* pUserData, const char* lpszModule, const char* lpszFormat, va_list args)
{
    if (auto* pHandle = static_cast<TiffHandle*>(pUserData))
        pHandle->bWarned = true;
    ImageLibMessageV(lpszModule, kImageMsgWarning, lpszFormat, args);
    return 1;
}

// Options of every file the library opens: its own message handlers, and no
// single allocation inside libtiff beyond the image memory limit.
TIFFOpenOptions* NewOpenOptions(TiffHandle* pHandle)
{
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    if (pOptions == nullptr)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, tmsize_t(std::min<std::size_t>(GetImageMemoryLimit(), INT64_MAX)));
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions, &TiffErrorHandler, pHandle);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions, &TiffWarningHandler, pHandle);
    return pOptions;
}

TiffHandle* NewHandle(int nMode)
{
    auto* pHandle = static_cast<TiffHandle*>(std::calloc(1, sizeof(TiffHandle)));
    if (pHandle != nullptr)
        pHandle->mode = nMode;
    return pHandle;
}

// libtiff's file procedures over the writer of a write handle.
tmsize_t WriterRead(thandle_t h, void* pData, tmsize_t nBytes)
{
    return nBytes < 0 ? -1 : tmsize_t(static_cast<CImageFileWriter*>(h)->Read(pData, std::size_t(nBytes)));
}

tmsize_t WriterWrite(thandle_t h, void* pData, tmsize_t nBytes)
{
    return nBytes >= 0 && static_cast<CImageFileWriter*>(h)->Write(pData, std::size_t(nBytes)) ? nBytes : -1;
}

toff_t WriterSeek(thandle_t h, toff_t nOffset, int nWhence)
{
    const std::int64_t nPosition = static_cast<CImageFileWriter*>(h)->Seek(std::int64_t(nOffset), nWhence);
    return nPosition < 0 ? toff_t(-1) : toff_t(nPosition);
}

int WriterClose(thandle_t)
{
    return 0; // CloseTiff completes or discards the file
}

toff_t WriterSize(thandle_t h)
{
    return toff_t(static_cast<CImageFileWriter*>(h)->GetLength());
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

void* Scratch(TiffHandle* pHandle, std::uint64_t nBytes)
{
    if (pHandle->nScratchSize < nBytes) {
        void* pBuffer = std::realloc(pHandle->scratch, nBytes);
        if (pBuffer == nullptr)
            return nullptr;
        pHandle->scratch = pBuffer;
        pHandle->nScratchSize = nBytes;
    }
    return pHandle->scratch;
}

// Dots per inch from the resolution tags, 200 when they are missing or make
// no sense.
void ReadResolution(TIFF* pTiff, std::uint32_t nWidth, int& nXDpi, int& nYDpi)
{
    float fX = 0.0f, fY = 0.0f;
    if (!TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &fX))
        fX = 0.0f;
    if (!TIFFGetField(pTiff, TIFFTAG_YRESOLUTION, &fY))
        fY = 0.0f;
    double dX = fX, dY = fY;
    std::uint16_t nUnit = 0;
    if (TIFFGetField(pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit)) {
        if (nUnit == RESUNIT_NONE) {
            // Without a unit the values only give the aspect ratio; the page
            // is taken as 4 inches wide.
            const double dRatio = fY > 0.0f && std::isfinite(fX / fY) ? double(fX) / fY : 1.0;
            dY = double(nWidth / 4);
            dX = dY * dRatio;
        } else if (nUnit == RESUNIT_CENTIMETER) {
            dX *= 2.54;
            dY *= 2.54;
        }
    }
    // Values a file may hold that no scanner makes count as missing.
    auto toDpi = [](double d) { return std::isfinite(d) && d >= 1.0 && d < 100000.0 ? int(d) : 200; };
    nXDpi = toDpi(dX);
    nYDpi = toDpi(dY);
}

// Whether the strips of the current directory can hold the page: every
// strip lies inside the file, and uncompressed strips hold all the rows.
bool StripsFitFile(TiffHandle* pHandle, std::uint32_t nHeight, std::uint16_t nSamples, std::uint16_t nPlanar)
{
    TIFF* pTiff = pHandle->tiff;
    std::uint32_t nRowsPerStrip = 0;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_ROWSPERSTRIP, &nRowsPerStrip);
    if (nRowsPerStrip == 0 || nRowsPerStrip > nHeight)
        nRowsPerStrip = nHeight;
    const std::uint64_t nPlanes = nPlanar == PLANARCONFIG_SEPARATE ? nSamples : 1;
    const std::uint64_t nNeeded = (std::uint64_t(nHeight) + nRowsPerStrip - 1) / nRowsPerStrip * nPlanes;
    if (TIFFNumberOfStrips(pTiff) < nNeeded)
        return false;

    std::uint64_t nTotal = 0;
    for (std::uint32_t nStrip = 0; nStrip < nNeeded; ++nStrip) {
        int nError = 0;
        const std::uint64_t nOffset = TIFFGetStrileOffsetWithErr(pTiff, nStrip, &nError);
        const std::uint64_t nBytes = nError == 0 ? TIFFGetStrileByteCountWithErr(pTiff, nStrip, &nError) : 0;
        if (nError != 0 || nOffset > pHandle->nFileSize || nBytes > pHandle->nFileSize - nOffset)
            return false;
        nTotal += nBytes;
    }
    // No strips can make more rows than their compression allows: a few
    // hundred bytes claiming a page of 60000 rows are refused here instead
    // of being decoded row by row into a page of errors.
    std::uint16_t nCompression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    const std::uint64_t nDecoded = TIFFScanlineSize64(pTiff) * nHeight * nPlanes;
    switch (nCompression) {
    case COMPRESSION_NONE: return nTotal >= nDecoded;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return nTotal * 8 >= std::uint64_t(nHeight) * nPlanes; // a bit per row at least
    case COMPRESSION_PACKBITS: return nDecoded <= nTotal * 64 + nNeeded * 128;
    case COMPRESSION_LZW: return nDecoded <= nTotal * 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return nDecoded <= nTotal * 1100 + nNeeded * 64;
    default: return true;
    }
}

// The tags of the current directory that say how its page is stored.
struct TiffPageLayout {
    std::uint32_t nHeight = 0;
    std::uint32_t nWidth = 0;
    std::uint16_t nPhotometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t nPlanar = PLANARCONFIG_CONTIG;
    std::uint16_t nOrientation = ORIENTATION_TOPLEFT;
    std::uint16_t nSamples = 1;
    std::uint16_t nBits = 1;
};

// Reads the current directory's layout and checks that the reader can
// take it: 0, or -4 for an unsupported or damaged layout or a side above
// kMaxTiffPageSide. No row is decoded.
int ReadTiffPageLayout(TiffHandle* pHandle, TiffPageLayout* pLayout)
{
    TIFF* pTiff = pHandle->tiff;
    TiffPageLayout& layout = *pLayout;
    if (!TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &layout.nHeight) || !TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &layout.nWidth))
        return kImageBadArgument;
    TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &layout.nPhotometric);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_PLANARCONFIG, &layout.nPlanar);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_ORIENTATION, &layout.nOrientation);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &layout.nSamples);
    if (!TIFFGetField(pTiff, TIFFTAG_BITSPERSAMPLE, &layout.nBits))
        layout.nBits = 1;
    if ((layout.nBits != 1 && layout.nBits != 8) || layout.nSamples < 1 || layout.nSamples > 4)
        return kImageBadArgument;
    // Pages are read by scanline: tiled pages are not supported. Nothing is
    // allocated before the size is a page's and the strips are known to fit
    // the file.
    if (layout.nWidth < 1 || layout.nHeight < 1 || layout.nWidth > kMaxTiffPageSide
        || layout.nHeight > kMaxTiffPageSide || TIFFIsTiled(pTiff)
        || !StripsFitFile(pHandle, layout.nHeight, layout.nSamples, layout.nPlanar))
        return kImageBadArgument;
    return kImageOk;
}

// Whether libtiff complained while the rows decoded. An error always means
// a damaged row. The fax decoders (Group 3, Group 4, modified Huffman) go on
// past a truncated or garbled strip, filling the rows they cannot decode
// with white and saying so only in warnings; a page read so would reach
// recognition damaged, so for them a warning counts as a damaged row too.
bool RowsDamaged(const TiffHandle* pHandle, bool bFaxData)
{
    return pHandle->bFailed || (bFaxData && pHandle->bWarned);
}

bool IsFaxCompression(std::uint16_t nCompression)
{
    return nCompression == COMPRESSION_CCITTRLE || nCompression == COMPRESSION_CCITTRLEW
           || nCompression == COMPRESSION_CCITTFAX3 || nCompression == COMPRESSION_CCITTFAX4;
}

// The scanlines of the current directory into the image's rows, made by
// CreateImageBlock: each row's padding is cleared as the row is reached, and
// the first damaged row ends the read.
int LoadTiff(TiffHandle* pHandle, ImageDesc* pImage, int nOrientation, int nSamples, int nPlanar)
{
    TIFF* pTiff = pHandle->tiff;
    const int nHeight = GetImageHeight(pImage);
    if (nOrientation != ORIENTATION_TOPLEFT && nOrientation != ORIENTATION_BOTLEFT)
        ImageLibMessage("LoadTiff", kImageMsgWarning, "Orientation non geree: %d", nOrientation);
    auto rowIndexOf = [&](int nLine) { return nOrientation == ORIENTATION_BOTLEFT ? nHeight - 1 - nLine : nLine; };
    const std::uint64_t nLineBytes = TIFFScanlineSize64(pTiff);
    const std::uint64_t nRowBytes = std::uint64_t(pImage->bytesPerRow);
    if (nLineBytes == 0)
        return kImageBadArgument;
    std::uint16_t nCompression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    const bool bFaxData = IsFaxCompression(nCompression);
    pHandle->bFailed = false;
    pHandle->bWarned = false;

    if (nPlanar != PLANARCONFIG_SEPARATE) {
        // A scanline that fits its row is read in place; a longer one (more
        // samples than the image keeps) is cut to the row.
        void* pBuffer = nLineBytes > nRowBytes ? Scratch(pHandle, nLineBytes) : nullptr;
        if (nLineBytes > nRowBytes && pBuffer == nullptr)
            return kImageFailed;
        for (int nLine = 0; nLine < nHeight; ++nLine) {
            const int nRow = rowIndexOf(nLine);
            ClearRowPadding(pImage, nRow);
            BYTE* pRow = GetImageRow(pImage, nRow);
            if (TIFFReadScanline(pTiff, pBuffer != nullptr ? pBuffer : pRow, std::uint32_t(nLine), 0) < 0
                || RowsDamaged(pHandle, bFaxData))
                return kImageFailed;
            if (pBuffer != nullptr)
                std::memcpy(pRow, pBuffer, std::size_t(nRowBytes));
        }
        return kImageOk;
    }

    auto* pBuffer = static_cast<BYTE*>(Scratch(pHandle, nLineBytes));
    if (pBuffer == nullptr)
        return kImageFailed;
    const std::uint64_t nWidth = std::min<std::uint64_t>(std::uint64_t(GetImageWidth(pImage)), nLineBytes);
    for (int nSample = 0; nSample < nSamples; ++nSample) {
        for (int nLine = 0; nLine < nHeight; ++nLine) {
            if (TIFFReadScanline(pTiff, pBuffer, std::uint32_t(nLine), std::uint16_t(nSample)) < 0
                || RowsDamaged(pHandle, bFaxData))
                return kImageFailed;
            const int nRow = rowIndexOf(nLine);
            if (nSample == 0)
                ClearRowPadding(pImage, nRow);
            BYTE* pRow = GetImageRow(pImage, nRow);
            for (std::uint64_t k = 0, nAt = std::uint64_t(nSample); k < nWidth && nAt < nRowBytes; ++k, nAt += nSamples)
                pRow[nAt] = pBuffer[k];
        }
    }
    return kImageOk;
}

// Appends the image's block to the list and frees its record, keeping count
// of the bytes the list holds; false when the list would grow too large or
// cannot grow.
bool AppendPage(ImageShell* pShell, ImageDesc* pImage, std::uint64_t& nListBytes)
{
    nListBytes += std::uint64_t(pImage->dib->biSize) + 4u * pImage->dib->biClrUsed
                  + std::uint64_t(pImage->bytesPerRow) * std::uint64_t(GetImageHeight(pImage));
    if (nListBytes > kListLimitFactor * GetImageMemoryLimit() || AddImage(pShell, pImage) != kImageOk)
        return false;
    std::free(pImage);
    return true;
}

// Turns a page into a bilevel one for the binarising loaders; false for
// types that cannot be.
bool MakeBilevel(ImageDesc*& pImage, int bAsk)
{
    const int nType = GetImageType(pImage);
    if (nType == kImageBilevel)
        return true;
    if (nType != kImageGrey && ConvertToGrey8(pImage) != kImageOk)
        return false;
    int nThreshold = ComputeGreyThreshold(pImage);
    if (bAsk && g_pThresholdQuestion != nullptr)
        nThreshold = g_pThresholdQuestion(nThreshold);
    // A threshold the user chose holds everywhere; the computed one is held
    // under the paper's grey, which on a scan varies across the page.
    ImageDesc* pBilevel = NewImageDesc();
    if (pBilevel == nullptr
        || (bAsk ? ThresholdImage(pBilevel, pImage, nThreshold)
                 : ThresholdImageUnderPaper(pBilevel, pImage, nThreshold)) != kImageOk) {
        DeleteImage(pBilevel);
        return false;
    }
    DeleteImage(pImage);
    pImage = pBilevel;
    return true;
}

ImageShell* TiffFileLoadPages(TiffHandle* pHandle, bool bBinarize, int bAsk)
{
    if (pHandle == nullptr || pHandle->mode != 0)
        return nullptr;
    ImageShell* pShell = NewImageShell();
    if (pShell == nullptr)
        return nullptr;
    std::uint64_t nListBytes = 0;
    for (;;) {
        ImageDesc* pImage = NewImageDesc();
        if (pImage == nullptr || ReadTiffPage(pHandle, pImage) != kImageOk
            || (bBinarize && !MakeBilevel(pImage, bAsk)) || !AppendPage(pShell, pImage, nListBytes)) {
            DeleteImage(pImage);
            FreeImageShell(pShell);
            return nullptr;
        }
        if (NextTIFFImage(pHandle) != 1)
            return pShell;
    }
}

std::string LocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char szText[80];
    std::snprintf(szText, sizeof szText, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return szText;
}

} // namespace

ThresholdQuestion SetThresholdQuestion(ThresholdQuestion pQuestion)
{
    const ThresholdQuestion pFormer = g_pThresholdQuestion;
    g_pThresholdQuestion = pQuestion;
    return pFormer;
}

void SetTiffSoftware(const char* lpszSoftware)
{
    std::lock_guard lock(g_softwareMutex);
    g_strSoftware.assign(lpszSoftware != nullptr ? lpszSoftware : "");
    if (g_strSoftware.size() > 256)
        g_strSoftware.resize(256);
}

TiffHandle* OpenTiffRead(const char* lpszPath)
{
    if (lpszPath == nullptr)
        return nullptr;
    TiffHandle* pHandle = NewHandle(0);
    TIFFOpenOptions* pOptions = pHandle != nullptr ? NewOpenOptions(pHandle) : nullptr;
    // Read, not mapped: a file that shrinks while it is read gives errors,
    // not a crash.
    if (pOptions != nullptr)
        pHandle->tiff = TIFFOpenExt(lpszPath, "rm", pOptions);
    TIFFOpenOptionsFree(pOptions);
    struct stat status {};
    if (pHandle == nullptr || pHandle->tiff == nullptr || ::fstat(TIFFFileno(pHandle->tiff), &status) != 0) {
        if (pHandle != nullptr && pHandle->tiff != nullptr)
            TIFFClose(pHandle->tiff);
        std::free(pHandle);
        return nullptr;
    }
    pHandle->nFileSize = std::uint64_t(status.st_size);
    pHandle->bFailed = false;
    return pHandle;
}

TiffHandle* OpenTiffWrite(const char* lpszPath)
{
    TiffHandle* pHandle = NewHandle(1);
    if (pHandle == nullptr)
        return nullptr;
    pHandle->pWriter = new CImageFileWriter;
    TIFFOpenOptions* pOptions = nullptr;
    if (pHandle->pWriter->Open(lpszPath) && (pOptions = NewOpenOptions(pHandle)) != nullptr)
        pHandle->tiff = TIFFClientOpenExt(lpszPath, "w", pHandle->pWriter, &WriterRead, &WriterWrite, &WriterSeek,
                                          &WriterClose, &WriterSize, &NoMap, &NoUnmap, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (pHandle->tiff == nullptr) {
        delete pHandle->pWriter;
        std::free(pHandle);
        return nullptr;
    }
    return pHandle;
}

int CloseTiff(TiffHandle* pHandle)
{
    if (pHandle == nullptr)
        return kImageFailed;
    int nResult = kImageOk;
    if (pHandle->mode == 1) {
        if (!TIFFFlush(pHandle->tiff))
            pHandle->bFailed = true;
        TIFFClose(pHandle->tiff);
        if (pHandle->bFailed)
            pHandle->pWriter->Fail();
        if (!pHandle->pWriter->Commit())
            nResult = kImageTiffCreateFailed;
        delete pHandle->pWriter;
    } else {
        TIFFClose(pHandle->tiff);
    }
    std::free(pHandle->scratch);
    std::free(pHandle);
    return nResult;
}

int NextTIFFImage(TiffHandle* pHandle)
{
    if (pHandle == nullptr || pHandle->mode != 0) {
        ImageLibMessage("NextTIFFImage", kImageMsgError, "fichier TIFF pas en lecture");
        return kImageBadArgument;
    }
    return TIFFReadDirectory(pHandle->tiff) ? 1 : 0;
}

int GetTiffCompression(TiffHandle* pHandle, std::uint16_t* pCompression)
{
    std::uint16_t nCompression = COMPRESSION_NONE;
    if (pHandle != nullptr)
        TIFFGetFieldDefaulted(pHandle->tiff, TIFFTAG_COMPRESSION, &nCompression);
    if (pCompression != nullptr)
        *pCompression = nCompression;
    return nCompression;
}

int CountTiffPages(TiffHandle* pHandle, int* pCount)
{
    if (pCount != nullptr)
        *pCount = 0;
    if (pHandle == nullptr || pHandle->mode != 0 || !TIFFSetDirectory(pHandle->tiff, 0))
        return kImageBadArgument;
    int nPages = 0;
    do {
        TiffPageLayout layout;
        if (const int nResult = ReadTiffPageLayout(pHandle, &layout); nResult != kImageOk)
            return nResult;
        ++nPages;
    } while (NextTIFFImage(pHandle) == 1 && nPages < INT32_MAX);
    if (pCount != nullptr)
        *pCount = nPages;
    return kImageOk;
}

int ReadTiffPage(TiffHandle* pHandle, ImageDesc* pImage)
{
    if (pHandle == nullptr || pHandle->mode != 0 || pImage == nullptr)
        return kImageBadArgument;
    TIFF* pTiff = pHandle->tiff;
    TiffPageLayout layout;
    if (const int nLayout = ReadTiffPageLayout(pHandle, &layout); nLayout != kImageOk)
        return nLayout;
    const std::uint32_t nHeight = layout.nHeight, nWidth = layout.nWidth;
    const std::uint16_t nPhotometric = layout.nPhotometric, nPlanar = layout.nPlanar;
    const std::uint16_t nOrientation = layout.nOrientation, nSamples = layout.nSamples, nBits = layout.nBits;

    int nXDpi = 200, nYDpi = 200;
    ReadResolution(pTiff, nWidth, nXDpi, nYDpi);
    int nType = kImageBilevel;
    if (nBits == 8)
        nType = nSamples == 1 ? kImageGrey : nSamples == 2 ? kImageTwoSample : nSamples == 3 ? kImageRgb : kImageRgb32;
    const int nResult = CreateImageBlock(pImage, int(nHeight), int(nWidth), nType);
    if (nResult != kImageOk)
        return nResult;
    SetXRes(pImage, nXDpi);
    SetYRes(pImage, nYDpi);
    if (const int nLoad = LoadTiff(pHandle, pImage, nOrientation, nSamples, nPlanar); nLoad != kImageOk) {
        FreeImageData(pImage);
        return nLoad;
    }
    if (nPhotometric == PHOTOMETRIC_MINISBLACK && nType == kImageBilevel)
        Invert(pImage);
    return kImageOk;
}

ImageShell* LoadTiffPages(TiffHandle* pHandle)
{
    return TiffFileLoadPages(pHandle, false, 0);
}

ImageShell* LoadTiffPagesBinarized(TiffHandle* pHandle, int bAsk)
{
    return TiffFileLoadPages(pHandle, true, bAsk);
}

ImageShell* LoadTiffFileBinarized(const char* lpszPath, int bAsk)
{
    TiffHandle* pHandle = OpenTiffRead(lpszPath);
    if (pHandle == nullptr)
        return nullptr;
    ImageShell* pShell = LoadTiffPagesBinarized(pHandle, bAsk);
    CloseTiff(pHandle);
    return pShell;
}

ImageDesc* LoadTiffPageBinarized(TiffHandle* pHandle, int nPage, int* pnPageCount, int bAsk)
{
    int nPages = 0;
    if (pHandle != nullptr && pHandle->mode == 0)
        nPages = int(std::min<tdir_t>(TIFFNumberOfDirectories(pHandle->tiff), INT32_MAX));
    if (pnPageCount != nullptr)
        *pnPageCount = nPages;
    if (nPage < 1 || nPage > nPages || !TIFFSetDirectory(pHandle->tiff, tdir_t(nPage - 1)))
        return nullptr;
    ImageDesc* pImage = NewImageDesc();
    if (pImage == nullptr || ReadTiffPage(pHandle, pImage) != kImageOk || !MakeBilevel(pImage, bAsk)) {
        DeleteImage(pImage);
        return nullptr;
    }
    return pImage;
}

int CompressTIFF(TiffHandle* pHandle, const ImageDesc* pImage, std::uint16_t nCompression)
{
    if (pHandle == nullptr || pHandle->mode != 1)
        return kImageBadArgument;
    TIFF* pTiff = pHandle->tiff;
    const int nType = GetImageType(pImage);
    const std::uint32_t nWidth = std::uint32_t(GetImageWidth(pImage));
    const std::uint32_t nHeight = std::uint32_t(GetImageHeight(pImage));
    if (nType != kImageBilevel && nType != kImageGrey) {
        ImageLibMessage("CompressTIFF", kImageMsgError, "Ne gere pas ce type d'image");
        return kImageBadArgument;
    }
    std::string strSoftware;
    {
        std::lock_guard lock(g_softwareMutex);
        strSoftware = g_strSoftware;
    }
    const std::string strDateTime = LocalDateTime();
    bool bOk = TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, nWidth) && TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, nHeight)
               && TIFFSetField(pTiff, TIFFTAG_COMPRESSION, nCompression)
               && TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
               && TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1)
               && TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, nType == kImageBilevel ? 1 : 8)
               && TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC,
                               nType == kImageBilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)
               && TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, nHeight)
               && TIFFSetField(pTiff, TIFFTAG_DATETIME, strDateTime.c_str())
               && TIFFSetField(pTiff, TIFFTAG_SOFTWARE, strSoftware.c_str());
    if (bOk && GetXRes(pImage) != 0 && GetYRes(pImage) != 0)
        bOk = TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, float(GetXRes(pImage)))
              && TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, float(GetYRes(pImage)));
    for (std::uint32_t y = 0; bOk && y < nHeight; ++y)
        bOk = TIFFWriteScanline(pTiff, GetImageRow(pImage, int(y)), y, 0) >= 0;
    if (!bOk) {
        pHandle->bFailed = true;
        return kImageTiffCreateFailed;
    }
    return kImageOk;
}

int WriteTiffPage(TiffHandle* pHandle, const ImageDesc* pImage, std::uint16_t nCompression)
{
    const int nResult = CompressTIFF(pHandle, pImage, nCompression);
    if (nResult != kImageOk)
        return nResult;
    if (!TIFFWriteDirectory(pHandle->tiff)) {
        pHandle->bFailed = true;
        return kImageTiffCreateFailed;
    }
    return kImageOk;
}

int WriteTiffFile(const char* lpszPath, const ImageDesc* pImage, std::uint16_t nCompression)
{
    TiffHandle* pHandle = OpenTiffWrite(lpszPath);
    if (pHandle == nullptr)
        return kImageTiffCreateFailed;
    const int nResult = CompressTIFF(pHandle, pImage, nCompression);
    if (nResult != kImageOk)
        pHandle->bFailed = true;
    const int nClose = CloseTiff(pHandle);
    return nResult != kImageOk ? nResult : nClose;
}

int SaveTiffG4(const char* lpszPath, const ImageDesc* pImage)
{
    return WriteTiffFile(lpszPath, pImage, kTiffGroup4);
}

int SaveTiffRaw(const char* lpszPath, const ImageDesc* pImage)
{
    return WriteTiffFile(lpszPath, pImage, kTiffNoCompression);
}

int SaveShellTiff(const char* lpszPath, const ImageShell* pShell, std::uint16_t nCompression)
{
    if (pShell == nullptr)
        return kImageFailed;
    TiffHandle* pHandle = OpenTiffWrite(lpszPath);
    if (pHandle == nullptr)
        return nCompression == kTiffGroup4 ? kImageFailed : kImageTiffCreateFailed;
    int nResult = kImageOk;
    for (int i = 0; i < pShell->count && nResult == kImageOk; ++i)
        nResult = WriteTiffPage(pHandle, GetShellImage(pShell, i), nCompression);
    if (nResult != kImageOk)
        pHandle->bFailed = true;
    const int nClose = CloseTiff(pHandle);
    return nResult != kImageOk ? nResult : nClose;
}

} // namespace qv
