// The menu tables: which menus each menu bar has, how pop-ups are found, and
// that every item is either its command's one action or a "NotImpl" item.
#include "Shell/MenuTables.h"

#include "Ids/CommandIds.h"
#include "Ids/ResourceIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

#include <memory>
#include <set>

using namespace qv;

namespace {

// Owns the menus that GetMenuBarMenus returns and deletes them at the end of the scope, also when
// an ASSERT leaves the test early. It must not be copied, as both copies would delete the same
// menus.
struct OwnedMenus {
    explicit OwnedMenus(UINT nMenuID) : menus(GetMenuBarMenus(nMenuID)) {}
    ~OwnedMenus() { qDeleteAll(menus); }
    std::vector<CMenu*> menus;
};

QStringList TitlesOf(const std::vector<CMenu*>& menus)
{
    QStringList titles;
    for (const CMenu* pMenu : menus)
        titles.append(pMenu->title());
    return titles;
}

// Looks only at the menu's direct entries and compares the title as written, ampersand included:
// "&Zoom" is found, "Zoom" is not. Gives null when nothing matches.
QMenu* SubMenuTitled(QMenu* pMenu, const QString& strTitle)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->menu() != nullptr && pAction->menu()->title() == strTitle)
            return pAction->menu();
    }
    return nullptr;
}

// The text an item of the command shows: its own, or "NotImpl" while no
// class handles the command.
QString Shown(int nID, const char* pszText)
{
    // The expected text follows the registry, so a test using it still holds once a handler is
    // added for the command.
    return GetCommandRegistry().FindAction(nID) != nullptr ? QString::fromUtf8(pszText) : QStringLiteral("NotImpl");
}

// Separators become "-", so one list comparison checks the texts, their order and the grouping.
QStringList ItemTexts(const QMenu* pMenu)
{
    QStringList texts;
    for (const QAction* pAction : pMenu->actions())
        texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return texts;
}

// Every command item below the menu: the ids of the registry's actions in
// it, and the number of items that show "NotImpl". An item of any other
// kind is reported as a failure.
void CollectItems(const QMenu* pMenu, std::set<int>& ids, int& nNotImplemented)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            continue;
        // Must come before the command check: a submenu's entry carries the submenu's title and
        // would be reported there as an item that is not "NotImpl". The entry itself is not
        // counted, only what lies below it.
        if (pAction->menu() != nullptr) {
            CollectItems(pAction->menu(), ids, nNotImplemented);
            continue;
        }
        auto* pCommand = qobject_cast<QVQtAction*>(pAction);
        if (pCommand != nullptr && pCommand->GetCommandID() > 0) {
            // Compares pointers, so a second action with the same id and text would fail.
            EXPECT_EQ(GetCommandRegistry().FindAction(pCommand->GetCommandID()), pCommand)
                << "an item that is not its command's one action: " << pAction->text().toStdString();
            ids.insert(pCommand->GetCommandID());
        } else {
            // A wrong text is reported but the item is still counted, and the walk goes on. The
            // count is added to the caller's variable, which must start at zero.
            EXPECT_EQ(pAction->text(), QStringLiteral("NotImpl")) << pAction->text().toStdString();
            ++nNotImplemented;
        }
    }
}

} // namespace

TEST(MenuTables, EachMenuBarHasItsTopLevelMenusInOrder)
{
    GetCommandRegistry();
    InstallMenuTable();
    // The last two ids belong to no menu bar and must give an empty list.
    const struct {
        UINT nID;
        QStringList titles;
    } kCases[] = {
        {128, {"&File", "&Edit", "Playback", "&Help"}},
        {129, {"&File", "&Edit", "&View", "&Playback", "&Window", "&Help"}},
        {130, {"&File", "&Edit", "&View", "&Window", "Playback", "&Help"}},
        {20753, {"&File", "&Edit", "&View", "&Options", "&Playback", "&Window", "&Help"}},
        {271, {"&File", "&View", "&Options", "Playback", "&Window", "&Help"}},
        {999, {}},
        {0, {}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nID);
        OwnedMenus bar(entry.nID);
        EXPECT_EQ(TitlesOf(bar.menus), entry.titles);
    }
    // The ids come in ascending order, so 20753 is last here although it stands before 271 in the
    // cases above.
    EXPECT_EQ(GetMenuBarIds(), (std::vector<UINT>{128, 129, 130, 271, 20753}));
}

TEST(MenuTables, TheBarWithoutADocumentOffersOnlyWhatNeedsNoDocument)
{
    GetCommandRegistry();
    OwnedMenus bar(IDR_MENU_NO_DOCUMENT);
    ASSERT_EQ(bar.menus.size(), 4u);
    // Only the task window's text may be "NotImpl"; the others are written out and must show their
    // own text.
    EXPECT_EQ(ItemTexts(bar.menus[0]),
              (QStringList{"&New", "&Open...", Shown(ID_TASK_WINDOW, "Task Window..."), "-", "&Scan Music",
                           "&Recognize...", "-", "Recent ROZ Files", "-", "Quit Quavermill 64"}));
    EXPECT_EQ(ItemTexts(bar.menus[1]), QStringList{"Program Preferences..."});
    // Skips the first three help entries. As the rest is compared whole, it also fixes the menu's
    // length at five.
    EXPECT_EQ(ItemTexts(bar.menus[3]).mid(3),
              (QStringList{"Reset to Factory Settings...", "&About Quavermill 64 ZR Ballader Edition ..."}));

    // The commands of the application object are their own actions.
    std::set<int> ids;
    int nNotImplemented = 0;
    for (CMenu* pMenu : bar.menus)
        CollectItems(pMenu, ids, nNotImplemented);
    // The set was filled from all four menus and their submenus together, so a command may stand
    // anywhere in the bar. An item showing "NotImpl" adds no id and fails here.
    for (int nID : {ID_FILE_NEW, ID_FILE_NEW_MIDI, ID_FILE_OPEN, ID_SCAN, ID_SELECT_SCANNER, ID_RECOGNITION,
                    ID_FILE_MRU_FILE1, ID_APP_EXIT, ID_PROGRAM_PREFERENCES, ID_HELP_CONTENTS, ID_HELP_SEARCH,
                    ID_HELP_INDEX, ID_HELP_SHORTCUTS, ID_HELP_GETTING_STARTED, ID_CHECK_UPDATES, ID_RESET_TO_FACTORY,
                    ID_APP_ABOUT})
        EXPECT_EQ(ids.count(nID), 1u) << nID;
}

TEST(MenuTables, EveryItemOfEveryBarAndPopupIsItsCommandsActionOrNotImpl)
{
    GetCommandRegistry();
    InstallMenuTable();
    for (UINT nID : GetMenuBarIds()) {
        SCOPED_TRACE(nID);
        OwnedMenus bar(nID);
        std::set<int> ids;
        int nNotImplemented = 0;
        for (CMenu* pMenu : bar.menus)
            CollectItems(pMenu, ids, nNotImplemented);
        // Each bar needs at least one command with an action of its own.
        EXPECT_FALSE(ids.empty());
    }
    for (UINT nID : GetPopupMenuIds()) {
        SCOPED_TRACE(nID);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(nID));
        std::set<int> ids;
        int nNotImplemented = 0;
        CollectItems(&menu, ids, nNotImplemented);
        // Weaker than for the bars: a pop-up may consist of "NotImpl" items alone, but it may not
        // be empty.
        EXPECT_GT(int(ids.size()) + nNotImplemented, 0);
    }
}

TEST(MenuTables, PopupsAreFoundByIdAndUnknownIdsGiveNothing)
{
    GetCommandRegistry();
    InstallMenuTable();
    EXPECT_EQ(GetPopupMenuIds(), (std::vector<UINT>{380, 847, 22502, 63577, ID_SET_VOICE_1}));

    const auto [zoom, bZoomFound] = GetPopupMenu(IDR_POPUP_ZOOM);
    EXPECT_TRUE(bZoomFound);
    EXPECT_EQ(zoom.kind, MenuItemRecord::popup);
    EXPECT_EQ(zoom.text, QStringLiteral("&Zoom"));
    EXPECT_EQ(zoom.children.size(), 16u);

    // An unknown id gives a default record, which looks like a command with target 0 and no text.
    // The flag, not the record, tells whether the pop-up was found.
    const auto [unknown, bUnknownFound] = GetPopupMenu(12345);
    EXPECT_FALSE(bUnknownFound);
    EXPECT_EQ(unknown.kind, MenuItemRecord::command);
    EXPECT_EQ(std::get<int>(unknown.target), 0);
    EXPECT_TRUE(unknown.text.isEmpty());
    EXPECT_TRUE(unknown.children.empty());

    // A failed load leaves the menu empty, and the same object can then load a known id.
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(12345));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(menu.LoadMenu(IDR_POPUP_SET_VOICE));
    EXPECT_EQ(ItemTexts(&menu), (QStringList{Shown(ID_SET_VOICE_1, "Voice 1"), Shown(ID_SET_VOICE_2, "Voice 2"),
                                             Shown(ID_SET_VOICE_3, "Voice 3"), Shown(ID_SET_VOICE_4, "Voice 4")}));
}

TEST(MenuTables, ScoreZoomComesFromThePopupWhileTheImageBarHasItsOwn)
{
    GetCommandRegistry();
    InstallMenuTable();
    OwnedMenus score(IDR_MENU_SCORE);
    QMenu* pScoreZoom = SubMenuTitled(score.menus[2], "&Zoom");
    ASSERT_NE(pScoreZoom, nullptr);
    const QStringList scoreZoom = ItemTexts(pScoreZoom);
    // Must hold before front() is called, which needs a non-empty list.
    ASSERT_EQ(scoreZoom.size(), 16);
    EXPECT_EQ(scoreZoom.front(), Shown(ID_ZOOM_8, "8%"));
    // Entries 12 to 15 of 16, the last four. The image bar's list below has 12 entries and ends at
    // 400%.
    EXPECT_EQ(scoreZoom.mid(12),
              (QStringList{Shown(ID_ZOOM_800, "800%"), Shown(ID_ZOOM_1600, "1600%"),
                           Shown(ID_ZOOM_FIT_WIDTH, "Fit page width"), Shown(ID_ZOOM_FIT_HEIGHT, "Fit page height")}));

    OwnedMenus image(IDR_MENU_IMAGE);
    QMenu* pImageZoom = SubMenuTitled(image.menus[2], "&Zoom");
    ASSERT_NE(pImageZoom, nullptr);
    const QStringList imageZoom = ItemTexts(pImageZoom);
    ASSERT_EQ(imageZoom.size(), 12);
    EXPECT_EQ(imageZoom.back(), Shown(ID_ZOOM_400, "400%"));
}

TEST(MenuTables, OneActionPerCommandShowsTheTextSetLast)
{
    InstallMenuTable();
    // The score context menu and the score bar both show command 35025; the
    // menu filled last names it for both. Its handler comes with the score
    // commands: a row without one gives it its action here.
    if (GetCommandRegistry().FindAction(ID_STAFF_SPACING) == nullptr)
        GetCommandRegistry().AddCommand(ID_STAFF_SPACING, CommandEntry{});
    // Looked up again, since the action may have been added just above.
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_STAFF_SPACING);
    ASSERT_NE(pAction, nullptr);
    // The order of the three menus is the test: bar, context menu, bar again. Each one sets the
    // text of the same action, so it reads "Line/Staff Spacing..." after the second and "Staff
    // Spacing..." after the third.
    OwnedMenus score(IDR_MENU_SCORE);
    CMenu context;
    ASSERT_TRUE(context.LoadMenu(IDR_POPUP_SCORE_CONTEXT));
    EXPECT_EQ(pAction->text(), QStringLiteral("Line/Staff Spacing..."));
    // The bar filled earlier still holds this very action, so it shows the context menu's text
    // too.
    EXPECT_TRUE(score.menus[1]->actions().contains(pAction));
    OwnedMenus again(IDR_MENU_SCORE);
    EXPECT_EQ(pAction->text(), QStringLiteral("Staff Spacing..."));
}

TEST(MenuTables, OnlyTheBarWithoutADocumentSaysResetToFactory)
{
    GetCommandRegistry();
    for (UINT nID : GetMenuBarIds()) {
        SCOPED_TRACE(nID);
        OwnedMenus bar(nID);
        // Help is the last menu of every bar, whatever the number of menus before it.
        const QStringList help = ItemTexts(bar.menus.back());
        // Guards the index below: help[3] is the fourth of five entries.
        ASSERT_EQ(help.size(), 5);
        EXPECT_EQ(help[3], nID == IDR_MENU_NO_DOCUMENT ? "Reset to Factory Settings..." : "Revert to Factory Settings...");
    }
}
