// The main window as start-up leaves it, its menu bars, its ribbon modes, and
// the application commands that answer without a document.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/ResourceIds.h"
#include "Ids/ToolIds.h"
#include "Shell/MainFrm.h"
#include "Shell/MenuTables.h"
#include "Shell/Quavermill4.h"
#include "UI/BlueTabBar.h"
#include "UI/Palettes/ToolSearch.h"
#include "UI/Palettes/ToolSearchWidget.h"
#include "UI/QVToolBtn.h"
#include "UI/TaskDlg.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Frames/StatusBar.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

using namespace qv;
using qv::testing::RunPostedTasks;
using qv::testing::CommandAction;
using qv::testing::TheApp;

namespace {

// Titles come back in bar order with their ampersands, so an expected "&File" also checks the
// mnemonic; a bar without menus gives an empty list.
QStringList MenuBarTitles(CMainFrame& frame)
{
    QStringList titles;
    for (QAction* pAction : frame.menuBar()->actions())
        titles.append(pAction->text());
    return titles;
}

} // namespace

// The tests in this group share the application's one main frame, so this one holds only while no
// test before it leaves a document open or another menu bar or ribbon mode in place.
TEST(MainFrame, StartUpLeavesTheFormTheMenusOfNoDocumentAndRibbonModeZero)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->objectName(), "CMainFrame");
    EXPECT_EQ(static_cast<CWnd*>(pFrame), qv::AfxGetMainWnd());
    ASSERT_NE(pFrame->centralWidget(), nullptr);
    EXPECT_EQ(pFrame->centralWidget()->objectName(), "centralwidget");
    EXPECT_EQ(pFrame->centralWidget()->layout()->objectName(), "horizontalLayout");
    EXPECT_EQ(pFrame->GetMDIArea()->objectName(), "mdiArea");
    EXPECT_EQ(pFrame->GetMDIArea()->activationOrder(), QMdiArea::StackingOrder);
    EXPECT_EQ(pFrame->statusBar()->objectName(), "statusbar");
    EXPECT_TRUE(pFrame->acceptDrops());
    EXPECT_EQ(pFrame->contextMenuPolicy(), Qt::PreventContextMenu);

    EXPECT_EQ(pFrame->GetInstalledMenuId(), IDR_MENU_NO_DOCUMENT);
    // The comparison is exact: "Playback" has no mnemonic in this bar, while the score bar checked
    // in the next test has "&Playback".
    EXPECT_EQ(MenuBarTitles(*pFrame), (QStringList{"&File", "&Edit", "Playback", "&Help"}));
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeNone);
}

// Proves the reuse by pointer: the menus of the score bar are fetched, the bar is switched away
// and back, and the same QMenu objects must come out. Equal titles alone would not show this,
// since rebuilt menus would have them too.
TEST(MainFrame, MenusAreBuiltOncePerIdAndAnUnknownIdGivesAnEmptyBar)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    const QList<QMenu*> first = pFrame->GetMenusForId(IDR_MENU_SCORE);
    pFrame->InstallMenuBar(IDR_MENU_SCORE);
    EXPECT_EQ(MenuBarTitles(*pFrame), (QStringList{"&File", "&Edit", "&View", "&Playback", "&Window", "&Help"}));
    pFrame->InstallMenuBar(IDR_MENU_NO_DOCUMENT);
    pFrame->InstallMenuBar(IDR_MENU_SCORE);
    EXPECT_EQ(pFrame->GetMenusForId(IDR_MENU_SCORE), first) << "the menus were built again";
    // The bar must hold the action of the kept menu itself, not one of another menu with the same
    // title.
    EXPECT_EQ(pFrame->menuBar()->actions().front(), first.front()->menuAction());

    // An id without menus empties the bar instead of leaving the previous menus there. The next
    // call puts back the four menus the other tests start from.
    pFrame->InstallMenuBar(4711);
    EXPECT_TRUE(pFrame->menuBar()->actions().isEmpty());
    pFrame->InstallMenuBar(IDR_MENU_NO_DOCUMENT);
    EXPECT_EQ(MenuBarTitles(*pFrame).size(), 4);
}

// Checks the table function alone, without touching the frame. Pages are single bits and a set bit
// in the mask means enabled: for mode 2, 0xFFE9 clears 2, 4 and 16, which leaves 1, 8 and 32 of
// the six pages. The modes 6 and -1 lie outside the table and give page 0 with all sixteen bits
// set.
TEST(MainFrame, EachRibbonModeHasItsPageAndEnabledPages)
{
    const struct {
        int nMode;
        int nPage;
        unsigned nMask;
    } kCases[] = {
        {0, 1, 0xFFE1}, {1, 2, 0xFFEF}, {2, 8, 0xFFE9},  {3, 16, 0xFFF1},
        {4, 32, 0xFFE1}, {5, 2, 0xFFEF}, {6, 0, 0xFFFF}, {-1, 0, 0xFFFF},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nMode);
        const RibbonModeState state = GetRibbonModeState(entry.nMode);
        EXPECT_EQ(state.nCurrentPage, entry.nPage);
        EXPECT_EQ(state.nEnabledMask, entry.nMask);
    }
}

// Checks the same states on the real ribbon, where the masks must arrive as enabled or disabled
// page widgets. The lists follow from the masks above: 0xFFEF clears only bit 16, so modes 1 and 5
// enable 1, 2, 4, 8 and 32.
TEST(MainFrame, TheRibbonShowsTheCurrentPageAndEnablesThePagesOfEachMode)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    CBlueTabBar* pRibbon = pFrame->GetRibbon();
    ASSERT_NE(pRibbon, nullptr);
    const int kPages[] = {1, 2, 4, 8, 16, 32};
    // Mode 4 stands first so that the next row has to take the Print Preview tab away again, not
    // merely find it absent.
    const struct {
        int nMode;
        int nCurrent;
        std::vector<int> enabled;
    } kCases[] = {
        {4, 32, {1, 32}}, {0, 1, {1, 32}}, {1, 2, {1, 2, 4, 8, 32}}, {2, 8, {1, 8, 32}},
        {3, 16, {1, 16, 32}}, {5, 2, {1, 2, 4, 8, 32}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nMode);
        // TRUE matters here: the first row enters print preview, and a score mode set with FALSE
        // would not get past it.
        pFrame->SetRibbonMode(entry.nMode, TRUE);
        EXPECT_EQ(pRibbon->GetCurrentPage(), entry.nCurrent);
        for (int nPage : kPages) {
            const bool bEnabled = std::find(entry.enabled.begin(), entry.enabled.end(), nPage) != entry.enabled.end();
            EXPECT_EQ(pRibbon->GetPage(nPage)->isEnabled(), bEnabled) << nPage;
        }
        // The Print Preview tab shows only in print preview.
        EXPECT_EQ(pRibbon->GetTabWidget()->indexOf(pRibbon->GetPage(32)) >= 0, entry.nMode == 4);
    }
    // Back to mode 0 before the buttons are looked up. Page 32 then has no tab, yet its button
    // must still be found, so a page keeps its contents while it is not shown.
    pFrame->SetRibbonMode(kRibbonModeNone, TRUE);

    // The pages hold their commands; the Image Editor's line-width button is kept.
    for (const auto& [nPage, nCommand] : {std::pair{1, ID_FILE_OPEN}, std::pair{1, ID_EXPORT_AUDIO},
                                          std::pair{2, ID_TOOL_GUITAR_CHORD}, std::pair{2, ID_UNDO_LIST},
                                          std::pair{4, ID_AUTO_BEAMING}, std::pair{8, ID_VST_EDITOR},
                                          std::pair{16, ID_CONVERT_TO_BW}, std::pair{32, ID_MAIN_VIEW}}) {
        SCOPED_TRACE(nCommand);
        EXPECT_NE(pRibbon->FindButton(nPage, nCommand), nullptr);
    }
    EXPECT_EQ(pFrame->GetLineWidthButton(), pRibbon->FindButton(16, ID_LINE_WIDTH));
    // The lookup keeps to the page it is given: ID_FILE_OPEN exists on page 1, but asking page 32
    // for it gives null.
    EXPECT_EQ(pRibbon->FindButton(32, ID_FILE_OPEN), nullptr);
}

// The rows build on each other, since each starts in the mode the previous one left. Kind 32
// switches to mode 3, and the kinds 0 and 31 after it expect 3 because they change nothing.
// Reordering the rows therefore changes what the last two must expect.
TEST(MainFrame, DocumentKindsSwitchTheRibbonAndPrintPreviewHoldsAgainstScores)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    const struct {
        int nKind;
        BOOL bFlag;
        int nMode; // expected afterwards
    } kKinds[] = {
        {1, FALSE, 1}, {1, TRUE, 5}, {30, FALSE, 2}, {32, FALSE, 3}, {0, FALSE, 3}, {31, FALSE, 3},
    };
    for (const auto& entry : kKinds) {
        SCOPED_TRACE(entry.nKind);
        TheApp().SetActiveDocumentKind(entry.nKind, entry.bFlag);
        EXPECT_EQ(pFrame->GetRibbonMode(), entry.nMode);
    }

    // Print preview is entered through SetDocumentKind, which here takes a ribbon mode; the
    // activation of a score by SetActiveDocumentKind must then leave it in place.
    TheApp().SetDocumentKind(kRibbonModePrintPreview, FALSE);
    ASSERT_EQ(pFrame->GetRibbonMode(), kRibbonModePrintPreview);
    TheApp().SetActiveDocumentKind(1, FALSE); // a score frame activated during the preview
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModePrintPreview);
    pFrame->SetRibbonMode(kRibbonModeScoreSecond, FALSE);
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModePrintPreview);
    // The preview holds against the score modes, not against every mode: with the same FALSE, the
    // MIDI mode replaces it.
    pFrame->SetRibbonMode(kRibbonModeMidi, FALSE);
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeMidi);
    // The MIDI mode has just ended the preview, so it is entered again to show that TRUE lets a
    // score mode through where FALSE did not.
    pFrame->SetRibbonMode(kRibbonModePrintPreview, FALSE);
    TheApp().SetDocumentKind(kRibbonModeScore, TRUE); // the preview ends
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeScore);
    pFrame->SetRibbonMode(kRibbonModeNone, TRUE);
}

TEST(MainFrame, ClosingTheLastDocumentBringsBackTheBarWithoutADocument)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    // File > New asks for the new score first.
    QTimer::singleShot(0, [] {
        if (auto* pDialog = QApplication::activeModalWidget())
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    TheApp().OnFileNew();
    RunPostedTasks();
    // An assertion, not an expectation: without the new score the checks on closing would pass
    // without having tested anything.
    ASSERT_EQ(TheApp().CountDocuments(1), 1u);
    EXPECT_EQ(pFrame->GetInstalledMenuId(), IDR_MENU_SCORE);
    // Sets the score mode explicitly, so that finding mode zero at the end proves that closing the
    // document reset it.
    pFrame->SetRibbonMode(kRibbonModeScore, TRUE);

    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
    EXPECT_EQ(pFrame->GetInstalledMenuId(), IDR_MENU_NO_DOCUMENT);
    EXPECT_EQ(MenuBarTitles(*pFrame), (QStringList{"&File", "&Edit", "Playback", "&Help"}));
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeNone);
}

// Each pair of commands shares one property and excludes the other's check mark. The rows of a
// pair set opposite values, so at least one of them has to change the property: ticks store 1,
// then measures store 0. The actions are refreshed before the marks are read.
TEST(ApplicationCommands, MidiDisplayOptionsSetTheirPropertyAndCheckMarks)
{
    const struct {
        int nID;
        PropertyId nProperty;
        int nValue;
        int nOtherID;
    } kCases[] = {
        {ID_MIDI_TIME_AS_TICKS, PROP_MIDI_TIME_DISPLAY, 1, ID_MIDI_TIME_AS_MEASURES},
        {ID_MIDI_TIME_AS_MEASURES, PROP_MIDI_TIME_DISPLAY, 0, ID_MIDI_TIME_AS_TICKS},
        {ID_MIDI_VELOCITY_AS_PERCENT, PROP_MIDI_VELOCITY_DISPLAY, 0, ID_MIDI_VELOCITY_AS_VALUE},
        {ID_MIDI_VELOCITY_AS_VALUE, PROP_MIDI_VELOCITY_DISPLAY, 1, ID_MIDI_VELOCITY_AS_PERCENT},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nID);
        CommandAction(entry.nID)->trigger();
        EXPECT_EQ(TheApp().GetInt(entry.nProperty), entry.nValue);
        GetCommandRegistry().UpdateAllActions();
        EXPECT_TRUE(CommandAction(entry.nID)->isEnabled());
        EXPECT_TRUE(CommandAction(entry.nID)->isChecked());
        EXPECT_FALSE(CommandAction(entry.nOtherID)->isChecked());
    }
}

TEST(ApplicationCommands, ScanningCommandsFollowTheScannerFlagAndTheInterfaceChoice)
{
    // The whole flag word is saved and put back, while the loop changes just the scanner bit, so
    // the result does not depend on whether a scanner is really there.
    const unsigned nFlags = TheApp().m_nFlags;
    for (const bool bScanner : {false, true}) {
        SCOPED_TRACE(bScanner);
        if (bScanner)
            TheApp().m_nFlags |= kAppFlagScannerPresent;
        else
            TheApp().m_nFlags &= ~unsigned(kAppFlagScannerPresent);
        GetCommandRegistry().UpdateAllActions();
        EXPECT_EQ(CommandAction(ID_SCAN)->isEnabled(), bScanner);
        EXPECT_EQ(CommandAction(ID_SELECT_SCANNER)->isEnabled(), bScanner);
    }
    TheApp().m_nFlags = nFlags;

    // This command sets the kScanOptionOwnInterface bit and ID_OWN_SCAN_INTERFACE clears it. The
    // two exclude each other, and the bit is left cleared.
    CommandAction(ID_SCANNER_SCAN_INTERFACE)->trigger();
    EXPECT_NE(TheApp().GetDword(PROP_SCAN_OPTIONS) & kScanOptionOwnInterface, 0u);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(CommandAction(ID_SCANNER_SCAN_INTERFACE)->isChecked());
    EXPECT_FALSE(CommandAction(ID_OWN_SCAN_INTERFACE)->isChecked());
    CommandAction(ID_OWN_SCAN_INTERFACE)->trigger();
    EXPECT_EQ(TheApp().GetDword(PROP_SCAN_OPTIONS) & kScanOptionOwnInterface, 0u);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(CommandAction(ID_OWN_SCAN_INTERFACE)->isChecked());
    EXPECT_FALSE(CommandAction(ID_SCANNER_SCAN_INTERFACE)->isChecked());
}

TEST(ApplicationCommands, OpenRecentFromTheTaskWindowNeedsARememberedPath)
{
    TheApp().SetString(PROP_LAST_SCORE_FILE, CString());
    GetCommandRegistry().UpdateAllActions();
    EXPECT_FALSE(CommandAction(ID_TASK_OPEN_RECENT)->isEnabled());
    // The path need not lead to a file: a remembered text that is not empty is enough to enable
    // the command. It is emptied again at the end for the tests that follow.
    TheApp().SetString(PROP_LAST_SCORE_FILE, CString("/nowhere/score.roz"));
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(CommandAction(ID_TASK_OPEN_RECENT)->isEnabled());
    TheApp().SetString(PROP_LAST_SCORE_FILE, CString());
}

TEST(ApplicationCommands, ACommandNotBuiltYetSaysSoInTheStatusBar)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    // Application commands, then the main frame's whose dialogs and sound
    // output are not there yet.
    for (int nID : {ID_FILE_NEW_MIDI, ID_FIND_PALETTE_TOOL}) {
        SCOPED_TRACE(nID);
        // Without this, the message of the previous command could pass for the answer of this one.
        pFrame->statusBar()->clearMessage();
        CommandAction(nID)->trigger();
        const QString strMessage = pFrame->statusBar()->currentMessage();
        EXPECT_TRUE(strMessage.endsWith(" not implemented.") || strMessage == "This command is not available.")
            << strMessage.toStdString();
    }
    // With all bits set the count covers every kind, so ID_FILE_NEW_MIDI must not have left a
    // document behind.
    EXPECT_EQ(TheApp().CountDocuments(~0u), 0u);
}

// Two dialogs are answered in turn, first that of File > New, then the structure editor. Each
// needs its own timer, queued before the command that blocks on it.
TEST(MainFrameCommands, ScoreStructureAppliedToNewMakesANewScoreAndLeavesTheSourceAlone)
{
    QTimer::singleShot(0, [] {
        if (auto* pDialog = QApplication::activeModalWidget())
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    TheApp().OnFileNew();
    RunPostedTasks();
    ASSERT_EQ(TheApp().CountDocuments(1), 1u);
    // The editor opens on the new score; Apply to New with the table as read.
    bool bShown = false;
    // OK is clicked in whatever dialog opened, and the name is only recorded. A wrong dialog thus
    // fails the check on bShown instead of leaving the test waiting.
    QTimer::singleShot(0, [&bShown] {
        auto* pDialog = QApplication::activeModalWidget();
        bShown = pDialog != nullptr && pDialog->objectName() == "CScrStrucDlg";
        if (pDialog != nullptr)
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    CommandAction(ID_SCORE_STRUCTURE)->trigger();
    RunPostedTasks();
    EXPECT_TRUE(bShown);
    // Two scores: the source, still open, and the one made from it.
    EXPECT_EQ(TheApp().CountDocuments(1), 2u);
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
}

TEST(MainFrameCommands, CtrlFFocusesTheToolSearchOfTheScoreWindowAndSelectsItsText)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    QVQtAction* pFind = CommandAction(ID_FIND_PALETTE_TOOL);
    // The search field sits in the status bar that GetShownStatusBar returns, so a score window is
    // opened first.
    qv::testing::NewScoreDocument();
    ASSERT_EQ(TheApp().CountDocuments(1), 1u);
    CStatusBarMac* pBar = pFrame->GetShownStatusBar();
    ASSERT_NE(pBar, nullptr);
    // The bar's first widget is the search field, completing over the main
    // frame's one model of the palette tools.
    auto* pSearch = qobject_cast<CToolSearchWidget*>(pBar->GetSearchField());
    ASSERT_NE(pSearch, nullptr);
    EXPECT_EQ(pBar->layout()->itemAt(0)->widget(), pSearch);
    EXPECT_LE(pSearch->maximumWidth(), 250);
    ASSERT_NE(pSearch->GetCompleter(), nullptr);
    EXPECT_EQ(pSearch->GetCompleter()->model(), pFrame->GetToolSearchModel());
    // The exact number of tools in the model; it has to change whenever a palette tool is added or
    // removed.
    EXPECT_EQ(pFrame->GetToolSearchModel()->rowCount(), 167);

    pFrame->activateWindow();
    // The text is set before the command runs, so that the command has something to select and to
    // complete.
    pSearch->SetText("key flat 3");
    pFind->trigger();
    // The field has the focus of its window (the popup is the active one).
    EXPECT_EQ(pSearch->GetLineEdit()->window()->focusWidget(), pSearch->GetLineEdit());
    EXPECT_TRUE(pSearch->GetCompleter()->popup()->isVisible());
    EXPECT_EQ(pSearch->GetLineEdit()->selectedText(), QString("key flat 3"));
    // The one match has the key "palette signature key flat 3", which does not begin with the
    // typed "key flat 3", so completion is not tied to the start of the key.
    EXPECT_EQ(pSearch->GetCompleter()->completionCount(), 1);
    EXPECT_EQ(pSearch->GetCompleter()->currentIndex().data(CToolSearchItem::kKeyRole).toString(),
              QString("palette signature key flat 3"));
    // The popup is hidden and the text cleared before the score window goes, so neither is still
    // in use when the documents close.
    pSearch->GetCompleter()->popup()->hide();
    pSearch->SetText("");
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
}

TEST(MainFrameCommands, TaskWindowOpensOnItsCommandAndClosesFromOutside)
{
    bool bShown = false;
    // The callback must run while the trigger below is still at work: it notes that the window is
    // visible and then closes it, which lets the command return. If it never ran, bShown would
    // stay false and the test would fail.
    QTimer::singleShot(0, [&bShown] {
        CTaskDlg* pOpen = CTaskDlg::GetOpenTaskWindow();
        bShown = pOpen != nullptr && pOpen->GetSafeHwnd()->isVisible();
        CTaskDlg::CloseTaskWindow();
    });
    EXPECT_TRUE(CommandAction(ID_TASK_WINDOW)->shortcuts().contains(QKeySequence("Ctrl+Shift+T")));
    CommandAction(ID_TASK_WINDOW)->trigger();
    EXPECT_TRUE(bShown);
    EXPECT_EQ(CTaskDlg::GetOpenTaskWindow(), nullptr);
}

TEST(MainFrameCommands, TabbedViewAndEchoFollowTheirSettings)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    QMdiArea* pArea = pFrame->GetMDIArea();
    const BOOL bTabbed = TheApp().GetBool(PROP_MDI_TABBED_VIEW);
    // Two triggers bring the setting back to where it began. Starting from FALSE, the first pass
    // must differ from false and so be tabbed; the second must differ from true and so be untabbed
    // again. The check mark and the view mode of the area have to follow each time.
    for (int i = 0; i < 2; ++i) {
        CommandAction(ID_TABBED_VIEW)->trigger();
        GetCommandRegistry().UpdateAllActions();
        const bool bNowTabbed = TheApp().GetBool(PROP_MDI_TABBED_VIEW) != FALSE;
        EXPECT_NE(bNowTabbed, i == 0 ? bTabbed != FALSE : bTabbed == FALSE);
        EXPECT_EQ(CommandAction(ID_TABBED_VIEW)->isChecked(), bNowTabbed);
        EXPECT_EQ(pArea->viewMode(), bNowTabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
        if (bNowTabbed)
            EXPECT_TRUE(pArea->tabsClosable());
    }
    EXPECT_EQ(TheApp().GetBool(PROP_MDI_TABBED_VIEW), bTabbed);

    // The echo setting is addressed by its number. The first trigger must flip it together with
    // the check mark, the second restores it for later tests.
    const BOOL bEcho = TheApp().GetBool(1429);
    CommandAction(ID_MIDI_ECHO)->trigger();
    GetCommandRegistry().UpdateAllActions();
    EXPECT_NE(TheApp().GetBool(1429), bEcho);
    EXPECT_EQ(CommandAction(ID_MIDI_ECHO)->isChecked(), TheApp().GetBool(1429) != FALSE);
    CommandAction(ID_MIDI_ECHO)->trigger();
    EXPECT_EQ(TheApp().GetBool(1429), bEcho);
}

// The preview command is enabled in print preview and disabled after leaving it; TRUE is passed so
// that the mode changes whatever was set before.
TEST(MainFrameCommands, PreviewStateTransportAndPluginEditorFollowTheirRules)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    const int nMode = pFrame->GetRibbonMode();
    pFrame->SetRibbonMode(kRibbonModePrintPreview, TRUE);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(CommandAction(ID_PRINT_PREVIEW_MODE)->isEnabled());
    pFrame->SetRibbonMode(kRibbonModeNone, TRUE);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_FALSE(CommandAction(ID_PRINT_PREVIEW_MODE)->isEnabled());
    // The mode found at the start is restored, but the actions are not refreshed again: the checks
    // below read the states of the last update, made in mode zero.
    pFrame->SetRibbonMode(nMode, TRUE);

    // Without a score document (and without the mini console) the transport
    // keys are disabled; no instrument plug-in, no editor.
    for (int nID : {ID_TRANSPORT_REWIND, ID_TRANSPORT_STOP, ID_TRANSPORT_PLAY, ID_VST_EDITOR})
        EXPECT_FALSE(CommandAction(nID)->isEnabled()) << nID;
}
