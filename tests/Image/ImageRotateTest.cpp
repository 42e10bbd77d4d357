#include "Image/ImageOps.h"
#include "Image/ImageReduce.h"
#include "Image/ImageRotate.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

using testing::CountSet;
using testing::ImagePtr;
using testing::MakeBilevel;
using testing::MakeImage;
using testing::PixelSet;

ImagePtr Rotated(const ImageDesc* pSource, double dAngle, int nFlag, int* pResult = nullptr)
{
    ImagePtr pDestination(NewImageDesc());
    const int nResult = Rotate(pDestination.get(), pSource, dAngle, nFlag);
    if (pResult != nullptr)
        *pResult = nResult;
    return nResult == kImageOk ? std::move(pDestination) : nullptr;
}

bool SamePixels(const ImageDesc* a, const ImageDesc* b)
{
    if (GetImageWidth(a) != GetImageWidth(b) || GetImageHeight(a) != GetImageHeight(b))
        return false;
    for (int y = 0; y < GetImageHeight(a); ++y)
        for (int x = 0; x < GetImageWidth(a); ++x)
            if (PixelSet(a, x, y) != PixelSet(b, x, y))
                return false;
    return true;
}

TEST(ImageRotateTest, ReversedBitsReversesEveryByte)
{
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int k = 0; k < 8; ++k)
            r |= ((v >> k) & 1) << (7 - k);
        ASSERT_EQ(ReversedBits[v], r) << v;
    }
}

TEST(ImageRotateTest, QuarterTurnsMoveWholePixels)
{
    // A 13 x 5 bilevel page with an L of ink: the right column and the top row.
    ImagePtr pPage = MakeBilevel(13, 5, [](int x, int y) { return x == 12 || (y == 0 && x < 3); });
    ImagePtr pLeft = Rotated(pPage.get(), 90, 0);
    ASSERT_TRUE(pLeft);
    EXPECT_EQ(GetImageWidth(pLeft.get()), 5);
    EXPECT_EQ(GetImageHeight(pLeft.get()), 13);
    // The source's right column is the top row now.
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(PixelSet(pLeft.get(), j, 0));
    EXPECT_TRUE(PixelSet(pLeft.get(), 0, 12)); // source (row 0, column 0)
    EXPECT_DOUBLE_EQ(pLeft->originY, 13.0);
    EXPECT_DOUBLE_EQ(pLeft->angle, std::numbers::pi / 2);

    // 270 is -90; -90 turns the other way.
    ImagePtr pRight = Rotated(pPage.get(), 270, 0);
    ASSERT_TRUE(pRight);
    ImagePtr pMinus = Rotated(pPage.get(), -90, 0);
    EXPECT_TRUE(SamePixels(pRight.get(), pMinus.get()));
    EXPECT_TRUE(PixelSet(pRight.get(), 4, 0)); // source (row 0, column 0)
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(PixelSet(pRight.get(), j, 12));
    EXPECT_EQ(CountSet(pRight.get()), CountSet(pPage.get()));

    // Grey pages turn the same way.
    ImagePtr pGrey = MakeImage(kImageGrey, 4, 3, [](int x, int y) { return x + 10 * y; });
    ImagePtr pGreyLeft = Rotated(pGrey.get(), 90, 0);
    ASSERT_TRUE(pGreyLeft);
    EXPECT_EQ(GetImageRow(pGreyLeft.get(), 0)[2], 3 + 20);
    ImagePtr pGreyRight = Rotated(pGrey.get(), -90, 0);
    EXPECT_EQ(GetImageRow(pGreyRight.get(), 0)[2], 0);
}

TEST(ImageRotateTest, HalfTurnsKeepEveryPixel)
{
    for (int nWidth : {13, 16}) {
        ImagePtr pPage = MakeBilevel(nWidth, 3, [](int x, int y) { return (x * 7 + y) % 3 == 0; });
        ImagePtr pTurned = Rotated(pPage.get(), 180, 0);
        ImagePtr pMinus = Rotated(pPage.get(), -180, 0);
        ASSERT_TRUE(pTurned);
        EXPECT_TRUE(SamePixels(pTurned.get(), pMinus.get()));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < nWidth; ++x)
                EXPECT_EQ(PixelSet(pTurned.get(), x, y), PixelSet(pPage.get(), nWidth - 1 - x, 2 - y)) << nWidth;
        EXPECT_DOUBLE_EQ(pTurned->originX, nWidth);
        EXPECT_DOUBLE_EQ(pTurned->angle, std::numbers::pi);
    }
    ImagePtr pGrey = MakeImage(kImageGrey, 3, 2, [](int x, int y) { return x + 10 * y; });
    ImagePtr pGreyTurned = Rotated(pGrey.get(), 180, 0);
    EXPECT_EQ(GetImageRow(pGreyTurned.get(), 0)[0], 12);
}

TEST(ImageRotateTest, ForwardRotationOfBilevelPages)
{
    ImagePtr pPage = MakeBilevel(100, 100, [](int x, int y) { return x == 50 || y == 20; });
    // Too small an angle to grow the canvas: a plain copy.
    ImagePtr pSmall = Rotated(pPage.get(), 0.2, 1);
    ASSERT_TRUE(pSmall);
    EXPECT_TRUE(SamePixels(pSmall.get(), pPage.get()));
    ImagePtr pOne = Rotated(pPage.get(), 1.0, 1);
    ASSERT_TRUE(pOne);
    EXPECT_EQ(GetImageWidth(pOne.get()), 102);
    EXPECT_EQ(GetImageHeight(pOne.get()), 102);
    // Every set bit lands somewhere (a few may share a pixel).
    EXPECT_GT(CountSet(pOne.get()), CountSet(pPage.get()) * 9 / 10);
    EXPECT_LE(CountSet(pOne.get()), CountSet(pPage.get()));
    EXPECT_NEAR(pOne->angle, std::numbers::pi / 180, 1e-12);
}

TEST(ImageRotateTest, SampledRotationFillsTheCornersByFlag)
{
    ImagePtr pGrey = MakeImage(kImageGrey, 40, 20, [](int, int) { return 100; });
    ImagePtr pWhite = Rotated(pGrey.get(), 30, 1);
    ASSERT_TRUE(pWhite);
    EXPECT_EQ(GetImageWidth(pWhite.get()), int(20 * 0.5 + 40 * std::cos(std::numbers::pi / 6) + 0.5));
    EXPECT_EQ(GetImageRow(pWhite.get(), 0)[0], 255);
    const int nMiddle = GetImageHeight(pWhite.get()) / 2;
    EXPECT_EQ(GetImageRow(pWhite.get(), nMiddle)[GetImageWidth(pWhite.get()) / 2], 100);
    ImagePtr pBlack = Rotated(pGrey.get(), 30, 0);
    EXPECT_EQ(GetImageRow(pBlack.get(), 0)[0], 0);

    // Bilevel without the flag: the corners are set bits.
    ImagePtr pPage = MakeBilevel(40, 20, [](int, int) { return false; });
    ImagePtr pTurned = Rotated(pPage.get(), 30, 0);
    ASSERT_TRUE(pTurned);
    EXPECT_TRUE(PixelSet(pTurned.get(), 0, 0));
    EXPECT_FALSE(PixelSet(pTurned.get(), GetImageWidth(pTurned.get()) / 2, nMiddle));
}

TEST(ImageRotateTest, RotationRefusesOtherTypes)
{
    ImagePtr pRgb = MakeImage(kImageRgb, 4, 4, [](int, int) { return 0; });
    int nResult = 0;
    EXPECT_FALSE(Rotated(pRgb.get(), 30, 0, &nResult));
    EXPECT_EQ(nResult, kImageBadArgument);
    EXPECT_FALSE(Rotated(pRgb.get(), 90, 0, &nResult));
    EXPECT_EQ(nResult, kImageBadArgument);
    // Zero degrees copies whatever the type.
    EXPECT_TRUE(Rotated(pRgb.get(), 0, 0));
    EXPECT_TRUE(Rotated(pRgb.get(), 360, 0));
}

TEST(ImageRotateTest, QuarterTurnInPlaceSwapsTheResolutions)
{
    ImageDesc* pImage = MakeBilevel(30, 10, [](int x, int) { return x < 5; }).release();
    SetXRes(pImage, 300);
    SetYRes(pImage, 200);
    ASSERT_EQ(RotateImageInPlace(pImage, 90), kImageOk);
    EXPECT_EQ(GetImageWidth(pImage), 10);
    EXPECT_EQ(GetXRes(pImage), 200);
    EXPECT_EQ(GetYRes(pImage), 300);
    ASSERT_EQ(RotateImageInPlace(pImage, 45), kImageOk);
    EXPECT_EQ(GetXRes(pImage), 200);
    DeleteImage(pImage);
}

TEST(ImageRotateTest, RotateImageWithAModeKeepsPaperCorners)
{
    // A holder's page: set bits are paper, one clear stripe of ink.
    ImagePtr pPage = MakeBilevel(60, 40, [](int x, int) { return x != 30; });
    ASSERT_EQ(RotateImage(pPage.get(), 10.7, 1), kImageOk);
    EXPECT_GT(GetImageWidth(pPage.get()), 60);
    EXPECT_TRUE(PixelSet(pPage.get(), 0, 0)) << "corners are paper";
    const long nInk = long(GetImageWidth(pPage.get())) * GetImageHeight(pPage.get()) - CountSet(pPage.get());
    EXPECT_GT(nInk, 30);
    EXPECT_LT(nInk, 50);
    // Whole degrees only: 10.7 turns by 10 (the forward rotation's 350 is -10).
    EXPECT_NEAR(pPage->angle, -10 * std::numbers::pi / 180, 1e-12);

    // Angles below one degree do nothing.
    for (double dAngle : {0.5, -0.9}) {
        ImagePtr pStill = MakeBilevel(60, 40, [](int x, int) { return x != 30; });
        ASSERT_EQ(RotateImage(pStill.get(), dAngle, 1), kImageOk);
        EXPECT_EQ(GetImageWidth(pStill.get()), 60) << dAngle;
        EXPECT_EQ(CountSet(pStill.get()), 59 * 40) << dAngle;
    }
}

TEST(ImageRotateTest, ShearRotationKeepsTheSizeAndFillsWhatIsVacated)
{
    ImagePtr pPage = MakeBilevel(41, 31, [](int x, int y) { return !(x == 25 && y == 15); });
    ImagePtr pCopy(NewImageDesc());
    ASSERT_EQ(CopyImage(pCopy.get(), pPage.get()), kImageOk);
    ShearRotate(pCopy->dib, 0.0);
    EXPECT_TRUE(SamePixels(pCopy.get(), pPage.get()));

    ASSERT_EQ(RotateImage(pPage.get(), 20.0, 0), kImageOk);
    EXPECT_EQ(GetImageWidth(pPage.get()), 41);
    EXPECT_EQ(GetImageHeight(pPage.get()), 31);
    // The one ink pixel moved but is still there; the rest is set, the
    // vacated edges included, and so is the row padding.
    EXPECT_EQ(41L * 31 - CountSet(pPage.get()), 1);
    EXPECT_EQ(GetImageRow(pPage.get(), 0)[5] & 0x7F, 0x7F);

    ImagePtr pGrey = MakeImage(kImageGrey, 21, 21, [](int, int) { return 200; });
    ShearRotate(pGrey->dib, 30.0);
    EXPECT_EQ(GetImageRow(pGrey.get(), 0)[0], 0) << "vacated grey pixels are zero bytes";
    EXPECT_EQ(GetImageRow(pGrey.get(), 10)[10], 200);
}

// The three shears pixel by pixel, as the rule states them: rows in memory
// order, vacated pixels all ones below 8 bits and zero above, padding bits
// set below 8 bits and clear above.
void ShearRotateByPixel(ImageDesc* pImage, double dAngle)
{
    const int W = GetImageWidth(pImage), H = GetImageHeight(pImage), d = pImage->dib->biBitCount;
    const std::uint32_t fill = d == 1 ? 1 : d == 4 ? 15 : 0;
    auto row = [&](int i) { return pImage->bits + std::ptrdiff_t(i) * pImage->bytesPerRow; };
    auto get = [&](int i, int x) -> std::uint32_t {
        const BYTE* p = row(i);
        if (d < 8)
            return (p[x * d / 8] >> (8 - d - (x * d) % 8)) & ((1u << d) - 1);
        std::uint32_t v = 0;
        std::memcpy(&v, p + x * (d / 8), std::size_t(d / 8));
        return v;
    };
    auto put = [&](int i, int x, std::uint32_t v) {
        BYTE* p = row(i);
        if (d < 8) {
            const int nShift = 8 - d - (x * d) % 8;
            const BYTE mask = BYTE(((1u << d) - 1) << nShift);
            p[x * d / 8] = BYTE((p[x * d / 8] & ~mask) | ((v << nShift) & mask));
        } else {
            std::memcpy(p + x * (d / 8), &v, std::size_t(d / 8));
        }
    };
    const double theta = dAngle / 180.0 * 3.14159265359, e = std::tan(theta / 2), s = std::sin(theta);
    auto rowPass = [&](bool bLast) {
        for (int i = 0; i < H; ++i) {
            const int k = bLast ? int(std::floor((H / 2 - i) * -e)) : int((H / 2 - i) * -e + 0.5);
            std::vector<std::uint32_t> old(static_cast<std::size_t>(W));
            for (int x = 0; x < W; ++x)
                old[std::size_t(x)] = get(i, x);
            for (int x = 0; x < W; ++x)
                put(i, x, x - k >= 0 && x - k < W ? old[std::size_t(x - k)] : fill);
        }
    };
    rowPass(false);
    for (int x = 0; x < W && d != 32; ++x) {
        const int k = int((W / 2 - x) * s + 0.5);
        std::vector<std::uint32_t> old(static_cast<std::size_t>(H));
        for (int i = 0; i < H; ++i)
            old[std::size_t(i)] = get(i, x);
        for (int i = 0; i < H; ++i)
            put(i, x, i - k >= 0 && i - k < H ? old[std::size_t(i - k)] : fill);
    }
    rowPass(true);
    for (int i = 0; i < H; ++i)
        for (int b = W * d; b < pImage->bytesPerRow * 8; ++b)
            row(i)[b / 8] = BYTE(d < 8 ? row(i)[b / 8] | (0x80 >> (b % 8)) : row(i)[b / 8] & ~(0x80 >> (b % 8)));
}

TEST(ImageRotateTest, ShearRotationMovesWhatThePixelRuleMoves)
{
    // Widths whose bilevel rows hold less than one 64-bit word, exactly one,
    // and several words with a part-word left over. The taller image moves
    // its rows by every count of pixels up to 18 at 25 degrees (whole bytes
    // among them) and by more than a word, and more than its width, at 140.
    for (int nType : {kImageBilevel, kImageGrey4, kImageGrey, kImageTwoSample, kImageRgb, kImageRgb32}) {
        for (int nWidth : {37, 64, 203, 300, 1000}) {
            for (int nHeight : {23, 161}) {
                for (double dAngle : {0.7, -3.0, 25.0, -140.0}) {
                    ImagePtr pImage = MakeImage(nType, nWidth, nHeight, [](int, int) { return 0; });
                    for (int i = 0; i < pImage->bytesPerRow * nHeight; ++i)
                        pImage->bits[i] = BYTE((i * 2654435761u) >> 13);
                    ImagePtr pExpected(NewImageDesc());
                    ASSERT_EQ(CopyImage(pExpected.get(), pImage.get()), kImageOk);
                    ShearRotateByPixel(pExpected.get(), dAngle);
                    ShearRotate(pImage->dib, dAngle);
                    EXPECT_EQ(
                        std::memcmp(pImage->bits, pExpected->bits, std::size_t(pImage->bytesPerRow) * nHeight), 0)
                        << nType << " " << nWidth << " x " << nHeight << " by " << dAngle;
                }
            }
        }
    }
}

TEST(ImageRotateTest, AnUprightStrokeTurnedLessThanADegreeStaysInOnePiece)
{
    // A barline two pixels wide turned as a slanted scan is turned level:
    // it should step a pixel sideways every 1 / tan(angle) rows, each row
    // sharing a column with the next. Near the middle columns the two row
    // passes of the shears stepped on the same row, and the stroke moved two
    // pixels at once there, leaving two halves that share no column.
    const int nWidth = 401, nHeight = 1501;
    for (int nStroke : {199, 150, 260}) {
        for (double dAngle : {0.84, -0.55, 0.3}) {
            ImagePtr pImage =
                MakeBilevel(nWidth, nHeight, [&](int x, int y) { return !(x >= nStroke && x < nStroke + 2 && y >= 100 && y < 1400); });
            ShearRotate(pImage->dib, dAngle);
            int nPrevLeft = -1, nPrevRight = -1, nRows = 0;
            for (int y = 0; y < nHeight; ++y) {
                int nLeft = -1, nRight = -1;
                for (int x = 0; x < nWidth; ++x)
                    if (!PixelSet(pImage.get(), x, y)) {
                        if (nLeft < 0)
                            nLeft = x;
                        nRight = x;
                    }
                if (nLeft < 0)
                    continue;
                ++nRows;
                EXPECT_EQ(nRight - nLeft, 1) << "row " << y;
                if (nPrevLeft >= 0)
                    EXPECT_TRUE(nLeft <= nPrevRight && nRight >= nPrevLeft)
                        << "column " << nStroke << " by " << dAngle << ": row " << y << " holds " << nLeft << "-"
                        << nRight << ", the row before " << nPrevLeft << "-" << nPrevRight;
                nPrevLeft = nLeft;
                nPrevRight = nRight;
            }
            EXPECT_GE(nRows, 1299);
        }
    }
}

TEST(ImageReduceTest, HalvingMapsTwoByTwoCellsToGrey)
{
    // Column pairs with 4, 3, 2, 1 and 0 set bits, repeated.
    ImagePtr pPage = MakeBilevel(20, 4, [](int x, int y) {
        const int nCell = (x / 2) % 5;
        const int nBit = (y % 2) * 2 + x % 2;
        return nBit < 4 - nCell;
    });
    SetXRes(pPage.get(), 600);
    ImagePtr pGrey(NewImageDesc());
    ASSERT_EQ(ScaleToGrey(pGrey.get(), pPage.get(), 10, 2), kImageOk);
    EXPECT_EQ(GetImageWidth(pGrey.get()), 10);
    EXPECT_EQ(GetXRes(pGrey.get()), 600);
    const int expected[] = {0, 63, 127, 191, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(GetImageRow(pGrey.get(), y)[x], expected[x % 5]) << x;
}

TEST(ImageReduceTest, ScalingToAnySizeAveragesCells)
{
    // 9 x 9 into 3 x 3: cells of 3 x 3 pixels with 0, 3, 9 set bits.
    ImagePtr pPage = MakeBilevel(9, 9, [](int x, int y) { return x >= 6 || (x >= 3 && y % 3 == 0); });
    ImagePtr pGrey(NewImageDesc());
    ASSERT_EQ(ScaleToGrey(pGrey.get(), pPage.get(), 3, 3), kImageOk);
    EXPECT_EQ(GetImageRow(pGrey.get(), 1)[0], 255);
    EXPECT_EQ(GetImageRow(pGrey.get(), 1)[1], 255 - 3 * 255 / 9);
    EXPECT_EQ(GetImageRow(pGrey.get(), 1)[2], 0);

    // Larger than the source: every cell has at least one pixel.
    ImagePtr pLarge(NewImageDesc());
    ASSERT_EQ(ScaleToGrey(pLarge.get(), pPage.get(), 20, 13), kImageOk);
    EXPECT_EQ(GetImageRow(pLarge.get(), 12)[19], 0);

    ImageDesc refused{};
    EXPECT_EQ(ScaleToGrey(&refused, pPage.get(), 0, 3), kImageFailed);

    // Only cells that are all ink stay ink at threshold 20.
    ImagePtr pSmall(ScaleAndThreshold(pPage.get(), 3, 3, 20));
    ASSERT_TRUE(pSmall);
    EXPECT_EQ(GetImageType(pSmall.get()), kImageBilevel);
    EXPECT_EQ(CountSet(pSmall.get()), 3);
    EXPECT_TRUE(PixelSet(pSmall.get(), 2, 1));
}

} // namespace
} // namespace qv
