// A page file opened in the running program: it comes up in the image
// editor's window, with the image editor's menus and the Image Editor page of
// the ribbon in front; a grey page is offered for conversion to black and
// white once.
#include "AppTestSupport.h"

#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageFiles.h"
#include "ImageEditor/ImageView.h"
#include "MainFrm.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Quavermill4.h"
#include "UI/BlueTabBar.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenuBar>

namespace qv {
namespace {

class ImageEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = testing::TestHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(QDir().mkpath(m_strFolder));
    }
    void TearDown() override
    {
        testing::TheApp().CloseAllDocuments(TRUE);
        testing::RunPostedTasks();
    }

    // A file of two pages of the image type.
    QString PageFile(const char* pszName, int nType)
    {
        ImageDesc* pPage = NewImageDesc();
        EXPECT_EQ(CreateImage(pPage, 60, 40, nType), kImageOk);
        std::fill(pPage->bits, pPage->bits + 60 * pPage->bytesPerRow, BYTE(nType == kImageBilevel ? 0 : 200));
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
    EXPECT_EQ(menus.mid(0, 3), (QStringList{"&File", "&Edit", "&View"}));
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeImage);
    EXPECT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_IMAGE_EDITOR);
    EXPECT_NE(testing::TheApp().IsActiveViewOfKind(kViewKindImage), 0u);
    // A bilevel page has nothing to convert.
    EXPECT_FALSE(testing::CommandAction(34107)->isEnabled());
    EXPECT_TRUE(testing::CommandAction(32808)->isEnabled());
    EXPECT_FALSE(testing::CommandAction(32807)->isEnabled());
}

TEST_F(ImageEditorWindowTest, AGreyPageIsOfferedForConversionOnceAndCancelLeavesIt)
{
    int nOffers = 0;
    QTimer cancel;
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
    EXPECT_TRUE(testing::CommandAction(34107)->isEnabled());
}

} // namespace
} // namespace qv
