// The Help menu's web pages in the interface language (captured instead of
// opened), the manual download that has no form, and window placements kept
// in the settings store by their placement strings.
#include "AppTestSupport.h"
#include "CapturedUrls.h"

#include "LanguageManager.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Quavermill4.h"
#include "UI/HelpLinks.h"
#include "UI/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace qv {
namespace {

constexpr int kPlacementFlagsId = 296; // Settings, ZoomWndFlags, 65796
constexpr int kPlacementRectId = 297;  // Settings, ZoomWndRect

TEST(HelpLinksTest, TheHelpCommandsOpenThePagesOfTheInterfaceLanguage)
{
    const struct {
        int nCommand;
        const char* pszEnglish;
        const char* pszGerman;
    } kPages[] = {
        {648007, "/quavermill-online-help/ballader/table-of-contents.php",
         "/quavermill-online-hilfe/ballader/inhaltsverzeichnis.php"},
        {648008, "/quavermill-online-help/ballader/index.php?sc=1", "/quavermill-online-hilfe/ballader/index.php?sc=1"},
        {648009, "/quavermill-online-help/ballader/the-index.php",
         "/quavermill-online-hilfe/ballader/stichwortverzeichnis.php"},
        {648010, "/quavermill-online-help/ballader/note_editor/shortcuts.php",
         "/quavermill-online-hilfe/ballader/noteneditor/tastaturbefehle.php"},
        {648011, "/quavermill-online-help/ballader/index.php", "/quavermill-online-hilfe/ballader/index.php"},
        {336, "/updates.html", "/quavermill/updates.php"},
    };
    LanguageManager& languages = testing::TheApp().GetLanguageManager();
    const QLocale::Language before = languages.GetLanguage();
    testing::CapturedUrls captured;
    for (QLocale::Language language : {QLocale::English, QLocale::German, QLocale::French}) {
        languages.SetLanguage(language);
        for (const auto& page : kPages) {
            captured.urls.clear();
            GetCommandRegistry().FindAction(page.nCommand)->trigger();
            testing::RunPostedTasks();
            if (language == QLocale::French) {
                EXPECT_TRUE(captured.urls.isEmpty()) << page.nCommand;
                continue;
            }
            const bool bGerman = language == QLocale::German;
            ASSERT_EQ(captured.urls.size(), 1) << page.nCommand;
            EXPECT_EQ(captured.urls.front().toString(),
                      QString(bGerman ? kHelpSiteGerman : kHelpSiteEnglish) + (bGerman ? page.pszGerman : page.pszEnglish));
        }
    }
    EXPECT_EQ(GetHelpHomeUrl(), CString()) << "French has no site";
    languages.SetLanguage(before);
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
    GetCommandRegistry().FindAction(334)->trigger();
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
