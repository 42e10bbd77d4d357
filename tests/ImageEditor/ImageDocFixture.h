// The image editor's window in a test: a main frame with the image template,
// message boxes caught instead of shown, files in a scratch folder, and the
// screenshots kept for a person to look at.
#pragma once

#include "Image/ImageTestSupport.h"

#include "ImageEditor/ImageDoc.h"
#include "Image/ImageFiles.h"
#include "ImageEditor/ImageFrame.h"
#include "ImageEditor/ImageView.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/MDITestKit.h"
#include "UI/MultiExtDocTemplate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

// The texts of the message boxes shown since the fixture began.
inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// A page of the width with a black bar down its left edge, so that a turn
// shows where the page went.
inline ImagePtr MarkedPage(int nWidth, int nHeight)
{
    return MakeBilevel(nWidth, nHeight, [](int x, int y) { return x < 20 || (y > 100 && y < 110); });
}

class ImageDocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            test::CMainWindowScope shared(test::SharedMainWindow());
            GetCommandRegistry();
        }
        Messages().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            Messages().emplace_back(pszText);
            return 1;
        };
        CDocManager::bStaticInit = FALSE;
        m_pTemplate = std::make_unique<CMultiExtDocTemplate>(130, RUNTIME_CLASS(CImageDoc), RUNTIME_CLASS(CImageFrame),
                                                             RUNTIME_CLASS(CImageView));
        m_pMainFrame = std::make_unique<MdiTestMainFrame>();
        m_pMainFrame->LoadFrame(kMainFrameResource);
        m_pMainFrame->resize(900, 700);
        m_pMainFrame->show();
        ProcessPendingEvents();
    }
    void TearDown() override
    {
        m_pTemplate->CloseAllDocuments(TRUE);
        ProcessPendingEvents();
        m_pMainFrame.reset();
        ProcessPendingEvents();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
        QVQtFileDialog::SetRunner({});
    }

    std::string Path(const char* pszName) const { return m_folder.Path(pszName); }

    // Pages of widths 300, 320 and 340 written as one Group 4 file.
    std::string ThreePageTiff()
    {
        const std::string path = Path("scan.tif");
        std::vector<ImagePtr> pages;
        for (int nWidth : {300, 320, 340})
            pages.push_back(MarkedPage(nWidth, 400));
        const ImageDesc* images[] = {pages[0].get(), pages[1].get(), pages[2].get()};
        EXPECT_EQ(SaveImagesAs(path.c_str(), images, 3, kFormatTiffG4), kImageOk);
        return path;
    }

    CImageDoc* Open(const std::string& path)
    {
        auto* pDocument = static_cast<CImageDoc*>(m_pTemplate->OpenDocumentFile(path.c_str()));
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        return pDocument;
    }

    static CImageView* ViewOf(CDocument* pDocument)
    {
        POSITION pos = pDocument->GetFirstViewPosition();
        return pos != nullptr ? dynamic_cast<CImageView*>(pDocument->GetNextView(pos)) : nullptr;
    }

    static QString Pane(CImageView* pView, int nPane)
    {
        CStatusBarMac* pBar = pView->GetParentFrame()->GetExistingStatusBar();
        return pBar != nullptr ? pBar->GetPaneText(nPane).ToQString() : QString("(no status bar)");
    }

    void KeepScreenshot(const QString& strName)
    {
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        EXPECT_TRUE(m_pMainFrame->grab().save(strFolder + "/" + strName + ".png"));
    }

    ScratchFolder m_folder;
    std::unique_ptr<CMultiExtDocTemplate> m_pTemplate;
    std::unique_ptr<MdiTestMainFrame> m_pMainFrame;
};

} // namespace qv::testing
