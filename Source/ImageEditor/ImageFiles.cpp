/*
 * Reads page images from a path and writes them back in the format asked for. No file extension is
 * looked at: a reader first tries the path as a BMP and turns to TIFF only when that yields no
 * pages. CountImagePages and both LoadImagePages functions share one loader, while a single page
 * has its own route. The savers put a software name in place before they write, and SaveImagesAs
 * copies loose images into a list so that SaveImages can write them.
 */
#include "ImageEditor/ImageFiles.h"

#include "ImageEditor/BmpFile.h"
#include "ImageEditor/TiffFile.h"

namespace qv {
namespace {

constexpr const char* kSoftwareText = "PELOR";

ImageShell* ImageFilesLoadPages(const char* lpszPath, std::uint16_t* pCompression, bool bBinarize, int bAsk)
{
    // Passed back even when nothing was read, because CountImagePages looks at the code after a
    // failed load. What the BMP attempt stored here stays unless the path then opens as a TIFF.
    std::uint16_t nCompression = 0;
    ImageShell* pShell = bBinarize ? LoadBmpPages(lpszPath, &nCompression) : ReadBmpFile(lpszPath, &nCompression);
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
        // A BMP counts as one page, so any other page number gives null although the page count is
        // 1.
        ImageDesc* pImage = nullptr;
        if (nPage == 1) {
            // The list's record of the page is handed over; its block goes with it.
            pImage = pShell->items[0];
            // Without this, FreeImageShell would release the page that the caller is about to
            // receive.
            pShell->count = 0;
        }
        FreeImageShell(pShell);
        return pImage;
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
    std::uint16_t nCompression = 0;
    ImageShell* pShell = LoadImagePagesBinarized(lpszPath, &nCompression, 0);
    const bool bRead = pShell != nullptr;
    if (bRead && pCount != nullptr)
        *pCount = pShell->count;
    FreeImageShell(pShell);
    // Asked before the result, so a compressed bitmap is reported as such whether or not its pages
    // could be read.
    if (nCompression == kCompressionCompressedBitmap)
        return kImageCompressedBmp;
    return bRead ? kImageOk : kImageFailed;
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
            // A failed copy keeps its own code; a failed AddImage, which leaves nResult at
            // kImageOk, is reported as kImageFailed.
            return nResult != kImageOk ? nResult : kImageFailed;
        }
        // Only the record is freed; the block it points to stays with the list until
        // FreeImageShell.
        std::free(pCopy);
    }
    const int nResult = SaveImages(lpszPath, pShell, nFormat);
    FreeImageShell(pShell);
    return nResult;
}

} // namespace qv
