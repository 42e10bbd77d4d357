/*
 * Checks the recent-file list in three stages: its order in memory, its copy in the preferences
 * and its items in a menu. The fixture routes the profile hooks to a preference store, supplies a
 * small File menu and makes sure the command ids are registered. Paths enter through Add, go to
 * and from the store with WriteList and ReadList, and reach the menu through UpdateMenu, which
 * gets a CCmdUI pointing at the placeholder item. Hooks and menu table outlive a test, so TearDown
 * restores the former and removes the latter.
 */
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Frames/Menu.h"
#include "Mac/MacMFC/App/RecentFileList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <string>
#include <vector>

namespace qv {
namespace {

constexpr UINT kIdFileOpen = 57601;
// Slot n of the list uses command id kIdFirstRecent + n, so the ids that follow this one must stay
// free.
constexpr UINT kIdFirstRecent = 57616;
constexpr UINT kIdExit = 57665;
constexpr UINT kMenuFile = 9101;
constexpr UINT kMenuFileEndingInRecent = 9102;
constexpr const char* kSection = "Recent File List";

BOOL FileMenuTable(UINT nMenuID, MenuItemRecord& rRecord)
{
    auto command = [](UINT nID, const char* lpszText) {
        return MenuItemRecord{MenuItemRecord::command, int(nID), lpszText, {}};
    };
    const MenuItemRecord separator{MenuItemRecord::separator, 0, {}, {}};
    if (nMenuID == kMenuFile) {
        // Positions matter to the tests: the placeholder is at index 2 of five items, and a
        // separator follows it.
        rRecord = {MenuItemRecord::popup, 0, "&File",
                   {command(kIdFileOpen, "&Open..."), separator, command(kIdFirstRecent, "Recent ROZ Files"),
                    separator, command(kIdExit, "Quit")}};
        return TRUE;
    }
    if (nMenuID == kMenuFileEndingInRecent) {
        rRecord = {MenuItemRecord::popup, 0, "&File", {command(kIdFileOpen, "&Open..."),
                                                       command(kIdFirstRecent, "Recent ROZ Files")}};
        return TRUE;
    }
    return FALSE;
}

// Each call opens the store anew, so checks read through another object than the one that wrote.
// The organization and application names must be set before the first call.
std::unique_ptr<CMacPreferences> TestStore()
{
    return std::make_unique<CMacPreferences>(QCoreApplication::organizationName().toUtf8().constData(),
                                             QCoreApplication::applicationName().toUtf8().constData());
}

std::vector<std::string> Entries(const CRecentFileList& list)
{
    std::vector<std::string> entries;
    // GetSize counts slots, not files, so unused ones appear as empty strings: one path in a list
    // of four gives three of them.
    for (int i = 0; i < list.GetSize(); ++i)
        entries.emplace_back(list[i].GetString());
    return entries;
}

class RecentFileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = AfxGetProfileHooks();
        AfxGetProfileHooks().pfnGetProfileString = [](const char* lpszSection, const char* lpszEntry,
                                                      const char* lpszDefault) {
            return TestStore()->GetString(lpszSection, lpszEntry, lpszDefault);
        };
        AfxGetProfileHooks().pfnWriteProfileString = [](const char* lpszSection, const char* lpszEntry,
                                                        const char* lpszValue) {
            // A null entry deletes the whole section and a null value a single entry. The entry is
            // tested first, because a call that deletes a section may pass null for both.
            if (lpszEntry == nullptr)
                return TestStore()->DeleteSection(lpszSection);
            if (lpszValue == nullptr)
                return TestStore()->DeleteEntry(lpszSection, lpszEntry);
            return TestStore()->WriteString(lpszSection, lpszEntry, lpszValue);
        };
        TestStore()->DeleteSection(kSection);
        for (UINT nID : {kIdFileOpen, kIdFirstRecent, kIdFirstRecent + 1, kIdFirstRecent + 2, kIdFirstRecent + 3,
                         kIdExit}) {
            // TearDown leaves the commands registered, so later tests find them here and do not
            // add them twice.
            if (GetCommandRegistry().FindAction(int(nID)) == nullptr)
                GetCommandRegistry().AddCommand(int(nID), CommandEntry{});
        }
        SetMenuTable(FileMenuTable);
    }

    void TearDown() override
    {
        TestStore()->DeleteSection(kSection);
        AfxGetProfileHooks() = m_savedHooks;
        SetMenuTable(nullptr);
    }

    // A command-update object for the placeholder item of the menu.
    static CCmdUI PlaceholderUI(CMenu& menu, UINT nIndex)
    {
        CCmdUI ui;
        ui.m_nID = kIdFirstRecent;
        ui.m_nIndex = nIndex;
        ui.m_pMenu = &menu;
        ui.m_pAction = GetCommandRegistry().FindAction(int(kIdFirstRecent));
        ui.m_nIndexMax = UINT(GetMenuItemCount(&menu));
        return ui;
    }

    CRecentFileList m_list{0, kSection, "File%d", 4};
    AfxProfileHooks m_savedHooks;
};

TEST_F(RecentFileListTest, AddingMovesAKnownPathUpAndDropsTheOldestOtherwise)
{
    for (const char* lpszPath : {"/s/d.roz", "/s/c.roz", "/s/b.roz", "/s/a.roz"})
        m_list.Add(lpszPath);
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/a.roz", "/s/b.roz", "/s/c.roz", "/s/d.roz"}));

    m_list.Add("/s/c.roz"); // entry 2: entries 0 and 1 move down, entry 3 stays
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/c.roz", "/s/a.roz", "/s/b.roz", "/s/d.roz"}));
    // A new path goes to slot 0 and, with all four slots taken, pushes /s/d.roz out of the last.
    m_list.Add("/s/e.roz");
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/e.roz", "/s/c.roz", "/s/a.roz", "/s/b.roz"}));
    // Names that differ by case are different files here.
    m_list.Add("/s/C.roz");
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/C.roz", "/s/e.roz", "/s/c.roz", "/s/a.roz"}));
    // Paths are kept in their full form.
    m_list.Add("/s/x/../e.roz");
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/e.roz", "/s/C.roz", "/s/c.roz", "/s/a.roz"}));
    m_list.Add("rel.roz");
    EXPECT_EQ(m_list[0].GetString(), QDir::current().absoluteFilePath("rel.roz").toStdString());

    // The list is now rel.roz, e, C, c; removing slot 1 moves the last two up and leaves slot 3
    // empty.
    m_list.Remove(1);
    EXPECT_EQ(Entries(m_list), (std::vector<std::string>{m_list[0].GetString(), "/s/C.roz", "/s/c.roz", ""}));
}

TEST_F(RecentFileListTest, AnUnusablePathIsRefusedAndChangesNothing)
{
    m_list.Add("/s/a.roz");
    const std::string tooLong = "/" + std::string(300, 'a');
    for (const char* lpszPath : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
        int nCause = CFileException::none;
        try {
            m_list.Add(lpszPath);
        } catch (CFileException* e) {
            nCause = e->m_cause;
            // The exception arrives as a pointer, and the handler that ends it has to delete it.
            e->Delete();
        }
        EXPECT_EQ(nCause, CFileException::badPath);
        EXPECT_EQ(Entries(m_list), (std::vector<std::string>{"/s/a.roz", "", "", ""}));
    }
}

TEST_F(RecentFileListTest, TheListIsWrittenAndReadAsNumberedEntriesOfItsSection)
{
    // Acts as an entry from an earlier, longer list. WriteList has to delete the entries of empty
    // slots, since ReadList could otherwise bring this path back.
    TestStore()->WriteString(kSection, "File3", "/s/stale.roz");
    m_list.Add("/s/only.roz");
    m_list.WriteList();
    EXPECT_STREQ(TestStore()->GetString(kSection, "File1", ""), "/s/only.roz");
    for (const char* lpszEntry : {"File2", "File3", "File4"})
        EXPECT_STREQ(TestStore()->GetString(kSection, lpszEntry, "none"), "none") << lpszEntry;

    m_list.Add("/s/second.roz");
    m_list.WriteList();
    CRecentFileList readBack(0, kSection, "File%d", 4);
    readBack.ReadList();
    EXPECT_EQ(Entries(readBack), (std::vector<std::string>{"/s/second.roz", "/s/only.roz", "", ""}));
}

TEST_F(RecentFileListTest, TheMenuShowsNumberedFullPathsInPlaceOfThePlaceholder)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuFile));

    CCmdUI empty = PlaceholderUI(menu, 2);
    m_list.UpdateMenu(&empty);
    // The first update has to keep the item's text, because numbered paths overwrite it later.
    EXPECT_STREQ(m_list.m_strPlaceholderText, "Recent ROZ Files");
    EXPECT_FALSE(menu.actions()[2]->isEnabled());
    EXPECT_EQ(GetMenuItemCount(&menu), 5);

    m_list.Add("/s/b.roz");
    m_list.Add("/s/Tom & Jerry.roz");
    CCmdUI ui = PlaceholderUI(menu, 2);
    m_list.UpdateMenu(&ui);
    // Five items less the placeholder plus two files makes six.
    ASSERT_EQ(GetMenuItemCount(&menu), 6);
    EXPECT_EQ(GetMenuItemID(&menu, 2), kIdFirstRecent);
    EXPECT_EQ(menu.actions()[2]->text(), "1 /s/Tom & Jerry.roz"); // not escaped: '&' marks a mnemonic
    EXPECT_EQ(GetMenuItemID(&menu, 3), kIdFirstRecent + 1);
    EXPECT_EQ(menu.actions()[3]->text(), "2 /s/b.roz");
    EXPECT_TRUE(menu.actions()[4]->isSeparator());
    // The index stops at the last file item, 2 + 2 - 1, so a caller that adds one goes on with the
    // separator; the id is one past the last used.
    EXPECT_EQ(ui.m_nIndex, 3u);
    EXPECT_EQ(ui.m_nID, kIdFirstRecent + 2);
    EXPECT_EQ(ui.m_nIndexMax, 6u);
    EXPECT_TRUE(ui.m_bEnableChanged);

    // Emptied again: the first item gets its placeholder text back, greyed.
    m_list.Remove(0);
    m_list.Remove(0);
    CCmdUI emptied = PlaceholderUI(menu, 2);
    m_list.UpdateMenu(&emptied);
    EXPECT_EQ(menu.actions()[2]->text(), "Recent ROZ Files");
    EXPECT_FALSE(menu.actions()[2]->isEnabled());
}

TEST_F(RecentFileListTest, APlaceholderAtTheEndOfItsMenuShowsNoFiles)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuFileEndingInRecent));
    m_list.Add("/s/a.roz");
    // The placeholder is the last item, at index 1. It is removed and no file takes its place, so
    // the two items become one although the list holds a path.
    CCmdUI ui = PlaceholderUI(menu, 1);
    m_list.UpdateMenu(&ui);
    EXPECT_EQ(GetMenuItemCount(&menu), 1);
    EXPECT_EQ(GetMenuItemID(&menu, 0), kIdFileOpen);
}

} // namespace
} // namespace qv
