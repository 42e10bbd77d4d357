/*
 * Drives the command registry through real actions: rows are added for command ids, global
 * pointers choose the current view, document and application, and a shared log records which
 * handlers ran and in what order. The fixture points the command target hooks at those globals and
 * puts the old hooks back afterwards, so a test selects a target by assigning a pointer. It does
 * not remove rows from the registry that GetCommandRegistry returns, so each test works with
 * command ids of its own. Two tests do without the fixture: one follows a local registry from
 * having no main window to adopting one, the other checks how command texts are split.
 */
#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QShortcut>
#include <QWidget>

#include <string>
#include <vector>

namespace qv {
namespace {

// The handlers append here and SetUp clears it. Comparing the whole vector checks the number of
// calls and their order at once.
std::vector<std::string> s_log;

class CTestApp : public CCmdTarget {
public:
    void OnAppCommand() { s_log.push_back("app"); }
};

class CTestDocument : public CCmdTarget {
public:
    void OnDocumentCommand() { s_log.push_back("document"); }
};

// Being derived from CTestDocument, a score document also fits a row added for the base class,
// which makes the choice between two rows a real one.
class CTestScoreDocument : public CTestDocument {
public:
    void OnScoreCommand() { s_log.push_back("score document"); }
};

class CTestView : public CCmdTarget {
public:
    void OnViewCommand() { s_log.push_back("view"); }
    void OnToolCommand(UINT nID) { s_log.push_back("tool " + std::to_string(nID)); }
    // Counts refreshes and leaves the action alone, so a test can tell how often the states were
    // updated.
    void OnUpdateCounting(CCmdUI*) { ++m_nUpdates; }
    void OnUpdateDisable(CCmdUI* pCmdUI) { pCmdUI->m_pAction->setEnabled(false); }
    // Logs the counter as it stands while the handler runs. A refresh that came before the handler
    // would show up as a higher number.
    void OnCountingCommand() { s_log.push_back("counted at " + std::to_string(m_nUpdates)); }
    int m_nUpdates = 0;
};

// Unrelated to CTestView, so a row added for that class must not apply when this view is active.
class COtherView : public CCmdTarget {};

// The hook lambdas capture nothing, so what they return has to live outside the fixture.
CObject* s_pView = nullptr;
CObject* s_pDocument = nullptr;
CObject* s_pApp = nullptr;

// A main window and the view, document and application the command rows find.
class CommandRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_log.clear();
        s_pView = nullptr;
        s_pDocument = nullptr;
        s_pApp = &m_app;
        // The copy has to be taken before the hooks are replaced, or TearDown would put the test's
        // own lambdas back.
        m_savedHooks = GetCommandTargetHooks();
        CommandTargetHooks& hooks = GetCommandTargetHooks();
        hooks.pfnGetActiveView = [](CWnd*) { return s_pView; };
        hooks.pfnGetActiveDocument = [](CWnd*) { return s_pDocument; };
        hooks.pfnGetApp = [] { return s_pApp; };
    }
    void TearDown() override
    {
        // s_pApp points into this fixture object, so the lambda returning it must not stay
        // installed once the test is over.
        GetCommandTargetHooks() = m_savedHooks;
        test::FlushDeferredDeletes();
    }
    QWidget* MainWidget() const { return test::SharedMainWindow()->m_hWnd; }

    test::CMainWindowScope m_mainWindow{test::SharedMainWindow()};
    CommandTargetHooks m_savedHooks;
    CTestApp m_app;
    CTestView m_view;
    CTestDocument m_imageDocument;
    CTestScoreDocument m_scoreDocument;
};

// Both rows have the same id and level, so one action holds two rows. The score document fits
// both, yet only its own row runs although it was added second; the plain document falls back to
// the base class row.
TEST_F(CommandRegistryTest, DerivedDocumentRowRunsOnlyForItsOwnClass)
{
    CommandRegistry& registry = GetCommandRegistry();
    registry.AddCommand<CTestDocument>(31101, kCommandLevelDocument, &CTestDocument::OnDocumentCommand);
    registry.AddCommand<CTestScoreDocument>(31101, kCommandLevelDocument, &CTestScoreDocument::OnScoreCommand);
    QVQtAction* pAction = registry.FindAction(31101);
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->GetRows().size(), 2u);

    s_pDocument = &m_scoreDocument;
    pAction->trigger();
    s_pDocument = &m_imageDocument;
    pAction->trigger();
    EXPECT_EQ(s_log, (std::vector<std::string>{"score document", "document"}));
}

// The application row is added first, so the result shows that the level decides and not the order
// of adding. The view row runs for m_view; an unrelated view and no view at all both fall through
// to the application.
TEST_F(CommandRegistryTest, ViewRowComesBeforeTheApplicationRow)
{
    CommandRegistry& registry = GetCommandRegistry();
    registry.AddCommand<CTestApp>(31102, kCommandLevelApplication, &CTestApp::OnAppCommand);
    registry.AddCommand<CTestView>(31102, kCommandLevelView, &CTestView::OnViewCommand);
    QVQtAction* pAction = registry.FindAction(31102);
    ASSERT_NE(pAction, nullptr);

    COtherView otherView;
    // The casts give the list one element type. Two different view classes and a null pointer
    // would leave it without a type to deduce.
    for (CObject* pView : {static_cast<CObject*>(&m_view), static_cast<CObject*>(&otherView),
                           static_cast<CObject*>(nullptr)}) {
        s_pView = pView;
        pAction->Execute();
    }
    EXPECT_EQ(s_log, (std::vector<std::string>{"view", "app", "app"}));

    // One handler serves the whole range and receives the id that was executed, here 31121.
    registry.AddCommandRange<CTestView>(31120, 31121, kCommandLevelView, &CTestView::OnToolCommand);
    s_pView = &m_view;
    registry.FindAction(31121)->Execute();
    EXPECT_EQ(s_log.back(), "tool 31121");
}

TEST_F(CommandRegistryTest, CommandIsEnabledExactlyWhenARowAppliesAndItsUpdateAgrees)
{
    CommandRegistry& registry = GetCommandRegistry();
    registry.AddCommand<CTestView>(31103, kCommandLevelView, &CTestView::OnViewCommand);
    registry.AddCommand<CTestView>(31104, kCommandLevelView, &CTestView::OnViewCommand, &CTestView::OnUpdateDisable);
    QVQtAction* pPlain = registry.FindAction(31103);
    QVQtAction* pDisabled = registry.FindAction(31104);

    registry.UpdateAllActions();
    EXPECT_FALSE(pPlain->isEnabled()); // no view is active
    s_pView = &m_view;
    registry.UpdateAllActions();
    EXPECT_TRUE(pPlain->isEnabled());
    EXPECT_FALSE(pDisabled->isEnabled());

    // While a long job runs the states stay as they are.
    registry.SetUpdatesEnabled(false);
    // The view goes away while updates are off, so the enabled state is knowingly out of date
    // until updates are on again and the next refresh runs.
    s_pView = nullptr;
    registry.UpdateAllActions();
    EXPECT_TRUE(pPlain->isEnabled());
    registry.SetUpdatesEnabled(true);
    registry.UpdateAllActions();
    EXPECT_FALSE(pPlain->isEnabled());

    // A disabled command does not run.
    pPlain->trigger();
    EXPECT_TRUE(s_log.empty());
}

TEST_F(CommandRegistryTest, TriggerRefreshesStatesOnceAfterTheHandlerAndExecuteDoesNot)
{
    CommandRegistry& registry = GetCommandRegistry();
    registry.AddCommand<CTestView>(31105, kCommandLevelView, &CTestView::OnCountingCommand,
                                   &CTestView::OnUpdateCounting);
    QVQtAction* pAction = registry.FindAction(31105);
    s_pView = &m_view;
    registry.UpdateAllActions();
    // The baseline is read after the first refresh. If it is 1, trigger logs "counted at 1" and
    // then raises the counter to 2, while Execute logs "counted at 2" and leaves it there.
    const int nBefore = m_view.m_nUpdates;

    pAction->trigger();
    EXPECT_EQ(s_log, (std::vector<std::string>{"counted at " + std::to_string(nBefore)}));
    EXPECT_EQ(m_view.m_nUpdates, nBefore + 1);

    pAction->Execute();
    EXPECT_EQ(m_view.m_nUpdates, nBefore + 1);
    EXPECT_EQ(s_log.size(), 2u);
}

TEST_F(CommandRegistryTest, PostedCommandRunsLaterAndUnknownIdsDoNothing)
{
    GlobalEventFilter taskFilter;
    QCoreApplication::instance()->installEventFilter(&taskFilter);
    CommandRegistry& registry = GetCommandRegistry();
    registry.AddCommand<CTestApp>(31106, kCommandLevelApplication, &CTestApp::OnAppCommand);
    registry.UpdateAllActions();

    registry.PostCommand(31106);
    // This id has no row. Posting it must not fail or add anything to the log.
    registry.PostCommand(31999);
    EXPECT_TRUE(s_log.empty());
    // Delivers the events queued for the application object at once, without an event loop. The
    // log is empty before this call and holds one entry after it.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    EXPECT_EQ(s_log, (std::vector<std::string>{"app"}));
    EXPECT_EQ(registry.FindAction(31999), nullptr);
    // Shortcuts are compared before and after, because the main window is shared and other tests
    // may have left some on it.
    const qsizetype nShortcuts = MainWidget()->findChildren<QShortcut*>().size();
    registry.AddShortcut(31999, QKeySequence("Ctrl+Shift+F11"));
    EXPECT_EQ(MainWidget()->findChildren<QShortcut*>().size(), nShortcuts);
    QCoreApplication::instance()->removeEventFilter(&taskFilter);
}

TEST_F(CommandRegistryTest, DefaultShortcutsBindActionsAndApplicationShortcuts)
{
    CommandRegistry& registry = GetCommandRegistry();
    // A row without any functions is enough to create an action, and the ids need one before a
    // shortcut can be bound to them.
    for (int nID : {ID_EDIT_UNDO, ID_EDIT_DELETE, ID_FIND_PALETTE_TOOL})
        registry.AddCommand(nID, CommandEntry{kCommandLevelView, nullptr, nullptr, nullptr});
    registry.SetDefaultShortcuts();

    // The order in the list counts: Qt treats the first key sequence as the primary one.
    EXPECT_EQ(registry.FindAction(ID_EDIT_UNDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    EXPECT_EQ(registry.FindAction(ID_EDIT_DELETE)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Del"), QKeySequence("Backspace")}));

    // Ctrl+F is looked up among the QShortcut children of the main window, not in the action's own
    // list.
    bool bFound = false;
    for (QShortcut* pShortcut : MainWidget()->findChildren<QShortcut*>()) {
        if (pShortcut->key() == QKeySequence("Ctrl+F")) {
            bFound = true;
            EXPECT_EQ(pShortcut->context(), Qt::ApplicationShortcut);
        }
    }
    EXPECT_TRUE(bFound);
}

TEST(CommandRegistryParentTest, ActionsAndShortcutsWaitForTheMainWindow)
{
    test::CMainWindowScope noMainWindow(nullptr);
    CommandRegistry registry;
    ASSERT_NE(registry.GetActionParent(), nullptr);
    EXPECT_FALSE(registry.GetActionParent()->isWidgetType());
    bool bRan = false;
    // The row's condition is true for any target, so the missing main window alone explains why
    // nothing runs.
    CommandEntry row{kCommandLevelApplication, [](CObject*) { return true; }, [&bRan](CObject*) { bRan = true; },
                     nullptr};
    registry.AddCommand(31107, row);
    QVQtAction* pAction = registry.FindAction(31107);
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->parent(), registry.GetActionParent());
    // Requested while there is no main window, the shortcut has to be kept until AdoptMainWindow
    // can create it.
    registry.AddShortcut(31107, QKeySequence("Ctrl+Shift+F9"));

    // Without main window no row applies: triggering runs nothing, and the
    // refresh disables the command.
    pAction->Execute();
    EXPECT_FALSE(bRan);
    registry.UpdateAllActions();
    EXPECT_FALSE(pAction->isEnabled());

    // Declared after the registry and so destroyed before it. As the adopted action's parent it
    // deletes that action, so pAction is valid only while this widget lives.
    QWidget mainWidget;
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.Attach(&mainWidget));
    {
        test::CMainWindowScope mainWindow(&mainWnd);
        registry.AdoptMainWindow();
        EXPECT_EQ(pAction->parent(), &mainWidget);
        EXPECT_EQ(registry.GetActionParent(), &mainWidget);
        const QList<QShortcut*> shortcuts = mainWidget.findChildren<QShortcut*>();
        ASSERT_EQ(shortcuts.size(), 1);
        EXPECT_EQ(shortcuts.front()->key(), QKeySequence("Ctrl+Shift+F9"));
        EXPECT_EQ(shortcuts.front()->context(), Qt::ApplicationShortcut);
    }
    mainWnd.Detach();
    // The scope of mainWnd has ended, so neither a parent nor a main window is there to hold the
    // shortcut.
    EXPECT_EQ(CreateShortcut(QKeySequence("F3"), nullptr, [] {}, Qt::WindowShortcut), nullptr);
}

// The prompt is the part before the line feed and the short name the part after it. Text without a
// line feed serves as both, and an id without text gives two empty strings.
TEST(CommandStringsTest, PromptAndShortNameSplitAtTheFirstLineFeed)
{
    struct Case {
        UINT nID;
        const char* pszPrompt;
        const char* pszShortName;
    };
    const Case cases[] = {
        {ID_FILE_OPEN, "Open an existing document", "Open"},
        {19, "Cannot open the file %1.", "Cannot open the file %1."},
        {9, "", ""}, // no text
    };
    for (const Case& c : cases) {
        const auto [strPrompt, strShortName] = GetCommandStrings(c.nID);
        EXPECT_STREQ(strPrompt.GetString(), c.pszPrompt) << c.nID;
        EXPECT_STREQ(strShortName.GetString(), c.pszShortName) << c.nID;
    }

    // The action takes its tool tip from the short name, not from the prompt. Without an id it
    // reports -1.
    QVQtAction open(nullptr, ID_FILE_OPEN);
    EXPECT_EQ(open.toolTip(), QString("Open"));
    EXPECT_EQ(QVQtAction(nullptr).GetCommandID(), -1);
}

} // namespace
} // namespace qv
