// The Help menu's pages in the program's help window (the read-me, the
// manual page and the menus' shortcuts as installed with the program, nothing
// asked of a web browser), the manual download that has no form, and window
// placements kept in the settings store by their placement strings.
#include "AppTestSupport.h"
#include "CapturedUrls.h"
#include "Ids/CommandIds.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "UI/HelpWindow.h"
#include "UI/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>

namespace qv {
namespace {

constexpr int kPlacementFlagsId = 296; // Settings, ZoomWndFlags, 65796
constexpr int kPlacementRectId = 297;  // Settings, ZoomWndRect

TEST(HelpLinksTest, TheHelpCommandsShowTheInstalledHelpInTheHelpWindow)
{
    using Page = CHelpWindow::Page;
    const struct {
        int nCommand;
        Page page;
        const char* pszShown; // a text of the page
    } kCommands[] = {
        {ID_HELP_CONTENTS, Page::ReadMe, "What it does not do yet"}, // Table of Contents
        {ID_HELP_SEARCH, Page::ReadMe, "Build and run"},            // Search by keyword
        {ID_HELP_INDEX, Page::ReadMe, "Licence"},                  // Index
        {ID_HELP_SHORTCUTS, Page::Shortcuts, "Ctrl+"},                 // Keyboard shortcuts
        {ID_HELP_GETTING_STARTED, Page::ReadMe, "Install"},                  // Getting started
        {ID_WEB_MANUAL, Page::ManualPage, "SYNOPSIS"},                // the manual
    };
    testing::CapturedUrls captured;
    for (const auto& command : kCommands) {
        SCOPED_TRACE(command.nCommand);
        GetCommandRegistry().FindAction(command.nCommand)->trigger();
        testing::RunPostedTasks();
        CHelpWindow* pWindow = CHelpWindow::Instance();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(pWindow->isVisible());
        EXPECT_EQ(pWindow->windowTitle(), QString("Quavermill Help"));
        QTextBrowser* pBrowser = pWindow->Browser(command.page);
        EXPECT_EQ(pWindow->findChild<QTabWidget*>("helpTabs")->currentWidget(), static_cast<QWidget*>(pBrowser));
        EXPECT_TRUE(pBrowser->toPlainText().contains(command.pszShown)) << pBrowser->toPlainText().left(200).toStdString();
        EXPECT_FALSE(pBrowser->toPlainText().contains("is not installed"));
        if (command.nCommand == ID_HELP_SEARCH)
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(pWindow->FindField()))
                << "Search by keyword starts in the search field";
    }
    EXPECT_TRUE(captured.urls.isEmpty()) << "a web page was asked for";

    // The search field finds on the page shown, and again from the top.
    CHelpWindow* pWindow = CHelpWindow::Open(Page::ReadMe, true);
    pWindow->FindField()->setText("Quavermill");
    emit pWindow->FindField()->returnPressed();
    EXPECT_TRUE(pWindow->Browser(Page::ReadMe)->textCursor().hasSelection());
    EXPECT_EQ(pWindow->Browser(Page::ReadMe)->textCursor().selectedText(), QString("Quavermill"));

    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    for (Page page : {Page::ReadMe, Page::ManualPage, Page::Shortcuts}) {
        pWindow->ShowPage(page);
        QCoreApplication::processEvents();
        pWindow->grab().save(strFolder + QString("/HelpWindow-%1.png").arg(int(page)));
    }
    delete pWindow;
    EXPECT_EQ(CHelpWindow::Instance(), nullptr);
}

TEST(HelpLinksTest, OverAModalDialogTheHelpWindowIsModalItselfElseNot)
{
    // Opened from the welcome dialog, a window of its own could be neither
    // read nor closed while the dialog waited.
    QDialog modal;
    Qt::WindowModality over = Qt::NonModal;
    bool bOnTop = false;
    QTimer::singleShot(0, &modal, [&] {
        CHelpWindow* pWindow = CHelpWindow::Open(CHelpWindow::Page::ReadMe);
        over = pWindow->windowModality();
        bOnTop = QApplication::activeModalWidget() == pWindow;
        delete pWindow;
        modal.reject();
    });
    QTimer::singleShot(20000, &modal, &QDialog::reject); // never waits for ever
    modal.exec();
    EXPECT_EQ(over, Qt::ApplicationModal);
    EXPECT_TRUE(bOnTop);
    CHelpWindow* pWindow = CHelpWindow::Open(CHelpWindow::Page::ReadMe);
    EXPECT_EQ(pWindow->windowModality(), Qt::NonModal) << "beside the main window it leaves the score usable";
    delete pWindow;
}

TEST(HelpLinksTest, CheckForUpdatesSaysItIsNotAvailable)
{
    // No web site to look on: the status bar says so instead of a made-up
    // page opening.
    testing::CapturedUrls captured;
    GetCommandRegistry().FindAction(ID_CHECK_UPDATES)->trigger();
    testing::RunPostedTasks();
    EXPECT_TRUE(captured.urls.isEmpty());
    auto* pStatusBar = TheApp().GetMainFrame()->findChild<QStatusBar*>();
    ASSERT_NE(pStatusBar, nullptr);
    EXPECT_EQ(pStatusBar->currentMessage(), QString("Check for Updates... not implemented."));
}

TEST(HelpLinksTest, TheManualDownloadSaysItIsNotImplemented)
{
    QString strShown;
    QTimer::singleShot(0, [&strShown] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strShown = pBox->text();
            pBox->close();
        }
    });
    GetCommandRegistry().FindAction(ID_DOWNLOAD_MANUAL)->trigger();
    testing::RunPostedTasks();
    EXPECT_EQ(strShown, QString("Not implemented yet. "));
}

TEST(WindowPlacementTest, IntegersAndRectanglesGoThroughThePlacementStrings)
{
    EXPECT_EQ(GetProfileIntById(kPlacementFlagsId), 65796) << "the default of the string";
    EXPECT_TRUE(WriteProfileIntById(kPlacementFlagsId, 3));
    EXPECT_EQ(GetProfileIntById(kPlacementFlagsId), 3);

    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetProfileRectById(kPlacementRectId, &rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);

    EXPECT_TRUE(WriteProfileRectById(kPlacementRectId, RECT{-20, 40, 236, 296}));
    ASSERT_TRUE(GetProfileRectById(kPlacementRectId, &rect));
    EXPECT_EQ(rect.left, -20);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 236);
    EXPECT_EQ(rect.bottom, 296);
    // Sixteen bits a coordinate, with their sign.
    EXPECT_TRUE(WriteProfileRectById(kPlacementRectId, RECT{40000, 0, 0, 0}));
    ASSERT_TRUE(GetProfileRectById(kPlacementRectId, &rect));
    EXPECT_EQ(rect.left, -25536);

    RECT area{};
    GetScreenWorkArea(&area);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(area.left, available.x());
    EXPECT_EQ(area.right, available.x() + available.width());
    EXPECT_EQ(area.bottom, available.y() + available.height());
}

} // namespace
} // namespace qv
