#include "Image/ImageCImg.h"
#include "Image/ImageOps.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using testing::CountSet;
using testing::ImagePtr;
using testing::MakeBilevel;
using testing::MakeImage;
using testing::PixelSet;

struct ThresholdCase {
    const char* lpszName;
    std::function<int(int x, int y)> fill;
    int nExpected;
};

TEST(ImageOpsTest, ComputeGreyThresholdByHistogram)
{
    const ThresholdCase cases[] = {
        // Every split between the two levels scores the same: the lowest is kept.
        {"black and white", [](int x, int) { return x < 30 ? 0 : 255; }, 20},
        {"all white", [](int, int) { return 255; }, 20},
        {"all black", [](int, int) { return 0; }, 20},
        // Levels 90 and 200: the best split lies anywhere from 90 to 199, the
        // first of them is kept.
        {"two greys", [](int x, int) { return x % 3 == 0 ? 90 : 200; }, 110},
        // Ink at 240 on paper at 250: the split at 240 is best, beyond 254 - 20.
        {"pale page", [](int x, int) { return x % 2 ? 240 : 250; }, 254},
    };
    for (const ThresholdCase& c : cases) {
        ImagePtr pImage = MakeImage(kImageGrey, 101, 7, c.fill);
        EXPECT_EQ(ComputeGreyThreshold(pImage.get()), c.nExpected) << c.lpszName;
    }
}

TEST(ImageOpsTest, ThresholdImagePacksDarkPixelsAsSetBits)
{
    // 11 pixels wide: one whole byte and three bits of the next.
    ImagePtr pGrey = MakeImage(kImageGrey, 11, 2, [](int x, int y) { return y == 0 ? x * 20 : 255 - x; });
    SetXRes(pGrey.get(), 300);
    pGrey->originX = 5.0;
    ImagePtr pBilevel(NewImageDesc());
    ASSERT_EQ(ThresholdImage(pBilevel.get(), pGrey.get(), 60), kImageOk);
    EXPECT_EQ(GetImageType(pBilevel.get()), kImageBilevel);
    EXPECT_EQ(GetImageRow(pBilevel.get(), 0)[0], 0xE0); // 0, 20, 40 are below 60
    EXPECT_EQ(GetImageRow(pBilevel.get(), 0)[1], 0x00);
    EXPECT_EQ(GetImageRow(pBilevel.get(), 1)[0], 0x00);
    EXPECT_EQ(GetXRes(pBilevel.get()), 300);
    EXPECT_EQ(pBilevel->originX, 0.0);

    ImagePtr pAllDark = MakeImage(kImageGrey, 11, 1, [](int, int) { return 0; });
    ImagePtr pFull(NewImageDesc());
    ASSERT_EQ(ThresholdImage(pFull.get(), pAllDark.get(), 1), kImageOk);
    EXPECT_EQ(GetImageRow(pFull.get(), 0)[0], 0xFF);
    EXPECT_EQ(GetImageRow(pFull.get(), 0)[1], 0xE0) << "unused low bits of the last byte stay clear";

    ImagePtr pRgb = MakeImage(kImageRgb, 2, 2, [](int, int) { return 0; });
    ImageDesc refused{};
    EXPECT_EQ(ThresholdImage(&refused, pRgb.get(), 128), kImageBadArgument);
}

TEST(ImageOpsTest, ThresholdUnderPaperKeepsThinLinesOnASparseUnevenlyLitPage)
{
    // A 300 dpi scan of one short staff whose paper darkens from 246 at the
    // left edge to 190 at the right: the histogram is nearly all paper, its
    // best split falls between greys of the paper and the global threshold
    // turned most of the page black. The staff's one-pixel lines are 85
    // greys below their paper, a head is black.
    const int nWidth = 900, nHeight = 400;
    auto paper = [](int x) { return 246 - 56 * x / (nWidth - 1); };
    auto line = [](int x, int y) { return x >= 100 && x < 400 && y >= 100 && y <= 148 && (y - 100) % 12 == 0; };
    auto head = [](int x, int y) { return x >= 200 && x < 214 && y >= 106 && y < 117; };
    ImagePtr pScan = MakeImage(kImageGrey, nWidth, nHeight, [&](int x, int y) {
        return head(x, y) ? 30 : line(x, y) ? paper(x) - 85 : paper(x);
    });
    SetXRes(pScan.get(), 300);
    SetYRes(pScan.get(), 300);
    const int nThreshold = ComputeGreyThreshold(pScan.get());
    ImagePtr pGlobal(NewImageDesc());
    ASSERT_EQ(ThresholdImage(pGlobal.get(), pScan.get(), nThreshold), kImageOk);
    ASSERT_GT(CountSet(pGlobal.get()), long(nWidth) * nHeight / 2) << "threshold " << nThreshold;

    ImagePtr pBilevel(NewImageDesc());
    ASSERT_EQ(ThresholdImageUnderPaper(pBilevel.get(), pScan.get(), nThreshold), kImageOk);
    EXPECT_EQ(GetXRes(pBilevel.get()), 300);
    long nLine = 0, nHead = 0, nPaper = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const bool bSet = PixelSet(pBilevel.get(), x, y);
            if (head(x, y))
                nHead += bSet;
            else if (line(x, y))
                nLine += bSet;
            else
                nPaper += bSet;
        }
    EXPECT_EQ(nLine, 5 * 300 - 14); // the head covers 14 pixels of the second line
    EXPECT_EQ(nHead, 14 * 11);
    EXPECT_EQ(nPaper, 0);

    // Where the paper is white the cap lies above any computed threshold:
    // the page is the global threshold's, bit for bit.
    ImagePtr pClean = MakeImage(kImageGrey, nWidth, nHeight, [&](int x, int y) {
        return head(x, y) ? 0 : line(x, y) ? 150 : 255;
    });
    SetXRes(pClean.get(), 300);
    ImagePtr pCleanGlobal(NewImageDesc()), pCleanUnder(NewImageDesc());
    const int nCleanThreshold = ComputeGreyThreshold(pClean.get());
    ASSERT_EQ(ThresholdImage(pCleanGlobal.get(), pClean.get(), nCleanThreshold), kImageOk);
    ASSERT_EQ(ThresholdImageUnderPaper(pCleanUnder.get(), pClean.get(), nCleanThreshold), kImageOk);
    for (int y = 0; y < nHeight; ++y)
        ASSERT_EQ(std::memcmp(GetImageRow(pCleanGlobal.get(), y), GetImageRow(pCleanUnder.get(), y),
                              std::size_t((nWidth + 7) / 8)),
                  0)
            << "row " << y;

    // Where no paper lies about an area it stays ink: a scanner's black
    // border an inch wide beside the paper, and a page that is all ink.
    ImagePtr pBordered = MakeImage(kImageGrey, nWidth, nHeight, [&](int x, int) { return x < 300 ? 12 : 240; });
    SetXRes(pBordered.get(), 300);
    ImagePtr pBorderedUnder(NewImageDesc());
    ASSERT_EQ(ThresholdImageUnderPaper(pBorderedUnder.get(), pBordered.get(), 128), kImageOk);
    EXPECT_TRUE(PixelSet(pBorderedUnder.get(), 0, 0));
    EXPECT_TRUE(PixelSet(pBorderedUnder.get(), 150, 200));
    EXPECT_FALSE(PixelSet(pBorderedUnder.get(), 600, 200));
    EXPECT_EQ(CountSet(pBorderedUnder.get()), 300L * nHeight);
    ImagePtr pBlack = MakeImage(kImageGrey, 64, 40, [](int, int) { return 0; });
    ImagePtr pBlackUnder(NewImageDesc());
    ASSERT_EQ(ThresholdImageUnderPaper(pBlackUnder.get(), pBlack.get(), ComputeGreyThreshold(pBlack.get())), kImageOk);
    EXPECT_EQ(CountSet(pBlackUnder.get()), 64L * 40);

    ImagePtr pRgb = MakeImage(kImageRgb, 2, 2, [](int, int) { return 0; });
    ImageDesc refused{};
    EXPECT_EQ(ThresholdImageUnderPaper(&refused, pRgb.get(), 128), kImageBadArgument);
}

TEST(ImageOpsTest, ThresholdInPlaceByType)
{
    for (int nType : {kImageGrey, kImageRgb, kImageRgb32, kImageTwoSample}) {
        ImagePtr pImage = MakeImage(nType, 9, 3, [nType](int x, int) {
            const int v = x < 3 ? 10 : 240;
            return nType == kImageGrey ? v : v | v << 8 | v << 16 | v << 24;
        });
        ASSERT_EQ(ThresholdInPlace(pImage.get(), 128), kImageOk) << nType;
        EXPECT_EQ(GetImageType(pImage.get()), kImageBilevel) << nType;
        EXPECT_EQ(GetImageRow(pImage.get(), 2)[0], 0xE0) << nType;
    }
    ImagePtr pBilevel = MakeBilevel(9, 3, [](int x, int) { return x == 4; });
    EXPECT_EQ(ThresholdInPlace(pBilevel.get(), 128), kImageOk);
    EXPECT_EQ(CountSet(pBilevel.get()), 3);
    ImagePtr pGrey4 = MakeImage(kImageGrey4, 9, 3, [](int, int) { return 0; });
    EXPECT_EQ(ThresholdInPlace(pGrey4.get(), 128), kImageFailed);
    EXPECT_EQ(ThresholdInPlace(nullptr, 128), kImageFailed);
}

TEST(ImageOpsTest, BinarizeImageMakesThePaperTheSetBits)
{
    // 10 % dark pixels: after thresholding fewer than half the bits are set,
    // so the page is inverted and the light pixels end as set bits.
    ImageDesc* pImage = MakeImage(kImageGrey, 40, 10, [](int x, int) { return x < 4 ? 0 : 230; }).release();
    ASSERT_EQ(BinarizeImage(&pImage, 128), kImageOk);
    EXPECT_EQ(GetImageType(pImage), kImageBilevel);
    EXPECT_FALSE(PixelSet(pImage, 0, 0));
    EXPECT_TRUE(PixelSet(pImage, 20, 5));
    EXPECT_DOUBLE_EQ(BlackRatio(pImage), 0.9);
    const RGBQUAD* pPalette = GetImagePalette(pImage);
    EXPECT_EQ(pPalette[0].rgbRed, 255);
    EXPECT_EQ(pPalette[1].rgbRed, 0);
    DeleteImage(pImage);

    // An image that is already bilevel is left exactly as it is.
    ImagePtr pBilevel = MakeBilevel(16, 4, [](int x, int) { return x < 2; });
    GetImagePalette(pBilevel.get())[0] = RGBQUAD{1, 2, 3, 0};
    ImageDesc* pRaw = pBilevel.get();
    ASSERT_EQ(BinarizeImage(&pRaw, 128), kImageOk);
    EXPECT_EQ(CountSet(pBilevel.get()), 8);
    EXPECT_EQ(GetImagePalette(pBilevel.get())[0].rgbGreen, 2);

    EXPECT_EQ(BinarizeImage(nullptr, 128), kImageFailed);
    ImageDesc* pNull = nullptr;
    EXPECT_EQ(BinarizeImage(&pNull, 128), kImageFailed);
}

TEST(ImageOpsTest, BinarizeDarkAsInkKeepsTheLightAsPaperHoweverMuchIsDark)
{
    // 90 % dark: the majority rule takes the dark for paper, the scan's rule
    // keeps it ink (clear bits in the paper-set form).
    for (const bool bScan : {false, true}) {
        ImageDesc* pImage = MakeImage(kImageGrey, 40, 10, [](int x, int) { return x < 36 ? 10 : 230; }).release();
        ASSERT_EQ(bScan ? BinarizeDarkAsInk(&pImage, 128) : BinarizeImage(&pImage, 128), kImageOk);
        EXPECT_EQ(GetImageType(pImage), kImageBilevel);
        EXPECT_EQ(PixelSet(pImage, 0, 0), !bScan) << bScan;
        EXPECT_DOUBLE_EQ(BlackRatio(pImage), bScan ? 0.1 : 0.9);
        EXPECT_EQ(GetImagePalette(pImage)[1].rgbRed, 0);
        DeleteImage(pImage);
    }
}

TEST(ImageOpsTest, BlackRatioCountsWholeBytesOfEachRow)
{
    // Width 12: only the first byte of each row counts.
    ImagePtr pImage = MakeBilevel(12, 2, [](int x, int) { return x < 2 || x >= 8; });
    EXPECT_DOUBLE_EQ(BlackRatio(pImage.get()), 2.0 / 8.0);
    // Narrower than 8 pixels: one byte.
    ImagePtr pNarrow = MakeBilevel(3, 1, [](int, int) { return true; });
    EXPECT_DOUBLE_EQ(BlackRatio(pNarrow.get()), 3.0 / 8.0);
}

TEST(ImageOpsTest, InvertComplementsBilevelAndGreyImagesOnly)
{
    ImagePtr pBilevel = MakeBilevel(5, 2, [](int x, int) { return x == 0; });
    ASSERT_EQ(Invert(pBilevel.get()), kImageOk);
    EXPECT_EQ(GetImageRow(pBilevel.get(), 0)[0], 0x7F);
    EXPECT_EQ(GetImageRow(pBilevel.get(), 0)[3], 0xFF) << "the padding is complemented too";

    ImagePtr pGrey = MakeImage(kImageGrey, 3, 1, [](int x, int) { return x * 100; });
    ASSERT_EQ(Invert(pGrey.get()), kImageOk);
    EXPECT_EQ(GetImageRow(pGrey.get(), 0)[2], 55);
    EXPECT_EQ(GetImageRow(pGrey.get(), 0)[3], 0) << "only the pixels of a grey row";

    ImagePtr pRgb = MakeImage(kImageRgb, 2, 1, [](int, int) { return 0x102030; });
    EXPECT_EQ(Invert(pRgb.get()), kImageBadArgument);
    EXPECT_EQ(GetImageRow(pRgb.get(), 0)[0], 0x30);
    EXPECT_EQ(InvertImage(pRgb.get()), kImageOk);
    EXPECT_EQ(InvertImage(static_cast<ImageDesc*>(nullptr)), kImageFailed);
    EXPECT_EQ(InvertImage(static_cast<ImageDesc**>(nullptr)), kImageFailed);
}

TEST(ImageOpsTest, CropImageCutsClipsAndPlaces)
{
    // Ink on the diagonal of a 20 x 10 bilevel page.
    ImagePtr pPage = MakeBilevel(20, 10, [](int x, int y) { return x == y + 3; });
    SetXRes(pPage.get(), 400);
    ImagePtr pCrop(CropImage(pPage.get(), 5, 2, 6, 4));
    ASSERT_TRUE(pCrop);
    EXPECT_EQ(GetImageWidth(pCrop.get()), 6);
    EXPECT_EQ(GetImageHeight(pCrop.get()), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelSet(pCrop.get(), x, y), x + 5 == y + 2 + 3) << x << "," << y;
    EXPECT_EQ(GetImageRow(pCrop.get(), 0)[0] & 0x03, 0) << "bits beyond the width stay clear";
    EXPECT_DOUBLE_EQ(pCrop->originX, -5.0);
    EXPECT_DOUBLE_EQ(pCrop->originY, -2.0);
    EXPECT_EQ(GetXRes(pCrop.get()), 400);

    // Past the right edge: clipped.
    ImagePtr pClipped(CropImage(pPage.get(), 15, 0, 50, 3));
    ASSERT_TRUE(pClipped);
    EXPECT_EQ(GetImageWidth(pClipped.get()), 5);
    // Starting beyond the image: nothing.
    EXPECT_EQ(CropImage(pPage.get(), 25, 0, 5, 5), nullptr);
    EXPECT_EQ(CropImage(pPage.get(), -1, 0, 5, 5), nullptr);

    ImagePtr pRgb = MakeImage(kImageRgb, 4, 3, [](int x, int y) { return x + 16 * y; });
    ImagePtr pRgbCrop(CropImage(pRgb.get(), 1, 1, 2, 2));
    ASSERT_TRUE(pRgbCrop);
    EXPECT_EQ(GetImageRow(pRgbCrop.get(), 1)[3], 2 + 16 * 2);

    ImageDesc refused{};
    EXPECT_EQ(ExtractImageRect(&refused, pPage.get(), 0, 0, 21, 1), kImageBadArgument);
    EXPECT_EQ(ExtractImageRect(&refused, pPage.get(), 0, 0, 0, 1), kImageBadArgument);
    ImagePtr pGrey4 = MakeImage(kImageGrey4, 4, 3, [](int, int) { return 0; });
    EXPECT_EQ(ExtractImageRect(&refused, pGrey4.get(), 0, 0, 1, 1), kImageBadArgument);
}

TEST(ImageOpsTest, SetPixelRunFillsARectangleOfABilevelImage)
{
    ImagePtr pImage = MakeBilevel(30, 5, [](int, int) { return false; });
    ASSERT_EQ(SetPixelRun(pImage.get(), 3, 1, 22, 2, 1), kImageOk);
    EXPECT_EQ(CountSet(pImage.get()), 44);
    EXPECT_TRUE(PixelSet(pImage.get(), 3, 1));
    EXPECT_TRUE(PixelSet(pImage.get(), 24, 2));
    EXPECT_FALSE(PixelSet(pImage.get(), 25, 2));
    ASSERT_EQ(SetPixelRun(pImage.get(), 10, 0, 5, 5, 0), kImageOk);
    EXPECT_EQ(CountSet(pImage.get()), 34);
    ImagePtr pGrey = MakeImage(kImageGrey, 3, 3, [](int, int) { return 0; });
    EXPECT_EQ(SetPixelRun(pGrey.get(), 0, 0, 1, 1, 1), kImageFailed);
}

TEST(ImageOpsTest, ImageToCImgCopiesRowsFromTheTop)
{
    ImagePtr pGrey = MakeImage(kImageGrey, 5, 3, [](int x, int y) { return x + 10 * y; });
    const cimg_library::CImg<unsigned char> picture = ImageToCImg(pGrey.get());
    ASSERT_EQ(picture.width(), 5);
    ASSERT_EQ(picture.height(), 3);
    EXPECT_EQ(picture(4, 0), 4);
    EXPECT_EQ(picture(1, 2), 21);
}

} // namespace
} // namespace qv
