// The CD writer's properties dialog: the tab chosen shows its page and
// hides the other; a change that leaves no tab chosen, or chooses a tab
// without a page, leaves the pages as they are.
#include "MIDI/NativeSounds/CdWriterPropertiesDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTranslator>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

TEST(CdWriterPropertiesDlgTest, TheChosenTabShowsItsPageAndNoTabChangesNothing)
{
    CCdWriterPropertiesDlg dialog;
    ASSERT_TRUE(dialog.Create(0));
    QWidget* pWindow = dialog.GetSafeHwnd();
    pWindow->show();
    QCoreApplication::processEvents();
    QTabWidget* pTabs = dialog.GetTabs();
    ASSERT_NE(pTabs, nullptr);
    const auto page = [&dialog](int nId) { return dialog.GetDlgItem(nId)->GetSafeHwnd(); };
    const auto shown = [&page] {
        return std::make_pair(page(CCdWriterPropertiesDlg::IDC_PAGE_FIRST)->isVisible(),
                              page(CCdWriterPropertiesDlg::IDC_PAGE_SECOND)->isVisible());
    };
    EXPECT_EQ(shown(), std::make_pair(true, false));
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().save(strFolder + "/CdWriterPropertiesDlg.png"));

    pTabs->setCurrentIndex(1);
    EXPECT_EQ(shown(), std::make_pair(false, true));
    pTabs->setCurrentIndex(0);
    EXPECT_EQ(shown(), std::make_pair(true, false));

    // A third tab has no page of its own; taking every tab away leaves none chosen.
    pTabs->setCurrentIndex(1);
    pTabs->addTab(new QWidget, "Third");
    pTabs->setCurrentIndex(2);
    EXPECT_EQ(shown(), std::make_pair(false, true));
    {
        // Tabs going one by one pass through the others' indices: only the
        // change that leaves none is asked about.
        const QSignalBlocker blocker(pTabs);
        pTabs->clear();
    }
    ASSERT_EQ(pTabs->currentIndex(), -1);
    dialog.OnTabSelChange();
    EXPECT_EQ(shown(), std::make_pair(false, true));
    dialog.DestroyWindow();
}

TEST(CdWriterPropertiesDlgTest, TheDialogSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        CCdWriterPropertiesDlg dialog;
        ASSERT_TRUE(dialog.Create(0));
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Eigenschaften des CD-Brenners"));
        EXPECT_EQ(dialog.GetTabs()->tabText(0), QString("Allgemein"));
        EXPECT_EQ(dialog.GetTabs()->tabText(1), QString("Erweitert"));
        dialog.DestroyWindow();
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
