// A page file opened in the running program: it comes up in the image
// editor's window, with the image editor's menus and the Image Editor page of
// the ribbon in front; a grey page is offered for conversion to black and
// white once.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Image/ImageFiles.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageView.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/BlueTabBar.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv {
namespace {

// Gives the image editor tests a scratch folder and small two-page TIFF files to open in the
// running program. The tests open a file through the application object, let posted tasks run,
// then look at the document, the main frame and the enabled state of commands. Where a modal
// dialog is expected, a repeating timer started beforehand answers it, since the test's own code
// is held up until the dialog closes. Teardown closes the documents, because the application is
// shared between tests.
class ImageEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the running test's name, so the several tests that write "scan.tif"
        // do not overwrite or reopen one another's file.
        m_strFolder = testing::TestHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(QDir().mkpath(m_strFolder));
    }
    void TearDown() override
    {
        testing::TheApp().CloseAllDocuments(TRUE);
        // Closing may leave posted work behind; running it here keeps it from reaching into the
        // next test.
        testing::RunPostedTasks();
    }

    // A file of two pages of the image type.
    QString PageFile(const char* pszName, int nType)
    {
        // CreateImage takes the height before the width: 60 rows of 40 pixels, which is why the
        // image information tests expect a width of 40. The fill runs over rows times bytesPerRow,
        // so any padding at the row ends is set too.
        ImageDesc* pPage = NewImageDesc();
        EXPECT_EQ(CreateImage(pPage, 60, 40, nType), kImageOk);
        std::fill(pPage->bits, pPage->bits + 60 * pPage->bytesPerRow, BYTE(nType == kImageBilevel ? 0 : 200));
        // Both entries point at the same image, which gives two identical pages from one
        // allocation; hence the single DeleteImage once the file is written.
        const ImageDesc* pages[] = {pPage, pPage};
        const QString strPath = m_strFolder + "/" + pszName;
        EXPECT_EQ(SaveImagesAs(strPath.toUtf8().constData(), pages, 2, kFormatTiffPackBits), kImageOk);
        DeleteImage(pPage);
        return strPath;
    }

    QString m_strFolder;
};

TEST_F(ImageEditorWindowTest, AScanOpensWithTheImageEditorsMenusAndRibbonPage)
{
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    auto* pDocument =
        dynamic_cast<CImageDoc*>(testing::TheApp().OpenDocumentFile(PageFile("scan.tif", kImageBilevel).toUtf8()));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetPageCount(), 2);
    EXPECT_EQ(pFrame->GetInstalledMenuId(), 130u);
    QStringList menus;
    for (QAction* pMenu : pFrame->menuBar()->actions())
        menus.append(pMenu->text());
    // Just the first three menus are compared, so menus further along the bar can change without
    // failing this test.
    EXPECT_EQ(menus.mid(0, 3), (QStringList{"&File", "&Edit", "&View"}));
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeImage);
    EXPECT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_IMAGE_EDITOR);
    EXPECT_NE(testing::TheApp().IsActiveViewOfKind(kViewKindImage), 0u);
    // A bilevel page has nothing to convert.
    EXPECT_FALSE(testing::CommandAction(ID_CONVERT_TO_BW)->isEnabled());
    // The document opens on the first of its two pages, so there is a page to go to but none to go
    // back to.
    EXPECT_TRUE(testing::CommandAction(ID_NEXT_PAGE)->isEnabled());
    EXPECT_FALSE(testing::CommandAction(ID_PREV_PAGE)->isEnabled());
}

TEST_F(ImageEditorWindowTest, AGreyPageIsOfferedForConversionOnceAndCancelLeavesIt)
{
    int nOffers = 0;
    QTimer cancel;
    // The timer fires inside the dialog's own event loop, where the code below cannot run. A
    // closed dialog stops being the active modal widget, so one offer is counted once although the
    // timer ticks every 5 ms, and a second offer would raise the count to 2.
    QObject::connect(&cancel, &QTimer::timeout, [&nOffers] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        ++nOffers;
        // The user's close box: Cancel.
        pDialog->close();
    });
    cancel.start(5);
    auto* pDocument =
        dynamic_cast<CImageDoc*>(testing::TheApp().OpenDocumentFile(PageFile("grey.tif", kImageGrey).toUtf8()));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    // Turning pages updates the view again: no second offer.
    pDocument->OnNextPage();
    pDocument->OnPrevPage();
    testing::RunPostedTasks();
    cancel.stop();
    EXPECT_EQ(nOffers, 1);
    EXPECT_FALSE(pDocument->IsCurrentPageBilevel());
    EXPECT_FALSE(pDocument->IsModified());
    // Declining the offer leaves the page grey and the document unmodified, and the conversion can
    // still be chosen from the command.
    EXPECT_TRUE(testing::CommandAction(ID_CONVERT_TO_BW)->isEnabled());
}

TEST_F(ImageEditorWindowTest, APdfOpensAsTheTiffMadeBesideItAndAFailedConversionOpensNothing)
{
    const QString strPdf = m_strFolder + "/a.pdf";
    {
        // The painter is declared after the writer and so is destroyed before it; the end of this
        // block finishes the PDF, which has to be complete on disk before it is opened below.
        QPdfWriter writer(strPdf);
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.drawText(100, 100, "page one");
        writer.newPage();
        painter.drawText(100, 100, "page two");
    }
    // The converter's pages are grey: the offer to convert them is declined,
    // and the message of a failed conversion is kept.
    QTimer user;
    QString strShown;
    QObject::connect(&user, &QTimer::timeout, [&strShown] {
        QWidget* pModal = QApplication::activeModalWidget();
        // The text outlives its box: once a message has been seen, the test below closes whatever
        // modal is up, while before that it closes the threshold dialog alone.
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            strShown = pBox->text();
        if (pModal != nullptr && (pModal->objectName() == "CThresholdDlg" || strShown.size() > 0))
            pModal->close();
    });
    user.start(10);
    testing::TheApp().OpenDocumentFile(strPdf.toUtf8());
    testing::RunPostedTasks();
    const QString strTiff = m_strFolder + "/a.tif";
    ASSERT_TRUE(QFile::exists(strTiff));
    CDocument* pOpen = nullptr;
    // The open document is looked up under the TIFF's path, which shows that it is registered as
    // the converted file and not as the PDF.
    testing::TheApp().GetDocTemplateByMask(kViewKindImage)->MatchDocType(strTiff.toUtf8(), pOpen);
    auto* pDocument = dynamic_cast<CImageDoc*>(pOpen);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetPageCount(), 2);
    EXPECT_EQ(testing::TheApp().CountDocuments(kViewKindImage), 1u);

    // A file that is no PDF: the conversion says so, and nothing opens.
    const QString strBad = m_strFolder + "/bad.pdf";
    QFile bad(strBad);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("%PDF-1.4\ngarbage\n");
    bad.close();
    // No message may have come from the good PDF, otherwise the text checked after the bad one
    // could be left over from the first opening.
    EXPECT_TRUE(strShown.isEmpty());
    testing::TheApp().OpenDocumentFile(strBad.toUtf8());
    testing::RunPostedTasks();
    user.stop();
    EXPECT_EQ(strShown, "PDF to Tiff conversion failed.");
    EXPECT_FALSE(QFile::exists(m_strFolder + "/bad.tif"));
    // The count stays at 1 because the document of the first PDF is still open.
    EXPECT_EQ(testing::TheApp().CountDocuments(kViewKindImage), 1u);
}

TEST_F(ImageEditorWindowTest, ImageInfoShowsTheCurrentPageAndKeepsTheUnitChosen)
{
    auto* pDocument =
        dynamic_cast<CImageDoc*>(testing::TheApp().OpenDocumentFile(PageFile("scan.tif", kImageBilevel).toUtf8()));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    pDocument->OnNextPage();
    QStringList shown;
    QString strChosen = "radioButtonInch";
    QTimer user;
    // The labels and the checked radio button are read before the new unit is clicked. A choice
    // therefore shows up in the next opening: the first run records "40", "pixels" and then clicks
    // inches, the second records "0.2", "inches".
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || pDialog->objectName() != "CImageInfoDlg")
            return;
        for (const char* pszLabel : {"labelTitle", "labelPage", "labelType", "labelWidth", "labelWidthUnit"})
            shown.append(pDialog->findChild<QLabel*>(pszLabel)->text());
        // Every checked button is appended, so the expected list also proves that a single one is
        // checked.
        for (QRadioButton* pRadio : pDialog->findChildren<QRadioButton*>()) {
            if (pRadio->isChecked())
                shown.append(pRadio->objectName());
        }
        if (auto* pRadio = pDialog->findChild<QRadioButton*>(strChosen))
            pRadio->click();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    user.start(5);
    testing::CommandAction(ID_IMAGE_INFO)->trigger();
    testing::RunPostedTasks();
    // The second time the dialog opens in the unit chosen the first time.
    strChosen = "radioButtonPixel";
    // This run clicks pixels again, so the test ends with the unit it found at the start.
    testing::CommandAction(ID_IMAGE_INFO)->trigger();
    testing::RunPostedTasks();
    user.stop();
    EXPECT_EQ(shown, (QStringList{"scan", "2", "TIF", "40", "pixels", "radioButtonPixel", "scan", "2", "TIF", "0.2",
                                  "inches", "radioButtonInch"}));
}

TEST_F(ImageEditorWindowTest, ImageInformationOfAScorePageShowsTheScannedPageBehindIt)
{
    testing::NewScoreDocument();
    std::vector<CDocument*> scores = testing::OpenScoreDocuments();
    ASSERT_FALSE(scores.empty());
    auto* pScoreDocument = dynamic_cast<CQuavermill4Doc*>(scores.back());
    ASSERT_NE(pScoreDocument, nullptr);
    const QString strScan = PageFile("chorale.tif", kImageGrey);
    // The score's first page came from the second page of the scan.
    pScoreDocument->GetScore()->GetPart(0)->GetPageImages().SetEntry(0, CString(strScan.toUtf8().constData()), 1);
    testing::RunPostedTasks();
    QStringList shown;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&shown] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || pDialog->objectName() != "CImageInfoDlg")
            return;
        // No unit is clicked here, so the expected width of "40" relies on pixels being the unit
        // in force.
        for (const char* pszLabel : {"labelTitle", "labelPage", "labelType", "labelBitsPerPixel", "labelWidth"})
            shown.append(pDialog->findChild<QLabel*>(pszLabel)->text());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    user.start(5);
    // Enabled states are those of the last update, so they are refreshed after the scan has been
    // attached to the score page.
    GetCommandRegistry().UpdateAllActions();
    ASSERT_TRUE(testing::CommandAction(ID_IMAGE_INFO)->isEnabled());
    testing::CommandAction(ID_IMAGE_INFO)->trigger();
    testing::RunPostedTasks();
    user.stop();
    // Had the dialog not come up, the list would be empty and this comparison would fail.
    EXPECT_EQ(shown, (QStringList{"chorale", "2", "TIF", "8", "40"}));
}

TEST_F(ImageEditorWindowTest, CropCopyAndCutAreOfferedForASelectionOnly)
{
    auto* pDocument =
        dynamic_cast<CImageDoc*>(testing::TheApp().OpenDocumentFile(PageFile("scan.tif", kImageBilevel).toUtf8()));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    POSITION pos = pDocument->GetFirstViewPosition();
    auto* pView = dynamic_cast<CImageView*>(pDocument->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    pDocument->SetTool(kImageToolSelect);
    // A fixed zoom keeps the drag below independent of the zoom the window opened with.
    pView->OnZoom(ID_ZOOM_100);
    // Refreshes the commands on each call and returns the states in the order crop, copy, cut, so
    // that one comparison covers the three.
    const auto offered = [] {
        GetCommandRegistry().UpdateAllActions();
        return QList<bool>{testing::CommandAction(ID_CROP)->isEnabled(),
                           testing::CommandAction(ID_EDIT_COPY)->isEnabled(),
                           testing::CommandAction(ID_EDIT_CUT)->isEnabled()};
    };
    EXPECT_EQ(offered(), (QList<bool>{false, false, false}));
    // The mouse handlers are called directly, as a press, a move with the button held and a
    // release, whose flags no longer include the button. Start and end differ in both directions,
    // so the selection has an area.
    pView->OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
    pView->OnMouseMove(MK_LBUTTON, CPoint(30, 40));
    pView->OnLButtonUp(0, CPoint(30, 40));
    EXPECT_EQ(offered(), (QList<bool>{true, true, true}));
    // Another tool takes the selection away.
    pDocument->SetTool(kImageToolLine);
    EXPECT_EQ(offered(), (QList<bool>{false, false, false}));
}

} // namespace
} // namespace qv
