// Qt images made images of the library: type by depth, rows bottom-up, the
// resolution, the inversion of a bilevel image whose colour 0 is the darker,
// and the depths that have no type.
#include "Image/QImageConversion.h"

#include "Image/ImageDesc.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <memory>

namespace qv {
namespace {

struct DeleteConvertedImage {
    void operator()(ImageDesc* pImage) const { DeleteImage(pImage); }
};
using ConvertedImage = std::unique_ptr<ImageDesc, DeleteConvertedImage>;

// Runs one table of formats through ImageFromQImage; a bit count of 0 marks a format that must
// give null instead of an image.
TEST(QImageConversion, DepthsGiveTheirImageTypesAndOtherDepthsFail)
{
    const struct {
        QImage::Format format;
        int nBitCount; // 0: no image
    } kDepths[] = {
        {QImage::Format_Mono, 1},   {QImage::Format_Indexed8, 8}, {QImage::Format_RGB16, 16},
        {QImage::Format_RGB888, 24}, {QImage::Format_RGB32, 32},  {QImage::Format_RGBA64, 0},
    };
    for (const auto& depth : kDepths) {
        QImage image(5, 3, depth.format);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(0);
        ConvertedImage pImage(ImageFromQImage(&image));
        if (depth.nBitCount == 0) {
            EXPECT_EQ(pImage, nullptr) << depth.format;
            // There is no image to look into here, so the checks below must be skipped.
            continue;
        }
        ASSERT_NE(pImage, nullptr) << depth.format;
        EXPECT_EQ(pImage->dib->biBitCount, depth.nBitCount);
        EXPECT_EQ(GetImageWidth(pImage.get()), 5);
        EXPECT_EQ(GetImageHeight(pImage.get()), 3);
    }
    EXPECT_EQ(FillImageFromQImage(nullptr, nullptr), -1);
}

TEST(QImageConversion, ThePalettedImageKeepsItsIndexesAndTheDefaultPalette)
{
    QImage image(4, 1, QImage::Format_Indexed8);
    // Black comes first, the order that gets a bilevel image inverted, so index 1 coming through
    // as 1 shows that 8-bit data is left alone.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    ConvertedImage pImage(ImageFromQImage(&image));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(GetImageRow(pImage.get(), 0)[0], 1) << "an 8-bit image is never inverted";
    // In a bitmap header 0 colours used means the full 256 at this depth, so both spellings pass;
    // the two entries set above must not become the count.
    EXPECT_EQ(pImage->dib->biClrUsed == 0 ? 256u : pImage->dib->biClrUsed, 256u);
}

// Draws the same picture under both colour orders. With black first the top row is index 0 and has
// to be flipped to 0xFF; with white first it is index 1, already 0xFF, and has to stay.
TEST(QImageConversion, ABilevelImageWithBlackFirstIsInvertedSoASetBitIsBlack)
{
    for (bool bBlackFirst : {true, false}) {
        QImage image(8, 2, QImage::Format_Mono);
        const QRgb black = qRgb(0, 0, 0);
        const QRgb white = qRgb(255, 255, 255);
        image.setColorTable(bBlackFirst ? QList<QRgb>{black, white} : QList<QRgb>{white, black});
        // The top row black, the bottom row white.
        const uint nBlackIndex = bBlackFirst ? 0 : 1;
        for (int x = 0; x < 8; ++x) {
            // On an indexed format setPixel takes a colour table index, not a colour. Eight pixels
            // fill one byte exactly, so the checks can compare whole bytes.
            image.setPixel(x, 0, nBlackIndex);
            image.setPixel(x, 1, 1 - nBlackIndex);
        }
        ConvertedImage pImage(ImageFromQImage(&image));
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(GetImageRow(pImage.get(), 0)[0], 0xFF) << "black is set bits, blackFirst " << bBlackFirst;
        EXPECT_EQ(GetImageRow(pImage.get(), 1)[0], 0x00) << bBlackFirst;
    }
}

TEST(QImageConversion, RowsAreStoredBottomUpWithTheImagesResolution)
{
    QImage image(3, 2, QImage::Format_RGB32);
    // Only column 0 is given a colour; the other pixels stay undefined and are not checked.
    image.setPixel(0, 0, qRgb(10, 20, 30));  // top row
    image.setPixel(0, 1, qRgb(40, 50, 60));  // bottom row
    // 11811 dots per metre is about 300 per inch. The header counts per metre too, so the number
    // must arrive unchanged.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    ConvertedImage pImage(ImageFromQImage(&image));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(GetImageType(pImage.get()), kImageRgb32);
    // The first stored row is the image's bottom row: blue, green, red.
    EXPECT_EQ(pImage->bits[0], 60);
    EXPECT_EQ(pImage->bits[1], 50);
    EXPECT_EQ(pImage->bits[2], 40);
    // GetImageRow counts from the top, so its row 0 holds the blue 30 of the top pixel, while bits
    // starts with the bottom row's 60.
    EXPECT_EQ(GetImageRow(pImage.get(), 0)[0], 30);
    EXPECT_EQ(pImage->dib->biXPelsPerMeter, 11811);
    EXPECT_EQ(pImage->dib->biYPelsPerMeter, 11811);
}

} // namespace
} // namespace qv
