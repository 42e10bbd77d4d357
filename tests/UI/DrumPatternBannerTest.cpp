// The drum pattern banner: its form, its buttons bound to the registry's
// commands (enabled as the actions are, and following them), and Cancel
// that only hides it.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/DrumPatternBanner.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;

// A missing button is reported with its name, but the null pointer is still returned, so a caller
// must assert the result before using it. The later lookups by name rely on the loop over kButtons
// having asserted those same names.
QPushButton* DrumBannerButton(QWidget* pBanner, const char* pszName)
{
    auto* pButton = pBanner->findChild<QPushButton*>(pszName);
    EXPECT_NE(pButton, nullptr) << pszName;
    return pButton;
}

TEST(DrumPatternBanner, ShowsItsButtonsBoundToTheCommands)
{
    {
        // The registry is fetched while the scope on the shared main window is open; the scope has
        // closed again before the banner is built.
        test::CMainWindowScope shared(test::SharedMainWindow());
        GetCommandRegistry();
    }
    QWidget viewport;
    viewport.resize(600, 400);
    // The viewport owns the banner as its parent and deletes it at the end of the test, so there
    // is no delete here.
    auto* pBanner = new CDrumPatternBanner(&viewport);
    viewport.show();
    ProcessPendingEvents();
    EXPECT_EQ(pBanner->objectName(), "CDrumPatternBanner");
    EXPECT_EQ(pBanner->windowTitle(), "Form");
    EXPECT_TRUE(pBanner->autoFillBackground());
    auto* pGrid = pBanner->findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(pGrid, nullptr);
    const struct {
        const char* pszName;
        const char* pszText;
        int nColumn;
    } kButtons[] = {{"btnOpenMap", "Open Map", 1}, {"btnSavePattern", "Save Pattern", 3}, {"btnCancel", "Cancel", 5}};
    for (const auto& button : kButtons) {
        QPushButton* pButton = DrumBannerButton(pBanner, button.pszName);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->text(), button.pszText);
        // getItemPosition leaves its outputs alone for an index of -1, so a button outside the
        // grid keeps column -1 and fails the comparison.
        int nRow = -1, nColumn = -1, nRows = 0, nColumns = 0;
        pGrid->getItemPosition(pGrid->indexOf(pButton), &nRow, &nColumn, &nRows, &nColumns);
        EXPECT_EQ(nColumn, button.nColumn) << button.pszName;
    }

    // Save Pattern follows the action of 22466: disabled without a MIDI
    // model, enabled with the action, and a click triggers it.
    GetCommandRegistry().UpdateAllActions();
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_DRUM_TRACK_PATTERN);
    ASSERT_NE(pAction, nullptr);
    QPushButton* pSave = DrumBannerButton(pBanner, "btnSavePattern");
    EXPECT_FALSE(pSave->isEnabled());
    // The action is changed directly, without another UpdateAllActions, so the button has to
    // follow the action's own change.
    pAction->setEnabled(true);
    EXPECT_TRUE(pSave->isEnabled());
    int nTriggered = 0;
    // With pBanner as context the connection ends with the banner, so the registry's action keeps
    // no lambda that refers to this test's counter.
    QObject::connect(pAction, &QAction::triggered, pBanner, [&nTriggered] { ++nTriggered; });
    pSave->click();
    EXPECT_EQ(nTriggered, 1);
    pAction->setEnabled(false);
    EXPECT_FALSE(pSave->isEnabled());
    // Open Map is enabled exactly as its command is.
    QVQtAction* pMap = GetCommandRegistry().FindAction(ID_PERCUSSION_MAP);
    // A command without an action counts as disabled, so a null pMap expects a disabled button.
    EXPECT_EQ(DrumBannerButton(pBanner, "btnOpenMap")->isEnabled(), pMap != nullptr && pMap->isEnabled());

    // Cancel hides the banner and keeps it.
    QPointer<CDrumPatternBanner> pKept(pBanner);
    DrumBannerButton(pBanner, "btnCancel")->click();
    ProcessPendingEvents();
    // QPointer turns null when its object is destroyed, which tells a hidden banner from a deleted
    // one.
    ASSERT_NE(pKept, nullptr);
    EXPECT_TRUE(pKept->isHidden());
    pKept->show();
    EXPECT_FALSE(pKept->isHidden());
}

TEST(DrumPatternBanner, TheScoreViewPutsItAtTheTopOfItsViewport)
{
    qv::testing::ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(qv::testing::SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = qv::testing::ScoreWindowScene::PaneView(pDocument, 1);
    ASSERT_NE(pView, nullptr);
    CDrumPatternBanner* pBanner = pView->ShowDrumPatternBanner();
    ASSERT_NE(pBanner, nullptr);
    pBanner->show();
    ProcessPendingEvents();
    QWidget* pViewport = pView->GetScrollArea()->viewport();
    EXPECT_EQ(pBanner->parentWidget(), pViewport);
    // Geometry is relative to the parent, so top 0 is the upper edge of the viewport.
    EXPECT_EQ(pBanner->geometry().top(), 0);
    EXPECT_EQ(pBanner->geometry().width(), pViewport->width());
    EXPECT_LT(pBanner->geometry().height(), pViewport->height() / 2);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    // Only the saving is checked, not the picture; the folder is made first because save does not
    // create it.
    EXPECT_TRUE(pView->GetScrollArea()->grab().toImage().save(strFolder + "/DrumPatternBanner.png"));
}

} // namespace
} // namespace qv
