// The image editor's window as the user meets it: a page file opened into a
// frame with its view, pages turned and zoomed, edits undone, the pages
// saved in the format chosen, and what shows when a file cannot be opened or
// saved.
#include "ImageDocFixture.h"

#include "Ids/CommandIds.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageFrame.h"
#include "ImageEditor/ImageView.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/IO/FullDiskSandbox.h"
#include "Mac/MacMFC/MDITestKit.h"
#include "MissingPrerequisite.h"
#include "UI/MultiExtDocTemplate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

class ImageDocTest : public ImageDocFixture {};

TEST_F(ImageDocTest, AThreePageTiffOpensOnItsFirstPageAndTheUserTurnsAndZoomsThePages)
{
    CImageDoc* pDocument = Open(ThreePageTiff());
    ASSERT_NE(pDocument, nullptr);
    CImageView* pView = ViewOf(pDocument);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pDocument->GetPageCount(), 3);
    EXPECT_EQ(pDocument->GetCurrentPageIndex(), 0);
    EXPECT_EQ(pDocument->GetFormat(), kFormatTiffG4);
    EXPECT_FALSE(pDocument->IsModified());
    // The frame's activation asks for the image editor's menus.
    ASSERT_FALSE(m_pMainFrame->m_menuBars.empty());
    EXPECT_EQ(m_pMainFrame->m_menuBars.back(), 130u);
    EXPECT_EQ(Pane(pView, kImagePanePage), " Page 1 / 3");
    EXPECT_EQ(Pane(pView, kImagePaneSize), "300x400");
    EXPECT_EQ(Pane(pView, kImagePaneZoom), "33%");
    EXPECT_EQ(pView->GetZoomedPageSize(), CSize(99, 132));
    EXPECT_FALSE(pView->WasConversionOffered());

    pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
    ProcessPendingEvents();
    KeepScreenshot("ImageDocTest-FirstPage");

    pDocument->OnNextPage();
    pDocument->OnNextPage();
    EXPECT_EQ(pDocument->GetCurrentPageIndex(), 2);
    EXPECT_EQ(Pane(pView, kImagePanePage), " Page 3 / 3");
    EXPECT_EQ(Pane(pView, kImagePaneSize), "340x400");
    // There is no fourth page.
    pDocument->OnNextPage();
    EXPECT_EQ(pDocument->GetCurrentPageIndex(), 2);
    pDocument->OnPrevPage();
    EXPECT_EQ(pDocument->GetCurrentPageIndex(), 1);

    // The zoom commands, the keypad and the wheel reach 8 % and 400 % and stop there.
    pView->OnZoom(ID_ZOOM_100);
    EXPECT_EQ(Pane(pView, kImagePaneZoom), "100%");
    EXPECT_EQ(pView->GetZoomedPageSize(), CSize(320, 400));
    for (int i = 0; i < 3; ++i)
        pView->OnKeyDown(0x6B, 1, 0);
    EXPECT_EQ(Pane(pView, kImagePaneZoom), "400%");
    EXPECT_EQ(pView->GetZoomedPageSize(), CSize(1280, 1600));
    ProcessPendingEvents();
    EXPECT_EQ(pView->GetDeviceScrollPosition(), CPoint(0, 0));
    // The arrow keys scroll down and to the right.
    pView->OnKeyDown(0x28, 1, 0);
    pView->OnKeyDown(0x27, 1, 0);
    ProcessPendingEvents();
    EXPECT_GT(pView->GetDeviceScrollPosition().x, 0);
    EXPECT_GT(pView->GetDeviceScrollPosition().y, 0);
    KeepScreenshot("ImageDocTest-SecondPageAt400");
    for (int i = 0; i < 15; ++i)
        pView->OnMouseWheel(MK_CONTROL, -120, CPoint(10, 10));
    EXPECT_EQ(pView->GetZoomIndex(), 0);
    EXPECT_EQ(Pane(pView, kImagePaneZoom), "8%");
    EXPECT_FALSE(pDocument->IsModified());
}

TEST_F(ImageDocTest, RotateLeftTurnsBilevelAndGreyPagesAlikeAndUndoRedoSwapTheWholePage)
{
    ImagePtr pBilevel = MarkedPage(60, 40);
    ImagePtr pGrey = MakeImage(kImageGrey, 60, 40, [](int x, int y) { return x < 20 || (y > 10 && y < 13) ? 0 : 255; });
    const ImageDesc* images[] = {pBilevel.get(), pGrey.get()};
    const std::string path = Path("two.tif");
    ASSERT_EQ(SaveImagesAs(path.c_str(), images, 2, kFormatTiffPackBits), kImageOk);
    CImageDoc* pDocument = Open(path);
    ASSERT_NE(pDocument, nullptr);
    ASSERT_EQ(pDocument->GetPageCount(), 2);

    // Turned left, the bar down the left edge lies along the bottom.
    const auto expectTurnedLeft = [](const ImageDesc* pPage) {
        ASSERT_EQ(GetImageWidth(pPage), 40);
        ASSERT_EQ(GetImageHeight(pPage), 60);
        ImagePtr pBits(NewImageDesc());
        if (GetImageType(pPage) == kImageBilevel)
            ASSERT_EQ(CopyImage(pBits.get(), pPage), kImageOk);
        else
            ASSERT_EQ(ThresholdImage(pBits.get(), pPage, 128), kImageOk);
        EXPECT_TRUE(PixelSet(pBits.get(), 5, 59));
        EXPECT_TRUE(PixelSet(pBits.get(), 35, 45));
        EXPECT_FALSE(PixelSet(pBits.get(), 5, 5));
    };
    pDocument->OnRotate(ID_ROTATE_LEFT);
    expectTurnedLeft(pDocument->GetCurrentPage());
    EXPECT_TRUE(pDocument->IsModified());
    pDocument->OnNextPage();
    pDocument->OnRotate(ID_ROTATE_LEFT);
    expectTurnedLeft(pDocument->GetCurrentPage());

    // Undo gives back the page as it was, Redo the turned one; one level each.
    pDocument->OnUndo();
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 60);
    EXPECT_FALSE(pDocument->HasUndo());
    pDocument->OnUndo();
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 60);
    pDocument->OnRedo();
    expectTurnedLeft(pDocument->GetCurrentPage());
    // Right undoes left.
    pDocument->OnRotate(ID_ROTATE_RIGHT);
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 60);
    EXPECT_EQ(GetImageHeight(pDocument->GetCurrentPage()), 40);
    // Turned a little within its own size (as the deskew tool turns it), the
    // grey page keeps its size: its last column and row stay.
    ASSERT_TRUE(pDocument->RotatePage(0.05, FALSE, TRUE));
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 60);
    EXPECT_EQ(GetImageHeight(pDocument->GetCurrentPage()), 40);
}

TEST_F(ImageDocTest, WhenThePageCannotBeKeptForUndoNothingChanges)
{
    // A tall narrow bilevel page: its rows are padded to 32 bits, so turned
    // on its side it takes half the memory. The limit lets the turn be made
    // but not the copy kept for undo.
    const std::string path = Path("narrow.tif");
    ImagePtr pPage = MakeBilevel(33, 1000, [](int x, int) { return x < 3; });
    ASSERT_EQ(SaveImage(path.c_str(), pPage.get(), kFormatTiffG4), kImageOk);
    CImageDoc* pDocument = Open(path);
    ASSERT_NE(pDocument, nullptr);
    const std::size_t nLimit = GetImageMemoryLimit();
    SetImageMemoryLimit(6000);
    pDocument->OnRotate(ID_ROTATE_LEFT);
    const bool bSelected = pDocument->SelectRect(CRect(0, 0, 20, 20));
    const bool bDeskewed = pDocument->DeskewByLine(CPoint(0, 0), CPoint(20, 1));
    SetImageMemoryLimit(nLimit);
    EXPECT_EQ(GetImageWidth(pDocument->GetCurrentPage()), 33);
    EXPECT_EQ(GetImageHeight(pDocument->GetCurrentPage()), 1000);
    EXPECT_FALSE(bSelected);
    EXPECT_FALSE(bDeskewed);
    EXPECT_FALSE(pDocument->IsModified());
    EXPECT_FALSE(pDocument->HasUndo());
}

TEST_F(ImageDocTest, ConvertToBlackAndWhitePreviewsThenThresholdsEveryPageInOneUndoStep)
{
    ImagePtr pGrey = MakeImage(kImageGrey, 160, 120, [](int x, int y) { return x < 10 ? 20 : 230 - (x + y) / 2; });
    const ImageDesc* images[] = {pGrey.get(), pGrey.get()};
    const std::string path = Path("grey.tif");
    ASSERT_EQ(SaveImagesAs(path.c_str(), images, 2, kFormatTiffPackBits), kImageOk);
    CImageDoc* pDocument = Open(path);
    ASSERT_NE(pDocument, nullptr);

    // The user previews, then applies the threshold to all pages.
    std::vector<bool> bilevelWhileAsked;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || pDialog->objectName() != "CThresholdDlg")
            return;
        bilevelWhileAsked.push_back(pDocument->IsCurrentPageBilevel());
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>("buttonBox");
        if (bilevelWhileAsked.size() == 1) {
            pButtons->button(QDialogButtonBox::Apply)->click();
        } else {
            // The page behind the dialog shows the threshold previewed.
            KeepScreenshot("ImageDocTest-ThresholdPreview");
            pDialog->grab().save(QCoreApplication::applicationDirPath() + "/../artefacts/ImageDocTest-ThresholdDlg.png");
            pDialog->findChild<QCheckBox*>("applyToAllCheckBox")->setChecked(true);
            pButtons->button(QDialogButtonBox::Ok)->click();
        }
    });
    user.start(5);
    pDocument->OnConvertToBW();
    user.stop();
    // The second time the dialog asked, the page showed the preview.
    EXPECT_EQ(bilevelWhileAsked, (std::vector<bool>{false, true}));
    ASSERT_TRUE(pDocument->AllPagesBilevel());
    EXPECT_TRUE(PixelSet(pDocument->GetPage(1), 5, 5));
    EXPECT_FALSE(PixelSet(pDocument->GetPage(1), 25, 5));
    EXPECT_TRUE(pDocument->IsModified());
    // Undo takes the current page back to grey.
    pDocument->OnUndo();
    EXPECT_FALSE(pDocument->IsCurrentPageBilevel());
    EXPECT_FALSE(pDocument->HasUndo());
}

TEST_F(ImageDocTest, SavedAsGroupFourTheFileHoldsEveryPage)
{
    CImageDoc* pDocument = Open(ThreePageTiff());
    ASSERT_NE(pDocument, nullptr);
    pDocument->OnInvert();
    ASSERT_TRUE(pDocument->IsModified());
    // Save As: the dialog offers the TIFF formats and bitmap, Group 4 first
    // for bilevel pages; a name typed as .png becomes .tif in its folder.
    FileDialogRequest asked;
    QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        asked = request;
        request.selectedFilter = "Tiff CCITT G4 (*.tif *.tiff)";
        return QStringList{QString::fromStdString(Path("copy.png"))};
    });
    ASSERT_TRUE(pDocument->DoSave(nullptr, TRUE));
    EXPECT_EQ(asked.selectedFilter, "Tiff CCITT G4 (*.tif *.tiff)");
    EXPECT_TRUE(asked.startPath.endsWith("/scan")) << asked.startPath.toStdString();
    // The name offered is the file's name alone, not its whole path.
    EXPECT_FALSE(asked.startPath.endsWith(QString::fromStdString(Path("scan")))) << asked.startPath.toStdString();
    const std::string saved = Path("copy.tif");
    EXPECT_EQ(pDocument->GetPathName().ToQString().toStdString(), saved);
    EXPECT_FALSE(pDocument->IsModified());
    EXPECT_TRUE(Messages().empty());

    std::uint16_t nCompression = 0;
    ShellPtr pRead(LoadImagePages(saved.c_str(), &nCompression));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->count, 3);
    EXPECT_EQ(nCompression, 4);
    // The first page went inverted: its bar is white now.
    EXPECT_FALSE(PixelSet(GetShellImage(pRead.get(), 0), 5, 5));
    EXPECT_TRUE(PixelSet(GetShellImage(pRead.get(), 1), 5, 5));

    const QString strInfo = RunProgram("tiffinfo", {QString::fromStdString(saved)});
    if (strInfo.isEmpty())
        QV_MISSING_PREREQUISITE("tiffinfo (libtiff-tools) is not installed");
    EXPECT_EQ(strInfo.count("Compression Scheme: CCITT Group 4"), 3) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains("Image Width: 340 Image Length: 400"));
    // Every page carries the writer's tags: white is zero, one strip, the
    // program's name and the time of writing.
    EXPECT_EQ(strInfo.count("Photometric Interpretation: min-is-white"), 3);
    EXPECT_EQ(strInfo.count("Rows/Strip: 400"), 3);
    EXPECT_EQ(strInfo.count("Software: PELOR"), 3);
    EXPECT_EQ(strInfo.count(QRegularExpression("DateTime: \\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d")), 3);
}

TEST_F(ImageDocTest, APrintedPageFillsThePaperAtItsOwnProportionsCentred)
{
    CImageDoc* pDocument = Open(ThreePageTiff());
    ASSERT_NE(pDocument, nullptr);
    CImageView* pView = ViewOf(pDocument);
    ASSERT_NE(pView, nullptr);
    // Paper twice as wide as high; anything the page does not cover stays red.
    const auto print = [&](UINT nPage) {
        QImage paper(400, 200, QImage::Format_RGB32);
        paper.fill(Qt::red);
        CPrintInfo info;
        info.m_rectDraw = CRect(0, 0, 400, 200);
        info.m_nCurPage = nPage;
        {
            CDC dc(nullptr, new QPainter(&paper), nullptr);
            pView->OnPrint(&dc, &info);
        }
        return paper;
    };
    // Page 2 is 320 x 400: 160 x 200 on this paper, from x = 120; its bar
    // down the left edge is 10 wide there, its line across at y = 50.
    const QImage paper = print(2);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    paper.save(strFolder + "/ImageDocTest-PrintedPage.png");
    EXPECT_EQ(paper.pixelColor(119, 100), QColor(Qt::red));
    EXPECT_EQ(paper.pixelColor(122, 20), QColor(Qt::black));
    EXPECT_EQ(paper.pixelColor(150, 20), QColor(Qt::white));
    EXPECT_EQ(paper.pixelColor(200, 52), QColor(Qt::black));
    EXPECT_EQ(paper.pixelColor(278, 100), QColor(Qt::white));
    EXPECT_EQ(paper.pixelColor(281, 100), QColor(Qt::red));
    // A page the document does not have prints nothing.
    const QImage beyond = print(4);
    EXPECT_EQ(beyond.pixelColor(200, 100), QColor(Qt::red));
}

TEST_F(ImageDocTest, AGreyPageCannotGoIntoGroupFourAndAMultiPageDocumentNotIntoABitmap)
{
    ImagePtr pGrey = MakeImage(kImageGrey, 40, 30, [](int x, int) { return x * 6; });
    const ImageDesc* images[] = {pGrey.get(), pGrey.get()};
    const std::string path = Path("grey.tif");
    ASSERT_EQ(SaveImagesAs(path.c_str(), images, 2, kFormatTiffPackBits), kImageOk);
    CImageDoc document;
    ASSERT_TRUE(document.OnOpenDocument(path.c_str()));

    std::vector<QString> offered;
    std::vector<QString> answers = {"Tiff CCITT G4 (*.tif *.tiff)", "Bitmap (*.bmp)", "Tiff Uncompressed (*.tif *.tiff)"};
    QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        offered.push_back(request.selectedFilter);
        request.selectedFilter = answers[offered.size() - 1];
        return QStringList{QString::fromStdString(Path("out"))};
    });
    document.SetFormat(kFormatTiffG4);
    ASSERT_TRUE(document.DoSave(path.c_str(), TRUE));
    // The file's Group 4 was refused before the dialog, and in it Group 4
    // and the bitmap, each with its reason.
    const std::string strNoG4 = "Cannot save gray image as a TIFF CCITT G4 file. Please select other file format.";
    const std::string strNoBmp = "Cannot save multi-page image as a bitmap file. Please select other file format.";
    EXPECT_EQ(Messages(), (std::vector<std::string>{strNoG4, strNoG4, strNoBmp}));
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], "Tiff Packbits (*.tif *.tiff)");
    EXPECT_EQ(document.GetPathName().ToQString().toStdString(), Path("out.tif"));
    EXPECT_EQ(document.GetFormat(), kFormatTiffRaw);
    int nPages = 0;
    EXPECT_EQ(CountImagePages(Path("out.tif").c_str(), &nPages), kImageOk);
    EXPECT_EQ(nPages, 2);
}

TEST_F(ImageDocTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    const std::string folder = Path("full");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // The child reports through its exit code.
    const int nResult = RunWithLittleRoom(folder, 16 * 1024, [&folder](LittleRoom) {
        const std::string path = folder + "/page.tif";
        ImagePtr pSmall = MarkedPage(64, 16);
        const ImageDesc* small[] = {pSmall.get()};
        if (SaveImagesAs(path.c_str(), small, 1, kFormatTiffG4) != kImageOk)
            return 10;
        const std::vector<std::uint8_t> before = ReadFileBytes(path);
        CImageDoc document;
        if (!document.OnOpenDocument(path.c_str()))
            return 11;
        // A page larger than the room left takes the small one's place.
        ImagePtr pLarge = MakeImage(kImageGrey, 300, 300, [](int x, int y) { return x ^ y; });
        document.AddPage(pLarge.release());
        document.OnDeletePage();
        if (document.GetPageCount() != 1 || document.IsCurrentPageBilevel())
            return 12;
        document.SetFormat(kFormatTiffRaw);
        Messages().clear();
        if (document.DoSave(path.c_str(), TRUE))
            return 13;
        if (Messages().size() != 1 || Messages()[0] != "Warning: File save failed\n" + path)
            return 14;
        return ReadFileBytes(path) == before ? 0 : 15;
    });
    EXPECT_EQ(nResult, 0);
}

struct OpenRefusal {
    const char* pszName;
    std::vector<std::uint8_t> bytes;
    const char* pszMessage;
};

TEST_F(ImageDocTest, FilesThatHoldNoPageItCanEditOpenNothingAndSayWhy)
{
    // A bitmap file header and an info header (40 bytes) of a 4 x 4 image.
    const auto bitmap = [](std::uint16_t nBits, std::uint32_t nCompression) {
        std::vector<std::uint8_t> bytes(54 + 16 * 4 + 64, 0);
        const auto put = [&bytes](std::size_t nAt, std::uint32_t nValue, int nSize) {
            for (int i = 0; i < nSize; ++i)
                bytes[nAt + std::size_t(i)] = std::uint8_t(nValue >> (8 * i));
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put(2, std::uint32_t(bytes.size()), 4);
        put(10, 54 + 16 * 4, 4);
        put(14, 40, 4);
        put(18, 4, 4);
        put(22, 4, 4);
        put(26, 1, 2);
        put(28, nBits, 2);
        put(30, nCompression, 4);
        put(46, 16, 4);
        return bytes;
    };
    const OpenRefusal cases[] = {
        {"rle.bmp", bitmap(8, 1), "Cannot open image. Quavermill does not support compressed bitmap files."},
        {"four.bmp", bitmap(4, 0),
         "Cannot open image. Note, that only black & white or grayscale images can be opened."},
        {"text.tif", {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'},
         "Cannot open image. Note, that only black & white or grayscale images can be opened."},
    };
    for (const OpenRefusal& refusal : cases) {
        SCOPED_TRACE(refusal.pszName);
        const std::string path = Path(refusal.pszName);
        WriteFileBytes(path, refusal.bytes);
        Messages().clear();
        EXPECT_EQ(Open(path), nullptr);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], refusal.pszMessage);
        EXPECT_TRUE(m_pMainFrame->m_pArea->subWindowList().isEmpty());
    }
}

TEST_F(ImageDocTest, AFileOfMorePagesThanTheEditorHoldsKeepsTheFirst128)
{
    ImagePtr pPage = MarkedPage(32, 8);
    std::vector<const ImageDesc*> images(130, pPage.get());
    const std::string path = Path("long.tif");
    ASSERT_EQ(SaveImagesAs(path.c_str(), images.data(), 130, kFormatTiffG4), kImageOk);
    CImageDoc document;
    ASSERT_TRUE(document.OnOpenDocument(path.c_str()));
    EXPECT_EQ(document.GetPageCount(), 128);
    EXPECT_EQ(document.GetPage(128), nullptr);
    // Deleting the last page makes the first one current.
    ASSERT_EQ(document.SetCurrentPage(127), 1);
    document.OnDeletePage();
    EXPECT_EQ(document.GetPageCount(), 127);
    EXPECT_EQ(document.GetCurrentPageIndex(), 0);
}

TEST(ImageFileNameTest, TheSavedNameTakesTheExtensionOfTheChosenFormat)
{
    struct Case {
        const char* pszChosen;
        int nFilter;
        const char* pszSaved;
    };
    const Case cases[] = {
        {"/music/scan.tiff", FILE_FILTER_TIFF_G4, "/music/scan.tiff"},
        {"/music/scan.TIF", FILE_FILTER_TIFF_PACKBITS, "/music/scan.TIF"},
        {"/music/scan.png", FILE_FILTER_TIFF_G4, "/music/scan.tif"},
        {"/music/scan", FILE_FILTER_TIFF_UNCOMPRESSED, "/music/scan.tif"},
        {"/music/scan.tif", FILE_FILTER_BITMAP, "/music/scan.bmp"},
        {"/music/scan.bmp", FILE_FILTER_BITMAP, "/music/scan.bmp"},
        {"/music/a.b.c", FILE_FILTER_TIFF_G4, "/music/a.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(MakeImageFileName(c.pszChosen, c.nFilter).GetString()), c.pszSaved) << c.pszChosen;
}

TEST(ImageLibReportTest, AnOutOfMemoryReportLeavesTheProgramRunning)
{
    // The default hook reports and returns: the caller gets its error code.
    ImageLibError("AddImage", "out of memory (%d pages)", 3);
    SUCCEED();
}

} // namespace
} // namespace qv::testing
