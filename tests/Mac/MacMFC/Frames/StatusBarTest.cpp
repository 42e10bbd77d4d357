/*
 * Checks the main frame's status bar: which widgets it lays out, how it treats pane numbers
 * outside its range, and the order of events when a go-to pane is clicked. MakeBar builds a scene
 * and asks its main frame for a bar with a given number of panes; LaidOut then reads back what is
 * visible in the layout. The last test replaces a global hook and observes a registry action, and
 * it undoes both because they outlive the test.
 */
#include "MDITestKit.h"

#include "Ids/CommandIds.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qv::testing {
namespace {

// A status bar of nPanes panes in a frame of its own.
class StatusBarTest : public ::testing::Test {
protected:
    // Keeps the scene in the fixture so that the frame behind the returned bar outlives this call.
    // A second call replaces the scene, after which an earlier bar must not be used.
    CStatusBarMac* MakeBar(int nPanes)
    {
        m_pScene = std::make_unique<MdiScene>();
        return m_pScene->m_pMainFrame->GetStatusBar(nPanes);
    }

    // The widgets the bar's layout holds, in order.
    static std::vector<QWidget*> LaidOut(CStatusBarMac* pBar)
    {
        std::vector<QWidget*> widgets;
        for (int i = 0; i < pBar->layout()->count(); ++i) {
            // Spacers and nested layouts have no widget and are passed over.
            if (QWidget* pWidget = pBar->layout()->itemAt(i)->widget())
                widgets.push_back(pWidget);
        }
        return widgets;
    }

    std::unique_ptr<MdiScene> m_pScene;
};

TEST_F(StatusBarTest, ElevenPanesBehindTheSearchField)
{
    CStatusBarMac* pBar = MakeBar(11);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->objectName(), "CStatusBarMac");
    EXPECT_EQ(pBar->GetDlgCtrlID(), int(kStatusBarID));
    EXPECT_EQ(m_pScene->m_pMainFrame->GetDescendantWindow(int(kStatusBarID), TRUE), pBar);
    const std::vector<QWidget*> widgets = LaidOut(pBar);
    // The search field plus 11 panes, so pane n sits at index n + 1.
    ASSERT_EQ(widgets.size(), 12U);
    EXPECT_NE(qobject_cast<QLineEdit*>(widgets[0]), nullptr);
    EXPECT_EQ(widgets[1], pBar->GetPane(0));
    EXPECT_EQ(pBar->GetPane(5)->size(), QSize(30, 20));
    auto* pZoom = qobject_cast<QToolButton*>(pBar->GetPane(10));
    ASSERT_NE(pZoom, nullptr);
    EXPECT_EQ(pZoom->popupMode(), QToolButton::InstantPopup);
}

TEST_F(StatusBarTest, TextsAndWidthsOutsideThePanesChangeNothing)
{
    CStatusBarMac* pBar = MakeBar(11);
    pBar->SetPaneText(0, "Ready");
    pBar->SetPaneText(3, "Bar 12");
    // The valid panes are 0 to 10, so 12 and -1 must be ignored even with an update requested.
    pBar->SetPaneText(12, "lost", TRUE);
    pBar->SetPaneText(-1, "lost", TRUE);
    EXPECT_EQ(pBar->GetPaneText(0), CString("Ready"));
    EXPECT_EQ(pBar->GetPaneText(3), CString("Bar 12"));
    for (int i = 0; i < pBar->GetPaneCount(); ++i)
        EXPECT_NE(pBar->GetPaneText(i), CString("lost"));

    pBar->SetPaneWidth(3, 0);
    EXPECT_TRUE(pBar->GetPane(3)->isHidden());
    pBar->SetPaneWidth(3, 40);
    EXPECT_EQ(pBar->GetPane(3)->minimumWidth(), 40);
    EXPECT_TRUE(pBar->GetPane(3)->isHidden()); // a width does not show it again
    // 11 is the first number past the end; the call must simply have no effect.
    pBar->SetPaneWidth(11, 0);

    // The flags apply in order from pane 5: pane 6 takes the second one and pane 8 the fourth,
    // both FALSE.
    pBar->EnablePaneButtons(TRUE, FALSE, TRUE, FALSE, TRUE);
    EXPECT_TRUE(pBar->GetPane(5)->isEnabled());
    EXPECT_FALSE(pBar->GetPane(6)->isEnabled());
    EXPECT_FALSE(pBar->GetPane(8)->isEnabled());

    pBar->SetSearchText("treble clef");
    EXPECT_EQ(pBar->GetSearchText(), CString("treble clef"));
}

TEST_F(StatusBarTest, AOnePaneBarLaysOutTheSearchFieldAndTheFirstPaneOnly)
{
    CStatusBarMac* pBar = MakeBar(1);
    const std::vector<QWidget*> widgets = LaidOut(pBar);
    ASSERT_EQ(widgets.size(), 2U);
    EXPECT_EQ(widgets[1], pBar->GetPane(0));
    // Pane 10 still exists in a one-pane bar, though it is outside the layout and has no menu.
    EXPECT_EQ(qobject_cast<QToolButton*>(pBar->GetPane(10))->menu(), nullptr);
    pBar->SetPaneText(1, "beyond the count");
    EXPECT_EQ(pBar->GetPaneText(1), CString());
}

TEST_F(StatusBarTest, AGoToPaneSetsItsSelectorBeforeTheCommandRuns)
{
    // The go-to command's action, observed.
    if (GetCommandRegistry().FindAction(ID_GO_TO) == nullptr)
        GetCommandRegistry().AddCommand(ID_GO_TO, CommandEntry{});
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_GO_TO);
    ASSERT_NE(pAction, nullptr);

    // Static, so the lambdas below can reach it without capturing. Cleared because a repeated run
    // would find the old entries.
    static std::vector<int> s_events;
    s_events.clear();
    StatusBarHooks saved = GetStatusBarHooks();
    GetStatusBarHooks().pfnSetGoToSelector = [](int nSelector) { s_events.push_back(nSelector); };
    // -1 marks the command itself, which cannot be confused with a pane's selector.
    const QMetaObject::Connection connection =
        QObject::connect(pAction, &QAction::triggered, [] { s_events.push_back(-1); });

    CStatusBarMac* pBar = MakeBar(11);
    pAction->setEnabled(true);
    pBar->GetPane(2)->click();
    pAction->setEnabled(true); // the refresh after a command disables it: it has no target here
    pBar->GetPane(1)->click();

    QObject::disconnect(connection);
    GetStatusBarHooks() = saved;
    // Each click must give its selector first and the command second: 2, -1 for pane 2 and then 1,
    // -1 for pane 1.
    EXPECT_EQ(s_events, (std::vector<int>{2, -1, 1, -1}));
}

} // namespace
} // namespace qv::testing
