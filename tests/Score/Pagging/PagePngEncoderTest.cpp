// The PNG encoder of exported pages: pages in grey and in colour, one after
// another through one encoder, read back by Qt's PNG reader with every pixel
// and the colour type they were written with; and the page made white again
// for the next one.

#include "Score/Pagging/PageExport.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr int kWidth = 203;
constexpr int kHeight = 700;

// A page of an odd width (its last block of pixels is short), tall enough
// for its rows to reach the compressor in several batches, with grey ink: an
// antialiased slanted line, a hairline along the right edge and a dot in the
// bottom right corner.
QImage GreyPage()
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawLine(QPointF(10, 20), QPointF(190, 60));
    painter.fillRect(QRect(kWidth - 1, 0, 1, kHeight), QColor(128, 128, 128));
    painter.fillRect(QRect(kWidth - 3, kHeight - 2, 2, 2), Qt::black);
    return page;
}

QImage WhitePage(int nWidth, int nHeight)
{
    QImage page(nWidth, nHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

QImage WithColourAt(QImage page, int x, int y)
{
    page.setPixel(x, y, qRgb(200, 30, 30));
    return page;
}

// The colour type of a PNG stream: 0 grey, 2 red green blue.
int ColourType(const QByteArray& png)
{
    return png.size() > 25 ? int(uchar(png.at(25))) : -1;
}

TEST(PagePngEncoder, PagesOneAfterAnotherReadBackAsDrawnInTheirOwnKind)
{
    const struct {
        const char* name;
        QImage page;
        int colourType;
    } pages[] = {
        {"grey", GreyPage(), 0},
        {"colour in the first row", WithColourAt(GreyPage(), 5, 0), 2},
        {"grey after a page in colour", GreyPage(), 0},
        // Found only in the last batch of rows: the grey rows already
        // compressed are written again in colour.
        {"colour in the last pixel", WithColourAt(GreyPage(), kWidth - 1, kHeight - 1), 2},
        {"white paper", WhitePage(64, 64), 0},
    };
    CPagePngEncoder encoder;
    QByteArray png;
    for (const auto& row : pages) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(encoder.Encode(row.page, &png));
        EXPECT_EQ(ColourType(png), row.colourType);
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), row.page);
    }
    EXPECT_FALSE(encoder.Encode(QImage(), &png));
    EXPECT_TRUE(png.isEmpty());
}

TEST(PagePngEncoder, WhitenLeavesWhitePaperForTheNextPage)
{
    CPagePngEncoder encoder;
    QByteArray png;
    QImage page = WithColourAt(GreyPage(), 100, 100);
    ASSERT_TRUE(encoder.Encode(page, &png));
    encoder.Whiten(&page);
    EXPECT_EQ(page, WhitePage(kWidth, kHeight));

    // Ink where the page last encoded had none: after a page of another size,
    // or an image that could not be encoded, the whole page is filled.
    QImage other = GreyPage().copy(0, 0, 150, kHeight);
    other.setPixel(140, 400, qRgb(0, 0, 0));
    encoder.Whiten(&other);
    EXPECT_EQ(other, WhitePage(150, kHeight));
    page = GreyPage();
    ASSERT_TRUE(encoder.Encode(page, &png));
    EXPECT_FALSE(encoder.Encode(QImage(), &png));
    page.setPixel(100, 400, qRgb(0, 0, 0));
    encoder.Whiten(&page);
    EXPECT_EQ(page, WhitePage(kWidth, kHeight));
}

} // namespace
} // namespace qv
