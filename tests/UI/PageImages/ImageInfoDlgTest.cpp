// The Image Info dialog of a page: file names split into folder, title and
// type, size and resolution in the three units, the depth of a grey page
// shown beside its bilevel preview, and the preview's reduction.
#include "Image/ImageFiles.h"
#include "UI/PageImages/ImageInfoDlg.h"
#include "UI/PageImages/PreviewWnd.h"

#include "Image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv::testing {
namespace {

QString InfoLabelText(QWidget& dialog, const char* pszLabel)
{
    auto* pLabel = dialog.findChild<QLabel*>(pszLabel);
    return pLabel != nullptr ? pLabel->text() : QString("(no %1)").arg(pszLabel);
}

TEST(ImageInfoDlgTest, ThePathSplitsIntoFolderTitleAndType)
{
    const struct {
        const char* pszPath;
        const char* pszFolder;
        const char* pszTitle;
        const char* pszType;
    } cases[] = {
        {"scores/page.tif", "scores", "page", "TIF"},
        {"page", "", "page", ""},
        {"/home/a.b/scan.Tiff", "/home/a.b", "scan", "TIFF"},
        {"/page.bmp", "", "/page", "BMP"},
        {"scores/.tif", "scores", ".tif", ""},
    };
    for (const auto& c : cases) {
        CImageInfoDlg dialog;
        dialog.SetFile(c.pszPath, 3);
        EXPECT_EQ(dialog.m_strFolder, CString(c.pszFolder)) << c.pszPath;
        EXPECT_EQ(dialog.m_strTitle, CString(c.pszTitle)) << c.pszPath;
        EXPECT_EQ(dialog.m_strType, CString(c.pszType)) << c.pszPath;
        EXPECT_EQ(dialog.m_nPage, 3);
    }
}

TEST(ImageInfoDlgTest, AGreyPageShowsItsDepthAndItsSizeInPixelsInchesAndMillimetres)
{
    // An A4 page at 300 dpi, stored as 11811 pixels per metre, with a dark
    // band for the preview.
    ImagePtr pPage = MakeImage(kImageGrey, 2480, 3508, [](int, int y) { return y > 1000 && y < 1400 ? 30 : 230; });
    SetXPelsPerMeter(pPage.get(), 11811);
    SetYPelsPerMeter(pPage.get(), 11811);
    bool bChecked = false;
    QTimer::singleShot(0, [&bChecked] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), "Image Info");
        EXPECT_EQ(InfoLabelText(*pDialog, "labelTitle"), "page");
        EXPECT_EQ(InfoLabelText(*pDialog, "labelPage"), "2");
        EXPECT_EQ(InfoLabelText(*pDialog, "labelType"), "TIF");
        EXPECT_EQ(InfoLabelText(*pDialog, "labelFolder"), "scores");
        EXPECT_EQ(InfoLabelText(*pDialog, "labelBitsPerPixel"), "8");
        const struct {
            const char* pszRadio;
            QStringList values; // width, unit, height, x and y resolution, unit
        } units[] = {
            {"radioButtonPixel", {"2480", "pixels", "3508", "300", "300", "dpi"}},
            {"radioButtonInch", {"8.3", "inches", "11.7", "300", "300", "dpi"}},
            {"radioButtonMilimeter", {"210", "mm", "297", "12", "12", "dpmm"}},
        };
        for (const auto& unit : units) {
            auto* pRadio = pDialog->findChild<QRadioButton*>(unit.pszRadio);
            ASSERT_NE(pRadio, nullptr);
            pRadio->click();
            const QStringList shown{InfoLabelText(*pDialog, "labelWidth"),
                                    InfoLabelText(*pDialog, "labelWidthUnit"),
                                    InfoLabelText(*pDialog, "labelHeight"),
                                    InfoLabelText(*pDialog, "labelHorizontalResolution"),
                                    InfoLabelText(*pDialog, "labelVerticalResolution"),
                                    InfoLabelText(*pDialog, "labelVerticalResolutionUnit")};
            EXPECT_EQ(shown, unit.values) << unit.pszRadio;
            EXPECT_EQ(InfoLabelText(*pDialog, "labelHeightUnit"), unit.values[1]);
        }
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        EXPECT_TRUE(pDialog->grab().save(strFolder + "/ImageInfoDlgTest-GreyPage.png"));
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        bChecked = true;
    });
    EXPECT_TRUE(ShowPageInfo(pPage.get(), "scores/page.tif", 2));
    EXPECT_TRUE(bChecked);
}

TEST(ImageInfoDlgTest, AMissingFileOrPageShowsNothing)
{
    bool bShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&bShown] {
        if (QWidget* pDialog = QApplication::activeModalWidget()) {
            bShown = true;
            pDialog->close();
        }
    });
    watch.start(5);
    ScratchFolder folder;
    const std::string path = folder.Path("one.tif");
    ImagePtr pPage = MakeBilevel(64, 16, [](int x, int) { return x < 8; });
    const ImageDesc* pages[] = {pPage.get()};
    ASSERT_EQ(SaveImagesAs(path.c_str(), pages, 1, kFormatTiffG4), kImageOk);
    ShowImageInfo("", 0);
    ShowImageInfo(folder.Path("missing.tif").c_str(), 0);
    ShowImageInfo(path.c_str(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bShown);
}

TEST(PreviewWndTest, ThePageIsReducedByTheSmallestWholeFactorThatFits)
{
    const struct {
        int nWidth;
        int nHeight;
        int nFactor;
    } cases[] = {
        {200, 300, 1},  // smaller than the control
        {750, 480, 3},  // 2.5 times as wide, 1.2 times as high
        {600, 1200, 3}, // the height limits
        {2480, 3508, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewFactor(c.nWidth, c.nHeight, 300, 400), c.nFactor) << c.nWidth << "x" << c.nHeight;
}

TEST(PreviewWndTest, InkBecomesGreyByItsShareOfTheBlockAndABlankPageStaysWhite)
{
    int nWidth = 0;
    int nHeight = 0;
    ImagePtr pBlank = MakeBilevel(40, 20, [](int, int) { return false; });
    const std::vector<BYTE> blank = BuildPreviewPicture(pBlank.get(), 4, &nWidth, &nHeight);
    EXPECT_EQ(nWidth, 10);
    EXPECT_EQ(nHeight, 5);
    EXPECT_EQ(blank, std::vector<BYTE>(50, 255));
    // Block 0 full, block 1 a quarter inked, block 2 empty: black, a light
    // grey spread darker by the tone curve, white.
    ImagePtr pPage = MakeBilevel(12, 4, [](int x, int y) { return x < 4 || (x >= 4 && x < 6 && y < 2); });
    const std::vector<BYTE> picture = BuildPreviewPicture(pPage.get(), 4, &nWidth, &nHeight);
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_EQ(picture[0], 0);
    const double dShare = 1.0 - (4 * 255 / 16) / 255.0;
    EXPECT_EQ(picture[1], 255 - int(255 * (1 - dShare * dShare)));
    EXPECT_EQ(picture[2], 255);
}

// A holder's page (paper as set bits) of 400 x 320 pixels: a black border
// 16 pixels wide all round, as a scanner's lid leaves it, and hatched music
// from (96, 100) to (300, 180).
ImagePtr MakeBorderedPage(bool bBorder)
{
    return MakeBilevel(400, 320, [bBorder](int x, int y) {
        const bool bInBorder = bBorder && (x < 16 || x >= 384 || y < 16 || y >= 304);
        const bool bMusic = x >= 96 && x <= 300 && y >= 100 && y <= 180 && (x + y) % 3 == 0;
        return !(bInBorder || bMusic);
    });
}

TEST(PreviewWndTest, TheContentSearchSkipsTheBorderAndABlankPageHasNoContent)
{
    ImagePtr pBlank = MakeBilevel(400, 320, [](int, int) { return true; });
    EXPECT_TRUE(FindPageContent(pBlank.get()).IsRectEmpty());
    // Each search takes columns in steps of 8 and the seventh row of the
    // first and last runs of content rows; a second search follows a first
    // that moved. The first search on the bordered page only gets inside the
    // border (its rows and columns are all ink), the second finds the music;
    // without the border the second search tightens the music once more.
    // Then a margin of 320 / 32 all round.
    const struct {
        bool bBorder;
        CRect rcExpected;
    } cases[] = {
        {true, CRect(96 - 10, 106 - 10, 296 + 10, 174 + 10)},
        {false, CRect(96 - 10, 112 - 10, 288 + 10, 167 + 10)},
    };
    for (const auto& c : cases) {
        ImagePtr pPage = MakeBorderedPage(c.bBorder);
        EXPECT_EQ(FindPageContent(pPage.get()), c.rcExpected) << "border " << c.bBorder;
    }
}

TEST(PreviewWndTest, AHolderPageIsShownAndItsKeptCopyGivesTheContentInPictureCoordinates)
{
    QWidget parent;
    CPreviewWnd preview;
    ASSERT_TRUE(preview.Create("", SS_LEFT, CRect(0, 0, 100, 100), nullptr));
    preview.GetSafeHwnd()->setParent(&parent);
    preview.GetSafeHwnd()->resize(100, 100);
    CRect rcContent;
    EXPECT_FALSE(preview.FindContentRect(&rcContent)) << "nothing kept yet";

    ImagePtr pPage = MakeBorderedPage(true);
    ASSERT_TRUE(preview.SetImageHandle(pPage.get(), TRUE));
    EXPECT_EQ(preview.GetFactor(), 4);
    EXPECT_EQ(preview.GetPictureSize(), CSize(100, 80));
    ASSERT_TRUE(preview.FindContentRect(&rcContent));
    EXPECT_EQ(rcContent, CRect(86 / 4, 96 / 4, 306 / 4, 184 / 4));
    // The page is still the caller's, its pixels untouched.
    EXPECT_TRUE(PixelSet(pPage.get(), 50, 50));
    EXPECT_FALSE(PixelSet(pPage.get(), 5, 5));

    // The holder's paper is white: the border's blocks are black, the
    // paper's white. A label preview carries the picture as its pixmap.
    auto* pLabel = qobject_cast<QLabel*>(preview.GetSafeHwnd());
    ASSERT_NE(pLabel, nullptr);
    const QImage picture = pLabel->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(100, 80));
    EXPECT_EQ(qGray(picture.pixel(1, 1)), 0);
    EXPECT_EQ(qGray(picture.pixel(10, 10)), 255);

    // A grey page is not shown, nor a missing file; the kept copy stays.
    ImagePtr pGrey = MakeImage(kImageGrey, 40, 40, [](int, int) { return 200; });
    EXPECT_FALSE(preview.SetImageHandle(pGrey.get(), FALSE));
    EXPECT_FALSE(preview.HasPicture());
    EXPECT_TRUE(pLabel->pixmap().isNull());
    EXPECT_FALSE(preview.ShowFilePage("/nonexistent/page.tif", 1));
    EXPECT_TRUE(preview.FindContentRect(&rcContent));
}

} // namespace
} // namespace qv::testing
