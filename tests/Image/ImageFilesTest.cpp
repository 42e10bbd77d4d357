#include "Image/ImageFiles.h"

#include "Image/ImageLibReport.h"
#include "ImageTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace qv::testing;

// A page picture as exports and screen captures make them: white paper,
// one black bar from (20, 10) to (59, 14), at 300 dots per inch.
QByteArray PagePng(QImage::Format format)
{
    QImage grey(80, 40, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    QPainter painter(&grey);
    painter.fillRect(20, 10, 40, 5, Qt::black);
    painter.end();
    QImage page = grey.convertToFormat(format);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

class ImageFilesTest : public ::testing::Test {
protected:
    std::string Write(const char* pszName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(QString::fromLatin1(pszName));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath.toStdString();
    }
    QTemporaryDir m_dir;
};

// Grey, colour and bilevel pictures are one page, made bilevel as a grey
// scan is: the bar black, the paper white, the resolution the file's.
TEST_F(ImageFilesTest, APngFileIsOnePageMadeBilevel)
{
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB32, QImage::Format_Mono}) {
        SCOPED_TRACE(int(format));
        const std::string strPath = Write("page.png", PagePng(format));
        int nCount = -1;
        EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageOk);
        EXPECT_EQ(nCount, 1);
        const ImagePtr pPage(LoadImagePageBinarized(strPath.c_str(), 1, &nCount, 0));
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(nCount, 1);
        EXPECT_EQ(GetImageType(pPage.get()), kImageBilevel);
        EXPECT_EQ(GetImageWidth(pPage.get()), 80);
        EXPECT_EQ(GetImageHeight(pPage.get()), 40);
        EXPECT_EQ(GetXRes(pPage.get()), 300);
        EXPECT_EQ(CountSet(pPage.get()), 40 * 5);
        EXPECT_TRUE(PixelSet(pPage.get(), 20, 10));
        EXPECT_TRUE(PixelSet(pPage.get(), 59, 14));
        EXPECT_FALSE(PixelSet(pPage.get(), 19, 10));
        EXPECT_FALSE(PixelSet(pPage.get(), 20, 15));
        EXPECT_EQ(LoadImagePageBinarized(strPath.c_str(), 2, &nCount, 0), nullptr);
        // As stored, for the image editor: grey.
        const ShellPtr pStored(LoadImagePages(strPath.c_str(), nullptr));
        ASSERT_NE(pStored, nullptr);
        ASSERT_EQ(pStored->count, 1);
        EXPECT_EQ(GetImageType(GetShellImage(pStored.get(), 0)), kImageGrey);
    }
}

// A damaged picture is no page, and nothing is said about it on standard
// error, which a command line's user reads.
TEST_F(ImageFilesTest, ADamagedPngFileIsRefusedSilently)
{
    const QByteArray whole = PagePng(QImage::Format_Grayscale8);
    QByteArray flipped = whole;
    flipped[flipped.indexOf("IDAT") + 6] = char(flipped[flipped.indexOf("IDAT") + 6] ^ 0x40);
    const struct {
        const char* pszName;
        QByteArray bytes;
    } cases[] = {
        {"signature.png", whole.left(8)},
        {"half.png", whole.left(whole.size() / 2)},
        {"no-end.png", whole.left(whole.size() - 12)},
        {"flipped.png", flipped},
        {"huge-chunk.png", whole.left(8) + QByteArray("\x7f\xff\xff\xffIHDR", 8) + whole.mid(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = Write(c.pszName, c.bytes);
        ::testing::internal::CaptureStderr();
        int nCount = -1;
        EXPECT_EQ(CountImagePages(strPath.c_str(), &nCount), kImageFailed);
        EXPECT_EQ(nCount, 0);
        EXPECT_EQ(LoadImagePageBinarized(strPath.c_str(), 1, &nCount, 0), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
} // namespace qv
