/*
 * Checks menus built from a table, the menu functions that work on them, and the command-update
 * objects that enable, check and label actions. The fixture installs TestMenuTable and puts the
 * registry actions into a known state; LoadMenu then turns the table's records into a menu that
 * shares those actions. Because the registry, the menu table and the title style hook are global,
 * state would leak from one test to the next without SetUp and TearDown. The last tests cover the
 * routing of updates through a message map and the nested scopes that record the current frame and
 * view.
 */
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/Menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <map>

namespace qv {
namespace {

// Commands of the tests, each with an action in the registry; kIdNoAction has none.
constexpr UINT kIdUndo = 39901;
constexpr UINT kIdCopy = 39902;
constexpr UINT kIdZoom = 39903;
constexpr UINT kIdFull = 39904;
constexpr UINT kIdPaste = 39905;
constexpr UINT kIdNoAction = 39999;

constexpr UINT kMenuEdit = 9001;
constexpr UINT kMenuZoom = 9002;
// Absent from the table on purpose: used both for a load that must fail and as the target of a
// popup that cannot be found.
constexpr UINT kMenuUnknown = 9999;

// The answer of the menu functions when an id or position names no usable item. It is distinct
// from 0, which is the id of a separator.
constexpr UINT kNoItem = 0xFFFFFFFF;

// Shared by the tests of this process and not reset, so tests compare it with a value taken
// beforehand.
int g_nCallableRuns = 0;

MenuItemRecord MenuCommand(UINT nID, const char* lpszText)
{
    return {MenuItemRecord::command, int(nID), lpszText, {}};
}
MenuItemRecord Separator()
{
    return {MenuItemRecord::separator, 0, {}, {}};
}
// A target of 0 means the children are given here. Another target names a menu of the table, whose
// own title and items replace the ones in this record.
MenuItemRecord Popup(int nTarget, const char* lpszText, std::vector<MenuItemRecord> children = {})
{
    return {MenuItemRecord::popup, nTarget, lpszText, std::move(children)};
}

// The lookup LoadMenu uses. The record is copied out, and on an unknown id it is left untouched
// and FALSE is returned.
BOOL TestMenuTable(UINT nMenuID, MenuItemRecord& rRecord)
{
    // The tests address the Edit items by position: 0 Undo, 1 separator, 2 Copy, 3 "Edit Mode", 4
    // the zoom popup, 5 the unknown popup, 6 the command without an action, 7 the callable. The
    // ninth record has an unknown kind and gets no position.
    static const std::map<UINT, MenuItemRecord> table = {
        {kMenuEdit,
         Popup(0, "&Edit",
               {MenuCommand(kIdUndo, "&Undo"), Separator(), MenuCommand(kIdCopy, "&Copy"),
                Popup(0, "Edit &Mode", {MenuCommand(kIdZoom, "&Zoom")}), Popup(int(kMenuZoom), "ignored"),
                Popup(int(kMenuUnknown), "Unknown"), MenuCommand(kIdNoAction, "Missing"),
                {MenuItemRecord::command, std::function<void()>([] { ++g_nCallableRuns; }), "Run", {}},
                {7, 0, "Skipped", {}}})},
        {kMenuZoom, Popup(0, "&Zoom levels", {MenuCommand(kIdFull, "100%")})},
    };
    const auto it = table.find(nMenuID);
    if (it == table.end())
        return FALSE;
    rRecord = it->second;
    return TRUE;
}

QVQtAction* ActionOf(UINT nID)
{
    return GetCommandRegistry().FindAction(int(nID));
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry outlives a single test, so actions are added only once but their state is
        // reset every time. Texts are not reset; a test that reads one has to load a menu or set
        // the text first.
        for (UINT nID : {kIdUndo, kIdCopy, kIdZoom, kIdFull, kIdPaste}) {
            if (ActionOf(nID) == nullptr)
                GetCommandRegistry().AddCommand(int(nID), CommandEntry{});
            ActionOf(nID)->setCheckable(false);
            ActionOf(nID)->setChecked(false);
            ActionOf(nID)->setEnabled(true);
        }
        SetMenuTable(TestMenuTable);
    }
    void TearDown() override
    {
        SetMenuTable(nullptr);
        SetMenuTitleStyleSheet(nullptr);
    }
};

TEST_F(MenuTest, LoadMenuBuildsTheMenuFromTheTableWithTheCommandsOwnActions)
{
    CMenu menu;
    // A failed load must leave the menu empty, with neither items nor a title.
    EXPECT_FALSE(menu.LoadMenu(kMenuUnknown));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(menu.title().isEmpty());

    ASSERT_TRUE(menu.LoadMenu(kMenuEdit));
    EXPECT_EQ(menu.m_hMenu, &menu);
    EXPECT_EQ(menu.title(), "&Edit");
    // Stops here on a wrong count, because the checks below index up to item 7.
    ASSERT_EQ(GetMenuItemCount(&menu), 8); // the item of unknown kind is skipped

    const QList<QAction*> items = menu.actions();
    EXPECT_EQ(items[0], ActionOf(kIdUndo)); // shared, not a copy
    EXPECT_EQ(ActionOf(kIdUndo)->text(), "&Undo");
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_NE(items[3]->menu(), nullptr);
    EXPECT_EQ(items[3]->menu()->title(), "Edit &Mode");
    EXPECT_EQ(items[3]->menu()->actions().value(0), ActionOf(kIdZoom));
    // A popup naming another popup of the table takes that popup, title and all.
    EXPECT_EQ(items[4]->menu()->title(), "&Zoom levels");
    EXPECT_EQ(items[4]->menu()->actions().value(0), ActionOf(kIdFull));
    // A popup whose target is not in the table still takes its place in the menu, with an empty
    // sub-menu, so later positions do not shift.
    EXPECT_TRUE(items[5]->menu()->actions().isEmpty());
    // A command without an action becomes a placeholder with this text instead of the "Missing" of
    // its record.
    EXPECT_EQ(items[6]->text(), "NotImpl");
    EXPECT_EQ(items[7]->text(), "Run");

    // The separator answers 0, while sub-menus, the placeholder and the callable have no command
    // id and answer kNoItem. Positions 8 and -1, just outside the menu, give the same answer.
    const UINT expectedIds[] = {kIdUndo, 0, kIdCopy, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetMenuItemID(&menu, i), expectedIds[i]) << "item " << i;
    EXPECT_EQ(GetMenuItemID(&menu, 8), kNoItem);
    EXPECT_EQ(GetMenuItemID(&menu, -1), kNoItem);

    const int nRuns = g_nCallableRuns;
    items[7]->trigger();
    EXPECT_EQ(g_nCallableRuns, nRuns + 1);
}

TEST_F(MenuTest, CheckAndEnableReportThePreviousStateOrNoItem)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuEdit));
    ActionOf(kIdUndo)->setCheckable(true);

    // The return value is the state before the call: the first call finds the item unchecked, the
    // second finds it checked by the first.
    EXPECT_EQ(CheckMenuItem(&menu, kIdUndo, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(&menu, kIdUndo, MF_CHECKED), MF_CHECKED);
    EXPECT_TRUE(ActionOf(kIdUndo)->isChecked());
    // Position 0 is Undo, so this reaches the item that was checked by id above.
    EXPECT_EQ(CheckMenuItem(&menu, 0, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
    EXPECT_FALSE(ActionOf(kIdUndo)->isChecked());
    // Not made checkable here: an action that is not checkable keeps its state.
    EXPECT_EQ(CheckMenuItem(&menu, kIdCopy, MF_CHECKED), MF_UNCHECKED);
    EXPECT_FALSE(ActionOf(kIdCopy)->isChecked());

    EXPECT_EQ(EnableMenuItem(&menu, 2, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_FALSE(ActionOf(kIdCopy)->isEnabled());
    // A disabled item is reported with both flags together, even though only MF_GRAYED was used to
    // disable it.
    EXPECT_EQ(EnableMenuItem(&menu, kIdCopy, MF_ENABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_TRUE(ActionOf(kIdCopy)->isEnabled());

    // Missing items: unknown ids, sub-menu entries and plain actions.
    for (const auto& [nItem, nFlags] : std::vector<std::pair<UINT, UINT>>{
             {kIdPaste, MF_BYCOMMAND}, {kIdNoAction, MF_BYCOMMAND}, {3, MF_BYPOSITION}, {6, MF_BYPOSITION},
             {42, MF_BYPOSITION}}) {
        // kIdPaste has an action in the registry but no item in this menu, and position 42 is past
        // the end. All four functions must refuse, and GetMenuString must also leave the caller's
        // string alone.
        EXPECT_EQ(CheckMenuItem(&menu, nItem, nFlags | MF_CHECKED), kNoItem) << nItem;
        EXPECT_EQ(EnableMenuItem(&menu, nItem, nFlags | MF_GRAYED), kNoItem) << nItem;
        EXPECT_FALSE(RemoveMenu(&menu, nItem, nFlags)) << nItem;
        CString strText = "unchanged";
        EXPECT_EQ(GetMenuString(&menu, nItem, strText, nFlags), 0) << nItem;
        EXPECT_STREQ(strText, "unchanged");
    }
}

TEST_F(MenuTest, InsertRemoveAndReadItems)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuEdit));

    CString strText;
    // The length counts the ampersand: "&Copy" is 5 characters.
    EXPECT_EQ(GetMenuString(&menu, kIdCopy, strText, MF_BYCOMMAND), 5);
    EXPECT_STREQ(strText, "&Copy");

    // Inserts before the item now at position 2, so Copy moves to 3.
    EXPECT_TRUE(InsertMenu(&menu, 2, MF_BYPOSITION, kIdPaste, "&Paste"));
    EXPECT_EQ(GetMenuItemID(&menu, 2), kIdPaste);
    EXPECT_EQ(ActionOf(kIdPaste)->text(), "&Paste");
    EXPECT_TRUE(InsertMenu(&menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    EXPECT_EQ(GetMenuItemID(&menu, 0), 0u);
    // 8 loaded items plus Paste and the new separator.
    EXPECT_EQ(GetMenuItemCount(&menu), 10);

    EXPECT_FALSE(InsertMenu(&menu, 99, MF_BYPOSITION, kIdPaste, "x"));       // no item there
    EXPECT_FALSE(InsertMenu(&menu, 1, MF_BYPOSITION, kIdNoAction, "x"));     // no action for the command
    EXPECT_TRUE(RemoveMenu(&menu, kIdPaste, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(&menu), 9);
    EXPECT_NE(ActionOf(kIdPaste), nullptr); // the action itself survives
}

TEST_F(MenuTest, TrackingRunsTheChosenCommandAndAnswersTrue)
{
    const int nRuns = g_nCallableRuns;
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(kMenuEdit));
        InsertContextMenuTitle(&menu, "Score Properties");
        // Must be queued before TrackPopupMenu, which does not return until the menu closes; the
        // timer fires while the menu is open.
        QTimer::singleShot(20, [&menu] {
            EXPECT_EQ(QApplication::activePopupWidget(), &menu);
            // Closes the menu if it is not the active popup, so a failure ends the test instead of
            // leaving it waiting.
            if (QApplication::activePopupWidget() != &menu) {
                menu.close();
                return;
            }
            // The last item is the callable, so its counter shows whether the choice really ran.
            menu.setActiveAction(menu.actions().last());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&menu, &enter);
        });
        EXPECT_TRUE(menu.TrackPopupMenu(0, 100, 100));
        EXPECT_TRUE(menu.DestroyMenu());
        // The first call cleared the handle, so a second one has nothing to destroy and answers
        // FALSE.
        EXPECT_FALSE(menu.DestroyMenu());
        EXPECT_EQ(menu.m_hMenu, nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the object went first: nothing left to delete
    EXPECT_EQ(g_nCallableRuns, nRuns + 1);
}

TEST_F(MenuTest, AContextMenuTitleIsAThemedLabelAboveTheItems)
{
    // Installed before the title is inserted, since the label is expected to carry this sheet from
    // then on.
    SetMenuTitleStyleSheet([] { return QString("QLabel { color: #123456; }"); });
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuEdit));
    InsertContextMenuTitle(&menu, "Score Properties");

    auto* pTitle = dynamic_cast<QVQtContextMenuTitleAction*>(menu.actions().value(0));
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(menu.actions().value(1), ActionOf(kIdUndo));
    const QList<QLabel*> labels = menu.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Score Properties");
    EXPECT_EQ(labels[0]->styleSheet(), "QLabel { color: #123456; }");
}

// ------------------------------------------------------ command-update objects

class CUpdateTarget : public CCmdTarget {
public:
    // Does nothing: DoUpdate only cares whether a command handler exists in the map.
    void OnHandled() {}
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }

    DECLARE_MESSAGE_MAP()
};

// Gives DoUpdate its distinct cases: Undo has only a command handler, Copy only an update handler,
// Zoom has both, and Paste has none.
BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
    ON_COMMAND(kIdUndo, OnHandled)
    ON_COMMAND(kIdZoom, OnHandled)
    ON_UPDATE_COMMAND_UI(kIdCopy, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(kIdZoom, OnUpdateChecked)
END_MESSAGE_MAP()

TEST_F(MenuTest, UpdateObjectsEnableCheckAndLabelTheAction)
{
    QVQtAction* pAction = ActionOf(kIdPaste);
    CCmdUI ui;
    ui.m_nID = kIdPaste;
    ui.m_pAction = pAction;
    ui.Enable(FALSE);
    EXPECT_FALSE(pAction->isEnabled());
    EXPECT_TRUE(ui.m_bEnableChanged);
    // SetCheck makes the action checkable first, whereas CheckMenuItem leaves an action that is
    // not checkable as it is.
    ui.SetCheck(1);
    EXPECT_TRUE(pAction->isCheckable());
    EXPECT_TRUE(pAction->isChecked());
    ui.SetRadio(FALSE);
    EXPECT_FALSE(pAction->isChecked());
    ui.SetText("Paste &Special");
    EXPECT_EQ(pAction->text(), "Paste &Special");

    CCmdUI bare; // without an action nothing is touched
    bare.SetCheck(1);
    bare.SetText("x");
    bare.Enable(FALSE);
    // The flag records that Enable was called, even though there was no action to change.
    EXPECT_TRUE(bare.m_bEnableChanged);

    // The probe only records what it is told: the action stays disabled and keeps its text from
    // the calls above, although the probe was given that action.
    CTestCmdUI probe;
    probe.m_pAction = pAction;
    probe.Enable(TRUE);
    probe.SetCheck(1);
    probe.SetText("y");
    EXPECT_TRUE(probe.m_bEnabled);
    EXPECT_TRUE(probe.m_bEnableChanged);
    EXPECT_FALSE(pAction->isEnabled());
    EXPECT_EQ(pAction->text(), "Paste &Special");
}

TEST_F(MenuTest, UpdateObjectsOfMenuItemsWorkByPositionAndLeaveSubMenusAlone)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuEdit));
    CCmdUI ui;
    ui.m_nID = kIdCopy;
    ui.m_pMenu = &menu;
    ui.m_nIndex = 2;
    ui.Enable(FALSE);
    EXPECT_FALSE(ActionOf(kIdCopy)->isEnabled());

    CCmdUI sub;
    sub.m_pMenu = &menu;
    sub.m_nIndex = 3;
    // With a sub-menu set, Enable must neither change the entry nor raise its changed flag.
    sub.m_pSubMenu = menu.actions()[3]->menu();
    sub.Enable(FALSE);
    EXPECT_TRUE(menu.actions()[3]->isEnabled());
    EXPECT_FALSE(sub.m_bEnableChanged);
}

TEST_F(MenuTest, DoUpdateAsksTheUpdateHandlerOrFallsBackOnTheCommandHandler)
{
    CUpdateTarget target;
    struct Case {
        UINT nID;
        BOOL bDisableIfNoHandler;
        BOOL bResult;
        bool bEnabled;
    };
    // In these cases the result tells whether an update handler took the request. A command
    // handler alone keeps the action enabled but still yields FALSE.
    const Case cases[] = {
        {kIdCopy, TRUE, TRUE, false},   // its update handler disables it
        {kIdUndo, TRUE, FALSE, true},   // a command handler and no update handler
        {kIdPaste, TRUE, FALSE, false}, // no handler at all
        {kIdPaste, FALSE, FALSE, true}, // ... left as it was
        {kIdZoom, TRUE, TRUE, true},    // the update handler only checks it
    };
    for (const Case& c : cases) {
        // Enabled afresh for each case, because Paste appears twice and its first run disables it.
        ActionOf(c.nID)->setEnabled(true);
        CCmdUI ui;
        ui.m_nID = c.nID;
        ui.m_pAction = ActionOf(c.nID);
        EXPECT_EQ(ui.DoUpdate(&target, c.bDisableIfNoHandler), c.bResult) << c.nID;
        EXPECT_EQ(ActionOf(c.nID)->isEnabled(), c.bEnabled) << c.nID;
    }
    EXPECT_TRUE(ActionOf(kIdZoom)->isChecked());

    // Ids that stand for no command are answered with TRUE at once, without disabling anything.
    // 0x1FFFF belongs here because its low 16 bits are 0xFFFF.
    for (UINT nID : {0u, 0xFFFFu, 0x1FFFFu}) {
        CCmdUI ui;
        ui.m_nID = nID;
        EXPECT_TRUE(ui.DoUpdate(&target, TRUE));
        EXPECT_FALSE(ui.m_bEnableChanged);
    }
}

TEST_F(MenuTest, RoutingScopesRecordTheRoutingFrameAndViewAndRestoreThem)
{
    AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Made-up addresses that are only stored and compared; they must never be dereferenced.
    auto* pFrame1 = reinterpret_cast<CFrameWnd*>(0x10);
    auto* pFrame2 = reinterpret_cast<CFrameWnd*>(0x20);
    auto* pView = reinterpret_cast<CView*>(0x30);
    {
        CPushRoutingFrame outer(pFrame1);
        {
            CPushRoutingFrame inner(pFrame2);
            CPushRoutingView view(pView);
            EXPECT_EQ(pState->m_pRoutingFrame, pFrame2);
            EXPECT_EQ(pState->m_pPushRoutingFrame, &inner);
            EXPECT_EQ(pState->m_pRoutingView, pView);
            EXPECT_EQ(pState->m_pPushRoutingView, &view);
        }
        // Leaving the inner block restores what the outer scope had set, and the view returns to
        // null because no outer view scope exists. The scopes must therefore end in reverse order
        // of their creation, as local objects do.
        EXPECT_EQ(pState->m_pRoutingFrame, pFrame1);
        EXPECT_EQ(pState->m_pPushRoutingFrame, &outer);
        EXPECT_EQ(pState->m_pRoutingView, nullptr);
    }
    EXPECT_EQ(pState->m_pRoutingFrame, nullptr);
    EXPECT_EQ(pState->m_pPushRoutingFrame, nullptr);
}

} // namespace
} // namespace qv
