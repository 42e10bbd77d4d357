/*
 * Chooses thresholds for grey images, turns images bilevel, complements them, cuts out rectangles
 * and fills runs of bits. A threshold from ComputeGreyThreshold, or one of the caller's own, goes
 * to ThresholdImage, on which the paper-capped and in-place variants are built. The in-place path
 * makes a grey copy of input that is not grey, thresholds it into a new image and puts that in the
 * caller's descriptor; the Binarize pair then settles polarity and palette. CropImage clips the
 * size and leaves checking and copying to ExtractImageRect. The functions share no state.
 */
#include "Image/ImageOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {
namespace {

// Goes by the depth in the header alone, whatever the palette holds; a null or empty descriptor
// fails the test.
bool IsEightBit(const ImageDesc* pImage)
{
    return pImage != nullptr && pImage->dib != nullptr && pImage->dib->biBitCount == 8;
}

// ThresholdInPlace; an image that was not bilevel before gets its paper as
// the set bits (the majority, or the light side) and the palette white, black.
int BinarizeAsPaper(ImageDesc** ppImage, int nThreshold, bool bPaperIsMajority)
{
    if (ppImage == nullptr || *ppImage == nullptr || (*ppImage)->dib == nullptr)
        return kImageFailed;
    ImageDesc* pImage = *ppImage;
    // Read before thresholding, which leaves a depth of 1 in either case. An image that came in
    // bilevel keeps both its bits and its palette.
    const bool bWasBilevel = pImage->dib->biBitCount == 1;
    if (ThresholdInPlace(pImage, nThreshold) != kImageOk)
        return kImageFailed;
    // The majority rule goes by the share of ink: at 0.1 the bits are inverted and the paper's 90
    // percent become the set ones, at 0.7 they stay as they are. With bPaperIsMajority false the
    // inversion happens at 0.7 too.
    if (!bWasBilevel && pImage->dib->biBitCount == 1) {
        // Thresholded, the ink is set.
        if (!bPaperIsMajority || BlackRatio(pImage) < 0.5)
            Invert(pImage);
        SetWhiteBlackPalette(pImage);
    }
    return kImageOk;
}

} // namespace

// Changes how set and clear bits are shown, not which bits are set. The image must have a palette
// with room for two entries; nothing here checks that.
void SetWhiteBlackPalette(ImageDesc* pImage)
{
    RGBQUAD* pPalette = GetImagePalette(pImage);
    pPalette[0] = RGBQUAD{255, 255, 255, 0};
    pPalette[1] = RGBQUAD{0, 0, 0, 0};
}

// Scores the 256 splits of the greys into t and below against above t. A split stands for the
// picture in which both sides are replaced by their mean grey, and its score is the correlation
// coefficient of that picture with the image. The histogram is enough to work this out, so the
// pixels are read just once.
int ComputeGreyThreshold(const ImageDesc* pImage)
{
    // The same 20 comes out for an image of a single grey, where no split scores above 0.
    if (!IsEightBit(pImage))
        return 20;
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);

    // Four interleaved histograms keep the counting loop free of stalls on
    // runs of equal values (most of a page is paper).
    std::uint32_t counts[4][256] = {};
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pRow = pImage->bits + std::ptrdiff_t(y) * pImage->bytesPerRow;
        int x = 0;
        for (; x + 4 <= nWidth; x += 4) {
            ++counts[0][pRow[x]];
            ++counts[1][pRow[x + 1]];
            ++counts[2][pRow[x + 2]];
            ++counts[3][pRow[x + 3]];
        }
        for (; x < nWidth; ++x)
            ++counts[0][pRow[x]];
    }

    const double dTotal = double(nWidth) * double(nHeight);
    double p[256];
    double dMean = 0.0;
    double dSecond = 0.0;
    for (int v = 0; v < 256; ++v) {
        // Widened before adding, as the four counts together could exceed 32 bits.
        p[v] = double(std::uint64_t(counts[0][v]) + counts[1][v] + counts[2][v] + counts[3][v]) / dTotal;
        dMean += v * p[v];
        dSecond += double(v) * v * p[v];
    }
    const double dVariance = dSecond - dMean * dMean;

    // Sums below and above every split, each accumulated from its own end so
    // that splits between empty levels give identical scores.
    double below[256], belowV[256], above[257], aboveV[257];
    double dSum = 0.0, dSumV = 0.0;
    for (int v = 0; v < 256; ++v) {
        dSum += p[v];
        dSumV += v * p[v];
        below[v] = dSum;
        belowV[v] = dSumV;
    }
    // Entry 256 is the empty upper side of the split at 255, so t + 1 can be read below without a
    // test.
    above[256] = aboveV[256] = 0.0;
    dSum = dSumV = 0.0;
    for (int v = 255; v >= 0; --v) {
        dSum += p[v];
        dSumV += v * p[v];
        above[v] = dSum;
        aboveV[v] = dSumV;
    }

    int nBest = 0;
    double dBestScore = 0.0;
    for (int t = 0; t < 256; ++t) {
        const double s0 = below[t], s1 = above[t + 1];
        // An empty side has weight 0, so the mean put in for it does not alter the sums; the tests
        // keep out a division by zero.
        const double m0 = s0 != 0.0 ? belowV[t] / s0 : 0.0;
        const double m1 = (t == 255 || s1 == 0.0) ? 255.0 : aboveV[t + 1] / s1;
        const double dEY = s0 * m0 + s1 * m1;
        const double dEY2 = s0 * m0 * m0 + s1 * m1 * m1;
        const double dEXY = m0 * belowV[t] + m1 * aboveV[t + 1];
        const double dDenominator = dVariance * (dEY2 - dEY * dEY);
        // With no variance in the image or in the two-level picture there is nothing to correlate,
        // and the split scores 0.
        const double dScore = dDenominator > 0.0 ? (dEXY - dMean * dEY) / std::sqrt(dDenominator) : 0.0;
        // Strictly greater keeps the lowest of equal splits. With half the pixels at 0 and half at
        // 200, splits 0 to 199 all score 1, nBest stays 0 and the result is 20.
        if (t == 0 || dScore > dBestScore) {
            nBest = t;
            dBestScore = dScore;
        }
    }
    // The split grey belongs to the dark side and ink is strictly below the threshold, so adding
    // 20 also takes in the 19 greys above the split. The cap of 254 leaves greys 254 and 255 as
    // paper.
    return std::min(nBest + 20, 254);
}

int ThresholdImage(ImageDesc* pDestination, const ImageDesc* pSource, int nThreshold)
{
    if (pDestination == nullptr || !IsEightBit(pSource))
        return kImageBadArgument;
    const int nWidth = GetImageWidth(pSource);
    const int nHeight = GetImageHeight(pSource);
    // Created only after the source has passed its check, so a refused source leaves the
    // destination as it was.
    const int nResult = CreateImage(pDestination, nHeight, nWidth, kImageBilevel);
    if (nResult != kImageOk)
        return nResult;
    pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter;
    pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter;

    // One table lookup per grey byte: its bit, already in place for the
    // leftmost position of a byte.
    BYTE ink[256];
    // A threshold of 0 or less gives a table without ink, one above 255 a table of nothing else.
    for (int v = 0; v < 256; ++v)
        ink[v] = v < nThreshold ? 0x80 : 0;
    const int nWholeBytes = nWidth / 8;
    const int nRest = nWidth % 8;
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pGrey = pSource->bits + std::ptrdiff_t(y) * pSource->bytesPerRow;
        BYTE* pOut = pDestination->bits + std::ptrdiff_t(y) * pDestination->bytesPerRow;
        // Each table value is moved to its pixel's place: with threshold 128, greys 10, 200, 10
        // and five light ones give 0x80 | 0x20 = 0xA0.
        for (int i = 0; i < nWholeBytes; ++i, pGrey += 8)
            pOut[i] = BYTE(ink[pGrey[0]] | ink[pGrey[1]] >> 1 | ink[pGrey[2]] >> 2 | ink[pGrey[3]] >> 3
                           | ink[pGrey[4]] >> 4 | ink[pGrey[5]] >> 5 | ink[pGrey[6]] >> 6 | ink[pGrey[7]] >> 7);
        // A width of 11 leaves three pixels for the second byte, whose five low bits stay clear.
        if (nRest != 0) {
            BYTE b = 0;
            for (int i = 0; i < nRest; ++i)
                b |= BYTE(ink[pGrey[i]] >> i);
            pOut[nWholeBytes] = b;
        }
    }
    return kImageOk;
}

// ThresholdImage runs first and also vets the arguments. The rest reads the grey source again and
// only clears bits of the result, so a pixel can go from ink to paper but not back.
int ThresholdImageUnderPaper(ImageDesc* pDestination, const ImageDesc* pSource, int nThreshold)
{
    const int nResult = ThresholdImage(pDestination, pSource, nThreshold);
    if (nResult != kImageOk)
        return nResult;
    const int nWidth = GetImageWidth(pSource);
    const int nHeight = GetImageHeight(pSource);
    const int nDpi = GetXRes(pSource) > 0 ? GetXRes(pSource) : 200;
    // A third of an inch in pixels: 67 at 200 dpi, 100 at 300. The floor of 16 applies at low
    // resolutions, where a block would have few pixels to take a percentile from.
    const int nBlock = std::max(16, (nDpi + 1) / 3);
    // Rounded up, so the last column and row may be partial: 1700 pixels in blocks of 67 give 26
    // columns, the last 25 wide.
    const int nColumns = (nWidth + nBlock - 1) / nBlock, nRows = (nHeight + nBlock - 1) / nBlock;

    // The paper of each block: the grey that nine tenths of its pixels are
    // at or below (ink covers less than a tenth of any block of a page).
    std::vector<int> paper(std::size_t(nColumns) * std::size_t(nRows));
    for (int by = 0; by < nRows; ++by)
        for (int bx = 0; bx < nColumns; ++bx) {
            std::uint32_t counts[256] = {};
            const int x0 = bx * nBlock, x1 = std::min(nWidth, x0 + nBlock);
            const int y0 = by * nBlock, y1 = std::min(nHeight, y0 + nBlock);
            for (int y = y0; y < y1; ++y) {
                const BYTE* pRow = pSource->bits + std::ptrdiff_t(y) * pSource->bytesPerRow;
                for (int x = x0; x < x1; ++x)
                    ++counts[pRow[x]];
            }
            // Nine tenths of the block's own area, rounded up, so a partial block is judged by the
            // pixels it has. 67 x 67 = 4489 pixels give 4041.
            const std::uint32_t nWanted = std::uint32_t((std::int64_t(x1 - x0) * (y1 - y0) * 9 + 9) / 10);
            std::uint32_t nSum = 0;
            int v = 0;
            // The condition adds the count of v as it tests it, so v stops at the first grey where
            // the running sum reaches nWanted, or at 255.
            while (v < 255 && (nSum += counts[v]) < nWanted)
                ++v;
            paper[std::size_t(by) * std::size_t(nColumns) + std::size_t(bx)] = v;
        }
    // A block that is mostly ink (a cluster of beams, a black title) takes
    // the paper of the blocks beside it. Where no block about it is even
    // half as bright as the threshold there is no paper to hold the
    // threshold under (a scanner's black border, a dark picture, a page all
    // ink): the global threshold holds, or such an area would turn white.
    std::vector<double> around(paper.size());
    for (int by = 0; by < nRows; ++by)
        for (int bx = 0; bx < nColumns; ++bx) {
            int v = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Clamping makes blocks at the page's border meet some blocks twice, which
                    // cannot change a maximum.
                    const int y = std::clamp(by + dy, 0, nRows - 1), x = std::clamp(bx + dx, 0, nColumns - 1);
                    v = std::max(v, paper[std::size_t(y) * std::size_t(nColumns) + std::size_t(x)]);
                }
            // 256 is above any grey and so means no cap. With a threshold of 150, a brightest
            // block of 70 gives 256, as 140 is below 150. One of 180 gives a cap of 144: grey 146
            // goes back to paper, 143 stays ink.
            around[std::size_t(by) * std::size_t(nColumns) + std::size_t(bx)] = 2 * v < nThreshold ? 256.0 : 0.8 * v;
        }

    // Between block middles each pixel's cap is carried linearly; only
    // pixels darker than the global threshold but not below their cap are
    // taken back to paper.
    auto cell = [&](int by, int bx) { return around[std::size_t(by) * std::size_t(nColumns) + std::size_t(bx)]; };
    std::vector<double> capRow(static_cast<std::size_t>(nColumns));
    for (int y = 0; y < nHeight; ++y) {
        // The row's place counted in block middles: with blocks of 100, row 50 is at 0.005 and row
        // 100 at 0.505, about half way between the first two. The clamp keeps rows outside the
        // outermost middles at that block's value instead of extrapolating.
        const double fy = std::clamp((y + 0.5) / nBlock - 0.5, 0.0, double(nRows - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, nRows - 1);
        const double wy = fy - y0;
        bool bCaps = false;
        for (int bx = 0; bx < nColumns; ++bx) {
            capRow[std::size_t(bx)] = cell(y0, bx) * (1.0 - wy) + cell(y1, bx) * wy;
            bCaps = bCaps || capRow[std::size_t(bx)] < nThreshold;
        }
        // A cap blended along the row lies between two entries of capRow. If none of them is below
        // the threshold, no pixel under the threshold can reach its cap, and the row needs no
        // work.
        if (!bCaps)
            continue;
        const BYTE* pGrey = pSource->bits + std::ptrdiff_t(y) * pSource->bytesPerRow;
        BYTE* pOut = pDestination->bits + std::ptrdiff_t(y) * pDestination->bytesPerRow;
        for (int x = 0; x < nWidth; ++x) {
            if (pGrey[x] >= nThreshold)
                continue;
            const double fx = std::clamp((x + 0.5) / nBlock - 0.5, 0.0, double(nColumns - 1));
            const int x0 = int(fx), x1 = std::min(x0 + 1, nColumns - 1);
            const double wx = fx - x0;
            const double cap = capRow[std::size_t(x0)] * (1.0 - wx) + capRow[std::size_t(x1)] * wx;
            if (pGrey[x] >= cap)
                pOut[x >> 3] = BYTE(pOut[x >> 3] & ~(0x80 >> (x & 7)));
        }
    }
    return kImageOk;
}

// Builds the result aside and replaces the image as the last step. Whatever code a step fails
// with, the caller sees kImageFailed.
int ThresholdInPlace(ImageDesc* pImage, int nThreshold)
{
    const int nType = GetImageType(pImage);
    if (nType == kImageBilevel)
        return kImageOk;
    if (nType != kImageGrey && nType != kImageRgb && nType != kImageRgb32 && nType != kImageTwoSample)
        return kImageFailed;

    ImageDesc* pGrey = nullptr;
    if (nType != kImageGrey) {
        pGrey = NewImageDesc();
        // The conversion is looked up by type, so the types must have been narrowed down before
        // this.
        if (pGrey == nullptr || GreyConversionOf(nType)(pGrey, pImage) != kImageOk) {
            DeleteImage(pGrey);
            return kImageFailed;
        }
    }
    ImageDesc* pBilevel = NewImageDesc();
    const int nResult =
        pBilevel != nullptr ? ThresholdImage(pBilevel, pGrey != nullptr ? pGrey : pImage, nThreshold) : kImageFailed;
    // pGrey is still null when the source was grey already, so DeleteImage has to accept null.
    DeleteImage(pGrey);
    if (nResult != kImageOk) {
        DeleteImage(pBilevel);
        return kImageFailed;
    }
    // Nothing here frees pBilevel after this call; its descriptor and pixels are handed over with
    // it.
    TakeImageBlock(pImage, pBilevel);
    return kImageOk;
}

int BinarizeImage(ImageDesc** ppImage, int nThreshold)
{
    return BinarizeAsPaper(ppImage, nThreshold, true);
}

int BinarizeDarkAsInk(ImageDesc** ppImage, int nThreshold)
{
    return BinarizeAsPaper(ppImage, nThreshold, false);
}

double BlackRatio(const ImageDesc* pImage)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return 0.0;
    // Pixels after the last whole byte are not counted: a width of 20 uses 2 bytes, its first 16
    // pixels. A width below 8 still uses one byte, unused bits included.
    const int nBytes = std::max(GetImageWidth(pImage), 8) / 8;
    const int nHeight = GetImageHeight(pImage);
    std::uint64_t nSet = 0;
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pRow = pImage->bits + std::ptrdiff_t(y) * pImage->bytesPerRow;
        int i = 0;
        for (; i + 8 <= nBytes; i += 8) {
            std::uint64_t word;
            // The copy works at any alignment, and the number of set bits does not depend on byte
            // order.
            std::memcpy(&word, pRow + i, 8);
            nSet += std::popcount(word);
        }
        for (; i < nBytes; ++i)
            nSet += std::popcount(unsigned(pRow[i]));
    }
    return double(nSet) / (8.0 * nBytes * nHeight);
}

int Invert(ImageDesc* pImage)
{
    const int nType = GetImageType(pImage);
    if (nType != kImageBilevel && nType != kImageGrey) {
        ImageLibMessage("Invert", kImageMsgError, "Image type not handled");
        return kImageBadArgument;
    }
    const int nHeight = GetImageHeight(pImage);
    // In bilevel rows the unused bits at the end flip too, while in grey rows the padding is left
    // alone and 10 becomes 245. A second call undoes the first.
    const std::size_t nBytes = nType == kImageBilevel ? std::size_t(pImage->bytesPerRow)
                                                       : std::size_t(GetImageWidth(pImage));
    for (int y = 0; y < nHeight; ++y) {
        BYTE* pRow = pImage->bits + std::ptrdiff_t(y) * pImage->bytesPerRow;
        for (std::size_t i = 0; i < nBytes; ++i)
            pRow[i] = BYTE(~pRow[i]);
    }
    return kImageOk;
}

// An unsupported type also yields 0: its pixels are unchanged, and the error message sent by
// Invert is the only sign.
int InvertImage(ImageDesc* pImage)
{
    if (pImage == nullptr)
        return kImageFailed;
    Invert(pImage);
    return kImageOk;
}

int InvertImage(ImageDesc** ppImage)
{
    return ppImage != nullptr ? InvertImage(*ppImage) : kImageFailed;
}

ImageDesc* CropImage(const ImageDesc* pImage, int x, int y, int nWidth, int nHeight)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return nullptr;
    ImageDesc* pCrop = NewImageDesc();
    if (pCrop == nullptr)
        return nullptr;
    const int nImageWidth = GetImageWidth(pImage);
    const int nImageHeight = GetImageHeight(pImage);
    // Added in 64 bits, so a huge size cannot overflow. In an image 1000 wide, x = 900 with nWidth
    // = 200 is cut to 100. At x = 1000 the width becomes 0, which ExtractImageRect refuses, so the
    // result is null. A negative x is refused too, not clipped.
    if (std::int64_t(x) + nWidth >= nImageWidth)
        nWidth = nImageWidth - x;
    if (std::int64_t(y) + nHeight >= nImageHeight)
        nHeight = nImageHeight - y;
    if (ExtractImageRect(pCrop, pImage, x, y, nWidth, nHeight) != kImageOk) {
        DeleteImage(pCrop);
        return nullptr;
    }
    return pCrop;
}

namespace {

// Copies a rectangle that may start in the middle of a byte. The caller must have checked that it
// lies inside the source.
void CropBilevel(ImageDesc* pDestination, const ImageDesc* pSource, int x, int y, int nWidth, int nHeight)
{
    const int nShift = x & 7;
    const int nFirstByte = x >> 3;
    const int nDestinationBytes = (nWidth + 7) / 8;
    const int nSourceRowBytes = pSource->bytesPerRow;
    for (int j = 0; j < nHeight; ++j) {
        const BYTE* pIn = GetImageRow(pSource, y + j) + nFirstByte;
        BYTE* pOut = GetImageRow(pDestination, j);
        // Also clears the row's padding, which the loop below does not reach.
        std::memset(pOut, 0, std::size_t(pDestination->bytesPerRow));
        const int nAvailable = nSourceRowBytes - nFirstByte;
        for (int i = 0; i < nDestinationBytes; ++i) {
            const unsigned hi = pIn[i];
            // The last byte of a source row has no neighbour; zeros stand in for it rather than a
            // read past the row.
            const unsigned lo = i + 1 < nAvailable ? pIn[i + 1] : 0;
            // Two neighbouring bytes form 16 bits, which move left by the offset, and the upper
            // byte is kept. With x = 3, 0x1F and 0xE0 give 0x1FE0 << 3 = 0xFF00, so 0xFF. The cast
            // drops bits pushed beyond the sixteenth.
            pOut[i] = BYTE(((hi << 8 | lo) << nShift) >> 8);
        }
        // Bits beyond the crop's width stay clear.
        if (const int nTail = nWidth & 7)
            pOut[nDestinationBytes - 1] &= BYTE(0xFF00 >> nTail);
    }
}

void CropBytes(ImageDesc* pDestination, const ImageDesc* pSource, int x, int y, int nWidth, int nHeight,
               int nBytesPerPixel)
{
    for (int j = 0; j < nHeight; ++j)
        std::memcpy(GetImageRow(pDestination, j), GetImageRow(pSource, y + j) + std::ptrdiff_t(x) * nBytesPerPixel,
                    std::size_t(nWidth) * nBytesPerPixel);
}

} // namespace

int ExtractImageRect(ImageDesc* pDestination, const ImageDesc* pSource, int x, int y, int nWidth, int nHeight)
{
    // The sums are 64-bit, so a large nWidth or nHeight cannot wrap round and pass as inside.
    if (pSource == nullptr || pSource->dib == nullptr || pDestination == nullptr || x < 0 || y < 0 || nWidth <= 0
        || nHeight <= 0 || std::int64_t(x) + nWidth > GetImageWidth(pSource)
        || std::int64_t(y) + nHeight > GetImageHeight(pSource))
        return kImageBadArgument;
    const int nType = GetImageType(pSource);
    int nBytesPerPixel = 0;
    switch (nType) {
    // Stays 0, as CropBilevel works in bits and takes no pixel size.
    case kImageBilevel: break;
    case kImageGrey: nBytesPerPixel = 1; break;
    case kImageRgb: nBytesPerPixel = 3; break;
    case kImageRgb32: nBytesPerPixel = 4; break;
    case kImageTwoSample: nBytesPerPixel = 2; break;
    default: return kImageBadArgument;
    }
    const int nResult = CreateImage(pDestination, nHeight, nWidth, nType);
    if (nResult != kImageOk)
        return nResult;
    pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter;
    pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter;
    if (nType == kImageBilevel)
        CropBilevel(pDestination, pSource, x, y, nWidth, nHeight);
    else
        CropBytes(pDestination, pSource, x, y, nWidth, nHeight, nBytesPerPixel);
    // The crop's origin is the source's (x, y), hence the negative shift: for a crop at (100, 50),
    // source point (130, 60) lies at (30, 10).
    UpdateImageTransform(pSource, pDestination, -x, -y, 0.0);
    return kImageOk;
}

int SetPixelRun(ImageDesc* pImage, int x, int y, int nWidth, int nHeight, int nValue)
{
    if (GetImageType(pImage) != kImageBilevel)
        return kImageFailed;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // x = -5 with nWidth = 10 covers columns 0 to 4. A rectangle outside the image, or without
    // size, leaves x1 at or below x0, or y1 at or below y0; nothing is written and the result is
    // still kImageOk.
    const int x1 = int(std::min<std::int64_t>(std::int64_t(x) + nWidth, GetImageWidth(pImage)));
    const int y1 = int(std::min<std::int64_t>(std::int64_t(y) + nHeight, GetImageHeight(pImage)));
    for (int row = y0; row < y1; ++row) {
        BYTE* pRow = GetImageRow(pImage, row);
        int col = x0;
        // Single bits up to a byte boundary, then whole bytes, then single bits: x = 5 with nWidth
        // = 20 sets bits 5 to 7, bytes 1 and 2, and bit 24.
        for (; col < x1 && (col & 7) != 0; ++col)
            nValue ? pRow[col >> 3] |= BYTE(0x80 >> (col & 7)) : pRow[col >> 3] &= BYTE(~(0x80 >> (col & 7)));
        const int nWholeEnd = x1 & ~7;
        // In a short run nWholeEnd can lie before col; the test keeps the byte count from going
        // negative.
        if (col < nWholeEnd) {
            std::memset(pRow + (col >> 3), nValue ? 0xFF : 0x00, std::size_t((nWholeEnd - col) >> 3));
            col = nWholeEnd;
        }
        for (; col < x1; ++col)
            nValue ? pRow[col >> 3] |= BYTE(0x80 >> (col & 7)) : pRow[col >> 3] &= BYTE(~(0x80 >> (col & 7)));
    }
    return kImageOk;
}

} // namespace qv
