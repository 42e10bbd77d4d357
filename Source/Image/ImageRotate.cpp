#include "Image/ImageRotate.h"

#include "Image/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <iterator>
#include <numbers>
#include <vector>

namespace qv {

const BYTE ReversedBits[256] = {
#define QV_R2(n) n, n + 2 * 64, n + 1 * 64, n + 3 * 64
#define QV_R4(n) QV_R2(n), QV_R2(n + 2 * 16), QV_R2(n + 1 * 16), QV_R2(n + 3 * 16)
#define QV_R6(n) QV_R4(n), QV_R4(n + 2 * 4), QV_R4(n + 1 * 4), QV_R4(n + 3 * 4)
    QV_R6(0), QV_R6(2), QV_R6(1), QV_R6(3)
#undef QV_R6
#undef QV_R4
#undef QV_R2
};

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

inline bool GetBit(const BYTE* pRow, int x)
{
    return (pRow[x >> 3] & (0x80 >> (x & 7))) != 0;
}

inline void SetBit(BYTE* pRow, int x)
{
    pRow[x >> 3] |= BYTE(0x80 >> (x & 7));
}

void ClearPixels(ImageDesc* pImage)
{
    std::memset(pImage->bits, 0, std::size_t(pImage->bytesPerRow) * std::size_t(GetImageHeight(pImage)));
}

int CreateLike(ImageDesc* pDestination, const ImageDesc* pSource, int nHeight, int nWidth)
{
    const int nResult = CreateImage(pDestination, nHeight, nWidth, GetImageType(pSource));
    if (nResult == kImageOk) {
        pDestination->dib->biXPelsPerMeter = pSource->dib->biXPelsPerMeter;
        pDestination->dib->biYPelsPerMeter = pSource->dib->biYPelsPerMeter;
    }
    return nResult;
}

// Calls fn(row, column) for every set bit of a bilevel image, skipping bytes
// without ink eight pixels at a time.
template <typename Fn>
void ForEachSetBit(const ImageDesc* pImage, Fn fn)
{
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    const int nBytes = (nWidth + 7) / 8;
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        for (int i = 0; i < nBytes; ++i) {
            const BYTE b = pRow[i];
            if (b == 0)
                continue;
            for (int k = 0; k < 8; ++k)
                if ((b & (0x80 >> k)) && 8 * i + k < nWidth)
                    fn(y, 8 * i + k);
        }
    }
}

// The sines and sizes of a rotation by any angle: the canvas that holds the
// whole turned picture.
struct Turn {
    double c, s;
    int W, H;
    int nNewWidth, nNewHeight;
};

Turn TurnOf(const ImageDesc* pSource, double dAngle)
{
    const double dRadians = dAngle / kDegreesPerRadian;
    Turn turn{std::cos(dRadians), std::sin(dRadians), GetImageWidth(pSource), GetImageHeight(pSource), 0, 0};
    turn.nNewWidth = int(turn.H * std::fabs(turn.s) + turn.W * std::fabs(turn.c) + 0.5);
    turn.nNewHeight = int(turn.W * std::fabs(turn.s) + turn.H * std::fabs(turn.c) + 0.5);
    return turn;
}

int RotateAny(ImageDesc* pDestination, const ImageDesc* pSource, double dAngle, int nFlag)
{
    const Turn turn = TurnOf(pSource, dAngle);
    const double c = turn.c, s = turn.s;
    const int W = turn.W, H = turn.H, nNewWidth = turn.nNewWidth, nNewHeight = turn.nNewHeight;
    const int nResult = CreateLike(pDestination, pSource, nNewHeight, nNewWidth);
    if (nResult != kImageOk)
        return nResult;
    const int m = nNewHeight / 2, o = nNewWidth / 2, r = W / 2, t = H / 2;
    const bool bBilevel = GetImageType(pSource) == kImageBilevel;
    if (bBilevel)
        ClearPixels(pDestination);
    for (int i = 0; i < nNewHeight; ++i) {
        BYTE* pOut = GetImageRow(pDestination, i);
        for (int j = 0; j < nNewWidth; ++j) {
            const double A = j - o;
            const double dColumn = A * c + ((i - m) * s + r + 0.5);
            const double dRow = ((i - m) * c + t + 0.5) - A * s;
            const bool bInside = dColumn > -1.0 && dRow > -1.0 && dColumn < W && dRow < H;
            const int x = int(dColumn), y = int(dRow);
            if (bBilevel) {
                if (bInside ? GetBit(GetImageRow(pSource, y), x) : nFlag == 0)
                    SetBit(pOut, j);
            } else {
                pOut[j] = bInside ? GetImageRow(pSource, y)[x] : (nFlag != 0 ? 255 : 0);
            }
        }
    }
    UpdateImageTransform(pSource, pDestination, o - r * c - t * s, m - t * c + r * s, dAngle * std::numbers::pi / 180.0);
    return kImageOk;
}

int RotateBilevelForward(ImageDesc* pDestination, const ImageDesc* pSource, double dAngle)
{
    const Turn turn = TurnOf(pSource, dAngle);
    const double c = turn.c, s = turn.s;
    const int W = turn.W, H = turn.H, nNewWidth = turn.nNewWidth, nNewHeight = turn.nNewHeight;
    if (nNewWidth == W && nNewHeight == H)
        return CopyImage(pDestination, pSource);
    const int nResult = CreateLike(pDestination, pSource, nNewHeight, nNewWidth);
    if (nResult != kImageOk)
        return nResult;
    ClearPixels(pDestination);
    const double dHalfW = W / 2.0, dHalfH = H / 2.0;
    const double dNewHalfW = nNewWidth / 2.0, dNewHalfH = nNewHeight / 2.0;
    ForEachSetBit(pSource, [&](int i, int x) {
        const double dColumn = (x - dHalfW) * c + (i - dHalfH) * s + dNewHalfW;
        const double dRow = (i - dHalfH) * c + dNewHalfH - (x - dHalfW) * s;
        if (dColumn <= -1.0 || dRow <= -1.0 || dColumn >= nNewWidth || dRow >= nNewHeight)
            return;
        SetBit(GetImageRow(pDestination, int(dRow)), int(dColumn));
    });
    UpdateImageTransform(pSource, pDestination, dNewHalfW - dHalfW * c - dHalfH * s, dHalfW * s + dNewHalfH - dHalfH * c,
                         dAngle * std::numbers::pi / 180.0);
    return kImageOk;
}

int Rotate180(ImageDesc* pDestination, const ImageDesc* pSource)
{
    const int W = GetImageWidth(pSource);
    const int H = GetImageHeight(pSource);
    const int nResult = CreateLike(pDestination, pSource, H, W);
    if (nResult != kImageOk)
        return nResult;
    const bool bBilevel = GetImageType(pSource) == kImageBilevel;
    for (int i = 0; i < H; ++i) {
        const BYTE* pIn = GetImageRow(pSource, H - 1 - i);
        BYTE* pOut = GetImageRow(pDestination, i);
        if (!bBilevel) {
            for (int x = 0; x < W; ++x)
                pOut[x] = pIn[W - 1 - x];
        } else if (W % 8 == 0) {
            const int nBytes = W / 8;
            for (int k = 0; k < nBytes; ++k)
                pOut[k] = ReversedBits[pIn[nBytes - 1 - k]];
        } else {
            std::memset(pOut, 0, std::size_t(pDestination->bytesPerRow));
            for (int x = 0; x < W; ++x)
                if (GetBit(pIn, W - 1 - x))
                    SetBit(pOut, x);
        }
    }
    UpdateImageTransform(pSource, pDestination, W, H, std::numbers::pi);
    return kImageOk;
}

// A quarter turn: nDirection 1 turns the right column into the top row, -1 the
// left column into the bottom row.
int RotateQuarter(ImageDesc* pDestination, const ImageDesc* pSource, int nDirection)
{
    const int W = GetImageWidth(pSource);
    const int H = GetImageHeight(pSource);
    const int nResult = CreateLike(pDestination, pSource, W, H);
    if (nResult != kImageOk)
        return nResult;
    if (GetImageType(pSource) == kImageBilevel) {
        ClearPixels(pDestination);
        ForEachSetBit(pSource, [&](int i, int x) {
            if (nDirection > 0)
                SetBit(GetImageRow(pDestination, W - 1 - x), i);
            else
                SetBit(GetImageRow(pDestination, x), H - 1 - i);
        });
    } else {
        for (int i = 0; i < W; ++i) {
            BYTE* pOut = GetImageRow(pDestination, i);
            for (int j = 0; j < H; ++j)
                pOut[j] = nDirection > 0 ? GetImageRow(pSource, j)[W - 1 - i] : GetImageRow(pSource, H - 1 - j)[i];
        }
    }
    if (nDirection > 0)
        UpdateImageTransform(pSource, pDestination, 0, W, std::numbers::pi / 2);
    else
        UpdateImageTransform(pSource, pDestination, H, 0, -std::numbers::pi / 2);
    return kImageOk;
}

} // namespace

int Rotate(ImageDesc* pDestination, const ImageDesc* pSource, double dAngle, int nFlag)
{
    ImageLibMessage("Rotate", kImageMsgTrace, "Rotation d'image d'un angle = %f", dAngle);
    if (pDestination == nullptr || GetImageType(pSource) < 0)
        return kImageBadArgument;
    if (dAngle > 180.0)
        dAngle -= 360.0;
    else if (dAngle <= -180.0)
        dAngle += 360.0;
    if (dAngle == 0.0)
        return CopyImage(pDestination, pSource);
    const int nType = GetImageType(pSource);
    if (nType != kImageBilevel && nType != kImageGrey) {
        ImageLibMessage("Rotate", kImageMsgError, "Image type not supported");
        return kImageBadArgument;
    }
    if (dAngle == -90.0)
        return RotateQuarter(pDestination, pSource, -1);
    if (dAngle == 90.0)
        return RotateQuarter(pDestination, pSource, 1);
    if (dAngle == 180.0)
        return Rotate180(pDestination, pSource);
    if (nType == kImageBilevel && nFlag != 0)
        return RotateBilevelForward(pDestination, pSource, dAngle);
    return RotateAny(pDestination, pSource, dAngle, nFlag);
}

int RotateImageInPlace(ImageDesc* pImage, double dAngle)
{
    if (pImage == nullptr)
        return kImageFailed;
    ImageDesc* pRotated = NewImageDesc();
    if (pRotated == nullptr)
        return kImageFailed;
    if (Rotate(pRotated, pImage, dAngle, 1) != kImageOk) {
        DeleteImage(pRotated);
        return kImageFailed;
    }
    if (dAngle == 90.0 || dAngle == -90.0)
        std::swap(pRotated->dib->biXPelsPerMeter, pRotated->dib->biYPelsPerMeter);
    std::free(pImage->dib);
    *pImage = *pRotated;
    std::free(pRotated);
    return kImageOk;
}

int RotateImage(ImageDesc* pImage, double dAngle, int nMode)
{
    if (pImage == nullptr || pImage->dib == nullptr)
        return kImageFailed;
    if (nMode == 0) {
        ShearRotate(pImage->dib, dAngle);
        return kImageOk;
    }
    // The forward rotation leaves the new corners clear: inverted around it,
    // an image whose set bits are paper gets paper corners.
    Invert(pImage);
    const int nResult = RotateImageInPlace(pImage, 360.0 - double(int(dAngle)));
    Invert(pImage);
    return nResult == kImageOk ? kImageOk : kImageFailed;
}

namespace {

// Rows of a DIB block seen as bit strings (below 8 bits per pixel) or byte
// strings (8 bits and more); a pixel run is moved or filled as a whole.
struct ShearRows {
    BYTE* pBits;
    std::ptrdiff_t nStride;
    int nDepth;

    BYTE* Row(int y) const { return pBits + y * nStride; }
};

// Sets (bOnes) or clears bits [nFirst, nEnd) of a row.
void FillBits(BYTE* pRow, std::int64_t nFirst, std::int64_t nEnd, bool bOnes)
{
    while (nFirst < nEnd && (nFirst & 7) != 0) {
        const BYTE mask = BYTE(0x80 >> (nFirst & 7));
        pRow[nFirst >> 3] = BYTE(bOnes ? pRow[nFirst >> 3] | mask : pRow[nFirst >> 3] & ~mask);
        ++nFirst;
    }
    if (nEnd - nFirst >= 8) {
        const std::int64_t nBytes = (nEnd - nFirst) >> 3;
        std::memset(pRow + (nFirst >> 3), bOnes ? 0xFF : 0x00, std::size_t(nBytes));
        nFirst += nBytes * 8;
    }
    for (; nFirst < nEnd; ++nFirst) {
        const BYTE mask = BYTE(0x80 >> (nFirst & 7));
        pRow[nFirst >> 3] = BYTE(bOnes ? pRow[nFirst >> 3] | mask : pRow[nFirst >> 3] & ~mask);
    }
}

// The first whole destination words of a bit row shifted as ShiftRow
// shifts them, four at a time: each 64-bit lane is one word, its bytes
// swapped into the row's bit order, and the top bits of the next word read
// as the next eight bytes from one byte on. Returns the words done; each
// reads seven bytes past the ninth of its last word.
[[gnu::target("avx2")]] std::int64_t ShiftWordsByVectors(BYTE* pTo, const BYTE* pFrom, std::int64_t nWords,
                                                        int nBitOffset)
{
    const __m256i swap =
        _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                         12, 11, 10, 9, 8);
    // A shift of 64 clears a lane, as the scalar word's shift of a byte by
    // 8 does.
    const __m128i up = _mm_cvtsi32_si128(nBitOffset), down = _mm_cvtsi32_si128(64 - nBitOffset);
    std::int64_t w = 0;
    for (; w + 4 <= nWords; w += 4) {
        const __m256i high =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pFrom + 8 * w)), swap);
        const __m256i next =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pFrom + 8 * w + 8)), swap);
        const __m256i word = _mm256_or_si256(_mm256_sll_epi64(high, up), _mm256_srl_epi64(next, down));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pTo + 8 * w), _mm256_shuffle_epi8(word, swap));
    }
    return w;
}

const bool kShiftWordsByVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);

// Moves the pixels of one row by nShift pixels (positive to the right); what
// is vacated becomes set bits below 8 bits per pixel, zero bytes above.
// Bit rows are read from a copy in source (kept by the caller across rows
// of one width).
void ShiftRow(const ShearRows& rows, BYTE* pRow, int nWidth, int nShift, std::vector<BYTE>& source)
{
    if (nShift == 0)
        return;
    if (rows.nDepth >= 8) {
        const std::size_t nPixel = std::size_t(rows.nDepth / 8);
        const int nMove = std::abs(nShift);
        if (nMove >= nWidth) {
            std::memset(pRow, 0, nPixel * std::size_t(nWidth));
        } else if (nShift > 0) {
            std::memmove(pRow + nPixel * nMove, pRow, nPixel * std::size_t(nWidth - nMove));
            std::memset(pRow, 0, nPixel * nMove);
        } else {
            std::memmove(pRow, pRow + nPixel * nMove, nPixel * std::size_t(nWidth - nMove));
            std::memset(pRow + nPixel * std::size_t(nWidth - nMove), 0, nPixel * nMove);
        }
        return;
    }
    // Below 8 bits: the row as a bit string, the first pixel in the highest
    // bit of the first byte, moved a 64-bit word at a time. Each destination
    // word is the 64 source bits from its first bit less the shift: eight
    // bytes read as one word from wherever they start and the top bits of
    // the ninth. The bits past the last pixel, and every byte outside the
    // row, count as set; the padding is set again after the turn anyway.
    const std::int64_t nBits = std::int64_t(nWidth) * rows.nDepth;
    const std::int64_t nBytes = (nBits + 7) >> 3;
    const std::int64_t nBitShift = std::int64_t(nShift) * rows.nDepth;
    if (nBitShift >= nBits || -nBitShift >= nBits) {
        std::memset(pRow, 0xFF, std::size_t(nBytes));
        return;
    }
    // The source is a copy of the row between set bytes, as far on each
    // side as a word can reach (the shift is less than the row), and the
    // seven bytes more that the words taken four at a time read: every word
    // reads its nine bytes with no test for the row's ends, and the row is
    // written in any order. Only the copy's middle is ever written, so its
    // margins stay set from one row to the next.
    const std::int64_t nMargin = nBytes + 8;
    const std::size_t nSourceBytes = std::size_t(3 * nBytes + 32);
    if (source.size() != nSourceBytes)
        source.assign(nSourceBytes, BYTE(0xFF));
    BYTE* pCopy = source.data() + nMargin;
    std::memcpy(pCopy, pRow, std::size_t(nBytes));
    if ((nBits & 7) != 0)
        pCopy[nBytes - 1] = BYTE(pCopy[nBytes - 1] | (0xFF >> (nBits & 7)));
    // Destination word w starts at source byte 8w + nByteOffset, nBitOffset
    // bits in.
    const std::int64_t nByteOffset = (-nBitShift) >> 3;
    const int nBitOffset = int((-nBitShift) & 7);
    const BYTE* pFrom = pCopy + nByteOffset;
    auto word = [pFrom, nBitOffset](std::int64_t w) {
        std::uint64_t high;
        std::memcpy(&high, pFrom + 8 * w, 8);
        const std::uint64_t next = pFrom[8 * w + 8];
        return __builtin_bswap64(__builtin_bswap64(high) << nBitOffset | next >> (8 - nBitOffset));
    };
    const std::int64_t nWholeWords = nBytes / 8;
    const std::int64_t nByVectors = kShiftWordsByVectors ? ShiftWordsByVectors(pRow, pFrom, nWholeWords, nBitOffset) : 0;
    for (std::int64_t w = nByVectors; w < nWholeWords; ++w) {
        const std::uint64_t to = word(w);
        std::memcpy(pRow + 8 * w, &to, 8);
    }
    if (nBytes % 8 != 0) {
        const std::uint64_t to = word(nWholeWords);
        std::memcpy(pRow + 8 * nWholeWords, &to, std::size_t(nBytes % 8));
    }
}

// Columns of bit rows that move by the same rows, cut at the row's 64-bit
// words (and at its bytes past the last whole word): each part is a mask in
// the word's memory order, and where the part's bits of a row come from,
// as an offset from that row's start.
struct BitColumnsPart {
    std::ptrdiff_t nByte;
    std::ptrdiff_t nFrom;
    std::uint64_t nMask;
    int nShift;
    bool bWord;
};

// Bits [nFirst, nEnd) of rows nStride bytes apart, nRowBytes of them used,
// moving by nShift rows: the parts of each word (8 bytes) or byte past the
// last whole word, in row order.
void AddBitColumnsParts(std::int64_t nFirst, std::int64_t nEnd, std::int64_t nRowBytes, std::ptrdiff_t nStride,
                        int nShift, std::vector<BitColumnsPart>& parts)
{
    const std::int64_t nWholeBits = (nRowBytes / 8) * 64;
    while (nFirst < nEnd) {
        const bool bWord = nFirst < nWholeBits;
        const std::int64_t nUnitBits = bWord ? 64 : 8;
        const std::int64_t nStart = nFirst - nFirst % nUnitBits;
        const std::int64_t nStop = std::min(nEnd, nStart + nUnitBits);
        BYTE mask[8] = {};
        for (std::int64_t b = nFirst; b < nStop; ++b)
            mask[(b - nStart) >> 3] = BYTE(mask[(b - nStart) >> 3] | (0x80 >> (b & 7)));
        const std::ptrdiff_t nByte = std::ptrdiff_t(nStart >> 3);
        BitColumnsPart part{nByte, nByte - std::ptrdiff_t(nShift) * nStride, 0, nShift, bWord};
        std::memcpy(&part.nMask, mask, 8);
        parts.push_back(part);
        nFirst = nStop;
    }
}

// Moves the parts' bits of row i (at pRow) to row i + nShift; with bEdge
// set, rows from outside the image (H rows) bring set bits, and without it
// every part's row lies inside.
template <bool bEdge>
void MoveBitColumnsParts(BYTE* pRow, int i, int H, const std::vector<BitColumnsPart>& parts)
{
    for (const BitColumnsPart& part : parts) {
        const bool bInside = !bEdge || (i - part.nShift >= 0 && i - part.nShift < H);
        if (part.bWord) {
            std::uint64_t to, from = ~std::uint64_t(0);
            std::memcpy(&to, pRow + part.nByte, 8);
            if (bInside)
                std::memcpy(&from, pRow + part.nFrom, 8);
            to = (to & ~part.nMask) | (from & part.nMask);
            std::memcpy(pRow + part.nByte, &to, 8);
        } else {
            const BYTE mask = BYTE(part.nMask);
            const BYTE from = bInside ? pRow[part.nFrom] : BYTE(0xFF);
            pRow[part.nByte] = BYTE((pRow[part.nByte] & ~mask) | (from & mask));
        }
    }
}

// Up to two parts of one 64-bit word, moved with one store: the word's
// bits that stay (none where its parts cover it whole) and each part's
// bits from its row. A lone part's second is an empty mask on the same row.
struct BitColumnsWord {
    std::ptrdiff_t nByte;
    std::uint64_t nKeep;
    std::ptrdiff_t nFrom[2];
    std::uint64_t nMask[2];
};

// The parts of whole words, by word (a list in row order holds a word's
// parts next to each other), two at a time.
std::vector<BitColumnsWord> PairWordParts(const std::vector<BitColumnsPart>& parts)
{
    std::vector<BitColumnsWord> words;
    for (std::size_t k = 0; k < parts.size();) {
        if (!parts[k].bWord) {
            ++k;
            continue;
        }
        std::size_t end = k + 1;
        while (end < parts.size() && parts[end].bWord && parts[end].nByte == parts[k].nByte)
            ++end;
        for (std::size_t j = k; j < end; j += 2) {
            const BitColumnsPart& a = parts[j];
            const BitColumnsPart& b = j + 1 < end ? parts[j + 1] : a;
            const std::uint64_t nMaskB = j + 1 < end ? b.nMask : 0;
            words.push_back({a.nByte, ~(a.nMask | nMaskB), {a.nFrom, b.nFrom}, {a.nMask, nMaskB}});
        }
        k = end;
    }
    return words;
}

// Every row i of H, in the order given, moves the parts' bits; rows whose
// parts all come from inside the image take the words two parts at a time
// (and the bytes past the last whole word part by part) without the test.
template <class Rows>
void MoveBitColumns(const ShearRows& rows, int H, const std::vector<BitColumnsPart>& parts, Rows order)
{
    if (parts.empty())
        return;
    int nLow = parts.front().nShift, nHigh = nLow;
    for (const BitColumnsPart& part : parts) {
        nLow = std::min(nLow, part.nShift);
        nHigh = std::max(nHigh, part.nShift);
    }
    const std::vector<BitColumnsWord> words = PairWordParts(parts);
    std::vector<BitColumnsPart> bytes;
    std::copy_if(parts.begin(), parts.end(), std::back_inserter(bytes),
                 [](const BitColumnsPart& part) { return !part.bWord; });
    order([&](int i) {
        BYTE* pRow = rows.Row(i);
        if (i - nHigh >= 0 && i - nLow < H) {
            for (const BitColumnsWord& word : words) {
                std::uint64_t to, a, b;
                std::memcpy(&to, pRow + word.nByte, 8);
                std::memcpy(&a, pRow + word.nFrom[0], 8);
                std::memcpy(&b, pRow + word.nFrom[1], 8);
                to = (to & word.nKeep) | (a & word.nMask[0]) | (b & word.nMask[1]);
                std::memcpy(pRow + word.nByte, &to, 8);
            }
            MoveBitColumnsParts<false>(pRow, i, H, bytes);
        } else {
            MoveBitColumnsParts<true>(pRow, i, H, parts);
        }
    });
}

} // namespace

ShearTurn::ShearTurn(double dAngle, int nImageWidth, int nImageHeight) : nWidth(nImageWidth), nHeight(nImageHeight)
{
    const double theta = dAngle / 180.0 * 3.14159265359;
    dHalfTan = std::tan(theta / 2);
    dSin = std::sin(theta);
}

void ShearRotate(BITMAPINFOHEADER* pDib, double dAngle)
{
    if (pDib == nullptr || pDib->biWidth < 1 || pDib->biHeight < 1)
        return;
    std::size_t nColours = pDib->biClrUsed;
    if (nColours == 0 && pDib->biBitCount <= 8)
        nColours = std::size_t(1) << pDib->biBitCount;
    ShearRotateRows(reinterpret_cast<BYTE*>(pDib) + pDib->biSize + 4 * nColours, pDib->biWidth, pDib->biHeight,
                    pDib->biBitCount, dAngle);
}

void ShearRotateRows(BYTE* pBits, int W, int H, int nDepth, double dAngle)
{
    if (pBits == nullptr || W < 1 || H < 1)
        return;
    if (nDepth != 1 && nDepth != 4 && nDepth != 8 && nDepth != 16 && nDepth != 24 && nDepth != 32)
        return;
    const std::int64_t nRowBytes = DibRowBytes(W, nDepth);
    const ShearRows rows{pBits, std::ptrdiff_t(nRowBytes), nDepth};

    const ShearTurn turn(dAngle, W, H);
    std::vector<BYTE> source;
    auto rowPass = [&](bool bLast) {
        for (int i = 0; i < H; ++i)
            ShiftRow(rows, rows.Row(i), W, bLast ? turn.LastRowShift(i) : turn.RowShift(i), source);
    };
    // Columns x0 ... x1 - 1 of byte rows move by nShift rows (positive
    // towards higher memory rows), taken in the order that reads every row
    // before it is overwritten.
    const bool bBitRows = nDepth < 8;
    const std::int64_t nUnit = bBitRows ? nDepth : nDepth / 8;
    auto moveColumns = [&](int x0, int x1, int nShift) {
        const std::int64_t nFirst = x0 * nUnit, nEnd = x1 * nUnit;
        for (int k = 0; k < H; ++k) {
            const int i = nShift > 0 ? H - 1 - k : k;
            const int nFrom = i - nShift;
            BYTE* pTo = rows.Row(i);
            if (nFrom < 0 || nFrom >= H)
                std::memset(pTo + nFirst, 0, std::size_t(nEnd - nFirst));
            else
                std::memcpy(pTo + nFirst, rows.Row(nFrom) + nFirst, std::size_t(nEnd - nFirst));
        }
    };
    // Bit rows move a word at a time: a run of columns with one shift is
    // some tens of pixels on a page turned by a degree, a few bytes of
    // each row, and moved run by run each row cost a library call per run.
    // A word holds the parts of the runs it meets. Columns moving towards
    // higher memory rows are taken from the last row back and the others
    // from the first row on, so every row is read before it is
    // overwritten; the two never share a column.
    std::vector<BitColumnsPart> up, down;

    rowPass(false);
    if (nDepth != 32) {
        for (int x0 = 0; x0 < W;) {
            const int nShift = turn.ColumnShift(x0);
            int x1 = x0 + 1;
            while (x1 < W && turn.ColumnShift(x1) == nShift)
                ++x1;
            if (nShift != 0 && bBitRows)
                AddBitColumnsParts(x0 * nUnit, x1 * nUnit, nRowBytes, rows.nStride, nShift, nShift > 0 ? up : down);
            else if (nShift != 0)
                moveColumns(x0, x1, nShift);
            x0 = x1;
        }
        MoveBitColumns(rows, H, up, [&](auto move) {
            for (int i = H - 1; i >= 0; --i)
                move(i);
        });
        MoveBitColumns(rows, H, down, [&](auto move) {
            for (int i = 0; i < H; ++i)
                move(i);
        });
    }
    rowPass(true);

    // The padding after the last pixel of each row: set below 8 bits per
    // pixel, clear above.
    const std::int64_t nUsedBits = std::int64_t(W) * nDepth;
    for (int i = 0; i < H; ++i)
        FillBits(rows.Row(i), nUsedBits, nRowBytes * 8, bBitRows);
}

} // namespace qv
