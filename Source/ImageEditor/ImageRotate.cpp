/*
 * Turns bilevel and grey images into a new canvas, and shifts the pixels of a DIB block where it
 * lies. Rotate brings the angle into range and picks the method: whole-pixel copies for right
 * angles, moving the set bits for a bilevel image with the flag, and sampling the source for the
 * rest. A method that turns pixels creates the destination through CreateLike, fills it and then
 * records the geometry with UpdateImageTransform. RotateImageInPlace puts the result into the
 * caller's image, and RotateImage wraps that in two inversions or hands over to ShearRotate.
 */
#include "ImageEditor/ImageRotate.h"

#include "ImageEditor/ImageOps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace qv {

// The macros build the table two bits at a time: the lowest pair of the index, reversed, becomes
// the highest pair of the value, and so on up. Entry 1 is 128 and entry 4 is 32.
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

inline void ClearBit(BYTE* pRow, int x)
{
    pRow[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
}

void ClearPixels(ImageDesc* pImage)
{
    std::memset(pImage->bits, 0, std::size_t(pImage->bytesPerRow) * std::size_t(GetImageHeight(pImage)));
}

// The height comes before the width, as in CreateImage. The resolutions are copied unswapped, also
// for a quarter turn; RotateImageInPlace exchanges them after a turn of 90 or -90.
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
            // The test against the width keeps padding bits out: with 10 columns, bits 2 to 7 of
            // the second byte are skipped even when set.
            for (int k = 0; k < 8; ++k)
                if ((b & (0x80 >> k)) && 8 * i + k < nWidth)
                    fn(y, 8 * i + k);
        }
    }
}

// The sines and sizes of a rotation by any angle: the canvas that holds the
// whole turned picture.
struct Turn {
    // TurnOf's callers unpack these by position, so the order of the members matters.
    double c, s;
    int W, H;
    int nNewWidth, nNewHeight;
};

Turn TurnOf(const ImageDesc* pSource, double dAngle)
{
    const double dRadians = dAngle / kDegreesPerRadian;
    Turn turn{std::cos(dRadians), std::sin(dRadians), GetImageWidth(pSource), GetImageHeight(pSource), 0, 0};
    // Absolute values make the canvas the same for both directions. A 100 by 50 image at 30
    // degrees gives 50 * 0.5 + 100 * 0.866 + 0.5 = 112.1, so 112 columns, and with the sides
    // exchanged 93.8, so 93 rows.
    turn.nNewWidth = int(turn.H * std::fabs(turn.s) + turn.W * std::fabs(turn.c) + 0.5);
    turn.nNewHeight = int(turn.W * std::fabs(turn.s) + turn.H * std::fabs(turn.c) + 0.5);
    return turn;
}

// Walks the destination and looks up one source pixel for each place, so no gaps can arise in the
// result; nothing is blended.
int RotateAny(ImageDesc* pDestination, const ImageDesc* pSource, double dAngle, int nFlag)
{
    const auto [c, s, W, H, nNewWidth, nNewHeight] = TurnOf(pSource, dAngle);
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
            // Offsets are taken from the whole-number centres: for 100 by 50 pixels at 30 degrees,
            // destination column 56 and row 46 give 50.5 and 25.5, hence source column 50 and row
            // 25.
            const double dColumn = A * c + ((i - m) * s + r + 0.5);
            const double dRow = ((i - m) * c + t + 0.5) - A * s;
            // Conversion to int cuts towards zero, so positions between -1 and 0 still mean row or
            // column 0; the upper bounds are exclusive.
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
    const auto [c, s, W, H, nNewWidth, nNewHeight] = TurnOf(pSource, dAngle);
    // A canvas of unchanged size means a plain copy: 100 by 50 at 0.2 degrees comes to 100.67 and
    // 50.85, which are cut to 100 and 50.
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
    // The two offsets are dColumn and dRow worked out for source column 0 and row 0.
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
            // Whole bytes can be swapped end for end with their bits reversed. In a row of 16
            // pixels, byte 0 of the result is byte 1 of the source reversed.
            const int nBytes = W / 8;
            for (int k = 0; k < nBytes; ++k)
                pOut[k] = ReversedBits[pIn[nBytes - 1 - k]];
        } else {
            // Here the last byte is partly padding, which a byte-wise reversal would bring to the
            // front of the row, so the pixels move one by one.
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
        // For a source of 100 columns and 50 rows, the bit at column 99, row 10 goes to row 0,
        // column 10 with direction 1, and to row 99, column 39 with -1.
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
    // One full turn at most is added or taken off: 270 becomes -90 and -180 becomes 180, so the
    // comparisons below need one form of each right angle.
    if (dAngle > 180.0)
        dAngle -= 360.0;
    else if (dAngle <= -180.0)
        dAngle += 360.0;
    // Copying comes before the type test, so an image of a type that cannot be turned is still
    // copied at 0 degrees.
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
    // The image drops its old block and takes over the record of the result; then only the record
    // of pRotated is freed, as its block is now pImage's. Up to here a failure leaves the image as
    // it was.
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
    // The fraction is cut off and the sense reversed: 2.7 gives 358, which Rotate turns into -2.
    const int nResult = RotateImageInPlace(pImage, 360.0 - double(int(dAngle)));
    // Done after a failed turn as well, to give the image its own polarity back.
    Invert(pImage);
    return nResult == kImageOk ? kImageOk : kImageFailed;
}

namespace {

// Pixel access on rows of a depth of 1, 4, 8, 16, 24 or 32 bits.
struct PixelRows {
    BYTE* pBits;
    std::ptrdiff_t nStride;
    int nDepth;

    BYTE* Row(int y) const { return pBits + y * nStride; }

    // Within a byte the leftmost pixel has the highest bits. From 8 bits up the value is just the
    // pixel's bytes as they lie in memory, and Put writes the same bytes back, so no colour layout
    // is assumed.
    std::uint32_t Get(const BYTE* pRow, int x) const
    {
        switch (nDepth) {
        case 1: return (pRow[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (pRow[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        default: {
            std::uint32_t v = 0;
            std::memcpy(&v, pRow + std::ptrdiff_t(x) * (nDepth / 8), std::size_t(nDepth / 8));
            return v;
        }
        }
    }

    void Put(BYTE* pRow, int x, std::uint32_t v) const
    {
        switch (nDepth) {
        case 1: {
            const BYTE mask = BYTE(0x80 >> (x & 7));
            pRow[x >> 3] = BYTE(v ? pRow[x >> 3] | mask : pRow[x >> 3] & ~mask);
            break;
        }
        case 4: {
            const int nShift = (x & 1) ? 0 : 4;
            pRow[x >> 1] = BYTE((pRow[x >> 1] & ~(0xF << nShift)) | (v & 0xF) << nShift);
            break;
        }
        default: std::memcpy(pRow + std::ptrdiff_t(x) * (nDepth / 8), &v, std::size_t(nDepth / 8));
        }
    }
};

// Moves the pixels of one row by nShift (positive to the right), filling
// what is vacated with the fill value.
void ShiftRow(const PixelRows& rows, BYTE* pRow, int nWidth, int nShift, std::uint32_t fill, std::vector<BYTE>& scratch)
{
    if (nShift == 0)
        return;
    // Whole bytes move with memmove, because source and target overlap, and the gap is zeroed
    // without looking at fill. With 10 pixels of 24 bits and a shift of 3, 21 bytes move up by 9
    // and the first 9 are cleared.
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
    // Pixels are read from a copy of the row, as those already written would otherwise be read
    // again. The vector is the caller's, so its memory serves row after row.
    scratch.assign(pRow, pRow + rows.nStride);
    for (int x = 0; x < nWidth; ++x) {
        const int nFrom = x - nShift;
        rows.Put(pRow, x, nFrom >= 0 && nFrom < nWidth ? rows.Get(scratch.data(), nFrom) : fill);
    }
}

} // namespace

void ShearRotate(BITMAPINFOHEADER* pDib, double dAngle)
{
    if (pDib == nullptr || pDib->biWidth < 1 || pDib->biHeight < 1)
        return;
    const int nDepth = pDib->biBitCount;
    if (nDepth != 1 && nDepth != 4 && nDepth != 8 && nDepth != 16 && nDepth != 24 && nDepth != 32)
        return;
    const int W = pDib->biWidth;
    const int H = pDib->biHeight;
    const std::int64_t nRowBytes = DibRowBytes(W, nDepth);
    std::size_t nColours = pDib->biClrUsed;
    // A zero count stands for the full palette: 256 entries at 8 bits, so with a 40-byte header
    // the pixels start at 40 + 4 * 256 = 1064.
    if (nColours == 0 && nDepth <= 8)
        nColours = std::size_t(1) << nDepth;
    BYTE* pBits = reinterpret_cast<BYTE*>(pDib) + pDib->biSize + 4 * nColours;
    const PixelRows rows{pBits, std::ptrdiff_t(nRowBytes), nDepth};

    const double theta = dAngle / 180.0 * 3.14159265359;
    const double e = std::tan(theta / 2);
    const double s = std::sin(theta);
    const std::uint32_t fill = nDepth < 8 ? (nDepth == 1 ? 1u : 0xFu) : 0u;
    std::vector<BYTE> scratch;

    // A row's shift grows with its distance from the middle. For 200 rows and 10 degrees e is
    // 0.0875: row 0 moves by int(-8.25) = -8 and row 199 by int(9.16) = 9.
    auto rowPass = [&] {
        for (int i = 0; i < H; ++i)
            ShiftRow(rows, rows.Row(i), W, int((H / 2 - i) * -e + 0.5), fill, scratch);
    };
    rowPass();
    if (nDepth != 32) {
        std::vector<std::uint32_t> column(std::size_t(H), 0);
        for (int x = 0; x < W; ++x) {
            const int nShift = int((W / 2 - x) * s + 0.5);
            if (nShift == 0)
                continue;
            for (int i = 0; i < H; ++i)
                column[std::size_t(i)] = rows.Get(rows.Row(i), x);
            for (int i = 0; i < H; ++i) {
                const int nFrom = i - nShift;
                rows.Put(rows.Row(i), x, nFrom >= 0 && nFrom < H ? column[std::size_t(nFrom)] : fill);
            }
        }
    }
    rowPass();

    // The padding after the last pixel of each row: set below 8 bits per
    // pixel, clear above.
    const std::int64_t nUsedBits = std::int64_t(W) * nDepth;
    for (int i = 0; i < H; ++i) {
        BYTE* pRow = rows.Row(i);
        for (std::int64_t bit = nUsedBits; bit < nRowBytes * 8; ++bit) {
            const BYTE mask = BYTE(0x80 >> (bit & 7));
            pRow[bit >> 3] = BYTE(nDepth < 8 ? pRow[bit >> 3] | mask : pRow[bit >> 3] & ~mask);
        }
    }
}

} // namespace qv
