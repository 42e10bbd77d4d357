/*
 * Shrinks bilevel pages to grey by turning the share of set bits in a cell into a brightness, and
 * can threshold the result back to bilevel. ScaleToGrey counts bits cell by cell but hands halving
 * to HalveToGrey, which looks up four output pixels at a time. ScaleAndThreshold passes a
 * temporary grey image from the reduction to ThresholdImage. The lookup table is the one piece of
 * shared state, built at the first halving and then kept.
 */
#include "Image/ImageReduce.h"

#include "Image/ImageOps.h"

#include <bit>
#include <mutex>
#include <vector>

namespace qv {
namespace {

// Entry (a << 8 | b), for a byte a of an upper row and the byte b below it:
// the four grey values of the 2 x 2 cells of bit columns 7-6, 5-4, 3-2, 1-0.
struct HalveTable {
    std::uint8_t values[65536][4];
};

const HalveTable& GetHalveTable()
{
    static std::once_flag built;
    static HalveTable* pTable = nullptr;
    // Threads arriving during the first call wait until the table is filled. It is never freed, so
    // the reference returned stays valid.
    std::call_once(built, [] {
        pTable = new HalveTable;
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; ++b)
                for (int k = 0; k < 4; ++k) {
                    const int nShift = 6 - 2 * k;
                    // For a = 0xC0 and b = 0x80, k = 0 counts 2 + 1 = 3 set bits and stores 63.
                    // Counts of 0 to 4 give 255, 191, 127, 63 and 0.
                    const int nSet = std::popcount((a >> nShift) & 3u) + std::popcount((b >> nShift) & 3u);
                    pTable->values[a << 8 | b][k] = std::uint8_t(((4 - nSet) * 255) >> 2);
                }
    });
    return *pTable;
}

// Set bits of a row between columns x0 (included) and x1 (excluded).
int CountBits(const BYTE* pRow, int x0, int x1)
{
    int nCount = 0;
    while (x0 < x1 && (x0 & 7) != 0) {
        nCount += (pRow[x0 >> 3] >> (7 - (x0 & 7))) & 1;
        ++x0;
    }
    while (x0 + 8 <= x1) {
        nCount += std::popcount(unsigned(pRow[x0 >> 3]));
        x0 += 8;
    }
    // x0 is on a byte boundary with fewer than eight columns left, and the mask keeps the
    // leftmost: 0xE0 for three.
    if (x0 < x1)
        nCount += std::popcount(unsigned(pRow[x0 >> 3] & BYTE(0xFF00 >> (x1 - x0))));
    return nCount;
}

// Height comes before width, as in CreateImage, whereas ScaleToGrey takes the width first.
int CreateGreyLike(ImageDesc* pDestination, const ImageDesc* pSource, int nHeight, int nWidth)
{
    const int nResult = CreateImage(pDestination, nHeight, nWidth, kImageGrey);
    if (nResult == kImageOk) {
        pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter;
        pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter;
    }
    return nResult;
}

} // namespace

int HalveToGrey(ImageDesc* pDestination, const ImageDesc* pSource)
{
    if (pDestination == nullptr || GetImageType(pSource) != kImageBilevel)
        return kImageBadArgument;
    // An odd last column or row is dropped: 1701 x 2201 becomes 850 x 1100.
    const int nWidth = GetImageWidth(pSource) / 2;
    const int nHeight = GetImageHeight(pSource) / 2;
    const int nResult = CreateGreyLike(pDestination, pSource, nHeight, nWidth);
    if (nResult != kImageOk)
        return nResult;
    const HalveTable& table = GetHalveTable();
    const int nWhole = nWidth / 4;
    const int nRest = nWidth % 4;
    for (int i = 0; i < nHeight; ++i) {
        const BYTE* pUpper = GetImageRow(pSource, 2 * i);
        const BYTE* pLower = GetImageRow(pSource, 2 * i + 1);
        BYTE* pOut = GetImageRow(pDestination, i);
        for (int k = 0; k < nWhole; ++k, pOut += 4)
            std::memcpy(pOut, table.values[pUpper[k] << 8 | pLower[k]], 4);
        // Copying all four values would run past the row's last pixel. A width of 850 takes 212
        // source bytes whole and two values from the next.
        if (nRest != 0)
            std::memcpy(pOut, table.values[pUpper[nWhole] << 8 | pLower[nWhole]], std::size_t(nRest));
    }
    return kImageOk;
}

int ScaleToGrey(ImageDesc* pDestination, const ImageDesc* pSource, int nWidth, int nHeight)
{
    if (pDestination == nullptr || GetImageType(pSource) != kImageBilevel || nWidth < 1 || nHeight < 1)
        return kImageFailed;
    const int W = GetImageWidth(pSource);
    const int H = GetImageHeight(pSource);
    if (nWidth == W / 2 && nHeight == H / 2)
        return HalveToGrey(pDestination, pSource);
    std::vector<int> borders;
    try {
        // Allocated before the destination is created, so running out of memory here leaves the
        // destination untouched.
        borders.resize(std::size_t(nWidth) + 1);
    } catch (const std::bad_alloc&) {
        return kImageFailed;
    }
    const int nResult = CreateGreyLike(pDestination, pSource, nHeight, nWidth);
    if (nResult != kImageOk)
        return nResult;
    // Rounded down, the borders divide the source without gaps: 10 columns in 4 cells give 0, 2,
    // 5, 7 and 10.
    for (int i = 0; i < nWidth; ++i)
        borders[std::size_t(i)] = int(std::int64_t(i) * W / nWidth);
    borders[std::size_t(nWidth)] = W;

    int nRowStart = 0;
    for (int j = 0; j < nHeight; ++j) {
        const int nFirst = std::min(nRowStart, H - 1);
        const int nEnd = std::max(int(std::min<std::int64_t>(H, (std::int64_t(j) + 1) * H / nHeight)), nFirst + 1);
        nRowStart = nEnd;
        BYTE* pOut = GetImageRow(pDestination, j);
        for (int i = 0; i < nWidth; ++i) {
            const int x0 = std::min(borders[std::size_t(i)], W - 1);
            const int x1 = std::max(borders[std::size_t(i) + 1], x0 + 1);
            int nSet = 0;
            for (int y = nFirst; y < nEnd; ++y)
                nSet += CountBits(GetImageRow(pSource, y), x0, x1);
            // At least 1, as both spans are, so the division is defined. Two set bits in a 3 x 2
            // cell give 255 - 510 / 6 = 170.
            const int nArea = (nEnd - nFirst) * (x1 - x0);
            pOut[i] = BYTE(255 - nSet * 255 / nArea);
        }
    }
    return kImageOk;
}

ImageDesc* ScaleAndThreshold(const ImageDesc* pSource, int nWidth, int nHeight, int nThreshold)
{
    ImageDesc* pGrey = NewImageDesc();
    ImageDesc* pResult = NewImageDesc();
    // The first step that fails skips the rest. pGrey is released on both paths; pResult goes to
    // the caller, who must delete it.
    if (pGrey == nullptr || pResult == nullptr || ScaleToGrey(pGrey, pSource, nWidth, nHeight) != kImageOk
        || ThresholdImage(pResult, pGrey, nThreshold) != kImageOk) {
        DeleteImage(pResult);
        pResult = nullptr;
    }
    DeleteImage(pGrey);
    return pResult;
}

} // namespace qv
